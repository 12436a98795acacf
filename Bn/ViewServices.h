// Stand-ins for what the net model asks of the net views; the view module replaces them.
// No view exists: starts do nothing, a node's list of visual nodes is always empty (so
// per-node calls do nothing, find none, or agree), and a call that needs a view, a visual
// node or a view step cannot be reached (an internal error if it is). Making a view
// throws -2195.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"
#include "Bn/model/Value.h"

struct bndlist;
struct bnet;
struct bnode;
struct vnlink;
struct vnodelist;
struct vnundorec;
struct vnode;

constexpr int32_t NUM_VNODE_KINDS_vn = 5;

// A view of a net.
struct vnet {
    // Throws the report -2195: views are not built yet.
    vnet(bnet* net, const vnet* templateview, const char* name);
    void OpenWindow();
    void UpdateTitle();
    void Redraw();
    void NodesBounds(rect* bounds) const;
    void SetDrawingSize(int32_t width, int32_t height);
    void EnlargeDrawingSize(int32_t width, int32_t height);
    coord SnapToGrid(coord point) const;
    void Undo();
    void Redo();
};

// One node drawn in one view.
struct vnode {
    int32_t DispForm() const;
    void MoveTo(int32_t x, int32_t y);
    coord MoveBy(int32_t dx, int32_t dy, int32_t mode);
    void ShiftLinkPath(int32_t link, int32_t dx, int32_t dy);
    void RedrawLink(int32_t link, bool disconnected);
    void Refresh();
};

void InitViewUtilsModule_vn(bool start);
void InitNetFaceModule_vn(bool start);
void StampStaticVNUndoRecord_vn();

// A node's visual nodes (always none).
void UnlinkVNodes_vn(vnodelist* vns);
void FreeVNodeList_vn(vnodelist* vns, bool unlink);
void CopyVNodesForNode_vn(const vnodelist* vns, bnode* newnode, vnodelist* out);
void VNodesOfNodes_vn(vnodelist* out, const bndlist* nodes, const vnet* view);
vnode* VNodeInView_vn(const bnode* node, const vnet* view);
void UndoStepVNodeMade_vn(bnode* node, vnet* view, vnundorec** step, int32_t x, int32_t y);
coord NewNodePosition_vn(vnet* view, int32_t mode, int32_t x, int32_t y, int32_t index,
                         int32_t count);
vnode* PrototypeNode_vn(int32_t vkind);

// View steps chained onto net undo steps.
void UndoViewSince_vn(vnet* view, int64_t stamp);
void RedoViewUntil_vn(vnet* view, int64_t stamp);
void TrimViewUndo_vn(vnet* view, int64_t stamp);
void FreeVNUndoRecord_vn(vnundorec* step);
void UndoStepVNodeReshaped_vn(vnode* vnd, vnundorec** step, int32_t changes);
void ReplayVNodeReshaped_vn(vnundorec* step);
void UndoStepVNodeAdded_vn(vnode* vnd, vnundorec** step);
void UndoStepVNodesRemoved_vn(vnode* vnd, vnundorec** step);
void UndoStepLinksBegin_vn(vnode* vnd, const int32_t* oldtonew, const int32_t* newtoold,
                           vnundorec** step);
void UndoStepLinksEnd_vn(vnode* vnd, const int32_t* oldtonew, const int32_t* newtoold,
                         vnundorec** step);
void UndoStepParentsBegin_vn(vnode* vnd, const int32_t* changes, vnundorec** step,
                             vnlink** paths);
void UndoStepParentsEnd_vn(vnode* vnd, const int32_t* changes, vnundorec** step,
                           vnlink** paths);

// Notices and redrawing. The kinds of change node dialogs are told of:
enum NodeDialogNotice_vn : int32_t {
    DIALOG_STATES_CHANGE = 1,
    DIALOG_TABLE_CONVERSION = 2,
    DIALOG_LINKS_CHANGE = 3,
};
bool NotifyNodeDialogs_vn(int32_t kind, vnode* vnd, bool begin, bool ask);
void RefreshVNodes_vn(bnode* node);
void ReshapeVNodes_vn(bnode* node, bool flag);
void RedrawNodeValues_vn(const bndlist* nodes);
void ReshapeVNodesLinks_vn(bnode* node);
void FreeVLink_vn(vnlink* link);
bool CheckVNet_vn(vnet* view, bool show, bool repair, bool quietrepair, bool further);
bool CheckVNode_vn(vnode* vnd, bool flag, bool show, bool repair, bool quietrepair);

// The node's table editor, opened or raised at the row of the parent configuration (one
// state per parent): no editor exists yet, so nothing opens.
void OpenProbEditAtRow_vn(bnode* node, const intstate* parentstates);
// Whether some view of the net has a table editor open (none exists yet), and opening one
// on the node's table (opens nothing).
bool NetHasProbEdit_vn(const bnet* net);
void OpenProbEdit_vn(bnode* node);

// Operations on visual nodes of views.
void VNodesBounds_vn(const vnodelist* vnodes, rect* bounds);
void MoveVNodes_vn(vnodelist* vnodes, int32_t dx, int32_t dy, int32_t mode);
void RaiseVNodes_vn(vnodelist* vnodes, bool invalidate);
void RelayoutVNodes_vn(vnodelist* vnodes, int32_t flags);
void RecomputeVNodeLinks_vn(vnodelist* vnodes, bool flag);
void AddToSelection_vn(vnodelist* vnodes);
void SetSelection_vn(vnodelist* vnodes);
void ClearSelection_vn(vnet* view);
