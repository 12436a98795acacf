// Table operations built from the single table and structure edits. The compound steps
// are closed by guards on every exit, a thrown report included, so each operation is one
// Undo whatever stops it; the revisions of counts work on CPTs the revising preparation
// has turned into counts, whose step keeps the tables as they were.

#include "Bn/edit/TableOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Basic/CharBuf.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/EditReports.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/NodeViews.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/core/ConditionText.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/TableFuncs.h"
#include "Bn/edit/Undo.h"
#include "NetModel/TableLayout.h"
#include "Bn/edit/UndoCodes.h"
#include "Face/FaceServices.h"
#include "Face/Questions.h"
#include "Face/Messages.h"

namespace {
// A cell must lie this far below a uniform row to suggest an experience from it.
constexpr double UNIFORM_MARGIN = 2e-6;

const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

bool heldtable(const void* table) { return table && table != NADDR; }

// A caller-owned copy of a list, freed on leaving the scope.
struct ListCopy {
    bndlist list;
    explicit ListCopy(const bndlist& source) { list.copy(source); }
    ~ListCopy() { list.freearray(); }
    ListCopy(const ListCopy&) = delete;
    ListCopy& operator=(const ListCopy&) = delete;
};

// Prepares the CPTs for revising and applies `revise` (node, default experience) to each
// node still in the list, then tells of the change. The number of nodes revised.
template <typename Revise> int32_t revisecounts(const bndlist& nodes, Revise revise) {
    ListCopy work(nodes);
    PrepareCPTsForRevising_bn(&work.list, true);
    for (int32_t i = 0; i < work.list.num(); ++i) {
        bnode* bnd = work.list[i];
        if (ASSERT_GIVES_UP_SY(bnd->rel.probs.IsAllocated())) continue;
        revise(bnd->rel.probs, DefaultExperience_bn(bnd->var.numstates));
        EndTableChange_bn(bnd, false, true);
    }
    return work.list.num();
}
}  // namespace

// ---- Link effect ----

bool LinkHasNoEffect_bn(bnode* node, int32_t slot) {
    if (!(0 <= slot && slot < node->preds.num()) &&
        ASSERT_FAILED_SY("0 <= predn && predn < bnd->preds.num()"))
        return false;
    rel& relation = node->rel;
    if (!relation.probs.IsAllocated()) return false;
    if (!relation.probscurrent) relation.MakeProbsCurrent();
    relation.probs.ResetPotFactor();
    return TableLinkHasNoEffect_bn(relation.probs.nodes, slot, relation.probs.table, true);
}

void RemoveLinksWithoutEffect_bn(const bndlist& nodes) {
    if (nodes.empty()) return;
    undorec* compound = BeginCompoundUndo_bn(nodes[0]->innet, REMOVE_NULL_LINKS_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* bnd = nodes[i];
        // A removed slot lets the later ones move down, so the same slot is tested again.
        for (int32_t slot = 0; slot < bnd->preds.num();) {
            const int32_t before = bnd->preds.num();
            if (LinkHasNoEffect_bn(bnd, slot)) DeleteLinkAt_bn(slot, bnd);
            if (bnd->preds.num() == before) ++slot;
        }
    }
}

void CollectIneffectiveLinks_bn(LinkList* links, const bndlist& nodes, int64_t label) {
    const bool labelling = label != 2;
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* bnd = nodes[i];
        if (labelling && bnd->label == label) continue;
        for (int32_t slot = 0; slot < bnd->preds.num(); ++slot)
            if (LinkHasNoEffect_bn(bnd, slot)) links->add(bnd, slot);
        if (labelling) bnd->label = label;
    }
}

// ---- Softening, hardening and fading ----

namespace {
// Each count c becomes c + x d; the number of nodes revised.
int32_t shiftcounts(const bndlist& nodes, double x) {
    return revisecounts(nodes, [x](Potential& probs, double d) { probs.AddToPot(x * d); });
}
// Each count c becomes (1 - degree) c + degree d; the number of nodes revised.
int32_t fadecounts(const bndlist& nodes, double degree) {
    return revisecounts(nodes, [degree](Potential& probs, double d) { probs.LinearPot(1 - degree, degree * d); });
}
}  // namespace

void ShiftCounts_bn(const bndlist& nodes, double x) {
    if (nodes.empty() || x == 0) return;
    shiftcounts(nodes, x);
}

void FadeCounts_bn(const bndlist& nodes, double degree) {
    if (nodes.empty() || degree == 0) return;
    fadecounts(nodes, degree);
}

namespace {
const char* const ADJUST_VERBS[] = {"fade", "soften", "harden"};

// How an adjust command ended: anything short of a revision is taken back.
enum class AdjustEnd { Revised, NothingTaken, Cancelled };

// The experience to offer for a CPT without one: the default experience over its
// smallest cell when that cell is positive and clearly below a uniform row.
double offeredexperience(const bnode* bnd) {
    const Potential& probs = bnd->rel.probs;
    const int32_t numstates = bnd->var.numstates;
    const double smallest = probs.MinPotCell() * probs.factor;
    if (smallest > 0 && numstates > 0 && smallest < 1.0 / numstates - UNIFORM_MARGIN)
        return DefaultExperience_bn(numstates) / smallest;
    return UNDEF_DBL;
}

// A CPT for the node, built from its function table when it has none; false (after
// -2075) when there is none to be had.
bool havecpt(bnode* bnd, const char* verb) {
    if (bnd->rel.probs.IsAllocated()) return true;
    rept* fault = bnd->rel.MakeProbsFromFunction();
    if (fault && fault->severity >= ERROR_SEV && !rept::hasflags(fault, OUT_OF_MEMORY_FLAG)) deleterept_sy(fault);
    if (bnd->rel.probs.IsAllocated()) return true;
    showerror_sy(ERROR_SY(editreport::NoProbabilityTable),
                 verb, nameof(bnd));
    return false;
}

// An experience table for a current CPT without one, from the user's number; false when
// the user cancels or memory refuses.
bool haveexperience(bnode* bnd) {
    rel& relation = bnd->rel;
    if (!relation.probscurrent || heldtable(relation.experience)) return true;
    double experience = offeredexperience(bnd);
    if (!AskNumber_fc(&experience, nullptr, 0, INFINITY_DBL, false,
                      "Enter experience number to use for node '%s'", nameof(bnd)))
        return false;
    float* table = NewFullExperienceTable_bn(&relation, static_cast<float>(experience));
    if (!table) return false;
    rept* fault = SetNodeExperienceTable_bn(bnd, table, false);
    return !fault || fault == noaction_sy || fault->severity < ERROR_SEV;
}

AdjustEnd adjustprobs(const bndlist& nodes, int32_t kind) {
    const char* verb = ADJUST_VERBS[kind];
    bndlist taken;
    FreeHeldBuffer_bn<bnode*> takenguard(&taken.items);
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* bnd = nodes[i];
        if (bnd->kind != NATURE_NODE) continue;
        if (!havecpt(bnd, verb)) {
            if (abortstate_ut == USER_ABORT) return AdjustEnd::Cancelled;
            continue;
        }
        if (!haveexperience(bnd)) return AdjustEnd::Cancelled;
        taken.add(bnd);
    }
    if (taken.empty()) return AdjustEnd::NothingTaken;

    double degree = 1;
    bool answered = false;
    if (kind == SOFTEN_PROBS)
        answered = AskNumber_fc(&degree, nullptr, 0, INFINITY_DBL, false, "Enter degree of softening (0-INFINITY)");
    else
        answered = AskNumber_fc(&degree, nullptr, 0, 1, false, kind == FADE_PROBS ? "Enter degree of fading (0-1)"
                                                                                    : "Enter degree of hardening (0-1)");
    // Degree 0 changes nothing, so the experience asked for goes back too.
    if (!answered || degree == 0) return AdjustEnd::Cancelled;
    const int32_t revised = kind == FADE_PROBS     ? fadecounts(taken, degree)
                            : kind == SOFTEN_PROBS ? shiftcounts(taken, degree)
                                                   : shiftcounts(taken, -degree);
    // The user cancelled the whole revising operation.
    return revised > 0 ? AdjustEnd::Revised : AdjustEnd::Cancelled;
}

// Takes the command's compound step back whole and out of the history.
void takeback(undorec* step) {
    if (!step || step->net->undos != step) return;
    ApplyUndoRecord_bn(step);
    DropLastUndo_bn(step->net);
}
}  // namespace

void AdjustProbsCommand_bn(bndlist* nodes, int32_t kind) {
    if (!nodes) return;
    FreeHeldBuffer_bn<bnode*> nodesguard(&nodes->items);
    if ((!env_sy || env_sy->HasUserInteraction != 1) &&
        ASSERT_FAILED_SY("env_sy->HasUserInteraction == TRU"))
        return;
    if (ASSERT_GIVES_UP_SY(FADE_PROBS <= kind && kind <= HARDEN_PROBS)) return;
    if (nodes->empty()) return;
    undorec* compound = BeginCompoundUndo_bn(nodes->nth(0)->innet, REVISE_CPTS_COMPOUND);
    AdjustEnd end = AdjustEnd::Cancelled;
    try {
        end = adjustprobs(*nodes, kind);
    } catch (rept*) {
        // The report has been shown; the command ends as a cancel does.
    }
    EndCompoundUndo_bn(compound);
    if (end == AdjustEnd::Cancelled || (compound && !compound->children)) takeback(compound);
}

// ---- Random tables ----

void RandomizeTables_bn(const bndlist& nodes) {
    if (nodes.empty()) return;
    undorec* compound = BeginCompoundUndo_bn(nodes[0]->innet, RANDOMIZE_TABLES_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* bnd = nodes[i];
        const Variable& var = bnd->var;
        if (!(var.discrete == DISCRETE || var.HasLevels()) || var.numstates <= 0) continue;
        if (bnd->rel.ActsFunctional())
            RandomizeFuncTable_bn(bnd);
        else
            RandomizeCPT_bn(bnd);
    }
}

void RandomizeCPT_bn(bnode* node) {
    if (!node->var.ActsDiscrete() && ASSERT_FAILED_SY("bnd->var.ActsDiscrete()")) return;
    Potential pot;
    pot.InitPotOverNodes(node->preds_self);
    if (pot.MakeFullTable()) return;
    pot.RandomizePotRows();
    SetNodeCPT_bn(node, &pot, true, true);
}

void RandomizeFuncTable_bn(bnode* node) {
    if (!node->var.ActsDiscrete() && ASSERT_FAILED_SY("bnd->var.ActsDiscrete()")) return;
    intstate* table = NewFullFuncTable_bn(&node->rel, NO_FILL_bn);
    if (!table) return;
    const int32_t configs = node->rel.NumParentConfigs();
    for (int32_t i = 0; i < configs; ++i)
        table[i] = randint_ut(node->var.numstates);
    SetNodeFuncStates_bn(node, table, true);
}

// ---- Configurations ----

double ProbOfConfig_bn(const bndlist& nodes) {
    double product = 1;
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* bnd = nodes[i];
        if (bnd->kind == CONSTANT_NODE) continue;
        rel& relation = bnd->rel;
        if (!relation.probs.IsAllocated()) return UNDEF_FLT;
        // Counts would weigh the cell by the row's experience.
        if (!relation.probscurrent) relation.MakeProbsCurrent();
        const int index = CurrentConfigIndex_bn(relation.probs.nodes);
        if (index < 0) return UNDEF_FLT;
        const float cell = relation.probs.table[index];
        if (cell < 0) return cell;
        product *= cell * relation.probs.factor;
    }
    return product;
}

char* ParentConfigText_bn(int32_t index, const bnode* node) {
    if (index == -1) return newstr_ut("?+");
    if (index == -2) return newstr_ut("??");
    const bndlist& family = node->preds_self;
    intstate* states = NewConfigStates_bn(family);
    FreeHeldBuffer_bn<intstate> statesguard(&states);
    if (!IndexToConfig_bn(index, family, states)) return nullptr;
    CharBuf text;
    NodeProbText_bn(node, states[family.num() - 1], states, &text);
    return text.takestr();
}
