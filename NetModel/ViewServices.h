// What the net model asks of its views, as a table that the view model fills at start
// (RegisterViewServices_bn). Until it does, or in a program without views, the table holds
// the answers of no view: starts do nothing, no node has a visual node (so per-node calls
// do nothing or find none), making a view throws -2195, and a call that needs a view or a
// view step cannot be reached (an internal error if it is). The net model calls each
// operation by its name through ViewServices_bn(), e.g.
// ViewServices_bn().UnlinkVNodes_vn(node->vns).
#pragma once

#include <cstdint>

#include "Basic/Coord.h"
#include "NetModel/Value.h"

struct bndlist;
struct bnet;
struct bnode;
struct fontspec_fc;
struct vnet;
struct vnlink;
struct vnode;
struct vnodelist;
struct vnundorec;

constexpr int32_t NUM_VNODE_KINDS_vn = 5;

// How a view makes its node labels (the view model's records keep one of these).
enum NodeLabeling_vn : int32_t { NAME_LABELING = 0, TITLE_LABELING = 1, NAMETITLE_LABELING = 2, TITLENAME_LABELING = 3 };
// The kinds of change node dialogs are told of.
enum NodeDialogNotice_vn : int32_t { DIALOG_LINKS_CHANGE = 0, DIALOG_STATES_CHANGE = 1, DIALOG_TABLE_CONVERSION = 2 };

struct viewservices_bn {
    // ---- Module starts ----
    void (*InitViewUtilsModule_vn)(bool start);
    void (*InitNetFaceModule_vn)(bool start);
    void (*StampStaticVNUndoRecord_vn)();

    // ---- Views of a net ----
    // A view from the template given (none: the template for new nets), named (a copy of
    // the text; none: "V%ld"), bound to the net and in its view list, with no window.
    vnet* (*NewNetView_vn)(bnet* net, const vnet* templateview, const char* name);
    // The view of an expanded net: nodes labelled title then name, the default prototypes,
    // the drawing grown to at least (width, height).
    void (*PrepareExpandedView_vn)(vnet* view, int32_t width, int32_t height);
    coord (*SnapOffsetToGrid_vn)(const vnet* view, coord offset);
    // Destroys a view; with detach it first leaves its net and its nodes' lists.
    void (*FreeVNet_vn)(vnet* view, bool detach);
    void (*UpdateTitle_vn)(vnet* view);
    void (*Redraw_vn)(vnet* view);
    // The rectangle of the view's visual nodes with their links (zeros for none).
    void (*NodesBounds_vn)(const vnet* view, rect* bounds);
    void (*SetDrawingSize_vn)(vnet* view, int32_t width, int32_t height);
    void (*DrawingSize_vn)(const vnet* view, int32_t* width, int32_t* height);
    bool (*CheckVNet_vn)(vnet* view, bool show, bool repair, bool quietrepair, bool further);

    // ---- A node's visual nodes ----
    int32_t (*NumVNodes_vn)(const bnode* node);
    vnode* (*NthVNode_vn)(const bnode* node, int32_t i);
    vnode* (*VNodeInView_vn)(const bnode* node, const vnet* view);
    void (*UnlinkVNodes_vn)(vnodelist* vns);
    // Frees the node's visual nodes (leaving their views) and its list.
    void (*FreeNodeVNodes_vn)(bnode* node);
    // The copy gets a copy of each visual node of the node, bound to the copy.
    void (*CopyVNodesForNode_vn)(const bnode* node, bnode* copy);
    // The copy keeps one visual node, the one of view `from` when it has one (else its
    // first), which moves into view `to`; the others are freed.
    void (*GiveVNodesToView_vn)(bnode* copy, const vnet* from, vnet* to);
    // The visual node and the paths of its links move by (dx, dy).
    void (*ShiftVNodeAndLinks_vn)(vnode* vnd, int32_t dx, int32_t dy);
    // Links without a record are routed and every link refitted.
    void (*RerouteVNode_vn)(vnode* vnd);
    coord (*Center_vn)(const vnode* vnd);
    rect (*Bounds_vn)(const vnode* vnd);
    void (*SetDispForm_vn)(vnode* vnd, int32_t form);
    int32_t (*DispForm_vn)(const vnode* vnd);
    void (*MoveTo_vn)(vnode* vnd, int32_t x, int32_t y);
    bool (*CheckVNode_vn)(vnode* vnd, int32_t pass, bool show, bool repair, bool quietrepair);
    // Whether an entry of a node's list is a visual node, the view it belongs to, and the
    // entry taken off the list (not freed: a damaged entry may be anything).
    bool (*IsVNode_vn)(const vnode* vnd);
    const vnet* (*ViewOfVNode_vn)(const vnode* vnd);
    void (*DropNthVNode_vn)(bnode* node, int32_t i);
    void (*RedrawLink_vn)(vnode* vnd, int32_t parent, bool disconnected);

    // ---- Groups of visual nodes (a copy placed into a view) ----
    void (*RaiseVNodes_vn)(vnodelist* vnodes, bool redraw);
    void (*SizeAndRouteVNodes_vn)(vnodelist* vnodes);
    void (*MoveVNodesBy_vn)(vnodelist* vnodes, int32_t dx, int32_t dy, int32_t mode);
    void (*VNodesOfNodes_vn)(vnodelist* out, const bndlist* nodes, const vnet* view);
    vnodelist* (*NewVNodeList_vn)();
    void (*FreeVNodeListRecord_vn)(vnodelist* list);

    // ---- View steps chained onto net undo steps ----
    void (*UndoStepVNodeMade_vn)(bnode* node, vnet* view, vnundorec** step, int32_t x, int32_t y);
    coord (*NewNodePosition_vn)(vnet* view, int32_t mode, int32_t x, int32_t y, int32_t index, int32_t count);
    void (*UndoStepVNodeAdded_vn)(vnode* vnd, vnundorec** step);
    void (*UndoStepVNodesRemoved_vn)(vnode* vnd, vnundorec** step);
    void (*UndoStepLinksBegin_vn)(vnode* vnd, const int32_t* reorder, const int32_t* invorder, vnundorec** step);
    void (*UndoStepLinksEnd_vn)(vnode* vnd, const int32_t* reorder, const int32_t* invorder, vnundorec** step);
    void (*UndoStepParentsBegin_vn)(vnode* vnd, const int32_t* changes, vnundorec** step);
    void (*UndoStepParentsEnd_vn)(vnode* vnd, const int32_t* changes, vnundorec** step, vnlink** paths);
    void (*UndoStepVNodeReshaped_vn)(vnode* vnd, vnundorec** step, int32_t changes);
    void (*ReplayVNodeReshaped_vn)(vnundorec* step);
    void (*FreeVNUndoRecord_vn)(vnundorec* step);
    void (*UndoViewSince_vn)(vnet* view, int64_t stamp);
    void (*RedoViewUntil_vn)(vnet* view, int64_t stamp);
    void (*TrimViewUndo_vn)(vnet* view, int64_t stamp);

    // ---- Notices and redrawing ----
    bool (*NotifyNodeDialogs_vn)(int32_t kind, vnode* vnd, bool begin, bool ask);
    void (*RefreshVNodes_vn)(bnode* node);
    void (*ReshapeVNodes_vn)(bnode* node, bool flag);
    void (*RedrawNodeValues_vn)(const bndlist* nodes);
    void (*RelayoutNodeVNodes_vn)(bnode* node);
    void (*FreeVLink_vn)(vnlink* link);
    // Notice of the hunt for impossible conditions: the node's row for the parent
    // configuration was declared impossible but is possible (its report follows).
    void (*ImpossibleConditionFound_vn)(bnode* node, const intstate* parentstates);
    // Notice that the net's decisions were optimised: each decision node holds its policy.
    void (*DecisionsOptimized_vn)(bnet* net);

    // ---- Labels ----
    // The view's node labelling (NodeLabeling_vn) and graph kind, for its node labels
    // (Bn/core/NodeLabels.h).
    void (*ViewLabeling_vn)(const vnet* view, int32_t* labeling, int32_t* graphkind);

    // ---- A view's settings read from a foreign net file ----
    void (*SetDefDispForm_vn)(vnet* view, int32_t form);
    // Snapping to the grid (usegrid below 0: as it is) and the grid's spacing across and
    // down (a spacing of 0: as it is).
    void (*SetViewGrid_vn)(vnet* view, int32_t usegrid, double across, double down);
    // The description of the view's node font (the face's default when it has none), and
    // the view's node font made anew from a description.
    void (*ViewNodeFontSpec_vn)(const vnet* view, fontspec_fc* spec);
    void (*SetViewNodeFont_vn)(vnet* view, const fontspec_fc* spec);
    // ---- The net file's visual blocks and the views around a net's file ----
    // Start and stop of the visual blocks' reader; start of their writer.
    void (*InitVisualParseModule_vn)(bool start);
    void (*InitVisualPrintModule_vn)();
    // Reads the view block after the word `visual` of a net block through its ';' (no
    // views: the statement is passed over); the view is in the net's view list.
    vnet* (*ReadVisualNetBlock_bn)(bnet* net);
    // Reads a node's view block after the word `visual` up to its '}' (no views: up to its
    // ';'). A view name the net does not have leaves the parse error -183 pending.
    vnode* (*ReadVisualNodeBlock_bn)(bnet* net, bnode* node);
    // The view blocks of the net at the indent, and the block of one visual node.
    void (*WriteNetVisuals_bn)(bnet* net, const char* indent);
    void (*WriteVisualNodeBlock_bn)(const vnode* vnd, const char* indent);
    // Every view: saved stamps from the current ones; with `fromfile` its display
    // information counts as the file's and its visual nodes take their shapes.
    void (*MarkViewsSaved_vn)(bnet* net, bool fromfile);
    // A default view of a net read without one (none without views).
    vnet* (*NewDefaultView_vn)(bnet* net);
    // Notice that the net is about to be freed: its views close and go. False, with the
    // views that would not close kept, when one refused (the net must then stay).
    bool (*NetAboutToBeFreed_vn)(bnet* net);
    // Notice that the net is about to be written: what the views' open editors hold of the
    // net (the text of a description editor) goes into the net first. Nothing is asked.
    void (*NetAboutToBeWritten_vn)(bnet* net);
    // The visual node loses its place (its centre becomes (-1, -1)), so that the view check
    // lays it out as a node read without a position.
    void (*UnplaceVNode_vn)(vnode* vnd);
};

// The table in force.
const viewservices_bn& ViewServices_bn();
// Puts the view model's table in force; none puts back the answers of no view.
void RegisterViewServices_bn(const viewservices_bn* table);

// Tells the dialogs of the node, through its visual node in its net's first view (none
// when it has none there), that a change of `kind` begins (`begin`) or is over; with `ask`
// they may offer to apply their own changes first. False when the user cancelled the
// change at its beginning.
bool NotifyNodeDialogs_bn(bnode* node, int32_t kind, bool begin, bool ask);
