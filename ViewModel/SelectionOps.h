// The operations on a view's selection: delete, disconnect, reverse, delay, copy, paste,
// duplicate and the links added between a parent and a child that may extend to the
// selection. Each runs with the selection marks down and asks for them at the next paint;
// the net changes only through the view's edit operations, which record undo.
#pragma once

#include <cstdint>

#include "ViewModel/ViewRecords.h"

// Copies of the selected nodes at (dx, dy), which become the selection; the offset is kept
// as the view's `dupoffset` for the next Duplicate (a Ctrl-drag's release).
void DuplicateSelectionBy_vn(vnet* view, int32_t dx, int32_t dy);

// A link from parent to child; with `extend`, every selected node becomes a parent of the
// child when the parent is selected, or the parent a parent of every selected node when
// the child is. The marks must be down.
void AddLinkBetween_vn(vnode* parent, vnode* child, bool extend);
