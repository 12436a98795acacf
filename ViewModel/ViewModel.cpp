// The view services table of the view model: each entry is the view operation of its
// name, or a small adapter where the net model needs a record it cannot see (lists of
// visual nodes, a node's visual nodes, a view's drawing size).

#include "ViewModel/ViewModel.h"

#include <new>

#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/ViewServices.h"
#include "Face/Fonts.h"
#include "ViewModel/ViewFaceRefs.h"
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
vnet* newnetview(bnet* net, const vnet* templateview, const char* name) {
    const char* named = name ? name : templateview ? templateview->name : nullptr;
    vnet* view = NewVNet_vn(templateview ? templateview : FaceTemplateView_vn, named ? newstr_ut(named) : nullptr);
    if (!templateview) ResetViewColors_vn(view);
    view->AttachRealNet(nullptr, net);
    return view;
}

void prepareexpanded(vnet* view, int32_t width, int32_t height) {
    view->nodelabeling = TITLENAME_LABELING;
    for (int32_t k = 0; k < NUM_VNODE_KINDS; ++k)
        view->newnodemodel[k] = PrototypeNode_vn(k);
    view->EnlargeDrawingSize(width, height);
}

coord snapoffset(const vnet* view, coord offset) { return view->SnapOffsetToGrid(offset); }

void shiftvnode(vnode* vnd, int32_t dx, int32_t dy) {
    vnd->ShiftBy(dx, dy);
    for (int32_t i = 0; i < vnd->numlinks; ++i)
        vnd->ShiftLink(i, dx, dy);
}

void reroute(vnode* vnd) {
    vnd->Resize();
    vnd->RouteLinks();
    vnd->RefitLinks(false);
}

void drawingsize(const vnet* view, int32_t* width, int32_t* height) {
    *width = view->drawingbnds.right;
    *height = view->drawingbnds.bottom;
}

int32_t numvnodes(const bnode* node) { return node && node->vns ? node->vns->count : 0; }

vnode* nthvnode(const bnode* node, int32_t i) {
    return i >= 0 && i < numvnodes(node) ? node->vns->items[i] : nullptr;
}

vnodelist* newlist() { return new (newmem_ut(sizeof(vnodelist))) vnodelist; }

void freelistrecord(vnodelist* list) {
    if (!list) return;
    list->freearray();
    freemem_ut(list);
}

// The node's visual nodes leave their views and selections and are freed with the list.
void freenodevnodes(bnode* node) {
    vnodelist* vns = node->vns;
    if (!vns) return;
    for (int32_t i = 0; i < vns->count; ++i) {
        vnode* vnd = vns->items[i];
        if (vnd->net) DropFromSelection_vn(vnd);
        RemoveVNodeFromView_vn(vnd);
        FreeVNode_vn(vnd, true, false);
    }
    freelistrecord(vns);
    node->vns = nullptr;
}

void copyvnodes(const bnode* node, bnode* copy) {
    if (!node->vns || node->vns->empty()) return;
    if (!copy->vns) copy->vns = newlist();
    CopyVNodesForNode_vn(node->vns, copy, copy->vns);
}

// The copy keeps one visual node, now of the view; the others go.
void givevnodes(bnode* copy, const vnet* from, vnet* to) {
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

bool isvnode(const vnode* vnd) { return vnd && TYPEOF(vnd) == VNODE_TYPE; }
const vnet* viewof(const vnode* vnd) { return vnd->net; }
void dropnth(bnode* node, int32_t i) {
    if (node->vns && i >= 0 && i < node->vns->count) node->vns->remove_nth(i);
}
coord center(const vnode* vnd) { return vnd->center; }
rect bounds(const vnode* vnd) { return vnd->bounds; }
void setdispform(vnode* vnd, int32_t form) { vnd->SetDispForm(form); }
int32_t dispform(const vnode* vnd) { return vnd->DispForm(); }
void moveto(vnode* vnd, int32_t x, int32_t y) { vnd->MoveToPoint(x, y); }
void unplace(vnode* vnd) { vnd->center = coord{-1, -1}; }
void updatetitle(vnet* view) { view->UpdateTitle(); }
void redraw(vnet* view) { view->Redraw(); }
void nodesbounds(const vnet* view, rect* box) { view->NodesBounds(box); }
void setdrawingsize(vnet* view, int32_t width, int32_t height) { view->SetDrawingSize(width, height); }

// A link whose parent was replaced by a placeholder is routed afresh as a stub.
void redrawlink(vnode* vnd, int32_t parent, bool disconnected) {
    if (!disconnected || !vnd->Link(parent)) return;
    FreeVLink_vn(vnd->links[parent]);
    vnd->links[parent] = nullptr;
}

void sizeandroute(vnodelist* list) {
    SizeVNodes_vn(list);
    RouteVNodesLinks_vn(list);
    RefitVNodesLinks_vn(list, false);
}

void moveby(vnodelist* list, int32_t dx, int32_t dy, int32_t mode) { MoveVNodesBy_vn(list, dx, dy, mode); }

void relayout(bnode* node) { ReshapeVNodesLinks_vn(node); }
void openprobedit(bnode* node, const intstate* parentstates) { TheViewScreen_vn().OpenProbEdit(node, parentstates); }
bool hasprobedit(const bnet* net) { return NetHasViewDialog_vn(net, PROBEDIT_TYPE); }
void openprobeditof(bnode* node) { TheViewScreen_vn().OpenProbEdit(node, nullptr); }
vnode* readnodeblock(bnet* net, bnode* node) { return ReadVisualNodeBlock_bn(net, node, true); }

static_assert(TRIANGULATED_GRAPH == TRIANGULATED_GRAPH_vn);
void viewlabeling(const vnet* view, int32_t* labeling, int32_t* graphkind) {
    *labeling = view->nodelabeling;
    *graphkind = view->graphkind;
}

void setdefdispform(vnet* view, int32_t form) { view->SetDefDispForm(form); }

void setviewgrid(vnet* view, int32_t usegrid, double across, double down) {
    if (usegrid >= 0) view->usegrid = usegrid != 0;
    if (across > 0) view->gridspace[0] = across;
    if (down > 0) view->gridspace[1] = down;
}

void viewnodefontspec(const vnet* view, fontspec_fc* spec) {
    if (view->nodefont)
        *spec = view->nodefont->spec;
    else
        InitFontSpec_fc(spec);
}

// The new font is the view's own reference; the old one is let go.
void setviewnodefont(vnet* view, const fontspec_fc* spec) {
    font* fresh = NewFont_fc(nullptr, 0, spec);
    ReleaseFontRef_vn(view->nodefont);
    view->nodefont = fresh;
}

const viewservices_bn table = {
    InitViewUtilsModule_vn, InitNetFaceModule_vn, StampStaticVNUndoRecord_vn,
    newnetview, prepareexpanded, snapoffset, FreeVNet_vn, updatetitle, redraw, nodesbounds, setdrawingsize, drawingsize, CheckVNet_vn,
    numvnodes, nthvnode, VNodeInView_vn, UnlinkVNodes_vn, freenodevnodes, copyvnodes, givevnodes, shiftvnode, reroute, center,
    bounds, setdispform, dispform, moveto, CheckVNode_vn, isvnode, viewof, dropnth, redrawlink,
    RaiseVNodes_vn, sizeandroute, moveby, VNodesOfNodes_vn, newlist, freelistrecord,
    UndoStepVNodeMade_vn, NewNodePosition_vn, UndoStepVNodeAdded_vn, UndoStepVNodesRemoved_vn,
    UndoStepLinksBegin_vn, UndoStepLinksEnd_vn, UndoStepParentsBegin_vn, UndoStepParentsEnd_vn,
    UndoStepVNodeReshaped_vn, ReplayVNodeReshaped_vn, FreeVNUndoRecord_vn, UndoViewSince_vn,
    RedoViewUntil_vn, TrimViewUndo_vn,
    NotifyNodeDialogs_vn, RefreshVNodes_vn, ReshapeVNodes_vn, RedrawNodeValues_vn, relayout, FreeVLink_vn,
    openprobedit, hasprobedit, openprobeditof,
    viewlabeling,
    setdefdispform, setviewgrid, viewnodefontspec, setviewnodefont,
    InitVisualParseModule_vn, InitVisualPrintModule_vn, ReadVisualNetBlock_bn, readnodeblock,
    WriteNetVisuals_bn, WriteVisualNodeBlock_bn, MarkViewsSaved_vn, NewDefaultView_vn, OpenViewWindows_vn,
    CloseView_vn, NetAboutToBeWritten_vn, unplace,
};

}  // namespace

void RegisterViewModel_vn() { RegisterViewServices_bn(&table); }
void UnregisterViewModel_vn() { RegisterViewServices_bn(nullptr); }
