// Greedy and searched elimination orders and their costs. While an order is made, a node's
// elimination position is INT_MAX until it is placed and its fill list (elimneighbors) is
// a working copy of its neighbour set that gains the fill edges; the lists are freed when
// the order or cost is done. Records of the cliques made so far stay sorted by serial.
#include "Bn/inference/ElimOrder.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <utility>
#include <cmath>
#include <cstring>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Bn/inference/InferenceReports.h"
#include "NetModel/TableLayout.h"
#include "Bn/inference/JuncTree.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/Events.h"
#include "Face/Messages.h"
#include "Face/Waits.h"

namespace {

// The hook behind UserBreak_bn, polled after each greedy step and search iteration. It is not left
// null: SetUserBreakCheck_bn puts CheckUserBreak_fc back when handed a null pointer.
bool (*userbreakcheck)() = CheckUserBreak_fc;

// Copies the node pointers into an array of its own, which the caller must free; the nodes
// themselves are shared with the source list.
bndlist copyoflist(const bndlist& nodes) {
    bndlist copy;
    copy.reserve(nodes.count > 0 ? nodes.count : 0);
    for (int32_t i = 0; i < nodes.count; ++i) copy.add(nodes.items[i]);
    return copy;
}

bool notplaced(const bnode* node) { return node->elimposn == INT_MAX; }

// Configurations of the list plus one more node, capped like NumConfigsReal_bn.
double configswith(const bndlist& list, const bnode* node) {
    // Neighbours with 2 and 3 states and a node with 4 give 2 * 3 * 4 = 24. The list's count is
    // already capped, but one more factor can pass the cap again, hence the second check.
    double product = NumConfigsReal_bn(list) * node->var.numstates;
    return product > MAX_NUM_CONFIGS_REAL ? MAX_NUM_CONFIGS_REAL : product;
}

// Must run on each way out of a cost or order, since the fill lists hang on the shared nodes and
// outlive the function that made them.
void freefilllists(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i) nodes.items[i]->elimneighbors.freearray();
}

// Each node's fill list becomes a copy of its neighbour set, left at the nodes labelled
// `inlist`; sorted by serial when asked.
void copyneighbours(const bndlist& nodes, int64_t inlist, bool sorted) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        bndlist& fill = node->elimneighbors;
        // Freed first, so that a list left by an earlier run is not mixed in, and so that a node
        // without neighbours ends with an empty list, which the cost functions test for.
        fill.freearray();
        const bndlist& set = node->neighbors;
        if (set.count <= 0) continue;
        if (sorted) fill.copy_sorted(set, CompareNodeSerials_bn);
        else {
            fill.reserve(set.count);
            for (int32_t k = 0; k < set.count; ++k) fill.add(set.items[k]);
        }
        // Neighbours outside the list are dropped here. Their `searchcell` was not set for this
        // run, so using one as an index into the greedy tables would hit another node's entry.
        KeepLabelled_bn(inlist, &fill);
    }
}

// ---- Greedy order ----

// The state of one greedy run: groups, the remaining nodes and the clique records.
struct greedyrun {
    const bndlist& nodes;
    bndlist remaining;
    bndlist order;
    // Indexed by `ordergroup`: how many nodes the group has and how many are placed. pickwinner
    // moves to the next group when the two meet.
    std::vector<int32_t> groupsize;
    std::vector<int32_t> groupdone;
    int32_t group = 0;
    std::vector<bndlist> records;       // serial-sorted; empty once dropped
    std::vector<std::vector<int32_t>> recordsof;  // by searchcell: the records holding a node
    // A node's cost changes only when an elimination touches its fill list or its records,
    // so each is kept until then: a step looks at every remaining node, and finding every
    // cost anew made the greedy order most of a large net's compile.
    std::vector<double> costs;                    // by searchcell
    std::vector<uint8_t> costknown;               // by searchcell
    std::vector<std::vector<int32_t>> listedby;   // by searchcell: whose first fill list holds it
    bndlist clique;                     // scratch: the remaining fill neighbours

    explicit greedyrun(const bndlist& list) : nodes(list) {}
    // `order` is left out on purpose: GreedyElimOrder_bn either hands it to its caller or frees it
    // on a fault.
    ~greedyrun() {
        remaining.freearray();
        for (bndlist& record : records) record.freearray();
        clique.freearray();
    }
    greedyrun(const greedyrun&) = delete;
    greedyrun& operator=(const greedyrun&) = delete;

    void start(int64_t inlist);
    void collectclique(const bnode* node);
    double cost(const bnode* node);
    double keptcost(const bnode* node);
    // Marks the kept cost stale; it is worked out again the next time pickwinner looks at the
    // node. Anything that changes a node's remaining neighbours or its records must call this, or
    // the choice rests on an old cost.
    void forget(const bnode* node) { costknown[static_cast<size_t>(node->searchcell)] = 0; }
    int32_t pickwinner(double* wincost);
    void eliminate(int32_t at, int32_t step);
};

// Resets the per-node fields and builds the tables for one run. The order matters: labels and
// cells are set on all nodes before the neighbour lists are filtered by label, and the lists must
// exist before `listedby` is read from them.
void greedyrun::start(int64_t inlist) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        node->elimposn = INT_MAX;
        node->ordergroup = 0;
        node->searchcell = i;
        node->label = inlist;
    }
    copyneighbours(nodes, inlist, false);
    // Decisions last-first: decision i takes group 2i+1, its parents 2i+2.
    int32_t numgroups = 1;
    int32_t decision = 0;
    // With two decisions, the later in the list takes group 1 and its parents 2, the earlier takes
    // 3 and its parents 4, making 5 groups with group 0 for the rest. Later writes win: an earlier
    // decision that is a parent of the later one gets 2 first and then 3, and a parent of both
    // ends in 4.
    for (int32_t i = nodes.count - 1; i >= 0; --i) {
        bnode* node = nodes.items[i];
        if (node->kind != DECISION_NODE) continue;
        node->ordergroup = 2 * decision + 1;
        for (int32_t k = 0; k < node->preds.count; ++k) node->preds.items[k]->ordergroup = 2 * decision + 2;
        ++decision;
        numgroups = 2 * decision + 1;
    }
    groupsize.assign(static_cast<size_t>(numgroups), 0);
    groupdone.assign(static_cast<size_t>(numgroups), 0);
    // Counted only now because a node's group may be overwritten several times in the loop above.
    for (int32_t i = 0; i < nodes.count; ++i) ++groupsize[static_cast<size_t>(nodes.items[i]->ordergroup)];
    recordsof.assign(static_cast<size_t>(nodes.count), {});
    costs.assign(static_cast<size_t>(nodes.count), 0.0);
    costknown.assign(static_cast<size_t>(nodes.count), 0);
    // Fill edges go both ways, but a first neighbour set need not (decisions take no
    // parents as neighbours): who lists whom is noted once.
    listedby.assign(static_cast<size_t>(nodes.count), {});
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bndlist& fill = nodes.items[i]->elimneighbors;
        for (int32_t k = 0; k < fill.count; ++k) listedby[static_cast<size_t>(fill.items[k]->searchcell)].push_back(i);
    }
    // A separate copy, because this one shrinks as nodes are placed while `nodes` must keep its
    // positions: `searchcell` and the entries of `listedby` index it.
    remaining = copyoflist(nodes);
    order.reserve(nodes.count);
}

// Placed nodes stay in the fill lists and are filtered out here. The result lies in the shared
// `clique`, so the next call, including one made through cost(), overwrites it.
void greedyrun::collectclique(const bnode* node) {
    clique.clear();
    const bndlist& fill = node->elimneighbors;
    for (int32_t k = 0; k < fill.count; ++k)
        if (notplaced(fill.items[k])) clique.add(fill.items[k]);
}

// The size of the table that eliminating the node would make, or 0 when a clique already made
// covers it. For a record {A, B, C} with A's remaining neighbours B and C, 3 > 2 gives 0. A node
// whose fill list is empty skips that test and costs its own number of states.
double greedyrun::cost(const bnode* node) {
    collectclique(node);
    if (node->elimneighbors.count > 0) {
        for (int32_t r : recordsof[static_cast<size_t>(node->searchcell)]) {
            if (records[static_cast<size_t>(r)].count > clique.count) return 0.0;
        }
    }
    return configswith(clique, node);
}

double greedyrun::keptcost(const bnode* node) {
    const auto cell = static_cast<size_t>(node->searchcell);
    if (!costknown[cell]) {
        costs[cell] = cost(node);
        costknown[cell] = 1;
    }
    return costs[cell];
}

// The position in `remaining` of the cheapest node of the current group (the first among
// equals; a cost of 0 ends the scan).
int32_t greedyrun::pickwinner(double* wincost) {
    // Empty groups are passed over too, as 0 >= 0. The bound stops at the last group, so `group`
    // remains a valid index after the last node is placed.
    while (group + 1 < static_cast<int32_t>(groupsize.size()) &&
           groupdone[static_cast<size_t>(group)] >= groupsize[static_cast<size_t>(group)])
        ++group;
    int32_t best = -1;
    double bestcost = 0.0;
    for (int32_t i = 0; i < remaining.count; ++i) {
        const bnode* node = remaining.items[i];
        if (node->ordergroup != group) continue;
        const double c = keptcost(node);
        // The strict comparison lets the earliest in `remaining` win a tie, which makes the result
        // depend on the order of the input list. With no node of the group left, -1 is returned,
        // which the caller takes as an internal failure.
        if (best < 0 || c < bestcost) {
            best = i;
            bestcost = c;
            if (c == 0.0) break;
        }
    }
    *wincost = bestcost;
    return best;
}

// Places the winner and brings the records, fill lists and kept costs up to date for the next
// step. The memmove keeps the remaining nodes in their input order, on which ties and the tail of
// a halted order depend.
void greedyrun::eliminate(int32_t at, int32_t step) {
    bnode* winner = remaining.items[at];
    order.add(winner);
    winner->elimposn = step;
    std::memmove(remaining.items + at, remaining.items + at + 1,
                 sizeof(bnode*) * static_cast<size_t>(remaining.count - at - 1));
    --remaining.count;
    ++groupdone[static_cast<size_t>(winner->ordergroup)];

    // Records holding the winner are dropped for every node they hold.
    for (int32_t r : recordsof[static_cast<size_t>(winner->searchcell)]) {
        bndlist& record = records[static_cast<size_t>(r)];
        for (int32_t k = 0; k < record.count; ++k) {
            std::vector<int32_t>& of = recordsof[static_cast<size_t>(record.items[k]->searchcell)];
            // The winner's own list is the one being walked, so erasing from it would break the
            // loop; it is cleared afterwards. Members are forgotten because their cost of 0 may
            // have come from this record.
            if (record.items[k] != winner) std::erase(of, r);
            forget(record.items[k]);
        }
        // The emptied record keeps its slot in `records`, so the ids held in `recordsof` still
        // point at the right ones.
        record.freearray();
    }
    recordsof[static_cast<size_t>(winner->searchcell)].clear();
    for (int32_t lister : listedby[static_cast<size_t>(winner->searchcell)]) forget(nodes.items[lister]);

    // Collected again because the scratch list holds the neighbours of whichever node was costed
    // last, not necessarily the winner's.
    collectclique(winner);
    // The winner leaves their fill lists, which gain fill edges, and they join its record.
    for (int32_t k = 0; k < clique.count; ++k) forget(clique.items[k]);
    // A winner with an empty fill list has no neighbours to join and leaves no record.
    if (winner->elimneighbors.count <= 0) return;
    bndlist record;
    record.copy_sorted(clique, CompareNodeSerials_bn);
    const int32_t id = static_cast<int32_t>(records.size());
    for (int32_t k = 0; k < record.count; ++k)
        recordsof[static_cast<size_t>(record.items[k]->searchcell)].push_back(id);
    records.push_back(record);

    // Fill-in among the remaining neighbours.
    for (int32_t i = 0; i < clique.count; ++i) {
        bnode* x = clique.items[i];
        // A fresh label for each x marks the nodes it already lists, so membership is one
        // comparison instead of a scan of the list.
        const int64_t adjacent = label2_some(x->elimneighbors, NewUniqueLabel_bn());
        for (int32_t j = 0; j < clique.count; ++j) {
            bnode* y = clique.items[j];
            // Comparing serials takes each pair once and skips x itself. If the winner's
            // neighbours are A, B and C with only A and B linked, the edges A-C and B-C are added,
            // in both directions.
            if (y->serial >= x->serial || y->label2 == adjacent) continue;
            y->elimneighbors.add(x);
            x->elimneighbors.add(y);
        }
    }
}

// ---- Search ----

constexpr int32_t MAX_CANDIDATES = 40;

// An order with its total table size. The order's array is freed by hand, so each way out of the
// search has to release it or pass it on.
struct candidate {
    bndlist order;
    double cost = 0.0;
};

// The number of orders of n nodes, n!, so 5 nodes get 120 iterations. Above 100 nodes -1 means no
// limit, and the search runs until the user breaks in or something fails.
double iterationlimit(int32_t n) {
    if (n > 100) return -1.0;
    double limit = 1.0;
    for (int32_t k = 2; k <= n; ++k) limit *= k;
    return limit;
}

// The net's stored order when it is a permutation of the nodes.
bool storedorder(const bndlist& nodes, bndlist* out) {
    if (nodes.count <= 0) return false;
    const bnet* net = nodes.items[0]->innet;
    if (!net || net->elimorder.count != nodes.count) return false;
    // Equal counts alone would let through an order with one node twice and another lacking;
    // asking for inclusion both ways rules that out.
    if (!net->elimorder.is_subset(nodes) || !nodes.is_subset(net->elimorder)) return false;
    *out = copyoflist(net->elimorder);
    return true;
}

// A slot's order array, reserved for n nodes through the allocator that fails softly.
bool reserveslot(bndlist& order, int32_t n) {
    // On failure the slot is left as an empty list with no capacity, which the search's final
    // clean-up can still pass over. At least one pointer is asked for even when n is 0.
    order.items = static_cast<bnode**>(trynewmem_ut(sizeof(bnode*) * static_cast<size_t>(n > 0 ? n : 1)));
    order.count = 0;
    order.capacity = order.items ? n : 0;
    return order.items != nullptr;
}

}  // namespace

void SetUserBreakCheck_bn(bool (*check)()) { userbreakcheck = check ? check : CheckUserBreak_fc; }
bool UserBreak_bn() { return userbreakcheck(); }

// Falls back to a copy of the given order when no order can be made, so callers get a list they
// own either way. Fewer than two nodes leave nothing to choose.
bndlist FindElimOrder_bn(const bndlist& nodes, bool optimize) {
    if (nodes.count < 2) return copyoflist(nodes);
    bndlist order;
    if (optimize) {
        rept* fault = SearchElimOrder_bn(nodes, &order);
        if (fault && fault->severity >= ERROR_SEV && order.count != nodes.count) {
            order.freearray();
            return copyoflist(nodes);
        }
        return order;
    }
    double cost = 0.0;
    rept* fault = GreedyElimOrder_bn(nodes, &order, &cost, true);
    if (fault && fault->severity >= ERROR_SEV) {
        order.freearray();
        return copyoflist(nodes);
    }
    return order;
}

// Runs the greedy elimination to the end, until a fault, or until the user stops it. `*order` is
// written only on success and then belongs to the caller; on a fault `*cost` is 0.
rept* GreedyElimOrder_bn(const bndlist& nodes, bndlist* order, double* cost, bool showprogress) {
    wait_fc wait;
    wait_fc* progress = showprogress ? WaitF_fc(&wait, "Finding Elimination Order") : nullptr;
    greedyrun run(nodes);
    run.start(NewUniqueLabel_bn());
    rept* fault = nullptr;
    bool halted = false;
    double total = 0.0;
    const int32_t n = nodes.count;
    for (int32_t step = 0; step < n; ++step) {
        if (abortstate_ut == -2) {
            fault = NOMEMORY_SY(inferencereport::ElimOrderMemory, 0);
            break;
        }
        double wincost = 0.0;
        const int32_t at = run.pickwinner(&wincost);
        if (ASSERT_GIVES_UP_SY(at >= 0)) {
            fault = intfailure_sy;
            break;
        }
        run.eliminate(at, step);
        total += wincost;
        const bool stop = progress && WaitProgress_fc(progress, (step + 1.0) / n, -1.0);
        if (stop || UserBreak_bn()) {
            // A stop that comes with the last step is not a halt, since the order is complete by
            // then and its summed cost holds.
            halted = step + 1 < n;
            break;
        }
    }
    if (halted && !fault) {
        const int32_t placed = run.order.count;
        if (showprogress)
            showwarning_sy(WARNING_SY(inferencereport::ElimOrderHalted),
                           static_cast<int>(placed));
        // The unplaced nodes follow in their input order, without regard to cost or group.
        for (int32_t i = 0; i < run.remaining.count; ++i) run.order.add(run.remaining.items[i]);
        if (run.order.count != n) {
            ASSERT_FAILED_SY("elims.num() + leftbnds.num() == bnds.num()");
            fault = intfailure_sy;
        } else {
            // The running total covers only the placed nodes, so the completed order is costed
            // afresh. This call rebuilds and frees the fill lists and renumbers the positions, so
            // `run` cannot be continued after it.
            total = OrderTableSize_bn(run.order);
        }
    }
    freefilllists(nodes);
    if (progress) EndWait_fc(progress);
    if (fault) {
        run.order.freearray();
        *cost = 0.0;
        return fault;
    }
    *order = run.order;
    *cost = total;
    return nullptr;
}

// Keeps up to 40 candidate orders, moves one random node in a random one of them, and keeps the
// change only if the total table size falls. Stopping by the user is a normal end: the best order
// so far is returned.
rept* SearchElimOrder_bn(const bndlist& nodes, bndlist* order, int64_t* iterations) {
    if (iterations) *iterations = 0;
    if (abortstate_ut == USER_ABORT) return aborted_sy;
    const int32_t n = nodes.count;
    const double limit = iterationlimit(n);
    std::vector<candidate> slots;
    slots.reserve(MAX_CANDIDATES);
    bndlist best;
    double bestcost = std::numeric_limits<double>::max();
    bndlist scratch;
    rept* fault = nullptr;
    int64_t iteration = 0;
    while (true) {
        ++iteration;
        const int32_t count = static_cast<int32_t>(slots.size());
        // The first iteration makes a candidate; after that one is added when the count lags
        // behind the thousands of iterations. With one slot, iteration 1000 gives 1 < 1 and adds
        // nothing, while iteration 2000 gives 1 < 2 and adds the second.
        const bool makenew = count == 0 || (count < MAX_CANDIDATES && count < iteration / 1000);
        candidate cand;
        int32_t slot = -1;
        bool costknown = false;
        // Only the first candidate may come from the net's stored order, which arrives without a
        // cost; otherwise the greedy order is used, whose cost is already known.
        if (makenew && !(count == 0 && storedorder(nodes, &cand.order))) {
            fault = GreedyElimOrder_bn(nodes, &cand.order, &cand.cost, false);
            if (fault && fault->severity >= ERROR_SEV) break;
            fault = nullptr;
            costknown = true;
        } else if (!makenew) {
            slot = randint_ut(count);
            cand.order = copyoflist(slots[static_cast<size_t>(slot)].order);
            MoveNodeSegment_bn(&cand.order, randint_ut(n), 1, randint_ut(n), &scratch);
        }
        if (!costknown) cand.cost = OrderTableSize_bn(cand.order);

        candidate* stored = nullptr;
        if (cand.cost > 0.0 && makenew) {
            candidate& next = slots.emplace_back();
            if (!reserveslot(next.order, n)) {
                cand.order.freearray();
                fault = NOMEMORY_SY(inferencereport::ElimOrderSearchMemory, n * 4.0);
                break;
            }
            for (int32_t i = 0; i < n; ++i) next.order.add(cand.order.items[i]);
            next.cost = cand.cost;
            stored = &next;
        } else if (cand.cost > 0.0 && cand.cost < slots[static_cast<size_t>(slot)].cost) {
            // The swap gives the slot the better order and leaves its old array in `cand`, to be
            // freed below. `slot` is valid here, because a new candidate of positive cost took the
            // branch above and one of cost 0 fails the first test.
            std::swap(slots[static_cast<size_t>(slot)].order, cand.order);
            slots[static_cast<size_t>(slot)].cost = cand.cost;
            stored = &slots[static_cast<size_t>(slot)];
        }
        cand.order.freearray();
        if (stored && stored->cost < bestcost) {
            // `best` is a copy of its own, as the slots' orders are freed at the end.
            best.freearray();
            best = copyoflist(stored->order);
            bestcost = stored->cost;
            ReportOrderCost_bn(ScoreElimOrder_bn(best, true, true));
        }
        if (UserBreak_bn() || (limit >= 0 && static_cast<double>(iteration) >= limit)) break;
    }
    // The abort that ended the search is used up here, so that the success returned below is not
    // followed by the caller seeing a pending abort.
    if (abortstate_ut == USER_ABORT) abortstate_ut = 0;
    for (candidate& c : slots) c.order.freearray();
    scratch.freearray();
    if (iterations) *iterations = iteration;
    // Without a fault, the count differs when no candidate had a cost above 0 and `best` was never
    // filled.
    if (fault || best.count != n) {
        best.freearray();
        return fault ? fault : genfailure_sy;
    }
    *order = best;
    return nullptr;
}

// Adds up the table sizes of the cliques the order makes, leaving out those contained in an
// earlier one. It overwrites the nodes' positions, labels and scratch fields and frees their fill
// lists.
double OrderTableSize_bn(const bndlist& order) {
    const int64_t inorder = NewUniqueLabel_bn();
    for (int32_t i = 0; i < order.count; ++i) {
        bnode* node = order.items[i];
        node->elimposn = i;
        node->cliquescratch = 0;
        node->label = inorder;
    }
    copyneighbours(order, inorder, true);
    double sum = 0.0;
    bndlist later;
    for (int32_t i = 0; i < order.count; ++i) {
        bnode* s = order.items[i];
        // Filled from a serial-sorted list, `later` is sorted too, which the merge below needs to
        // carry the fill edges to the neighbours.
        later.clear();
        bnode* lowest = nullptr;
        for (int32_t k = 0; k < s->elimneighbors.count; ++k) {
            bnode* x = s->elimneighbors.items[k];
            if (x->elimposn <= i) continue;
            later.add(x);
            if (!lowest || x->elimposn < lowest->elimposn) lowest = x;
        }
        // Eliminating s leaves a clique of its later neighbours, and the first of them to go has
        // later.count - 1 others in it. The largest such number is kept for when its turn comes.
        if (lowest) lowest->cliquescratch = std::max(lowest->cliquescratch, later.count - 1);
        // With two states each, the chain A-B-C counts {A, B} and {B, C}, 4 + 4 = 8, and C adds
        // nothing as 0 < 0 fails. In a triangle, A counts 8 and leaves 1 on B, whose single later
        // neighbour gives 1 < 1, so B is not counted. A node without neighbours is counted by the
        // first test.
        if (s->elimneighbors.count <= 0 || s->cliquescratch < later.count) sum += configswith(later, s);
        // A node meets itself in the merge; positions above its own never count it.
        for (int32_t k = 0; k < later.count; ++k) UnionSorted_bn(later, &later.items[k]->elimneighbors);
    }
    later.freearray();
    freefilllists(order);
    return sum > MAX_NUM_CONFIGS_REAL ? MAX_NUM_CONFIGS_REAL : sum;
}

// Costs an order by building its actual cliques, and its join tree if asked, then discarding them.
// The score is 0 when the cardinality search or the ordering fails.
double ScoreElimOrder_bn(const bndlist& order, bool jointree, bool overhead) {
    FillInElimOrder_bn(order);
    double score = 0.0;
    if (!MaxCardinalitySearch_bn(order, true)) {
        bndlist ordered;
        if (OrderByIndex_bn(&ordered, order)) {
            cliquelist* cliques = BuildCliques_bn(ordered);
            if (jointree) BuildJoinTree_bn(cliques);
            score = SumCliqueSizes_bn(cliques, nullptr);
            // A flat charge per clique on top of the tables, so 10 cliques add 1200.
            if (overhead) score += 120.0 * cliques->count;
            DeleteCliqueList_bn(cliques);
        }
        ordered.freearray();
    }
    freefilllists(order);
    return score;
}

// `segdest` is where the segment starts in the result, counted among the other nodes. Moving one
// node from 0 to 2 in A B C D gives B C A D.
void MoveNodeSegment_bn(bndlist* order, int32_t segstart, int32_t seglen, int32_t segdest,
                        bndlist* scratch) {
    if (ASSERT_GIVES_UP_SY(segstart >= 0 && segdest >= 0 && seglen >= 0)) return;
    if (ASSERT_GIVES_UP_SY(segstart + seglen <= order->num())) return;
    if (ASSERT_GIVES_UP_SY(segdest + seglen <= order->num())) return;
    const int32_t n = order->count;
    scratch->clear();
    scratch->reserve(n);
    // The others in order, with the segment inserted once `segdest` of them are placed.
    int32_t placed = 0;
    bool inserted = false;
    // Runs one step past the last node so that a segment bound for the end, such as A to 3 in A B
    // C D, is still inserted.
    for (int32_t i = 0; i <= n; ++i) {
        if (!inserted && placed == segdest) {
            for (int32_t k = 0; k < seglen; ++k) scratch->add(order->items[segstart + k]);
            inserted = true;
        }
        if (i == n) break;
        if (i >= segstart && i < segstart + seglen) continue;
        scratch->add(order->items[i]);
        ++placed;
    }
    // The old array passes to `scratch`, where the next call can reuse it; the caller frees both.
    std::swap(*order, *scratch);
}

// Prints the estimate on one console line that is blanked first and ended with a carriage return,
// so the next report overwrites it. At 4 bytes a cell, a cost of 1,000,000 shows as 3906 KB.
void ReportOrderCost_bn(double cost, double secondsperstep) {
    ConsolePrintf_fc("%77s\rMax Required:", "");
    const double bytes = cost * 4.0;
    if (bytes < 1e7) ConsolePrintf_fc(" Memory = %d KB", static_cast<int>(bytes / 1024.0));
    else if (bytes < 1e11) ConsolePrintf_fc(" Memory = %.2f MB", bytes / 1048576.0);
    else ConsolePrintf_fc(" Memory = %g MB", bytes / 1048576.0);
    // Estimates under 2 ms are left out; the rest is shown in milliseconds, seconds or, from 3600
    // seconds up, hours.
    const double t = secondsperstep * cost * 80.0;
    if (t >= 0.002) {
        if (t < 1.0) ConsolePrintf_fc("   Time = %d ms", static_cast<int>(t * 1000.0));
        else if (t < 3600.0) ConsolePrintf_fc("   Time = %.2f sec (with sufficient RAM)", t);
        else ConsolePrintf_fc("   Time = %g hour (with sufficient RAM)", t / 3600.0);
    }
    ConsolePrintf_fc("    \r");
}
