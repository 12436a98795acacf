// The shape of visual nodes: their effective display form, size and bounds, reshaping
// after their node changed, and their drawers (one per display form they were drawn in).
// Nothing is drawn without a window; what the drawing would change in the records still
// changes. A node's bounds are its centred size, shifted into the drawing when they leave it.
#pragma once

#include <cstdint>

#include "ViewModel/ViewRecords.h"

// All change bits: a full refresh.
constexpr int32_t ALL_VNODE_CHANGES = 0x7fffffff;

void ReshapeVNode_vn(vnode* vnd, int32_t refit, int32_t changes);
void ReshapeVNodeList_vn(const vnodelist* list, int32_t changes);
void SizeVNodes_vn(const vnodelist* list);
void CloneVNodeParts_vn(const vnpartlist* parts, vnpartlist* out, vnode* newvnd);
