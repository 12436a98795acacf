// Walks over tables on node lists against brute force: every expected cell is found by a
// plain loop over the configurations of the target list. Also the layout of a table map,
// the refusals that leave tables untouched, and the work object's kept maps.
#include "NetModel/TableWalks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/Memory.h"
#include "NetModel/TableLayout.h"
#include "support/EnvFixture.h"
#include "support/TableNodes.h"

namespace {

// Row-major index, last node fastest, computed here rather than by the module.
int rowmajor(const bndlist& list, const std::vector<int>& states) {
    // Each step multiplies by the node's state count and adds its state. For 2, 3 and 2 states,
    // {1, 2, 0} gives 1, then 1 * 3 + 2 = 5, then 5 * 2 + 0 = 10.
    int index = 0;
    for (int i = 0; i < list.count; ++i)
        index = index * list.items[i]->var.numstates + states[static_cast<size_t>(i)];
    return index;
}

// Answers -1 for a node that is not in the list, which statesin takes as the sign to use the
// current state.
int position(const bndlist& list, const bnode* node) {
    for (int j = 0; j < list.count; ++j)
        if (list.items[j] == node) return j;
    return -1;
}

// The states of `from`'s nodes in a configuration of `to`: shared nodes take their state
// there, the others their current state.
std::vector<int> statesin(const bndlist& from, const bndlist& to, const std::vector<int>& tostates) {
    std::vector<int> states;
    for (int i = 0; i < from.count; ++i) {
        const int j = position(to, from.items[i]);
        states.push_back(j >= 0 ? tostates[static_cast<size_t>(j)] : from.items[i]->state39);
    }
    return states;
}

// Cells count up from 1, so no two are equal and none is 0 or the -1 used as filler: a value taken
// from the wrong cell shows up.
std::vector<float> countingtable(const bndlist& list) {
    std::vector<float> table(static_cast<size_t>(NumProduct(list)));
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<float>(i + 1);
    return table;
}

// Four nodes with 2, 3, 2 and 2 states serve the tests. The walks read the current state of nodes
// that one of the lists lacks, so the tests set those states on purpose.
class TableWalks : public EnvFixture {
  protected:
    // The base fixture comes up first and goes down last, with the array module's start and end
    // inside it.
    void SetUp() override {
        EnvFixture::SetUp();
        InitMultiArray2_bn(true);
        a = nodes.Discrete(2);
        b = nodes.Discrete(3);
        c = nodes.Discrete(2);
        d = nodes.Discrete(2);
        // States other than 0, so a walk that ignored the current state of a missing node would
        // read or write the wrong cells.
        b->state39 = 2;
        d->state39 = 1;
    }
    void TearDown() override {
        InitMultiArray2_bn(false);
        // The dimensions of a walk are kept in globals, which would otherwise outlast the test.
        setnumdimns_ar(0);
        EnvFixture::TearDown();
    }
    std::string lasterrortext() const {
        auto calls = CallsOf(DisplayKind_fc::InternalError);
        return calls.empty() ? "" : calls.back().text;
    }

    TableNodes nodes;
    bnode *a, *b, *c, *d;
};

TEST_F(TableWalks, ReorderAgainstBruteForce) {
    struct Case {
        const char* what;
        bndlist& from;
        bndlist& to;
    } cases[] = {
        {"transpose", nodes.List({a, b}), nodes.List({b, a})},
        {"blocks of the last node", nodes.List({a, b, c}), nodes.List({b, a, c})},
        {"same order", nodes.List({a, b, c}), nodes.List({a, b, c})},
        {"missing from the source repeats", nodes.List({a, c}), nodes.List({a, b, c})},
        {"missing from the target at its state", nodes.List({a, b, c}), nodes.List({c, a})},
        {"both", nodes.List({a, b}), nodes.List({d, b, c, a})},
        {"from no nodes", nodes.List({}), nodes.List({b})},
        {"to no nodes", nodes.List({a, b}), nodes.List({})},
    };
    for (const Case& t : cases) {
        const std::vector<float> source = countingtable(t.from);
        std::vector<float> expected(static_cast<size_t>(NumProduct(t.to)));
        // Goes over the target and looks up the source cell for each configuration. For {a, b, c}
        // into {c, a} with b at state 2, target cell 2 is c = 1, a = 0, so it takes source cell (0
        // * 3 + 2) * 2 + 1 = 5, which holds 6.
        ForEachConfig(t.to, [&](const std::vector<int>& states, int index) {
            expected[static_cast<size_t>(index)] =
                source[static_cast<size_t>(rowmajor(t.from, statesin(t.from, t.to, states)))];
        });
        // No source cell holds -1, so a target cell that the walk missed stands out.
        std::vector<float> target(expected.size(), -1);
        ReorderFloatTable_bn(source.data(), t.from, target.data(), t.to);
        EXPECT_EQ(target, expected) << t.what;

        // The same with 8-byte cells and a map from the caller.
        std::vector<double> wide(source.begin(), source.end()), widetarget(expected.size(), -1);
        // The extra entry keeps the vector from being empty when the source list has no nodes, as
        // data() of an empty vector may be null.
        std::vector<int> map(static_cast<size_t>(t.from.count) + 1);
        PositionsInList_bn(t.from, t.to, map.data(), nullptr);
        // The cell size is given in bytes, so the same walk has to step correctly for doubles too.
        ReorderTable_bn(wide.data(), t.from, widetarget.data(), t.to, map.data(), sizeof(double));
        EXPECT_EQ(std::vector<double>(expected.begin(), expected.end()), widetarget) << t.what;
    }
}

// After the first walk over two lists, the same walk needs no memory at all.
TEST_F(TableWalks, RepeatedWalksAllocateNothing) {
    bndlist& from = nodes.List({a, b, c});
    bndlist& to = nodes.List({b, d, a});
    const std::vector<float> source = countingtable(from);
    std::vector<float> first(12), again(12);
    // This walk may still allocate what it needs, so it has to run before memory is made to fail.
    ReorderFloatTable_bn(source.data(), from, first.data(), to);
    // From here on every request for system memory fails, so the second walk can only succeed with
    // what the first one left behind.
    memsystemfails_ut = [](size_t) { return true; };
    ReorderFloatTable_bn(source.data(), from, again.data(), to);
    // The hook is global and is cleared at once, so that the rest of the test and the teardown get
    // memory again.
    memsystemfails_ut = nullptr;
    EXPECT_EQ(first, again);
}

TEST_F(TableWalks, MapsOfLongListsAreNotKept) {
    std::vector<bnode*> many;
    // Nodes with one state keep the table at a single cell, however long the list and its position
    // map become.
    for (int i = 0; i < 300; ++i)
        many.push_back(nodes.Discrete(1));
    bndlist& forward = nodes.List(many);
    bndlist& backward = nodes.List(std::vector<bnode*>(many.rbegin(), many.rend()));
    float one = 5, out = 0;
    ReorderFloatTable_bn(&one, forward, &out, backward);
    EXPECT_EQ(out, 5);
    // The long maps are gone from the work object after the walk, while the short lists below
    // leave theirs in place for the next one.
    EXPECT_EQ(tablemapwork_bn->posmap, nullptr);
    EXPECT_EQ(tablemapwork_bn->revmap, nullptr);

    SetupTableMap_bn(tablemapwork_bn, nodes.List({a, b}), nodes.List({b}), nullptr, sizeof(float));
    EXPECT_NE(tablemapwork_bn->posmap, nullptr);
    EXPECT_NE(tablemapwork_bn->revmap, nullptr);
}

TEST_F(TableWalks, TableMapPutsSharedNodesFirstInTheTargetOrder) {
    bnode* x = nodes.Discrete(2);
    bnode* y = nodes.Discrete(3);
    bnode* z = nodes.Discrete(4);
    // An entry is the node's position in the target list, or -1 where it is absent, as y is.
    int map[] = {1, -1, 0};  // x, y, z in (z, x)
    const ptrdiff_t offset = SetupTableMap_bn(tablemapwork_bn, nodes.List({x, y, z}),
                                              nodes.List({z, x}), map, sizeof(float));
    // No target node is missing from the source, so no current state shifts the start in the
    // target.
    EXPECT_EQ(offset, 0);
    // The one inner dimension is y, the node that the target lacks.
    EXPECT_EQ(tablemapwork_bn->numinner, 1);
    ASSERT_EQ(numdimns_ar, 3);
    // The caller's map is changed: y's -1 becomes dimension 2, the first one behind the shared
    // nodes.
    EXPECT_EQ(std::vector<int>(map, map + 3), std::vector<int>({1, 2, 0}));
    EXPECT_EQ(std::vector<int>(dimsizes_ar, dimsizes_ar + 3), std::vector<int>({4, 2, 3}));
    // Byte steps in the source, listed as z, x, y. The last node z moves by one float, 4; y by 4 *
    // 4 = 16; x by 3 * 16 = 48.
    EXPECT_EQ(std::vector<ptrdiff_t>(step1_ar, step1_ar + 3), std::vector<ptrdiff_t>({4, 48, 16}));
    // Byte steps in the target (z, x): z moves by 2 * 4 = 8 and x by 4. The step of y is 0, as its
    // states all fall on the same target cell.
    EXPECT_EQ(std::vector<ptrdiff_t>(step2_ar, step2_ar + 3), std::vector<ptrdiff_t>({8, 4, 0}));
    // A span is the way from the first state to the last, step * (states - 1): 48 * 1 for x in the
    // source and 8 * 3 = 24 for z in the target.
    EXPECT_EQ(span1_ar[1], 48);
    EXPECT_EQ(span2_ar[0], 24);
}

TEST_F(TableWalks, FillSetsTheRowsOfEveryStateOfTheGivenNodes) {
    bndlist& over = nodes.List({a, b, c});
    a->state39 = 1;
    c->state39 = 0;
    std::vector<float> table = countingtable(over);
    const std::vector<float> before = table;
    // Not a whole number, so it differs from every cell of the counting table.
    const float value = 0.5f;
    // Answers 3, one for each state of b; d is not in the table and does not multiply the count.
    // With a at 1 and c at 0 the filled cells are 6, 8 and 10.
    EXPECT_EQ(FillSubTable_bn(table.data(), over, nodes.List({b, d}), &value, sizeof(float)), 3);
    ForEachConfig(over, [&](const std::vector<int>& s, int index) {
        const bool filled = s[0] == 1 && s[2] == 0;
        EXPECT_EQ(table[static_cast<size_t>(index)], filled ? value : before[static_cast<size_t>(index)])
            << index;
    });
}

TEST_F(TableWalks, MaxOutKeepsTheFirstLargestAndItsStates) {
    bndlist& over = nodes.List({a, b, c});
    std::vector<float> table(12);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<float>((i * 7) % 5);  // many ties
    // Kept nodes in another order; d is not in the table and stays at its state.
    for (bndlist* kept : {&nodes.List({c, a}), &nodes.List({c, d, a})}) {
        const size_t cells = static_cast<size_t>(NumProduct(*kept));
        // Either output may be null, so maxima and settings are asked for together and each alone,
        // and all three calls must agree.
        std::vector<float> maxima(cells, -1), onlymax(cells, -1);
        std::vector<indextype> settings(cells, -1), onlysettings(cells, -1);
        MaxOutTable_bn(table.data(), over, maxima.data(), *kept, settings.data());
        MaxOutTable_bn(table.data(), over, onlymax.data(), *kept, nullptr);
        MaxOutTable_bn(table.data(), over, nullptr, *kept, onlysettings.data());
        ForEachConfig(*kept, [&](const std::vector<int>& s, int index) {
            const size_t cell = static_cast<size_t>(index);
            // With d among the kept nodes, only the cells at its current state are written. The
            // others keep their filler.
            if (kept->count == 3 && s[1] != d->state39) {
                EXPECT_EQ(maxima[cell], -1);
                EXPECT_EQ(settings[cell], -1);
                return;
            }
            // In both kept lists c comes first and a last, so only the position of a depends on
            // the count.
            const int stateofa = s[static_cast<size_t>(kept->count - 1)];
            float best = -1;
            int beststate = -1;
            for (int sb = 0; sb < 3; ++sb) {
                const float v = table[static_cast<size_t>(rowmajor(over, {stateofa, sb, s[0]}))];
                // Strictly larger, so the earlier state stays on equal values. For a = 0 and c = 0
                // the cells 0, 2 and 4 hold 0, 4 and 3, which makes the maximum 4 at state 1 of b.
                if (v > best) best = v, beststate = sb;
            }
            EXPECT_EQ(maxima[cell], best) << index;
            EXPECT_EQ(settings[cell], beststate) << index;
            EXPECT_EQ(onlymax[cell], best) << index;
            EXPECT_EQ(onlysettings[cell], beststate) << index;
        });
    }
}

TEST_F(TableWalks, MultiplexSelectsTheAddressedDataNode) {
    bnode* p = nodes.Discrete(2);
    bnode* q = nodes.Discrete(2);
    std::vector<bnode*> data = {nodes.Discrete(2), nodes.Discrete(3), nodes.Discrete(2),
                                nodes.Discrete(2)};
    // Two binary address nodes form 2 * 2 = 4 addresses, one for each data node, so the full list
    // must have 4 + 2 = 6 nodes.
    bndlist& addrs = nodes.List({p, q});
    // Data nodes mixed among the address nodes.
    bndlist& bnds = nodes.List({data[0], p, data[1], data[2], q, data[3]});
    std::vector<indextype> table(static_cast<size_t>(NumProduct(bnds)), -1);
    MultiplexTable_bn(bnds, addrs, table.data());
    ForEachConfig(bnds, [&](const std::vector<int>& s, int index) {
        // The address is row-major over p and q, at positions 1 and 4 of the list. With p = 1 and
        // q = 0 it is 2, which selects data[2], whose state is s[3].
        const int address = s[1] * 2 + s[4];
        const int selected[] = {s[0], s[2], s[3], s[5]};
        EXPECT_EQ(table[static_cast<size_t>(index)], selected[address]) << index;
    });
}

// Going on with a wrong count, or copying a table onto itself, would write wrong cells, so
// nothing is touched whatever the answer.
TEST_F(TableWalks, RefusedWalksTouchNothing) {
    ExpectInternalErrors(2);
    ScriptAnswers({DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed});
    bndlist& bnds = nodes.List({a, b, c});
    std::vector<indextype> table(12, -1);
    // The node b alone has 3 addresses, and 3 + 1 = 4 does not match the 3 nodes of the list.
    MultiplexTable_bn(bnds, nodes.List({b}), table.data());
    EXPECT_NE(lasterrortext().find("NumProduct (addrs) + addrs.num() == bnds.num()"), std::string::npos);
    EXPECT_EQ(table, std::vector<indextype>(12, -1));

    std::vector<float> cells = countingtable(bnds);
    const std::vector<float> before = cells;
    // Source and target are the same block, so a reordering walk would read cells it had already
    // overwritten.
    CopySubTable_bn(cells.data(), bnds, cells.data(), nodes.List({c, b, a}), nullptr, sizeof(float));
    EXPECT_NE(lasterrortext().find("probs1 != probs2"), std::string::npos);
    EXPECT_EQ(cells, before);
}

TEST_F(TableWalks, FixedStatesOutOfRange) {
    ExpectInternalErrors(3);
    bndlist& ab = nodes.List({a, b});
    bndlist& b_only = nodes.List({b});
    // The node has two states, so 5 is out of range in each of the three calls below.
    a->state39 = 5;

    // Skip: offset 0 and the state left; Proceed: the state counts as 0.
    EXPECT_EQ(SetupSubTableStrides_bn(ab, b_only, nullptr, sizeof(float)), 0);
    ScriptAnswers({DisplayAnswer_fc::Proceed});
    const std::vector<float> source = countingtable(ab);
    std::vector<float> slice(3, -1);
    CopySubTable_bn(source.data(), ab, slice.data(), b_only, nullptr, sizeof(float));
    // With a counted as state 0, the slice is the first row of the source.
    EXPECT_EQ(slice, std::vector<float>({1, 2, 3}));
    EXPECT_EQ(a->state39, 5);

    ScriptAnswers({DisplayAnswer_fc::Proceed});
    // The node a is now the one that only the target has, so its bad state concerns the target
    // side.
    EXPECT_EQ(SetupTableMap_bn(tablemapwork_bn, b_only, ab, nullptr, sizeof(float)), 0);
    // Unlike the copy above, which left the 5 in place, this setup writes the replacement state
    // into the node.
    EXPECT_EQ(a->state39, 0);
    EXPECT_NE(lasterrortext().find("0 <= bnd->state39 && bnd->state39 < bnd->var.numstates"),
              std::string::npos);
}

// Receives the smallest and the largest value along one line of the table. FuncRange_bn checks the
// result against the bounds.
double spread(double mn, double mx) {
    return mx - mn;
}

TEST_F(TableWalks, FuncRangeStopsAtTheFirstResultOutOfBounds) {
    bndlist& over = nodes.List({a, b});
    // Rows of b for a = 0 and a = 1; along a the spreads are 0, 0.375, 0.5.
    const float table[] = {0.125f, 0.25f, 0.375f, 0.125f, 0.625f, 0.875f};
    // Filler values that no call below produces, so an output left unwritten would be noticed.
    double mn = 9, mx = 9;
    EXPECT_TRUE(FuncRange_bn(table, over, 0, spread, 0, 1, &mn, &mx));
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 0.5);
    EXPECT_FALSE(FuncRange_bn(table, over, 0, spread, 0, 0.25, &mn, &mx));
    EXPECT_EQ(mx, 0.375);  // the first result past hi, not the largest
    // The first spread, 0, is already below the lower bound 0.1 and ends the walk.
    EXPECT_FALSE(FuncRange_bn(table, over, 0, spread, 0.1, 1, &mn, &mx));
    EXPECT_EQ(mn, 0);
    // Along b: the spread of each row.
    EXPECT_TRUE(FuncRange_bn(table, over, 1, spread, 0, 1, &mn, &mx));
    EXPECT_EQ(mn, 0.25);
    EXPECT_EQ(mx, 0.75);
    // The outputs are optional when only the answer matters.
    EXPECT_TRUE(FuncRange_bn(table, over, 1, spread, 0, 1, nullptr, nullptr));
}

TEST_F(TableWalks, MarginalsOfEveryNodeAgainstBruteForce) {
    bnode* x = nodes.Discrete(1);
    // Tables past the block summed row by row: many small nodes, a last node above it.
    std::vector<bnode*> binaries;
    for (int i = 0; i < 10; ++i)
        binaries.push_back(nodes.Discrete(2));
    std::vector<bnode*> wide = {c, nodes.Discrete(300), b};
    // Puts three binary nodes behind c, giving 2 * 8 * 300 * 3 = 14400 cells with the large node
    // in the middle.
    wide.insert(wide.begin() + 1, binaries.begin(), binaries.begin() + 3);
    const std::vector<std::vector<bnode*>> lists = {{},      {b}, {a, b}, {b, a, c}, {c, x, b, d, a},
                                                    binaries, wide, {a, nodes.Discrete(300)}};
    for (const std::vector<bnode*>& members : lists) {
        bndlist& list = nodes.List(members);
        const std::vector<float> table = countingtable(list);
        // The marginals lie end to end in list order. For {a, b} with cells 1 to 6 they are 6, 15
        // for a and then 5, 7, 9 for b.
        std::vector<double> expected;
        for (int j = 0; j < list.count; ++j) {
            std::vector<double> sums(static_cast<size_t>(list.items[j]->var.numstates), 0);
            ForEachConfig(list, [&](const std::vector<int>& states, int index) {
                sums[static_cast<size_t>(states[static_cast<size_t>(j)])] += table[static_cast<size_t>(index)];
            });
            expected.insert(expected.end(), sums.begin(), sums.end());
        }
        // The spare entry keeps the buffer from being empty for the list without nodes. It is
        // dropped before the comparison.
        std::vector<double> got(expected.size() + 1, -1);
        ASSERT_TRUE(TableMarginals_bn(table.data(), list, got.data())) << list.count << " nodes";
        got.pop_back();
        // Exact comparison works because the cells are whole numbers and their sums stay far below
        // 2^53, so the order of adding cannot matter.
        EXPECT_EQ(got, expected) << list.count << " nodes";
    }
    // A node without states leaves nothing to sum, and the refusal comes without any access to the
    // null table or output.
    EXPECT_FALSE(TableMarginals_bn(nullptr, nodes.List({a, nodes.Discrete(0)}), nullptr));
}

}  // namespace
