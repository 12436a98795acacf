// Sensitivity measurers in the programming-interface frame. Errors of making or reading a
// measurer are thrown reports, which the frame's catch-all turns into the failure value.
#include "Bn/api/SensitivityApi.h"

#include "Basic/Error.h"
#include "Basic/NumText.h"
#include "Basic/Types.h"
#include "Bn/api/ApiReports.h"
#include "Bn/inference/Sensitivity.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/CaseChecks.h"
#include "Bn/env/ListChecks.h"
#include "Bn/env/NetChecks.h"
#include "Bn/env/TarvekReports.h"

namespace {

// Both measure functions give this to their frame as the failure value; a mutual information or a
// variance is in theory never below zero, so -1 can't pass for a result.
constexpr double FAILED_MEASURE = -1;

// Every entry the measurer will read: a node record of the query node's net.
bool checkfindingnodes(const bnode* query, const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        // A NULL entry is passed over, not refused, and this must come before the type code is
        // read through the pointer.
        if (!node) continue;
        // The type code is tested before the net and name are read, as a damaged record's fields
        // mean nothing. Stubs are accepted here, though the query must be a real node.
        if (TYPEOF(node) != BNODE_TYPE && TYPEOF(node) != STUB_TYPE) {
            char ordinal[BUF_ordinal_to_str];
            return refuseargument_pz(ERROR_SY(tarvekreport::DamagedInList), ordinalof_sy(i, ordinal));
        }
        if (node->innet != query->innet)
            return refuseargument_pz(ERROR_SY(apireport::FindingNodesOfOtherNet),
                                     query->var.name ? query->var.name : "", node->var.name ? node->var.name : "");
    }
    return true;
}

bool checkcreateargs(const bnode* query, const bndlist* nodes) {
    if (!CheckNodePassed_pz(query, REAL_NODE_ONLY)) return false;
    if (!CheckNodeListPassed_pz(nodes)) return false;
    // A negative count would skip the entry loop and pass as an empty list, and a positive one
    // without an array would be indexed; a count of 0 passes even with no array.
    if (nodes->count < 0 || (nodes->count > 0 && !nodes->items)) return false;
    return checkfindingnodes(query, *nodes);
}

// The node is checked first, so when both arguments are bad only the node's refusal is made.
bool checkmeasureargs(const sensv* sv, const bnode* node) {
    return CheckNodePassed_pz(node, REAL_NODE_ONLY) && CheckSensvPassed_pz(sv);
}

}  // namespace

sensv* CreateSensToFinding_bn(bnode* query, const bndlist* nodes, int32_t flags) {
    return ApiCall_bn<sensv*>(
        "CreateSensToFinding_bn", FULL_FRAME, nullptr, [&] { return checkcreateargs(query, nodes); },
        [&] { return NewSensv_bn(query, *nodes, flags); });
}

void DeleteSensToFinding_bn(sensv* sv) {
    // NULL fails the check before any report can be made, so the deletion is skipped quietly.
    ApiCallVoid_bn(
        "DeleteSensToFinding_bn", LIGHT_FRAME, [&] { return sv && CheckSensvPassed_pz(sv); },
        [&] { DeleteSensv_bn(sv); });
}

double MutualInfo_bn(sensv* sv, const bnode* node) {
    return ApiCall_bn<double>(
        "MutualInfo_bn", FULL_FRAME, FAILED_MEASURE, [&] { return checkmeasureargs(sv, node); },
        [&] { return GetMutualInfoSens_bn(sv, node); });
}

double VarianceOfReal_bn(sensv* sv, const bnode* node) {
    return ApiCall_bn<double>(
        "VarianceOfReal_bn", FULL_FRAME, FAILED_MEASURE, [&] { return checkmeasureargs(sv, node); },
        [&] { return GetRealVarianceSens_bn(sv, node); });
}
