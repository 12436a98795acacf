// The engine's side of the views it drives itself: whether a node shows its beliefs, a
// node's centre in a view, and placing a node. Unchecked: the programming interface's
// GetNodeCenter_bn and SetNodeCenter_bn (Bn/api/NodeViewsApi.h) check their arguments.
#pragma once

#include <cstdint>

struct bnode;
struct vnet;

// Some visual node of the node is drawn in a belief form (bars, line or meter).
bool NodeShowsBeliefs_vn(const bnode* node);
// The centre of the node's first visual node in the view (any view for NULL) into x and y
// (each when given); 0, 0 when there is none.
void NodeCenterInView_vn(const bnode* node, const vnet* view, int32_t* x, int32_t* y);
// Moves the node's first visual node in the view (any view for NULL) so that its centre is
// (x, y). A node without visual nodes, given no view, first gets a new view of its net.
void SetNodeViewPosition_bn(bnode* node, vnet* view, int32_t x, int32_t y);
