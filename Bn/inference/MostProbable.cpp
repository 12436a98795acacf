// The most probable configuration and its report. Max-marginals in MPE mode are scaled to
// largest 1, so a node's most probable states are those at (nearly) 1; where two tie, only
// entering one of them as a finding tells which configuration goes with the others' states.
#include "Bn/inference/MostProbable.h"

#include "Basic/Error.h"
#include "Basic/Product.h"
#include "Basic/Sort.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/TableOps.h"
#include "Bn/evidence/AutoUpdateOff.h"
#include "Bn/evidence/Findings.h"
#include "Bn/evidence/KeptFindings.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/ElimOrder.h"
#include "Bn/inference/InferenceReports.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/MPEModeAs.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Messages.h"

namespace {

// Two values this close (relative) are one best value.
constexpr double TIE_FRACTION = 2e-6;
// A max-marginal at least this (1 - 2^-20) counts as a most probable state in the report.
constexpr double REPORTED_STATE_LEAST = 0.99999905;

bool iserror(const rept* report) {
    return report && report->severity >= ERROR_SEV;
}

bool hasbeliefs(const bnode* node) {
    return node->kind == NATURE_NODE;
}

// A node without beliefs: its finding's state, or none.
intstate statewithoutbeliefs(const bnode* node) {
    return node->finding.state >= 0 ? node->finding.state : UNDEF_STATE;
}

// Each node's best state from its beliefs; the index of the first node whose best two
// tie, -1 when none does, -2 when a node has no beliefs to read.
int32_t beststates(const bndlist& nodes, intstate* states) {
    int32_t firsttie = -1;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        if (!hasbeliefs(node)) {
            states[i] = statewithoutbeliefs(node);
            continue;
        }
        if (!node->belief) return -2;
        intstate second = UNDEF_STATE;
        if (BestStateOf_bn(node->belief, node->var.numstates, &states[i], &second) && firsttie < 0) firsttie = i;
    }
    return firsttie;
}

// One node at a time, its best state from its current beliefs is entered as its finding;
// after a node whose best two tied the beliefs are updated before the next. The findings
// and the automatic-update flag come back whatever happens.
bool breakties(bnet* net, const bndlist& nodes, intstate* states) {
    AutoUpdateOff_bn autoupdate(net);
    KeptFindings_bn kept(net);
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (!hasbeliefs(node)) {
            states[i] = statewithoutbeliefs(node);
            continue;
        }
        if (UserBreak_bn() || !node->belief) return false;
        intstate second = UNDEF_STATE;
        const bool tie = BestStateOf_bn(node->belief, node->var.numstates, &states[i], &second);
        if (iserror(EnterStateFinding_bn(node, states[i], false))) return false;
        if (tie && iserror(UpdateBeliefs_bn(net, true, false, true))) return false;
    }
    return true;
}

}  // namespace

bool MostProbableStates_bn(const bndlist& nodes, intstate* states) {
    if (nodes.count <= 0) return true;
    bnet* net = nodes.items[0] ? nodes.items[0]->innet : nullptr;
    if (!net || !SameNodes_bn(nodes, net->nodes)) {
        showerror_sy(ERROR_SY(inferencereport::MostProbableNodeList),
                     PRODUCT_NAME_pz);
        return false;
    }
    MPEModeAs_bn mode(net, true);
    if (!net->mpemode) return false;  // refused: the net has decision nodes
    if (net->JuncStep == NOT_COMPILED_JS && iserror(CompileJunctionTree_bn(net, false, true, false))) return false;
    if (iserror(UpdateBeliefs_bn(net, true, false, true))) return false;
    const int32_t firsttie = beststates(nodes, states);
    if (firsttie == -2) return false;
    return firsttie < 0 || breakties(net, nodes, states);
}

bool BestStateOf_bn(const float* values, int32_t n, intstate* best, intstate* second) {
    *best = 0;
    *second = UNDEF_STATE;
    if (n < 2) return false;
    for (int32_t i = 1; i < n; ++i)
        if (values[i] > values[*best]) *best = i;
    for (int32_t i = 0; i < n; ++i)
        if (i != *best && (*second < 0 || values[i] > values[*second])) *second = i;
    return nearlyequal_ut(values[*second], values[*best], TIE_FRACTION);
}

namespace {

// The node's first state at the report's threshold (its state39 becomes it), and whether
// a second one is; false when it has none.
bool reportedstate(bnode* node, bool* tied) {
    intstate found = UNDEF_STATE;
    for (intstate s = 0; node->belief && s < node->var.numstates; ++s) {
        if (node->belief[s] < REPORTED_STATE_LEAST) continue;
        if (found >= 0) *tied = true;
        else found = s;
    }
    if (found < 0) return false;
    node->state39 = found;
    return true;
}

}  // namespace

void ReportMostProbableConfig_bn(bnet* net) {
    // Only nature nodes have beliefs to read and CPT entries in the configuration's product.
    bndlist configured;
    int32_t numtied = 0;
    bool complete = true;
    for (int32_t i = 0; i < net->nodes.count && complete; ++i) {
        bnode* node = net->nodes.items[i];
        if (!hasbeliefs(node)) continue;
        bool tied = false;
        complete = reportedstate(node, &tied);
        numtied += tied ? 1 : 0;
        configured.add(node);
    }
    if (complete && numtied >= 2) {
        ConsolePrintf_fc("Multiple configurations are possible (add artificial \"findings\" to break ties).\n");
    } else if (complete) {
        const double prob = ProbOfConfig_bn(configured);
        if (prob == IMPOSS_FLT)
            ConsolePrintf_fc("The most probable configuration is one for which an \"impossible\" (x) probability "
                             "was declared.\n");
        else if (prob == UNDEF_FLT)
            ConsolePrintf_fc("The most probable configuration is one for which not all probabilities were "
                             "defined.\n");
        else
            ConsolePrintf_fc("The probability of the most probable configuration is %g %%.\n", prob * 100);
    }
    configured.freearray();
}
