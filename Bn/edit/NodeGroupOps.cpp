// Group operations on nodes and links: each is one compound undo step (closed by a guard on
// every exit, a thrown report included) made of the single structural edits, which keep
// the net whole; when one of them refuses, the group goes on and the step holds what was
// done. Links are only ever made between nodes of one net.

#include <algorithm>
#include <cstring>
#include <utility>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/edit/EditReports.h"
#include "NetModel/Holds.h"
#include "NetModel/Net.h"
#include "Bn/edit/NetNodes.h"
#include "NetModel/Node.h"
#include "Bn/edit/NodeGroupOps.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/Parents.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/ViewServices.h"
#include "NetModel/expr/Equation.h"

namespace {

// Every edit of parents here warns of cycles and double links and makes them anyway.
int32_t changeparents(bnode* child, bndlist* newparents, int32_t* map) {
    return ChangeNodeParents_bn(child, newparents, map, false, WARN_LINK_CHECK, WARN_LINK_CHECK,
                                false);
}

// A parent that leaves its child cuts the child's tables where it stands in the state of
// its finding, or in its first state when it has no state finding.
void setstatefromfinding(bnode* parent) {
    const intstate state = parent->finding.GetState();
    parent->state39 = state >= 0 ? state : 0;
}

// An owning copy of the list with room for one more entry (the node itself).
bndlist copyoflist(const bndlist& list) {
    bndlist copy;
    copy.alloc(list.count + 1);
    if (list.count > 0) std::memcpy(copy.items, list.items, sizeof(bnode*) * static_cast<size_t>(list.count));
    copy.count = list.count;
    return copy;
}

// The end of the longest prefix of a link list that is grouped by child with slots
// ascending and in range. A child met again after its group, or a slot out of order or
// range, is an internal error: the operation does the children before it and no more.
const Link* groupedprefixend(const LinkList& links) {
    const int64_t seen = NewUniqueLabel_bn();
    const Link* linkd = links.items + links.count;
    const Link* linkp = links.items;
    while (linkp < linkd) {
        bnode* bnd = linkp->node;
        if (ASSERT_GIVES_UP_SY(bnd)) return linkp;
        if (bnd->label == seen) {
            ASSERT_FAILED_SY("linkp == linkd || linkp->node != bnd");
            return linkp;
        }
        const Link* group = linkp;
        for (int32_t previous = -1; linkp < linkd && linkp->node == bnd; ++linkp) {
            if (linkp->parent <= previous || linkp->parent >= bnd->preds.count) {
                ASSERT_FAILED_SY("link slots ascending within the parents");
                return group;
            }
            previous = linkp->parent;
        }
        bnd->label = seen;
    }
    return linkd;
}

// Calls `each` (child, first link, number of links) for each child group of the list's
// well-grouped prefix.
template <typename Each> void forchildgroups(const LinkList& links, Each each) {
    if (links.count <= 0) return;
    const Link* end = groupedprefixend(links);
    for (const Link* first = links.items; first < end;) {
        const Link* next = first;
        while (next < end && next->node == first->node)
            ++next;
        each(first->node, first, static_cast<int32_t>(next - first));
        first = next;
    }
}

// The child's parents without the listed slots (ascending), each removed parent's state
// set from its finding, and the map of old positions to new ones (-1 for removed).
struct shorterparents {
    bndlist list;
    int32_t* map = nullptr;

    shorterparents(bnode* child, const int32_t* slots, int32_t numslots) {
        const bndlist& preds = child->preds;
        list.alloc(preds.count - numslots + 1);
        map = newarray_ut<int32_t>(static_cast<size_t>(std::max(preds.count, 1)));
        int32_t next = 0;
        for (int32_t i = 0; i < preds.count; ++i) {
            if (next < numslots && slots[next] == i) {
                ++next;
                map[i] = -1;
                if (preds.items[i]) setstatefromfinding(preds.items[i]);
            } else {
                map[i] = list.count;
                list.items[list.count++] = preds.items[i];
            }
        }
    }
    ~shorterparents() {
        list.freearray();
        freemem_ut(map);
    }
    shorterparents(const shorterparents&) = delete;
    shorterparents& operator=(const shorterparents&) = delete;

    // The edit takes over both.
    int32_t Apply(bnode* child) {
        return changeparents(child, &list, std::exchange(map, nullptr));
    }
};

// The listed slots of one child's links.
int32_t* slotsof(const Link* first, int32_t count) {
    int32_t* slots = newarray_ut<int32_t>(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        slots[i] = first[i].parent;
    return slots;
}

// The child's parents with NULL (a placeholder for a real parent) at the listed slots.
void disconnectslots(bnode* child, const Link* first, int32_t count) {
    bndlist copy = copyoflist(child->preds);
    for (int32_t i = 0; i < count; ++i)
        copy.items[first[i].parent] = nullptr;
    ReplaceParents_bn(child, &copy, WARN_LINK_CHECK, WARN_LINK_CHECK, nullptr);
}
}  // namespace

bool SameNetForLink_bn(const bnode* parent, const bnode* child) {
    if (parent->innet && parent->innet == child->innet) return true;
    showerror_sy(ERROR_SY(editreport::LinkAcrossNets), parent->var.name ? parent->var.name : "",
                 child->var.name ? child->var.name : "");
    return false;
}

// ---- Deleting nodes ----

void DeleteNodes_bn(const bndlist& nodes) {
    if (nodes.count <= 0) return;
    for (int32_t i = 0; i < nodes.count; ++i)
        if (RefuseDeletingHeldNode_bn(nodes.items[i])) return;
    bnet* net = nodes.items[0]->innet;
    undorec* compound = BeginCompoundUndo_bn(net, DELETE_NODES_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    LinkList leaving;
    LinksFromNodes_bn(&leaving, nodes, nodes);
    DisconnectLinks_bn(leaving);
    // The removal takes the array over when it is made; a refused one stays ours.
    bndlist gone = copyoflist(nodes);
    FreeHeldBuffer_bn<bnode*> goneguard(&gone.items);
    RemoveNodesFromNet_bn(&gone, nullptr, net, nullptr);
}

void DeleteSingleNode_bn(bnode* node) {
    bndlist one;
    one.alloc(1);
    one.items[one.count++] = node;
    DeleteNodes_bn(one);
    one.freearray();
}

void DeleteChildlessNode_bn(bnode* node) {
    if (ASSERT_GIVES_UP_SY(node->succs.empty())) return;
    if (RefuseDeletingHeldNode_bn(node)) return;
    bndlist one;
    one.alloc(1);
    one.items[one.count++] = node;
    FreeHeldBuffer_bn<bnode*> oneguard(&one.items);
    RemoveNodesFromNet_bn(&one, nullptr, node->innet, nullptr);
}

void DeleteNodeAndLinks_bn(bnode* node) {
    while (!node->succs.empty()) {
        const int32_t before = node->succs.count;
        RemoveParent_bn(node->succs.items[0], node);
        if (node->succs.count >= before) return;  // refused: the node keeps its children
    }
    DeleteChildlessNode_bn(node);
}

// ---- Adding links ----

void AddParents_bn(const bndlist& parents, bnode* child) {
    if (parents.count <= 0) return;
    for (int32_t i = 0; i < parents.count; ++i)
        if (ASSERT_GIVES_UP_SY(parents.items[i]) || !SameNetForLink_bn(parents.items[i], child))
            return;
    bndlist newparents;
    newparents.alloc(child->preds.count + parents.count + 1);
    std::copy(child->preds.items, child->preds.items + child->preds.count, newparents.items);
    std::copy(parents.items, parents.items + parents.count, newparents.items + child->preds.count);
    newparents.count = child->preds.count + parents.count;
    changeparents(child, &newparents, nullptr);
}

void AddParent_bn(bnode* parent, bnode* child) {
    bnode* one[1] = {parent};
    bndlist list;
    list.set(one, 1, 1);
    AddParents_bn(list, child);
}

void AddNewParents_bn(bndlist* list, bnode* child) {
    RemoveNodesFrom_bn(child->preds, list);
    AddParents_bn(*list, child);
}

void AddChildren_bn(bnode* parent, bndlist* list) {
    undorec* compound = BeginCompoundUndo_bn(parent->innet, ADD_CHILDREN_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    RemoveNodesFrom_bn(parent->succs, list);
    for (int32_t i = 0; i < list->count; ++i)
        AddParent_bn(parent, list->items[i]);
}

// ---- Deleting links ----

void DeleteLinkAt_bn(int32_t index, bnode* child) {
    if (ASSERT_GIVES_UP_SY(0 <= index && index < child->preds.num())) return;
    shorterparents shorter(child, &index, 1);
    shorter.Apply(child);
}

void DeleteLinks_bn(const LinkList& links) {
    if (links.count <= 0 || !links.items[0].node) return;
    undorec* compound = BeginCompoundUndo_bn(links.items[0].node->innet, DELETE_LINKS_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    forchildgroups(links, [](bnode* child, const Link* first, int32_t count) {
        int32_t* slots = slotsof(first, count);
        FreeHeldBuffer_bn<int32_t> slotsguard(&slots);
        shorterparents shorter(child, slots, count);
        shorter.Apply(child);
    });
}

void RemoveParents_bn(bnode* child, const bndlist& list) {
    if (list.count <= 0 || child->preds.count <= 0) return;
    bndlist kept;
    {
        savedlabels saved;
        SaveLabelsSome_bn(saved, list);
        const int64_t leaving = NewUniqueLabel_bn();
        for (int32_t i = 0; i < list.count; ++i)
            if (list.items[i]) list.items[i]->label = leaving;
        kept.alloc(child->preds.count + 1);
        for (int32_t i = 0; i < child->preds.count; ++i) {
            bnode* parent = child->preds.items[i];
            if (!parent || parent->label != leaving) kept.items[kept.count++] = parent;
        }
        RestoreLabels_bn(saved);
    }
    if (kept.count == child->preds.count) {
        kept.freearray();
        return;
    }
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i]) setstatefromfinding(list.items[i]);
    changeparents(child, &kept, nullptr);
}

void RemoveParent_bn(bnode* child, bnode* parent) {
    bnode* one[1] = {parent};
    bndlist list;
    list.set(one, 1, 1);
    RemoveParents_bn(child, list);
}

// ---- Disconnecting and switching ----

void DisconnectLinks_bn(const LinkList& links) {
    if (links.count <= 0 || !links.items[0].node) return;
    undorec* compound = BeginCompoundUndo_bn(links.items[0].node->innet, DISCONNECT_LINKS_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    forchildgroups(links, disconnectslots);
}

void DisconnectAllParents_bn(bnode* node) {
    if (node->preds.count <= 0) return;
    bndlist none;
    none.alloc(node->preds.count + 1);
    std::fill(none.items, none.items + node->preds.count, nullptr);
    none.count = node->preds.count;
    ReplaceParents_bn(node, &none, WARN_LINK_CHECK, WARN_LINK_CHECK, nullptr);
}

void DisconnectNodesParents_bn(const bndlist& nodes) {
    if (nodes.count <= 0) return;
    undorec* compound = BeginCompoundUndo_bn(nodes.items[0]->innet, DISCONNECT_PARENTS_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    for (int32_t i = 0; i < nodes.count; ++i)
        DisconnectAllParents_bn(nodes.items[i]);
}

void SwitchParent_bn(bnode* child, int32_t index, bnode* newparent, vnlink* drawing) {
    if (ASSERT_GIVES_UP_SY(0 <= index && index < child->preds.num()) ||
        (newparent && !SameNetForLink_bn(newparent, child))) {
        if (drawing) ViewServices_bn().FreeVLink_vn(drawing);
        return;
    }
    bndlist copy = copyoflist(child->preds);
    copy.items[index] = newparent;
    vnlink** paths = nullptr;
    if (drawing) {
        paths = static_cast<vnlink**>(newzeromem_ut(static_cast<size_t>(child->preds.count), sizeof(vnlink*)));
        paths[index] = drawing;
    }
    // The edit takes over the copy and the paths, whatever it answers.
    ReplaceParents_bn(child, &copy, WARN_LINK_CHECK, WARN_LINK_CHECK, paths);
}

// ---- Link delays ----

void SetLinksDelay_bn(const exprn* equation, const LinkList& links, int32_t dimension, bnet* net) {
    // Links have one time dimension.
    if (ASSERT_GIVES_UP_SY(dimension == 0 && net)) return;
    undorec* compound = BeginCompoundUndo_bn(net, LINK_DELAYS_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    const int32_t dims = std::max(net->numdimensions, dimension + 1);
    if (net->numdimensions < dims) SetNetNumDimns_bn(net, dims);
    forchildgroups(links, [&](bnode* child, const Link* first, int32_t count) {
        const size_t size = static_cast<size_t>(std::max(child->preds.count * dims, 1));
        exprn** eqns = newarray_ut<exprn*>(size);
        std::fill(eqns, eqns + size, static_cast<exprn*>(UNDEF_PTR));
        for (int32_t i = 0; i < count; ++i)
            eqns[first[i].parent * dims + dimension] = DupExprn_pz(equation);
        if (ChangeLinkDelays_bn(child, eqns, dims) == -1) {
            // A refused array stays ours, with the copies in it.
            for (int32_t i = 0; i < count; ++i)
                FreeExprn_pz(eqns[first[i].parent * dims + dimension]);
            freemem_ut(eqns);
        }
    });
}
