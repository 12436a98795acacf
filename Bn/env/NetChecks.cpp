// Net and node argument checks. A node's environment is that of the net it belongs to (for
// a placeholder, the net of the child that uses it); a node without a net has none.

#include "Bn/env/NetChecks.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "NetModel/Net.h"
#include "NetModel/NetCheck.h"
#include "NetModel/Node.h"
#include "NetModel/NodeCheck.h"
#include "Bn/env/TarvekReports.h"

namespace {

const char* nodename(const bnode* node) { return node->var.name ? node->var.name : ""; }

// A node without a net, or a net without an environment, counts as local.
bool islinknet(const bnet* net) { return net && net->env && net->env->isappl; }

// The full consistency checks without repair: they change no field of the record, only
// the visit labels of its nodes.
bool fullnetcheck(const bnet* net) { return CheckNet_bn(const_cast<bnet*>(net), false, true, true, true); }
bool fullnodecheck(const bnode* node) { return CheckNode_bn(const_cast<bnode*>(node), false, true, true); }

// Compared with the name of the function in progress, so a function that is to take placeholders
// under STUB_BY_FUNCTION must be listed here, spelled exactly as it announces itself.
const char* const STUB_TAKERS[] = {
    "GetNodeDiscrete_bn",  "GetNodeKind_bn",      "GetNodeLevel_bn",
    "GetNodeName_bn",      "GetNodeNet_bn",       "GetNodeNumberStates_bn",
    "GetNodeStateName_bn", "GetNodeStateTitle_bn", "StateNamed_bn",
    "GetState_bn",         "SetState_bn",
};

// REAL_NODE_ONLY ends in the last line and gives false.
bool stubaccepted(StubUse_pz stubs) {
    if (stubs == STUB_BY_FUNCTION) return AcceptsStubNode_pz(apiname_pz);
    return stubs == STUB_ACCEPTED;
}

}  // namespace

bool CheckNetPassed_pz(const bnet* net, LinkUse_pz use) {
    if (!net) return refuseargument_pz(ERROR_SY(tarvekreport::NullNet));
    // Tested before islinknet follows the env pointer, which can be trusted only in a real net
    // record.
    if (TYPEOF(net) != BNET_TYPE) return refuseargument_pz(ERROR_SY(tarvekreport::DamagedNet));
    if (use == LOCAL_USE_ONLY && islinknet(net) && checkingat_pz(QuickCheck))
        return refuseargument_pz(ERROR_SY(tarvekreport::RemoteNet));
    return CheckNetFully_pz(net);
}

bool CheckNetFully_pz(const bnet* net) {
    return !checkingat_pz(CompleteCheck) || fullnetcheck(net);
}

bool AcceptsStubNode_pz(const char* funcname) {
    // Without a function name no placeholder is accepted.
    if (!funcname) return false;
    for (const char* name : STUB_TAKERS)
        if (streql(name, funcname)) return true;
    return false;
}

bool CheckNodePassed_pz(const bnode* node, StubUse_pz stubs, LinkUse_pz use) {
    if (!node) return refuseargument_pz(ERROR_SY(tarvekreport::NullNode));
    // Stands before the damage test so that an unwanted placeholder gets its own report; the next
    // test then refuses whatever is neither node nor placeholder, before innet is read.
    if (TYPEOF(node) == STUB_TYPE && !stubaccepted(stubs))
        return refuseargument_pz(ERROR_SY(tarvekreport::PlaceholderNode));
    if (TYPEOF(node) != BNODE_TYPE && TYPEOF(node) != STUB_TYPE)
        return refuseargument_pz(ERROR_SY(tarvekreport::DamagedNode));
    if (use == LOCAL_USE_ONLY && islinknet(node->innet) && checkingat_pz(QuickCheck))
        return refuseargument_pz(ERROR_SY(tarvekreport::RemoteNode));
    return !checkingat_pz(CompleteCheck) || fullnodecheck(node);
}

// Accepts real state indexes only: the negative codes that CheckStateVector_bn may allow are
// refused here. The node itself must have been checked before.
bool CheckStatePassed_pz(intstate state, const bnode* node) {
    const int32_t numstates = node->var.numstates;
    if (0 <= state && state < numstates) return true;
    // Reported separately because a node without states has no highest state to name. Otherwise,
    // with 3 states, state 3 is refused and the report gives 2 as the highest.
    if (numstates <= 0)
        return refuseargument_pz(ERROR_SY(tarvekreport::StateOfNodeWithoutStates), state,
                                 nodename(node));
    return refuseargument_pz(ERROR_SY(tarvekreport::StateOutOfBounds), state, nodename(node),
                             numstates - 1);
}
