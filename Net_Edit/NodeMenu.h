// The node's finding menu: a right press on a node pops it up at the mouse and enters the
// finding chosen.
#pragma once

#include <cstdint>

struct bnode;

// The menu for a node of the active net window at (x, y) of the window's drawing.
void NodeFindingMenu_vn(bnode* node, int32_t x, int32_t y);
