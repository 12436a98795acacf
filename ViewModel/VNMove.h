// Moving visual nodes inside their view with their links kept attached, and the bounding
// rectangles of nodes and links. Moves stay within the view's drawing bounds; a group
// moves by one displacement and its members' shared links move whole.
#pragma once

#include <cstdint>

#include "ViewModel/ViewRecords.h"

void ShiftVNodes_vn(const vnodelist* list, int32_t dx, int32_t dy);
coord MoveVNodesBy_vn(const vnodelist* list, int32_t dx, int32_t dy, int32_t mode);
// The union of the nodes' bounds and, with links, of their link records' bounds; zeros for none.
rect VNodesBounds_vn(const vnodelist* list, bool withlinks);
// Joins to `box` the bounds of the links into the listed nodes that come from placeholders
// or from nodes of the list.
void AddAttachedLinksBounds_vn(const vnodelist* list, rect* box);
void VNodesInRect_vn(const vnodelist* list, const rect& box, vnodelist* result);
