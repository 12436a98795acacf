// The impossible-condition hunt. While it runs, each nature node whose CPT had a zero row
// holds a modified copy and its saved CPT waits in the hunt's record; every recompute
// refills the clique tables from the CPTs in place and propagates in the same order, so
// equal tables give bit-equal probabilities and the comparisons are exact. Every update
// here is AdvanceJuncStep_bn, so no hunt starts inside the hunt.
#include "Bn/inference/ImpossHunt.h"

#include <deque>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/ElimOrder.h"
#include "Bn/inference/InferenceReports.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/inference/Propagate.h"
#include "Bn/core/ConditionText.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/Potential.h"
#include "NetModel/TableLayout.h"
#include "NetModel/ViewServices.h"
#include "NetModel/ZeroRows.h"

namespace {

bool hunting = false;

// Marks a hunt as running for its whole extent.
struct HuntRuns {
    HuntRuns() { hunting = true; }
    ~HuntRuns() { hunting = false; }
    HuntRuns(const HuntRuns&) = delete;
    HuntRuns& operator=(const HuntRuns&) = delete;
};

bool iserror(const rept* report) {
    return report && report->severity >= ERROR_SEV;
}

// ---- CPTs swapped for the hunt ----

struct swappedcpt {
    bnode* node = nullptr;
    Potential saved;      // the node's own CPT while the node holds a copy
    bool restored = true; // the node holds its own CPT
    bool allowed = false; // among the nodes the hunt may name
};

// The CPTs the hunt has swapped. Whatever way the hunt ends, each saved CPT goes back, the
// copies are freed, and the net is left to refill its tables and renew its beliefs.
class SwappedCPTs {
  public:
    explicit SwappedCPTs(bnet* net) : net_(net) {}
    ~SwappedCPTs() { RestoreAll(); }
    SwappedCPTs(const SwappedCPTs&) = delete;
    SwappedCPTs& operator=(const SwappedCPTs&) = delete;

    swappedcpt& Add(bnode* node, bool allowed) {
        swappedcpt& entry = cpts_.emplace_back();
        entry.node = node;
        entry.allowed = allowed;
        return entry;
    }
    // The node gets a copy of its own CPT with every zero row uniform.
    void UseUniformCopy(swappedcpt& entry) {
        Potential& cpt = entry.node->rel.probs;
        Potential copy;
        copy.InitPotCopy(cpt);
        if (!copy.IsAllocated()) throwrept_sy(outofmem_sy);
        MakeZeroRowsUniform(copy);
        SwapPot(entry.saved, cpt);
        SwapPot(cpt, copy);
        entry.restored = false;
    }
    void Restore(swappedcpt& entry) {
        if (entry.restored) return;
        SwapPot(entry.node->rel.probs, entry.saved);
        entry.saved.FreePot();
        entry.restored = true;
        InvalidateCliqueTables_bn(net_);
        InvalidateBeliefs_bn(net_->nodes);
    }
    void RestoreAll() {
        for (swappedcpt& entry : cpts_) Restore(entry);
    }
    bool empty() const { return cpts_.empty(); }
    std::deque<swappedcpt>& entries() { return cpts_; }

  private:
    bnet* net_;
    std::deque<swappedcpt> cpts_;  // never moved: each entry stays where it was made
};

// ---- Recomputing ----

// The probability of the findings after an update: 0 when the findings are inconsistent
// with the model (the report has said so), the update's error thrown otherwise.
double probabilityafter(bnet* net, rept* report) {
    if (rept::hasflags(report, INCONSISTENT_FINDINGS_MASK)) {
        if (!report->IsPermanent()) deleterept_sy(report);
        return 0;
    }
    if (iserror(report)) throwrept_sy(report);
    return net->findingsprob;
}

// Tables refilled from the CPTs in place, propagated, and the probability of the findings.
double recompute(bnet* net) {
    if (UserBreak_bn()) throwrept_sy(aborted_sy);
    InvalidateCliqueTables_bn(net);
    if (rept* fault = CompileJunctionTree_bn(net, false, true, false); iserror(fault)) throwrept_sy(fault);
    return probabilityafter(net, AdvanceJuncStep_bn(net, false, false, true));
}

bool amongnodes(const bnode* node, const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i)
        if (nodes.items[i] == node) return true;
    return false;
}

// Step 2: each nature node whose CPT has a zero row takes a uniform copy.
void swapzerorows(bnet* net, const bndlist& allowed, SwappedCPTs& swaps) {
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        if (node->kind != NATURE_NODE) continue;
        rel& relation = node->rel;
        if (!relation.probscurrent && relation.probs.IsAllocated()) relation.MakeProbsCurrent();
        if (relation.probs.nodes.count < 1 || !HasZeroRow(relation.probs)) continue;
        swaps.UseUniformCopy(swaps.Add(node, amongnodes(node, allowed)));
    }
}

// Step 5: the first allowed node whose own CPT, put back, changes the probability.
swappedcpt* findculprit(bnet* net, SwappedCPTs& swaps, double uniformprob) {
    for (swappedcpt& entry : swaps.entries()) {
        if (!entry.allowed) continue;
        swaps.Restore(entry);
        if (recompute(net) != uniformprob) return &entry;
    }
    return nullptr;
}

// A view of all the CPT's nodes but the last: the parents a row's configuration runs over.
bndlist rowparents(const Potential& cpt) {
    bndlist parents;
    parents.items = cpt.nodes.items;
    parents.count = parents.capacity = cpt.nodes.count - 1;
    return parents;
}

// Step 7: from the first configuration on, the zero rows of the culprit's own CPT are
// zeroed again in its uniform copy one by one (those before stay zero) until the
// probability changes. False when no row does.
bool findcondition(bnet* net, SwappedCPTs& swaps, swappedcpt& culprit, double uniformprob,
                   std::vector<intstate>& config) {
    swaps.UseUniformCopy(culprit);
    const bndlist parents = rowparents(culprit.saved);
    config.assign(static_cast<size_t>(parents.count > 0 ? parents.count : 1), 0);
    while (FindZeroRowFrom(culprit.saved, config.data())) {
        ZeroRowAt(culprit.node->rel.probs, config.data());
        if (recompute(net) != uniformprob) return true;
        if (NextConfig_bn(config.data(), parents)) return false;
    }
    return false;
}

void reportcondition(bnode* node, const intstate* config) {
    ViewServices_bn().ImpossibleConditionFound_vn(node, config);
    CharBuf condition;
    ConditionText_bn(config, node, &condition);
    showerror_sy(ERROR_SY(inferencereport::ImpossibleIsPossible),
                 node->var.name ? node->var.name : "", condition.c_str());
}

void hunt(const bndlist& allowed, bnet* net) {
    if (iserror(CompileJunctionTree_bn(net, false, true, false))) return;
    const double findingsprob = probabilityafter(net, AdvanceJuncStep_bn(net, false, false, true));
    SwappedCPTs swaps(net);
    swapzerorows(net, allowed, swaps);
    if (swaps.empty()) return;
    const double uniformprob = recompute(net);
    if (uniformprob == findingsprob) {
        notice_sy(NOTICE_SY(inferencereport::NoWrongIndicators));
    } else if (swappedcpt* culprit = findculprit(net, swaps, uniformprob)) {
        std::vector<intstate> config;
        const bool found = findcondition(net, swaps, *culprit, uniformprob, config);
        swaps.Restore(*culprit);
        if (found) reportcondition(culprit->node, config.data());
    } else {
        showerror_sy(ERROR_SY(inferencereport::WrongIndicatorsElsewhere));
    }
    swaps.RestoreAll();
    AdvanceJuncStep_bn(net, true, false, true);
}

}  // namespace

void FindImpossErrors_bn(const bndlist& nodes, bnet* net) {
    ASSERT_OR_RETURN_SY(net);
    if (hunting) return;
    HuntRuns running;
    try {
        hunt(nodes, net);
    } catch (rept*) {
        // The failing operation has reported; the saved CPTs are back.
    }
}

void FindImpossErrorsInNet_bn(bnet* net) {
    ASSERT_OR_RETURN_SY(net);
    FindImpossErrors_bn(net->nodes, net);
}

void FindImpossErrorsInNodes_bn(const bndlist& nodes) {
    if (nodes.count <= 0 || !nodes.items[0]) return;
    FindImpossErrors_bn(nodes, nodes.items[0]->innet);
}
