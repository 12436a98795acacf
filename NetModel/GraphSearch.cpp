// Reachability searches over a net's links. The caller's list is the frontier: a stack for
// the depth-first searches, a queue (an index running along it while it grows) for the
// breadth-first ones. Nothing is cleared: a node counts as visited when it carries this
// search's visit label, and the search ends at the first node carrying the target label.

#include "NetModel/GraphSearch.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

namespace {

// The fixed label that keeps a node from counting as one of its own ancestors.
constexpr int64_t SELF_LABEL = 1;

bool hasdelaytable(const bnode* node) {
    return realblock_ut(node->delays);
}

// A child with delays is entered only through an undelayed slot holding the parent; one
// without is entered through any link.
bool reachesundelayed(const bnode* parent, const bnode* child) {
    if (!hasdelaytable(child)) return true;
    for (int32_t slot = 0; slot < child->preds.count; ++slot)
        if (child->preds.items[slot] == parent && !LinkHasDelay_bn(child, slot)) return true;
    return false;
}

// The start nodes of a depth-first search, examined from the last: true when one carries
// the target, the list then ending with it.
bool startsattarget(bndlist* list, int64_t visit, int64_t target) {
    for (int32_t i = list->count - 1; i >= 0; --i) {
        bnode* node = list->items[i];
        if (node->label == target) {
            list->count = i + 1;
            return true;
        }
        node->label = visit;
    }
    return false;
}

// Pushes a node not yet visited; true when it carries the target, which ends the search.
bool pushreached(bndlist* list, bnode* node, int64_t visit, int64_t target) {
    list->add(node);
    if (node->label == target) return true;
    node->label = visit;
    return false;
}

// Breadth-first search up through parents (recording the slot) or down through children.
void breadthfirst(bndlist* list, int64_t visit, int64_t target, bool upward) {
    for (int32_t i = 0; i < list->count; ++i) {
        bnode* node = list->items[i];
        node->reachedfrom = nullptr;
        if (node->label == target) {
            list->count = i + 1;
            return;
        }
        node->label = visit;
    }
    for (int32_t i = 0; i < list->count; ++i) {
        bnode* node = list->items[i];
        const bndlist& next = upward ? node->preds : node->succs;
        for (int32_t slot = 0; slot < next.count; ++slot) {
            bnode* other = next.items[slot];
            if (!other || other->IsStub() || other->label == visit) continue;
            other->reachedfrom = node;
            if (upward) other->index67 = slot;
            list->add(other);
            if (other->label == target) return;
            other->label = visit;
        }
    }
}

}  // namespace

// ---- Depth-first searches ----

void SearchUpParents_bn(bndlist* list, int64_t visit, int64_t target) {
    if (startsattarget(list, visit, target)) return;
    while (list->count > 0) {
        bnode* node = list->items[--list->count];
        for (int32_t slot = node->preds.count - 1; slot >= 0; --slot) {
            bnode* parent = node->preds.items[slot];
            if (!parent || parent->label == visit) continue;
            if (pushreached(list, parent, visit, target)) return;
        }
    }
}

void SearchDownUndelayed_bn(bndlist* list, int64_t visit, int64_t target) {
    if (startsattarget(list, visit, target)) return;
    while (list->count > 0) {
        bnode* node = list->items[--list->count];
        for (int32_t i = node->succs.count - 1; i >= 0; --i) {
            bnode* child = node->succs.items[i];
            if (!child || child->label == visit || !reachesundelayed(node, child)) continue;
            if (pushreached(list, child, visit, target)) return;
        }
    }
}

bnode* RunSearchFrom_bn(SearchRoutine_bn search, bnode* start, int64_t visit, int64_t target) {
    FrontierList_bn list(32);
    list.add(start);
    search(&list, visit, target);
    return list.count > 0 ? list.last() : nullptr;
}

bool IsAncestorOf_bn(bnode* a, bnode* b) {
    if (ASSERT_GIVES_UP_SY(a && b)) return false;
    const int64_t target = a->label = NewUniqueLabel_bn();
    return RunSearchFrom_bn(SearchUpParents_bn, b, NewUniqueLabel_bn(), target) != nullptr;
}

bnode* FindAncestorDecision_bn(bnode* node) {
    if (!node || !node->innet) return nullptr;
    const int64_t ancestor = NewUniqueLabel_bn();
    RunSearchFrom_bn(SearchUpParents_bn, node, ancestor, NO_TARGET_LABEL_bn);
    node->label = SELF_LABEL;
    const bndlist& nodes = node->innet->nodes;
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* candidate = nodes.items[i];
        if (candidate && candidate->kind == DECISION_NODE && candidate->label == ancestor &&
            candidate->finding.state < 0)
            return candidate;
    }
    return nullptr;
}

// ---- Breadth-first searches ----

void FindParentPath_bn(bndlist* list, int64_t visit, int64_t target) {
    breadthfirst(list, visit, target, true);
}

void FindChildPath_bn(bndlist* list, int64_t visit, int64_t target) {
    breadthfirst(list, visit, target, false);
}

bool FindPathLinks_bn(const bndlist& targets, bndlist* starts, LinkList* links) {
    if (targets.count <= 0 || starts->count <= 0) return false;
    const int32_t entrycount = starts->count;
    const int64_t targetlabel = label_some(targets, NewUniqueLabel_bn());
    FindParentPath_bn(starts, NewUniqueLabel_bn(), targetlabel);
    bnode* found = starts->count > 0 ? starts->last() : nullptr;
    const bool haspath = found && found->label == targetlabel;
    if (haspath)
        for (bnode* node = found; node->reachedfrom; node = node->reachedfrom)
            links->add(node->reachedfrom, node->index67);
    starts->count = entrycount;
    return haspath;
}

bool PathBetween_bn(bnode* target, bnode* start, LinkList* links) {
    bnode* targetitems[1] = {target};
    bndlist targets;
    targets.set(targetitems, 1, 1);
    FrontierList_bn starts(32);
    starts.add(start);
    return FindPathLinks_bn(targets, &starts, links);
}

LinkList* FindCycleThroughLink_bn(LinkList* out, const Link& link) {
    out->clear();
    bnode* child = link.node;
    if (ASSERT_GIVES_UP_SY(child && 0 <= link.parent && link.parent < child->preds.count))
        return out;
    out->reserve(32);
    out->add(child, link.parent);
    if (!PathBetween_bn(child, child->preds.items[link.parent], out)) out->clear();
    return out;
}
