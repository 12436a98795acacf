// Tables of deterministic nodes: a CPT made from a function table, reals placed into
// states and back, and the completeness of a real function table. A state table holds a
// state, -3 (undefined) or -4 (impossible) per parent configuration; a real table the
// value, UNDEF_FLT or IMPOSS_FLT.
#include "Misc/DetermNode.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/model/Node.h"
#include "Bn/model/NodeEquations.h"
#include "Bn/model/Relation.h"
#include "Bn/model/TableFuncs.h"
#include "Bn/model/TableLayout.h"
#include "Bn/model/Variable.h"
#include "Misc/ProbFunc.h"

namespace {

bool Held(const void* table) {
    return realblock_ut(table);
}

const char* NodeName(const rel& relation) {
    const bnode* node = relation.OwnNode();
    return node && node->var.name ? node->var.name : "";
}

// A new state table placed from the relation's real function table; NULL with the report
// when the relation has no table, or no levels to place the reals by.
intstate* statesfromreals(const rel& relation, rept** report) {
    if (!Held(relation.realfunctable)) {
        *report = makeerror_sy(-2281, "node '%s' has no relation table", NodeName(relation));
        return nullptr;
    }
    if (!relation.GetOutputVar().HasReadableLevels()) {
        *report = makeerror_sy(-2282, "node '%s' is missing state values or discretization ranges", NodeName(relation));
        return nullptr;
    }
    intstate* states = NewFullFuncTable_bn(&relation, NO_FILL_bn);
    if (!states) {
        *report = lasterror_sy(env_sy);
        return nullptr;
    }
    relation.DiscretizeFuncReals(relation.realfunctable, states);
    return states;
}

}  // namespace

rept* rel::MakeProbsFromFunction() {
    if (probs.IsAllocated()) return noaction_sy;
    if (!Held(functable)) {
        rept* report = nullptr;
        intstate* states = statesfromreals(*this, &report);
        if (!states) return report;
        functable = states;
    }
    rept* report = probs.MakeFullTable();
    if (!probs.IsAllocated()) return report;
    probs.FillFromFuncStates(functable);
    probscurrent = true;
    probsokay = -1;
    return nullptr;
}

rept* rel::FillProbsFromFunction(Potential& pot) const {
    if (Held(functable)) {
        pot.FillFromFuncStates(functable);
        return nullptr;
    }
    rept* report = nullptr;
    intstate* states = statesfromreals(*this, &report);
    if (!states) return report;
    pot.FillFromFuncStates(states);
    freemem_ut(states);
    return nullptr;
}

int rel::DiscretizeFuncReals(const float* reals, intstate* states) const {
    const Variable& var = GetOutputVar();
    // Without levels every value is in no state, which the loop below gives as it stands.
    if (!var.HasLevels()) ASSERT_FAILED_SY("GetOutputVar().HasLevels()");
    int result = 0;
    const int configs = NumParentConfigs();
    for (int i = 0; i < configs; ++i) {
        if (reals[i] == IMPOSS_FLT) {
            states[i] = IMPOSS_STATE;
            continue;
        }
        // An undefined cell is no value at all, not one outside the states.
        const double value = reals[i] == UNDEF_FLT ? UNDEF_DBL : static_cast<double>(reals[i]);
        const intstate state = var.StateOfValue(value);
        if (state < 0 && state != UNDEF_STATE) result = -1;
        states[i] = state < 0 ? UNDEF_STATE : state;
    }
    return result;
}

int RealsFromFuncStates_bn(const intstate* states, const bnode* node, float* reals) {
    const Variable& var = node->var;
    if (!var.HasReadableLevels()) {
        ASSERT_FAILED_SY("bnd->var.HasLevels()");
        return -1;
    }
    const int configs = NumProduct(node->preds);
    for (int i = 0; i < configs; ++i) {
        const intstate s = states[i];
        if (s == IMPOSS_STATE)
            reals[i] = IMPOSS_FLT;
        else if (0 <= s && s < var.NumLevels())
            reals[i] = dbltoflt_ut(var.levels[s]);
        else  // -3, or a state the levels don't reach
            reals[i] = UNDEF_FLT;
    }
    return 0;
}

int FuncTableFromCPT_bn(bnode* node, bool force) {
    if (ASSERT_GIVES_UP_SY(node)) return -1;
    rel& relation = node->rel;
    if (Held(relation.functable)) return 0;
    if (!relation.probs.IsAllocated()) return -1;
    if (!force && relation.SettleKind() != 1) return -1;
    intstate* table = NewFullFuncTable_bn(&relation, NO_FILL_bn);
    if (!table) return -2;
    if (!relation.probscurrent) relation.MakeProbsCurrent();
    relation.probs.ResetPotFactor();
    if (!CPTToFuncTable_bn(relation.probs.table, node->preds_self, table, force) && !force) {
        freemem_ut(table);
        return -1;
    }
    relation.functable = table;
    return 0;
}

bool HasDeterministicRelation_bn(bnode* node) {
    if (ASSERT_GIVES_UP_SY(node)) return false;
    const rel& relation = node->rel;
    if (Held(relation.functable) || Held(relation.realfunctable)) return true;
    if (!relation.equation) return false;
    if (ReparseNodeEquation_bn(node)) return false;
    return relation.pfunc && relation.pfunc->determin;
}
