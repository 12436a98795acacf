// How many times the node drawers have drawn in a window since the program started: each
// whole node and each redraw of a node's changing values counts once. For benchmarks and
// tests that check how much of the net a change of the screen draws.
#pragma once

#include <cstdint>

int64_t DrawnPartsTally_vn();
