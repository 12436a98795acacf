// Stand-ins for the link paths, layout, grid snap and view checks, which come in their own
// modules: straight links between centres, new nodes at the point given, no snapping, and
// checks that find nothing. Their modules replace this pair whole.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"

struct vnet;
struct vnlink;
struct vnode;
struct vnodelist;

void FitVLinkEnds_vn(vnlink* link, const vnode* vnd, int32_t index, bool parentend, bool childend);
void PlaceVLinkLabel_vn(vnode* vnd, int32_t index);
void RefitVNodesLinks_vn(const vnodelist* list, bool renewwidths);
void RouteVNodesLinks_vn(const vnodelist* list);
coord NewNodePosition_vn(vnet* view, int32_t mode, int32_t x, int32_t y, int32_t index, int32_t count);
bool CheckVNet_vn(vnet* view, bool show, bool repair, bool quietrepair, bool further);
bool CheckVNode_vn(vnode* vnd, bool flag, bool show, bool repair, bool quietrepair);
struct vnundorec;
// The 6010 record's own step: swaps its link record with the node's.
void UndoReplaceVLink_vn(vnundorec* record);
