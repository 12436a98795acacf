// Link delays and persistence times evaluated from their equations. Persistence is
// computed in two passes over signed entries: a positive entry is a node's own
// persistence, a negative one the (negated) shortest persistence pushed down from an
// ancestor, NEG_INFINITY_DBL none yet; the last pass turns the negative entries positive.

#include "Bn/edit/TimeDelays.h"

#include <cmath>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/EditReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ViewServices.h"
#include "NetModel/expr/Equation.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/EquationServices.h"

namespace {

bool hasequation(const exprn* eqn) { return eqn && eqn != UNDEF_PTR; }

const char* nameof(const bnode* node) { return node && node->var.name ? node->var.name : ""; }

// An array of `dims` entries, each NEG_INFINITY_DBL: no persistence known yet.
void resetpersistence(bnode* node, int32_t dims) {
    if (!realblock_ut(node->persist)) node->persist = newarray_ut<double>(static_cast<size_t>(dims));
    for (int32_t d = 0; d < dims; ++d) node->persist[d] = NEG_INFINITY_DBL;
}

void droparray(double*& array) {
    if (realblock_ut(array)) freemem_ut(array);
    array = nullptr;
}

// The stored delay of the cell from its equation; the checks are the caller's.
bool evallink(bnode* node, int32_t slot, int32_t dimension) {
    bnet* net = node->innet;
    const int32_t cell = slot * NetLayoutDims_bn(net) + dimension;
    double& stored = node->delays[cell];
    const exprn* eqn = node->delayeqns[cell];
    if (eqn == UNDEF_PTR) return false;  // an edit in progress holds the old one
    if (!eqn) {
        if (stored == 0) return false;
        stored = 0;
        return true;
    }
    double value = UNDEF_DBL;
    EvalExprn_pz(eqn, net->eqncontext, nullptr, &value);
    const bnode* parent = node->preds.items[slot];
    if (value == 0 && parent == node)
        notewarning_sy(WARNING_SY(editreport::ZeroSelfDelay),
                       nameof(node));
    // NaN fails this test too: it would leave the time of the parent's copy undefined.
    if (!(value >= 0)) {
        showerror_sy(ERROR_SY(editreport::NegativeDelay),
                     nameof(parent), nameof(node), value);
        return false;
    }
    if (value == stored) return false;
    stored = value;
    return true;
}

// Evaluation needs the constants' values in the context; going on without them only
// gives stale delays, so the user may proceed.
bool contextgivesup(const bnet* net) {
    return !net->conxvalid && ASSERT_FAILED_SY("bnn->conxvalid") != 0;
}

void evalpersistence(bnode* node, int32_t dims) {
    resetpersistence(node, dims);
    bnet* net = node->innet;
    for (int32_t d = 0; d < dims; ++d) {
        const exprn* eqn = node->persisteqns[d];
        if (!hasequation(eqn)) continue;
        double value = UNDEF_DBL;
        EvalExprn_pz(eqn, net->eqncontext, nullptr, &value);
        if (value > 0) {
            node->persist[d] = value;
        } else {
            showerror_sy(ERROR_SY(editreport::BadPersistence),
                         value, nameof(node), static_cast<int>(d));
        }
    }
}

// A node with its own persistence pushes it down; one without pushes the delay of each of
// its self-loops, which bounds how long its value can last.
void pushfrom(bnode* node, int32_t dimension, int32_t dims) {
    if (realblock_ut(node->persist) && node->persist[dimension] > 0) {
        SpreadPersistence_bn(node, -node->persist[dimension], dimension);
        return;
    }
    if (!realblock_ut(node->delays)) return;
    for (int32_t slot = 0; slot < node->preds.count; ++slot)
        if (node->preds.items[slot] == node)
            SpreadPersistence_bn(node, -node->delays[slot * dims + dimension], dimension);
}

bool allequal(const double* array, int32_t count, double value) {
    for (int32_t i = 0; i < count; ++i)
        if (array[i] != value) return false;
    return true;
}

bool allnone(exprn* const* eqns, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (eqns[i]) return false;
    return true;
}

void clearequation(exprn*& eqn) {
    if (hasequation(eqn)) FreeExprn_pz(eqn);
    eqn = nullptr;
}

bool dimensionfails(int32_t dimension, int32_t dims) {
    if (0 <= dimension && dimension < dims) return false;
    ASSERT_FAILED_SY("0 <= dimension && dimension < numdimensions");
    return true;
}

}  // namespace

// ---- Preparing a net ----

void PrepareTimeLinks_bn(bnet* net) {
    if (!net || net->numdimensions == 0) return;
    FillEqnContext_bn(net);
    EvalNetDelays_bn(net);
    ComputePersistences_bn(net);
}

// ---- Link delays ----

bool EvalNetDelays_bn(bnet* net) {
    if (ASSERT_GIVES_UP_SY(net)) return false;
    bool changed = false;
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (EvalNodeDelays_bn(net->nodes.items[i])) changed = true;
    return changed;
}

bool EvalNodeDelays_bn(bnode* node) {
    if (ASSERT_GIVES_UP_SY(node)) return false;
    bnet* net = node->innet;
    bool changed = false;
    if (!node->delayeqns) {
        changed = node->delays != nullptr;
        droparray(node->delays);
    } else {
        // Delay equations are evaluated in a net's context; a node outside any has none.
        if (ASSERT_GIVES_UP_SY(net) || contextgivesup(net)) return false;
        const int32_t dims = NetLayoutDims_bn(net);
        const int32_t numparents = node->preds.count;
        if (!realblock_ut(node->delays))
            node->delays = static_cast<double*>(
                newzeromem_ut(static_cast<size_t>(numparents > 0 ? numparents * dims : 1), sizeof(double)));
        for (int32_t d = 0; d < dims; ++d)
            for (int32_t slot = 0; slot < numparents; ++slot)
                if (evallink(node, slot, d)) changed = true;
    }
    if (changed) {
        ViewServices_bn().RelayoutNodeVNodes_vn(node);
        // Which links count as delayed decides the order and the statistics.
        if (net) {
            net->statsvalid = false;
            net->dagstate = DAG_TO_COMPUTE;
        }
    }
    return changed;
}

bool EvalLinkDelay_bn(bnode* node, int32_t slot, int32_t dimension) {
    if (ASSERT_GIVES_UP_SY(node)) return false;
    bnet* net = node->innet;
    if (ASSERT_GIVES_UP_SY(net) || contextgivesup(net)) return false;
    // Without the arrays, or outside them, there is no cell to evaluate whatever the answer.
    if (!realblock_ut(node->delays)) {
        ASSERT_FAILED_SY("bnd->delays");
        return false;
    }
    if (!node->delayeqns) {
        ASSERT_FAILED_SY("bnd->delayeqns");
        return false;
    }
    if (!(0 <= slot && slot < node->preds.count)) {
        ASSERT_FAILED_SY("0 <= slot && slot < bnd->preds.num()");
        return false;
    }
    if (dimensionfails(dimension, NetLayoutDims_bn(net))) return false;
    return evallink(node, slot, dimension);
}

// ---- Persistence ----

void ComputePersistences_bn(bnet* net) {
    if (ASSERT_GIVES_UP_SY(net)) return;
    const int32_t dims = NetLayoutDims_bn(net);
    const bndlist& nodes = net->nodes;
    // Derived entries of an earlier computation would pass for a node's own: start afresh.
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (node->persisteqns)
            evalpersistence(node, dims);
        else
            droparray(node->persist);
    }
    for (int32_t d = 0; d < dims; ++d)
        for (int32_t i = 0; i < nodes.count; ++i)
            pushfrom(nodes.items[i], d, dims);
    for (int32_t i = 0; i < nodes.count; ++i) {
        double* persist = nodes.items[i]->persist;
        if (!realblock_ut(persist)) continue;
        for (int32_t d = 0; d < dims; ++d)
            if (std::signbit(persist[d])) persist[d] = -persist[d];
    }
}

void SpreadPersistence_bn(bnode* node, double value, int32_t dimension) {
    if (ASSERT_GIVES_UP_SY(node)) return;
    const int32_t dims = NetLayoutDims_bn(node->innet);
    if (dimensionfails(dimension, dims)) return;
    // Each entry only rises to `value`, so every node is entered at most once.
    std::vector<bnode*> pending{node};
    while (!pending.empty()) {
        const bnode* from = pending.back();
        pending.pop_back();
        for (int32_t c = 0; c < from->succs.count; ++c) {
            bnode* child = from->succs.items[c];
            if (!realblock_ut(child->persist)) resetpersistence(child, dims);
            double& entry = child->persist[dimension];
            if (entry > 0 || !(value > entry)) continue;
            entry = value;
            pending.push_back(child);
        }
    }
}

// ---- Copies made by time expansion ----

void ClearCopyDelays_bn(bnode* node, int32_t dimension) {
    if (ASSERT_GIVES_UP_SY(node)) return;
    const int32_t dims = NetLayoutDims_bn(node->innet);
    if (dimensionfails(dimension, dims)) return;
    const int32_t count = node->preds.count * dims;
    if (realblock_ut(node->delays)) {
        for (int32_t slot = 0; slot < node->preds.count; ++slot)
            node->delays[slot * dims + dimension] = 0;
        if (allequal(node->delays, count, 0)) droparray(node->delays);
    }
    if (node->delayeqns) {
        for (int32_t slot = 0; slot < node->preds.count; ++slot)
            clearequation(node->delayeqns[slot * dims + dimension]);
        if (allnone(node->delayeqns, count)) {
            freemem_ut(node->delayeqns);
            node->delayeqns = nullptr;
        }
    }
}

void ClearCopyPersistence_bn(bnode* node, int32_t dimension) {
    if (ASSERT_GIVES_UP_SY(node)) return;
    const int32_t dims = NetLayoutDims_bn(node->innet);
    if (dimensionfails(dimension, dims)) return;
    if (realblock_ut(node->persist)) {
        node->persist[dimension] = INFINITY_DBL;
        if (allequal(node->persist, dims, INFINITY_DBL)) droparray(node->persist);
    }
    if (node->persisteqns) {
        clearequation(node->persisteqns[dimension]);
        if (allnone(node->persisteqns, dims)) {
            freemem_ut(node->persisteqns);
            node->persisteqns = nullptr;
        }
    }
}
