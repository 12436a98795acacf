// The grid snap of a view and the two hit tests that editing, layout and link routing
// share: which visual node and which link lie under a point. Nothing here changes a view.
// Real results are turned into drawing integers only through truncint_vn, so no double
// out of the int32_t range ever reaches a coordinate.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"

struct vnet;
struct vnode;
struct vnodelist;
struct vlinklist;

// The whole part of a real (toward zero), held to the int32_t range; NaN gives 0.
int32_t truncint_vn(double value);

// The topmost visual node of the list (searched from its end) whose bounds hold the point
// (right and bottom outside); false and *found NULL when none does.
bool VNodeAt_vn(int32_t x, int32_t y, const vnodelist* list, vnode** found);

// What LinkAt_vn found: the link (visual node and parent index), the joint taken (-1 the
// parent end, j the end of segment j) or the segment j when not on a joint, and the
// distance of the point from it.
struct linkhit_vn {
    vnode* vnd = nullptr;
    int32_t index = -1;
    int32_t joint = -1;
    bool onjoint = false;
    int32_t distance = 0;
};

// The link under the point: the selected links (newest first), then the links of the
// listed visual nodes from the top down, each by parent index. A joint within 5 wins over
// a segment, a nearer candidate over an earlier one, and on a tie the earlier (a selected
// link) stays. With a view that hides its links nothing is hit; without a view that test
// is skipped. `selected` and `nodes` may be NULL.
bool LinkAt_vn(int32_t x, int32_t y, const vlinklist* selected, const vnodelist* nodes,
               const vnet* view, linkhit_vn* hit);
// The same over one visual node's own links.
bool LinkOfVNodeAt_vn(int32_t x, int32_t y, vnode* vnd, const vnet* view, linkhit_vn* hit);
