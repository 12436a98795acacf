#include "NetModel/TableFuncs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Basic/SpecialVals.h"
#include "NetModel/Node.h"
#include "support/EnvFixture.h"

namespace {

using Floats = std::vector<float>;

class TableFuncsTest : public EnvFixture {
  protected:
    // A family of nodes with the given state counts, the child last; the list is a view.
    void MakeFamily(std::vector<int> counts) {
        nodes = std::vector<bnode>(counts.size());
        items.clear();
        for (size_t i = 0; i < counts.size(); ++i) {
            nodes[i].var.numstates = counts[i];
            items.push_back(&nodes[i]);
        }
        family.items = items.data();
        family.count = family.capacity = static_cast<int32_t>(items.size());
    }

    std::vector<bnode> nodes;
    std::vector<bnode*> items;
    bndlist family;
};

TEST(TableRatios, OddsAndProbabilityRatios) {
    struct Case {
        double a, b, odds, prob;
    };
    const Case cases[] = {
        {0, 1e-6, INFINITY_DBL, INFINITY_DBL},  // a state made possible: an effect
        {1e-6, 0, INFINITY_DBL, INFINITY_DBL},
        {0, 0, 1, 1},
        {0.2, 0.5, 4, 2.5},  // (0.5 / 0.5) / (0.2 / 0.8)
        {0.5, 0.2, 4, 2.5},
        {0.5, 1, INFINITY_DBL, 2},  // certainty against doubt
        {1, 1, 1, 1},
        {0.3, 0.3, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(OddsRatio_bn(c.a, c.b), c.odds) << c.a << ", " << c.b;
        EXPECT_DOUBLE_EQ(ProbRatio_bn(c.a, c.b), c.prob) << c.a << ", " << c.b;
    }
    // Negative arguments: both well below 0 give their ratio, one near 0 an infinite one.
    EXPECT_DOUBLE_EQ(ProbRatio_bn(-1, -2), 2);
    EXPECT_EQ(ProbRatio_bn(-1, 0), INFINITY_DBL);
}

// The largest ratio along node i over every configuration of the others, by plain loops.
double BruteForceLargestRatio(const Floats& table, const std::vector<int>& counts, size_t i,
                              double (*ratio)(double, double)) {
    size_t stride = 1;
    for (size_t j = i + 1; j < counts.size(); ++j)
        stride *= counts[j];
    double largest = 0;
    for (size_t cell = 0; cell < table.size(); ++cell) {
        if ((cell / stride) % counts[i] != 0) continue;  // one start per configuration of the others
        float lo = table[cell], hi = table[cell];
        for (int s = 1; s < counts[i]; ++s) {
            lo = std::min(lo, table[cell + s * stride]);
            hi = std::max(hi, table[cell + s * stride]);
        }
        largest = std::max(largest, ratio(lo, hi));
    }
    return largest;
}

TEST_F(TableFuncsTest, ParentIgnoredByEveryRowHasNoEffect) {
    // Family (A 2, B 3, C 2): rows depend on B only.
    MakeFamily({2, 3, 2});
    const Floats byB = {0.1f, 0.9f, 0.5f, 0.5f, 0.7f, 0.3f};
    Floats table;
    for (int a = 0; a < 2; ++a)
        table.insert(table.end(), byB.begin(), byB.end());
    EXPECT_TRUE(TableLinkHasNoEffect_bn(family, 0, table.data(), true));
    EXPECT_TRUE(TableLinkHasNoEffect_bn(family, 0, table.data(), false));
    EXPECT_FALSE(TableLinkHasNoEffect_bn(family, 1, table.data(), true));

    // A difference of 1.00001 in ratio is within the tolerance; 1.0001 is not.
    Floats close = table;
    close[6] = 0.1f * 1.00001f;
    EXPECT_TRUE(TableLinkHasNoEffect_bn(family, 0, close.data(), false));
    close[6] = 0.1f * 1.0001f;
    EXPECT_FALSE(TableLinkHasNoEffect_bn(family, 0, close.data(), false));
}

TEST_F(TableFuncsTest, ZeroAgainstTinyIsAnEffectZeroAgainstZeroIsNot) {
    MakeFamily({2, 2});
    Floats table = {0, 1, 1e-6f, 1 - 1e-6f};
    EXPECT_FALSE(TableLinkHasNoEffect_bn(family, 0, table.data(), true));
    table = {0, 1, 0, 1};
    EXPECT_TRUE(TableLinkHasNoEffect_bn(family, 0, table.data(), true));
}

TEST_F(TableFuncsTest, LinkEffectAgreesWithBruteForce) {
    const std::vector<int> counts = {3, 2, 4};
    MakeFamily(counts);
    // Rows alike along each node up to a small jitter at one cell, so some tests pass and some fail.
    for (int variant = 0; variant < 24; ++variant) {
        Floats table(24);
        for (size_t cell = 0; cell < table.size(); ++cell)
            table[cell] = 0.05f * static_cast<float>(1 + cell % 4);
        table[variant] *= variant % 2 ? 1.000005f : 1.5f;
        for (size_t i = 0; i < counts.size(); ++i) {
            for (bool odds : {true, false}) {
                double largest = BruteForceLargestRatio(table, counts, i, odds ? OddsRatio_bn : ProbRatio_bn);
                EXPECT_EQ(TableLinkHasNoEffect_bn(family, static_cast<int>(i), table.data(), odds),
                          largest <= 1.00002)
                    << "variant " << variant << " node " << i << (odds ? " odds" : " prob");
            }
        }
    }
}

TEST_F(TableFuncsTest, FunctionTableRowsBecomeCPTRows) {
    // Parent of 6 states, child of 3: one row per parent state.
    MakeFamily({6, 3});
    const intstate states[] = {IMPOSS_STATE, UNDEF_STATE, 1, 3, -7, 2};
    const float U = UNDEF_FLT;
    Floats table(18 + 1, 9.0f);  // one guard cell past the end
    FuncTableToCPT_bn(states, family, table.data());
    const Floats expected = {
        0, 0, 0,  // impossible: zeros
        U, U, U,  // undefined
        0, 1, 0,  // state 1
        U, U, U,  // state 3 of a 3-state child names no cell: undefined
        1, 0, 0,  // another negative counts as state 0
        0, 0, 1,  // state 2
        9,        // guard untouched
    };
    EXPECT_EQ(table, expected);
}

TEST_F(TableFuncsTest, FunctionTableWithoutParents) {
    MakeFamily({2});
    const intstate states[] = {1};
    Floats table(2, 9.0f);
    FuncTableToCPT_bn(states, family, table.data());
    EXPECT_EQ(table, (Floats{0, 1}));
}

TEST_F(TableFuncsTest, CPTRowsBecomeStatesWhenDeterministic) {
    const float U = UNDEF_FLT, X = IMPOSS_FLT;
    struct Case {
        std::vector<int> counts;
        Floats table;
        bool best;
        bool deterministic;
        std::vector<intstate> states;
    };
    const Case cases[] = {
        {{3}, {0, 1, 0}, false, true, {1}},
        {{2}, {0.2f, 0.8f}, false, false, {1}},
        {{2}, {0.2f, 0.8f}, true, true, {1}},
        {{2}, {0.5f, 0.5f}, true, true, {0}},  // the first of the largest
        {{2}, {0, 0}, false, true, {IMPOSS_STATE}},
        {{2}, {U, 0.3f}, false, true, {UNDEF_STATE}},
        {{2}, {0, X}, false, true, {IMPOSS_STATE}},
        {{2}, {-0.5f, 1}, true, false, {}},
        // One row per parent state, each read on its own.
        {{2, 2}, {1, 0, 0.4f, 0.6f}, true, true, {0, 1}},
        {{2, 2}, {1, 0, 0.4f, 0.6f}, false, false, {0}},
    };
    for (const Case& c : cases) {
        MakeFamily(c.counts);
        std::vector<intstate> states(c.table.size() / static_cast<size_t>(c.counts.back()), 99);
        EXPECT_EQ(CPTToFuncTable_bn(c.table.data(), family, states.data(), c.best), c.deterministic)
            << c.table[0] << " best " << c.best;
        for (size_t i = 0; i < c.states.size(); ++i)
            EXPECT_EQ(states[i], c.states[i]) << c.table[0] << " row " << i;
    }
}

}  // namespace
