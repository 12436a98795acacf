// The interface's equation functions: the node checks in the full frame, then the
// undoable edit, which takes over the copy of the text made here.

#include "Bn/api/NodeEqnApi.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/model/Net.h"
#include "Bn/model/Node.h"
#include "Bn/edit/TableEdits.h"
#include "Tarvek/ApiFrame.h"
#include "Tarvek/NetChecks.h"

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
