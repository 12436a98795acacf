// The view services table: the answers of no view until the view model registers its own.
// With no view, no node has a visual node, so the per-node calls do nothing or find none,
// and a call that needs a view or a view step cannot be reached (an internal error if it is).

#include "NetModel/ViewServices.h"

#include "Basic/Error.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/FaceReports.h"
#include "Basic/Words.h"

namespace {

// A call that needs a view, a visual node or a view step, none of which can exist.
void noview() { ASSERT_FAILED_SY("no views exist"); }

// One stub serves several entries of the table when their signatures agree, so changing a stub's
// behaviour changes each entry it is wired to below.
void nostart(bool) {}
void nothing() {}
void prepareexpanded(vnet*, int32_t, int32_t) { noview(); }
// Stubs with a result still return one after noview(), to satisfy the signature; here the offset
// comes back unsnapped.
coord snapoffset(const vnet*, coord offset) {
    noview();
    return offset;
}
void shiftvnode(vnode*, int32_t, int32_t) { noview(); }
void reroute(vnode*) { noview(); }
// Asking for a new view is possible without a view in hand, so this throws an error that a caller
// can catch and report, where the stubs that are handed a view assert.
vnet* newnetview(bnet*, const vnet*, const char*) { throwrept_sy(makeerror_sy(ERROR_SY(facereport::NotYetImplemented))); }
void freevnet(vnet*, bool) { noview(); }
void onview(vnet*) { noview(); }
void nodesbounds(const vnet*, rect* bounds) {
    noview();
    if (bounds) *bounds = rect{0, 0, 0, 0};
}
void setdrawingsize(vnet*, int32_t, int32_t) { noview(); }
// Both pointers are written without a test and must not be NULL, unlike the bounds of nodesbounds.
void drawingsize(const vnet*, int32_t* width, int32_t* height) {
    noview();
    *width = *height = 0;
}
bool checkvnet(vnet*, bool, bool, bool, bool) {
    noview();
    return true;
}
// The count of 0 agrees with the lookups below finding nothing: a loop over a node's visual nodes
// runs no times, and a direct lookup gives NULL, which callers must expect.
int32_t numvnodes(const bnode*) { return 0; }
vnode* nthvnode(const bnode*, int32_t) { return nullptr; }
vnode* vnodeinview(const bnode*, const vnet*) { return nullptr; }
void onlist(vnodelist*) {}
// Wired to freeing, refreshing and relaying out a node's visual nodes, all of which are ordinary
// work on a node and so must pass quietly.
void onnode(bnode*) {}
void copyvnodes(const bnode*, bnode*) {}
// Copying a node is quiet because there is nothing to copy, but this call names a view to move
// into, which cannot exist here.
void givevnodes(bnode*, const vnet*, vnet*) { noview(); }
coord center(const vnode*) {
    noview();
    return coord{0, 0};
}
rect bounds(const vnode*) {
    noview();
    return rect{0, 0, 0, 0};
}
void setdispform(vnode*, int32_t) { noview(); }
int32_t dispform(const vnode*) {
    noview();
    return 5;
}
void moveto(vnode*, int32_t, int32_t) { noview(); }
bool checkvnode(vnode*, int32_t, bool, bool, bool) {
    noview();
    return true;
}
bool isvnode(const vnode*) { return false; }
const vnet* viewof(const vnode*) { return nullptr; }
void dropnth(bnode*, int32_t) { noview(); }
void redrawlink(vnode*, int32_t, bool) { noview(); }
void raise(vnodelist*, bool) { noview(); }
void sizeandroute(vnodelist*) { noview(); }
void moveby(vnodelist*, int32_t, int32_t, int32_t) { noview(); }
// The output list is neither filled nor emptied, so the caller sees whatever it held before.
void vnodesofnodes(vnodelist*, const bndlist*, const vnet*) {}
vnodelist* newlist() {
    noview();
    return nullptr;
}
// Matches newlist, which can only hand out NULL: releasing NULL is accepted, and any other pointer
// is an internal error because no list can have been made here.
void freelistrecord(vnodelist* list) { ASSERT_SY(!list); }
void vnodemade(bnode*, vnet*, vnundorec**, int32_t, int32_t) { noview(); }
// (-1, -1) is the centre that marks a visual node as having no place.
coord newposition(vnet*, int32_t, int32_t, int32_t, int32_t, int32_t) {
    noview();
    return coord{-1, -1};
}
// The step pointer is not written, so a net undo step gets no view part from this table; onrecord
// below relies on that.
void onstep(vnode*, vnundorec**) { noview(); }
void linksstep(vnode*, const int32_t*, const int32_t*, vnundorec**) { noview(); }
void parentsbegin(vnode*, const int32_t*, vnundorec**) { noview(); }
void parentsend(vnode*, const int32_t*, vnundorec**, vnlink**) { noview(); }
void reshaped(vnode*, vnundorec**, int32_t) { noview(); }
// Serves both the replay and the freeing of a view step. NULL passes, so a net undo step without a
// view part can go through the same calls as one that has it.
void onrecord(vnundorec* step) { ASSERT_SY(!step); }
void sincestamp(vnet*, int64_t) { noview(); }
// True lets the change go on; false would mean that the user cancelled it, and here there is no
// dialog to do so.
bool notifydialogs(int32_t, vnode*, bool, bool) { return true; }
void reshapevnodes(bnode*, bool) {}
void redrawvalues(const bndlist*) {}
void freevlink(vnlink* link) { ASSERT_SY(!link); }
void nocondition(bnode*, const intstate*) {}
void setdefdispform(vnet*, int32_t) { noview(); }
void setviewgrid(vnet*, int32_t, double, double) { noview(); }
void viewnodefontspec(const vnet*, fontspec_fc*) { noview(); }
void setviewnodefont(vnet*, const fontspec_fc*) { noview(); }
void viewlabeling(const vnet*, int32_t* labeling, int32_t* graphkind) {
    noview();
    *labeling = TITLE_LABELING;
    *graphkind = 0;
}
void noprint() {}
// Without views a visual block is passed over: the net block's up to and through its
// ';', the node block's up to its ';'.
vnet* passnetblock(bnet*) {
    skipstatement_sy();
    const int c = parsepunct_sy();
    // The ';' is consumed as part of the block. Any other character belongs to what follows and is
    // put back; a result of 0 or less is not a character, so it is not.
    if (c != ';' && c > 0) ungetchar_sy(c);
    return nullptr;
}
// Unlike the net block's stub, this reads nothing after the skipped statement, so the ';' stays
// for the caller.
vnode* passnodeblock(bnet*, bnode*) {
    skipstatement_sy();
    return nullptr;
}
void nowrite(bnet*, const char*) {}
// Writing a net's views is quiet since there are none to write, but this one is handed a visual
// node and therefore asserts.
void nonodewrite(const vnode*, const char*) { noview(); }
void nomarks(bnet*, bool) {}
vnet* nodefaultview(bnet*) { return nullptr; }
void nowindows(bnet*) {}
void nounplace(vnode*) {}

// A missing view list and an empty one are both fine; a view in the list contradicts this table.
// True tells the caller that the net may be freed. The net itself must not be NULL.
bool noviewstofree(bnet* net) {
    if (net->visnet && net->visnet->count > 0) noview();
    return true;
}

// An entry left out of this initialiser would be a null function pointer, and calling it would
// crash, so a field added to viewservices_bn needs a stub here too, placed in the order of
// declaration.
const viewservices_bn noviews = {
    .InitViewUtilsModule_vn = nostart,
    .InitNetFaceModule_vn = nostart,
    .StampStaticVNUndoRecord_vn = nothing,
    .NewNetView_vn = newnetview,
    .PrepareExpandedView_vn = prepareexpanded,
    .SnapOffsetToGrid_vn = snapoffset,
    .FreeVNet_vn = freevnet,
    .UpdateTitle_vn = onview,
    .Redraw_vn = onview,
    .NodesBounds_vn = nodesbounds,
    .SetDrawingSize_vn = setdrawingsize,
    .DrawingSize_vn = drawingsize,
    .CheckVNet_vn = checkvnet,
    .NumVNodes_vn = numvnodes,
    .NthVNode_vn = nthvnode,
    .VNodeInView_vn = vnodeinview,
    .UnlinkVNodes_vn = onlist,
    .FreeNodeVNodes_vn = onnode,
    .CopyVNodesForNode_vn = copyvnodes,
    .GiveVNodesToView_vn = givevnodes,
    .ShiftVNodeAndLinks_vn = shiftvnode,
    .RerouteVNode_vn = reroute,
    .Center_vn = center,
    .Bounds_vn = bounds,
    .SetDispForm_vn = setdispform,
    .DispForm_vn = dispform,
    .MoveTo_vn = moveto,
    .CheckVNode_vn = checkvnode,
    .IsVNode_vn = isvnode,
    .ViewOfVNode_vn = viewof,
    .DropNthVNode_vn = dropnth,
    .RedrawLink_vn = redrawlink,
    .RaiseVNodes_vn = raise,
    .SizeAndRouteVNodes_vn = sizeandroute,
    .MoveVNodesBy_vn = moveby,
    .VNodesOfNodes_vn = vnodesofnodes,
    .NewVNodeList_vn = newlist,
    .FreeVNodeListRecord_vn = freelistrecord,
    .UndoStepVNodeMade_vn = vnodemade,
    .NewNodePosition_vn = newposition,
    .UndoStepVNodeAdded_vn = onstep,
    .UndoStepVNodesRemoved_vn = onstep,
    .UndoStepLinksBegin_vn = linksstep,
    .UndoStepLinksEnd_vn = linksstep,
    .UndoStepParentsBegin_vn = parentsbegin,
    .UndoStepParentsEnd_vn = parentsend,
    .UndoStepVNodeReshaped_vn = reshaped,
    .ReplayVNodeReshaped_vn = onrecord,
    .FreeVNUndoRecord_vn = onrecord,
    .UndoViewSince_vn = sincestamp,
    .RedoViewUntil_vn = sincestamp,
    .TrimViewUndo_vn = sincestamp,
    .NotifyNodeDialogs_vn = notifydialogs,
    .RefreshVNodes_vn = onnode,
    .ReshapeVNodes_vn = reshapevnodes,
    .RedrawNodeValues_vn = redrawvalues,
    .RelayoutNodeVNodes_vn = onnode,
    .FreeVLink_vn = freevlink,
    .ImpossibleConditionFound_vn = nocondition,
    .DecisionsOptimized_vn = nowindows,
    .ViewLabeling_vn = viewlabeling,
    .SetDefDispForm_vn = setdefdispform,
    .SetViewGrid_vn = setviewgrid,
    .ViewNodeFontSpec_vn = viewnodefontspec,
    .SetViewNodeFont_vn = setviewnodefont,
    .InitVisualParseModule_vn = nostart,
    .InitVisualPrintModule_vn = noprint,
    .ReadVisualNetBlock_bn = passnetblock,
    .ReadVisualNodeBlock_bn = passnodeblock,
    .WriteNetVisuals_bn = nowrite,
    .WriteVisualNodeBlock_bn = nonodewrite,
    .MarkViewsSaved_vn = nomarks,
    .NewDefaultView_vn = nodefaultview,
    .NetAboutToBeFreed_vn = noviewstofree,
    .NetAboutToBeWritten_vn = nowindows,
    .UnplaceVNode_vn = nounplace,
};

// Points at a complete table from the start, so the services can be called before any
// registration.
const viewservices_bn* current = &noviews;

}  // namespace

// Fetch the table anew for each use: a reference kept across RegisterViewServices_bn goes on
// naming the earlier table.
const viewservices_bn& ViewServices_bn() { return *current; }

// Only the address is kept, so the table must outlive its time in force. It replaces the answers
// of no view as a whole: a null entry in it does not fall back to noviews.
void RegisterViewServices_bn(const viewservices_bn* table) { current = table ? table : &noviews; }

// A null node, a node outside a net, a net without views and a node not shown in the first view
// all end with a null visual node. The notice is still sent then, and its answer returned, so a
// registered table must accept NULL there.
bool NotifyNodeDialogs_bn(bnode* node, int32_t kind, bool begin, bool ask) {
    const viewservices_bn& views = ViewServices_bn();
    const bnet* net = node ? node->innet : nullptr;
    vnode* vnd = nullptr;
    // The count is tested before items[0] is read, as a view list may exist and be empty. Later
    // views of the net are not searched.
    if (net && net->visnet && net->visnet->count > 0) vnd = views.VNodeInView_vn(node, net->visnet->items[0]);
    return views.NotifyNodeDialogs_vn(kind, vnd, begin, ask);
}
