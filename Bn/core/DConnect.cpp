// Neighbour sets and the d-connection search. Each run takes a fresh visit label, so a
// node's label says whether this run has met it; the search keeps its per-node state in
// the node's traversal flags, which mean something only while the label is this run's.
#include "Bn/core/DConnect.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

namespace {

// ---- Neighbour sets ----

bool hasstatefinding(const bnode* node) { return node->finding.state >= 0; }

// Whether a parent or co-parent joins the neighbour set being built with `label`.
bool joinsasparent(const bnode* node, int64_t label, bool unobservedonly) {
    return !node->IsStub() && node->kind != CONSTANT_NODE && node->label != label &&
           !(unobservedonly && hasstatefinding(node));
}

void addneighbour(bnode* owner, bnode* node, int64_t label) {
    owner->neighbors.add(node);
    node->label = label;
}

void buildneighbours(bnode* node, bool unobservedonly) {
    bndlist& set = node->neighbors;
    set.count = 0;
    if ((unobservedonly && hasstatefinding(node)) || node->IsStub() || node->kind == CONSTANT_NODE)
        return;
    const int64_t label = NewUniqueLabel_bn();
    node->label = label;
    if (node->kind != DECISION_NODE && node->kind != UTILITY_NODE) {
        for (int32_t i = 0; i < node->preds.count; ++i)
            if (joinsasparent(node->preds.items[i], label, unobservedonly))
                addneighbour(node, node->preds.items[i], label);
    }
    for (int32_t i = 0; i < node->succs.count; ++i) {
        bnode* child = node->succs.items[i];
        if (child->kind == DECISION_NODE || child->kind == CONSTANT_NODE) continue;
        if (child->label != label && child->kind != UTILITY_NODE &&
            !(unobservedonly && hasstatefinding(child)))
            addneighbour(node, child, label);
        for (int32_t j = 0; j < child->preds.count; ++j)
            if (joinsasparent(child->preds.items[j], label, unobservedonly))
                addneighbour(node, child->preds.items[j], label);
    }
}

// ---- d-connection ----

enum TravFlags : int32_t {
    FROM_CHILD = 1,   // reached from a child
    FROM_PARENT = 2,  // reached from a parent
    ON_STACK = 4,     // waiting on the stack
    LISTED = 8,       // already in the output
    BOTH_WAYS = 16,   // a start node that passes in both directions
};

bool hasevidence(const bnode* node) {
    const Value& f = node->finding;
    return f.state >= 0 || f.value != UNDEF_DBL || f.likelihood;
}

bool isobserved(const bnode* node) {
    if (node->var.discrete == DISCRETE) return node->finding.state >= 0;
    return node->finding.value != UNDEF_DBL;
}

// The ball arrives at `node` from the direction `from` (FROM_CHILD or FROM_PARENT).
void sendball(bnode* node, int32_t from, int64_t label, bndlist& stack) {
    if (node->label != label) {
        node->label = label;
        node->travflags = from | ON_STACK;
        stack.add(node);
        return;
    }
    if (node->travflags & from) return;
    if (!(node->travflags & ON_STACK)) stack.add(node);
    node->travflags |= from | ON_STACK;
}

void searchdconnected(const bndlist& start, bndlist* out, bool fromparent, bool listobserved,
                      bool bothways) {
    const int64_t label = NewUniqueLabel_bn();
    out->count = 0;
    bndlist stack;
    const int32_t direction = fromparent ? FROM_PARENT : FROM_CHILD;
    for (int32_t i = 0; i < start.count; ++i) {
        bnode* node = start.items[i];
        node->label = label;
        node->travflags = direction | ON_STACK;
        if (bothways) {
            node->travflags |= BOTH_WAYS | LISTED;
            out->add(node);
        }
        stack.add(node);
    }
    while (stack.count > 0) {
        bnode* node = stack.items[--stack.count];
        node->travflags &= ~ON_STACK;
        const int32_t flags = node->travflags;
        const bool observed = isobserved(node);
        if (!(flags & LISTED) && (listobserved || !observed)) {
            out->add(node);
            node->travflags |= LISTED;
        }
        const bool both = flags & BOTH_WAYS;
        const bool toparents = (hasevidence(node) && (flags & FROM_PARENT)) ||
                               (!observed && (flags & FROM_CHILD)) || both;
        if (toparents) {
            for (int32_t i = 0; i < node->preds.count; ++i)
                if (!node->preds.items[i]->IsStub())
                    sendball(node->preds.items[i], FROM_CHILD, label, stack);
        }
        if (!observed || both) {
            for (int32_t i = 0; i < node->succs.count; ++i)
                sendball(node->succs.items[i], FROM_PARENT, label, stack);
        }
    }
    stack.freearray();
}

}  // namespace

void BuildNeighbourSets_bn(const bndlist& nodes, bool unobservedonly) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        buildneighbours(node, unobservedonly);
        node->neighbors.trim(2);
    }
}

void FindDConnected_bn(const bndlist& start, bndlist* out, bool fromparent, bool listobserved) {
    searchdconnected(start, out, fromparent, listobserved, false);
}

void FindDConnectedBoth_bn(const bndlist& start, bndlist* out, bool fromparent, bool listobserved) {
    searchdconnected(start, out, fromparent, listobserved, true);
}
