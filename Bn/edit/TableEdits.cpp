// Table edits of a node's relation. Whole tables go through the relation's own operations,
// which move the old tables into the step's saved relation; rows and entries keep their
// place and old value in the step. Parent states are checked against their nodes before
// anything changes, and every change ends as EndTableChange_bn says.

#include "Bn/edit/TableEdits.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Numbers.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/EditReports.h"
#include "NetModel/TableLayout.h"
#include "NetModel/TableWalks.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/core/ConditionText.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/NodeEdits.h"
#include "NetModel/ProbUtils.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/Validators.h"
#include "NetModel/ViewServices.h"
#include "Face/Messages.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/EquationServices.h"

namespace {

// Changes the CPT, function tables, experience and equation of a node so that each change can be
// undone. A whole-table edit checks its input, then goes through replacetables, which moves the
// old tables into a saved relation on the undo step. A row or single entry is changed in place
// with its old value in the step, but a wildcard edit with history on copies the table and becomes
// a whole-table edit. The step has to be opened before the relation's kind is reset, as it records
// that kind. Table edits then drop clique tables and beliefs and tell the views through
// EndTableChange_bn, while equation edits and revising do their own invalidation.
const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

// History is kept only when undo levels are on and the node is in a net. Wildcard edits use this
// to choose between filling in place and working on a copy.
bool undoing(const bnode* node) { return NumUndos_bn != 0 && node->innet; }

// The kind is read from the relation at this moment, so callers open the step before they reset
// it; a caller that has already disturbed it must overwrite step->chance, as LearnCaseIntoCPT_bn
// does.
undorec* openstep(bnode* node, int32_t code) {
    RegisterNodeAttrsUndo_bn();
    undorec* step = NewUndoRecord_bn(code, node->innet);
    step->bndmodf = node;
    step->chance = node->rel.chance;
    return step;
}

// The sum is made in double, so large tables cannot overflow before the cap. A table of
// 3,000,000,000 bytes gets weight 2147483647.
int32_t cappedweight(double bytes) {
    double weight = bytes + UNDO_STEP_WEIGHT_bn;
    return static_cast<int32_t>(weight < INT32_MAX ? weight : INT32_MAX);
}

// Bytes of the tables a saved relation holds.
double savedbytes(const rel& saved, int configs) {
    // The CPT counts by its cells, the other tables by one value per parent configuration. Twelve
    // CPT cells and an experience table over 4 configurations make 48 + 16 = 64 bytes.
    double bytes = saved.probs.IsAllocated() ? double(saved.probs.size) * sizeof(float) : 0.0;
    for (const void* table : {static_cast<const void*>(saved.experience),
                              static_cast<const void*>(saved.functable),
                              static_cast<const void*>(saved.realfunctable)})
        if (realblock_ut(table)) bytes += double(configs) * sizeof(float);
    return bytes;
}

// Whether the relation is deterministic now, without settling its kind: settling would
// turn a CPT of counts into probabilities.
bool deterministicnow(const rel& relation, int32_t numstates) {
    // A kind that is already settled is taken as it is; the tables are looked at only while it is
    // unknown.
    if (relation.chance != UNKNOWN_CHANCE)
        return relation.chance == DETERMIN || relation.chance == INVERTABLE;
    if (realblock_ut(relation.functable) || realblock_ut(relation.realfunctable)) return true;
    const Potential& probs = relation.probs;
    if (probs.IsAllocated() && numstates > 0) {
        // Each row may hold at most one positive cell. A row 0, 1, 0 passes, and so does a row of
        // zeros, while 0.5, 0.5, 0 ends the search with false.
        for (int row = 0; row + numstates <= probs.size; row += numstates) {
            int positive = 0;
            for (int32_t i = 0; i < numstates; ++i)
                if (probs.table[row + i] > 0) ++positive;
            if (positive > 1) return false;
        }
        return true;
    }
    // With no tables the equation decides, and any answer other than 1 counts as not
    // deterministic.
    return relation.EquationIsDeterministic() == 1;
}

// ---- Checks ----

// The node (when it needs states) and every parent must have states.
rept* checkdiscrete(const bnode* node, bool needsstates) {
    if (needsstates && !node->var.ActsDiscrete())
        return showerror_sy(ERROR_SY(editreport::NodeNotDiscrete),
                            nameof(node));
    // Parents index the tables by state, so they are checked even when the node itself needs no
    // states. An empty parent slot is passed over.
    for (int32_t i = 0; i < node->preds.num(); ++i) {
        const bnode* parent = node->preds.nth(i);
        if (parent && !parent->var.ActsDiscrete())
            return showerror_sy(ERROR_SY(editreport::ParentNotDiscrete),
                                nameof(node), nameof(parent));
    }
    return nullptr;
}

// Turns a checker's fault into a message about the node. Anything below error severity becomes
// null, so warnings do not refuse an edit. The fault's own text is placed after "because new", so
// it has to read on from there.
rept* reworded(rept* fault, const bnode* node, bool cpt) {
    if (!fault || fault->severity < ERROR_SEV) return nullptr;
    if (cpt)
        return remessage_sy(fault, DIALOG_BOX, "couldn't change the CPT of node '%s', because new %s",
                            nameof(node), fault->text ? fault->text : "");
    return remessage_sy(fault, DIALOG_BOX,
                        "couldn't change the functional relation of node '%s', because new %s",
                        nameof(node), fault->text ? fault->text : "");
}

// Parent states name a state of each parent, or every state where wildcards are allowed.
// Anything else would address cells outside the tables: an internal error.
bool validstates(const bndlist& list, const intstate* states,
                 bool wildcards) {
    // A null array is acceptable only when the list is empty, since there is then nothing to read
    // from it.
    bool valid = states != nullptr || list.num() == 0;
    for (int32_t i = 0; valid && i < list.num(); ++i) {
        const intstate s = states[i];
        valid = (s >= 0 && s < list.nth(i)->var.numstates) || (wildcards && s == WILDCARD_STATE);
    }
    if (!valid) ASSERT_SY(valid);
    return valid;
}

// Reads one state per parent, so the array must have passed validstates first.
bool haswildcard(const bnode* node, const intstate* states) {
    for (int32_t i = 0; i < node->preds.num(); ++i)
        if (states[i] == WILDCARD_STATE) return true;
    return false;
}

// The parents with wildcards, listed; the others are set to their given states (state39),
// as the sub-table fills read them.
bndlist wildcardparents(bnode* node, const intstate* states) {
    // The list is the caller's to release with freearray. The state39 values written below stay on
    // the parents afterwards, so a fill must follow before anything else sets them.
    bndlist wild;
    for (int32_t i = 0; i < node->preds.num(); ++i) {
        bnode* parent = node->preds.nth(i);
        if (states[i] == WILDCARD_STATE)
            wild.add(parent);
        else
            parent->state39 = states[i];
    }
    return wild;
}

// ---- Whole tables ----

// Replaces the node's tables through `install`, which moves the old ones into the saved
// relation it is given.
template <typename Install>
rept* replacetables(bnode* node, int32_t code, bool given, bool experienceonly, bool reshape,
                    Install install) {
    rel& relation = node->rel;
    if (!given) {
        // A removal with nothing to remove ends before a step is opened, so it leaves no trace in
        // the history. An experience table alone counts only for an edit of the experience.
        const bool holds = experienceonly
                               ? realblock_ut(relation.experience)
                               : relation.probs.IsAllocated() || realblock_ut(relation.functable) ||
                                     realblock_ut(relation.realfunctable);
        if (!holds) return noaction_sy;
    }
    const int32_t numstates = node->var.numstates;
    // This must be read before the install, which moves away the tables the answer comes from. It
    // is compared below with the new state to decide whether the views need another shape.
    const bool wasdeterministic = deterministicnow(relation, numstates);
    undorec* step = openstep(node, code);
    step->savedrel = NewSavedRelation_bn();
    install(step->savedrel);
    // The weight can be worked out only now, because the saved relation is filled by the install.
    step->weight = cappedweight(savedbytes(*step->savedrel, relation.NumParentConfigs()));
    FinishUndoRecord_bn(step);
    EndTableChange_bn(node, reshape && wasdeterministic != deterministicnow(relation, numstates),
                      true);
    return nullptr;
}

template <typename T> void freetable(T* table) {
    // A pointer that holds no real block, such as null, is passed over.
    if (realblock_ut(table)) freemem_ut(table);
}

// The experience given back after a wildcard row: the CPT stays in the form it was given
// in, since the counts already carry their own experience.
rept* restoreexperience(bnode* node, float* table) {
    return replacetables(node, EXPERIENCE_UNDO, table != nullptr, true, false,
                         [&](rel* saved) {
                             // Plain pointer moves: the old experience passes to the step and the
                             // given table to the relation, with nothing copied or freed.
                             saved->experience = node->rel.experience;
                             node->rel.experience = table;
                         });
}

// ---- Entries ----

// An entry of a table of one value per parent configuration: in place with wildcards and
// no history, as a copied whole table with wildcards and history, else one entry.
template <typename T, typename CopyFn, typename SetWhole>
rept* setentry(bnode* node, T* table, const intstate* states, T value, int32_t code,
               CopyFn copytable, SetWhole setwhole) {
    if (!realblock_ut(table)) {
        ASSERT_SY(realblock_ut(table));
        return intfailure_sy;
    }
    rel& relation = node->rel;
    if (haswildcard(node, states)) {
        bndlist wild = wildcardparents(node, states);
        rept* result = nullptr;
        // Without history the fill can overwrite the live table, as no old values are needed.
        if (!undoing(node)) {
            FillSubTable_bn(table, node->preds, wild, &value, sizeof(T));
            relation.chance = UNKNOWN_CHANCE;
            relation.probsokay = -1;
            EndTableChange_bn(node, false, true);
        } else if (T* copy = copytable(node)) {
            FillSubTable_bn(copy, node->preds, wild, &value, sizeof(T));
            result = setwhole(node, copy);
        } else {
            result = outofmem_sy;
        }
        // Reached from all three branches, so the list is released on failure too.
        wild.freearray();
        return result;
    }
    const int index = ConfigIndex_bn(node->preds, states);
    // An equal value makes no step and causes no invalidation. A stored NaN never compares equal,
    // so it is always written over.
    if (table[index] == value) return noaction_sy;
    undorec* step = openstep(node, code);
    step->weight = UNDO_STEP_WEIGHT_bn;
    step->index = index;
    // Floating tables keep the old value in step->real and integer ones in step->number; the
    // step's code tells undo which of the two to read.
    if constexpr (std::is_floating_point_v<T>)
        step->real = table[index];
    else
        step->number = table[index];
    table[index] = value;
    // Of the single entries only a function state resets the kind; experience and real values
    // leave it as it was.
    if (code == FUNC_STATE_AT_UNDO) relation.chance = UNKNOWN_CHANCE;
    FinishUndoRecord_bn(step);
    EndTableChange_bn(node, false, true);
    return nullptr;
}

}  // namespace

// ---- Common ending ----

void EndTableChange_bn(bnode* node, bool reshape, bool note) {
    // The sampling bounds were made for the relation the tables replaced.
    ClearSampleBounds_bn(node);
    bnet* net = node->innet;
    // A node outside any net has no clique tables or beliefs to drop.
    if (net) {
        FreeCliqueTables_bn(net);
        InvalidateBeliefsByEdit_bn(node);
    }
    if (node->kind == DECISION_NODE) ViewServices_bn().RefreshVNodes_vn(node);
    // For a nature node the display is reshaped before the prior beliefs are computed again. The
    // reshape is asked for only when the caller found that determinism had changed.
    if (node->kind == NATURE_NODE) {
        if (reshape) ViewServices_bn().ReshapeVNodes_vn(node, true);
        ComputePriorBeliefs_bn(node);
    }
    TellNodeViews_bn(node, nullptr, TABLES_CHANGE);
    // A caller that passes false for note gets everything above without a change note.
    if (note) NoteNodeChanged_bn(node, NOTE_TABLE, 0);
}

// ---- Whole tables ----

rept* SetNodeCPT_bn(bnode* node, Potential* pot, bool current, bool check) {
    if (ASSERT_GIVES_UP_SY(node && pot)) return intfailure_sy;
    // The cells must be laid out over the node's family.
    const bndlist& family = node->preds_self;
    // The match is by position and number of states, not by node identity. For a family of a
    // 3-state parent and a 2-state node, a potential laid out as 2 then 3 does not fit, although
    // both have 6 cells.
    bool fits = pot->nodes.num() == family.num();
    for (int32_t i = 0; fits && i < family.num(); ++i)
        fits = pot->nodes.nth(i)->var.numstates == family.nth(i)->var.numstates;
    // An unallocated potential is a request to remove the CPT, and skips both the fit test and the
    // checks.
    const bool given = pot->IsAllocated();
    if (given && !fits) {
        ASSERT_SY(fits);
        pot->FreePot();
        return intfailure_sy;
    }
    if (!given) {
        // No table: the CPT goes, but stays laid out over the family.
        pot->FreePot();
        pot->InitPotOverNodes(family);
    }
    if (check && given) {
        rept* fault = checkdiscrete(node, true);
        if (!fault) fault = reworded(CheckPotProbs(*pot, current, true, false, false, false, false, nullptr), node, true);
        if (fault) {
            // On a refusal the potential's table is freed here, so the caller must not count on
            // its cells afterwards.
            pot->FreePot();
            return fault;
        }
    }
    return replacetables(node, CPT_UNDO, given, false, true, [&](rel* saved) {
        node->rel.ReplaceCPT(*pot, current, saved);
    });
}

// The array is taken over: it is freed on a refused check and otherwise handed to the relation. It
// carries no layout of its own, so its cells must follow preds_self, the parents and then the
// node. A null array removes the CPT.
rept* SetNodeCPTArray_bn(bnode* node, float* table, bool current, bool check) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    if (check && table) {
        rept* fault = checkdiscrete(node, true);
        if (!fault)
            fault = reworded(CheckProbTable_bn(table, node->preds_self, current, true, false,
                                               false, false, false, nullptr),
                             node, true);
        if (fault) {
            freemem_ut(table);
            return fault;
        }
    }
    return replacetables(node, CPT_ARRAY_UNDO, table != nullptr, false, true, [&](rel* saved) {
        node->rel.SetCPTTable(table, current, saved);
    });
}

// Uses the same undo code as an array CPT, with nothing given. replacetables therefore returns
// noaction_sy when the node has neither a CPT nor a function table.
rept* DeleteNodeTables_bn(bnode* node) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    return replacetables(node, CPT_ARRAY_UNDO, false, false, true,
                         [&](rel* saved) { node->rel.DeleteTables(saved); });
}

// The table holds one state per parent configuration and is taken over, so a refused one is freed
// here. Null removes it.
rept* SetNodeFuncStates_bn(bnode* node, intstate* table, bool check) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    if (check && table) {
        rept* fault = checkdiscrete(node, true);
        if (!fault) fault = reworded(CheckFuncStates_bn(table, node, true, false), node, false);
        if (fault) {
            freemem_ut(table);
            return fault;
        }
    }
    return replacetables(node, FUNC_STATES_UNDO, table != nullptr, false, true,
                         [&](rel* saved) { node->rel.SetFuncTable(table, saved); });
}

rept* SetNodeFuncReals_bn(bnode* node, float* table, bool check) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    if (check && table) {
        // The node itself may be continuous here, since the table gives it numbers and not states;
        // its parents must still have states.
        rept* fault = checkdiscrete(node, false);
        if (!fault) fault = reworded(CheckFuncReals_bn(table, node, true, false), node, false);
        if (fault) {
            freemem_ut(table);
            return fault;
        }
    }
    return replacetables(node, FUNC_REALS_UNDO, table != nullptr, false, true,
                         [&](rel* saved) { node->rel.SetRealFuncTable(table, saved); });
}

rept* SetNodeExperienceTable_bn(bnode* node, float* table, bool check) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    if (check && table) {
        if (rept* fault = checkdiscrete(node, true)) {
            freemem_ut(table);
            return fault;
        }
    }
    // The reshape flag is false because experience plays no part in whether the relation is
    // deterministic.
    return replacetables(node, EXPERIENCE_UNDO, table != nullptr, true, false,
                         [&](rel* saved) { node->rel.SetExperience(table, saved); });
}

// ---- Rows and entries ----

namespace {

// The refusals of a CPT row: negative entries, impossible conditions, and for
// probabilities entries above 1 or a sum other than 1.
int32_t refusedrowflags(const float* row, int32_t n, bool current) {
    int32_t flags = ProbVectorFlags_bn(row, n);
    int32_t refused = PROB_NEGATIVE | PROB_IMPOSS | PROB_SOME_IMPOSS;
    // Counts may exceed 1 and have any sum. The row 3, 5 passes as counts, but as probabilities it
    // is refused for entries above 1 and for its sum.
    if (current) refused |= PROB_ABOVE_ONE | PROB_SUM_NOT_ONE | PROB_SUM_ZERO;
    return flags & refused;
}

rept* setwildcardrow(bnode* node, const intstate* states, const float* row, bool current) {
    rel& relation = node->rel;
    bndlist wild = wildcardparents(node, states);
    const int32_t numstates = node->var.numstates;
    rept* result = nullptr;
    // Without history the live CPT is filled directly, so its determinism has to be read before
    // the fill.
    if (!undoing(node)) {
        const bool wasdeterministic = deterministicnow(relation, numstates);
        relation.probs.FillPotSubTable(node->preds, row, numstates, wild);
        relation.probsokay = -1;
        relation.chance = UNKNOWN_CHANCE;
        EndTableChange_bn(node, wasdeterministic != deterministicnow(relation, numstates), true);
    } else {
        Potential copy;
        // The live CPT must stay whole, because SetNodeCPT_bn moves it into the step as the old
        // table.
        copy.InitPotCopy(relation.probs);
        if (!copy.IsAllocated()) {
            result = outofmem_sy;
        } else {
            copy.FillPotSubTable(node->preds, row, numstates, wild);
            // Two steps: the CPT in the vector's own form (its step keeps the experience
            // with the old tables), then a copy of the experience given back.
            float* experience = CopyExperienceTable_bn(node);
            // No copy is normal when the node has no experience; it means lack of memory only when
            // there was a table to copy. This is settled before the CPT is replaced, so a failure
            // leaves the node unchanged.
            if (realblock_ut(relation.experience) && !experience) {
                result = outofmem_sy;
            } else {
                // No check is asked for, since SetNodeCPTRow_bn has already judged the row if its
                // caller wanted that. The result returned is that of the CPT step, not of the
                // experience step.
                result = SetNodeCPT_bn(node, &copy, current, false);
                if (experience) restoreexperience(node, experience);
            }
        }
    }
    wild.freearray();
    return result;
}

rept* setsinglerow(bnode* node, const intstate* states, const float* row) {
    rel& relation = node->rel;
    Potential& probs = relation.probs;
    const int32_t numstates = node->var.numstates;
    // The factor is cleared before the cells are read, so the comparison and the saved row work on
    // the cells' own values.
    probs.ResetPotFactor();
    float* cells = probs.table + probs.PotRowOffset(states);
    // With history on, a row equal to the present one adds no step.
    if (undoing(node) && SameProbVector_bn(row, cells, numstates)) return noaction_sy;
    const bool wasdeterministic = deterministicnow(relation, numstates);
    const int32_t numparents = node->preds.num();
    undorec* step = openstep(node, CPT_ROW_UNDO);
    // Four bytes for each parent state and each cell: 2 parents and 3 states add 20 bytes to the
    // basic step weight.
    step->weight = cappedweight(double(numparents + numstates) * 4);
    step->num2 = numparents;
    // A node without parents still gets a block of one zero entry, while num2 says that none of it
    // is in use.
    step->map = static_cast<int32_t*>(
        newzeromem_ut(static_cast<size_t>(numparents > 0 ? numparents : 1), sizeof(int32_t)));
    if (numparents > 0)
        std::memcpy(step->map, states, static_cast<size_t>(numparents) * sizeof(int32_t));
    // The old row must be copied before SetPotRow writes over it.
    step->data = dupblock_ut(cells, static_cast<size_t>(numstates) * sizeof(float));
    probs.SetPotRow(states, row);
    relation.probsokay = -1;
    relation.chance = UNKNOWN_CHANCE;
    FinishUndoRecord_bn(step);
    EndTableChange_bn(node, wasdeterministic != deterministicnow(relation, numstates), true);
    return nullptr;
}

}  // namespace

rept* SetNodeCPTRow_bn(bnode* node, const intstate* parentstates, const float* row,
                       bool current, bool check) {
    if (ASSERT_GIVES_UP_SY(node && row)) return intfailure_sy;
    // Wildcards are accepted, so one call can set the row of many configurations. This test runs
    // even when check is false, because the states are turned into table offsets below.
    if (!validstates(node->preds, parentstates, true)) return intfailure_sy;
    rel& relation = node->rel;
    const int32_t numstates = node->var.numstates;
    if (check) {
        if (!relation.probs.IsAllocated())
            return showerror_sy(ERROR_SY(editreport::NoCptYet),
                                nameof(node));
        // The row is judged in the form it is given in, and the message lists only the flags that
        // made it refused.
        if (int32_t flags = refusedrowflags(row, numstates, current)) {
            char reason[PROB_FLAGS_TEXT_LEN];
            return showerror_sy(ERROR_SY(editreport::CptVectorRefused),
                                nameof(node), ProbFlagsText_bn(flags, false, reason, sizeof reason));
        }
    }
    // Callers that skip the checks still need a table to write into, and come to this test
    // instead.
    if (!relation.probs.IsAllocated()) {
        ASSERT_FAILED_SY("IsAllocated()");
        return intfailure_sy;
    }
    if (!(relation.probs.nodes.num() >= 1)) {
        ASSERT_FAILED_SY("nodes.num() >= 1");
        return intfailure_sy;
    }
    // The whole CPT is brought to the form of the new row first, as one table cannot mix
    // probabilities with counts. The old row is saved after this, so it is in the same form as the
    // new one.
    if (current)
        relation.MakeProbsCurrent();
    else
        relation.MakeProbsCounts();
    if (haswildcard(node, parentstates)) return setwildcardrow(node, parentstates, row, current);
    return setsinglerow(node, parentstates, row);
}

rept* SetNodeExperienceAt_bn(bnode* node, const intstate* parentstates, double value,
                             bool check) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    if (!validstates(node->preds, parentstates, true)) return intfailure_sy;
    rel& relation = node->rel;
    if (check) {
        // These tests run only on request; the bare requirement that a table exists is tested
        // again in setentry.
        if (!realblock_ut(relation.experience))
            return showerror_sy(ERROR_SY(editreport::NoExperienceTable),
                                nameof(node));
        // NaN has to be tested first: it is not below 0, and the size test further down would
        // report it as too large.
        if (std::isnan(value))
            return showerror_sy(ERROR_SY(editreport::ExperienceNotANumber), nameof(node));
        if (value < 0)
            return showerror_sy(ERROR_SY(editreport::NegativeExperience),
                                nameof(node), value);
        // The table holds floats, and an experience is a count: no marker (infinity included).
        if (!(value <= FLT_MAX))
            return showerror_sy(ERROR_SY(editreport::ExperienceTooLarge), nameof(node), value);
    }
    // The setter passed here is used only for wildcards with history on, where it installs the
    // filled copy.
    return setentry(node, relation.experience, parentstates, dbltoflt_ut(value),
                    EXPERIENCE_AT_UNDO, CopyExperienceTable_bn, [](bnode* n, float* copy) {
                        return SetNodeExperienceTable_bn(n, copy, false);
                    });
}

rept* SetNodeFuncStateAt_bn(bnode* node, const intstate* parentstates, intstate state,
                            bool check) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    if (!validstates(node->preds, parentstates, true)) return intfailure_sy;
    rel& relation = node->rel;
    if (check) {
        if (!realblock_ut(relation.functable))
            return showerror_sy(ERROR_SY(editreport::NoStateFunctionTable),
                                nameof(node));
        const int32_t numstates = node->var.numstates;
        // The lowest value accepted is the IMPOSS_STATE marker and the highest is numstates - 1.
        // With 3 states, state 3 is refused and the message gives 2 as the limit.
        if (state < IMPOSS_STATE || state >= numstates) {
            CharBuf condition;
            ConditionText_bn(parentstates, node, &condition);
            // The text goes to the message as a length and a pointer, and an empty buffer is
            // replaced by an empty string.
            const int len = static_cast<int>(condition.size());
            const char* text = condition.begin ? condition.begin : "";
            if (state < IMPOSS_STATE)
                return showerror_sy(ERROR_SY(editreport::NegativeFunctionState),
                                    nameof(node), static_cast<int>(state), len, text);
            return showerror_sy(ERROR_SY(editreport::FunctionStateTooLarge),
                                nameof(node), static_cast<int>(state),
                                static_cast<int>(numstates - 1), len, text);
        }
    }
    // The state is stored as given, marker included, and the relation's kind is left to be settled
    // again.
    return setentry(node, relation.functable, parentstates, state, FUNC_STATE_AT_UNDO,
                    CopyFuncStateTable_bn, [](bnode* n, intstate* copy) {
                        return SetNodeFuncStates_bn(n, copy, false);
                    });
}

rept* SetNodeFuncRealAt_bn(bnode* node, const intstate* parentstates, double value,
                           bool check) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    if (!validstates(node->preds, parentstates, true)) return intfailure_sy;
    rel& relation = node->rel;
    if (check) {
        if (!realblock_ut(relation.realfunctable))
            return showerror_sy(ERROR_SY(editreport::NoRealFunctionTable),
                                nameof(node));
        // A NaN lies in no range, and no table, file or belief can show it.
        if (std::isnan(value)) {
            CharBuf condition;
            ConditionText_bn(parentstates, node, &condition);
            return showerror_sy(ERROR_SY(editreport::FunctionValueNotANumber), nameof(node), static_cast<int>(condition.size()),
                                condition.begin ? condition.begin : "");
        }
        double lowest = 0, highest = 0;
        // The bounds come from the node's own range, so the same number can be accepted for one
        // node and refused for another.
        node->var.ValueRange(&lowest, &highest);
        // The table holds floats: a number beyond their range is beyond the node's too.
        if (!fitsfloat_ut(value)) {
            // Narrowing the bounds lets the ordinary range test refuse the number. With an upper
            // bound of 1e300, the value 1e39 meets a highest of about 3.4e38 and is reported as
            // higher than that.
            lowest = std::max(lowest, -static_cast<double>(FLT_MAX));
            highest = std::min(highest, static_cast<double>(FLT_MAX));
        }
        if (value < lowest || value > highest) {
            // One message serves both ends; this picks its wording and the bound it shows.
            const bool below = value < lowest;
            CharBuf condition;
            ConditionText_bn(parentstates, node, &condition);
            return showerror_sy(ERROR_SY(editreport::FunctionValueOutOfRange),
                                nameof(node), value, below ? "lower" : "higher",
                                below ? "lowest" : "highest", below ? lowest : highest,
                                static_cast<int>(condition.size()),
                                condition.begin ? condition.begin : "");
        }
    }
    return setentry(node, relation.realfunctable, parentstates, dbltoflt_ut(value),
                    FUNC_REAL_AT_UNDO, CopyFuncRealTable_bn, [](bnode* n, float* copy) {
                        return SetNodeFuncReals_bn(n, copy, false);
                    });
}

// ---- Learning and revising ----

int LearnCaseIntoCPT_bn(bnode* node, const intstate* familystates, double degree) {
    if (ASSERT_GIVES_UP_SY(node)) return -1;
    // The states cover the parents and the node itself, and wildcards are not allowed, because a
    // case adds to one cell only.
    if (!validstates(node->preds_self, familystates, false)) return -1;
    rel& relation = node->rel;
    // Both facts are read before BeginRevision, which can make a table and change the kind.
    const bool hadtable = relation.probs.IsAllocated();
    const int32_t kind = relation.chance;  // before the revision leaves it to be settled
    rept* fault = relation.BeginRevision(false, false, nullptr);
    if (fault && fault->severity >= ERROR_SEV) {
        remessage_sy(fault, DIALOG_BOX, "for node %s, %s", nameof(node),
                     fault->text ? fault->text : "");
        return -1;
    }
    // A case is added to counts, so probabilities are turned into counts before the cell is
    // touched.
    relation.MakeProbsCounts();
    relation.probs.ResetPotFactor();
    undorec* step = openstep(node, LEARN_CASE_UNDO);
    // openstep read the kind after the revision had begun; this puts the earlier one in its place.
    step->chance = kind;
    // Tells undo whether to put one cell back or to take the whole table away.
    step->number = hadtable;
    // Undo takes a table the learning made into the step, and redo gives it back.
    if (!hadtable) step->savedrel = NewSavedRelation_bn();
    // With an existing table the step holds only one old value and has the basic weight. A table
    // made by the learning is charged in full, as undo moves it into the step.
    step->weight = cappedweight(hadtable ? 0.0 : double(relation.probs.size) * sizeof(float));
    float old = 0;
    float* cell = nullptr;
    const int result = relation.AddCaseCount(familystates, degree, &old, &cell);
    // The cell is kept as an offset from the start of the table and not as a pointer; when no cell
    // was reported it is 0.
    step->index = cell ? static_cast<int32_t>(cell - relation.probs.table) : 0;
    step->real = old;
    FinishUndoRecord_bn(step);
    EndTableChange_bn(node, false, true);
    return result;
}

rept* PrepareCPTForRevising_bn(bnode* node, bool ask) {
    (void)ask;  // the relation asks for a missing confidence itself
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    rel& relation = node->rel;
    // The step keeps the CPT, experience and function table exactly as they were: the
    // preparation turns them into counts in place and drops the function table.
    Potential original;
    // The copies are made before a step is opened, so running out of memory leaves both node and
    // history as they were.
    if (relation.probs.IsAllocated()) {
        original.InitPotCopy(relation.probs);
        if (!original.IsAllocated()) return outofmem_sy;
    }
    float* experience = CopyExperienceTable_bn(node);
    intstate* functable = CopyFuncStateTable_bn(node);
    // A missing copy is a failure only if the relation has that table. Both copies are freed,
    // since either one may have succeeded.
    if ((realblock_ut(relation.experience) && !experience) ||
        (realblock_ut(relation.functable) && !functable)) {
        freetable(experience);
        freetable(functable);
        return outofmem_sy;
    }
    // The form must be noted now, because the revision changes the CPT to counts.
    const bool current = relation.probscurrent;

    undorec* step = openstep(node, REVISE_CPT_UNDO);
    rel* saved = step->savedrel = NewSavedRelation_bn();
    saved->functable = functable;
    rept* fault = relation.BeginRevision(true, false, saved);
    // Any report at all, even one below error severity, drops the step and goes back to the
    // caller.
    if (fault) {
        // The experience copy is not yet in the saved relation and is freed on its own, while the
        // function table copy was put there above and goes with it.
        freetable(experience);
        FreeSavedRelation_bn(saved);
        // The pointer is cleared before the record is disposed of, as what it pointed to has just
        // been freed.
        step->savedrel = nullptr;
        if (step->net && NumUndos_bn != 0)
            DiscardUndoRecord_bn(step);
        else
            FinishUndoRecord_bn(step);
        // A cancellation by the user gets a plain alert; other faults are reworded with the node's
        // name.
        if (fault == aborted_sy || rept::hasflags(fault, ABORTED_FLAG))
            AlertUser_fc("cancelling revising CPTs for node %s as requested", nameof(node));
        else
            remessage_sy(fault, DIALOG_BOX, "for node %s, %s", nameof(node),
                         fault->text ? fault->text : "");
        return fault;
    }
    // The untouched copy goes into the step. Whatever the revision had put there moves to the
    // local potential, which ends with this function.
    if (original.IsAllocated())
        SwapPotTables(saved->probs, original);
    else
        saved->probs.FreePotTable();
    // The revision may have saved an experience table of its own, which would be lost if the copy
    // were simply written over it.
    freetable(saved->experience);
    saved->experience = experience;
    saved->probscurrent = current;
    step->weight = cappedweight(savedbytes(*saved, relation.NumParentConfigs()));
    FinishUndoRecord_bn(step);
    // Beliefs and clique tables are not dropped here; PrepareCPTsForRevising_bn does that once for
    // its whole list.
    return nullptr;
}

void PrepareCPTsForRevising_bn(bndlist* nodes, bool ask) {
    if (!nodes || nodes->num() == 0) return;
    bnet* net = nodes->nth(0)->innet;
    undorec* compound = BeginCompoundUndo_bn(net, REVISE_CPTS_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    int32_t kept = 0;
    for (int32_t i = 0; i < nodes->num(); ++i) {
        bnode* node = nodes->nth(i);
        rept* fault = PrepareCPTForRevising_bn(node, ask);
        // Prepared nodes are moved down over the refused ones in the same array. Since kept never
        // exceeds i, no unread node is overwritten: if B fails in A, B, C, then C moves to slot 1
        // and the count becomes 2.
        if (!fault || fault->severity < ERROR_SEV) nodes->items[kept++] = node;
        const bool cancelled = fault && (fault == aborted_sy || rept::hasflags(fault, ABORTED_FLAG));
        if (cancelled && AskYesNo_fc(false, "Cancel whole CPT revising operation?")) {
            // An empty list tells the caller that there is nothing left to revise. The guard still
            // closes the compound step, which keeps the steps of nodes prepared earlier.
            nodes->count = 0;
            return;
        }
    }
    nodes->count = kept;
    // Done once after the loop, for the nodes that remain in the list.
    InvalidateListBeliefsByEdit_bn(*nodes);
    FreeCliqueTables_bn(net);
}

// Sends the change notes for a whole list, which the preparation for revising does not send
// itself.
void NotifyTablesChanged_bn(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.num(); ++i)
        NoteNodeChanged_bn(nodes.nth(i), NOTE_TABLE, 0);
}

// ---- Equation ----

rept* ChangeNodeEquation_bn(bnode* node, char* text, eqncontext* context, bool wording) {
    if (ASSERT_GIVES_UP_SY(node)) {
        freemem_ut(text);
        return intfailure_sy;
    }
    // Blank text means no equation, so from here on null is the one form of removal.
    if (text && isblankstr_ut(text)) {
        freemem_ut(text);
        text = nullptr;
    }
    // The same text makes no step and is not parsed again.
    if (streql(text, node->rel.equation)) {
        freemem_ut(text);
        return noaction_sy;
    }
    if (!text) return ChangeNodeEquationParsed_bn(node, nullptr, nullptr);
    pfunc* parsed = nullptr;
    // Parsing comes before any change to the node, so a syntax error leaves the old equation
    // working.
    rept* fault = ParseNodeEquation_bn(node, text, context, &parsed);
    if (fault && fault->severity >= ERROR_SEV) {
        FreePFunc(parsed);
        rept* shown =
            wording ? remessage_sy(fault, DIALOG_BOX, "%s, in equation of node %s", fault->text ? fault->text : "",
                                   nameof(node))
                    : remessage_sy(fault, DIALOG_BOX,
                                   "couldn't set the equation of node '%s', because %s (in '%.80s')",
                                   nameof(node), fault->text ? fault->text : "", text);
        // The text is freed only after the message has been made, because the message quotes up to
        // 80 characters of it.
        freemem_ut(text);
        return shown;
    }
    // Text and parsed form both pass to the callee, which frees them if binding fails.
    return ChangeNodeEquationParsed_bn(node, text, parsed);
}

rept* ChangeNodeEquationParsed_bn(bnode* node, char* text, pfunc* parsed) {
    if (ASSERT_GIVES_UP_SY(node)) {
        FreePFunc(parsed);
        freemem_ut(text);
        return intfailure_sy;
    }
    rel& relation = node->rel;
    // Binding installs a new map only when it succeeds: a refused equation leaves the old
    // one whole. Undo and redo bind again, so the step keeps no map.
    if (parsed) {
        rept* fault = BindEquationArgs_bn(parsed, node);
        if (fault && fault->severity >= ERROR_SEV) {
            FreePFunc(parsed);
            freemem_ut(text);
            return fault;
        }
    } else {
        // A removal binds nothing that would replace the old argument map, so it is dropped here.
        freemem_ut(relation.argmap);
        relation.argmap = nullptr;
    }
    undorec* step = openstep(node, NODE_EQUATION_UNDO);
    step->weight = cappedweight(double(strsize_ut(relation.equation)));
    // The old text and parsed form move into the step and must not be freed here. Their fields are
    // overwritten just below, after the text's size has been taken for the weight.
    step->text = relation.equation;
    step->data = relation.pfunc;
    ClearSampleBounds_bn(node);
    relation.equation = text;
    relation.pfunc = parsed;
    // The old kind may have rested on the old equation, so it is left to be settled again; the
    // step has already recorded it.
    relation.chance = UNKNOWN_CHANCE;
    FinishUndoRecord_bn(step);
    // The equation does its own invalidation and note, without the view refresh and prior beliefs
    // that EndTableChange_bn adds for tables.
    if (node->innet) {
        FreeCliqueTables_bn(node->innet);
        InvalidateBeliefsByEdit_bn(node);
    }
    NoteNodeChanged_bn(node, NOTE_TABLE, 0);
    return nullptr;
}
