// Stand-ins of the view services: no view, visual node or view step ever exists, so the
// calls on a node's (empty) list of visual nodes do nothing and the others are unreachable.

#include "Bn/ViewServices.h"

#include "Basic/Error.h"

namespace {

// A call that needs a view, a visual node or a view step, none of which can exist.
void noview(int line) { assertfail_sy("no views exist", __FILE__, line); }
}  // namespace

// The constructor ends in a throw, so construction never completes and no vnet object comes into
// being. The member functions below rely on this: each one reports through noview, because a call
// would need an object that cannot exist.
vnet::vnet(bnet*, const vnet*, const char*) {
    throwrept_sy(makeerror_sy(-2195, "that is not yet implemented"));
}
void vnet::OpenWindow() { noview(__LINE__); }
void vnet::UpdateTitle() { noview(__LINE__); }
void vnet::Redraw() { noview(__LINE__); }
void vnet::NodesBounds(rect* bounds) const {
    noview(__LINE__);
    // The bounds are still filled in, so a caller reads a defined, empty rectangle should noview
    // return. The other members that have a result likewise give a fixed one.
    if (bounds) *bounds = rect{0, 0, 0, 0};
}
void vnet::SetDrawingSize(int32_t, int32_t) { noview(__LINE__); }
void vnet::EnlargeDrawingSize(int32_t, int32_t) { noview(__LINE__); }
coord vnet::SnapToGrid(coord point) const {
    noview(__LINE__);
    return point;
}
void vnet::Undo() { noview(__LINE__); }
void vnet::Redo() { noview(__LINE__); }

int32_t vnode::DispForm() const {
    noview(__LINE__);
    return 5;  // LABELBOX
}
void vnode::MoveTo(int32_t, int32_t) { noview(__LINE__); }
coord vnode::MoveBy(int32_t, int32_t, int32_t) {
    noview(__LINE__);
    return coord{0, 0};
}
void vnode::ShiftLinkPath(int32_t, int32_t, int32_t) { noview(__LINE__); }
void vnode::RedrawLink(int32_t, bool) { noview(__LINE__); }
void vnode::Refresh() { noview(__LINE__); }

void InitViewUtilsModule_vn(bool) {}
void InitNetFaceModule_vn(bool) {}
void StampStaticVNUndoRecord_vn() {}

void UnlinkVNodes_vn(vnodelist*) {}
void FreeVNodeList_vn(vnodelist*, bool) {}
// Neither this nor VNodesOfNodes_vn writes to its output list. The caller must pass a list that is
// already initialised, and whatever it held before stays in it.
void CopyVNodesForNode_vn(const vnodelist*, bnode*, vnodelist*) {}
void VNodesOfNodes_vn(vnodelist*, const bndlist*, const vnet*) {}
// NULL means that the node is not drawn in the view, so callers must test the result before using
// it.
vnode* VNodeInView_vn(const bnode*, const vnet*) { return nullptr; }
void UndoStepVNodeMade_vn(bnode*, vnet*, vnundorec**, int32_t, int32_t) { noview(__LINE__); }
coord NewNodePosition_vn(vnet*, int32_t, int32_t, int32_t, int32_t, int32_t) {
    noview(__LINE__);
    return coord{-1, -1};
}
vnode* PrototypeNode_vn(int32_t vkind) {
    // The valid kinds are 0 to 4, since NUM_VNODE_KINDS_vn is 5. A kind of 5 or -1 fails the
    // assertion, and a valid kind still gets NULL.
    ASSERT_SY(0 <= vkind && vkind < NUM_VNODE_KINDS_vn);
    return nullptr;
}

void UndoViewSince_vn(vnet*, int64_t) { noview(__LINE__); }
void RedoViewUntil_vn(vnet*, int64_t) { noview(__LINE__); }
void TrimViewUndo_vn(vnet*, int64_t) { noview(__LINE__); }
void FreeVNUndoRecord_vn(vnundorec*) { noview(__LINE__); }
void UndoStepVNodeReshaped_vn(vnode*, vnundorec**, int32_t) { noview(__LINE__); }
void ReplayVNodeReshaped_vn(vnundorec*) { noview(__LINE__); }
void UndoStepVNodeAdded_vn(vnode*, vnundorec**) { noview(__LINE__); }
void UndoStepVNodesRemoved_vn(vnode*, vnundorec**) { noview(__LINE__); }
void UndoStepLinksBegin_vn(vnode*, const int32_t*, const int32_t*, vnundorec**) {
    noview(__LINE__);
}
void UndoStepLinksEnd_vn(vnode*, const int32_t*, const int32_t*, vnundorec**) {
    noview(__LINE__);
}
void UndoStepParentsBegin_vn(vnode*, const int32_t*, vnundorec**, vnlink**) { noview(__LINE__); }
void UndoStepParentsEnd_vn(vnode*, const int32_t*, vnundorec**, vnlink**) { noview(__LINE__); }

// True lets the change go ahead: with no dialog open, none can object, even when `ask` is set.
bool NotifyNodeDialogs_vn(int32_t, vnode*, bool, bool) { return true; }
void RefreshVNodes_vn(bnode*) {}
void ReshapeVNodes_vn(bnode*, bool) {}
void RedrawNodeValues_vn(const bndlist*) {}
void ReshapeVNodesLinks_vn(bnode*) {}
// No link drawing can have been made, so NULL is the one argument accepted and there is nothing to
// free.
void FreeVLink_vn(vnlink* link) { ASSERT_SY(!link); }
bool CheckVNet_vn(vnet*, bool, bool, bool, bool) {
    noview(__LINE__);
    return true;
}
bool CheckVNode_vn(vnode*, bool, bool, bool, bool) {
    noview(__LINE__);
    return true;
}

void OpenProbEditAtRow_vn(bnode*, const intstate*) {}
bool NetHasProbEdit_vn(const bnet*) { return false; }
void OpenProbEdit_vn(bnode*) {}

void VNodesBounds_vn(const vnodelist*, rect* bounds) {
    // Unlike vnet::NodesBounds this can be reached, with an empty list, so it answers an empty
    // rectangle without reporting. A NULL `bounds` is skipped.
    if (bounds) *bounds = rect{0, 0, 0, 0};
}
void MoveVNodes_vn(vnodelist*, int32_t, int32_t, int32_t) {}
void RaiseVNodes_vn(vnodelist*, bool) {}
void RelayoutVNodes_vn(vnodelist*, int32_t) {}
void RecomputeVNodeLinks_vn(vnodelist*, bool) {}
// The selection belongs to a view, so these three calls report, while the list operations above
// quietly do nothing.
void AddToSelection_vn(vnodelist*) { noview(__LINE__); }
void SetSelection_vn(vnodelist*) { noview(__LINE__); }
void ClearSelection_vn(vnet*) { noview(__LINE__); }
