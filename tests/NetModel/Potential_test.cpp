// Potential records: the size cap and the -2183 report, owning potentials and views (run
// under the sanitizers, so a double free or leak fails), reshaping, node-list changes,
// rows and cells, and the scale factor with its rescaling and refusals.
#include "NetModel/Potential.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "support/EnvFixture.h"
#include "support/PotentialCells.h"
#include "support/TableNodes.h"

namespace {

// Tests here build a potential over small nodes, mostly with FillCells, which sets cells and
// factor together, then call one operation and compare the stored cells, the factor and often the
// table's address. A cell's true value is the stored cell times the factor, so an operation may
// change both and still keep the values. Comparing addresses shows whether a block was moved,
// reused or copied, which decides who frees it.
class PotentialRecord : public EnvFixture {
  protected:
    // As the allocator's hook: refuses blocks of 1 GiB or more, keeping the largest asked.
    static inline size_t largestasked = 0;
    // Static, so that it can be assigned to memsystemfails_ut. The size is noted before the
    // decision, so refused requests count too. largestasked is shared by the whole class, and a
    // test must zero it before use.
    static bool refuselarge(size_t size) {
        largestasked = std::max(largestasked, size);
        return size >= (size_t{1} << 30);
    }
    // Gives an empty text when nothing was reported, so a find() on it fails the expectation
    // instead of calling back() on an empty list.
    std::string lasterrortext() const {
        auto calls = CallsOf(DisplayKind_fc::InternalError);
        return calls.empty() ? "" : calls.back().text;
    }
    TableNodes nodes;
};

// Sizes are 64-bit up to MAX_POT_CELLS (-1 beyond). A node's table stops at
// MAX_NODE_TABLE_CELLS: MakeFullTable reports -2183 past it without asking for memory. A
// clique's table is asked for whole however large: the byte count of 2^31 cells reaches the
// allocator unshortened (here refused, so no memory is had).
TEST_F(PotentialRecord, TableTooLargeIsReportedAndLeftOut) {
    // 31 two-state nodes make 2^31 cells, one more than a signed 32-bit int can hold.
    std::vector<bnode*> members;
    for (int i = 0; i < 31; ++i)
        members.push_back(nodes.Discrete(2));
    Potential pot;
    pot.InitPotOverNodes(nodes.List(members));
    EXPECT_EQ(pot.PotTableSize(), int64_t{1} << 31);
    EXPECT_EQ(pot.PotTableBytes(), 4 * 2147483648.0);

    largestasked = 0;
    memsystemfails_ut = refuselarge;
    rept* report = pot.MakeFullTable();
    // Saved before AllocPotTable runs, because that call raises largestasked and would hide what
    // MakeFullTable asked for.
    const size_t askedbycap = largestasked;
    pot.AllocPotTable(MAX_POT_CELLS);
    // The hook has to be cleared before the first ASSERT: a failing ASSERT leaves the test at
    // once, and later tests would run with large blocks still refused.
    memsystemfails_ut = nullptr;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2183);
    EXPECT_NE(std::string(report->text).find("to make full table"), std::string::npos);
    EXPECT_LT(askedbycap, size_t{1} << 30);
    // 4 bytes times 2^31 cells is 8589934592 bytes. Cut to 32 bits that would be 0, so the
    // comparison proves the count arrived whole.
    EXPECT_GE(largestasked, size_t{4} << 31);
    EXPECT_FALSE(pot.IsAllocated());
    // The refused allocation leaves no table, yet size still gives the cell count of the node
    // list.
    EXPECT_EQ(pot.size, int64_t{1} << 31);

    // 62 two-state nodes would need 2^62 cells, which is past the cap and gives -1. The list is a
    // copy, so the pop_back below shortens only the first one, to 30 nodes and 2^30 cells.
    std::vector<bnode*> beyond = members;
    for (int i = 0; i < 31; ++i)
        beyond.push_back(nodes.Discrete(2));
    EXPECT_EQ(PotTableSize(nodes.List(beyond)), -1);
    members.pop_back();
    EXPECT_EQ(PotTableSize(nodes.List(members)), 1 << 30);
    // An empty list still has one cell, the empty product, which is how a scalar is held.
    EXPECT_EQ(PotTableSize(nodes.List({})), 1);
}

// Cell indices and row offsets past what an int counts.
TEST_F(PotentialRecord, IndicesOfALargeTableAre64Bit) {
    std::vector<bnode*> members;
    for (int i = 0; i < 33; ++i)
        members.push_back(nodes.Discrete(2));
    // The three-state node comes last, so each row has 3 cells and there are 2^33 rows. No table
    // is made: only the index arithmetic is under test.
    members.push_back(nodes.Discrete(3));
    Potential pot;
    pot.InitPotOverNodes(nodes.List(members));
    std::vector<intstate> states(members.size(), 1);
    states.back() = 2;
    const int64_t rows = int64_t{1} << 33;
    // With every node at its highest state this is the last row, number 2^33 - 1, starting at
    // three times that. PotConfigIndex adds the last node's state 2 and so lands on the final
    // cell, rows * 3 - 1.
    EXPECT_EQ(pot.PotRowOffset(states.data()), (rows - 1) * 3);
    EXPECT_EQ(pot.PotConfigIndex(states.data()), rows * 3 - 1);
    EXPECT_EQ(pot.size, rows * 3);
}

TEST_F(PotentialRecord, OverNodesOwnsACopyOfTheList) {
    bndlist& list = nodes.List({nodes.Discrete(2), nodes.Discrete(3)});
    Potential pot;
    pot.InitPotOverNodes(list);
    EXPECT_TRUE(pot.owns);
    EXPECT_FALSE(pot.IsAllocated());
    // The array of node pointers is the potential's own, while the nodes it points to are the same
    // ones as in the caller's list.
    EXPECT_NE(pot.nodes.items, list.items);
    EXPECT_EQ(pot.nodes.num(), 2);
    EXPECT_EQ(pot.nodes[1], list[1]);
    ASSERT_EQ(pot.MakeFullTable(), nullptr);
    EXPECT_EQ(pot.size, 6);
    EXPECT_EQ(pot.factor, 1.0);
}

TEST_F(PotentialRecord, ViewFreesNothingAndOwnsTheTableItIsGiven) {
    bndlist& list = nodes.List({nodes.Discrete(2), nodes.Discrete(2)});
    float borrowed[4] = {1, 2, 3, 4};
    {
        Potential view;
        view.InitPotView(list, borrowed);
        EXPECT_FALSE(view.owns);
        EXPECT_EQ(view.nodes.items, list.items);
        EXPECT_EQ(view.size, 4);
        view.FreePot();  // and again from the destructor: nothing of the lender goes
    }
    EXPECT_EQ(borrowed[3], 4);

    Potential view;
    view.InitPotView(list, nullptr);
    // Allocating turns the view into an owner. Since an owner frees its list as well as its table,
    // it can no longer share the lender's array.
    view.AllocPotTable();
    ASSERT_TRUE(view.IsAllocated());
    EXPECT_TRUE(view.owns);
    EXPECT_NE(view.nodes.items, list.items);  // its own copy, freed with it
}

TEST_F(PotentialRecord, MoveSwapAndMakeOwned) {
    bndlist& list = nodes.List({nodes.Discrete(3)});
    Potential first;
    FillCells(first, list, {0.1f, 0.2f, 0.7f}, 2.0);
    float* table = first.table;

    Potential second;
    // Ownership passes to second while first keeps pointing at the block, so only one of them
    // frees it. first may be read only as long as the block's owner lives.
    second.InitPotMove(first);
    EXPECT_TRUE(second.owns);
    EXPECT_FALSE(first.owns);
    EXPECT_EQ(first.table, table);  // still a view of what moved
    EXPECT_EQ(second.table, table);
    EXPECT_EQ(second.factor, 2.0);

    Potential other;
    FillCells(other, nodes.List({nodes.Discrete(2)}), {5, 6});
    // The block, size and factor change places together, so other now owns the three-cell table
    // that first still views.
    SwapPot(second, other);
    EXPECT_EQ(other.table, table);
    EXPECT_EQ(other.size, 3);
    EXPECT_EQ(other.factor, 2.0);
    EXPECT_EQ(second.size, 2);

    // first gets its own cells and list, copied from the block other owns at this point. This has
    // to come while that block is alive.
    first.MakePotOwned();
    EXPECT_TRUE(first.owns);
    EXPECT_NE(first.table, table);
    EXPECT_EQ(CellsOf(first), CellsOf(other));
    EXPECT_NE(first.nodes.items, other.nodes.items);

    Potential taken;
    // TakePot hands over the block itself, so the address stays the same; AssignPot below makes a
    // new block with equal cells.
    taken.TakePot(other);
    EXPECT_EQ(taken.table, table);
    Potential copy;
    copy.AssignPot(taken);
    EXPECT_NE(copy.table, taken.table);
    EXPECT_EQ(CellsOf(copy), CellsOf(taken));
}

TEST_F(PotentialRecord, InitPotFromCopiesCellsAndFactor) {
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(3);
    Potential source;
    FillCells(source, nodes.List({a, b}), {1, 2, 3, 4, 5, 6}, 8.0);

    Potential copy;
    copy.InitPotFrom(source, nullptr);
    EXPECT_EQ(CellsOf(copy), CellsOf(source));
    EXPECT_EQ(copy.factor, 8.0);

    Potential transposed;
    // The last node in a list varies fastest. For b = 0, a = 1 the result's cell is 0 * 2 + 1 = 1
    // and the source's is 1 * 3 + 0 = 3, which holds 4.
    transposed.InitPotFrom(source, &nodes.List({b, a}));
    EXPECT_EQ(CellsOf(transposed), (std::vector<float>{1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(transposed.factor, 8.0);

    Potential empty;
    empty.InitPotOverNodes(source.nodes);
    Potential nocells;
    nocells.InitPotCopy(empty);
    EXPECT_FALSE(nocells.IsAllocated());
}

TEST_F(PotentialRecord, ReshapeReusesABlockLargeEnough) {
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(3);
    bnode* c = nodes.Discrete(4);
    Potential pot;
    FillCells(pot, nodes.List({a, b}), {1, 2, 3, 4, 5, 6}, 3.0);
    float* block = pot.table;

    // Reshaping keeps the block but not the meaning of its cells: 1, 2, 3 are simply the first
    // three left from the old layout, and the factor returns to 1. A caller has to fill the table
    // afresh.
    pot.ReshapePot(nodes.List({b}));
    EXPECT_EQ(pot.table, block);
    EXPECT_EQ(pot.size, 3);
    EXPECT_EQ(pot.factor, 1.0);
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(pot.nodes.num(), 1);

    pot.ReshapePot(nodes.List({b, c}));
    ASSERT_TRUE(pot.IsAllocated());
    EXPECT_EQ(pot.size, 12);
    EXPECT_GE(blocksize_ut(pot.table), 12 * sizeof(float));
}

TEST_F(PotentialRecord, DetachAndSetTable) {
    bndlist& list = nodes.List({nodes.Discrete(2)});
    Potential pot;
    FillCells(pot, list, {0.25f, 1.0f}, 2.0);
    // A bare array has nowhere to carry a factor, so it is multiplied into the cells first: 0.25 *
    // 2 = 0.5 and 1 * 2 = 2. The caller then holds the block.
    float* detached = pot.DetachPotTable();
    EXPECT_FALSE(pot.IsAllocated());
    EXPECT_EQ(detached[0], 0.5f);
    EXPECT_EQ(detached[1], 2.0f);

    Potential save;
    save.InitPotOverNodes(list);
    FillCells(pot, list, {3, 4}, 5.0);
    float* old = pot.table;
    // pot takes over the detached block with factor 1, as its cells are already true values. The
    // old table goes to save along with factor 5, without which its cells would be misread.
    pot.SetPotTable(detached, &save);
    EXPECT_EQ(pot.table, detached);
    EXPECT_EQ(pot.factor, 1.0);
    EXPECT_EQ(save.table, old);
    EXPECT_EQ(save.factor, 5.0);
    EXPECT_EQ(save.size, 2);

    // A view given a table of its own owns it from then on.
    float borrowed[2] = {7, 8};
    Potential view;
    view.InitPotView(list, borrowed);
    // The block is allocated, not a local array, because the view will own it and free it.
    view.SetPotTable(static_cast<float*>(newmem_ut(2 * sizeof(float))), nullptr);
    EXPECT_TRUE(view.owns);
    EXPECT_EQ(borrowed[0], 7);
}

TEST_F(PotentialRecord, ChangePotNodesCarriesTheValues) {
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(3);
    bnode* c = nodes.Discrete(2);
    Potential pot;
    FillCells(pot, nodes.List({a, b}), {1, 2, 3, 4, 5, 6}, 0.5);
    float* oldtable = pot.table;

    Potential old;
    // c is new, so each value is repeated for both of its states. For b = 0, a = 1 the old cell 3
    // holds 4, which fills new cells 2 and 3.
    ASSERT_EQ(pot.ChangePotNodes(nodes.List({b, a, c}), nullptr, false, &old), nullptr);
    EXPECT_EQ(old.table, oldtable);
    EXPECT_TRUE(old.owns);
    EXPECT_EQ(pot.factor, 0.5);
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{1, 1, 4, 4, 2, 2, 5, 5, 3, 3, 6, 6}));

    // A node that leaves is taken at its current state.
    a->state39 = 1;
    ASSERT_EQ(pot.ChangePotNodes(nodes.List({b}), nullptr, false, nullptr), nullptr);
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{4, 5, 6}));

    // With the third argument true the node list changes but no table is left, unlike the two
    // calls above.
    ASSERT_EQ(pot.ChangePotNodes(nodes.List({c}), nullptr, true, nullptr), nullptr);
    EXPECT_FALSE(pot.IsAllocated());
}

TEST_F(PotentialRecord, ReplacingNodes) {
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(3);
    bnode* b2 = nodes.Discrete(3);
    bnode* c = nodes.Discrete(4);
    Potential pot;
    FillCells(pot, nodes.List({a, b}), {1, 2, 3, 4, 5, 6});

    // b2 has three states like b, so the six cells keep their layout and only the list entry
    // changes.
    pot.ReplaceLastNode(b2);
    EXPECT_EQ(pot.nodes[1], b2);

    // With a table, a last node of another state count would overrun it.
    ExpectInternalErrors(1);
    // Two states of a by four of c would need 8 cells where the table has 6.
    pot.ReplaceLastNode(c);
    EXPECT_EQ(pot.nodes[1], b2);
    EXPECT_NE(lasterrortext().find("new_last->var.numstates"), std::string::npos);

    bndlist oldlist;
    // The previous list is handed to oldlist, which the caller must free, as done below.
    pot.ReplacePotNodes(nodes.List({a, b}), &oldlist);
    EXPECT_EQ(oldlist.num(), 2);
    EXPECT_EQ(oldlist[1], b2);
    EXPECT_EQ(pot.nodes[1], b);
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    oldlist.freearray();

    Potential other;
    FillCells(other, nodes.List({c}), {1, 2, 3, 4});
    SwapPotNodeLists(pot, other);
    EXPECT_EQ(pot.nodes[0], c);
    EXPECT_EQ(other.nodes[1], b);
}

TEST_F(PotentialRecord, RowsAndCells) {
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(3);
    bnode* c = nodes.Discrete(2);
    Potential pot;
    FillCells(pot, nodes.List({a, b, c}), std::vector<float>(12, 0.0f), 2.0);
    const intstate config[] = {1, 2, 0};
    // The index is (1 * 3 + 2) * 2 + 0 = 10. The row offset is the same because the last node is
    // at state 0.
    EXPECT_EQ(pot.PotConfigIndex(config), 10);
    EXPECT_EQ(pot.PotRowOffset(config), 10);

    const float row[] = {0.3f, UNDEF_FLT};
    // Values are divided by the factor when stored, but the marker goes in as it is, since a
    // halved marker would no longer be recognised.
    pot.SetPotRow(config, row);
    EXPECT_FLOAT_EQ(pot.table[10], 0.15f);  // stored half, so the true value is as given
    EXPECT_EQ(pot.table[11], UNDEF_FLT);

    pot.SwapPotCells(10, 0);
    EXPECT_FLOAT_EQ(pot.table[0], 0.15f);
    EXPECT_EQ(pot.table[10], 0.0f);

    Potential single;
    FillCells(single, nodes.List({b}), {1, 2, 3});
    // With a single node there is only one row, at offset 0, and no state has to be read, so null
    // is accepted.
    EXPECT_EQ(single.PotRowOffset(nullptr), 0);
}

// Going on after these reports would write through a missing table or out of range, so
// nothing is touched whatever the answer.
TEST_F(PotentialRecord, RefusedCellOperationsTouchNothing) {
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(2);
    Potential pot;
    FillCells(pot, nodes.List({a, b}), {1, 2, 3, 4});
    Potential nonodes;
    FillCells(nonodes, nodes.List({}), {9});
    Potential notable;
    notable.InitPotOverNodes(pot.nodes);

    // One report for each of the six calls below, and one scripted answer to go with it.
    ExpectInternalErrors(6);
    ScriptAnswers({DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed,
                   DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed});
    EXPECT_EQ(nonodes.PotRowOffset(nullptr), 0);
    EXPECT_NE(lasterrortext().find("nodes.num() >= 1"), std::string::npos);
    // State 2 is out of range for a two-state node; its row would start at cell 4, just past the
    // table.
    const intstate outside[] = {2, 0};
    const float row[] = {7, 7};
    pot.SetPotRow(outside, row);
    notable.SetPotRow(outside, row);
    pot.SwapPotCells(0, 4);
    notable.ScalePot(2);
    notable.RescaleLargePot();
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{1, 2, 3, 4}));
}

// ---- Scale factor ----

TEST_F(PotentialRecord, SetPotFactorKeepsTrueValuesAndMarkers) {
    Potential pot;
    FillCells(pot, nodes.List({nodes.Discrete(3)}), {0.5f, UNDEF_FLT, IMPOSS_FLT});
    // The factor goes from 1 to 2 and the ordinary cell from 0.5 to 0.25, so the product stays
    // 0.5.
    pot.SetPotFactor(2.0);
    EXPECT_EQ(pot.factor, 2.0);
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{0.25f, UNDEF_FLT, IMPOSS_FLT}));
    pot.ResetPotFactor();
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{0.5f, UNDEF_FLT, IMPOSS_FLT}));
}

TEST_F(PotentialRecord, SetPotFactorRefusesFactorsNotPositiveAndFinite) {
    Potential pot;
    FillCells(pot, nodes.List({nodes.Discrete(2)}), {0.5f, 0.25f}, 4.0);
    // Cells are divided by the new factor, so zero or infinity would destroy their values. A
    // refusal must leave both the factor and the cells as they were.
    const double refused[] = {0.0, -2.0, INFINITY_DBL, UNDEF_DBL};
    ExpectInternalErrors(4);
    for (double factor : refused) {
        pot.SetPotFactor(factor);
        EXPECT_EQ(pot.factor, 4.0) << factor;
        EXPECT_EQ(CellsOf(pot), (std::vector<float>{0.5f, 0.25f})) << factor;
    }
    EXPECT_NE(lasterrortext().find("new_factor > 0"), std::string::npos);
}

TEST_F(PotentialRecord, MatchPotFactorsRescalesOnlyTheSmaller) {
    bndlist& list = nodes.List({nodes.Discrete(2)});
    Potential one, four;
    FillCells(one, list, {1, 2}, 1.0);
    FillCells(four, list, {3, 4}, 4.0);
    // The larger factor is kept, so the cells of one are divided by 4 and can only shrink, not
    // overflow.
    MatchPotFactors(one, four);
    EXPECT_EQ(one.factor, 4.0);
    EXPECT_EQ(CellsOf(one), (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(four.factor, 4.0);
    EXPECT_EQ(CellsOf(four), (std::vector<float>{3, 4}));
}

TEST_F(PotentialRecord, RescaleSmallPot) {
    bndlist& list = nodes.List({nodes.Discrete(3)});
    Potential tiny;
    FillCells(tiny, list, {1e-11f, 2e-11f, 0}, 2.0);
    // The cells total 3e-11. They are divided by that to sum to 1, and the factor becomes 2 *
    // 3e-11 = 6e-11, which leaves the first true value at 2e-11.
    tiny.RescaleSmallPot();
    EXPECT_NEAR(tiny.factor, 6e-11, 1e-16);
    EXPECT_NEAR(tiny.table[0] + tiny.table[1] + tiny.table[2], 1.0, 1e-6);
    EXPECT_NEAR(tiny.table[0] * tiny.factor, 2e-11, 1e-16);

    Potential zero;
    FillCells(zero, list, {0, 0, 0}, 2.0);
    // A total of zero cannot be divided by, so nothing changes.
    zero.RescaleSmallPot();
    EXPECT_EQ(zero.factor, 2.0);

    Potential large;  // totals at or above 1e-10 stay
    FillCells(large, list, {1e-10f, 0, 0}, 2.0);
    large.RescaleSmallPot();
    EXPECT_EQ(large.factor, 2.0);
}

TEST_F(PotentialRecord, RescaleLargePotScalesOnlyOrdinaryCells) {
    Potential pot;
    FillCells(pot, nodes.List({nodes.Discrete(4)}), {3e10f, 1e10f, UNDEF_FLT, IMPOSS_FLT}, 0.5);
    // The ordinary cells total 4e10, giving 0.75 and 0.25 and a factor of 0.5 * 4e10 = 2e10.
    // Markers are left out of the total as well as the scaling.
    pot.RescaleLargePot();
    EXPECT_NEAR(pot.factor, 2e10, 1e4);
    EXPECT_FLOAT_EQ(pot.table[0], 0.75f);
    EXPECT_FLOAT_EQ(pot.table[1], 0.25f);
    EXPECT_EQ(pot.table[2], UNDEF_FLT);
    EXPECT_EQ(pot.table[3], IMPOSS_FLT);

    Potential small;
    FillCells(small, nodes.List({nodes.Discrete(2)}), {1e10f, UNDEF_FLT}, 0.5);
    // A total of 1e10 does not trigger rescaling, and the marker beside it does not count towards
    // the limit.
    small.RescaleLargePot();
    EXPECT_EQ(small.factor, 0.5);
}

TEST_F(PotentialRecord, ScalePot) {
    Potential pot;
    FillCells(pot, nodes.List({nodes.Discrete(2)}), {1, 2}, 3.0);
    pot.ScalePot(1);
    // Ordinary scaling touches only the factor, 3 * 0.5 = 1.5, and leaves the cells alone.
    pot.ScalePot(0.5);
    EXPECT_EQ(pot.factor, 1.5);
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{1, 2}));
    // Zero is written into the cells instead, as SetPotFactor accepts only positive factors.
    pot.ScalePot(0);
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{0, 0}));
}

}  // namespace
