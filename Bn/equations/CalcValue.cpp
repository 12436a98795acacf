// Calculated values of nodes from their findings and their parents' calculated values:
// the node's deterministic equation first, else its state and real function tables at the
// parents' row.
#include "Bn/equations/CalcValue.h"

#include <cstring>
#include <vector>

#include "Basic/Error.h"
#include "Basic/CharBuf.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Sort.h"
#include "NetModel/TableLayout.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "Bn/equations/MiscReports.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/ProbFunc.h"

namespace {

// Calculated and entered values agree within this fraction.
constexpr double CALC_VALUE_AGREES = 0.00002;

bool known(const bnode* node) {
    return node->calcval.state >= 0 || node->calcval.value != UNDEF_DBL;
}

void copyfinding(bnode* node) {
    Value& calc = node->calcval;
    const Value& finding = node->finding;
    calc.freelikelihood();
    calc.value = finding.value;
    calc.state = finding.state;
    calc.likelihood = finding.likelihood;
    if (finding.likelihood && !isblockmarker_ut(finding.likelihood)) {
        const size_t bytes = static_cast<size_t>(node->var.numstates) * sizeof(float);
        calc.likelihood = newarray_ut<float>(static_cast<size_t>(node->var.numstates));
        std::memcpy(calc.likelihood, finding.likelihood, bytes);
    }
}

// The value the tables give at the parents' row; nothing when a parent's state is unknown.
void readtables(const bnode* node, intstate* state, double* value) {
    if (node->rel.functable == nullptr && node->rel.realfunctable == nullptr) return;
    const int row = CalcValConfigIndex_bn(node->preds);
    if (row < 0 || row >= node->rel.NumParentConfigs()) return;
    const float* reals = node->rel.realfunctable;
    if (reals && !isblockmarker_ut(reals) && reals[row] != UNDEF_FLT && reals[row] != IMPOSS_FLT)
        *value = reals[row];
    const intstate* states = node->rel.functable;
    if (states && !isblockmarker_ut(states) && states[row] >= 0 && states[row] < node->var.numstates)
        *state = states[row];
}

const char* nodename(const bnode* node) { return node->var.name ? node->var.name : ""; }

// A continuous node's equation value outside the interval of the state its state table
// gives for the same parents: the table is stale. The equation's value stands.
void checktableagrees(const bnode* node, double value, const double* parents) {
    const intstate* states = node->rel.functable;
    const Variable& var = node->var;
    if (!realblock_ut(states) || !var.HasReadableLevels()) return;
    const int row = CalcValConfigIndex_bn(node->preds);
    if (row < 0 || row >= node->rel.NumParentConfigs()) return;
    const intstate s = states[row];
    if (s < 0 || s >= var.numstates || var.ValueInState(s, value)) return;
    char low[40], high[40];
    CharBuf input;
    PrintParentConditions_bn(parents, node, &input);
    showwarning_sy(WARNING_SY(miscreport::TableDisagreesWithEquation),
                   formatnum_sy(var.levels[s], low, sizeof low, numformat6_sy),
                   formatnum_sy(var.levels[s + 1], high, sizeof high, numformat6_sy), value, nodename(node),
                   input.c_str());
}

// The value the node's deterministic equation gives for its parents' calculated values;
// nothing while a parent's is unknown or the equation fails (it has reported why).
void evalequation(bnode* node, intstate* state, double* value) {
    const pfunc* parsed = node->rel.pfunc;
    if (!parsed || !parsed->determin || !node->innet) return;
    double* parents = nullptr;
    double result = UNDEF_DBL;
    if (GatherParentCalcValues_bn(node, &parents) &&
        EvalNodeFunction_bn(node, node->innet->eqncontext, parents, &result) == 0) {
        if (node->var.IsContinuous()) {
            *value = result;
            checktableagrees(node, result, parents);
        } else {
            *state = static_cast<intstate>(result);
        }
    }
    freemem_ut(parents);
}

// Merges a calculated state and value into calcval; true when calcval gained a state.
bool merge(bnode* node, intstate state, double value, bool* valuechanged) {
    Value& calc = node->calcval;
    bool gainedstate = false;
    if (state >= 0) {
        if (calc.state >= 0 && calc.state != state) {
            char entered[STATE_LABEL_BUF_bn], calculated[STATE_LABEL_BUF_bn];
            showerror_sy(ERROR_SY(miscreport::FindingDisagreesWithParents),
                         nodename(node), StateLabel_bn(calc.state, node, entered),
                         StateLabel_bn(state, node, calculated));
            return false;
        }
        gainedstate = calc.state != state;
        calc.state = state;
    }
    if (value != UNDEF_DBL) {
        if (calc.value != UNDEF_DBL && !nearlyequal_ut(value, calc.value, CALC_VALUE_AGREES)) {
            showerror_sy(ERROR_SY(miscreport::ValueDisagreesWithParents),
                         nodename(node), calc.value, value);
            return gainedstate;
        }
        *valuechanged = calc.value != value;
        calc.value = value;
    }
    return gainedstate;
}

}  // namespace

void CheckNodeCalcValue_bn(bnode* node, bool reparse) {
    if (ASSERT_GIVES_UP_SY(node)) return;
    if (node->kind == DECISION_NODE && known(node)) return;
    intstate state = UNDEF_STATE;
    double value = UNDEF_DBL;
    if (reparse && node->innet) ReparseNodeEquation_bn(node);
    evalequation(node, &state, &value);
    if (state < 0 && value == UNDEF_DBL) readtables(node, &state, &value);
    bool valuechanged = false;
    const bool gainedstate = merge(node, state, value, &valuechanged);

    bnet* net = node->innet;
    if (!net) return;
    if (node->kind == UTILITY_NODE) {
        if (valuechanged) InvalidateCliqueTables_bn(net);
        return;
    }
    const bool entered = node->finding.state >= 0 || node->finding.likelihood;
    if (gainedstate && !entered && node->kind != CONSTANT_NODE && net->JuncStep >= FINDINGS_ENTERED_JS) {
        InferenceServices_bn().EnterFindingInClique_bn(node);
        InvalidatePropagation_bn(net);
    }
}

void CalcNetDeterministic_bn(bnet* net) {
    if (ASSERT_GIVES_UP_SY(net)) return;
    FillEqnContext_bn(net);
    // A halt already asked for stops it; polling here would take polls meant for the
    // operation the update serves.
    for (int32_t i = 0; i < net->nodes.num(); ++i) {
        if (abortstate_ut == USER_ABORT) return;
        bnode* node = net->nodes[i];
        if (node->kind != DECISION_NODE) CheckNodeCalcValue_bn(node, true);
    }
}

namespace {

bool valueknown(const bnode* node) {
    const bool discrete = node->var.ActsDiscrete() && !node->var.IsContinuous();
    return discrete ? node->calcval.state >= 0 : node->calcval.value != UNDEF_DBL;
}

// A node waiting for its parents' values: the next parent to ask.
struct pending {
    bnode* node;
    int32_t next;
};

}  // namespace

// Walks up the parents with a stack of its own, so a long chain cannot exhaust the call
// stack; a node already waiting on the path (a directed cycle) counts as unknown.
bool CalcNodeValue_bn(bnode* node) {
    if (ASSERT_GIVES_UP_SY(node)) return false;
    copyfinding(node);
    if (valueknown(node)) return true;
    const int64_t onpath = NewUniqueLabel_bn();
    const int64_t left = NewUniqueLabel_bn();
    std::vector<pending> path;
    node->label2 = onpath;
    path.push_back({node, 0});
    bool last = true;  // the answer for the parent asked last
    while (!path.empty()) {
        pending& top = path.back();
        bnode* current = top.node;
        const bool parentfailed = top.next > 0 && !last;
        if (parentfailed || top.next >= current->preds.num()) {
            if (!parentfailed) CheckNodeCalcValue_bn(current, true);
            last = known(current);
            current->label2 = left;
            path.pop_back();
            continue;
        }
        bnode* parent = current->preds[top.next++];
        if (parent->label2 == onpath) {
            last = false;
            continue;
        }
        copyfinding(parent);
        last = valueknown(parent);
        if (!last) {
            parent->label2 = onpath;
            path.push_back({parent, 0});
        }
    }
    return known(node);
}
