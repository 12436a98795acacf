// The relation's equation tables of a deterministic node: its CPT made from its function
// table, and real function tables placed into states. A state table holds a state, -3
// (undefined) or -4 (impossible) per parent configuration; a real table the value,
// UNDEF_FLT or IMPOSS_FLT.

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "NetModel/ModelReports.h"
#include "NetModel/Node.h"
#include "NetModel/Relation.h"
#include "NetModel/Variable.h"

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
        *report = makeerror_sy(ERROR_SY(modelreport::NoRelationTable), NodeName(relation));
        return nullptr;
    }
    if (!relation.GetOutputVar().HasReadableLevels()) {
        *report = makeerror_sy(ERROR_SY(modelreport::NoStateValuesOrRanges), NodeName(relation));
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
