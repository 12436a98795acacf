// Node absorption. The list being absorbed is kept parents-first and numbered (index67),
// so the cost of a node reflects its place; barren nodes carry a visit label B that the
// reversals leave in place (they restore the labels they use). Each absorption step is a
// compound undo step; an error keeps what was done before it.
#include "Bn/inference/Absorb.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/ReverseLinks.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/TableOps.h"
#include "Bn/evidence/LikelihoodNodes.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/evidence/Findings.h"
#include "Bn/inference/Barren.h"
#include "Bn/inference/InferenceReports.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/TableWalks.h"
#include "NetModel/ZeroRows.h"
#include "Face/Events.h"

bndlist DroppedParents_bn;
bool DropDecisionParents_bn = true;

namespace {

bool iserror(const rept* report) { return report && report->severity >= ERROR_SEV; }

bool hasstatefinding(const bnode* node) { return node->finding.state >= 0; }

bool hasotherfinding(const bnode* node) {
    return node->finding.value != UNDEF_DBL || (node->finding.likelihood && node->finding.state == UNDEF_STATE);
}

bool hasanyfinding(const bnode* node) {
    return node->finding.state >= 0 || node->finding.value != UNDEF_DBL || node->finding.likelihood;
}

void say(char* reason, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
void say(char* reason, const char* fmt, ...) {
    if (!reason) return;
    va_list args;
    va_start(args, fmt);
    vsnprintf(reason, MAX_ERR_LEN, fmt, args);
    va_end(args);
}

// ---- The list absorption ----

void dropconstants(bndlist* nodes) {
    int32_t kept = 0;
    for (int32_t i = 0; i < nodes->count; ++i)
        if (nodes->items[i]->kind != CONSTANT_NODE) nodes->items[kept++] = nodes->items[i];
    nodes->count = kept;
}

// The list in parents-first order, numbered by position.
void orderparentsfirst(bndlist* nodes) {
    bndlist ordered;
    ordered.alloc(nodes->count);
    OrderNodesDAG_bn(*nodes, &ordered);
    nodes->freearray();
    *nodes = ordered;
    NumberNodes_bn(*nodes);
}

// Why nature node X can't be absorbed now.
rept* naturestuck(bnode* X) {
    char reason[MAX_ERR_LEN] = "";
    CanAbsorbNature_bn(X, reason);
    return makeerror_sy(ERROR_SY(inferencereport::AbsorbNature), X->var.name, reason);
}

// Why no node of the list can be absorbed now.
rept* explainstuck(const bndlist& nodes, int64_t B) {
    bnode* node = nodes.last();
    char reason[MAX_ERR_LEN] = "";
    if (node->kind == UTILITY_NODE && node->preds.count > 0) {
        const int64_t inlist = label_all(nodes, NewUniqueLabel_bn());
        bnode* parent = node->preds.items[0];
        // A utility parent (the node itself, through a link to itself) can never go first.
        if (parent->label != inlist || parent->kind == UTILITY_NODE)
            return makeerror_sy(ERROR_SY(inferencereport::AbsorbUtilityParent),
                                node->var.name, parent->var.name);
        node = parent;
    }
    // A client may link from a utility node or give a node any kind: neither can be absorbed.
    if (node->kind == UTILITY_NODE && node->succs.count > 0)
        return makeerror_sy(ERROR_SY(inferencereport::AbsorbUtilityChild), node->var.name,
                            node->succs.items[0]->var.name);
    if (node->kind == DECISION_NODE) {
        CanAbsorbDecision_bn(node, B, reason);
        return makeerror_sy(ERROR_SY(inferencereport::AbsorbDecision), node->var.name, reason);
    }
    if (node->kind == NATURE_NODE) return naturestuck(node);
    return makeerror_sy(ERROR_SY(inferencereport::AbsorbKind),
                        node->var.name);
}

void deletebarren(bndlist* nodes, bndlist* barren) {
    if (barren->count <= 0) return;
    RemoveNodesFrom_bn(*barren, nodes);
    DeleteNodes_bn(*barren);
    barren->clear();
}

// ---- One node ----

// The single row of a parentless CPT holds an impossible-condition indicator.
bool impossiblerow(const Potential& cpt) {
    if (HasZeroRow(cpt)) return true;
    for (int i = 0; i < cpt.size; ++i)
        if (cpt.table[i] == IMPOSS_FLT) return true;
    return false;
}

rept* absorbdecision(bnode* D) {
    if (hasstatefinding(D)) {
        DeleteNodeAndLinks_bn(D);
        return nullptr;
    }
    for (int32_t i = 0; i < D->succs.count; ++i)
        if (D->succs.items[i]->kind == UTILITY_NODE) return MaximizeDecision_bn(D, D->succs.items[i]);
    return nullptr;
}

// A node with a state finding: its parents reversed away, then cut out of its children
// at its state.
rept* instantiate(bnode* X) {
    if (rept* report = ReverseInLinks_bn(X); iserror(report)) return report;
    Potential& cpt = X->rel.probs;
    if (cpt.IsAllocated()) {
        cpt.ResetPotFactor();
        if (cpt.table[cpt.PotRowOffset(nullptr) + X->finding.state] == 0) {
            if (impossiblerow(cpt))
                return makeerror_sy(ERROR_SY(inferencereport::ImpossibleIndicators));
            return makeerror_sy(ERROR_SY(inferencereport::InconsistentEvidence));
        }
    }
    DeleteNodeAndLinks_bn(X);
    return nullptr;
}

// A likelihood finding becomes a child that holds it as a state finding, absorbed at once.
rept* absorblikelihood(bnode* X) {
    bnode* child = nullptr;
    if (rept* report = AddLikelihoodNode_bn(X, X->finding.likelihood, &child); iserror(report)) return report;
    {
        savedlabels labels;
        SaveLabels_bn(labels, X->innet->nodes);
        EnterStateFinding_bn(X, UNDEF_STATE, false);
    }
    return AbsorbNode_bn(child);
}

// A nature node without a state finding: its links to its children reversed, then removed.
rept* sumout(bnode* X) {
    // Reversing X's links to its children passes over a link to itself, and X could not go.
    if (ParentIndex_bn(X, X) >= 0) return naturestuck(X);
    if (X->finding.likelihood && X->finding.state == UNDEF_STATE)
        if (rept* report = absorblikelihood(X); iserror(report)) return report;
    bnode* one[1] = {X};
    bndlist single;
    single.set(one, 1, 1);
    if (rept* report = ReverseOutLinks_bn(single, true); iserror(report)) return report;
    DeleteChildlessNode_bn(X);
    return nullptr;
}

// ---- Maximising a decision ----

// Parents of D that U lacks: kept on U (into `kept`) or dropped into DroppedParents_bn.
void sortparents(bnode* D, bnode* U, bndlist* kept) {
    const int64_t ofU = label_some(U->preds, NewUniqueLabel_bn());
    DroppedParents_bn.clear();
    for (int32_t i = 0; i < D->preds.count; ++i) {
        bnode* parent = D->preds.items[i];
        if (parent->label == ofU) continue;
        if (!DropDecisionParents_bn)
            kept->add(parent);
        else if (!AlwaysFalse_bn())
            DroppedParents_bn.add(parent);
    }
}

struct decisiontables {
    float* maxima = nullptr;
    intstate* states = nullptr;
    ~decisiontables() {
        freemem_ut(maxima);
        freemem_ut(states);
    }
};

// `refused` is one of the entries "for decision table of node '%s'".
rept* nodecisiontable(const ReportDef& refused, const bnode* D, double bytes) {
    return nomemory_sy(refused.num, bytes, refused.text, D->var.name);
}

// U's utilities maximised over D, per configuration of D's parents; U loses its tables.
rept* maxout(bnode* D, bnode* U, decisiontables& t) {
    const int32_t n = D->rel.NumParentConfigs();
    t.maxima = static_cast<float*>(trynewmem_ut(static_cast<size_t>(n) * sizeof(float)));
    t.states = static_cast<intstate*>(trynewmem_ut(static_cast<size_t>(n) * sizeof(intstate)));
    if (!t.maxima || !t.states) return nodecisiontable(inferencereport::DecisionTableOfNodeMemory, D, static_cast<double>(n) * sizeof(float));
    static_assert(sizeof(indextype) == sizeof(intstate));
    MaxOutTable_bn(U->rel.realfunctable, U->preds, t.maxima, D->preds, reinterpret_cast<indextype*>(t.states));
    // The maxima were never finished: nothing of them may be installed.
    if (abortstate_ut == USER_ABORT) return aborted_sy;
    if (!memreserve_ut) return outofmem_sy;
    DeleteNodeTables_bn(U);
    return nullptr;
}

// The maxima, laid out over D's parents, reordered to U's parents.
rept* reordermaxima(bnode* D, bnode* U, decisiontables& t) {
    if (!t.maxima || SameNodes_bn(U->preds, D->preds)) return nullptr;
    const int32_t n = D->rel.NumParentConfigs();
    float* reordered = static_cast<float*>(trynewmem_ut(static_cast<size_t>(n) * sizeof(float)));
    if (!reordered) return nodecisiontable(inferencereport::ReorderedDecisionTableMemory, D, static_cast<double>(n) * sizeof(float));
    ReorderFloatTable_bn(t.maxima, D->preds, reordered, U->preds);
    freemem_ut(t.maxima);
    t.maxima = reordered;
    return nullptr;
}

}  // namespace

void InitAbsorbModule_bn(bool start) {
    if (!start) DroppedParents_bn.freearray();
}

bool AlwaysFalse_bn() { return false; }

// ---- Absorbing lists and nodes ----

rept* AbsorbNodeList_bn(bndlist* nodes) {
    if (nodes->count <= 0) {
        nodes->freearray();
        return noaction_sy;
    }
    undorec* compound = BeginCompoundUndo_bn(nodes->items[0]->innet, ABSORB_NODES_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    dropconstants(nodes);
    orderparentsfirst(nodes);
    const int64_t B = MarkBarrenOrdered_bn(*nodes, NewUniqueLabel_bn());
    bndlist barren;
    LabelledNodes_bn(&barren, B, *nodes);

    rept* result = nullptr;
    while (nodes->count > 0) {
        StepPause_fc();
        deletebarren(nodes, &barren);
        if (nodes->count == 0) break;
        int32_t position = -1;
        bnode* node = ChooseNodeToAbsorb_bn(*nodes, &position);
        if (!node) {
            result = explainstuck(*nodes, B);
            break;
        }
        const bool decision = node->kind == DECISION_NODE;
        result = AbsorbNode_bn(node);
        if (iserror(result)) break;
        nodes->items[position] = nodes->last();
        --nodes->count;
        if (decision) {
            MarkDroppedBarren_bn(&DroppedParents_bn, B);
            LabelledNodes_bn(&barren, B, *nodes);
        }
    }
    if (iserror(result) && result->displayed < DIALOG_BOX) result->show(DIALOG_BOX);
    barren.freearray();
    nodes->freearray();
    return iserror(result) ? result : nullptr;
}

rept* AbsorbNode_bn(bnode* X) {
    if (X->kind != NATURE_NODE && IsIsolated_bn(X)) return nullptr;
    undorec* compound = BeginCompoundUndo_bn(X->innet, ABSORB_NODE_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    rept* result = nullptr;
    if (X->kind == DECISION_NODE)
        result = absorbdecision(X);
    else if (X->kind == NATURE_NODE && hasstatefinding(X))
        result = instantiate(X);
    else if (X->kind == NATURE_NODE)
        result = sumout(X);
    if (iserror(result))
        result = remessage_sy(result, NOT_SHOWN, "couldn't absorb node %s, because %s", X->var.name, result->text);
    return result;
}

// ---- Choosing ----

bnode* ChooseNodeToAbsorb_bn(const bndlist& nodes, int32_t* position) {
    double best = INFINITY_DBL;
    bnode* chosen = nullptr;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const double cost = AbsorbCost_bn(nodes.items[i], best);
        if (cost == -1) continue;
        if (cost < best || !chosen) {
            best = cost;
            chosen = nodes.items[i];
            *position = i;
        }
        if (cost == 0) break;
    }
    return chosen;
}

double AbsorbCost_bn(bnode* node, double best) {
    switch (node->kind) {
        case NATURE_NODE: {
            if (hasstatefinding(node)) return FindingNodeCost_bn(node);
            if (hasotherfinding(node)) return node->index67 + 1000000.0;
            const double d = 10.0 * (node->innet->nodes.count - node->index67 + 100.0 * node->succs.count);
            if (best < d) return INFINITY_DBL;
            return CanAbsorbNature_bn(node, nullptr) == 0 ? d : -1;
        }
        case DECISION_NODE:
            if (hasstatefinding(node)) return 0;
            return CanAbsorbDecision_bn(node, NewUniqueLabel_bn(), nullptr) ? 0 : -1;
        case UTILITY_NODE:
            return IsIsolated_bn(node) ? 0 : -1;
        default:
            return -1;
    }
}

double FindingNodeCost_bn(bnode* node) {
    double cost = 1;
    for (int32_t i = 0; i < node->preds.count; ++i) {
        bnode* parent = node->preds.items[i];
        if (hasanyfinding(parent) || parent->preds.count > 0) return INFINITY_DBL;
        if (CheckLinkReversal_bn(parent, node, false, nullptr) != 0) return -1;
        cost *= parent->var.numstates;
    }
    return cost;
}

// ---- Whether a node can be absorbed ----

bool CanAbsorbDecision_bn(bnode* D, int64_t B, char* reason) {
    bnode* utility = nullptr;
    for (int32_t i = 0; i < D->succs.count; ++i) {
        bnode* child = D->succs.items[i];
        if (child->kind == UTILITY_NODE) {
            if (utility) {
                say(reason, "it has more than one child utility node ('%s' and '%s')", utility->var.name,
                    child->var.name);
                return false;
            }
            utility = child;
        } else if (child->label != B) {
            say(reason, "it has a nonbarren child ('%s') which is not a utility node", child->var.name);
            return false;
        }
    }
    if (!utility) {
        if (IsIsolated_bn(D)) return true;
        say(reason, "it does not have a child utility node");
        return false;
    }
    savedlabels labels;
    SaveLabels_bn(labels, D->preds_self);
    const int64_t family = label_all(D->preds_self, NewUniqueLabel_bn());
    for (int32_t i = 0; i < utility->preds.count; ++i)
        if (utility->preds.items[i]->label != family) {
            say(reason, "its child utility node '%s' has parents that it doesn't have", utility->var.name);
            return false;
        }
    return true;
}

int32_t CanAbsorbNature_bn(bnode* X, char* reason) {
    for (int32_t i = 0; i < X->succs.count; ++i) {
        bnode* child = X->succs.items[i];
        char text[MAX_ERR_LEN] = "";
        const int32_t verdict = CheckLinkReversal_bn(X, child, false, text);
        if (verdict == 0) continue;
        if (std::strncmp(text, "it ", 3) == 0)
            say(reason, "link to '%s' %s", child->var.name, text + 3);
        else if (verdict < 0)
            say(reason, "child %s", text);
        else
            say(reason, "%s", text);
        return 1;
    }
    return 0;
}

// ---- Maximising a decision ----

rept* MaximizeDecision_bn(bnode* D, bnode* U) {
    bnet* net = D->innet;
    undorec* compound = BeginCompoundUndo_bn(net, OPTIMIZE_DECISION_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    savedlabels labels;
    SaveLabels_bn(labels, net->nodes);

    bndlist kept;
    FreeHeldBuffer_bn<bnode*> keptguard(&kept.items);
    sortparents(D, U, &kept);
    RemoveParents_bn(D, DroppedParents_bn);
    AddParents_bn(kept, U);

    decisiontables t;
    if (realblock_ut(U->rel.realfunctable))
        if (rept* report = maxout(D, U, t)) return report;
    const int32_t slot = ParentIndex_bn(U, D);
    if (slot >= 0) DeleteLinkAt_bn(slot, U);
    if (rept* report = reordermaxima(D, U, t)) return report;
    DisconnectAllParents_bn(D);
    if (t.maxima) {
        SetNodeFuncStates_bn(D, std::exchange(t.states, nullptr), false);
        SetNodeFuncReals_bn(U, std::exchange(t.maxima, nullptr), false);
        freemem_ut(std::exchange(D->parenttable, nullptr));
    }
    return nullptr;
}
