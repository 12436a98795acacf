// The programming-interface functions that make and delete nodes and links: they check
// their arguments by the checking level and leave the work to the group operations.

#include "Bn/api/NodeApi.h"

#include "Basic/Error.h"
#include "Bn/api/ApiReports.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/StateNames.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/ListChecks.h"
#include "Bn/env/NetChecks.h"

namespace {

const char* nameof(const bnet* net) { return net->name ? net->name : ""; }

bool checknewnode(const char* name, int32_t numstates, const bnet* net) {
    if (!CheckNetPassed_pz(net)) return false;
    if (name) {
        if (checkingat_pz(QuickCheck) && !CheckNamePassed_pz(name)) return false;
        if (checkingat_pz(RegularCheck) && FindNodeNamed_bn(name, net))
            return refuseargument_pz(ERROR_SY(apireport::NodeNameTaken), name, nameof(net));
    }
    // A negative count would size the node's tables, and one past what the readers accept
    // would have its names, beliefs and findings allocate gigabytes: refused at every level.
    if (numstates < 0)
        return refuseargument_pz(ERROR_SY(apireport::NegativeStateCount), numstates, nameof(net));
    if (numstates > MAX_READ_STATES_bn)
        return refuseargument_pz(ERROR_SY(apireport::TooManyStates), numstates, MAX_READ_STATES_bn,
                                 nameof(net));
    return true;
}
}  // namespace

// ---- Programming interface ----

bnode* NewNode_bn(const char* name, int32_t numstates, bnet* net) {
    return ApiCall_bn<bnode*>(
        "NewNode_bn", FULL_FRAME, nullptr, [&] { return checknewnode(name, numstates, net); },
        [&] { return NewNodeInNet_bn(name, numstates, net); });
}

void DeleteNode_bn(bnode* node) {
    ApiCallVoid_bn(
        "DeleteNode_bn", LIGHT_FRAME, [&] { return CheckNodePassed_pz(node); },
        [&] { DeleteSingleNode_bn(node); });
}

int32_t AddLink_bn(bnode* parent, bnode* child) {
    return ApiCall_bn<int32_t>(
        "AddLink_bn", FULL_FRAME, -1,
        [&] { return CheckNodePassed_pz(parent) && CheckNodePassed_pz(child); },
        [&] {
            // A link not added (refused, or cancelled) has no index.
            const int32_t before = child->preds.count;
            AddParent_bn(parent, child);
            return child->preds.count > before ? child->preds.count - 1 : -1;
        });
}

void DeleteLink_bn(int32_t index, bnode* child) {
    ApiCallVoid_bn(
        "DeleteLink_bn", LIGHT_FRAME,
        [&] { return CheckNodePassed_pz(child) && CheckParentIndexPassed_pz(index, child); },
        [&] { DeleteLinkAt_bn(index, child); });
}

void SwitchNodeParent_bn(int32_t index, bnode* child, bnode* newparent) {
    ApiCallVoid_bn(
        "SwitchNodeParent_bn", FULL_FRAME,
        [&] {
            return CheckNodePassed_pz(child) && CheckParentIndexPassed_pz(index, child) &&
                   (!newparent || CheckNodePassed_pz(newparent));
        },
        [&] { SwitchParent_bn(child, index, newparent, nullptr); });
}
