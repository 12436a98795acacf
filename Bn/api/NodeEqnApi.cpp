// The interface's equation functions: the node checks in the full frame, then the
// undoable edit, which takes over the copy of the text made here. A sample count below 1
// is refused at every level (silently below QuickCheck): nothing could be averaged.

#include "Bn/api/NodeEqnApi.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/api/ApiReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/inference/EqnToTable.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/NetChecks.h"

void SetNodeEquation_bn(bnode* node, const char* text) {
    ApiCallVoid_bn(
        "SetNodeEquation_bn", FULL_FRAME, [&] { return CheckNodePassed_pz(node); },
        [&] {
            char* copy = nullptr;
            if (text) {
                copy = trynewstr_ut(text);
                if (!copy) return;
            }
            ChangeNodeEquation_bn(node, copy, node->innet ? node->innet->eqncontext : nullptr, false);
        });
}

const char* GetNodeEquation_bn(const bnode* node) {
    return ApiCall_bn<const char*>(
        "GetNodeEquation_bn", FULL_FRAME, "error", [&] { return CheckNodePassed_pz(node); },
        [&] { return node->rel.equation ? node->rel.equation : ""; });
}

void EquationToTable_bn(bnode* node, int32_t num_samples, int32_t samp_unc, int32_t add_exist) {
    ApiCallVoid_bn(
        "EquationToTable_bn", FULL_FRAME,
        [&] {
            if (!CheckNodePassed_pz(node)) return false;
            if (num_samples < 1)
                return refuseargument_pz(ERROR_SY(apireport::TooFewSamples), num_samples);
            if (samp_unc != 0 && samp_unc != 1 && checkingat_pz(QuickCheck))
                return refuseargument_pz(ERROR_SY(apireport::SampleUncertaintyFlag), samp_unc);
            return true;
        },
        [&] { EquationToTableNode_bn(node, num_samples, samp_unc != 0, add_exist != 0); });
}
