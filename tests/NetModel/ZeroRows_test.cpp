// All-zero rows made uniform: true values of 1/n whatever the factor, rows with any other
// cell (a marker included) left alone, and the rows counted.
#include "NetModel/ZeroRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Basic/SpecialVals.h"
#include "NetModel/Potential.h"
#include "support/EnvFixture.h"
#include "support/TableNodes.h"

namespace {

class ZeroRowsTest : public EnvFixture {
  protected:
    // A potential over a 4-state parent and a 3-state child holding `cells`.
    void Fill(const std::vector<float>& cells, double factor) {
        pot.FreePot();
        pot.InitPotOverNodes(nodes.List({nodes.Discrete(4), nodes.Discrete(3)}));
        ASSERT_EQ(pot.MakeFullTable(), nullptr);
        ASSERT_EQ(cells.size(), static_cast<size_t>(pot.size));
        std::copy(cells.begin(), cells.end(), pot.table);
        pot.factor = factor;
    }
    std::vector<double> TrueValues() const {
        std::vector<double> values;
        for (int i = 0; i < pot.size; ++i)
            values.push_back(pot.table[i] == IMPOSS_FLT ? -1 : pot.table[i] * pot.factor);
        return values;
    }

    TableNodes nodes;
    Potential pot;
};

TEST_F(ZeroRowsTest, ZeroRowsBecomeUniformInTrueValues) {
    const double third = 1.0 / 3;
    for (double factor : {1.0, 2.5, 1e-3}) {
        SCOPED_TRACE(factor);
        Fill({0, 0, 0,  //
              0, 0.5f, 0,  //
              0, 0, IMPOSS_FLT,  //
              0, 0, 0},
             factor);
        EXPECT_TRUE(HasZeroRow(pot));
        EXPECT_EQ(MakeZeroRowsUniform(pot), 2);
        const std::vector<double> values = TrueValues();
        const std::vector<double> expected = {third, third, third, 0, 0.5 * factor, 0, 0, 0, -1, third, third, third};
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], expected[i], 1e-7) << i;
        EXPECT_FALSE(HasZeroRow(pot));
        EXPECT_EQ(MakeZeroRowsUniform(pot), 0);
    }
}

TEST_F(ZeroRowsTest, WithoutATableNothingChanges) {
    pot.InitPotOverNodes(nodes.List({nodes.Discrete(3)}));
    EXPECT_FALSE(HasZeroRow(pot));
    EXPECT_EQ(MakeZeroRowsUniform(pot), 0);
    EXPECT_EQ(FillZeroRowsUniform_bn(nullptr, 3, 2, 1.0), 0);
    ImpossToTiny_bn(nullptr, 4);
    TinyToImposs_bn(nullptr, 4);
    ImpossToZero_bn(nullptr, 2, 2);
    MarkZeroRowsImposs_bn(nullptr, 2, 2);
}

// The marker, the tiny real and zero rows converted into each other; other cells, and
// undefined ones, stay as they are.
TEST_F(ZeroRowsTest, MarkerConversionsTouchOnlyTheirCells) {
    const std::vector<float> start = {IMPOSS_FLT, 0.5f, UNDEF_FLT, 0, IMPOSS_FLT, 2e-32f};
    std::vector<float> cells = start;
    ImpossToTiny_bn(cells.data(), static_cast<int64_t>(cells.size()));
    EXPECT_EQ(cells, (std::vector<float>{TINY_IMPOSS_BN, 0.5f, UNDEF_FLT, 0, TINY_IMPOSS_BN, 2e-32f}));
    TinyToImposs_bn(cells.data(), static_cast<int64_t>(cells.size()));
    EXPECT_EQ(cells, start);

    ImpossToZero_bn(cells.data(), 3, 2);
    EXPECT_EQ(cells, (std::vector<float>{0, 0.5f, UNDEF_FLT, 0, 0, 2e-32f}));

    std::vector<float> rows = {0, 0, 0, IMPOSS_FLT, 0, 0, 0.25f, 0.75f};
    MarkZeroRowsImposs_bn(rows.data(), 2, 4);
    EXPECT_EQ(rows, (std::vector<float>{IMPOSS_FLT, IMPOSS_FLT, 0, IMPOSS_FLT, IMPOSS_FLT, IMPOSS_FLT, 0.25f, 0.75f}));
}

// Rows by configuration: the search from a row on, its wrap past the last row, zeroing a
// row, and rows a search passes over (a marker, one nonzero cell).
TEST_F(ZeroRowsTest, ZeroRowsAreFoundFromAConfigurationOnAndZeroedByConfiguration) {
    struct Search {
        const char* what;
        std::vector<float> cells;  // 4 rows of 3
        intstate from;
        bool found;
        intstate at;  // where the search stops (back at 0 on a wrap)
    };
    const float x = IMPOSS_FLT;
    const std::vector<Search> cases = {
        {"a zero row where the search starts", {0, 0, 0, 1, 0, 0, 0, x, 0, 0, 0, 0}, 0, true, 0},
        {"from the middle, past a marker row", {0, 0, 0, 1, 0, 0, 0, x, 0, 0, 0, 0}, 1, true, 3},
        {"the last row", {1, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0}, 3, true, 3},
        {"zero rows only before the start: wraps", {0, 0, 0, 1, 0, 0, 0, x, 0, 1, 1, 1}, 1, false, 0},
        {"no zero row", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1}, 0, false, 0},
    };
    for (const Search& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(c.cells, 1.0);
        intstate config = c.from;
        EXPECT_EQ(FindZeroRowFrom(pot, &config), c.found);
        EXPECT_EQ(config, c.at);
    }

    Fill({0, 0, 0, 1, 0, 0, 0, x, 0, 0.2f, 0.3f, 0.5f}, 2.0);
    intstate row = 2;
    ZeroRowAt(pot, &row);
    EXPECT_EQ(std::vector<float>(pot.table, pot.table + pot.size),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0.2f, 0.3f, 0.5f}));
    intstate from = 1;
    EXPECT_TRUE(FindZeroRowFrom(pot, &from));
    EXPECT_EQ(from, 2);
}

// A root's only row, a table not made, and a configuration outside the potential (an
// internal error; nothing read or written).
TEST_F(ZeroRowsTest, RowsByConfigurationOfRootsMissingTablesAndBadConfigurations) {
    pot.InitPotOverNodes(nodes.List({nodes.Discrete(3)}));
    intstate none = 0;
    EXPECT_FALSE(FindZeroRowFrom(pot, &none));
    ZeroRowAt(pot, &none);
    ASSERT_EQ(pot.MakeFullTable(), nullptr);
    std::fill(pot.table, pot.table + pot.size, 0.5f);
    EXPECT_FALSE(FindZeroRowFrom(pot, &none));
    ZeroRowAt(pot, &none);
    EXPECT_TRUE(FindZeroRowFrom(pot, &none));

    Fill({1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}, 1.0);
    ExpectInternalErrors(2);
    intstate outside = 4;
    EXPECT_FALSE(FindZeroRowFrom(pot, &outside));
    ZeroRowAt(pot, &outside);
    EXPECT_FALSE(HasZeroRow(pot));
}

TEST_F(ZeroRowsTest, FillGivesTheValueOverTheRowLength) {
    std::vector<float> table = {0, 0, 1, 0, 0, 0};
    EXPECT_EQ(FillZeroRowsUniform_bn(table.data(), 2, 3, 4.0), 2);
    EXPECT_EQ(table, (std::vector<float>{2, 2, 1, 0, 2, 2}));
}

}  // namespace
