// The programming interface's finding functions over the single-node entries, which they
// call in add mode. Results lent to the caller are the node's
// own vector or shared read-only vectors.
#include "Bn/api/FindingsApi.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/api/ApiReports.h"
#include "Bn/evidence/AutoUpdateOff.h"
#include "Bn/evidence/FindingOps.h"
#include "Bn/evidence/Findings.h"
#include "Bn/api/Getters.h"
#include "Bn/io/LinkForwarding.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/equations/CalcValue.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/EquationServices.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/NetChecks.h"

namespace {

// Below QuickCheck the entry itself refuses a state out of range, with its own report.
bool checkstate(const bnode* node, intstate state) {
    return !checkingat_pz(QuickCheck) || CheckStatePassed_pz(state, node);
}

// A node without a name gives an empty string, so the reports never format a NULL pointer.
const char* nodename(const bnode* node) { return node->var.name ? node->var.name : ""; }

// A node of a link environment stands for the running application's node of its name.
bool islinked(const bnode* node) { return node->innet && node->innet->env && node->innet->env->isappl; }

// A refusal of a node that lacks states or levels, at QuickCheck and above.
bool refuse(bool lacking, const ReportDef& refusal, const bnode* node) {
    // True means the call may go on. Below QuickCheck that holds even for a node that lacks what
    // is asked for, so use this only where the work that follows can bear it. Functions that
    // cannot bear it make their own test and return false at every level.
    if (!lacking || !checkingat_pz(QuickCheck)) return true;
    showerror_sy(refusal.num, refusal.text, nodename(node));
    return false;
}

bool hasstates(const bnode* node) { return node->var.numstates > 0; }
// True for a continuous node, and for a discrete one whose levels pointer is not NULL. A marker
// address counts as levels here, so this does not show that the levels can be read.
bool hasrealvalue(const bnode* node) { return node->var.ProvidesRealVal(); }

// Both parts are needed: once a state is set the finding is answered from the state, and a
// likelihood pointer that is not a real block must not be lent out.
bool islikelihoodonly(const Value& finding) {
    return finding.state == UNDEF_STATE && realblock_ut(finding.likelihood);
}

}  // namespace

// ---- The interface ----

void EnterFinding_bn(bnode* node, intstate state) {
    // The node check comes first because checkstate hands the node on to the state check.
    ApiCallVoid_bn("EnterFinding_bn", FULL_FRAME,
                   [&] { return CheckNodePassed_pz(node, STUB_BY_FUNCTION, LINK_USE_ACCEPTED) && checkstate(node, state); },
                   [&] {
                       // The finding is entered on the local node first and then forwarded, so a
                       // linked node holds it on both sides. If the local entry throws, nothing is
                       // sent.
                       EnterStateFinding_bn(node, state, true);
                       if (islinked(node)) RemoteEnterFinding_fc(node, state);
                   });
}

void EnterFindingNot_bn(bnode* node, intstate state) {
    // Link use is not accepted in this check, and the work has no forwarding step. Accepting
    // linked nodes here would need both.
    ApiCallVoid_bn("EnterFindingNot_bn", FULL_FRAME,
                   [&] { return CheckNodePassed_pz(node) && checkstate(node, state); },
                   [&] { EnterNegativeFinding_bn(node, state); });
}

void EnterNodeValue_bn(bnode* node, double value) {
    ApiCallVoid_bn("EnterNodeValue_bn", FULL_FRAME, [&] { return CheckNodePassed_pz(node); },
                   [&] { EnterValueFinding_bn(node, value, true); });
}

void EnterNodeLikelihood_bn(bnode* node, const float* likelihood) {
    ApiCallVoid_bn(
        "EnterNodeLikelihood_bn", FULL_FRAME,
        [&] {
            if (!CheckNodePassed_pz(node)) return false;
            if (likelihood) return true;
            // Reading a NULL vector would fault: refused at every level, quietly below QuickCheck.
            if (checkingat_pz(QuickCheck)) showerror_sy(ERROR_SY(apireport::NullLikelihood));
            return false;
        },
        [&] { EnterLikelihoodCopy_bn(node, likelihood, true); });
}

int32_t GetNodeFinding_bn(const bnode* node) {
    return ApiCall_bn<int32_t>(
        "GetNodeFinding_bn", FULL_FRAME, NO_FINDING_bn,
        [&] {
            return CheckNodePassed_pz(node, STUB_BY_FUNCTION, LINK_USE_ACCEPTED) &&
                   refuse(!hasstates(node), apireport::FindingOfNodeWithoutStates, node);
        },
        [&] { return islinked(node) ? RemoteGetNodeFinding_fc(node) : FindingCode_bn(node); });
}

const float* GetNodeLikelihood_bn(const bnode* node) {
    // The failure answer is an argument of ApiCall_bn, so it is worked out before the node check
    // runs. FailureVector_bn therefore has to cope with a node that may be bad.
    const float* failure = FailureVector_bn(node);
    return ApiCall_bn<const float*>(
        "GetNodeLikelihood_bn", FULL_FRAME, failure,
        [&] {
            if (!CheckNodePassed_pz(node)) return false;
            // The vectors answered below have one cell per state, so a node without states is
            // refused at every level, with a report only from QuickCheck up.
            if (hasstates(node)) return true;
            if (checkingat_pz(QuickCheck))
                showerror_sy(ERROR_SY(apireport::LikelihoodOfNodeWithoutStates), nodename(node));
            return false;
        },
        [&]() -> const float* {
            const Value& finding = node->finding;
            const int32_t n = node->var.numstates;
            // This test must come first, since the two below look at the state alone and would
            // lose the likelihood. The pointer is to the node's own storage, so the caller must
            // not free it or count on it after the finding changes.
            if (islikelihoodonly(finding)) return finding.likelihood;
            // A negative state that reaches this line names no single state, so every state gets
            // the same weight. For a node of 3 states that is OnesVector_bn(3), while state 1 goes
            // on to UnitVector_bn(1, 3).
            if (finding.state < 0) return OnesVector_bn(n);
            return UnitVector_bn(finding.state, n);
        });
}

double GetNodeValueEntered_bn(const bnode* node) {
    return ApiCall_bn<double>(
        "GetNodeValueEntered_bn", FULL_FRAME, UNDEF_DBL,
        [&] {
            // Below QuickCheck a node without levels passes, which is harmless because the work
            // only reads a stored field. A linked node is also answered from its local record.
            return CheckNodePassed_pz(node, STUB_BY_FUNCTION, LINK_USE_ACCEPTED) &&
                   refuse(!hasrealvalue(node), apireport::ValueEnteredWithoutLevels, node);
        },
        [&] { return node->finding.value; });
}

intstate GetNodeCalcState_bn(bnode* node) {
    return ApiCall_bn<intstate>(
        "GetNodeCalcState_bn", FULL_FRAME, UNDEF_STATE,
        [&] {
            if (!CheckNodePassed_pz(node)) return false;
            if (hasstates(node)) return true;
            // The calculation needs states: refused at every level.
            if (checkingat_pz(QuickCheck))
                showerror_sy(ERROR_SY(apireport::CalcStateWithoutStates), nodename(node));
            return false;
        },
        [&] { return CalcState_bn(node); });
}

double GetNodeCalcValue_bn(bnode* node) {
    return ApiCall_bn<double>(
        "GetNodeCalcValue_bn", FULL_FRAME, UNDEF_DBL,
        [&] {
            if (!CheckNodePassed_pz(node, STUB_BY_FUNCTION, LINK_USE_ACCEPTED)) return false;
            // Tested on the local variable even for a linked node, before anything is forwarded.
            // Unlike GetNodeValueEntered_bn, this refuses at every level, because a value has to
            // be calculated and not just read.
            if (hasrealvalue(node)) return true;
            if (checkingat_pz(QuickCheck))
                showerror_sy(ERROR_SY(apireport::CalcValueWithoutLevels), nodename(node));
            return false;
        },
        [&] { return islinked(node) ? RemoteGetNodeValue_fc(node) : CalcValue_bn(node); });
}

void RetractNodeFindings_bn(bnode* node) {
    ApiCallVoid_bn("RetractNodeFindings_bn", FULL_FRAME,
                   [&] { return CheckNodePassed_pz(node, STUB_BY_FUNCTION, LINK_USE_ACCEPTED); },
                   [&] {
                       ClearNodeFindings_bn(node);
                       if (islinked(node)) RemoteRetractNodeFindings_fc(node);
                   });
}

void RetractAllFindings_bn(bnet* net) {
    ApiCallVoid_bn("RetractAllFindings_bn", FULL_FRAME,
                   [&] { return CheckNetPassed_pz(net, LINK_USE_ACCEPTED); },
                   [&] {
                       // The local findings go first, over the whole node list, and then a single
                       // call for the net tells the linked application. `env` is tested before
                       // `isappl` because a net may have no environment.
                       RetractListFindings_bn(net->nodes);
                       if (net->env && net->env->isappl) RemoteRetractAllFindings_fc(net);
                   });
}
