// The work a fuzz target does with a net it read: when the net is small enough to compile
// quickly, compile it, enter findings that the input's bytes choose (some on nodes that
// already hold one, so conflicts are met too), update, read every node's beliefs, then
// retract everything and update again. The net is freed in the end.
#pragma once

#include <cstddef>
#include <cstdint>

struct bnet;

void RunAndFreeNet(bnet* net, const uint8_t* data, size_t size);
