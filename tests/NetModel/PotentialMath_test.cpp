// Potential arithmetic against brute force: every cell of a result is checked against the
// true values (cell x factor) of the operands at the same configuration, with nodes the
// result lacks taken at their current state. Lists the same, reordered, overlapping and
// disjoint, and factors other than 1; then the scalar, sampling and node-removal cases.
#include "NetModel/Potential.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "support/EnvFixture.h"
#include "support/TableNodes.h"

namespace {

using Config = std::map<const bnode*, int>;

bool ismarker(double value) {
    return value == UNDEF_FLT || value == IMPOSS_FLT;
}

class PotentialMath : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        named = {{'A', nodes.Discrete(2)},
                 {'B', nodes.Discrete(3)},
                 {'C', nodes.Discrete(2)},
                 {'D', nodes.Discrete(2)}};
        for (auto& [name, node] : named)
            node->state39 = 1;  // the slice taken of nodes a result lacks
    }

    const bndlist& list(const std::string& names) {
        std::vector<bnode*> members;
        for (char name : names)
            members.push_back(named.at(name));
        return nodes.List(members);
    }

    // An owning potential over the named nodes with varied positive cells.
    void make(Potential& pot, const std::string& names, double factor, int seed) {
        pot.FreePot();
        pot.InitPotOverNodes(list(names));
        ASSERT_EQ(pot.MakeFullTable(), nullptr);
        for (int i = 0; i < pot.size; ++i)
            pot.table[i] = 0.1f + static_cast<float>((i * 7 + seed * 3) % 11) / 10;
        pot.factor = factor;
    }

    // The true value of pot at a configuration; its nodes not in it are at their state39.
    static double truth(const Potential& pot, const Config& config) {
        std::vector<intstate> states;
        for (int i = 0; i < pot.nodes.num(); ++i) {
            auto it = config.find(pot.nodes[i]);
            states.push_back(it != config.end() ? it->second : pot.nodes[i]->state39);
        }
        const float cell = pot.table[pot.PotConfigIndex(states.data())];
        return ismarker(cell) ? cell : cell * pot.factor;
    }

    // The expected true value of every cell of `result`, from the operands before the call.
    std::vector<double> expect(const Potential& result,
                               const std::function<double(const Config&)>& value) {
        std::vector<double> expected;
        ForEachConfig(result.nodes, [&](const std::vector<int>& states, int) {
            Config config;
            for (int i = 0; i < result.nodes.num(); ++i)
                config[result.nodes[i]] = states[i];
            expected.push_back(value(config));
        });
        return expected;
    }

    static void check(const Potential& result, const std::vector<double>& expected,
                      const std::string& label) {
        ASSERT_EQ(static_cast<size_t>(result.size), expected.size()) << label;
        for (int i = 0; i < result.size; ++i) {
            const float cell = result.table[i];
            if (ismarker(expected[i])) {
                EXPECT_EQ(cell, static_cast<float>(expected[i])) << label << " cell " << i;
            } else {
                ASSERT_FALSE(ismarker(cell)) << label << " cell " << i;
                EXPECT_NEAR(cell * result.factor, expected[i], 1e-5 * std::fabs(expected[i]) + 1e-12)
                    << label << " cell " << i;
            }
        }
    }

    std::string lasterrortext() const {
        auto calls = CallsOf(DisplayKind_fc::InternalError);
        return calls.empty() ? "" : calls.back().text;
    }

    TableNodes nodes;
    std::map<char, bnode*> named;
};

double quotient(double a, double b) {
    if (b == 0) return 0;
    if (a == IMPOSS_FLT || b == IMPOSS_FLT) return IMPOSS_FLT;
    return a / b;
}

// Lists of the receiving potential and of the other operand.
struct ListPair {
    const char* self;
    const char* other;
};

const ListPair LIST_PAIRS[] = {
    {"ABC", "ABC"},  // the same list
    {"ABC", "CA"},   // a reordered part: B repeats
    {"AB", "BD"},    // D is taken at its current state
    {"AB", "D"},     // disjoint
    {"AC", "CBAD"},  // every other node of the operand taken at its state
};

TEST_F(PotentialMath, MultiplyDivideAndAddOverAlignedLists) {
    for (const ListPair& lists : LIST_PAIRS) {
        const std::string label = std::string(lists.self) + " by " + lists.other;
        Potential self, other;
        make(self, lists.self, 3.0, 1);
        make(other, lists.other, 0.25, 2);
        self.table[0] = 0;

        auto product = expect(self, [&](const Config& c) { return truth(self, c) * truth(other, c); });
        self.MultiplyPot(other);
        check(self, product, "multiply " + label);

        make(self, lists.self, 3.0, 1);
        auto sum = expect(self, [&](const Config& c) { return truth(self, c) + truth(other, c); });
        self.AddPot(other);
        check(self, sum, "add " + label);

        // Zero divisors, and impossible cells on either side.
        make(self, lists.self, 3.0, 1);
        other.table[0] = 0;
        other.table[other.size - 1] = IMPOSS_FLT;
        self.table[1] = IMPOSS_FLT;
        auto ratio = expect(self, [&](const Config& c) { return quotient(truth(self, c), truth(other, c)); });
        self.DividePot(other);
        check(self, ratio, "divide " + label);
    }
}

struct Triple {
    const char* self;
    const char* first;
    const char* second;
};

TEST_F(PotentialMath, ProductAndQuotientIntoAThirdPotential) {
    const Triple cases[] = {
        {"ABC", "ABC", "ABC"},  // cell by cell
        {"ABC", "ABC", "CA"},   // the first operand's list
        {"ABC", "BD", "ABC"},   // the second operand's list (product only)
        {"ABC", "CB", "AD"},    // neither
    };
    for (const Triple& lists : cases) {
        const std::string label = std::string(lists.self) + " = " + lists.first + " op " + lists.second;
        Potential self, first, second;
        make(self, lists.self, 1.0, 0);
        make(first, lists.first, 2.0, 3);
        make(second, lists.second, 0.5, 4);

        auto product = expect(self, [&](const Config& c) { return truth(first, c) * truth(second, c); });
        self.PotProduct(first, second);
        check(self, product, "product " + label);

        second.table[1] = 0;
        first.table[0] = IMPOSS_FLT;
        auto ratio =
            expect(self, [&](const Config& c) { return quotient(truth(first, c), truth(second, c)); });
        self.PotQuotient(first, second);
        check(self, ratio, "quotient " + label);
    }
}

TEST_F(PotentialMath, QuotientOfTheSameList) {
    Potential self, first, second;
    make(self, "A", 1.0, 0);
    make(first, "A", 2.0, 0);
    make(second, "A", 4.0, 0);
    first.table[0] = 0, first.table[1] = 0.5f;
    second.table[0] = 0, second.table[1] = 0.25f;
    self.PotQuotient(first, second);
    EXPECT_EQ(self.table[0], 0);
    EXPECT_EQ(self.table[1], 2);
    EXPECT_EQ(self.factor, 0.5);
}

TEST_F(PotentialMath, DifferenceWithTolerance) {
    const Triple cases[] = {{"ABC", "ABC", "ABC"}, {"ABC", "CAB", "ABC"}, {"AB", "BD", "AB"}};
    for (const Triple& lists : cases) {
        const std::string label = std::string(lists.self) + " = " + lists.first + " - " + lists.second;
        Potential self, first, second;
        make(self, lists.self, 1.0, 0);
        make(first, lists.first, 4.0, 5);
        make(second, lists.second, 0.5, 6);
        // At the last configuration the true values differ by 1e-6 of themselves, which the
        // tolerance takes as 0.
        Config last;
        for (int i = 0; i < self.nodes.num(); ++i)
            last[self.nodes[i]] = self.nodes[i]->var.numstates - 1;
        second.table[second.size - 1] =
            static_cast<float>(truth(first, last) / second.factor * (1 + 1e-6));
        const double reltol = 1e-4;
        auto difference = expect(self, [&](const Config& c) {
            const double a = truth(first, c), b = truth(second, c);
            return std::fabs(a - b) < reltol * std::min(std::fabs(a), std::fabs(b)) ? 0.0 : a - b;
        });
        self.PotDifference(first, second, reltol);
        check(self, difference, "difference " + label);
        EXPECT_EQ(self.table[self.size - 1], 0) << label;
    }
}

TEST_F(PotentialMath, SumOutIntoOwnedAndView) {
    Potential source;
    make(source, "ABC", 2.0, 7);
    Potential owned;
    make(owned, "CA", 1.0, 0);
    auto sums = expect(owned, [&](const Config& c) {
        double sum = 0;
        for (int b = 0; b < 3; ++b) {
            Config full = c;
            full[named['B']] = b;
            sum += truth(source, full);
        }
        return sum;
    });
    owned.SumOutPot(source, nullptr);
    EXPECT_EQ(owned.factor, 2.0);
    check(owned, sums, "sum into owned");

    float borrowed[4] = {};
    Potential view;
    view.InitPotView(list("CA"), borrowed);
    view.SumOutPot(source, nullptr);
    EXPECT_EQ(view.factor, 1.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(borrowed[i], sums[static_cast<size_t>(i)], 1e-5) << i;

    // A node the source lacks is written only at its current state.
    Potential sliced;
    make(sliced, "AD", 1.0, 0);
    std::memset(sliced.table, 0, 4 * sizeof(float));
    sliced.SumOutPot(source, nullptr);
    EXPECT_EQ(sliced.table[0], 0);
    EXPECT_EQ(sliced.table[2], 0);
    EXPECT_GT(sliced.table[1], 0);
    EXPECT_GT(sliced.table[3], 0);
}

TEST_F(PotentialMath, MaxOutTakesTheFirstOfTiedMaxima) {
    Potential source;
    make(source, "ABC", 3.0, 8);
    // For A = 1, C = 0 the states of B hold 0.2, 0.7, 0.7.
    for (int b = 0; b < 3; ++b)
        source.table[6 + 2 * b] = b == 0 ? 0.2f : 0.7f;
    Potential maxima;
    make(maxima, "CA", 1.0, 0);
    indextype argmax[4] = {-1, -1, -1, -1};
    std::vector<double> expected;
    std::vector<int> expectedargs;
    ForEachConfig(maxima.nodes, [&](const std::vector<int>& states, int) {
        Config c{{named['C'], states[0]}, {named['A'], states[1]}};
        double best = -1;
        int bestb = -1;
        for (int b = 0; b < 3; ++b) {
            c[named['B']] = b;
            if (truth(source, c) > best) best = truth(source, c), bestb = b;
        }
        expected.push_back(best);
        expectedargs.push_back(bestb);
    });
    maxima.MaxOutPot(source, argmax);
    check(maxima, expected, "max out");
    EXPECT_EQ(maxima.factor, 3.0);
    EXPECT_FLOAT_EQ(maxima.table[1] * 3.0f, 2.1f);  // C = 0, A = 1
    EXPECT_EQ(argmax[1], 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(argmax[i], expectedargs[static_cast<size_t>(i)]) << i;

    Potential notable;
    notable.InitPotOverNodes(list("A"));
    notable.MaxOutPot(source, nullptr);  // nothing to write
    EXPECT_FALSE(notable.IsAllocated());
}

TEST_F(PotentialMath, CopyFromPotReordersAndFillSubTableWritesRows) {
    Potential source, copy;
    make(source, "AB", 5.0, 9);
    make(copy, "BCA", 1.0, 0);
    auto expected = expect(copy, [&](const Config& c) { return truth(source, c); });
    copy.CopyFromPot(source, nullptr);
    EXPECT_EQ(copy.factor, 5.0);
    check(copy, expected, "copy");

    // Rows of C over (A, B): B in every state, A at its current state 1.
    Potential rows;
    make(rows, "ABC", 2.0, 0);
    std::vector<float> before(rows.table, rows.table + rows.size);
    const float row[] = {0.25f, 0.75f};
    rows.FillPotSubTable(list("AB"), row, 2, list("B"));
    EXPECT_EQ(rows.factor, 1.0);
    for (int i = 0; i < 12; ++i) {
        if (i >= 6)
            EXPECT_EQ(rows.table[i], row[i % 2]) << i;
        else
            EXPECT_FLOAT_EQ(rows.table[i], before[static_cast<size_t>(i)] * 2) << i;
    }
}

// ---- Operands without nodes ----

TEST_F(PotentialMath, ScalarOperands) {
    Potential self, scalar;
    make(self, "AB", 4.0, 1);
    make(scalar, "", 2.0, 0);
    std::vector<float> before(self.table, self.table + self.size);

    scalar.table[0] = 0.25f;
    self.MultiplyPot(scalar);
    EXPECT_EQ(self.factor, 2.0);
    self.DividePot(scalar);
    EXPECT_EQ(self.factor, 4.0);

    scalar.table[0] = 0;
    self.DividePot(scalar);  // a zero divisor leaves the cells
    EXPECT_EQ(std::vector<float>(self.table, self.table + self.size), before);
    self.MultiplyPot(scalar);
    EXPECT_EQ(std::vector<float>(self.table, self.table + self.size), std::vector<float>(6, 0.0f));
}

// A marker times the factor is no number: the result is undefined (or impossible), with the
// markers already there kept and the factor left alone.
TEST_F(PotentialMath, MarkerScalarsMakeTheResultUndefined) {
    const float markers[] = {UNDEF_FLT, IMPOSS_FLT};
    for (float marker : markers) {
        for (bool divide : {false, true}) {
            Potential self, scalar;
            make(self, "A", 4.0, 1);
            self.table[1] = IMPOSS_FLT;
            make(scalar, "", 2.0, 0);
            scalar.table[0] = marker;
            if (divide)
                self.DividePot(scalar);
            else
                self.MultiplyPot(scalar);
            EXPECT_EQ(self.table[0], marker) << divide;
            EXPECT_EQ(self.table[1], IMPOSS_FLT) << divide;
            EXPECT_EQ(self.factor, 4.0) << divide;
        }
    }
}

// ---- Sampling ----

TEST_F(PotentialMath, SamplePotConfigAtACumulativeValue) {
    Potential pot;
    make(pot, "B", 2.0, 0);
    pot.table[0] = 0.1f, pot.table[1] = 0.15f, pot.table[2] = 0.25f;  // true 0.2, 0.3, 0.5
    int64_t tableindex = -1;
    EXPECT_EQ(pot.SamplePotConfig(list("B"), 0.5, &tableindex), 1);
    EXPECT_EQ(tableindex, 1);
    EXPECT_EQ(pot.SamplePotConfig(list("B"), 0.1, nullptr), 0);
    EXPECT_EQ(pot.SamplePotConfig(list("B"), 0.51, nullptr), 2);

    // Over B within the row of A's current state 1.
    Potential joint;
    make(joint, "AB", 1.0, 0);
    const float cells[] = {0.5f, 0.5f, 0, 0.1f, 0.1f, 0.3f};
    std::memcpy(joint.table, cells, sizeof cells);
    EXPECT_EQ(joint.SamplePotConfig(list("B"), 0.15, &tableindex), 1);
    EXPECT_EQ(tableindex, 4);

    // Past the total there is no configuration, whatever the answer.
    ExpectInternalErrors(1);
    ScriptAnswers({DisplayAnswer_fc::Proceed});
    tableindex = -7;
    EXPECT_EQ(pot.SamplePotConfig(list("B"), 1.5, &tableindex), -1);
    EXPECT_EQ(tableindex, -7);
    EXPECT_NE(lasterrortext().find("index >= 0"), std::string::npos);
}

// ---- Nodes without effect ----

TEST_F(PotentialMath, RemovesAParentWhoseRowsAreEqual) {
    bnode* p = nodes.Discrete(2);
    bnode* q = nodes.Discrete(2);
    bnode* x = nodes.Discrete(2);
    p->state39 = 1;
    Potential cpt;
    cpt.InitPotOverNodes(nodes.List({p, q, x}));
    ASSERT_EQ(cpt.MakeFullTable(), nullptr);
    const float cells[] = {0.2f, 0.8f, 0.6f, 0.4f, 0.2f, 0.8f, 0.6f, 0.4f};
    std::memcpy(cpt.table, cells, sizeof cells);

    bndlist remaining;
    EXPECT_EQ(cpt.RemoveNodesWithoutEffect(&remaining, true, true), 1);
    ASSERT_EQ(remaining.num(), 2);
    EXPECT_EQ(remaining[0], q);
    EXPECT_EQ(remaining[1], x);
    ASSERT_EQ(cpt.nodes.num(), 2);
    EXPECT_EQ(cpt.nodes[0], q);
    EXPECT_EQ(cpt.size, 4);
    EXPECT_EQ(std::vector<float>(cpt.table, cpt.table + 4), (std::vector<float>{0.2f, 0.8f, 0.6f, 0.4f}));
    EXPECT_EQ(p->state39, 0);

    bndlist untouched;
    EXPECT_EQ(cpt.RemoveNodesWithoutEffect(&untouched, true, false), 0);
    EXPECT_EQ(untouched.num(), 0);
    remaining.freearray();
}

// ---- Refusals ----

TEST_F(PotentialMath, RefusalsChangeNothing) {
    Potential self, other, notable;
    make(self, "AB", 1.0, 1);
    make(other, "BA", 1.0, 2);
    notable.InitPotOverNodes(list("AB"));
    std::vector<float> before(self.table, self.table + self.size);

    ExpectInternalErrors(3);
    self.SubtractPot(other, 0);  // only the same list is supported
    EXPECT_NE(lasterrortext().find("(0)"), std::string::npos);
    self.CopyFromPot(notable, nullptr);
    notable.SumOutPot(self, nullptr);
    EXPECT_EQ(std::vector<float>(self.table, self.table + self.size), before);
}

}  // namespace
