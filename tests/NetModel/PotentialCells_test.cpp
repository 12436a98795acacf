// Cell and row operations of potentials: fills, totals, added numbers and learning counts
// checked on true values (cell x factor) against plain formulas, the CPT row operations,
// the yes/no tests, and the refusals that leave a potential untouched.
#include "NetModel/Potential.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "support/EnvFixture.h"
#include "support/PotentialCells.h"
#include "support/TableNodes.h"

namespace {

// A node list sets the shape of a table: its size is the product of the state counts, and the last
// node varies fastest. With 2 and 3 states there are six cells, and the states {1, 2} mean cell 1
// x 3 + 2 = 5.
class PotentialCells : public EnvFixture {
  protected:
    // The true value of a cell; markers stand for themselves.
    static double truevalue(const Potential& pot, int i) {
        const float c = pot.table[i];
        return c == UNDEF_FLT || c == IMPOSS_FLT ? c : c * pot.factor;
    }
    // Returns an empty string when nothing was reported, so a search in it finds nothing and the
    // test fails normally.
    std::string lasterrortext() const {
        auto calls = CallsOf(DisplayKind_fc::InternalError);
        return calls.empty() ? "" : calls.back().text;
    }
    // Supplies the nodes and the lists that tests hold by reference. As a fixture member it
    // outlives the potentials declared in a test body.
    TableNodes nodes;
};

// ---- Fills and totals ----

TEST_F(PotentialCells, FillPotKeepsTinyTrueValuesThroughTheFactor) {
    // A tiny value would be lost if stored as it is, so the cell keeps 0.1 and the factor takes
    // the rest: 1e-12 is 0.1 x 1e-11. The sign stays with the cell and the factor stays positive.
    struct Case {
        float v;
        std::vector<float> cells;
        double factor;
    } cases[] = {
        {0.3f, std::vector<float>(10, 0.3f), 1.0},
        {1e-12f, std::vector<float>(10, 0.1f), 1e-11},
        {-1e-12f, std::vector<float>(10, -0.1f), 1e-11},
        {UNDEF_FLT, std::vector<float>(10, UNDEF_FLT), 1.0},
        {0.0f, std::vector<float>(10, 0.0f), 1.0},
    };
    bndlist& list = nodes.List({nodes.Discrete(2), nodes.Discrete(5)});
    for (const Case& c : cases) {
        Potential pot;
        // Starting from 7 with factor 4 shows whether the fill replaces the old factor as well as
        // the old cells.
        FillCells(pot, list, std::vector<float>(10, 7.0f), 4.0);
        pot.FillPot(c.v);
        EXPECT_EQ(CellsOf(pot), c.cells) << c.v;
        // The tolerance scales with the expected factor; a fixed 1e-6 would accept nearly anything
        // in place of 1e-11.
        EXPECT_NEAR(pot.factor, c.factor, 1e-6 * c.factor) << c.v;
        if (c.v != UNDEF_FLT) {
            EXPECT_NEAR(truevalue(pot, 3), c.v, 1e-6 * std::fabs(c.v));
        }
    }
}

TEST_F(PotentialCells, ZeroUndefCells) {
    bndlist& list = nodes.List({nodes.Discrete(4)});
    Potential pot;
    FillCells(pot, list, {UNDEF_FLT, 0.5f, IMPOSS_FLT, UNDEF_FLT});
    pot.ZeroUndefCells();
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{0, 0.5f, IMPOSS_FLT, 0}));

    Potential notable;
    // This potential has its nodes but no table yet. Zeroing the undefined cells creates the
    // table, as if all its cells had been undefined.
    notable.InitPotOverNodes(list);
    notable.ZeroUndefCells();
    ASSERT_TRUE(notable.IsAllocated());
    EXPECT_EQ(CellsOf(notable), std::vector<float>(4, 0.0f));
}

TEST_F(PotentialCells, FillFromFuncStatesMakesADeterministicCpt) {
    bndlist& list = nodes.List({nodes.Discrete(4), nodes.Discrete(3)});
    // One entry per row of three cells: state 2 puts the 1 in the third cell, an impossible state
    // gives a row of zeros, and an undefined state gives an undefined row. The last entry, 3, is
    // outside the states 0 to 2 and is treated as undefined.
    const intstate states[] = {2, IMPOSS_STATE, UNDEF_STATE, 3};
    const std::vector<float> expected = {0, 0, 1,  0, 0, 0,  UNDEF_FLT, UNDEF_FLT, UNDEF_FLT,
                                         UNDEF_FLT, UNDEF_FLT, UNDEF_FLT};
    Potential fresh;
    fresh.InitPotOverNodes(list);
    fresh.FillFromFuncStates(states);
    ASSERT_TRUE(fresh.IsAllocated());
    EXPECT_EQ(CellsOf(fresh), expected);

    // An existing table's factor would otherwise scale the 1s.
    Potential scaled;
    FillCells(scaled, list, std::vector<float>(12, 0.5f), 8.0);
    scaled.FillFromFuncStates(states);
    EXPECT_EQ(CellsOf(scaled), expected);
    EXPECT_EQ(scaled.factor, 1.0);
}

TEST_F(PotentialCells, TotalIsFormedInDoubleAndMinimumIsStored) {
    bndlist& list = nodes.List({nodes.Discrete(3)});
    Potential pot;
    // The two large cells add up to 6e38, beyond the largest float of about 3.4e38, so a sum kept
    // in float would become infinite.
    FillCells(pot, list, {3e38f, 3e38f, 0.5f}, 2.0);
    EXPECT_DOUBLE_EQ(pot.PotTotal(), (2.0 * 3e38f + 0.5) * 2.0);
    // The minimum is the stored cell without the factor: 0.5 here, though its true value is 1.0.
    EXPECT_EQ(pot.MinPotCell(), 0.5f);

    FillCells(pot, list, {0.25f, UNDEF_FLT, 1.0f}, 4.0);
    EXPECT_DOUBLE_EQ(pot.PotTotal(), (0.25 + double(UNDEF_FLT) + 1.0) * 4.0);  // markers count
    // A marker takes part in the minimum as well. Here it is lower than the ordinary cells and so
    // becomes the result.
    EXPECT_EQ(pot.MinPotCell(), UNDEF_FLT);
}

// Long tables pass their blocks of zeros by a test each: the total is still the one adding
// every cell in order in extended precision, bit for bit, where cells of +-2^40 among small
// ones would show any other order, and a table of zeros of either sign totals +0.
TEST_F(PotentialCells, TotalPassesZerosAndKeepsTheOrder) {
    // 101 is not a multiple of 16 or of 4, so some cells remain after the last full block and must
    // still be added.
    bndlist& list = nodes.List({nodes.Discrete(101)});
    std::mt19937 rng(7);
    // Comparing bit patterns tells +0 from -0, which == treats as equal, and shows a difference in
    // the very last bit.
    const auto bits = [](double x) {
        uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<float> cells(101);
        for (size_t i = 0; i < cells.size(); ++i) {
            // Zeros come in runs of 16 cells, two runs out of three. The trial number shifts the
            // pattern: in trial 1 cells 0 to 31 are zeros and 32 to 47 are not, so each run is
            // sometimes zero and sometimes filled.
            const bool zerorun = (i / 16 + static_cast<size_t>(trial)) % 3 != 0;
            const float sign = rng() % 2 ? -1.0f : 1.0f;
            if (zerorun)
                cells[i] = sign * 0.0f;
            else
                cells[i] = sign * (rng() % 4 == 0 ? std::ldexp(1.0f, 40)
                                                      : std::ldexp(1.0f + static_cast<float>(rng() % 1000) / 1000.0f,
                                                                   static_cast<int>(rng() % 40) - 30));
        }
        // With nothing but -0 in the table the total must still be +0, because a sum that starts
        // from +0 stays +0 when -0 is added.
        if (trial == 0) std::fill(cells.begin(), cells.end(), -0.0f);
        Potential pot;
        FillCells(pot, list, cells, 0.5);
        long double inorder = 0;
        for (const float cell : cells) inorder += cell;
        // The sum is rounded to double once, before the factor is applied. Multiplying by 0.5 is
        // exact here, so it brings no further rounding into the comparison.
        const double expected = static_cast<double>(inorder) * 0.5;
        EXPECT_EQ(bits(pot.PotTotal()), bits(expected)) << "trial " << trial;
    }
}

// ---- Adding and changing values, on true values ----

// Cells with both markers and a stray negative, which the operations below leave alone.
const std::vector<float> MIXED = {0.0f, 0.1f, 0.25f, 0.5f, UNDEF_FLT, IMPOSS_FLT, -0.125f, 1.0f};
// Powers of two, so multiplying or dividing by a factor adds no rounding of its own and the
// tolerances can stay tight.
const double FACTORS[] = {1.0, 2.0, 0.25};

TEST_F(PotentialCells, AddToPotAddsToNonNegativeTrueValues) {
    bndlist& list = nodes.List({nodes.Discrete(2), nodes.Discrete(4)});
    for (double factor : FACTORS) {
        for (double x : {0.3, -0.05, -0.2}) {
            Potential pot;
            FillCells(pot, list, MIXED, factor);
            pot.AddToPot(x);
            for (int i = 0; i < pot.size; ++i) {
                double expected = MIXED[i];
                if (MIXED[i] >= 0) {
                    const double t = MIXED[i] * factor + x;
                    // The cut-off applies to the stored value, not the true one, and it also
                    // catches negative results. With factor 0.25 and x = -0.05, the cell 0.1 would
                    // come to 0.025 - 0.05 = -0.025 and becomes 0, while 0.25 comes to 0.0125,
                    // stored as 0.05, and is kept.
                    expected = t / factor < 2e-6 ? 0.0 : t;
                } else if (MIXED[i] != UNDEF_FLT && MIXED[i] != IMPOSS_FLT) {
                    // The stray negative gets nothing added; only the factor turns it into its
                    // true value.
                    expected = MIXED[i] * factor;
                }
                EXPECT_NEAR(truevalue(pot, i), expected, 1e-6) << factor << " " << x << " " << i;
            }
            // The factor stays as it was, so the addition has to be made in stored units, as x /
            // factor.
            EXPECT_EQ(pot.factor, factor);
        }
    }
}

// Unlike AddToPot, this adds to negative cells too and does not cut off negative results: a cell
// of 0 ends at -0.1 x factor. Only the two markers are skipped.
TEST_F(PotentialCells, AddToDefinedCellsCancelsToZeroAndSkipsMarkers) {
    bndlist& list = nodes.List({nodes.Discrete(2), nodes.Discrete(4)});
    for (double factor : FACTORS) {
        Potential pot;
        FillCells(pot, list, MIXED, factor);
        // Brings the cell 0.1f to about 1.5e-9, which is cancellation and becomes 0.
        const double x = -0.1 * factor;
        pot.AddToDefinedCells(x);
        for (int i = 0; i < pot.size; ++i) {
            if (MIXED[i] == UNDEF_FLT || MIXED[i] == IMPOSS_FLT) {
                EXPECT_EQ(pot.table[i], MIXED[i]);
            } else {
                EXPECT_NEAR(truevalue(pot, i), MIXED[i] * factor + x, 1e-6) << factor << " " << i;
            }
        }
        // Compared exactly, because the tolerance used in the loop would also accept the leftover
        // of 1.5e-9.
        EXPECT_EQ(pot.table[1], 0.0f) << factor;
    }
    // A huge constant must not turn the impossible marker into a number.
    Potential pot;
    FillCells(pot, list, MIXED);
    pot.AddToDefinedCells(1e37);
    EXPECT_EQ(pot.table[5], IMPOSS_FLT);
}

// The mapping acts on true values: with factor 2 the cell 0.25 stands for 0.5 and must become 3 x
// 0.5 + 0.5 = 2.0. Markers and the stray negative keep their stored value.
TEST_F(PotentialCells, LinearPotMapsNonNegativeTrueValues) {
    bndlist& list = nodes.List({nodes.Discrete(2), nodes.Discrete(4)});
    for (double factor : FACTORS) {
        Potential pot;
        FillCells(pot, list, MIXED, factor);
        pot.LinearPot(3.0, 0.5);
        for (int i = 0; i < pot.size; ++i) {
            if (MIXED[i] >= 0)
                EXPECT_NEAR(truevalue(pot, i), 3.0 * MIXED[i] * factor + 0.5, 1e-6) << factor;
            else
                EXPECT_EQ(pot.table[i], MIXED[i]);
        }
    }
}

TEST_F(PotentialCells, AddCountRefusesToGoBelowZero) {
    // The amount is a true count and is divided by the factor before it is added: with factor
    // 0.25, adding 0.25 raises the stored cell by 1. A stored result just below zero counts as
    // rounding, so -0.5000015 on 0.5 leaves 0, but -0.50001 is refused and the cell keeps its
    // value.
    struct Case {
        float cell;
        double factor;
        double amount;
        int result;
        float after;  // stored
    } cases[] = {
        {0.5f, 1.0, 1.5, 0, 2.0f},
        {0.5f, 1.0, -1.0, COUNT_BELOW_ZERO, 0.5f},
        {0.5f, 1.0, -0.5000015, 0, 0.0f},
        {0.5f, 1.0, -0.50001, COUNT_BELOW_ZERO, 0.5f},
        {0.5f, 2.0, -1.0, 0, 0.0f},       // true value 1.0
        {0.5f, 2.0, -1.5, COUNT_BELOW_ZERO, 0.5f},
        {0.5f, 0.25, 0.25, 0, 1.5f},
    };
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(3);
    bndlist& list = nodes.List({a, b});
    const intstate states[] = {1, 2};
    for (const Case& c : cases) {
        Potential pot;
        FillCells(pot, list, std::vector<float>(6, 0.0f), c.factor);
        // The states {1, 2} select this cell: 1 x 3 + 2 = 5.
        pot.table[5] = c.cell;
        float old = -1;
        float* cell = nullptr;
        EXPECT_EQ(pot.AddCount(states, c.amount, &old, &cell), c.result) << c.amount;
        EXPECT_FLOAT_EQ(pot.table[5], c.after) << c.amount;
        // The old value and the cell's address are handed back even when the count is refused. The
        // old value is the stored one, so with factor 2 it is 0.5 and not 1.0.
        EXPECT_EQ(old, c.cell);
        EXPECT_EQ(cell, pot.table + 5);
        EXPECT_EQ(pot.factor, c.factor);
    }
}

TEST_F(PotentialCells, AddCountFindsTheCellOfEveryConfiguration) {
    bndlist& list = nodes.List({nodes.Discrete(2), nodes.Discrete(3), nodes.Discrete(2)});
    Potential pot;
    FillCells(pot, list, std::vector<float>(12, 0.0f));
    ForEachConfig(list, [&](const std::vector<int>& states, int index) {
        // Each configuration adds a different amount, so a count that lands in the wrong cell
        // shows up in the check below. Both output pointers may be null.
        EXPECT_EQ(pot.AddCount(states.data(), index + 1, nullptr, nullptr), 0);
    });
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(pot.table[i], i + 1.0f);
    EXPECT_EQ(pot.AddCountAt(4, 2.0, nullptr, nullptr), 0);
    // Cell 4 already held 5 from the loop, and 2 more make 7.
    EXPECT_EQ(pot.table[4], 7.0f);
}

TEST_F(PotentialCells, ScaleAndMultiplyRowsIntoAnotherTable) {
    bndlist& list = nodes.List({nodes.Discrete(2), nodes.Discrete(3)});
    Potential pot, out;
    FillCells(pot, list, {0.5f, UNDEF_FLT, 1.0f, 0.25f, -0.5f, 2.0f}, 4.0);
    FillCells(out, list, std::vector<float>(6, 9.0f));
    pot.ScalePotInto(10.0, out);
    // Each non-negative cell is multiplied by 10 on its way to the other table. The undefined and
    // the negative cell are skipped, so the 9 that was there remains. The source's factor goes
    // along, since the copied cells are still in its stored units.
    EXPECT_EQ(CellsOf(out), (std::vector<float>{5.0f, 9.0f, 10.0f, 2.5f, 9.0f, 20.0f}));
    EXPECT_EQ(out.factor, 4.0);

    FillCells(out, list, std::vector<float>(6, 9.0f));
    const float perrow[] = {2.0f, 3.0f};
    pot.MultiplyRowsInto(perrow, out, 3);
    // Each row has its own multiplier, and the last argument is the row length: 0.25 x 3 = 0.75
    // and 2 x 3 = 6 in the second row. Skipped cells again keep the 9 of the fresh fill.
    EXPECT_EQ(CellsOf(out), (std::vector<float>{1.0f, 9.0f, 2.0f, 0.75f, 9.0f, 6.0f}));
    EXPECT_EQ(out.factor, 4.0);
}

// ---- Row operations ----

TEST_F(PotentialCells, CompletePotRowsSharesWhatIsLeft) {
    bndlist& list = nodes.List({nodes.Discrete(3), nodes.Discrete(3)});
    Potential pot;
    // With no table yet, the call creates one and treats its cells as undefined, so each row is
    // shared out evenly.
    pot.InitPotOverNodes(list);
    pot.CompletePotRows();
    ASSERT_TRUE(pot.IsAllocated());
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(truevalue(pot, i), 1.0f / 3) << i;

    // Stored with factor 2, so the first row's defined true value is 0.2 and the second's 1.2.
    FillCells(pot, list, {0.1f, UNDEF_FLT, UNDEF_FLT, 0.35f, 0.25f, UNDEF_FLT, 0.1f, 0.2f, 0.2f}, 2.0);
    // The first row has 1 - 0.2 = 0.8 left for two undefined cells, 0.4 each. The second already
    // exceeds 1, so nothing is left and its undefined cell becomes 0, while 0.7 and 0.5 are not
    // scaled down. The third is complete and only has the factor worked into its cells.
    pot.CompletePotRows();
    EXPECT_EQ(pot.factor, 1.0);
    const std::vector<float> expected = {0.2f, 0.4f, 0.4f, 0.7f, 0.5f, 0.0f, 0.2f, 0.4f, 0.4f};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(pot.table[i], expected[i]) << i;
}

TEST_F(PotentialCells, RandomizePotRowsDrawsProbabilityVectors) {
    bndlist& list = nodes.List({nodes.Discrete(4), nodes.Discrete(3)});
    auto draw = [&](Potential& pot) {
        FillCells(pot, list, std::vector<float>(12, 5.0f), 3.0);
        rand01_ut();  // makes the process-wide generator when there is none yet
        // Both draws start from the same seed, so the two tables must agree cell for cell. A row
        // operation that used another source of randomness would break this.
        seedrandgen_ut(12345, globalrandgen_ut);
        pot.RandomizePotRows();
    };
    Potential first, second;
    draw(first);
    draw(second);
    EXPECT_EQ(CellsOf(first), CellsOf(second));
    EXPECT_EQ(first.factor, 1.0);
    for (int r = 0; r < 4; ++r) {
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            // A probability row needs both properties: no negative cell, and a sum of 1 within
            // float rounding.
            EXPECT_GE(first.table[3 * r + i], 0.0f);
            sum += first.table[3 * r + i];
        }
        EXPECT_NEAR(sum, 1.0, 1e-6) << r;
    }
}

TEST_F(PotentialCells, NormalizeRowsWithSums) {
    bndlist& list = nodes.List({nodes.Discrete(3), nodes.Discrete(2)});
    Potential pot;
    FillCells(pot, list, {0.5f, 1.5f, UNDEF_FLT, 0.5f, 0, 0}, 2.0);
    float sums[3] = {-1, -1, -1};
    // The second argument is the row length, and the sums array needs one entry per row. Sums are
    // true values: the first row gives (0.5 + 1.5) x 2 = 4, and its cells become 0.25 and 0.75. An
    // undefined cell neither counts nor changes, and a row that sums to 0 is left alone instead of
    // being divided.
    pot.NormalizeRowsWithSums(sums, 2);
    EXPECT_EQ(pot.factor, 1.0);
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{0.25f, 0.75f, UNDEF_FLT, 1.0f, 0, 0}));
    EXPECT_EQ(sums[0], 4.0f);
    EXPECT_EQ(sums[1], 1.0f);
    EXPECT_EQ(sums[2], 0.0f);
}

TEST_F(PotentialCells, NormalizeRowsWithSumsOnAStrayNegative) {
    bndlist& list = nodes.List({nodes.Discrete(2)});
    ExpectInternalErrors(2);
    // The answers are used in order, one per report: the first call goes on after its report and
    // the second gives up on the row.
    ScriptAnswers({DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Skip});
    Potential pot;
    FillCells(pot, list, {-1.0f, 3.0f});
    float sum = 0;
    pot.NormalizeRowsWithSums(&sum, 2);  // skipped: 3 is the sum
    // The negative cell is left out of the sum but is still divided by it, which gives -1/3.
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{-1.0f / 3, 1.0f}));
    EXPECT_EQ(sum, 3.0f);
    EXPECT_NE(lasterrortext().find("PotentialCells-"), std::string::npos);

    FillCells(pot, list, {-1.0f, 3.0f});
    pot.NormalizeRowsWithSums(&sum, 2);  // bailed out: the row stays
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{-1.0f, 3.0f}));
    // The sum reported for a row that was not divided is 1, which agrees with its unchanged cells.
    EXPECT_EQ(sum, 1.0f);
}

TEST_F(PotentialCells, NormalizePot) {
    bndlist& list = nodes.List({nodes.Discrete(2), nodes.Discrete(2)});
    Potential pot;
    // The whole table is scaled to a total of 1, not each row. The stored cells add up to 2, so
    // 0.5 becomes 0.25, and the factor of 2 cancels out and ends as 1.
    FillCells(pot, list, {0.5f, 1.0f, 0.25f, 0.25f}, 2.0);
    pot.NormalizePot();
    EXPECT_EQ(pot.factor, 1.0);
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{0.25f, 0.5f, 0.125f, 0.125f}));

    // A total of 0 must not be divided by, so the table stays all zeros.
    FillCells(pot, list, {0, 0, 0, 0});
    pot.NormalizePot();
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{0, 0, 0, 0}));

    // The markers neither count nor change.
    FillCells(pot, list, {3.0f, UNDEF_FLT, 1.0f, IMPOSS_FLT});
    pot.NormalizePot();
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{0.75f, UNDEF_FLT, 0.25f, IMPOSS_FLT}));
}

TEST_F(PotentialCells, ZeroIncompleteRows) {
    // A row whose sum falls short of 1 is set to zeros, and the result is true only if that
    // happened to every row. A row with an undefined cell counts as incomplete even when another
    // cell is 1. The last case sums to 0.999999, close enough to 1 to be kept unchanged.
    struct Case {
        std::vector<float> before;
        std::vector<float> after;
        bool allincomplete;
    } cases[] = {
        {{0.5f, 0.5f, 0.2f, 0.3f}, {0.5f, 0.5f, 0, 0}, false},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, true},
        {{0.1f, 0.2f, 0, 0}, {0, 0, 0, 0}, true},
        {{1.5f, 0, UNDEF_FLT, 1.0f}, {1.0f, 0, 0, 0}, false},  // clamped after summing
        {{0.4999995f, 0.4999995f, 0.5f, 0.5f}, {0.4999995f, 0.4999995f, 0.5f, 0.5f}, false},
    };
    bndlist& list = nodes.List({nodes.Discrete(2), nodes.Discrete(2)});
    for (const Case& c : cases) {
        Potential pot;
        FillCells(pot, list, c.before);
        EXPECT_EQ(pot.ZeroIncompleteRows(), c.allincomplete) << c.before[0];
        EXPECT_EQ(CellsOf(pot), c.after) << c.before[0];
    }
    Potential scaled;
    // Rows are judged on true values: the first has (0.25 + 0.25) x 2 = 1 and stays, the second
    // reaches only 0.4. The kept cells come back with the factor worked in.
    FillCells(scaled, list, {0.25f, 0.25f, 0.1f, 0.1f}, 2.0);
    EXPECT_FALSE(scaled.ZeroIncompleteRows());
    EXPECT_EQ(CellsOf(scaled), (std::vector<float>{0.5f, 0.5f, 0, 0}));
}

// ---- Tests ----

TEST_F(PotentialCells, SamePotTable) {
    bndlist& list = nodes.List({nodes.Discrete(2)});
    Potential a, b, c, none1, none2;
    FillCells(a, list, {0.5f, 0.25f});
    FillCells(b, list, {0.5f, 0.25f});
    FillCells(c, list, {0.5f, 0.125f});
    none1.InitPotOverNodes(list);
    none2.InitPotOverNodes(list);
    // Two missing tables count as the same, but a missing one never equals a present one,
    // whichever side it is on.
    EXPECT_TRUE(none1.SamePotTable(none2));
    EXPECT_FALSE(a.SamePotTable(none1));
    EXPECT_FALSE(none1.SamePotTable(a));
    EXPECT_TRUE(a.SamePotTable(b));
    EXPECT_FALSE(a.SamePotTable(c));
    Potential longer;
    // The first two cells agree with a, so only the size can tell these tables apart.
    FillCells(longer, nodes.List({nodes.Discrete(3)}), {0.5f, 0.25f, 0});
    EXPECT_FALSE(a.SamePotTable(longer));
}

TEST_F(PotentialCells, CellTests) {
    // The near-one test looks at true values: 0.5 x 2 passes and 1 x 2 does not. IsZeroOneTable
    // accepts both, so it does not insist on a true value of 1; its tolerance lets 0.999998 pass
    // beside 1 but not 0.99999. One undefined cell makes all five answers false.
    struct Case {
        std::vector<float> cells;
        double factor;
        bool defined, zero, nearone, zeroone, haszero;
    } cases[] = {
        {{1, 1, 1}, 1.0, true, false, true, true, false},
        {{1, 1, 1}, 2.0, true, false, false, true, false},
        {{0.5f, 0.5f, 0.5f}, 2.0, true, false, true, true, false},
        {{0, 0, 0}, 1.0, true, true, false, true, true},
        {{0, 1, 0.999998f}, 1.0, true, false, false, true, true},
        {{0, 1, 0.99999f}, 1.0, true, false, false, false, true},
        {{1, UNDEF_FLT, 1}, 1.0, false, false, false, false, false},
    };
    bndlist& list = nodes.List({nodes.Discrete(3)});
    for (const Case& c : cases) {
        Potential pot;
        FillCells(pot, list, c.cells, c.factor);
        const std::string label = std::to_string(c.cells[2]) + " x " + std::to_string(c.factor);
        EXPECT_EQ(pot.AllCellsDefined(nullptr), c.defined) << label;
        EXPECT_EQ(pot.AllCellsZero(), c.zero) << label;
        EXPECT_EQ(pot.AllCellsNearOne(1e-6), c.nearone) << label;
        EXPECT_EQ(pot.IsZeroOneTable(), c.zeroone) << label;
        EXPECT_EQ(pot.HasZeroCell(), c.haszero) << label;
    }
    Potential pot;
    FillCells(pot, list, {0, UNDEF_FLT, UNDEF_FLT});
    int64_t index = -1;
    EXPECT_FALSE(pot.AllCellsDefined(&index));
    // With two undefined cells, the index handed back is that of the first.
    EXPECT_EQ(index, 1);
    // Long tables are passed a block at a time, four cells a test: the first mark is still
    // the one found, in whichever of the four it stands, and a table without one passes.
    bndlist& longlist = nodes.List({nodes.Discrete(200)});
    Potential unmarked;
    FillCells(unmarked, longlist, std::vector<float>(200, 0.005f));
    EXPECT_TRUE(unmarked.AllCellsDefined(nullptr));
    // The positions cover the first and last cell, both sides of the step from 63 to 64, and all
    // four places within a group of four: 0, 97, 130 and 63 leave remainders 0, 1, 2 and 3.
    for (const int mark : {0, 63, 64, 97, 130, 199}) {
        std::vector<float> cells(200, 0.005f);
        cells[static_cast<size_t>(mark)] = UNDEF_FLT;
        // A second mark right behind the first catches a search that reports the wrong one of two
        // neighbours. Cell 199 has no neighbour to mark.
        if (mark < 199) cells[static_cast<size_t>(mark) + 1] = UNDEF_FLT;
        Potential marked;
        FillCells(marked, longlist, cells);
        index = -1;
        EXPECT_FALSE(marked.AllCellsDefined(&index)) << mark;
        EXPECT_EQ(index, mark);
    }

    Potential notable;
    notable.InitPotOverNodes(list);
    // Without a table every test answers no, so a no from one of them does not prove the opposite:
    // here HasZeroCell and AllCellsDefined are both false.
    EXPECT_FALSE(notable.AllCellsDefined(nullptr));
    EXPECT_FALSE(notable.AllCellsZero());
    EXPECT_FALSE(notable.AllCellsNearOne(1.0));
    EXPECT_FALSE(notable.IsZeroOneTable());
    EXPECT_FALSE(notable.HasZeroCell());
}

// ---- Refusals ----

// Going on after these reports would write through a missing table or out of range, so
// the potential is left untouched even when the answer is to proceed.
TEST_F(PotentialCells, RefusedOperationsTouchNothing) {
    bnode* a = nodes.Discrete(2);
    bndlist& list = nodes.List({a, nodes.Discrete(2)});
    Potential notable;
    notable.InitPotOverNodes(list);
    Potential pot;
    FillCells(pot, list, {1, 2, 3, 4});
    Potential other;
    FillCells(other, list, {5, 6, 7, 8});

    // Eight refusals come from the potential without a table and four from the one with a table.
    // Each uses up one scripted answer, so a new call here needs both the count and the script
    // extended.
    const int refusals = 12;
    ExpectInternalErrors(refusals);
    ScriptAnswers({DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed,
                   DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed,
                   DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed,
                   DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed});
    const intstate states[] = {0, 1};
    // The first node has states 0 and 1, so 2 is out of range; it would lead to cell 2 x 2 + 0 =
    // 4, just past the end.
    const intstate outside[] = {2, 0};
    float old = 7;
    notable.FillPot(1);
    EXPECT_EQ(notable.PotTotal(), 0.0);
    notable.AddToPot(1);
    notable.AddToDefinedCells(1);
    notable.LinearPot(2, 1);
    // The result is 0, the same as for a count that was added, so only the report shows the
    // refusal.
    EXPECT_EQ(notable.AddCount(states, 1, &old, nullptr), 0);
    EXPECT_EQ(notable.AddCountAt(0, 1, &old, nullptr), 0);
    notable.RandomizePotRows();
    // These operations do not create a missing table, unlike ZeroUndefCells and CompletePotRows.
    EXPECT_FALSE(notable.IsAllocated());
    // The old value is not written either, unlike a refusal for going below zero, which does hand
    // it back.
    EXPECT_EQ(old, 7.0f);

    EXPECT_EQ(pot.AddCount(outside, 1, nullptr, nullptr), 0);
    // The valid indexes are 0 to 3, so 4 and -1 test the first bad index at each end.
    EXPECT_EQ(pot.AddCountAt(4, 1, nullptr, nullptr), 0);
    EXPECT_EQ(pot.AddCountAt(-1, 1, nullptr, nullptr), 0);
    pot.ScalePotInto(UNDEF_DBL, other);
    EXPECT_EQ(CellsOf(pot), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(CellsOf(other), (std::vector<float>{5, 6, 7, 8}));
    // The report quotes the condition that failed, which ties the last refusal to the undefined
    // scale.
    EXPECT_NE(lasterrortext().find("ncases != UNDEF_DBL"), std::string::npos);
}

}  // namespace
