// The view's face to the net model: templates and prototypes, casts, list conversions,
// binding, and the edit operations, each a thin call of one undoable net-model operation.
// The private clipboard net holds copied nodes with one view of the copied view's settings.

#include "ViewModel/VNBNFace.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/api/NodeViewsApi.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/ReverseLinks.h"
#include "Bn/io/NetTables.h"
#include "NetModel/CopyNodes.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/StateNames.h"
#include "Face/Clipboard.h"
#include "Face/Questions.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/EqnEval.h"
#include "NetModel/expr/EqnParser.h"
#include "NetModel/expr/Equation.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewColors.h"
#include "ViewModel/ViewModelReports.h"

// Edits come in as visual nodes or visual links, are turned into temporary lists of net nodes or
// links, and go to one net-model call; results find their way back through each node's `vns` and
// VNodeInView_vn. The functions share module state: the template view, the prototype nodes, the
// untitled counter and the clipboard net with its area. InitNetFaceModule_vn(true) fills the
// template and prototypes and must run before NewUntitledNet_vn, which hands them to new views. A
// copy rebuilds the clipboard net and records the area the nodes covered, and a paste turns that
// area into a displacement. Temporary node lists are freed by hand, also when the net model
// throws.
vnet* FaceTemplateView_vn = nullptr;

namespace {

// Indexed by visual node kind. Slot 0 is never filled, so asking for kind 0 yields null even after
// the module has started.
bnode* prototypes[NUM_VNODE_KINDS] = {};
vnode* templatevnode = nullptr;
bnet* clipboardnet = nullptr;
// The bounds of the copied nodes in their source view, without links. Freeing the clipboard does
// not reset it, so it means something only while `clipboardnet` is set.
rect clipboardarea{0, 0, 0, 0};
// Stays within 0 to 99: after 99 it goes back to 0, so untitled names can repeat in a long
// session.
int32_t untitledcounter = 0;

// A prototype: a node record named `name` of the kind, discreteness, measure and states
// given; the relation kind is set while its relation is empty (a new record's always is).
bnode* newprototype(const char* name, int32_t kind, bool discrete, int32_t measure, int32_t chance) {
    bnode* node = NewBNode_bn(nullptr, newstr_ut(name));
    node->kind = kind;
    node->var.discrete = discrete ? DISCRETE : CONTINUOUS;
    node->var.measure = measure;
    // Discrete prototypes get exactly the two states "true" and "false"; a continuous one keeps
    // the state fields its new record came with.
    if (discrete) {
        char** states = static_cast<char**>(newzeromem_ut(2, sizeof(char*)));
        states[0] = newstr_ut("true");
        states[1] = newstr_ut("false");
        node->var.numstates = 2;
        node->var.states = UseStandardNames_bn(states, 2);
    }
    node->rel.chance = chance;
    return node;
}

// The slots are set to null so that a later start can fill them again. Views made by
// NewUntitledNet_vn hold these same pointers in `newnodemodel`, so no such view may use them
// afterwards.
void freeprototypes() {
    for (bnode*& node : prototypes) {
        if (node) DeleteBNode_bn(node);
        node = nullptr;
    }
}


// The view of the clipboard net, taken off its list with the list.
vnet* takeclipboardview() {
    // Only the list and its array are freed here; the view itself passes to the caller, who must
    // free it. The clipboard net must exist when this is called.
    vnet* view = nullptr;
    if (clipboardnet->visnet) {
        view = clipboardnet->visnet->count > 0 ? clipboardnet->visnet->items[0] : nullptr;
        freemem_ut(clipboardnet->visnet->items);
        freemem_ut(clipboardnet->visnet);
        clipboardnet->visnet = nullptr;
    }
    return view;
}

}  // namespace

// ---- Module and new nets ----

void InitNetFaceModule_vn(bool start) {
    if (start) {
        // The template view doubles as the "already started" sign, so a second start makes nothing
        // twice.
        if (FaceTemplateView_vn) return;
        FaceTemplateView_vn = NewVNet_vn(nullptr, newstr_ut("Empty"));
        templatevnode = NewVNode_vn(nullptr, nullptr);
        // Filling slots 1 to 4 by number needs NUM_VNODE_KINDS to be at least 5.
        prototypes[1] = newprototype("A", NATURE_NODE, true, UNKNOWN_MEASURE, CHANCE);
        prototypes[2] = newprototype("D", DECISION_NODE, true, UNKNOWN_MEASURE, DETERMIN);
        prototypes[3] = newprototype("U", UTILITY_NODE, false, RATIO, DETERMIN);
        prototypes[4] = newprototype("NOTE1", CONSTANT_NODE, false, ORDINAL, DETERMIN);
        return;
    }
    FreeClipboardNet_vn();
    freeprototypes();
    FreeVNode_vn(templatevnode, true, false);
    templatevnode = nullptr;
    FreeVNet_vn(FaceTemplateView_vn, false);
    FaceTemplateView_vn = nullptr;
}

vnet* NewUntitledNet_vn() {
    vnet* view = NewVNet_vn(FaceTemplateView_vn, nullptr);
    ResetViewColors_vn(view);
    // The view gets the shared prototypes themselves, not copies of them, so changing one through
    // a view would change it for the others too.
    for (int32_t k = 0; k < NUM_VNODE_KINDS; ++k)
        view->newnodemodel[k] = PrototypeNode_vn(k);
    char name[32];
    std::snprintf(name, sizeof name, "Untitled_%d", untitledcounter);
    bnet* net = NewBNet_bn(nullptr, newstr_ut(name), env_sy);
    untitledcounter = (untitledcounter + 1) % 100;
    // No default folder is set without a window system: the file name stands alone.
    char filename[32];
    std::snprintf(filename, sizeof filename, "Untitled-%d", untitledcounter);
    net->filename = newstr_ut(filename);
    // With both stamps equal, a comparison of the two finds no change in the fresh net.
    net->savedstamp = net->curstamp;
    view->AttachRealNet(nullptr, net);
    view->OpenWindow();
    return view;
}

bnode* PrototypeNode_vn(int32_t vkind) {
    // An index outside the table is reported and answered with null. Null is also the answer for
    // an empty slot, so callers must allow for it.
    if (!(0 <= vkind && vkind < NUM_VNODE_KINDS)) {
        ASSERT_FAILED_SY("0 <= vkind && vkind < NUM_VNODE_KINDS");
        return nullptr;
    }
    return prototypes[vkind];
}

double LinkStrengthWidth_vn(const vnode*, int32_t) { return 1.0; }

void ResetUntitledCounter_vn() { untitledcounter = 0; }

// ---- Casts and lookups ----

bnet* vnet::GetRealNet() const {
    if (!rlnet) return nullptr;
    // The type tag is checked before the pointer is handed out. Null therefore means either that
    // no net is bound or that the record is of the wrong type, the latter after an assertion
    // report.
    if (TYPEOF(rlnet) != BNET_TYPE) {
        ASSERT_FAILED_SY("TYPEOF (bnn) == BNET_TYPE");
        return nullptr;
    }
    return rlnet;
}

bnode* vnode::RealNode() const {
    if (!real) return nullptr;
    if (TYPEOF(real) != BNODE_TYPE) {
        ASSERT_FAILED_SY("TYPEOF (bnd) == BNODE_TYPE");
        return nullptr;
    }
    return real;
}

// A null `view` matches any view, so the node's first visual node is returned. Null comes back
// when the node has no visual node in the view asked for.
vnode* VNodeInView_vn(const bnode* node, const vnet* view) {
    if (!node || !node->vns) return nullptr;
    for (int32_t i = 0; i < node->vns->count; ++i)
        if (!view || node->vns->items[i]->net == view) return node->vns->items[i];
    return nullptr;
}

vnet* FindViewNamed_vn(const char* name, const bnet* net) {
    if (!name || !net || !net->visnet) return nullptr;
    for (int32_t i = 0; i < net->visnet->count; ++i) {
        vnet* view = net->visnet->items[i];
        // Views without a name are passed over, and the first exact match in list order wins.
        if (view->name && std::strcmp(view->name, name) == 0) return view;
    }
    return nullptr;
}

bnode* FindNodeNamed_vn(const char* name, const bnet* net) { return FindNodeNamed_bn(name, net); }

// ---- List conversions ----

void RealNodesOfVNodes_vn(const vnodelist* vnodes, bndlist* nodes) {
    nodes->clear();
    // Room is reserved first because the loop writes straight into `items`; the count is set last.
    // Positions are kept, so entry i of the output belongs to entry i of the input, and it is null
    // where a visual node has no net node.
    nodes->reserve(vnodes->count);
    for (int32_t i = 0; i < vnodes->count; ++i)
        nodes->items[i] = vnodes->items[i]->RealNode();
    nodes->count = vnodes->count;
}

// Nodes without a visual node in the view are dropped, so the output can be shorter than the input
// and indexes need not match: three nodes of which one is not shown give two entries. A null
// `nodes` gives an empty list.
void VNodesOfNodes_vn(vnodelist* out, const bndlist* nodes, const vnet* view) {
    out->clear();
    for (int32_t i = 0; nodes && i < nodes->count; ++i)
        if (vnode* vnd = VNodeInView_vn(nodes->items[i], view)) out->add(vnd);
}

// A link is named by its child and the index of the parent, and that index is the same on both
// sides; only the child has to be converted.
void RealLinksOfVLinks_vn(const vlinklist* vlinks, LinkList* links) {
    links->clear();
    for (int32_t i = 0; i < vlinks->count; ++i)
        links->add(vlinks->items[i].vnd->RealNode(), vlinks->items[i].parent);
}

void VLinksOfLinks_vn(vlinklist* out, const LinkList* links, const vnet* view) {
    out->clear();
    for (int32_t i = 0; i < links->count; ++i)
        if (vnode* vnd = VNodeInView_vn(links->items[i].node, view)) out->add(vnd, links->items[i].parent);
}

void SelectedOrAllNodes_vn(const vnet* view, bndlist* nodes) {
    // With nothing selected the whole view is taken, so an empty result means that the view has no
    // nodes.
    RealNodesOfVNodes_vn(view->selectnodes.empty() ? &view->nodes : &view->selectnodes, nodes);
}

// ---- Binding ----

void AddViewToNet_vn(vnet* view, bnet* net) {
    if (!net->visnet) net->visnet = new (newmem_ut(sizeof(vnetlist))) vnetlist;
    vnetlist& views = *net->visnet;
    // The room grows from 1 to 34 to 100 (2 * 1 + 32, then 2 * 34 + 32), so most additions need no
    // new array.
    if (views.count >= views.capacity) {
        const int32_t room = views.capacity > 0 ? 2 * views.capacity + 32 : 1;
        views.items = static_cast<vnet**>(renewmem_ut(views.items, static_cast<size_t>(room) * sizeof(vnet*)));
        views.capacity = room;
    }
    views.items[views.count++] = view;
}

void vnet::AttachRealNet(const char* netname, bnet* net) {
    // A view is bound to one net at a time; DetachRealNet must come before another attach.
    if (rlnet) {
        ASSERT_FAILED_SY("rlnet == NULL");
        return;
    }
    // A given name acts as a condition: if the net is unnamed or named otherwise, the view stays
    // unbound and nothing is reported. A null name binds to any net.
    if (netname && !(net->name && std::strcmp(netname, net->name) == 0)) return;
    rlnet = net;
    AddViewToNet_vn(this, net);
}

void vnet::DetachRealNet() {
    if (rlnet && rlnet->visnet) {
        vnetlist& views = *rlnet->visnet;
        for (int32_t i = 0; i < views.count; ++i)
            if (views.items[i] == this) {
                // The later views close the gap and keep their order: removing index 1 of 4 moves
                // the last 2 pointers. The list stays with the net even when it becomes empty, and
                // the net itself is not freed.
                std::memmove(views.items + i, views.items + i + 1, sizeof(vnet*) * static_cast<size_t>(views.count - i - 1));
                --views.count;
                break;
            }
    }
    rlnet = nullptr;
}

void AddVNodeToNode_vn(vnode* vnd) {
    if (!vnd || !vnd->real) return;
    if (!vnd->real->vns) vnd->real->vns = new (newmem_ut(sizeof(vnodelist))) vnodelist;
    vnd->real->vns->add(vnd);
}

// Binds both ways: the visual node joins its node's `vns` first and then takes its place by height
// in its view. One without a view gets the first half only.
void AttachVNode_vn(vnode* vnd) {
    AddVNodeToNode_vn(vnd);
    if (vnd && vnd->net) InsertVNodeByHeight_vn(vnd);
}

void RemoveVNodeFromNode_vn(vnode* vnd) {
    if (vnd && vnd->real && vnd->real->vns) vnd->real->vns->remove(vnd);
}

void RemoveVNodeFromView_vn(vnode* vnd) {
    vnet* view = vnd->net;
    if (!view) return;
    // `removedvnodes` is searched only when `nodes` did not hold it, since a visual node stands in
    // just one of them. Its `net` pointer and its node's `vns` are left as they were.
    if (!view->nodes.remove(vnd)) view->removedvnodes.remove(vnd);
}

// This takes the visual nodes out of their views but leaves each node's `vns` alone, so a node's
// own `vns` can be passed without changing under the loop.
void UnlinkVNodes_vn(vnodelist* vns) {
    for (int32_t i = 0; vns && i < vns->count; ++i)
        RemoveVNodeFromView_vn(vns->items[i]);
}

// ---- Edit operations ----

vnode* NewNodeAt_vn(int32_t x, int32_t y, vnet* view, const bnode* prototype) {
    // The new node takes the prototype's name as its starting name, or none without a prototype.
    // Null is returned when no node was made or when it has no visual node in this view.
    bnode* node = NewNodeLike_bn(view->GetRealNet(), prototype, prototype ? prototype->var.name : nullptr, x, y);
    return node ? VNodeInView_vn(node, view) : nullptr;
}

void DeleteVNodes_vn(const vnodelist* vnodes, vnet*) {
    bndlist nodes;
    RealNodesOfVNodes_vn(vnodes, &nodes);
    // The list's array is freed by hand on both paths; without the catch an error from the net
    // model would leak it. The other node-list edits below follow the same pattern.
    try {
        DeleteNodes_bn(nodes);
    } catch (...) {
        nodes.freearray();
        throw;
    }
    nodes.freearray();
}

// The argument order turns round here: child first for the view, parent first for the net model.
void AddVLink_vn(vnode* child, vnode* parent) { AddParent_bn(parent->RealNode(), child->RealNode()); }

void AddVLinks_vn(const vnodelist* parents, const vnodelist* children) {
    if (parents->empty() || children->empty()) return;
    bndlist list;
    try {
        // The net model offers one parent to many children or many parents to one child. With two
        // or more parents only the first child in `children` gets the links.
        if (parents->count == 1) {
            RealNodesOfVNodes_vn(children, &list);
            AddChildren_bn(parents->items[0]->RealNode(), &list);
        } else {
            RealNodesOfVNodes_vn(parents, &list);
            AddNewParents_bn(&list, children->items[0]->RealNode());
        }
    } catch (...) {
        list.freearray();
        throw;
    }
    list.freearray();
}

void DeleteVLinks_vn(const vlinklist* vlinks, vnet*) {
    LinkList links;
    RealLinksOfVLinks_vn(vlinks, &links);
    // Links go to the net model sorted, here and in the other link operations, so callers may pass
    // them in whatever order they were selected.
    SortLinks_bn(&links);
    DeleteLinks_bn(links);
}

void DisconnectVLinks_vn(const vlinklist* vlinks, vnet*) {
    LinkList links;
    RealLinksOfVLinks_vn(vlinks, &links);
    SortLinks_bn(&links);
    DisconnectLinks_bn(links);
}

// The reversals report what they could not do themselves; the view has nothing to add.
void ReverseVLinks_vn(const vlinklist* vlinks, vnet*) {
    LinkList links;
    RealLinksOfVLinks_vn(vlinks, &links);
    SortLinks_bn(&links);
    ReverseLinkList_bn(links, false, false);
}

void ReverseLinksLeaving_vn(const vnodelist* vnodes, vnet*) {
    bndlist nodes;
    RealNodesOfVNodes_vn(vnodes, &nodes);
    try {
        ReverseOutLinks_bn(nodes, false);
    } catch (...) {
        nodes.freearray();
        throw;
    }
    nodes.freearray();
}

void DisconnectVNodesParents_vn(const vnodelist* vnodes, vnet*) {
    bndlist nodes;
    RealNodesOfVNodes_vn(vnodes, &nodes);
    try {
        DisconnectNodesParents_bn(nodes);
    } catch (...) {
        nodes.freearray();
        throw;
    }
    nodes.freearray();
}

// A null `newparent` is allowed and reaches the net model as null.
void SwitchVParent_vn(vnode* child, int32_t index, vnode* newparent, vnlink* link) {
    SwitchParent_bn(child->RealNode(), index, newparent ? newparent->RealNode() : nullptr, link);
}

namespace {

constexpr size_t DELAY_TEXT_LEN = 512;

// The first link's delay in dimension 0, printed in the net's context ("" for none).
void delaytext(const vlinkref& first, bnet* net, char* buffer) {
    buffer[0] = '\0';
    const bnode* child = first.vnd->RealNode();
    if (!child || !child->delayeqns || first.parent >= child->preds.count) return;
    // Each link owns a run of entries, one per dimension, and the first of the run is dimension 0:
    // with 2 dimensions, parent 3 is read at entry 6.
    const exprn* eqn = child->delayeqns[first.parent * NetLayoutDims_bn(net)];
    if (!eqn || eqn == UNDEF_PTR) return;
    char* text = PrintExprn_pz(eqn, net->eqncontext);
    if (!text) return;
    std::snprintf(buffer, DELAY_TEXT_LEN, "%s", text);
    freemem_ut(text);
}

}  // namespace

int32_t SetVLinksDelay_vn(const vlinklist* vlinks, vnet* view) {
    // The delay has to be typed in by the user, so without user interaction the call is refused
    // with -1 before anything is read.
    if (!env_sy || env_sy->HasUserInteraction <= 0) {
        ASSERT_FAILED_SY("HasUserInteraction");
        return -1;
    }
    if (vlinks->empty()) return 0;
    bnet* net = view->GetRealNet();
    if (ASSERT_GIVES_UP_SY(net)) return -1;
    exprn* delay = nullptr;
    try {
        char text[DELAY_TEXT_LEN];
        // The first link's delay is offered as the text to edit, even when several links are
        // selected and their delays differ.
        delaytext(vlinks->items[0], net, text);
        bool cancelled = false;
        if (vlinks->count == 1) {
            const vnode* child = vlinks->items[0].vnd;
            const int32_t parent = vlinks->items[0].parent;
            const bnode* pred = child->RealNode()->preds.items[parent];
            AskText_fc(text, sizeof text, 2, &cancelled, "Enter the delay for link %d, from node '%s' to node '%s'",
                       parent, pred ? pred->var.name : "", child->NodeName());
        } else {
            AskText_fc(text, sizeof text, 2, &cancelled, "Enter the new delay for the selected links");
        }
        if (cancelled) return 0;
        FillEqnContext_bn(net);
        int32_t type = 0;
        // Only a report of at least ERROR_SEV stops the change; a milder one lets the parsed delay
        // go on. The report is shown in a dialog if it has not been already, then thrown to the
        // catch below, which turns it into the return value.
        if (rept* report = ParseExprn_pz(text, net->eqncontext, nullptr, &delay, nullptr, &type, nullptr);
            report && report->severity >= ERROR_SEV) {
            if (report->displayed < DIALOG_BOX) report->show(DIALOG_BOX);
            throwrept_sy(report);
        }
        if (!IsNumericType_pz(type))
            throwrept_sy(showerror_sy(ERROR_SY(viewmodelreport::DelayNotNumeric),
                                      EqnTypeName_pz(type), text));
        LinkList links;
        RealLinksOfVLinks_vn(vlinks, &links);
        SortLinks_bn(&links);
        // One expression serves all the links, for dimension 0. It is still freed here afterwards,
        // as it is when an error is caught.
        SetLinksDelay_bn(delay, links, 0, net);
    } catch (rept* report) {
        FreeExprn_pz(delay);
        return report ? report->number : -1;
    }
    FreeExprn_pz(delay);
    return 0;
}

void DuplicateVNodes_vn(vnodelist* out, vnodelist* vnodes, vnet* view, int32_t dx, int32_t dy) {
    bndlist nodes;
    RealNodesOfVNodes_vn(vnodes, &nodes);
    // The caller's list is used up: its array is freed as soon as the net nodes are known, whether
    // or not the copying then succeeds. The copies come back in `out`.
    vnodes->freearray();
    bndlist copies;
    try {
        copies = CopyNodesWithViews_bn(nodes, nullptr, view->GetRealNet(), RENUMBER_NAME_COPY, false, dx, dy, false);
    } catch (...) {
        nodes.freearray();
        throw;
    }
    nodes.freearray();
    VNodesOfNodes_vn(out, &copies, view);
    copies.freearray();
}

void CopyVNodesToClipboard_vn(const vnodelist* vnodes, vnet* view) {
    // Each copy replaces the whole clipboard: its nodes, placeholders and view go.
    FreeClipboardNet_vn();
    clipboardnet = NewBNet_bn(nullptr, nullptr, env_sy);
    vnet* clipview = NewVNet_vn(view, newstr_ut(view->name ? view->name : "V"));
    // The new view takes over the source view's settings, but the clipboard always shows the plain
    // net, whatever graph the source was showing.
    clipview->graphkind = NET_GRAPH;
    clipview->AttachRealNet(nullptr, clipboardnet);
    const bnet* source = view->GetRealNet();
    // The dimension count comes along with the nodes, or is 0 when the view has no net.
    clipboardnet->numdimensions = source ? source->numdimensions : 0;
    bndlist nodes;
    RealNodesOfVNodes_vn(vnodes, &nodes);
    // The names can be kept because the clipboard net was made just now and has none to clash
    // with.
    CopyNodesWithViews_bn(nodes, nullptr, clipboardnet, KEEP_NAME_COPY, false, 0, 0, true);
    nodes.freearray();
    clipboardarea = VNodesBounds_vn(vnodes, false);
}

void PasteVNodes_vn(vnet* view) {
    if (!clipboardnet) return;
    // The newest click of the Go Back ring; none yet in a view without a window: (0, 0).
    const coord target = view->gobackring[view->gobacknewest];
    // The middle of the copied area lands on the click: an area from 100 to 200 has its middle at
    // 150, so a click at 400 gives a displacement of 250. All copies move by the same amount and
    // keep their arrangement.
    const int32_t dx = target.x - (clipboardarea.left + clipboardarea.right) / 2;
    const int32_t dy = target.y - (clipboardarea.top + clipboardarea.bottom) / 2;
    bndlist copies = CopyNodesWithViews_bn(clipboardnet->nodes, &clipboardnet->stubs, view->GetRealNet(),
                                           FREE_NAME_COPY, false, dx, dy, false);
    vnodelist pasted;
    VNodesOfNodes_vn(&pasted, &copies, view);
    copies.freearray();
    // The copies take the form this view draws them in, which may be of another size than
    // the copied nodes had: their links are fitted to the outlines they have here, and what
    // was drawn at the old size is erased.
    ReshapeVNodeList_vn(&pasted, 0);
    // This must come before SetNodeSelection_vn, which refuses a view that still has selected
    // nodes.
    view->ClearSelection();
    if (pasted.empty())
        pasted.freearray();
    else
        SetNodeSelection_vn(&pasted);
}

void SelectNodesNamedInClipboard_vn(vnet* view) {
    bnet* net = view->GetRealNet();
    // Without a net or clipboard text the present selection stays as it is.
    if (!net || !ClipboardHasText_fc()) return;
    char* text = PasteText_fc();
    if (!text) return;
    // The names are read as a list whose "(" has gone before; the current channel is kept.
    inchanrec_sy* saved = inchan_sy;
    inchanrec_sy* chan = openinchan_sy(text, "r", FROM_STRING);
    bndlist named;
    if (chan) {
        try {
            ReadNodeNameList_bn(&named, '(', 0, &net->nodes, &net->stubs, &net->definenodes, net);
        } catch (rept*) {
            // What could be read stands; the reader has recorded why it stopped.
        }
        closeinchan_sy(&chan);
    }
    // Put back after the text channel is closed and also after a failed read, so whoever was
    // reading before carries on with their own channel.
    inchan_sy = saved;
    freemem_ut(text);
    // A node named twice in the text is kept once, so it cannot enter the selection twice.
    CopyDistinctNodes_bn(named, &named);
    vnodelist vnodes;
    VNodesOfNodes_vn(&vnodes, &named, view);
    named.freearray();
    // The old selection goes even when none of the names was found in this view.
    view->ClearSelection();
    SetNodeSelection_vn(&vnodes);
}

// This asks whether a copy was ever made and not yet freed, not whether it holds nodes: after
// copying an empty list it answers false.
bool ClipboardNetEmpty_vn() { return clipboardnet == nullptr; }

void FreeClipboardNet_vn() {
    if (!clipboardnet) return;
    // The view is taken off the net first, so that it outlives the net and can be freed last, on
    // its own.
    vnet* view = takeclipboardview();
    FreeBNet_bn(clipboardnet);
    // FreeBNet_bn releases what the net holds; the record itself needs its own free. The pointer
    // is then cleared so that a second call does nothing.
    freemem_ut(clipboardnet);
    clipboardnet = nullptr;
    FreeVNet_vn(view, false);
}

// The net is only lent: the next copy, or the end of the module, frees it.
bnet* ClipboardNet_vn() { return clipboardnet; }
