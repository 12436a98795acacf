// The elimination-order check: the order must hold every nature and decision node of its
// net once and nothing else. Membership is marked with one fresh visit label, so the check
// is linear in the order and the net; the error it makes completes a sentence about the
// order and is left for the caller to re-text and show.

#include "NetModel/ElimOrderCheck.h"

#include "Basic/Error.h"
#include "NetModel/ModelReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

namespace {

const char* nameof(const char* name) { return name ? name : ""; }

// The first fault of one entry, marking it as met; NULL when it is fine.
rept* checkentry(bnode* node, const bnet* net, int64_t met) {
    if (!node) return makeerror_sy(ERROR_SY(modelreport::ElimOrderNull));
    const char* name = nameof(node->var.name);
    if (node->IsStub())
        return makeerror_sy(ERROR_SY(modelreport::ElimOrderPlaceholder), name);
    if (node->kind == CONSTANT_NODE)
        return makeerror_sy(ERROR_SY(modelreport::ElimOrderConstant), name);
    if (node->kind == UTILITY_NODE)
        return makeerror_sy(ERROR_SY(modelreport::ElimOrderUtility), name);
    if (node->label == met)
        return makeerror_sy(ERROR_SY(modelreport::ElimOrderDuplicate), name);
    if (node->innet != net)
        return makeerror_sy(ERROR_SY(modelreport::ElimOrderOtherNet), name,
                            nameof(node->innet ? node->innet->name : nullptr));
    node->label = met;
    return nullptr;
}

}  // namespace

rept* CheckElimOrder_bn(const bndlist& order, const bnet* net) {
    if (order.count == -1) return noaction_sy;
    const int64_t met = NewUniqueLabel_bn();
    for (int32_t i = 0; i < order.count; ++i)
        if (rept* fault = checkentry(order.items[i], net, met)) return fault;
    const bndlist& nodes = net->nodes;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        if (!node || node->kind == CONSTANT_NODE || node->kind == UTILITY_NODE) continue;
        if (node->label != met)
            return makeerror_sy(ERROR_SY(modelreport::ElimOrderMissingNode),
                                nameof(node->var.name));
    }
    return nullptr;
}
