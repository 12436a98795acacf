// The members of `BNode` on findings, beliefs and sensitivity: entering and retracting
// findings, reading back findings, likelihoods, beliefs, expected utilities and calculated
// values, and making a sensitivity measurer for the node. A state entry is read only for a
// state that converted and lies inside the node's states.
#include "Win_Face/COMFace/ComMemberKit.h"

#include "Basic/SpecialVals.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/Getters.h"
#include "Bn/api/SensitivityApi.h"
#include "NetModel/Node.h"
#include "NetModel/Value.h"
#include "Win_Face/COMFace/ComArgs.h"

namespace pf = platform;
using pf::Method;
using pf::Object;
using pf::ObjectRef;
using pf::ResultCode;

namespace {

constexpr int32_t NO_FINDING = -8;

// ---- Entering

ResultCode enterFinding(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.EnterFinding", [&](bnode* node) {
        intstate state = StateArg_fc(args[0], node);
        if (state != UNCONVERTED_STATE_fc) EnterFinding_bn(node, state);
    });
}

ResultCode enterFindingNot(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.EnterFindingNot", [&](bnode* node) {
        intstate state = StateArg_fc(args[0], node);
        if (state != UNCONVERTED_STATE_fc) EnterFindingNot_bn(node, state);
    });
}

ResultCode enterValue(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.EnterValue", [&](bnode* node) { EnterNodeValue_bn(node, args[0].deref().real); });
}

// A vector that does not convert whole enters nothing.
ResultCode enterLikelihood(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.EnterLikelihood", [&](bnode* node) {
        const int32_t numstates = node->var.numstates;
        StateFloats_fc likelihood(numstates);
        if (!ArgToRealVector_fc(likelihood.data(), args[0], numstates, "likelihood probabilities for each state"))
            EnterNodeLikelihood_bn(node, likelihood.data());
    });
}

ResultCode retractFindings(Object& self, ComArgs_fc&, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.RetractFindings", [&](bnode* node) { RetractNodeFindings_bn(node); });
}

// ---- Reading back (a refused node gives what the interface gives on failure)

ResultCode getFinding(Object& self, ComArgs_fc&, pf::Value& out) {
    out = pf::Value::int32(NO_FINDING);
    return ComNodeMember_fc(self, "BNode.GetFinding", [&](bnode* node) { out = pf::Value::int32(GetNodeFinding_bn(node)); });
}

ResultCode getValueEntered(Object& self, ComArgs_fc&, pf::Value& out) {
    out = pf::Value::real8(UNDEF_DBL);
    return ComNodeMember_fc(self, "BNode.GetValueEntered",
                            [&](bnode* node) { out = pf::Value::real8(GetNodeValueEntered_bn(node)); });
}

ResultCode getCalcState(Object& self, ComArgs_fc&, pf::Value& out) {
    out = pf::Value::int32(UNDEF_STATE);
    return ComNodeMember_fc(self, "BNode.GetCalcState",
                            [&](bnode* node) { out = pf::Value::int32(GetNodeCalcState_bn(node)); });
}

ResultCode getCalcValue(Object& self, ComArgs_fc&, pf::Value& out) {
    out = pf::Value::real8(UNDEF_DBL);
    return ComNodeMember_fc(self, "BNode.GetCalcValue",
                            [&](bnode* node) { out = pf::Value::real8(GetNodeCalcValue_bn(node)); });
}

ResultCode isBeliefUpdated(Object& self, ComArgs_fc&, pf::Value& out) {
    return ComNodeMember_fc(self, "BNode.IsBeliefUpdated",
                            [&](bnode* node) { out = pf::Value::boolean(IsBeliefUpdated_bn(node)); });
}

// One entry of a vector of the node's states, widened from float; nothing is read for a
// state that did not convert or lies outside the node's states.
using StateVector = const float* (*)(bnode*);

ResultCode stateentry(Object& self, const char* trace, const pf::Value& arg, StateVector vector, pf::Value& out) {
    out = pf::Value::real8(0);
    return ComNodeMember_fc(self, trace, [&](bnode* node) {
        intstate state = StateArg_fc(arg, node);
        if (state == UNCONVERTED_STATE_fc || !ComStateInside_fc(state, node)) return;
        if (const float* values = vector(node)) out = pf::Value::real8(values[state]);
    });
}

const float* likelihoodof(bnode* node) { return GetNodeLikelihood_bn(node); }

ResultCode getLikelihood(Object& self, ComArgs_fc& args, pf::Value& out) {
    return stateentry(self, "BNode.GetLikelihood", args[0], likelihoodof, out);
}
ResultCode getBelief(Object& self, ComArgs_fc& args, pf::Value& out) {
    return stateentry(self, "BNode.GetBelief", args[0], GetNodeBeliefs_bn, out);
}
ResultCode getExpectedUtils(Object& self, ComArgs_fc& args, pf::Value& out) {
    return stateentry(self, "BNode.GetExpectedUtils", args[0], GetNodeExpectedUtils_bn, out);
}

// ---- Sensitivity

// The findings nodes are the passed list's own, or the list it lends; no list object passes
// none, for the programming interface to refuse.
ResultCode newSensitivity(Object& self, ComArgs_fc& args, pf::Value& out) {
    return ComNodeMember_fc(self, "BNode.NewSensitivity", [&](bnode* node) {
        ObjectRef made;
        auto* obj = NewComObject_fc<SensitivityObj_fc>(made);
        const bndlist* findings = nullptr;
        if (auto* list = ComObjectOf_fc<BNodesObj_fc>(args[0], "BNodes")) {
            if (!ComListThere_fc(*list) || !ComEntriesThere_fc(*list)) return;
            findings = list->list();
        }
        sensv* measurer = CreateSensToFinding_bn(node, findings, args[1].integer);
        if (ComErrorPending_fc()) {
            if (measurer) DeleteSensToFinding_bn(measurer);
            return;
        }
        obj->measurer = RecordHandle_fc::of(measurer);
        obj->node = RecordHandle_fc::of(node);
        out = pf::Value::objectOf(made);
    });
}

} // namespace

void AddBNodeFindingMembers_fc(pf::DispatchTable& table) {
    table.on("EnterFinding", Method, enterFinding);
    table.on("EnterFindingNot", Method, enterFindingNot);
    table.on("EnterValue", Method, enterValue);
    table.on("EnterLikelihood", Method, enterLikelihood);
    table.on("RetractFindings", Method, retractFindings);
    table.on("GetFinding", Method, getFinding);
    table.on("GetValueEntered", Method, getValueEntered);
    table.on("GetLikelihood", Method, getLikelihood);
    table.on("GetCalcState", Method, getCalcState);
    table.on("GetCalcValue", Method, getCalcValue);
    table.on("GetBelief", Method, getBelief);
    table.on("GetExpectedUtils", Method, getExpectedUtils);
    table.on("IsBeliefUpdated", Method, isBeliefUpdated);
    table.on("NewSensitivity", Method, newSensitivity);
}
