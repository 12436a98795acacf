// Apply and release of the steps of the state edits: each step holds a record of the node
// parts it took (a bit per part), and applying it exchanges exactly those parts with the
// node's, so the same step serves undo and redo; tables that depend on the node's states
// (its own and its children's) travel with the state count.

#include <new>
#include <utility>

#include "Basic/ArrayStrings.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/SliceVector.h"
#include "Bn/edit/StateEdits.h"
#include "NetModel/StateNames.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/ViewServices.h"

namespace {

// Any of these bits means the step carries a table of the node itself. applydiscrete tests them to
// decide whether table dialogs must be told, and ExchangeStatesUndo_bn to decide whether the table
// kind must be settled again.
constexpr int32_t TABLE_PARTS = HOLDS_RELATION | HOLDS_STATETABLE | HOLDS_REALTABLE;

// Frees only what realblock_ut accepts, so a held pointer that is not a block of its own is left
// alone.
void freeheld(void* block) {
    if (realblock_ut(block)) freemem_ut(block);
}

void clearsampling(bnode* node) {
    FreeTwoArrayRecord_bn(node->samplebounds);
    node->samplebounds = nullptr;
}

// ---- Tables ----

void exchangetables(rel& relation, savedtables_bn& saved) {
    Potential& probs = relation.probs;
    // The table about to be swapped out ends up in the record, which frees it on release, so the
    // node must own it first.
    if (!probs.owns) probs.MakePotOwned();
    std::swap(probs.table, saved.cpt);
    std::swap(probs.size, saved.cptsize);
    std::swap(probs.factor, saved.factor);
    std::swap(relation.experience, saved.experience);
    std::swap(relation.functable, saved.functable);
    // Without withreal the real table stays in the node, and freetables skips it under the same
    // flag. The flag must therefore not change between taking and release.
    if (saved.withreal) std::swap(relation.realfunctable, saved.realtable);
    std::swap(relation.probscurrent, saved.probscurrent);
    std::swap(relation.probsokay, saved.probsokay);
    std::swap(relation.chance, saved.chance);
}

// Each pointer is cleared as it is freed, so a later look at the same record finds nothing left to
// free.
void freetables(savedtables_bn& saved) {
    freeheld(std::exchange(saved.cpt, nullptr));
    freeheld(std::exchange(saved.experience, nullptr));
    freeheld(std::exchange(saved.functable, nullptr));
    if (saved.withreal) freeheld(std::exchange(saved.realtable, nullptr));
}

void freecontents(statesundo_bn* saved) {
    const int32_t parts = saved->parts;
    // saved->numstates fits the arrays held at this moment: under HOLDS_COUNT it is swapped
    // together with them, otherwise the count never changed.
    if ((parts & HOLDS_NAMES) && realblock_ut(saved->states)) FreeStateNames_bn(saved->states, saved->numstates);
    if (parts & HOLDS_TITLES) freestrs_ut(saved->titles, saved->numstates);
    if (parts & HOLDS_LEVELS) freeheld(saved->levels);
    if (parts & HOLDS_LIKELIHOOD) freeheld(saved->likelihood);
    if (parts & HOLDS_BELIEFS) {
        freeheld(saved->belief);
        freeheld(saved->exputils);
    }
    if (parts & HOLDS_RELATION) freetables(saved->own);
    if (parts & HOLDS_STATETABLE) freeheld(saved->own.functable);
    if (parts & HOLDS_REALTABLE) freeheld(saved->own.realtable);
    if (parts & HOLDS_CHILDREN)
        for (int32_t i = 0; i < saved->numchildren; ++i)
            freetables(saved->children[i]);
    // Freed whatever the bits say, because OpenStatesUndo_bn makes this array before it is known
    // whether the children's tables will be taken.
    freemem_ut(saved->children);
    if (parts & HOLDS_MAPS) {
        freeheld(saved->oldtonew);
        freeheld(saved->newtoold);
    }
}

void freerecord(undorec* step) {
    auto* saved = static_cast<statesundo_bn*>(step->data);
    if (saved) {
        // The record was built by placement new in newmem_ut memory, so release goes in three
        // steps: what it holds, its destructor, then the block.
        freecontents(saved);
        saved->~statesundo_bn();
        freemem_ut(saved);
    }
    step->data = nullptr;
}

// The children's tables were taken over the child list as it was; a list of another
// length can't take them back.
bool childrenfit(const bnode* node, const statesundo_bn* saved, const undorec* step) {
    if (!(saved->parts & HOLDS_CHILDREN)) return true;
    // TakeChildrenTables_bn sets both counts to the same number. With 3 children taken and 2 left,
    // the exchange would index succs[2], past the end of the list.
    if (step->num == node->succs.num() && saved->numchildren == step->num) return true;
    ASSERT_FAILED_SY("undo->num == bnd->succs.num()");
    return false;
}

void invalidateinnet(bnode* node) {
    if (node->innet) InvalidateBeliefsByEdit_bn(node);
}

// ---- Apply by code ----

void applydiscrete(bnode* node, statesundo_bn* saved) {
    // The dialogs are told before and after the exchange, but only when the step carries a table;
    // a change of the discrete flag alone passes without notice.
    const bool conversion = (saved->parts & TABLE_PARTS) != 0;
    if (conversion) NotifyNodeDialogs_bn(node, DIALOG_TABLE_CONVERSION, true, false);
    clearsampling(node);
    ExchangeStatesUndo_bn(node, saved);
    if (conversion) NotifyNodeDialogs_bn(node, DIALOG_TABLE_CONVERSION, false, false);
}

void applynumstates(bnode* node, statesundo_bn* saved) {
    clearsampling(node);
    NotifyNodeDialogs_bn(node, DIALOG_STATES_CHANGE, true, false);
    // Set before the exchange on purpose of order: with HOLDS_RELATION the -1 moves into the
    // record and the node gets the saved value, while without it the node keeps -1.
    node->rel.probsokay = -1;
    if (node->innet) FreeJunctionTree_bn(node->innet);
    ExchangeStatesUndo_bn(node, saved);
    NotifyNodeDialogs_bn(node, DIALOG_STATES_CHANGE, false, false);
}

// Beliefs are invalidated and the net uncompiled while the node still has its present state order,
// so applystep makes no further invalidation afterwards. The two maps change places on each apply:
// if oldtonew is {2,0,1} and newtoold {1,2,0}, one undo leaves {1,2,0} and {2,0,1}, and a redo
// restores them.
void applyreorder(bnode* node, statesundo_bn* saved) {
    clearsampling(node);
    if (node->innet) {
        InvalidateBeliefsByEdit_bn(node);
        UncompileNet_bn(node->innet);
    }
    ExchangeStatesUndo_bn(node, saved);
    // The step now describes the way back.
    std::swap(saved->oldtonew, saved->newtoold);
}

// Both dispatchers claim steps by this list. A code added here without its own case in applystep
// falls into the default branch there, which exchanges the record but invalidates no beliefs.
bool ownscode(int32_t code) {
    switch (code) {
    case NODE_DISCRETE_UNDO:
    case NODE_NUMSTATES_UNDO:
    case STATE_NAMES_UNDO:
    case STATE_NAME_UNDO:
    case STATE_TITLES_UNDO:
    case STATE_TITLE_UNDO:
    case NODE_LEVEL_UNDO:
    case NODE_LEVELS_UNDO:
    case REORDER_STATES_UNDO:
        return true;
    default:
        return false;
    }
}

// One entry of the names or titles; the array was made private by the edit.
void exchangeentry(char** array, const bnode* node, undorec* step, char*& text) {
    if (ASSERT_GIVES_UP_SY(array && step->index < node->var.numstates)) return;
    // The step ends up owning the text that is not in the node, and FreeStateEditsUndo_bn frees
    // that one.
    std::swap(array[step->index], text);
}

void applystep(undorec* step) {
    bnode* node = step->bndmodf;
    if (ASSERT_GIVES_UP_SY(node)) return;
    auto* saved = static_cast<statesundo_bn*>(step->data);
    // Single names and titles live in step->text, so they are handled before the test that demands
    // a record.
    if (step->code == STATE_NAME_UNDO) {
        exchangeentry(node->var.states, node, step, step->text);
        ReplayViewSteps_bn(step);
        return;
    }
    if (step->code == STATE_TITLE_UNDO) {
        exchangeentry(node->var.statetitles, node, step, step->text);
        ReplayViewSteps_bn(step);
        return;
    }
    if (ASSERT_GIVES_UP_SY(saved)) return;
    // Tested before anything is touched, so a refused step leaves the node unchanged.
    if (!childrenfit(node, saved, step)) return;
    switch (step->code) {
    case NODE_DISCRETE_UNDO:
        applydiscrete(node, saved);
        ReplayViewSteps_bn(step);
        invalidateinnet(node);
        return;
    case NODE_NUMSTATES_UNDO:
        applynumstates(node, saved);
        ReplayViewSteps_bn(step);
        invalidateinnet(node);
        return;
    case REORDER_STATES_UNDO:
        applyreorder(node, saved);
        ReplayViewSteps_bn(step);
        return;
    case NODE_LEVEL_UNDO:
        clearsampling(node);
        if (ASSERT_GIVES_UP_SY(node->var.HasReadableLevels())) return;
        // The single level travels in step->real: with 2.5 in the node and 3.0 in the step, one
        // apply leaves 3.0 and 2.5, the next puts them back. The remaining parts follow through
        // the record.
        std::swap(node->var.levels[step->index], step->real);
        ExchangeStatesUndo_bn(node, saved);
        ReplayViewSteps_bn(step);
        invalidateinnet(node);
        return;
    case NODE_LEVELS_UNDO:
        clearsampling(node);
        ExchangeStatesUndo_bn(node, saved);
        ReplayViewSteps_bn(step);
        invalidateinnet(node);
        return;
    default:  // names and titles
        clearsampling(node);
        ExchangeStatesUndo_bn(node, saved);
        ReplayViewSteps_bn(step);
        return;
    }
}

}  // namespace

// ---- Contents of the steps ----

statesundo_bn* OpenStatesUndo_bn(int32_t code, bnode* node, undorec** stepout) {
    RegisterUndoHandlers_bn(UndoStateEdits_bn, FreeStateEditsUndo_bn);
    // Everything the record may need is made before the step opens, so running out of
    // memory leaves node and history as they were.
    auto* saved = new (newmem_ut(sizeof(statesundo_bn))) statesundo_bn();
    // One slot per child is made now, but saved->numchildren is set only by TakeChildrenTables_bn,
    // once the slots are filled.
    const int32_t numchildren = node->succs.num();
    if (numchildren > 0) {
        saved->children = static_cast<savedtables_bn*>(
            newmem_ut(static_cast<size_t>(numchildren) * sizeof(savedtables_bn)));
        for (int32_t i = 0; i < numchildren; ++i)
            new (&saved->children[i]) savedtables_bn();
    }
    // Names and titles taken later are freed by this count, even when the edit leaves the number
    // of states alone.
    saved->numstates = node->var.numstates;
    undorec* step = NewUndoRecord_bn(code, node->innet);
    step->bndmodf = node;
    step->data = saved;
    *stepout = step;
    return saved;
}

// Applying it twice restores both sides, since every part is swapped and saved->parts stays the
// same. The count must travel with the arrays sized by it: if the node has 3 states and the record
// 2, the node comes out with the 2-state arrays and the record with 3 and the arrays it must free.
void ExchangeStatesUndo_bn(bnode* node, statesundo_bn* saved) {
    Variable& var = node->var;
    const int32_t parts = saved->parts;
    if (parts & HOLDS_DISCRETE) {
        std::swap(var.discrete, saved->discrete);
        std::swap(var.measure, saved->measure);
    }
    if (parts & HOLDS_COUNT) std::swap(var.numstates, saved->numstates);
    if (parts & HOLDS_NAMES) std::swap(var.states, saved->states);
    if (parts & HOLDS_TITLES) std::swap(var.statetitles, saved->titles);
    if (parts & HOLDS_LEVELS) std::swap(var.levels, saved->levels);
    if (parts & HOLDS_FINDING) {
        std::swap(node->finding.value, saved->findvalue);
        std::swap(node->finding.state, saved->findstate);
    }
    if (parts & HOLDS_LIKELIHOOD) std::swap(node->finding.likelihood, saved->likelihood);
    if (parts & HOLDS_BELIEFS) {
        std::swap(node->belief, saved->belief);
        std::swap(node->exputils, saved->exputils);
    }
    if (parts & HOLDS_RELATION) exchangetables(node->rel, saved->own);
    if (parts & HOLDS_STATETABLE) std::swap(node->rel.functable, saved->own.functable);
    if (parts & HOLDS_REALTABLE) std::swap(node->rel.realfunctable, saved->own.realtable);
    // A function table exchanged alone leaves the kind to be settled again; the whole
    // relation brought its own kind with it.
    if ((parts & TABLE_PARTS) && !(parts & HOLDS_RELATION)) node->rel.chance = UNKNOWN_CHANCE;
    if (parts & HOLDS_CHILDREN)
        for (int32_t i = 0; i < saved->numchildren; ++i)
            exchangetables(node->succs[i]->rel, saved->children[i]);
}

// Starts from a fresh record without freeing what *saved held, so it must not hold tables yet.
// Copying the size first makes the size swap neutral: with 12 on both sides, the node gives up its
// table but keeps 12.
void TakeNodeTables_bn(bnode* node, savedtables_bn* saved, bool withreal) {
    *saved = savedtables_bn();
    saved->withreal = withreal;
    saved->cptsize = node->rel.probs.size;
    exchangetables(node->rel, *saved);
}

// Needs the array made by OpenStatesUndo_bn, so the child list must not grow between the two
// calls. Tables are stored by position in succs, and the exchange puts them back by the same
// position.
void TakeChildrenTables_bn(bnode* node, statesundo_bn* saved, undorec* step) {
    const int32_t count = node->succs.num();
    if (ASSERT_GIVES_UP_SY(count == 0 || saved->children)) return;
    for (int32_t i = 0; i < count; ++i)
        TakeNodeTables_bn(node->succs[i], &saved->children[i], true);
    saved->numchildren = count;
    saved->parts |= HOLDS_CHILDREN;
    step->num = count;
}

// ---- Dispatchers ----

bool UndoStateEdits_bn(undorec* step) {
    // True means the code belongs to these edits, not that the step took effect: applystep may
    // give up on a failed check and the answer is still true.
    if (!step || !ownscode(step->code)) return false;
    applystep(step);
    return true;
}

bool FreeStateEditsUndo_bn(undorec* step) {
    if (!step || !ownscode(step->code)) return false;
    if (step->code == STATE_NAME_UNDO || step->code == STATE_TITLE_UNDO) {
        freemem_ut(step->text);
        step->text = nullptr;
    }
    // Also runs for single names and titles, where a null data pointer is simply passed over.
    // Clearing text and data leaves the released step with no pointer to freed memory.
    freerecord(step);
    step->num = 0;
    return true;
}
