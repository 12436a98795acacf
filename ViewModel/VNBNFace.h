// The seam between views and the net model: the template view and prototype nodes of new
// nets and nodes, the checked casts, lookups and list conversions, the binding of views to
// nets and of visual nodes to nodes, and the edit operations through which the view
// reaches the net model (each calls one undoable net-model operation; nothing here changes
// a node directly). A visual node stands in its node's `vns` and, while in its view, in
// exactly one of the view's `nodes` and `removedvnodes`.
#pragma once

#include <cstdint>

#include "ViewModel/ViewRecords.h"

struct bndlist;
struct LinkList;

// ---- Module and new nets ----

// The template view "Empty" of new nets, default views and time expansion.
extern vnet* FaceTemplateView_vn;
void InitNetFaceModule_vn(bool start);
vnet* NewUntitledNet_vn();
bnode* PrototypeNode_vn(int32_t vkind);
double LinkStrengthWidth_vn(const vnode* vnd, int32_t parent);
// Test hook: the untitled counter starts again at 0.
void ResetUntitledCounter_vn();

// ---- Casts and lookups ----

vnode* VNodeInView_vn(const bnode* node, const vnet* view);
vnet* FindViewNamed_vn(const char* name, const bnet* net);
bnode* FindNodeNamed_vn(const char* name, const bnet* net);

// ---- List conversions (the output belongs to the caller) ----

void RealNodesOfVNodes_vn(const vnodelist* vnodes, bndlist* nodes);
void VNodesOfNodes_vn(vnodelist* out, const bndlist* nodes, const vnet* view);
void RealLinksOfVLinks_vn(const vlinklist* vlinks, LinkList* links);
void VLinksOfLinks_vn(vlinklist* out, const LinkList* links, const vnet* view);
void SelectedOrAllNodes_vn(const vnet* view, bndlist* nodes);

// ---- Binding ----

void AddVNodeToNode_vn(vnode* vnd);
void AttachVNode_vn(vnode* vnd);
void RemoveVNodeFromNode_vn(vnode* vnd);
void RemoveVNodeFromView_vn(vnode* vnd);
void UnlinkVNodes_vn(vnodelist* vns);
// Appends to a list made on first use (a net's views: capacity 1, then doubled plus 32).
void AddViewToNet_vn(vnet* view, bnet* net);

// ---- Edit operations ----

vnode* NewNodeAt_vn(int32_t x, int32_t y, vnet* view, const bnode* prototype);
void DeleteVNodes_vn(const vnodelist* vnodes, vnet* view);
void AddVLink_vn(vnode* child, vnode* parent);
void AddVLinks_vn(const vnodelist* parents, const vnodelist* children);
void DeleteVLinks_vn(const vlinklist* vlinks, vnet* view);
void DisconnectVLinks_vn(const vlinklist* vlinks, vnet* view);
void DisconnectVNodesParents_vn(const vnodelist* vnodes, vnet* view);
void SwitchVParent_vn(vnode* child, int32_t index, vnode* newparent, vnlink* link);
void ReverseVLinks_vn(const vlinklist* vlinks, vnet* view);
void ReverseLinksLeaving_vn(const vnodelist* vnodes, vnet* view);
// The report number that stopped it, 0 on success (or when the user cancelled).
int32_t SetVLinksDelay_vn(const vlinklist* vlinks, vnet* view);
void DuplicateVNodes_vn(vnodelist* out, vnodelist* vnodes, vnet* view, int32_t dx, int32_t dy);
void CopyVNodesToClipboard_vn(const vnodelist* vnodes, vnet* view);
void PasteVNodes_vn(vnet* view);
void SelectNodesNamedInClipboard_vn(vnet* view);
bool ClipboardNetEmpty_vn();
void FreeClipboardNet_vn();
// The private clipboard net (tests look).
bnet* ClipboardNet_vn();
