// Decomposition of Noisy-Or nodes into chains. Every step is an undoable edit inside the
// caller's compound step; a failed step ends the decomposition with its report and the
// steps done stay in the group, so that one Undo takes all of them back.

#include "Bn/edit/EqnDecompose.h"

#include "Bn/edit/EditReports.h"
#include "NetModel/ViewServices.h"

#include <cstdio>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/Parents.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/edit/NoisyEqnText.h"

namespace {

// How much of the node's name goes into the names of the chain's nodes.
constexpr size_t NAME_PREFIX_LEN = 19;

bool failed(const rept* report) { return report && report->severity > WARNING_SEV; }

rept* refusenotnoisyor() {
    return showerror_sy(ERROR_SY(editreport::DecomposeOnlyNoisyOr));
}

// The node's parameters: the leak at 0, then one per parent slot.
rept* readparams(bnode* node, double** params) {
    const size_t bytes = static_cast<size_t>(node->preds_self.num()) * sizeof(double);
    *params = static_cast<double*>(trynewmem_ut(bytes));
    if (!*params) return NOMEMORY_SY(editreport::DecomposeMemory, static_cast<double>(bytes));
    rept* prepared = PrepareNodeEquation_bn(node);
    if (failed(prepared)) return prepared;
    if (!ExtractNoisyOrParams_pz(node, *params)) return refusenotnoisyor();
    return nullptr;
}

// Links `first` and `second` (in that order) into a node that has no parents, and gives
// it the Noisy-Or equation of the leak and the two probabilities.
rept* makelink(bnode* node, bnode* first, bnode* second, double leak, double p1, double p2) {
    AddParent_bn(first, node);
    AddParent_bn(second, node);
    // A refused link has shown why.
    if (node->preds.num() != 2) return genfailure_sy;
    const double params[] = {leak, p1, p2};
    return SetNoisyOrEqn_pz(node, params);
}

// Where the chain's new nodes go: a row centred on the node's first visual node, 30 units
// above its top edge; (0, 0) for a node without one.
coord chainplace(const bnode* node) {
    const viewservices_bn& views = ViewServices_bn();
    const vnode* vnd = views.NthVNode_vn(node, 0);
    if (!vnd) return coord{0, 0};
    return coord{views.Center_vn(vnd).x, views.Bounds_vn(vnd).top - 30};
}

// Builds the chain over the parents (a copy of the node's parent list).
rept* buildchain(bnode* node, const bndlist& parents, const double* params) {
    const int32_t n = parents.num();
    const coord place = chainplace(node);
    char prefix[NAME_PREFIX_LEN + 2];
    std::snprintf(prefix, sizeof prefix, "%.*s_", static_cast<int>(NAME_PREFIX_LEN), node->var.name ? node->var.name : "");
    bnode* previous = parents[0];
    double previousprob = params[1];
    for (int32_t i = 1; i < n; ++i) {
        bnode* link = node;
        double leak = params[0];
        if (i < n - 1) {
            char name[sizeof prefix + 16];
            std::snprintf(name, sizeof name, "%s%ds", prefix, i);
            const int32_t x = place.x + static_cast<int32_t>((i - (n - 1) / 2.0) * 35);
            link = NewNodeLike_bn(node->innet, node, name, x, place.y);
            if (!link) return genfailure_sy;
            if (vnode* vnd = ViewServices_bn().NthVNode_vn(link, 0)) ViewServices_bn().SetDispForm_vn(vnd, 3);
            leak = 0;
        } else {
            bndlist none;
            if (ChangeNodeParents_bn(node, &none, nullptr, true, NO_LINK_CHECK, NO_LINK_CHECK, false) < 0)
                return genfailure_sy;
        }
        rept* made = makelink(link, previous, parents[i], leak, previousprob, params[i + 1]);
        if (failed(made)) return made;
        previous = link;
        previousprob = 1;
    }
    return nullptr;
}
}  // namespace

rept* DecomposeNode_bn(bnode* node) {
    if (!node || !node->innet) {
        ASSERT_SY(node && node->innet);
        return intfailure_sy;
    }
    if (node->preds.num() <= 2) return noaction_sy;
    double* params = nullptr;
    rept* report = readparams(node, &params);
    if (!failed(report)) {
        bndlist parents;
        parents.copy(node->preds);
        report = DeleteNodeTables_bn(node);
        if (!failed(report)) report = ChangeNodeEquation_bn(node, nullptr, node->innet->eqncontext, false);
        if (!failed(report)) report = buildchain(node, parents, params);
        parents.freearray();
    }
    freemem_ut(params);
    return report;
}

rept* DecomposeNodes_bn(const bndlist& nodes) {
    if (nodes.num() == 0) return noaction_sy;
    bnet* net = nodes[0]->innet;
    undorec* compound = BeginCompoundUndo_bn(net, DECOMPOSE_EQUATIONS_CMD_bn);
    EndCompoundUndoGuard_bn guard(&compound);
    FillEqnContext_bn(net);
    rept* report = nullptr;
    for (int32_t i = 0; i < nodes.num(); ++i) {
        if (abortstate_ut == USER_ABORT) break;
        report = DecomposeNode_bn(nodes[i]);
        if (failed(report)) break;
    }
    return report;
}
