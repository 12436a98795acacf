// Apply and release of the steps of node attribute and table edits. Applying exchanges a
// step's saved contents with the node's current ones, so one step serves undo and redo, and
// allocates nothing; releasing frees what the step owns and leaves its slots empty. A step
// that holds tables keeps them in a saved relation record of its own (`savedrel`).

#include <new>
#include <utility>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Symbol.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "Bn/edit/NodeEdits.h"
#include "NetModel/Node.h"
#include "Bn/equations/NodeEquations.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/UserFields.h"
#include "NetModel/expr/EquationServices.h"

namespace {

template <typename T> void swapnumber(T& field, int64_t& saved) {
    int64_t current = static_cast<int64_t>(field);
    field = static_cast<T>(saved);
    saved = current;
}

void swapreal(float& field, double& saved) {
    double current = field;
    field = static_cast<float>(saved);
    saved = current;
}

// ---- Descriptive attributes ----

// The equations a rename rewrote (the nodes in `list`, their other texts in `data`) take
// those texts back, to be parsed again under the names they read.
void swaprenamedequations(undorec* step) {
    char** texts = static_cast<char**>(step->data);
    for (int32_t i = 0; i < step->list.num(); ++i) {
        bnode* user = step->list[i];
        std::swap(user->rel.equation, texts[i]);
        DropParsedEquation_bn(user);
    }
}

void applykind(bnode* node, undorec* step) {
    bnet* net = node->innet;
    const int32_t before = node->kind;
    swapnumber(node->kind, step->number);
    if (net) {
        std::swap(net->elimorder, step->list);
        if (before == CONSTANT_NODE || node->kind == CONSTANT_NODE) NoteStructureChanged_bn(node);
        FreeJunctionTree_bn(net);
    }
    ReplayViewSteps_bn(step);
}

bool applyattribute(bnode* node, undorec* step) {
    switch (step->code) {
    case NODE_NAME_UNDO:
        std::swap(node->var.name, step->text);
        RenameInNameTable_bn(node, step->text);
        swaprenamedequations(step);
        ReplayViewSteps_bn(step);
        return true;
    case NODE_KIND_UNDO:
        applykind(node, step);
        return true;
    case LINK_NAME_UNDO: {
        // The slot exists: the names are private since the edit, and the parents are those
        // of the edit when the history reaches this step again.
        if (ASSERT_GIVES_UP_SY(node->rel.inputs && step->index < node->preds.num()))
            return true;
        std::swap(node->rel.inputs[step->index], step->text);
        ClearSampleBounds_bn(node);
        ReplayViewSteps_bn(step);
        return true;
    }
    case LINK_NAMES_UNDO: {
        char** saved = static_cast<char**>(step->data);
        std::swap(node->rel.inputs, saved);
        step->data = saved;
        ClearSampleBounds_bn(node);
        ReplayViewSteps_bn(step);
        return true;
    }
    case NODE_TITLE_UNDO:
        std::swap(node->title, step->text);
        ReplayViewSteps_bn(step);
        return true;
    case NODE_COMMENT_UNDO:
        std::swap(node->comment, step->text);
        return true;
    case NODE_AUTHOR_UNDO:
        std::swap(node->author, step->shared);
        return true;
    case NODE_USERFIELD_UNDO:
        node->fields.ExchangeUserField_bn(step->text, step->data, step->number, step->index);
        return true;
    case NODE_USERFIELDS_UNDO:
        std::swap(node->fields, *static_cast<userfields*>(step->data));
        return true;
    case NODE_EQUATION_UNDO:
        ClearSampleBounds_bn(node);
        std::swap(node->rel.equation, step->text);
        {
            pfunc* saved = static_cast<pfunc*>(step->data);
            std::swap(node->rel.pfunc, saved);
            step->data = saved;
        }
        // The parents may differ from those the form was bound to when it was set aside.
        RebindNodeEquation_bn(node);
        if (node->innet) {
            FreeCliqueTables_bn(node->innet);
            InvalidateBeliefsByEdit_bn(node);
        }
        return true;
    default:
        return false;
    }
}

// ---- Tables ----

// Exchanges the row of the saved parent states with the saved row, the CPT's scale factor
// brought to 1 first.
void swapcptrow(bnode* node, undorec* step) {
    Potential& probs = node->rel.probs;
    if (!probs.IsAllocated()) {
        ASSERT_SY(probs.IsAllocated());
        return;
    }
    if (!(probs.nodes.num() >= 1)) {
        ASSERT_SY(probs.nodes.num() >= 1);
        return;
    }
    probs.ResetPotFactor();
    const int32_t numstates = node->var.numstates;
    float* row = probs.table + probs.PotRowOffset(step->map);
    float* saved = static_cast<float*>(step->data);
    for (int32_t i = 0; i < numstates; ++i)
        std::swap(row[i], saved[i]);
    node->rel.probsokay = -1;
    node->rel.chance = UNKNOWN_CHANCE;
}

// The entry at step->index exchanged with the saved value, when the table holds it.
template <typename T> T* entryof(T* table, const bnode* node, int32_t index) {
    if (!realblock_ut(table)) {
        ASSERT_SY(realblock_ut(table));
        return nullptr;
    }
    if (!(index >= 0 && index < node->rel.NumParentConfigs())) {
        ASSERT_SY(index >= 0 && index < node->rel.NumParentConfigs());
        return nullptr;
    }
    return table + index;
}

// Learning into a node that had no CPT made the table: undo takes the table into the step
// after restoring the cell, and redo gives it back before adding the cell again.
void applylearncase(bnode* node, undorec* step) {
    rel& relation = node->rel;
    rel* saved = step->savedrel;
    const bool restored = saved && saved->probs.IsAllocated();
    if (restored) relation.SwapCPTTables(*saved);
    if (!relation.probs.IsAllocated() ||
        !(step->index >= 0 && step->index < relation.probs.size)) {
        ASSERT_SY(relation.probs.IsAllocated() && step->index < relation.probs.size);
        return;
    }
    relation.MakeProbsCounts();
    relation.probs.ResetPotFactor();
    swapreal(relation.probs.table[step->index], step->real);
    relation.chance = UNKNOWN_CHANCE;
    relation.probsokay = -1;
    if (saved && !restored) relation.DeleteTables(saved);
}

bool istablecode(int32_t code) {
    switch (code) {
    case CPT_ROW_UNDO:
    case EXPERIENCE_AT_UNDO:
    case FUNC_STATE_AT_UNDO:
    case FUNC_REAL_AT_UNDO:
    case LEARN_CASE_UNDO:
    case CPT_UNDO:
    case CPT_ARRAY_UNDO:
    case EXPERIENCE_UNDO:
    case FUNC_STATES_UNDO:
    case FUNC_REALS_UNDO:
        return true;
    default:
        return false;
    }
}

// Codes whose apply may change whether a nature node is deterministic.
bool reshapes(int32_t code) {
    return code == CPT_ROW_UNDO || code == CPT_UNDO || code == CPT_ARRAY_UNDO ||
           code == FUNC_STATES_UNDO || code == FUNC_REALS_UNDO;
}

void applytable(bnode* node, undorec* step) {
    rel& relation = node->rel;
    switch (step->code) {
    case CPT_ROW_UNDO:
        swapcptrow(node, step);
        break;
    case EXPERIENCE_AT_UNDO:
        if (float* entry = entryof(relation.experience, node, step->index))
            swapreal(*entry, step->real);
        break;
    case FUNC_STATE_AT_UNDO:
        if (intstate* entry = entryof(relation.functable, node, step->index)) {
            swapnumber(*entry, step->number);
            relation.chance = UNKNOWN_CHANCE;
        }
        break;
    case FUNC_REAL_AT_UNDO:
        if (float* entry = entryof(relation.realfunctable, node, step->index))
            swapreal(*entry, step->real);
        break;
    case LEARN_CASE_UNDO:
        applylearncase(node, step);
        break;
    case CPT_UNDO:
        if (step->savedrel) relation.SwapTables(*step->savedrel);
        break;
    case CPT_ARRAY_UNDO:
    case FUNC_STATES_UNDO:
    case FUNC_REALS_UNDO:
        if (step->savedrel) relation.SwapCPTTables(*step->savedrel);
        break;
    case EXPERIENCE_UNDO:
        if (step->savedrel) relation.SwapExperience(*step->savedrel);
        break;
    }
    EndTableChange_bn(node, reshapes(step->code), false);
}

void applyrevision(bnode* node, undorec* step) {
    if (step->savedrel) {
        node->rel.SwapCPTAndExperience(*step->savedrel);
        std::swap(node->rel.functable, step->savedrel->functable);
        node->rel.chance = UNKNOWN_CHANCE;
        node->rel.probsokay = -1;
    }
    if (node->innet) {
        FreeCliqueTables_bn(node->innet);
        InvalidateBeliefsByEdit_bn(node);
    }
}

bool isnodecode(int32_t code) {
    switch (code) {
    case NODE_NAME_UNDO:
    case NODE_KIND_UNDO:
    case LINK_NAME_UNDO:
    case LINK_NAMES_UNDO:
    case NODE_TITLE_UNDO:
    case NODE_COMMENT_UNDO:
    case NODE_AUTHOR_UNDO:
    case NODE_USERFIELD_UNDO:
    case NODE_USERFIELDS_UNDO:
    case NODE_EQUATION_UNDO:
    case REVISE_CPT_UNDO:
        return true;
    default:
        return istablecode(code);
    }
}

// Whether the step exchanges tables, which settle the kind of the node's relation.
bool exchangestables(int32_t code) {
    return istablecode(code) || code == REVISE_CPT_UNDO || code == NODE_EQUATION_UNDO;
}

void freetext(char*& text) {
    freemem_ut(text);
    text = nullptr;
}

}  // namespace

// ---- Saved relations ----

rel* NewSavedRelation_bn() { return new (newmem_ut(sizeof(rel))) rel(); }

void FreeSavedRelation_bn(rel* saved) {
    if (!saved) return;
    saved->FreeSavedTables();
    saved->~rel();
    freemem_ut(saved);
}

// ---- Dispatchers ----

void RegisterNodeAttrsUndo_bn() { RegisterUndoHandlers_bn(UndoNodeAttrs_bn, FreeNodeAttrsUndo_bn); }

bool UndoNodeAttrs_bn(undorec* step) {
    if (!step || !isnodecode(step->code)) return false;
    bnode* node = step->bndmodf;
    if (ASSERT_GIVES_UP_SY(node)) return true;
    // The tables exchanged, the node takes back the kind they were settled as, and the step
    // keeps the kind of those it now holds: left to be settled again, the kind was missing
    // from a file written after an undo or a redo.
    const int32_t kind = node->rel.chance;
    if (!applyattribute(node, step)) {
        if (step->code == REVISE_CPT_UNDO)
            applyrevision(node, step);
        else
            applytable(node, step);
    }
    if (exchangestables(step->code)) node->rel.chance = std::exchange(step->chance, kind);
    return true;
}

bool FreeNodeAttrsUndo_bn(undorec* step) {
    if (!step || !isnodecode(step->code)) return false;
    switch (step->code) {
    case NODE_KIND_UNDO:
        if (step->list.count >= 0) step->list.freearray();
        step->list = bndlist();
        break;
    case NODE_NAME_UNDO:
        freetext(step->text);
        if (auto* texts = static_cast<char**>(step->data)) {
            for (int32_t i = 0; i < step->list.num(); ++i) freemem_ut(texts[i]);
            freemem_ut(texts);
        }
        step->data = nullptr;
        step->list.freearray();
        break;
    case LINK_NAMES_UNDO:
        FreeNameArray_bn(static_cast<char**>(step->data), step->num2);
        step->data = nullptr;
        break;
    case NODE_AUTHOR_UNDO:
        step->shared = nullptr;  // author texts are interned and shared
        break;
    case NODE_USERFIELD_UNDO:
        freetext(step->text);
        freemem_ut(step->data);
        step->data = nullptr;
        break;
    case NODE_USERFIELDS_UNDO:
        if (auto* fields = static_cast<userfields*>(step->data)) {
            fields->FreeUserFields_bn();
            freemem_ut(fields);
        }
        step->data = nullptr;
        break;
    case NODE_EQUATION_UNDO:
        freetext(step->text);
        FreePFunc(static_cast<pfunc*>(step->data));
        step->data = nullptr;
        break;
    case CPT_ROW_UNDO:
        freemem_ut(step->map);
        freemem_ut(step->data);
        step->map = nullptr;
        step->data = nullptr;
        break;
    default:
        freetext(step->text);  // names, titles, comments
        break;
    }
    FreeSavedRelation_bn(step->savedrel);
    step->savedrel = nullptr;
    return true;
}
