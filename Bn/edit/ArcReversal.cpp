// Reversing one link A -> B, and its undo step 1455. The step owns, for each of the two
// nodes, the family, relation and delays at the other end of the exchange (so nothing is
// ever freed that undo needs), the maps between old and new parent slots, and copies of
// the child lists the reversal changed: applying it swaps all of these with the current
// ones, so the net comes back exactly, child order included.
#include "Bn/edit/ArcReversal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/edit/EditReports.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/SliceVector.h"
#include "NetModel/TableWalks.h"
#include "NetModel/ViewServices.h"
#include "NetModel/expr/Equation.h"

namespace {

// ---- The saved state of one reversal ----

// One node's side of the exchange: what it held before the reversal (after an apply,
// what it held after it).
struct reversedside {
    bnode* node = nullptr;
    bndlist family;   // preds_self (owned array)
    bndlist parents;  // view of family without its last entry
    rel relation;     // bound to parents and family
    double* delays = nullptr;
    exprn** delayeqns = nullptr;
    int32_t* oldtonew = nullptr;  // slots of the stored parents among the current ones
    int32_t* newtoold = nullptr;
};

// A node's child list at the other end of the exchange.
struct savedchildren {
    bnode* node = nullptr;
    bndlist succs;
};

struct reversalsave {
    reversedside sides[2];
    savedchildren* children = nullptr;
    int32_t numchildren = 0;
    // Each replay runs the view steps in the opposite order to the last one (sides, and
    // visual nodes of a side), so that every view gets its stamps back.
    bool viewsbackwards = false;
};

bndlist parentsof(const bndlist& family) {
    bndlist parents;
    parents.items = family.items;
    parents.count = family.count > 0 ? family.count - 1 : 0;
    parents.capacity = parents.count;
    return parents;
}

void installfamily(bnode* node, const bndlist& family) {
    node->preds_self = family;
    node->preds_self.lent = false;
    node->preds = parentsof(family);
}

void swaplistcontents(bndlist& a, bndlist& b) {
    std::swap(a.items, b.items);
    std::swap(a.count, b.count);
    std::swap(a.capacity, b.capacity);
}

void freeside(reversedside& side, int32_t dims) {
    side.relation.FreeRelation();
    if (realblock_ut(side.delays)) freemem_ut(side.delays);
    FreeDelayEqns_pz(side.delayeqns, side.parents.count * dims);
    side.family.freearray();
    freemem_ut(side.oldtonew);
    freemem_ut(side.newtoold);
}

// ---- Sources ----

bool completereals(const bnode* node) {
    const float* reals = node->rel.realfunctable;
    if (!realblock_ut(reals)) return false;
    const int32_t configs = node->rel.NumParentConfigs();
    return std::none_of(reals, reals + configs, [](float v) { return v == UNDEF_FLT; });
}

// A usable CPT, made current when it was held in counts.
bool validcpt(bnode* node) {
    if (node->kind == UTILITY_NODE || !CheckProbs(node->rel)) return false;
    if (!node->rel.probscurrent) node->rel.MakeProbsCurrent();
    return node->rel.probs.IsAllocated();
}

bool hasanytable(const bnode* node) {
    return node->rel.probs.IsAllocated() || realblock_ut(node->rel.functable) ||
           realblock_ut(node->rel.realfunctable);
}

// Warning -2145 when a node lacks a usable source although some node has a table.
void warnlosttables(bnode* A, bool sourceA, bnode* B, bool sourceB) {
    if (!hasanytable(A) && !hasanytable(B)) return;
    bnode* lacking = !sourceA ? A : B;
    if (sourceA && sourceB) return;
    const char* prefix = "nodes will lose their relation during link reversal, because";
    if (!hasanytable(lacking))
        showwarning_sy(WARNING_SY(editreport::NoRelationToReverse), prefix, lacking->var.name);
    else if (lacking->rel.probs.IsAllocated())
        showwarning_sy(WARNING_SY(editreport::UndefinedProbabilities), prefix, lacking->var.name);
    else
        showwarning_sy(WARNING_SY(editreport::UndefinedFunctionValues), prefix, lacking->var.name);
}

// ---- New lists ----

// A's parents, then B's parents not among them, without A.
void unionparents(bnode* A, bnode* B, bndlist* out) {
    const int64_t in = NewUniqueLabel_bn();
    A->label = in;
    out->reserve(A->preds.count + B->preds.count + 2);
    for (int32_t i = 0; i < A->preds.count; ++i) {
        bnode* parent = A->preds.items[i];
        if (parent->label == in) continue;
        parent->label = in;
        out->add(parent);
    }
    for (int32_t i = 0; i < B->preds.count; ++i) {
        bnode* parent = B->preds.items[i];
        if (parent->label == in) continue;
        parent->label = in;
        out->add(parent);
    }
}

bndlist familyof(const bndlist& parents, bnode* extra, bnode* node) {
    bndlist family;
    family.reserve(parents.count + 2);
    for (int32_t i = 0; i < parents.count; ++i) family.add(parents.items[i]);
    if (extra) family.add(extra);
    family.add(node);
    return family;
}

// ---- New tables ----

// The table of `pot`'s nodes (times its factor) laid over `dest`'s list into `cells`.
void layover(const float* table, const bndlist& nodes, double factor, const Potential& dest, float* cells) {
    ReorderFloatTable_bn(table, nodes, cells, dest.nodes);
    if (factor != 1.0)
        for (int i = 0; i < dest.size; ++i) cells[i] = static_cast<float>(cells[i] * factor);
}

struct newtables {
    Potential C;  // A's, over A's new family
    Potential D;  // B's: a CPT over its new family, or in real mode a function of its parents
    float* scratch = nullptr;

    ~newtables() { freemem_ut(scratch); }
};

// Allocates the tables; false when memory refused one (nothing is then changed).
bool allocatetables(newtables& t, const bndlist& Afamily, const bndlist& Dlist) {
    t.C.InitPotOverNodes(Afamily);
    t.D.InitPotOverNodes(Dlist);
    if (t.C.size <= 0 || t.D.size <= 0) return false;
    t.C.AllocPotTable();
    t.D.AllocPotTable();
    t.scratch = static_cast<float*>(trynewmem_ut(static_cast<size_t>(t.C.size) * sizeof(float)));
    return t.C.IsAllocated() && t.D.IsAllocated() && t.scratch;
}

// C = PA x PB, D = C summed over A, C = C / D. A is the last node of C and D's cells are
// C's rows.
void fillprobabilities(newtables& t, bnode* A, bnode* B) {
    const Potential& PA = A->rel.probs;
    const Potential& PB = B->rel.probs;
    layover(PA.table, PA.nodes, PA.factor, t.C, t.C.table);
    layover(PB.table, PB.nodes, PB.factor, t.C, t.scratch);
    const int n = A->var.numstates;
    for (int r = 0; r < t.D.size; ++r) {
        float* row = t.C.table + static_cast<ptrdiff_t>(r) * n;
        const float* other = t.scratch + static_cast<ptrdiff_t>(r) * n;
        double sum = 0;
        for (int a = 0; a < n; ++a) {
            row[a] *= other[a];
            sum += row[a];
        }
        t.D.table[r] = static_cast<float>(sum);
        for (int a = 0; a < n; ++a) row[a] = sum != 0 ? static_cast<float>(row[a] / sum) : 0.0f;
    }
}

// Real mode: C = PA spread over A's new family; D = the sum over A of PA x B's function.
void fillreals(newtables& t, bnode* A, bnode* B) {
    const Potential& PA = A->rel.probs;
    layover(PA.table, PA.nodes, PA.factor, t.C, t.C.table);
    layover(B->rel.realfunctable, B->preds, 1.0, t.C, t.scratch);
    const int n = A->var.numstates;
    for (int r = 0; r < t.D.size; ++r) {
        const float* row = t.C.table + static_cast<ptrdiff_t>(r) * n;
        const float* values = t.scratch + static_cast<ptrdiff_t>(r) * n;
        double sum = 0;
        for (int a = 0; a < n; ++a) sum += static_cast<double>(row[a]) * values[a];
        t.D.table[r] = static_cast<float>(sum);
    }
}

// Rows of B's new CPT: entries above 1 become 1 and a row short of 1 (not 0) all zero;
// -2491 when no row was complete.
void tidyrows(Potential& D) {
    if (D.ZeroIncompleteRows())
        showerror_sy(ERROR_SY(editreport::ReversedImpossible));
}

// ---- Installing ----

bool holdsmore(const bnode* node, bool withreals) {
    const rel& r = node->rel;
    return r.inputs || realblock_ut(r.experience) || realblock_ut(r.functable) || r.equation || r.pfunc ||
           realblock_ut(node->delays) || node->delayeqns || (withreals && realblock_ut(r.realfunctable));
}

// The maps between the node's present parents and the new ones, each ending with the node.
void makemaps(const bndlist& oldparents, const bndlist& newparents, reversedside& side) {
    side.oldtonew = newarray_ut<int32_t>(static_cast<size_t>(oldparents.count + 1));
    side.newtoold = newarray_ut<int32_t>(static_cast<size_t>(newparents.count + 1));
    PositionsInList_bn(oldparents, newparents, side.oldtonew, side.newtoold);
    side.oldtonew[oldparents.count] = newparents.count;
    side.newtoold[newparents.count] = oldparents.count;
}

// The node's family, relation and delays move into the side; it takes the new family and
// an empty relation over it.
void installside(reversedside& side, bnode* node, const bndlist& family) {
    side.node = node;
    side.family = node->preds_self;
    side.parents = parentsof(side.family);
    side.relation.MoveRelation(node->rel, &side.parents, &side.family);
    side.delays = std::exchange(node->delays, nullptr);
    side.delayeqns = std::exchange(node->delayeqns, nullptr);
    installfamily(node, family);
    node->rel.InitRelation(&node->preds, &node->preds_self);
    node->rel.probsokay = -1;
    FreeTwoArrayRecord_bn(node->samplebounds);
    node->samplebounds = nullptr;
}

// Copies of the child lists of A, B and their parents: the lists the reversal changes.
void savechildlists(reversalsave& save, bnode* A, bnode* B) {
    const int32_t most = A->preds.count + B->preds.count + 2;
    save.children = static_cast<savedchildren*>(newzeromem_ut(static_cast<size_t>(most), sizeof(savedchildren)));
    const int64_t seen = NewUniqueLabel_bn();
    auto keep = [&](bnode* node) {
        if (node->IsStub() || node->label == seen) return;
        node->label = seen;
        savedchildren& entry = save.children[save.numchildren++];
        entry.node = node;
        entry.succs.copy(node->succs);
    };
    keep(A);
    keep(B);
    for (int32_t i = 0; i < A->preds.count; ++i) keep(A->preds.items[i]);
    for (int32_t i = 0; i < B->preds.count; ++i) keep(B->preds.items[i]);
}

void swapchildlists(reversalsave& save) {
    for (int32_t i = 0; i < save.numchildren; ++i)
        swaplistcontents(save.children[i].node->succs, save.children[i].succs);
}

void tellviews(reversalsave& save, undorec* step, bool begin) {
    int32_t at = 0;
    const bool back = save.viewsbackwards;
    for (int32_t k = 0; k < 2; ++k) {
        reversedside& side = save.sides[back ? 1 - k : k];
        if (begin)
            BeginNodeLinkViews_bn(side.node, step, side.oldtonew, side.newtoold, &at, back);
        else
            EndNodeLinkViews_bn(side.node, step, side.oldtonew, side.newtoold, &at, back);
    }
}

// Both nodes' links change.
void telldialogs(bnode* a, bnode* b, bool begin) {
    NotifyNodeDialogs_bn(a, DIALOG_LINKS_CHANGE, begin, false);
    NotifyNodeDialogs_bn(b, DIALOG_LINKS_CHANGE, begin, false);
}

void structurechanged(bnet* net) {
    net->statsvalid = false;
    net->dagstate = DAG_TO_COMPUTE;
    FreeJunctionTree_bn(net);
    InvalidateNetBeliefs_bn(net);
}

// ---- The steps of the reversal ----

struct reversalplan {
    bool realmode = false;
    bool sources = false;
    bndlist newparents;  // B's new parents before pruning
    bndlist Afamily, Bfamily;

    ~reversalplan() {
        newparents.freearray();
        Afamily.freearray();
        Bfamily.freearray();
    }
};

void planlists(reversalplan& plan, bnode* A, bnode* B) {
    unionparents(A, B, &plan.newparents);
    plan.Afamily = familyof(plan.newparents, plan.realmode ? nullptr : B, A);
    plan.Bfamily = familyof(plan.newparents, nullptr, B);
}

void prunetables(reversalplan& plan, newtables& t, bool drop, bnode* B) {
    if (!drop && t.C.IsAllocated()) t.C.RemoveNodesWithoutEffect(nullptr, true, true);
    t.D.RemoveNodesWithoutEffect(nullptr, !plan.realmode, !plan.realmode);
    if (!drop) plan.Afamily.copy(t.C.nodes);
    if (plan.realmode) {
        bndlist family = familyof(t.D.nodes, nullptr, B);
        plan.Bfamily.freearray();
        plan.Bfamily = family;
    } else {
        plan.Bfamily.copy(t.D.nodes);
    }
}

bool endswith(const bndlist& family, const bnode* node) { return family.count > 0 && family.last() == node; }

}  // namespace

int32_t ReverseLinkCore_bn(bnode* A, bnode* B, bool prune, bool drop) {
    bnet* net = A->innet;
    if (!net) {
        ASSERT_FAILED_SY("bnn");
        return -1;
    }
    telldialogs(A, B, true);

    reversalplan plan;
    const bool validA = validcpt(A), validB = validcpt(B);
    const bool realB = !validB && completereals(B);
    plan.realmode = !validB && (realB || B->kind == UTILITY_NODE);
    plan.sources = validA && (validB || realB);
    if (!plan.sources) warnlosttables(A, validA, B, validB || realB);
    planlists(plan, A, B);

    newtables t;
    if (plan.sources) {
        if (!allocatetables(t, plan.Afamily, plan.realmode ? plan.newparents : plan.Bfamily)) {
            telldialogs(A, B, false);
            return -2;
        }
        if (plan.realmode) {
            fillreals(t, A, B);
        } else {
            fillprobabilities(t, A, B);
            tidyrows(t.D);
        }
        if (drop) t.C.FreePot();
        if (prune) prunetables(plan, t, drop, B);
    }
    // An assertion here leaves the net untouched whatever the answer.
    const bool Aends = endswith(plan.Afamily, A), Bends = endswith(plan.Bfamily, B);
    if (!Aends) ASSERT_FAILED_SY("AAnewpreds_self.hassome() && AAnewpreds_self.last() == AA");
    if (!Bends) ASSERT_FAILED_SY("BBnewpreds_self.hassome() && BBnewpreds_self.last() == BB");
    if (!Aends || !Bends) {
        telldialogs(A, B, false);
        return -1;
    }

    undorec* step = NewUndoRecord_bn(REVERSE_LINK_UNDO, net);
    step->bndmodf = B;
    reversalsave* save = new (newmem_ut(sizeof(reversalsave))) reversalsave();
    step->data = save;
    savechildlists(*save, A, B);
    makemaps(A->preds, parentsof(plan.Afamily), save->sides[0]);
    makemaps(B->preds, parentsof(plan.Bfamily), save->sides[1]);
    save->sides[0].node = A;
    save->sides[1].node = B;
    tellviews(*save, step, true);

    const int32_t kindA = holdsmore(A, true) ? NOTE_TABLE : NOTE_ATTRIBUTE;
    const int32_t kindB = holdsmore(B, plan.realmode) ? NOTE_TABLE : NOTE_ATTRIBUTE;
    installside(save->sides[0], A, std::exchange(plan.Afamily, bndlist()));
    installside(save->sides[1], B, std::exchange(plan.Bfamily, bndlist()));
    if (t.C.IsAllocated()) A->rel.probs.TakePot(t.C);
    if (plan.realmode && t.D.IsAllocated())
        B->rel.realfunctable = t.D.DetachPotTable();
    else if (t.D.IsAllocated())
        B->rel.probs.TakePot(t.D);
    UpdateChildLists_bn(A, save->sides[0].parents, A->preds);
    UpdateChildLists_bn(B, save->sides[1].parents, B->preds);

    structurechanged(net);
    telldialogs(A, B, false);
    tellviews(*save, step, false);
    NoteNodeChanged_bn(A, kindA, 0);
    NoteNodeChanged_bn(B, kindB, 0);
    FinishUndoRecord_bn(step);
    return 0;
}

void ApplyReverseLinkUndo_bn(undorec* step) {
    if (step->code != REVERSE_LINK_UNDO) {
        ASSERT_FAILED_SY("undo->command == REVERSE_LINK_CMND");
        return;
    }
    reversalsave* save = static_cast<reversalsave*>(step->data);
    if (ASSERT_GIVES_UP_SY(save && step->net)) return;
    structurechanged(step->net);
    telldialogs(save->sides[0].node, save->sides[1].node, true);
    for (reversedside& side : save->sides) std::swap(side.oldtonew, side.newtoold);
    ReverseViewSteps_bn(step);
    save->viewsbackwards = !save->viewsbackwards;
    tellviews(*save, step, true);
    for (reversedside& side : save->sides) {
        bnode* node = side.node;
        const bndlist current = node->preds_self;
        installfamily(node, side.family);
        side.family = current;
        side.family.lent = false;
        side.parents = parentsof(side.family);
        node->rel.SwapRelation(side.relation);
        std::swap(node->delays, side.delays);
        std::swap(node->delayeqns, side.delayeqns);
        FreeTwoArrayRecord_bn(node->samplebounds);
        node->samplebounds = nullptr;
    }
    swapchildlists(*save);
    telldialogs(save->sides[0].node, save->sides[1].node, false);
    tellviews(*save, step, false);
}

void FreeReverseLinkUndo_bn(undorec* step) {
    if (step->code != REVERSE_LINK_UNDO) {
        ASSERT_FAILED_SY("undo->command == REVERSE_LINK_CMND");
        return;
    }
    reversalsave* save = static_cast<reversalsave*>(std::exchange(step->data, nullptr));
    if (!save) return;
    const int32_t dims = NetLayoutDims_bn(step->net);
    for (reversedside& side : save->sides) freeside(side, dims);
    for (int32_t i = 0; i < save->numchildren; ++i) save->children[i].succs.freearray();
    freemem_ut(save->children);
    save->~reversalsave();
    freemem_ut(save);
}
