// Tables of deterministic nodes: a function table made from a CPT, states turned into
// reals, and whether a node's relation is deterministic. A state table holds a state, -3
// (undefined) or -4 (impossible) per parent configuration; a real table the value,
// UNDEF_FLT or IMPOSS_FLT.
#include "Bn/equations/DetermNode.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "NetModel/Node.h"
#include "NetModel/Relation.h"
#include "NetModel/TableFuncs.h"
#include "NetModel/TableLayout.h"
#include "NetModel/Variable.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/ProbFunc.h"

namespace {

bool Held(const void* table) {
    return realblock_ut(table);
}

}  // namespace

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
