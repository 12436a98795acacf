// State maps (insertion, deletion, inversion, composition) and the edits built on them;
// the widening of a continuous node's range; the table resets of node lists, one
// compound step per list. A map's entries are checked against the counts it is used with
// before anything is written through it.

#include "Bn/edit/StateMaps.h"

#include <utility>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/edit/EditReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/Potential.h"

namespace {

// Builds and applies maps from old state indices to new ones, and makes larger edits out of the
// single-node edits of the other modules. Inserting or deleting a state fills a map from the old
// state count and hands it to ReorderStates_bn, which does the change itself; the new state's name
// and level follow only once that has succeeded. List edits run inside one compound undo record
// opened on the first node's net. Making a table means filling a local potential over the node's
// family and passing it to SetNodeCPT_bn, so that the change is undoable.
size_t mapcount(const int32_t* map) { return map ? blocksize_ut(map) / sizeof(int32_t) : 0; }

// A new map of n entries (a block even for no states, so that it carries its count).
int32_t* newmap(int32_t n) { return static_cast<int32_t*>(newmem_ut(static_cast<size_t>(n > 0 ? n : 0) * sizeof(int32_t))); }

}  // namespace

// ---- Maps ----

void InsertStateMap_bn(int32_t index, int32_t* map, int32_t n) {
    // An index equal to n is allowed and appends: every old state then keeps its place. On a bad
    // index the map is left unwritten.
    if (!(0 <= index && index <= n)) {
        ASSERT_FAILED_SY("0 <= statenum && statenum <= numstates");
        return;
    }
    // States from the index on move up one, leaving the new slot with no old state. For n = 3 and
    // index 1 the map is 0, 2, 3.
    for (int32_t i = 0; i < n; ++i)
        map[i] = i < index ? i : i + 1;
}

void DeleteStateMap_bn(int32_t index, int32_t* map, int32_t n) {
    if (!(0 <= index && index < n)) {
        ASSERT_FAILED_SY("0 <= statenum && statenum < numstates");
        return;
    }
    // The dropped state maps to -1 and those after it close the gap. For n = 4 and index 1 the map
    // is 0, -1, 1, 2.
    for (int32_t i = 0; i < n; ++i)
        map[i] = i < index ? i : i == index ? -1 : i - 1;
}

int32_t* InvertStateMap_bn(const int32_t* map, int32_t n, int32_t m) {
    // Starting from -1 leaves that mark on new states which no old state reaches. With map 0, -1,
    // 1, 1 and m = 3 the inverse comes out as 0, -2, -1.
    int32_t* inverse = newmap(m);
    for (int32_t j = 0; j < m; ++j)
        inverse[j] = -1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = map[i];
        if (j < 0) continue;
        // An entry past the m new states would write outside the block, so filling stops here and
        // the inverse built so far is returned.
        if (j >= m) {
            ASSERT_FAILED_SY("*rep < numinv");
            break;
        }
        // The first source is stored as it is; a second turns the entry into -2, and further ones
        // leave it there because -2 is no longer -1.
        inverse[j] = inverse[j] == -1 ? i : -2;
    }
    return inverse;
}

void ComposeStateMaps_bn(const int32_t* first, int32_t n, const int32_t* firstinverse, int32_t m,
                         const int32_t* second, const int32_t* secondinverse, int32_t k, int32_t* composed,
                         int32_t* composedinverse) {
    // The output blocks must come from the allocator that records sizes, since their capacity is
    // read from the block itself. Both are tested before any work, so a block that is too small is
    // never partly written.
    if (mapcount(composed) < static_cast<size_t>(n)) {
        ASSERT_FAILED_SY("xsizeofd (reorderc) >= numre1 * sizeof (intstate)");
        return;
    }
    if (mapcount(composedinverse) < static_cast<size_t>(k)) {
        ASSERT_FAILED_SY("xsizeofd (invorderc) >= numinv2 * sizeof (intstate)");
        return;
    }
    // Only an inverse the caller left out is made here. The two guards free these on every return
    // below; an inverse that was passed in stays the caller's, because its made pointer is null.
    int32_t* madefirst = firstinverse ? nullptr : InvertStateMap_bn(first, n, m);
    int32_t* madesecond = secondinverse ? nullptr : InvertStateMap_bn(second, m, k);
    FreeHeldBuffer_bn<int32_t> freefirst(&madefirst);
    FreeHeldBuffer_bn<int32_t> freesecond(&madesecond);
    if (!firstinverse) firstinverse = madefirst;
    if (!secondinverse) secondinverse = madesecond;

    for (int32_t i = 0; i < n; ++i) {
        const int32_t e = first[i];
        // The range test comes before e is used to index the second map.
        if (!(-2 <= e && e < m)) {
            ASSERT_FAILED_SY("-2 <= newst && newst < numinv1");
            return;
        }
        // A negative entry passes through unchanged, since a state dropped by the first map has
        // nothing to look up in the second. First 0, -1, 1 and second 1, 0 give 1, -1, 0.
        composed[i] = e >= 0 ? second[e] : e;
        if (!(-2 <= composed[i] && composed[i] < k)) {
            ASSERT_FAILED_SY("-2 <= reorderc[st] && reorderc[st] < numinv2");
            return;
        }
    }
    for (int32_t j = 0; j < k; ++j) {
        // The inverse runs the other way: from the final state back through the second inverse,
        // then the first. The markers -1 and -2 pass through as they are.
        const int32_t e = secondinverse[j];
        if (!(-2 <= e && e < m)) {
            ASSERT_FAILED_SY("-2 <= newst && newst < numinv1");
            return;
        }
        composedinverse[j] = e >= 0 ? firstinverse[e] : e;
        if (!(-2 <= composedinverse[j] && composedinverse[j] < n)) {
            ASSERT_FAILED_SY("-2 <= invorderc[st] && invorderc[st] < numre1");
            return;
        }
    }
}

// ---- Inserting and deleting a state ----

rept* InsertState_bn(bnode* node, intstate index, char* name, double value) {
    if (ASSERT_GIVES_UP_SY(node)) {
        // The name belongs to this function from the call on, so each refusal frees it before
        // returning.
        freemem_ut(name);
        return intfailure_sy;
    }
    const int32_t count = node->var.numstates;
    if (!(0 <= index && index <= count)) {
        ASSERT_FAILED_SY("0 <= statenum && statenum <= bnd->var.numstates");
        freemem_ut(name);
        return intfailure_sy;
    }
    int32_t* map = newmap(count);
    InsertStateMap_bn(index, map, count);
    rept* report = ReorderStates_bn(node, map, nullptr, count + 1);
    // Naming and the level need the room the reorder made.
    if (report) {
        freemem_ut(name);
        return report;
    }
    // The index now addresses the new state, because the map sent no old state there.
    if (name) ChangeStateName_bn(node, index, name, 0);
    Variable& var = node->var;
    if (var.discrete == DISCRETE && var.HasReadableLevels()) var.levels[index] = value;
    return nullptr;
}

rept* DeleteState_bn(bnode* node, intstate index) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    const int32_t count = node->var.numstates;
    if (!(0 <= index && index < count)) {
        ASSERT_FAILED_SY("0 <= statenum && statenum < bnd->var.numstates");
        return intfailure_sy;
    }
    int32_t* map = newmap(count);
    DeleteStateMap_bn(index, map, count);
    return ReorderStates_bn(node, map, nullptr, count - 1);
}

// ---- Range extension ----

void ExtendNodeRange_bn(bnode* node, double value, bool warn) {
    if (ASSERT_GIVES_UP_SY(node)) return;
    const Variable& var = node->var;
    // Only thresholds bound a range; a discrete node's values are points.
    if (!var.IsContinuous()) {
        ASSERT_FAILED_SY("bnd->var.IsContinuous()");
        return;
    }
    if (!var.HasReadableLevels()) {
        ChangeNodeLevel_bn(node, value, 0);
        return;
    }
    int32_t lowindex = 0;
    int32_t highindex = var.NumLevels() - 1;
    if (var.levels[lowindex] > var.levels[highindex]) std::swap(lowindex, highindex);
    // Levels may run up or down, so the ends are told apart by value and not by position. With
    // levels 10, 5, 0 and value 12, the swap makes index 0 the high end, and that level becomes
    // 12.
    const double low = var.levels[lowindex];
    const double high = var.levels[highindex];
    int32_t index = 0;
    if (value < low) {
        index = lowindex;
        if (warn)
            notice_sy(NOTICE_SY(editreport::ValueBeyondLowest),
                      var.name ? var.name : "", value, low);
    } else if (value > high) {
        index = highindex;
        if (warn)
            notice_sy(NOTICE_SY(editreport::ValueBeyondHighest),
                      var.name ? var.name : "", value, high);
    } else {
        // A value inside the range or equal to an end changes nothing; neither does a NaN, as both
        // comparisons are false for it.
        return;
    }
    ChangeNodeLevel_bn(node, value, index);
}

// ---- Table resets ----

namespace {
template <typename Edit> void foreachnode(const bndlist& nodes, int32_t command, Edit edit) {
    // An empty list has no first node to take the net from, and opens no compound step.
    if (nodes.num() <= 0) return;
    undorec* compound = BeginCompoundUndo_bn(nodes[0]->innet, command);
    // The guard closes the compound step on leaving, after the last node's edit has been recorded
    // in it.
    EndCompoundUndoGuard_bn guard(&compound);
    for (int32_t i = 0; i < nodes.num(); ++i)
        edit(nodes[i]);
}

// A potential over the node's parents and the node, with a full table of `fill`.
rept* fullfamilytable(bnode* node, Potential& pot, float fill) {
    pot.InitPotOverNodes(node->preds_self);
    rept* report = pot.MakeFullTable();
    // Whether the table exists decides success: a report that comes with an allocated table is
    // dropped, and without one it goes back to the caller.
    if (!pot.IsAllocated()) return report;
    pot.FillPot(fill);
    return nullptr;
}
}  // namespace

void DeleteNodeListTables_bn(const bndlist& nodes) {
    foreachnode(nodes, REMOVE_TABLES_COMPOUND, [](bnode* node) { DeleteNodeTables_bn(node); });
}

void SetUniformTables_bn(const bndlist& nodes) {
    foreachnode(nodes, UNIFORM_TABLES_COMPOUND, [](bnode* node) { SetUniformTable_bn(node); });
}

rept* SetUniformTable_bn(bnode* node) {
    // At least one state is required, because the fill value divides by the count. Four states
    // give 0.25 in each cell, so that each row sums to 1.
    if (ASSERT_GIVES_UP_SY(node && node->var.numstates > 0)) return intfailure_sy;
    Potential pot;
    rept* report = fullfamilytable(node, pot, static_cast<float>(1.0 / node->var.numstates));
    if (report) return report;
    return SetNodeCPT_bn(node, &pot, true, false);
}

rept* SetNodeProbsRow_bn(bnode* node, const intstate* parentstates, const float* probs, bool probabilities,
                         bool check) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    if (!node->rel.probs.IsAllocated()) {
        rept* report = nullptr;
        const rel& relation = node->rel;
        // A function table counts only when its pointer is neither null nor the NADDR marker.
        const bool functional = (relation.functable && relation.functable != NADDR) ||
                                (relation.realfunctable && relation.realfunctable != NADDR);
        // The CPT goes in through the undoable edit, made from the function when there is one.
        Potential pot;
        // Rows that no function fills keep UNDEF_FLT, so only the row set below gets real numbers.
        report = fullfamilytable(node, pot, UNDEF_FLT);
        if (!report && functional) report = relation.FillProbsFromFunction(pot);
        if (!report) report = SetNodeCPT_bn(node, &pot, true, false);
        // A report below error severity does not stop the edit, and the row is still set.
        if (report && report->severity >= ERROR_SEV) return report;
    }
    return SetNodeCPTRow_bn(node, parentstates, probs, probabilities, check);
}
