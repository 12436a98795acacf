// Connectivity and parents-first order of a net's graph. The net's node list stands part
// by part, and each part's view points into that one array; `dagstate` says whether the
// order is current (2 also says it is acyclic). Walks are iterative, linear in nodes plus
// links, and mark with fresh visit labels instead of clearing anything.

#include "NetModel/DagOrder.h"

#include <climits>
#include <new>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "NetModel/GraphSearch.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"

namespace {

// ---- Undirected loops ----

// Each link off the spanning forest is met once from either end, so the half-count is
// halved at the end.
struct LoopCount {
    int64_t seen;
    int64_t halfloops = 0;
    FrontierList_bn stack;

    explicit LoopCount(int64_t label) : seen(label) {}

    void meet(bnode* from, bnode* other) {
        if (other->label == seen) {
            if (other != from->reachedfrom) ++halfloops;
            return;
        }
        other->label = seen;
        other->reachedfrom = from;
        stack.add(other);
    }

    void walkfrom(bnode* start) {
        start->label = seen;
        start->reachedfrom = nullptr;
        stack.add(start);
        while (stack.count > 0) {
            bnode* node = stack.items[--stack.count];
            for (int32_t i = node->preds.count - 1; i >= 0; --i) {
                bnode* parent = node->preds.items[i];
                if (parent && !parent->IsStub()) meet(node, parent);
            }
            for (int32_t i = node->succs.count - 1; i >= 0; --i)
                if (node->succs.items[i]) meet(node, node->succs.items[i]);
        }
    }
};

// ---- Connected parts ----

enum class Collected { WHOLE_PART, AT_STOP_LABEL, OUT_OF_ROOM };

// Appends without ever growing a list that may be a view into another list's array.
bool appendwithinroom(bndlist& list, bnode* node, bool cangrow) {
    if (!cangrow && list.count >= list.capacity) {
        ASSERT_SY(list.count < list.capacity);
        return false;
    }
    list.add(node);
    return true;
}

// Breadth-first growth of the part whose start nodes are the entries of `list` from
// `first` on. Only an owning list may be let grow.
Collected collectpart(bndlist& list, int32_t first, int64_t label, int64_t stoplabel,
                      bool cangrow) {
    for (int32_t i = first; i < list.count; ++i) {
        bnode* bnd = list.items[i];
        bnd->reachedfrom = nullptr;
        if (bnd->label == stoplabel) {
            list.count = i + 1;
            return Collected::AT_STOP_LABEL;
        }
        if (ASSERT_GIVES_UP_SY(! bnd->IsStub())) return Collected::WHOLE_PART;
        bnd->label = label;
    }
    // Returns false when the walk is to end.
    auto reach = [&](bnode* from, bnode* node, Collected* result) {
        node->reachedfrom = from;
        if (!appendwithinroom(list, node, cangrow)) {
            *result = Collected::OUT_OF_ROOM;
            return false;
        }
        if (node->label == stoplabel) {
            *result = Collected::AT_STOP_LABEL;
            return false;
        }
        node->label = label;
        return true;
    };
    Collected result = Collected::WHOLE_PART;
    for (int32_t i = first; i < list.count; ++i) {
        bnode* node = list.items[i];
        if (node->IsStub()) continue;
        for (int32_t j = 0; j < node->preds.count; ++j) {
            bnode* parent = node->preds.items[j];
            if (!parent || parent->IsStub() || parent->label == label) continue;
            if (!reach(node, parent, &result)) return result;
        }
        for (int32_t j = 0; j < node->succs.count; ++j) {
            bnode* child = node->succs.items[j];
            if (!child || child->label == label) continue;
            if (!reach(node, child, &result)) return result;
        }
    }
    return result;
}

constexpr int32_t PARTS_GROWTH = 32;

void addpart(bndlist** parts, int32_t* numparts, int32_t count) {
    if (*numparts % PARTS_GROWTH == 0)
        *parts = static_cast<bndlist*>(renewmem_ut(
            *parts, static_cast<size_t>(*numparts + PARTS_GROWTH) * sizeof(bndlist)));
    bndlist* part = new (&(*parts)[*numparts]) bndlist();
    part->count = part->capacity = count;
    ++*numparts;
}

// The parts lie one after the other in `out`, so each view's start follows from the
// counts before it; they are pointed only once `out` has stopped growing.
void pointparts(bndlist* parts, int32_t numparts, const bndlist& out) {
    int32_t start = 0;
    for (int32_t i = 0; i < numparts; ++i) {
        parts[i].items = out.items + start;
        start += parts[i].count;
    }
}

// The parts cover the node list exactly, one after the other.
bool partsfitnodes(const bnet* net) {
    if (net->numsubnets > 0 && !net->subnets) return false;
    bnode** next = net->nodes.items;
    int32_t total = 0;
    for (int32_t i = 0; i < net->numsubnets; ++i) {
        const bndlist& part = net->subnets[i];
        if (part.items != next || part.count < 0) return false;
        next += part.count;
        total += part.count;
    }
    return total == net->nodes.count;
}

void replacenodearray(bnet* net, bnode** items, int32_t count, int32_t capacity) {
    const bool lent = net->nodes.lent;
    net->nodes.freearray();
    net->nodes.set(items, count, capacity);
    net->nodes.lent = lent;
}

// Each part's nodes stand in the order the net listed them, the parts in the order the
// walk found them: the part's own walk order would change the order of a net already in
// order, so that a net read and saved with no edit would write its nodes in another order
// every time. The parts' views keep their places and counts.
void keepnetorder(const bnet* net, bndlist* grouped, const bndlist* parts, int32_t numparts) {
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (net->nodes.items[i]) net->nodes.items[i]->subnetnum = -1;
    std::vector<int32_t> next(static_cast<size_t>(numparts));
    int32_t start = 0;
    for (int32_t i = 0; i < numparts; ++i) {
        next[static_cast<size_t>(i)] = start;
        for (int32_t j = 0; j < parts[i].count; ++j) parts[i].items[j]->subnetnum = i;
        start += parts[i].count;
    }
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (!net->nodes.items[i] || net->nodes.items[i]->subnetnum < 0) return;  // not the parts' nodes
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        grouped->items[next[static_cast<size_t>(node->subnetnum)]++] = node;
    }
}

// A node list whose links lead out of it can't be split into parts of its own nodes;
// ordering it as one part keeps the net whole.
void makeonepart(bnet* net) {
    if (net->nodes.count == 0) return;
    addpart(&net->subnets, &net->numsubnets, net->nodes.count);
    net->subnets[0].items = net->nodes.items;
}

// ---- Depth-first walks over parents ----

// A post-order walk up through parents with an explicit stack. A node is open (`open`)
// while its ancestors are being walked and done (`done`) after; meeting an open parent
// means a directed cycle. The rules deciding which links to follow, which parents to
// enter, and what to do when a node is done or a cycle is met come from `Rules`.
template <class Rules> class UpwardWalk {
  public:
    explicit UpwardWalk(Rules& rules)
        : rules_(rules), open_(NewUniqueLabel_bn()), done_(NewUniqueLabel_bn()) {}

    int64_t done() const { return done_; }
    int32_t cycles() const { return cycles_; }

    // False when the rules ended the walk.
    bool walkfrom(bnode* start) {
        stack_.add(start);
        while (stack_.count > 0) {
            bnode* node = stack_.last();
            if (node->label == open_) {
                node->label = done_;
                --stack_.count;
                if (!rules_.finished(node)) return false;
            } else if (node->label == done_) {
                --stack_.count;
            } else if (!openup(node)) {
                return false;
            }
        }
        return true;
    }

  private:
    // The first parent is pushed last so that it is walked first.
    bool openup(bnode* node) {
        node->label = open_;
        for (int32_t slot = node->preds.count - 1; slot >= 0; --slot) {
            bnode* parent = node->preds.items[slot];
            if (!parent || parent->IsStub() || !rules_.follows(node, slot)) continue;
            if (parent->label == open_) {
                ++cycles_;
                if (!rules_.closescycle(node, parent)) return false;
            } else if (rules_.enters(parent, done_)) {
                stack_.add(parent);
            }
        }
        return true;
    }

    Rules& rules_;
    const int64_t open_;
    const int64_t done_;
    int32_t cycles_ = 0;
    FrontierList_bn stack_;
};

struct DagOrderRules {
    int64_t member;
    bndlist* dest;
    bool outofroom = false;

    bool follows(const bnode* node, int32_t slot) const { return !LinkHasDelay_bn(node, slot); }
    bool enters(const bnode* parent, int64_t done) const { return parent->label != done; }
    bool closescycle(bnode*, bnode*) { return true; }
    bool finished(bnode* node) {
        if (node->label2 != member) return true;
        outofroom = !appendwithinroom(*dest, node, false);
        return !outofroom;
    }
};

struct MarkedOrderRules {
    int64_t mark;
    bndlist* dest;

    bool follows(const bnode*, int32_t) const { return true; }
    bool enters(const bnode* parent, int64_t) const { return parent->label == mark; }
    bool closescycle(bnode*, bnode*) { return true; }
    bool finished(bnode* node) {
        dest->add(node);
        return true;
    }
};

struct CycleCountRules {
    bool withdelays;
    bool stopatfirst;
    bnode* child = nullptr;
    bnode* parent = nullptr;

    bool follows(const bnode* node, int32_t slot) const {
        return withdelays || !LinkHasDelay_bn(node, slot);
    }
    bool enters(const bnode* node, int64_t done) const { return node->label != done; }
    bool closescycle(bnode* from, bnode* closing) {
        child = from;
        parent = closing;
        return !stopatfirst;
    }
    bool finished(bnode*) { return true; }
};

}  // namespace

// ---- Undirected loops ----

int32_t CountLoops_bn(const bndlist& nodes) {
    LoopCount count(NewUniqueLabel_bn());
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (node && !node->IsStub() && node->label != count.seen) count.walkfrom(node);
    }
    const int64_t loops = count.halfloops / 2;
    return loops > INT32_MAX ? INT32_MAX : static_cast<int32_t>(loops);
}

// ---- Connected parts ----

void CollectConnected_bn(bndlist* list, int64_t label, int64_t stoplabel) {
    collectpart(*list, 0, label, stoplabel, false);
}

void FindConnectedParts_bn(const bndlist& nodes, int64_t label, bndlist* out, bndlist** parts,
                           int32_t* numparts) {
    *parts = nullptr;
    *numparts = 0;
    if (ASSERT_GIVES_UP_SY(&nodes != out)) return;
    out->count = 0;
    out->reserve(nodes.count);
    for (int32_t next = 0; next < nodes.count; ++next) {
        bnode* node = nodes.items[next];
        if (!node || node->label == label) continue;
        const int32_t start = out->count;
        out->add(node);
        collectpart(*out, start, label, NO_TARGET_LABEL_bn, true);
        addpart(parts, numparts, out->count - start);
    }
    if (*numparts == 0) {
        freemem_ut(*parts);
        *parts = nullptr;
    } else {
        *parts = static_cast<bndlist*>(
            renewmem_ut(*parts, static_cast<size_t>(*numparts) * sizeof(bndlist)));
    }
    pointparts(*parts, *numparts, *out);
}

// ---- The net's order ----

void FindSubnets_bn(bnet* net) {
    if (net->dagstate == DAG_ACYCLIC) return;
    freemem_ut(net->subnets);
    net->subnets = nullptr;
    net->numsubnets = 0;

    bndlist grouped;
    FindConnectedParts_bn(net->nodes, NewUniqueLabel_bn(), &grouped, &net->subnets,
                          &net->numsubnets);
    net->dagstate = DAG_TO_COMPUTE;
    if (grouped.count == net->nodes.count) {
        keepnetorder(net, &grouped, net->subnets, net->numsubnets);
        replacenodearray(net, grouped.items, grouped.count, grouped.capacity);
    } else {
        // Links led to nodes outside the net's list: the net keeps its own list.
        ASSERT_SY(grouped.count == net->nodes.count);
        grouped.freearray();
        freemem_ut(net->subnets);
        net->subnets = nullptr;
        net->numsubnets = 0;
        makeonepart(net);
    }
    for (int32_t i = 0; i < net->numsubnets; ++i) {
        const bndlist& part = net->subnets[i];
        for (int32_t j = 0; j < part.count; ++j)
            part.items[j]->subnetnum = i;
    }
}

void OrderSubnets_bn(bnet* net) {
    if (net->dagstate != DAG_TO_COMPUTE) return;
    // Parts left from before an edit may point into an array that is gone.
    if (!partsfitnodes(net)) FindSubnets_bn(net);

    const int32_t numnodes = net->nodes.count;
    bnode** ordered = numnodes > 0 ? newarray_ut<bnode*>(static_cast<size_t>(numnodes)) : nullptr;
    int32_t written = 0, cycles = 0;
    for (int32_t i = 0; i < net->numsubnets; ++i) {
        bndlist& part = net->subnets[i];
        bndlist stretch;
        stretch.set(ordered + written, 0, numnodes - written);
        cycles += OrderNodesDAG_bn(part, &stretch);
        part.set(stretch.items, stretch.count, stretch.count);
        written += stretch.count;
    }
    replacenodearray(net, ordered, written, numnodes);
    net->numcycles = cycles;
    net->dagstate = cycles > 0 ? DAG_WITH_CYCLES : DAG_ACYCLIC;
    NumberNetNodes_bn(net);
}

int32_t OrderNodesDAG_bn(const bndlist& bnds, bndlist* newbnds) {
    if (&bnds == newbnds) {
        // Writing the order over its own source would lose nodes, whatever the answer.
        ASSERT_SY(&bnds != newbnds);
        return 0;
    }
    DagOrderRules rules{NewUniqueLabel_bn(), newbnds};
    label2_some(bnds, rules.member);
    newbnds->count = 0;
    UpwardWalk<DagOrderRules> walk(rules);
    for (int32_t i = 0; i < bnds.count; ++i) {
        bnode* node = bnds.items[i];
        if (node && node->label != walk.done() && !walk.walkfrom(node)) return 0;
    }
    return walk.cycles();
}

int32_t OrderMarkedNodes_bn(const bndlist& nodes, bndlist* dest, int64_t mark) {
    MarkedOrderRules rules{mark, dest};
    dest->count = 0;
    UpwardWalk<MarkedOrderRules> walk(rules);
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (node && node->label == mark) walk.walkfrom(node);
    }
    return walk.cycles();
}

int32_t CountDirectedCycles_bn(const bndlist& nodes, bool withdelays, bool stopatfirst,
                               bnode** child, bnode** parent) {
    CycleCountRules rules{withdelays, stopatfirst};
    UpwardWalk<CycleCountRules> walk(rules);
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (!node || node->label == walk.done()) continue;
        if (!walk.walkfrom(node)) {
            if (child) *child = rules.child;
            if (parent) *parent = rules.parent;
            return 1;
        }
    }
    return walk.cycles();
}
