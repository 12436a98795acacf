// The view services table of the view model, filled by name: each entry is the view
// operation of its name, or a small adapter of that name where the net model needs a
// record it cannot see (lists of visual nodes, a node's visual nodes, a view's drawing size).

#include "ViewModel/ViewModel.h"

#include <new>

#include "Basic/Memory.h"
#include "Basic/ServiceTables.h"
#include "Bn/core/EnvironSettings.h"
#include "Basic/Strings.h"
#include "NetModel/ViewServices.h"
#include "Face/Fonts.h"
#include "ViewModel/ViewFaceRefs.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "ViewModel/Layout.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/VNetCheck.h"
#include "ViewModel/VNodeCheck.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNNotices.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewColors.h"
#include "ViewModel/ViewDialogs.h"
#include "ViewModel/ViewScreen.h"
#include "ViewModel/ViewUndo.h"
#include "ViewModel/ViewFiles.h"
#include "ViewModel/VisualRead.h"
#include "ViewModel/VisualWrite.h"

namespace {

// A view from the new-net template takes a new net's full colours, as a new untitled net's
// does: the template's single entries would be reported incomplete by the view check.
vnet* NewNetView_vn(bnet* net, const vnet* templateview, const char* name) {
    const char* named = name ? name : templateview ? templateview->name : nullptr;
    vnet* view = NewVNet_vn(templateview ? templateview : FaceTemplateView_vn, named ? newstr_ut(named) : nullptr);
    if (!templateview) ResetViewColors_vn(view);
    view->AttachRealNet(nullptr, net);
    return view;
}

void PrepareExpandedView_vn(vnet* view, int32_t width, int32_t height) {
    view->nodelabeling = TITLENAME_LABELING;
    for (int32_t k = 0; k < NUM_VNODE_KINDS; ++k)
        view->newnodemodel[k] = PrototypeNode_vn(k);
    view->EnlargeDrawingSize(width, height);
}

coord SnapOffsetToGrid_vn(const vnet* view, coord offset) { return view->SnapOffsetToGrid(offset); }

void ShiftVNodeAndLinks_vn(vnode* vnd, int32_t dx, int32_t dy) {
    vnd->ShiftBy(dx, dy);
    for (int32_t i = 0; i < vnd->numlinks; ++i)
        vnd->ShiftLink(i, dx, dy);
}

void RerouteVNode_vn(vnode* vnd) {
    vnd->Resize();
    vnd->RouteLinks();
    vnd->RefitLinks(false);
}

void DrawingSize_vn(const vnet* view, int32_t* width, int32_t* height) {
    *width = view->drawingbnds.right;
    *height = view->drawingbnds.bottom;
}

int32_t NumVNodes_vn(const bnode* node) { return node && node->vns ? node->vns->count : 0; }

vnode* NthVNode_vn(const bnode* node, int32_t i) {
    return i >= 0 && i < NumVNodes_vn(node) ? node->vns->items[i] : nullptr;
}

vnodelist* NewVNodeList_vn() { return new (newmem_ut(sizeof(vnodelist))) vnodelist; }

void FreeVNodeListRecord_vn(vnodelist* list) {
    if (!list) return;
    list->freearray();
    freemem_ut(list);
}

// The node's visual nodes leave their views and selections and are freed with the list.
void FreeNodeVNodes_vn(bnode* node) {
    vnodelist* vns = node->vns;
    if (!vns) return;
    for (int32_t i = 0; i < vns->count; ++i) {
        vnode* vnd = vns->items[i];
        if (vnd->net) DropFromSelection_vn(vnd);
        RemoveVNodeFromView_vn(vnd);
        FreeVNode_vn(vnd, true, false);
    }
    FreeVNodeListRecord_vn(vns);
    node->vns = nullptr;
}

void CopyVNodesForNode_vn(const bnode* node, bnode* copy) {
    if (!node->vns || node->vns->empty()) return;
    if (!copy->vns) copy->vns = NewVNodeList_vn();
    ::CopyVNodesForNode_vn(node->vns, copy, copy->vns);
}

// The copy keeps one visual node, now of the view; the others go.
void GiveVNodesToView_vn(bnode* copy, const vnet* from, vnet* to) {
    vnodelist* vns = copy->vns;
    if (!vns || vns->empty()) return;
    int32_t keep = 0;
    for (int32_t i = 0; i < vns->count; ++i)
        if (vns->items[i]->net == from) {
            keep = i;
            break;
        }
    vnode* kept = vns->items[keep];
    for (int32_t i = vns->count - 1; i >= 0; --i)
        if (vns->items[i] != kept) FreeVNode_vn(vns->items[i], true, true);
    kept->net = to;
}

bool IsVNode_vn(const vnode* vnd) { return vnd && TYPEOF(vnd) == VNODE_TYPE; }
const vnet* ViewOfVNode_vn(const vnode* vnd) { return vnd->net; }
void DropNthVNode_vn(bnode* node, int32_t i) {
    if (node->vns && i >= 0 && i < node->vns->count) node->vns->remove_nth(i);
}
coord Center_vn(const vnode* vnd) { return vnd->center; }
rect Bounds_vn(const vnode* vnd) { return vnd->bounds; }
void SetDispForm_vn(vnode* vnd, int32_t form) { vnd->SetDispForm(form); }
int32_t DispForm_vn(const vnode* vnd) { return vnd->DispForm(); }
void MoveTo_vn(vnode* vnd, int32_t x, int32_t y) { vnd->MoveToPoint(x, y); }
void UnplaceVNode_vn(vnode* vnd) { vnd->center = coord{-1, -1}; }
void UpdateTitle_vn(vnet* view) { view->UpdateTitle(); }
void Redraw_vn(vnet* view) { view->Redraw(); }
void NodesBounds_vn(const vnet* view, rect* box) { view->NodesBounds(box); }
void SetDrawingSize_vn(vnet* view, int32_t width, int32_t height) { view->SetDrawingSize(width, height); }

// A link whose parent was replaced by a placeholder is routed afresh as a stub.
void RedrawLink_vn(vnode* vnd, int32_t parent, bool disconnected) {
    if (!disconnected || !vnd->Link(parent)) return;
    FreeVLink_vn(vnd->links[parent]);
    vnd->links[parent] = nullptr;
}

void SizeAndRouteVNodes_vn(vnodelist* list) {
    SizeVNodes_vn(list);
    RouteVNodesLinks_vn(list);
    RefitVNodesLinks_vn(list, false);
}

void MoveVNodesBy_vn(vnodelist* list, int32_t dx, int32_t dy, int32_t mode) { ::MoveVNodesBy_vn(list, dx, dy, mode); }

void RelayoutNodeVNodes_vn(bnode* node) { ReshapeVNodesLinks_vn(node); }

// The hunt's culprit shows in its table editor at the row found.
void ImpossibleConditionFound_vn(bnode* node, const intstate* parentstates) {
    TheViewScreen_vn().OpenProbEdit(node, parentstates);
}

// The policies show in a table editor on the first decision node, when a person is there
// to see them and the net has no table editor open already.
void DecisionsOptimized_vn(bnet* net) {
    if (UserInteraction_pz(-1, net->env) <= 0 || NetHasViewDialog_vn(net, PROBEDIT_TYPE)) return;
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (net->nodes.items[i]->kind == DECISION_NODE) {
            TheViewScreen_vn().OpenProbEdit(net->nodes.items[i], nullptr);
            return;
        }
}
vnode* ReadVisualNodeBlock_bn(bnet* net, bnode* node) { return ::ReadVisualNodeBlock_bn(net, node, true); }

static_assert(TRIANGULATED_GRAPH == TRIANGULATED_GRAPH_vn);
void ViewLabeling_vn(const vnet* view, int32_t* labeling, int32_t* graphkind) {
    *labeling = view->nodelabeling;
    *graphkind = view->graphkind;
}

void SetDefDispForm_vn(vnet* view, int32_t form) { view->SetDefDispForm(form); }

void SetViewGrid_vn(vnet* view, int32_t usegrid, double across, double down) {
    if (usegrid >= 0) view->usegrid = usegrid != 0;
    if (across > 0) view->gridspace[0] = across;
    if (down > 0) view->gridspace[1] = down;
}

void ViewNodeFontSpec_vn(const vnet* view, fontspec_fc* spec) {
    if (view->nodefont)
        *spec = view->nodefont->spec;
    else
        InitFontSpec_fc(spec);
}

// The new font is the view's own reference; the old one is let go.
void SetViewNodeFont_vn(vnet* view, const fontspec_fc* spec) {
    font* fresh = NewFont_fc(nullptr, 0, spec);
    ReleaseFontRef_vn(view->nodefont);
    view->nodefont = fresh;
}

const viewservices_bn table = {
    // Module starts
    FILLED_BY_NAME(InitViewUtilsModule_vn),
    FILLED_BY_NAME(InitNetFaceModule_vn),
    FILLED_BY_NAME(StampStaticVNUndoRecord_vn),
    // Views of a net
    FILLED_BY_NAME(NewNetView_vn),
    FILLED_BY_NAME(PrepareExpandedView_vn),
    FILLED_BY_NAME(SnapOffsetToGrid_vn),
    FILLED_BY_NAME(FreeVNet_vn),
    FILLED_BY_NAME(UpdateTitle_vn),
    FILLED_BY_NAME(Redraw_vn),
    FILLED_BY_NAME(NodesBounds_vn),
    FILLED_BY_NAME(SetDrawingSize_vn),
    FILLED_BY_NAME(DrawingSize_vn),
    FILLED_BY_NAME(CheckVNet_vn),
    // A node's visual nodes
    FILLED_BY_NAME(NumVNodes_vn),
    FILLED_BY_NAME(NthVNode_vn),
    FILLED_BY_NAME(VNodeInView_vn),
    FILLED_BY_NAME(UnlinkVNodes_vn),
    FILLED_BY_NAME(FreeNodeVNodes_vn),
    FILLED_BY_NAME(CopyVNodesForNode_vn),
    FILLED_BY_NAME(GiveVNodesToView_vn),
    FILLED_BY_NAME(ShiftVNodeAndLinks_vn),
    FILLED_BY_NAME(RerouteVNode_vn),
    FILLED_BY_NAME(Center_vn),
    FILLED_BY_NAME(Bounds_vn),
    FILLED_BY_NAME(SetDispForm_vn),
    FILLED_BY_NAME(DispForm_vn),
    FILLED_BY_NAME(MoveTo_vn),
    FILLED_BY_NAME(CheckVNode_vn),
    FILLED_BY_NAME(IsVNode_vn),
    FILLED_BY_NAME(ViewOfVNode_vn),
    FILLED_BY_NAME(DropNthVNode_vn),
    FILLED_BY_NAME(RedrawLink_vn),
    // Groups of visual nodes (a copy placed into a view)
    FILLED_BY_NAME(RaiseVNodes_vn),
    FILLED_BY_NAME(SizeAndRouteVNodes_vn),
    FILLED_BY_NAME(MoveVNodesBy_vn),
    FILLED_BY_NAME(VNodesOfNodes_vn),
    FILLED_BY_NAME(NewVNodeList_vn),
    FILLED_BY_NAME(FreeVNodeListRecord_vn),
    // View steps chained onto net undo steps
    FILLED_BY_NAME(UndoStepVNodeMade_vn),
    FILLED_BY_NAME(NewNodePosition_vn),
    FILLED_BY_NAME(UndoStepVNodeAdded_vn),
    FILLED_BY_NAME(UndoStepVNodesRemoved_vn),
    FILLED_BY_NAME(UndoStepLinksBegin_vn),
    FILLED_BY_NAME(UndoStepLinksEnd_vn),
    FILLED_BY_NAME(UndoStepParentsBegin_vn),
    FILLED_BY_NAME(UndoStepParentsEnd_vn),
    FILLED_BY_NAME(UndoStepVNodeReshaped_vn),
    FILLED_BY_NAME(ReplayVNodeReshaped_vn),
    FILLED_BY_NAME(FreeVNUndoRecord_vn),
    FILLED_BY_NAME(UndoViewSince_vn),
    FILLED_BY_NAME(RedoViewUntil_vn),
    FILLED_BY_NAME(TrimViewUndo_vn),
    // Notices and redrawing
    FILLED_BY_NAME(NotifyNodeDialogs_vn),
    FILLED_BY_NAME(RefreshVNodes_vn),
    FILLED_BY_NAME(ReshapeVNodes_vn),
    FILLED_BY_NAME(RedrawNodeValues_vn),
    FILLED_BY_NAME(RelayoutNodeVNodes_vn),
    FILLED_BY_NAME(FreeVLink_vn),
    FILLED_BY_NAME(ImpossibleConditionFound_vn),
    FILLED_BY_NAME(DecisionsOptimized_vn),
    // Labels
    FILLED_BY_NAME(ViewLabeling_vn),
    // A view's settings read from a foreign net file
    FILLED_BY_NAME(SetDefDispForm_vn),
    FILLED_BY_NAME(SetViewGrid_vn),
    FILLED_BY_NAME(ViewNodeFontSpec_vn),
    FILLED_BY_NAME(SetViewNodeFont_vn),
    // The net file's visual blocks and the views around a net's file
    FILLED_BY_NAME(InitVisualParseModule_vn),
    FILLED_BY_NAME(InitVisualPrintModule_vn),
    FILLED_BY_NAME(ReadVisualNetBlock_bn),
    FILLED_BY_NAME(ReadVisualNodeBlock_bn),
    FILLED_BY_NAME(WriteNetVisuals_bn),
    FILLED_BY_NAME(WriteVisualNodeBlock_bn),
    FILLED_BY_NAME(MarkViewsSaved_vn),
    FILLED_BY_NAME(NewDefaultView_vn),
    FILLED_BY_NAME(NetAboutToBeFreed_vn),
    FILLED_BY_NAME(NetAboutToBeWritten_vn),
    FILLED_BY_NAME(UnplaceVNode_vn),
};

}  // namespace

void RegisterViewModel_vn() { RegisterViewServices_bn(&table); }
void UnregisterViewModel_vn() { RegisterViewServices_bn(nullptr); }
