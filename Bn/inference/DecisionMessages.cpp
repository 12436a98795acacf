// Decision-net messages: order-respecting marginalisation of a clique onto a sepset, the
// utility message sent beside each probability message, and the expected utilities and
// policy of a decision node read from its home clique. Members are eliminated in `membs`
// order (elimination position), which for decision nets respects the information order;
// the net's work potentials and int buffer hold every intermediate table.
#include "Bn/inference/DecisionMessages.h"

#include <initializer_list>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/inference/InferenceReports.h"
#include "NetModel/TableWalks.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/CliqueTables.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"

namespace {

// Relative difference below which a utility message cell counts as unchanged.
constexpr double UTILITY_TOL = 1e-6;

// Work potentials of the net: two ping-pong tables for marginalising, the product of
// probabilities and utilities for a utility message, and two more for expected utilities.
enum { PING = 0, PONG = 1, PRODUCT = 2, EU_P = 3, EU_PU = 4 };

bool isdecision(const bnode* node) {
    return node->kind == DECISION_NODE;
}

// The work potential over `nodes` (as large as a clique's table), keeping its block when it
// is large enough.
bool fitwork(Potential& pot, const bndlist& nodes) {
    pot.ReshapePot(nodes, MAX_POT_CELLS);
    return pot.IsAllocated();
}

// `into` over the nodes of `from` without those stamped with `label`; its block is kept
// when large enough.
bool fitwithout(Potential& into, const Potential& from, int64_t label) {
    into.nodes.clear();
    for (int32_t i = 0; i < from.nodes.count; ++i)
        if (from.nodes.items[i]->label != label) into.nodes.add(from.nodes.items[i]);
    return fitwork(into, into.nodes);
}

rept* nomemory(const ReportDef& refused, const bndlist& membs) {
    return nomemory_sy(refused.num, 4 * FreeStateSpaceSize(membs), "%s", refused.text);
}

// Eliminates one batch from `source` into `into`, whose list lacks the batch.
void eliminate(Potential& into, const Potential& source, bool decisions, double numconfigs,
               bool utilitymode) {
    if (decisions && utilitymode) {
        into.MaxOutPot(source, nullptr);
        return;
    }
    into.SumOutPot(source, nullptr);
    if (decisions && numconfigs > 0) into.ScalePot(1 / numconfigs);
}
}  // namespace

rept* MarginalizeToSepset_bn(bnet* net, clique* cliq, const Potential& source, clique* sepset,
                             Potential& target, bool utilitymode) {
    DropInstantiatedNodes(cliq->probs);
    const bndlist& free = cliq->probs.nodes;
    if (free.count == 0) {
        const float cell = source.table[0];
        target.FillPot(cell == UNDEF_FLT ? cell : static_cast<float>(cell * source.factor));
        return nullptr;
    }
    if (free.count == sepset->probs.nodes.count) {
        target.CopyFromPot(source, nullptr);
        return nullptr;
    }
    if (ASSERT_GIVES_UP_SY(free.count > sepset->probs.nodes.count)) return intfailure_sy;
    Potential* work[2] = {&net->workpots[PING], &net->workpots[PONG]};
    if (!fitwork(*work[0], free) || !fitwork(*work[1], free)) return nomemory(inferencereport::CliqueUpdatingMemory, cliq->membs);

    const int64_t insepset = NewUniqueLabel_bn();
    for (int32_t i = 0; i < sepset->membs.count; ++i)
        sepset->membs.items[i]->label = insepset;
    const Potential* current = &source;
    int32_t remaining = free.count;
    int32_t next = 0;
    const bndlist& membs = cliq->membs;
    for (int32_t i = 0; i < membs.count;) {
        bnode* node = membs.items[i];
        if (node->label == insepset || IsInstantiated_bn(node)) {
            ++i;
            continue;
        }
        // One batch: the run of walked members of the same kind.
        const bool decisions = isdecision(node);
        const int64_t batch = NewUniqueLabel_bn();
        double numconfigs = 1;
        for (; i < membs.count; ++i) {
            bnode* member = membs.items[i];
            if (member->label == insepset || IsInstantiated_bn(member)) continue;
            if (isdecision(member) != decisions) break;
            member->label = batch;
            numconfigs *= member->var.numstates > 0 ? member->var.numstates : 1;
            --remaining;
        }
        if (ASSERT_GIVES_UP_SY(remaining >= sepset->probs.nodes.count)) return intfailure_sy;
        Potential* into = work[next];
        if (remaining == sepset->probs.nodes.count) {
            into = &target;
        } else if (!fitwithout(*into, *current, batch)) {
            return nomemory(inferencereport::CliqueUpdatingMemory, cliq->membs);
        }
        eliminate(*into, *current, decisions, numconfigs, utilitymode);
        current = into;
        next = 1 - next;
        if (into == &target) break;
    }
    return nullptr;
}

rept* SendUtilityMessage(bnet* net, clique* cliq, clique* neighbour, clique* sepset) {
    Potential& neighbourutils = neighbour->utils;
    Potential& message = sepset->utils;
    Potential& difference = sepset->scratchutils;
    for (Potential* pot : {&neighbourutils, &message})
        if (!pot->IsAllocated()) {
            pot->AllocPotTable(MAX_POT_CELLS);
            if (pot->IsAllocated()) pot->FillPot(0);
        }
    difference.AllocPotTable(MAX_POT_CELLS);
    Potential& product = net->workpots[PRODUCT];
    if (!neighbourutils.IsAllocated() || !message.IsAllocated() || !difference.IsAllocated() ||
        !fitwork(product, cliq->probs.nodes))
        return outofmem_sy;
    if (DropInstantiatedNodes(message) == -2 || DropInstantiatedNodes(difference) == -2 ||
        DropInstantiatedNodes(neighbourutils) == -2 || DropInstantiatedNodes(cliq->utils) == -2)
        return outofmem_sy;
    product.PotProduct(cliq->probs, cliq->utils);
    if (MarginalizeToSepset_bn(net, cliq, product, sepset, difference, true)) return outofmem_sy;
    // Expected utility per sepset configuration; a configuration of probability 0 gets 0.
    difference.DividePot(sepset->scratch);
    difference.SubtractPot(message, UTILITY_TOL);
    message.AddPot(difference);
    neighbourutils.AddPot(difference);
    return nullptr;
}

namespace {

// The two streams of an expected-utility computation, each a pair of ping-pong tables.
struct eustreams {
    Potential* p[2];
    Potential* pu[2];
    int cur = 0;

    Potential& P() { return *p[cur]; }
    Potential& PU() { return *pu[cur]; }
};

// Removes one node from both streams: summed out of P (then divided by `divisor`) and
// summed or maximised out of PU.
bool removenode(eustreams& s, bnode* node, bool maxutility, double divisor) {
    const int64_t label = NewUniqueLabel_bn();
    node->label = label;
    Potential& nextp = *s.p[1 - s.cur];
    Potential& nextpu = *s.pu[1 - s.cur];
    if (!fitwithout(nextp, s.P(), label) || !fitwithout(nextpu, s.PU(), label)) return false;
    nextp.SumOutPot(s.P(), nullptr);
    if (divisor > 1) nextp.ScalePot(1 / divisor);
    if (maxutility)
        nextpu.MaxOutPot(s.PU(), nullptr);
    else
        nextpu.SumOutPot(s.PU(), nullptr);
    s.cur = 1 - s.cur;
    return true;
}

// The decision's parents are exactly the members after it in its home clique, which is
// what the policy's layout assumes; undoing the compile's parent change breaks that.
bool parentsfollow(const clique* home, const bnode* decision) {
    const int64_t label = NewUniqueLabel_bn();
    int32_t numafter = 0;
    bool after = false;
    for (int32_t i = 0; i < home->membs.count; ++i) {
        bnode* member = home->membs.items[i];
        if (after) {
            member->label = label;
            ++numafter;
        }
        if (member == decision) after = true;
    }
    if (numafter != decision->preds.count) return false;
    for (int32_t i = 0; i < decision->preds.count; ++i)
        if (decision->preds.items[i]->label != label) return false;
    return !decision->preds.has_repeats();
}

// The best state of the decision for every configuration of the members after it, into
// its policy table when the layouts agree.
void writepolicy(bnet* net, eustreams& s, clique* home, bnode* decision) {
    const Potential& pu = s.PU();
    if (ASSERT_GIVES_UP_SY(pu.nodes.count > 0 && pu.nodes.items[0] == decision)) return;
    bndlist after;
    after.items = pu.nodes.items + 1;
    after.count = after.capacity = pu.nodes.count - 1;
    MaxOutTable_bn(pu.table, pu.nodes, nullptr, after, net->workints);
    intstate* policy = decision->rel.functable;
    if (!policy || policy == NADDR || !parentsfollow(home, decision)) return;
    ReorderTable_bn(net->workints, after, policy, decision->preds, nullptr, sizeof(intstate));
}

bool fitints(bnet* net, double count) {
    const size_t bytes = sizeof(int32_t) * static_cast<size_t>(count > 1 ? count : 1);
    if (net->workints && blocksize_ut(net->workints) >= bytes) return true;
    freemem_ut(net->workints);
    net->workints = static_cast<int32_t*>(trynewmem_ut(bytes));
    return net->workints != nullptr;
}

void fillvector(float* vector, int32_t n, float value) {
    for (int32_t i = 0; i < n; ++i)
        vector[i] = value;
}
}  // namespace

rept* ExpectedUtilsFromClique_bn(bnet* net, clique* home, bnode* decision) {
    const int32_t n = decision->var.numstates;
    if (!decision->exputils) decision->exputils = newarray_ut<float>(static_cast<size_t>(n > 0 ? n : 1));
    DropInstantiatedNodes(home->probs);
    DropInstantiatedNodes(home->utils);
    const bndlist& free = home->probs.nodes;
    eustreams s;
    s.p[0] = &net->workpots[EU_P];
    s.p[1] = &net->workpots[PING];
    s.pu[0] = &net->workpots[EU_PU];
    s.pu[1] = &net->workpots[PONG];
    const double cells = FreeStateSpaceSize(home->membs);
    if (!fitwork(s.P(), free) || !fitwork(s.PU(), free) || !fitints(net, cells))
        return NOMEMORY_SY(inferencereport::DecisionUpdatingMemory, 4 * cells);
    s.P().CopyFromPot(home->probs, nullptr);
    if (home->utils.IsAllocated() && home->utils.nodes.count == free.count)
        s.PU().PotProduct(home->probs, home->utils);
    else
        s.PU().FillPot(0);

    bool reached = false;
    for (int32_t i = 0; i < home->membs.count; ++i) {
        bnode* member = home->membs.items[i];
        if (member == decision) {
            reached = true;
            if (!IsInstantiated_bn(member)) writepolicy(net, s, home, decision);
            continue;
        }
        if (IsInstantiated_bn(member)) continue;
        bool removed = true;
        if (!isdecision(member)) {
            removed = removenode(s, member, false, 1);
        } else if (!reached) {
            removed = removenode(s, member, true, member->var.numstates);
        } else {
            // The decision depends on an earlier decision not yet made.
            fillvector(decision->exputils, n, UNDEF_FLT);
            return nullptr;
        }
        if (!removed) return NOMEMORY_SY(inferencereport::DecisionUpdatingMemory, 4 * cells);
    }

    const Potential& p = s.P();
    const Potential& pu = s.PU();
    if (IsInstantiated_bn(decision)) {
        if (ASSERT_GIVES_UP_SY(p.nodes.count == 0 && pu.nodes.count == 0)) return intfailure_sy;
        fillvector(decision->exputils, n, 0);
        const double prob = p.table[0] * p.factor;
        decision->exputils[decision->calcval.state] =
            prob != 0 ? static_cast<float>(pu.table[0] * pu.factor / prob) : 0.0f;
        return nullptr;
    }
    if (ASSERT_GIVES_UP_SY(pu.nodes.count == 1 && pu.nodes.items[0] == decision))
        return intfailure_sy;
    for (int32_t i = 0; i < n; ++i) {
        const double prob = p.table[i] * p.factor;
        decision->exputils[i] = prob != 0 ? static_cast<float>(pu.table[i] * pu.factor / prob) : 0.0f;
    }
    return nullptr;
}
