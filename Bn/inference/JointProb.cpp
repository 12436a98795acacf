// Joint probabilities: the clique road with the net's cache, and the chain rule. The cache
// (`jointprobs` over `jointnodes`) holds a table only between its fill and the next
// completed update or lowering of the compile level, so a table there was read from the
// current beliefs; its cells are normalised to total 1 with factor 1.
#include "Bn/inference/JointProb.h"

#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/evidence/AutoUpdateOff.h"
#include "Bn/evidence/Findings.h"
#include "Bn/evidence/KeptFindings.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/CliqueTables.h"
#include "Bn/inference/InferenceReports.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/JuncTree.h"
#include "Bn/inference/MPEModeAs.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

namespace {

constexpr double IMPOSS_ANSWER = IMPOSS_FLT;

bool iserror(const rept* report) {
    return report && report->severity >= ERROR_SEV;
}

bool inconsistent(const rept* report) {
    return rept::hasflags(report, INCONSISTENT_FINDINGS_MASK);
}

// ---- The clique road ----

bool cachehit(bnet* net, const bndlist& nodes) {
    return net->jointprobs.IsAllocated() && NetBeliefsCurrent_bn(net) && SameNodes_bn(net->jointnodes, nodes);
}

double cachedanswer(const bnet* net, const intstate* states) {
    const Potential& cache = net->jointprobs;
    const float cell = cache.table[cache.PotConfigIndex(states)];
    return cell == UNDEF_FLT ? UNDEF_FLT : cell * cache.factor;
}

// The cache becomes the clique's joint summed onto the list. A node with a state finding is
// cut out of the clique's table: all its mass goes to its finding's state. False when the
// cache's table can't be had.
bool fillcache(bnet* net, clique* cliq, const bndlist& nodes) {
    Potential& cache = net->jointprobs;
    cache.FreePot();
    net->jointnodes.freearray();
    cache.InitPotOverNodes(nodes);
    cache.AllocPotTable();
    if (!cache.IsAllocated()) return false;
    for (int32_t i = 0; i < nodes.count; ++i)
        if (IsInstantiated_bn(nodes.items[i])) nodes.items[i]->state39 = nodes.items[i]->calcval.state;
    std::memset(cache.table, 0, sizeof(float) * static_cast<size_t>(cache.size));
    TableScope_bn scope;
    DropCliqueInstantiated_bn(cliq, cliq->probs);
    WriteOnes_bn(cliq);
    cache.SumOutPot(cliq->probs, nullptr);
    // The clique's factor is a common scale that the normalisation takes out anyway; the
    // cells alone stay near 1 where cell x factor could underflow.
    cache.factor = 1.0;
    cache.NormalizePot();
    net->jointnodes.copy(nodes);
    return true;
}

// The beliefs brought up to date with the MPE mode off, the cache filled from the clique
// and the answer read, all before the mode comes back (whose update drops the cache).
double answerfromclique(bnet* net, clique* cliq, const bndlist& nodes, const intstate* states) {
    MPEModeAs_bn mode(net, false);
    rept* report = UpdateBeliefs_bn(net, false, false, true);
    if (inconsistent(report)) return IMPOSS_ANSWER;
    if (iserror(report)) return UNDEF_DBL;
    if (!fillcache(net, cliq, nodes)) return GetJointProbByFindings_bn(nodes, states);
    return cachedanswer(net, states);
}

// ---- The chain rule ----

rept* enterstates(const bndlist& nodes, const intstate* states) {
    for (int32_t i = 0; i < nodes.count; ++i)
        if (rept* report = EnterStateFinding_bn(nodes.items[i], states[i], true); iserror(report)) return report;
    return nullptr;
}

// With the current findings of probability `prior`, the configuration entered as findings
// and the probability of all of them compared.
double chainrule(bnet* net, const bndlist& nodes, const intstate* states, double prior) {
    KeptFindings_bn kept(net);
    // A state added over a likelihood keeps what the likelihood gave it as its weight.
    rept* report = enterstates(nodes, states);
    // A state entered over a likelihood without zeros is multiplied into the propagated
    // tables, over the likelihood it replaces; a refill reads only the findings as they now
    // stand, whatever the entries did to the tables.
    InvalidateCliqueTables_bn(net);
    if (!iserror(report)) report = UpdateBeliefs_bn(net, false, false, true);
    if (inconsistent(report)) {
        if (!report->IsPermanent()) deleterept_sy(report);
        return 0;
    }
    if (iserror(report)) return UNDEF_DBL;
    return net->findingsprob / prior;
}

}  // namespace

double GetJointProbCore_bn(const bndlist& nodes, const intstate* states) {
    if (nodes.count == 0) return 1.0;
    bnet* net = nodes.items[0]->innet;
    ASSERT_OR_RETURN_SY(net, UNDEF_DBL);
    if (cachehit(net, nodes)) return cachedanswer(net, states);
    if (net->JuncStep == NOT_COMPILED_JS) {
        showerror_sy(ERROR_SY(inferencereport::JointNotCompiled),
                     net->name ? net->name : "");
        return UNDEF_DBL;
    }
    clique* cliq = SmallestCliqueWith_bn(nodes, NetCliques_bn(net));
    if (!cliq) return GetJointProbByFindings_bn(nodes, states);
    return answerfromclique(net, cliq, nodes, states);
}

double GetJointProbByFindings_bn(const bndlist& nodes, const intstate* states) {
    if (nodes.count == 0) return 1.0;
    bnet* net = nodes.items[0]->innet;
    ASSERT_OR_RETURN_SY(net, UNDEF_DBL);
    AutoUpdateOff_bn autoupdate(net);
    MPEModeAs_bn mode(net, false);
    rept* report = UpdateBeliefs_bn(net, false, false, true);
    if (inconsistent(report)) return IMPOSS_ANSWER;
    if (iserror(report)) return UNDEF_DBL;
    const double prior = net->findingsprob;
    if (prior == 0) return IMPOSS_ANSWER;
    return chainrule(net, nodes, states, prior);
}

