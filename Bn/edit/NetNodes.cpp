// Adding nodes and parent placeholders to a net and removing them, as undo steps 5000 and
// 5020. While a removal step holds nodes out of the net they keep their parents, relations
// and names, so that putting them back restores the net as it was; the step owns them then.
// Every real node of the net stands in the child list of each of its distinct real parents.

#include "Bn/edit/NetNodes.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Symbol.h"
#include "Bn/edit/EditReports.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/EngineServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/ViewServices.h"

namespace {

constexpr int32_t NAME_TABLE_SLOTS = 64;
constexpr double NAME_TABLE_FILL = 0.5;
constexpr double NAME_TABLE_GROWTH = 2.0;

// The record's array moves out; the record is left empty.
bndlist takelist(bndlist* list) {
    if (!list) return bndlist();
    bndlist taken = *list;
    *list = bndlist();
    taken.lent = false;
    return taken;
}

// The same, a node listed twice standing once: the step owns its records at most once.
bndlist takedistinct(bndlist* list) {
    bndlist taken = takelist(list);
    CopyDistinctNodes_bn(taken, &taken);
    return taken;
}

// Appends `from` to `to`; an array too small grows to twice the count needed.
void appendall(bndlist& to, const bndlist& from) {
    if (from.count <= 0) return;
    const int32_t needed = to.count + from.count;
    if (needed > to.capacity) to.reserve(2 * needed);
    std::memcpy(to.items + to.count, from.items, sizeof(bnode*) * static_cast<size_t>(from.count));
    to.count = needed;
}

// Each removed node's place in the net's list, kept in the step (map, one per node of its
// list) so that putting the nodes back restores the net's order.
void recordplaces(undorec* step, const bndlist& netnodes, int64_t nodelabel) {
    freemem_ut(step->map);
    step->map = nullptr;
    const bndlist& removed = step->list;
    if (removed.count <= 0) return;
    std::unordered_map<const bnode*, int32_t> slot;
    for (int32_t i = 0; i < removed.count; ++i) slot[removed.items[i]] = i;
    step->map = newarray_ut<int32_t>(static_cast<size_t>(removed.count));
    for (int32_t i = 0; i < removed.count; ++i) step->map[i] = -1;
    for (int32_t place = 0; place < netnodes.count; ++place) {
        const bnode* node = netnodes.items[place];
        if (node->label == nodelabel) step->map[slot[node]] = place;
    }
}

// The nodes go back to the places the map holds (ascending places fill the list in
// order), else to the end.
void putback(bndlist& netnodes, const bndlist& added, const int32_t* places) {
    const int32_t total = netnodes.count + added.count;
    bool usable = places != nullptr;
    for (int32_t i = 0; usable && i < added.count; ++i) usable = places[i] >= 0 && places[i] < total;
    if (!usable) {
        appendall(netnodes, added);
        return;
    }
    bnode** merged = newarray_ut<bnode*>(static_cast<size_t>(total));
    std::fill(merged, merged + total, nullptr);
    for (int32_t i = 0; i < added.count; ++i) merged[places[i]] = added.items[i];
    int32_t from = 0;
    for (int32_t place = 0; place < total; ++place)
        if (!merged[place]) merged[place] = from < netnodes.count ? netnodes.items[from++] : nullptr;
    if (from != netnodes.count || std::find(merged, merged + total, nullptr) != merged + total) {
        freemem_ut(merged);  // places that collide: the order can't be had, the nodes go last
        appendall(netnodes, added);
        return;
    }
    netnodes.freearray();
    netnodes.set(merged, total, total);
}

void entername(bnet* net, bnode* node) {
    const int32_t nn = insertsym_sy(net->nametable, node->var.name, node, false);
    ASSERT_SY(nn != -1);
}

// The table is made with the first addition and then names every node, placeholder and
// defining node of the net.
void ensurenametable(bnet* net) {
    if (net->nametable) return;
    net->nametable = newsymtab_sy(NAME_TABLE_SLOTS, true, NAME_TABLE_FILL, NAME_TABLE_GROWTH);
    for (const bndlist* list : {&net->nodes, &net->stubs, &net->definenodes})
        for (int32_t i = 0; i < list->count; ++i)
            if (list->items[i]) entername(net, list->items[i]);
}

void dropname(bnet* net, const bnode* node) {
    if (net->nametable) removesymobj_sy(net->nametable, node->var.name, node);
}

// The net's cases no longer describe its nodes: the index goes, and its findings no longer
// come from a case of the file.
void freecaseindex(bnet* net) {
    EngineServices_bn().FreeCaseFileIndex_bn(net->caseindex);
    freemem_ut(net->caseindex);
    net->caseindex = nullptr;
    net->caseposn = -2;
}

// What adding and removing do to what the net keeps of its structure.
void notestructure(bnet* net) {
    FreeJunctionTree_bn(net);
    net->statsvalid = false;
    net->dagstate = DAG_TO_COMPUTE;
}

int32_t listweight(const bndlist& list) { return list.capacity > 0 ? list.capacity : 0; }

// An added node's views: visual nodes it already has go into their views; a node without
// any gets one in every view of the net at the place the placement mode gives.
void addnodeviews(undorec* step, bnode* node, bnet* net, int32_t placement, int32_t x, int32_t y,
                  int32_t index, int32_t count) {
    const viewservices_bn& views = ViewServices_bn();
    const int32_t numvnodes = views.NumVNodes_vn(node);
    if (numvnodes > 0) {
        for (int32_t i = 0; i < numvnodes; ++i) {
            vnundorec* viewstep = nullptr;
            views.UndoStepVNodeAdded_vn(views.NthVNode_vn(node, i), &viewstep);
            AddViewStep_bn(step, viewstep);
        }
        return;
    }
    if (placement == 0 || !net->visnet) return;
    for (int32_t v = 0; v < net->visnet->count; ++v) {
        vnet* view = net->visnet->items[v];
        const coord place = views.NewNodePosition_vn(view, placement, x, y, index, count);
        vnundorec* viewstep = nullptr;
        views.UndoStepVNodeMade_vn(node, view, &viewstep, place.x, place.y);
        AddViewStep_bn(step, viewstep);
    }
}

// Each visual node of each removed node leaves its view, recording a view step.
void removenodeviews(undorec* step, const bndlist& removed) {
    const viewservices_bn& views = ViewServices_bn();
    for (int32_t n = 0; n < removed.count; ++n)
        for (int32_t i = 0; i < views.NumVNodes_vn(removed.items[n]); ++i) {
            vnundorec* viewstep = nullptr;
            views.UndoStepVNodesRemoved_vn(views.NthVNode_vn(removed.items[n], i), &viewstep);
            AddViewStep_bn(step, viewstep);
        }
}

// ---- The checks of a removal ----

// The first pair of a node to remove and a child of it that stays, or of a placeholder to
// remove and a node that stays and uses it; NULL when none.
rept* findstayinglink(const bnet* net, const bndlist& nodes, int64_t nodelabel, int64_t stublabel) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        for (int32_t c = 0; c < node->succs.count; ++c)
            if (node->succs.items[c]->label != nodelabel)
                return makeerror_sy(ERROR_SY(editreport::ChildStays), node->var.name, node->succs.items[c]->var.name);
    }
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        if (node->label == nodelabel) continue;
        for (int32_t p = 0; p < node->preds.count; ++p) {
            const bnode* parent = node->preds.items[p];
            if (parent && parent->IsStub() && parent->label == stublabel)
                return makeerror_sy(ERROR_SY(editreport::ChildStays), parent->var.name, node->var.name);
        }
    }
    return nullptr;
}

// Every entry of `list` stands in `in`.
bool allmembers(const bndlist& list, const bndlist& in) {
    const int64_t member = label2_some(in, NewUniqueLabel_bn());
    for (int32_t i = 0; i < list.count; ++i)
        if (!list.items[i] || list.items[i]->label2 != member) return false;
    return true;
}

rept* checkremoval(const bnet* net, const bndlist& nodes, const bndlist& stubs, int64_t nodelabel,
                   int64_t stublabel) {
    if (rept* report = findstayinglink(net, nodes, nodelabel, stublabel)) return report;
    if (!allmembers(nodes, net->nodes))
        return makeerror_sy(ERROR_SY(editreport::RemovingOutsiders));
    if (!allmembers(stubs, net->stubs))
        return makeerror_sy(ERROR_SY(editreport::RemovingOutsideStubs));
    return nullptr;
}

}  // namespace

// ---- Adding ----

void EnterNodeName_bn(bnet* net, bnode* node) {
    ensurenametable(net);
    entername(net, node);
}

rept* AddNodesToNet_bn(bndlist* nodes, bndlist* stubs, bnet* net, int32_t placement, int32_t x,
                       int32_t y, bool linked, undorec* step) {
    if (ASSERT_GIVES_UP_SY(net)) return nullptr;
    const bool replaying = step != nullptr;
    if (!replaying) {
        step = NewStructureStep_bn(ADD_NODES_UNDO, net, nullptr);
        step->list = takedistinct(nodes);
        step->list2 = takedistinct(stubs);
        TakeElimOrderIntoStep_bn(step, net);
        const bndlist* order = static_cast<const bndlist*>(step->data3);
        step->weight = (listweight(*order) + listweight(step->list2) + listweight(step->list)) * 4 +
                       UNDO_STEP_WEIGHT_bn;
    }
    const bndlist& added = step->list;
    const bndlist& addedstubs = step->list2;

    ensurenametable(net);
    putback(net->nodes, added, replaying && step->code == REMOVE_NODES_UNDO ? step->map : nullptr);
    appendall(net->stubs, addedstubs);
    if (!linked) AddToParentsChildren_bn(added);

    for (int32_t i = 0; i < addedstubs.count; ++i) {
        addedstubs.items[i]->innet = net;
        entername(net, addedstubs.items[i]);
    }
    label_all(added, NewUniqueLabel_bn());
    for (int32_t i = 0; i < added.count; ++i) {
        bnode* node = added.items[i];
        node->innet = net;
        if (node->kind == CONSTANT_NODE) NoteStructureChanged_bn(node);
        entername(net, node);
        if (!replaying) addnodeviews(step, node, net, placement, x, y, i, added.count);
    }
    notestructure(net);

    if (!replaying) {
        freecaseindex(net);
        InvalidateUnfoundBeliefs_bn(added);
        NoteNetChanged_bn(net, NOTE_ADDITION, 0);
        FinishUndoRecord_bn(step);
    }
    return nullptr;
}

// ---- Removing ----

rept* RemoveNodesFromNet_bn(bndlist* nodes, bndlist* stubs, bnet* net, undorec* step) {
    if (ASSERT_GIVES_UP_SY(net)) return nullptr;
    const bool replaying = step != nullptr;
    const bndlist none;
    const bndlist& gonenodes = replaying ? step->list : (nodes ? *nodes : none);
    const bndlist& gonestubs = replaying ? step->list2 : (stubs ? *stubs : none);

    // The labels of the nodes to remove are theirs again at the end.
    std::vector<std::pair<bnode*, int64_t>> savedlabels;
    for (int32_t i = 0; i < gonenodes.count; ++i)
        if (gonenodes.items[i]) savedlabels.emplace_back(gonenodes.items[i], gonenodes.items[i]->label);
    auto restorelabels = [&savedlabels] {
        for (auto& [node, label] : savedlabels) node->label = label;
    };
    // A node listed twice stands once: the step owns each record at most once.
    if (!replaying) {
        if (nodes) CopyDistinctNodes_bn(*nodes, nodes);
        if (stubs) CopyDistinctNodes_bn(*stubs, stubs);
    }
    const int64_t nodelabel = label_some(gonenodes, NewUniqueLabel_bn());
    const int64_t stublabel = label_some(gonestubs, NewUniqueLabel_bn());

    if (!replaying) {
        if (rept* report = checkremoval(net, gonenodes, gonestubs, nodelabel, stublabel)) {
            restorelabels();
            return remessage_sy(report, DIALOG_BOX, "Couldn't remove nodes from net '%s', because %s",
                                net->name ? net->name : "", report->text);
        }
        step = NewStructureStep_bn(REMOVE_NODES_UNDO, net, nullptr);
        step->weight = UNDO_LEVEL_WEIGHT_bn;
        step->list = takelist(nodes);
        step->list2 = takelist(stubs);
        TakeElimOrderIntoStep_bn(step, net);
        freecaseindex(net);
        removenodeviews(step, step->list);
    }
    const bndlist& removed = step->list;
    const bndlist& removedstubs = step->list2;
    InferenceServices_bn().DetachSensitivitiesOf_bn(net, nodelabel);

    for (const bndlist* list : {&removed, &removedstubs})
        for (int32_t i = 0; i < list->count; ++i)
            dropname(net, list->items[i]);
    recordplaces(step, net->nodes, nodelabel);
    RemoveLabelled_bn(nodelabel, &net->nodes);
    RemoveLabelled_bn(stublabel, &net->stubs);

    // The children all leave with their parent, so its child list empties.
    for (int32_t i = 0; i < removed.count; ++i)
        removed.items[i]->succs.clear();
    RemoveFromParentsChildren_bn(removed);
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bndlist& defining = net->nodes.items[i]->definenodes;
        if (defining.count > 0) RemoveLabelled_bn(nodelabel, &defining);
    }
    notestructure(net);

    restorelabels();
    if (!replaying) {
        NoteNetChanged_bn(net, NOTE_REMOVAL, 0);
        FinishUndoRecord_bn(step);
    }
    return nullptr;
}

// ---- Apply and release ----

void ApplyNodesStep_bn(undorec* step) {
    bnet* net = step->net;
    if (ASSERT_GIVES_UP_SY(net)) return;
    if (step->code == ADD_NODES_UNDO) {
        ReplayViewSteps_bn(step, TAKE_OUT_REPLAY);
        RemoveNodesFromNet_bn(nullptr, nullptr, net, step);
        SwapElimOrderWithStep_bn(step, net);
        step->code = REMOVE_NODES_UNDO;
    } else {
        rept* err = AddNodesToNet_bn(nullptr, nullptr, net, 0, 0, 0, false, step);
        ASSERT_SY(!err);
        SwapElimOrderWithStep_bn(step, net);
        ReplayViewSteps_bn(step, PUT_BACK_REPLAY);
        step->code = ADD_NODES_UNDO;
    }
}

namespace {

// The step owns the records while it holds them out of the net. Their CPTs name one
// another, so every CPT is emptied before any record goes.
void freeheldnodes(bndlist& list) {
    for (int32_t i = 0; i < list.count; ++i)
        list.items[i]->rel.probs.ClearPot();
    FreeBNodes_bn(&list, true);
}

}  // namespace

void FreeNodesStep_bn(undorec* step) {
    if (step->code == REMOVE_NODES_UNDO) {
        freeheldnodes(step->list);
        freeheldnodes(step->list2);
    }
    step->list.freearray();
    step->list2.freearray();
    freemem_ut(step->map);
    step->map = nullptr;
    step->list = bndlist();
    step->list2 = bndlist();
    FreeStepElimOrder_bn(step);
}
