// Finding operations the programming interface, the editor and the case tools share: the
// finding's code, retracting a list of nodes' findings as one undoable command, the
// negative finding, and a node's calculated state or value.

#include "Bn/evidence/FindingOps.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/evidence/AutoUpdateOff.h"
#include "Bn/evidence/FindingReports.h"
#include "Bn/evidence/Findings.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/equations/CalcValue.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/EquationServices.h"

namespace {

const char* nodename(const bnode* node) { return node->var.name ? node->var.name : ""; }

bool islikelihoodonly(const Value& finding) {
    return finding.state == UNDEF_STATE && realblock_ut(finding.likelihood);
}

}  // namespace

// A state finding is its own code; otherwise the likelihood's shape decides. {0, 1, 0} has one
// non-zero entry and gives state 1, {0, 0.5, 0.5} is a negative finding, {1, 1, 1} says nothing
// and counts as no finding, and {0.2, 0.8} is a general likelihood. Several zeros still make a
// negative finding as long as the remaining entries, two or more, are equal.
int32_t FindingCode_bn(const bnode* node) {
    const Value& finding = node->finding;
    if (finding.state >= 0) return finding.state;
    if (!islikelihoodonly(finding)) return NO_FINDING_bn;
    const float* likelihood = finding.likelihood;
    bool zero = false, several = false;
    int32_t first = -1;
    for (int32_t i = 0; i < node->var.numstates; ++i) {
        if (likelihood[i] == 0) {
            zero = true;
        } else if (first < 0) {
            first = i;
        } else if (likelihood[i] != likelihood[first]) {
            // Two different non-zero values settle the answer, whatever follows.
            return LIKELIHOOD_FINDING_bn;
        } else {
            several = true;
        }
    }
    if (several) return zero ? NEGATIVE_FINDING_bn : NO_FINDING_bn;
    return first;
}

void EndCaseRun_bn(bnet* net, const bndlist& columns) {
    for (int32_t i = 0; i < columns.num(); ++i) {
        bnode* node = columns.nth(i);
        if (!node) continue;
        node->finding.value = UNDEF_DBL;
        node->finding.state = UNDEF_STATE;
        if (node->finding.likelihood) freemem_ut(node->finding.likelihood);
        // Cleared because the record stays in use, and a later free must not meet the released
        // vector.
        node->finding.likelihood = nullptr;
        node->finding.weight = 1.0;
    }
    // The findings were wiped directly in the records, so the tables and beliefs computed from
    // them are marked out of date here. All nodes of the net are marked, not only the columns,
    // since a finding can change beliefs elsewhere.
    InvalidateCliqueTables_bn(net);
    for (int32_t i = 0; i < net->nodes.num(); ++i) net->nodes.nth(i)->beliefvalid = false;
}

void RetractListFindings_bn(const bndlist& list) {
    if (list.empty()) return;
    // The net is taken from the first entry, which must therefore be a node; the other entries may
    // be NULL.
    bnet* net = list[0]->innet;
    if (ASSERT_GIVES_UP_SY(net)) return;
    undorec* compound = BeginCompoundUndo_bn(net, REMOVE_FINDINGS_CMD_bn);
    EndCompoundUndoGuard_bn endcompound(&compound);
    // Recorded before the position is overwritten on the next line, so that undo can bring the old
    // one back.
    if (compound) RecordCasePositionUndo_bn(net, REMOVE_FINDINGS_CMD_bn);
    net->caseposn = -2;
    {
        // The inner scope ends before the update below, so the net's own setting is back in place
        // when beliefs are brought up to date once for the whole list.
        AutoUpdateOff_bn off(net);
        for (int32_t i = 0; i < list.num(); ++i)
            if (list[i] && list[i]->kind != CONSTANT_NODE) ClearNodeFindings_bn(list[i]);
    }
    InferenceServices_bn().AutoUpdateBeliefs_bn(net, net->autoupdatemode);
    EndCompoundUndo_bn(compound);
    // The guard watches this pointer; clearing it after the normal close keeps the guard from
    // closing the command again.
    compound = nullptr;
}

void EnterNegativeFinding_bn(bnode* node, intstate state) {
    const int32_t n = node->var.numstates;
    // Ruling out the only state would leave the node with no possible state.
    if (n == 1) {
        showerror_sy(ERROR_SY(findingreport::NegativeOfOneState),
                     nodename(node));
        return;
    }
    // A state out of range reaches here only unchecked: the entry refuses it as a state.
    if (state < 0 || state >= n) {
        EnterStateFinding_bn(node, state, true);
        return;
    }
    float* likelihood = newarray_ut<float>(static_cast<size_t>(n));
    AllButOneVector_bn(likelihood, state, n);
    // The vector is handed over and not freed here, unlike in EnterCaseFindings_bn, which keeps
    // its own and enters a copy.
    EnterLikelihoodFinding_bn(node, likelihood, true);
}

intstate CalcState_bn(bnode* node) {
    if (ASSERT_GIVES_UP_SY(node->var.ActsDiscrete())) return UNDEF_STATE;
    // The equation context must be filled for this net before the calculation. The result is left
    // in the node's calculated value, so it replaces whatever CopyFindingsToScratch_bn or
    // PutValuesInNodes stored there.
    FillEqnContext_bn(node->innet);
    CalcNodeValue_bn(node);
    return node->calcval.state;
}

double CalcValue_bn(bnode* node) {
    // Tests for a real value where CalcState_bn tests for discrete behaviour; a node that fails
    // gives UNDEF_DBL without being calculated.
    if (ASSERT_GIVES_UP_SY(node->var.ProvidesRealVal())) return UNDEF_DBL;
    FillEqnContext_bn(node->innet);
    CalcNodeValue_bn(node);
    return node->calcval.value;
}
