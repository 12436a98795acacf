// Equation to table: the target each kind of equation gets, values checked against hand
// work, interval probabilities from the error function and sampled means within their
// standard errors; empty rows, failures that leave the relation and the history as they
// were, a halt, one undo for a whole command, and the interface's argument checks.
#include "Bn/inference/EqnToTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/api/Setters.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Display.h"
#include "support/EquationNetFixture.h"

namespace {

// Builds small nets of one or two parents and a child with an equation, turns the equation into a
// table, and reads the result straight from the child's relation: functable for states,
// realfunctable for real values, probs for a CPT. Reports are checked by taking Count() before a
// call and passing it to Numbers() afterwards, so only the reports added in between are compared.
// The random generator, the halt setting and the abort state outlive a single test, so SetUp seeds
// the first and TearDown clears the other two.
class EqnToTableTest : public EquationNetFixture {
  protected:
    void SetUp() override {
        EquationNetFixture::SetUp();
        // The generator has to exist before it can be seeded, and the first draw creates it. The
        // fixed seed then makes the sampled tables the same on each run.
        rand01_ut();  // makes the generator
        seedrandgen_ut(11, globalrandgen_ut);
    }
    // A halt or abort left set by one test would carry over into the next, so both are cleared
    // before the base fixture takes its net down.
    void TearDown() override {
        ScriptHalt_fc(0);
        abortstate_ut = 0;
        EquationNetFixture::TearDown();
    }
    // Gives the CPT's cells at their real scale, each stored cell times the table's factor. Marker
    // cells are passed through unscaled, since multiplying them would stop them comparing equal to
    // UNDEF_FLT or IMPOSS_FLT.
    static std::vector<float> Cells(const bnode* node) {
        const Potential& cpt = node->rel.probs;
        std::vector<float> cells;
        for (int i = 0; i < cpt.size; ++i)
            cells.push_back(ismarkerflt(cpt.table[i]) ? cpt.table[i] : float(cpt.table[i] * cpt.factor));
        return cells;
    }
    static bool ismarkerflt(float f) { return f == UNDEF_FLT || f == IMPOSS_FLT; }
    // Lists the numbers of the reports from index `from` to the end of the root group, oldest
    // first; an empty list means nothing was reported since that count was taken.
    std::vector<int32_t> Numbers(int32_t from) const {
        std::vector<int32_t> numbers;
        for (int32_t i = from; i < env->rootgroup->nummembers; ++i) numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }
    int32_t Count() const { return env->rootgroup->nummembers; }
    // Needs at least one report in the root group, because an empty group would be indexed at -1.
    const char* LastText() const { return env->rootgroup->members[Count() - 1]->text; }

};

// The standard normal's cumulative probability, so the mass of an interval is Phi(high) -
// Phi(low).
double Phi(double z) { return 0.5 * (1 + std::erf(z / std::sqrt(2.0))); }

// ---- Targets and values ----

// Discrete parents: one evaluation per row whatever num_samples says; 1.6 is state 1.
TEST_F(EqnToTableTest, DeterministicOverDiscreteParentsGivesAStateTable) {
    bnode* a = Node("a", 2);
    bnode* b = Node("b", 3);
    bnode* x = Child(Node("x", 6), {a, b}, "x (a, b) = a + b + 0.6");
    ASSERT_EQ(EquationToTableNode_bn(x, 10, false, false), nullptr);
    ASSERT_NE(x->rel.functable, nullptr);
    // Rows run with the last parent fastest: (0,0), (0,1), (0,2), (1,0) and so on give 0.6, 1.6,
    // 2.6, 1.6, 2.6, 3.6, and each value drops its fraction to become a state.
    EXPECT_EQ(std::vector<intstate>(x->rel.functable, x->rel.functable + 6), (std::vector<intstate>{0, 1, 2, 1, 2, 3}));
    EXPECT_EQ(x->rel.chance, DETERMIN);
    EXPECT_FALSE(x->rel.probs.IsAllocated());
}

// x = a + b over intervals [0,1) [1,3) and [0,2) [2,6): each cell the mean of 10 sums,
// within 4 standard errors of the midpoints' sum.
TEST_F(EqnToTableTest, ContinuousDeterministicOverContinuousParentsHoldsMeans) {
    const std::vector<double> alev = {0, 1, 3}, blev = {0, 2, 6};
    bnode* a = Continuous("a", alev);
    bnode* b = Continuous("b", blev);
    bnode* x = Child(Continuous("x", {}), {a, b}, "x (a, b) = a + b");
    ASSERT_EQ(EquationToTableNode_bn(x, 10, false, false), nullptr);
    ASSERT_NE(x->rel.realfunctable, nullptr);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double wa = alev[i + 1] - alev[i], wb = blev[j + 1] - blev[j];
            const double mean = (alev[i] + alev[i + 1]) / 2 + (blev[j] + blev[j + 1]) / 2;
            // A uniform draw over width w has variance w * w / 12; the two parents' variances add,
            // and averaging 10 samples divides by 10. For the first cell, widths 1 and 2 give
            // sqrt(5 / 120), about 0.2, around a mean of 1.5.
            const double se = std::sqrt((wa * wa + wb * wb) / 12 / 10);
            EXPECT_NEAR(x->rel.realfunctable[i * 2 + j], mean, 4 * se) << i << j;
        }
    EXPECT_EQ(x->rel.chance, DETERMIN);
}

// Counts, one per sample: c in [0,1) never passes 2; c in [1,4) does two times in three.
TEST_F(EqnToTableTest, DiscreteDeterministicOverAContinuousParentCountsIntoACPT) {
    bnode* c = Continuous("c", {0, 1, 4});
    bnode* x = Child(Node("x", 2), {c}, "x (c) = c > 2");
    ASSERT_EQ(EquationToTableNode_bn(x, 300, false, false), nullptr);
    ASSERT_TRUE(x->rel.probs.IsAllocated());
    EXPECT_FALSE(x->rel.probscurrent);
    const std::vector<float> cells = Cells(x);
    // These two are exact, not approximate: no sample of c below 1 can exceed 2, so all 300 land
    // in state 0.
    EXPECT_EQ(cells[0], 300);
    EXPECT_EQ(cells[1], 0);
    EXPECT_EQ(cells[2] + cells[3], 300);
    // The count is binomial with p = 2/3: mean 200, variance 300 * 2/9, so a standard deviation of
    // about 8.2 and a tolerance of about 33.
    EXPECT_NEAR(cells[3], 200, 4 * std::sqrt(300 * 2.0 / 9));
    EXPECT_EQ(x->rel.functable, nullptr);
}

// Kept tables are revised: the samples' counts add to the CPT's own (probability x
// experience).
TEST_F(EqnToTableTest, AnExistingCPTIsRevisedByTheSamples) {
    bnode* c = Continuous("c", {0, 1});
    bnode* x = Child(Node("x", 2), {c}, "x (c) = c > 0.5");
    Potential& cpt = x->rel.probs;
    cpt.AllocPotTable();
    cpt.table[0] = 0.25f;
    cpt.table[1] = 0.75f;
    x->rel.experience = newarray_ut<float>(1);
    // Experience 4 with probabilities 0.25 and 0.75 stands for counts of 1 and 3. Ten samples
    // bring the total to 14, and since samples only add, neither count can fall below where it
    // started.
    x->rel.experience[0] = 4;
    ASSERT_EQ(EquationToTableNode_bn(x, 10, false, true), nullptr);
    const std::vector<float> cells = Cells(x);
    EXPECT_EQ(cells[0] + cells[1], 14);
    EXPECT_GE(cells[0], 1);
    EXPECT_GE(cells[1], 3);
}

// NormalDist (x, m, 1) over a discrete parent: each state's probability is the normal
// mass of its interval, with nothing sampled.
TEST_F(EqnToTableTest, IntervalEquationGivesExactStateProbabilities) {
    // Five bounds make four states, the outer two open-ended.
    const std::vector<double> lev = {NEG_INFINITY_DBL, -0.5, 0.25, 1.5, INFINITY_DBL};
    bnode* m = Node("m", 2);
    bnode* x = Child(Continuous("x", lev), {m}, "P (x | m) = NormalDist (x, m, 1)");
    EXPECT_TRUE(IsIntervalEquation_bn(x, x->rel.pfunc));
    // Starting from -1 shows that the 0 checked below was written by the call.
    int32_t dims = -1;
    EXPECT_EQ(CheckEqnToTableRanges_bn(x, &dims), nullptr);
    EXPECT_EQ(dims, 0);
    ASSERT_EQ(EquationToTableNode_bn(x, 1000, false, false), nullptr);
    const std::vector<float> cells = Cells(x);
    ASSERT_EQ(cells.size(), 8u);
    for (int mean = 0; mean < 2; ++mean)
        for (int j = 0; j < 4; ++j) {
            // The outer states take 0 and 1 directly, so the infinite bounds never go through Phi.
            // With mean 0, state 1 gets Phi(0.25) - Phi(-0.5), about 0.599 - 0.309 = 0.290.
            const double low = j == 0 ? 0 : Phi(lev[j] - mean);
            const double high = j == 3 ? 1 : Phi(lev[j + 1] - mean);
            EXPECT_NEAR(cells[mean * 4 + j], high - low, 1e-6) << mean << j;
        }
}

TEST_F(EqnToTableTest, RowsWithNoProbabilityBecomeUniformWithOneWarning) {
    bnode* a = Node("a", 3);
    // With a = 1 both states of x get 0, so that row has nothing to normalize; the other two rows
    // already sum to 1.
    bnode* x = Child(Node("x", 2), {a}, "P (x | a) = a == 1 ? 0 : (x == 0 ? 0.3 : 0.7)");
    int32_t before = Count();
    ASSERT_EQ(EquationToTableNode_bn(x, 1, false, false), nullptr);
    EXPECT_EQ(Numbers(before), (std::vector<int32_t>{-2315}));
    EXPECT_NE(std::string(LastText()).find("for 1 out of 3 parent settings"), std::string::npos) << LastText();
    std::vector<float> cells = Cells(x);
    EXPECT_EQ(cells, (std::vector<float>{0.3f, 0.7f, 0.5f, 0.5f, 0.3f, 0.7f}));

    // The same equation with the third argument true: the empty row stays all zeros and no warning
    // is given. The count is taken afresh so that the first run's warning is not included.
    before = Count();
    ASSERT_EQ(EquationToTableNode_bn(x, 1, true, false), nullptr);
    EXPECT_EQ(Numbers(before), std::vector<int32_t>{});
    EXPECT_EQ(Cells(x)[2], 0);
    EXPECT_EQ(Cells(x)[3], 0);
}

// ---- Failures ----

TEST_F(EqnToTableTest, AFailureInTheThirdRowLeavesTheRelationAndHistoryAsTheyWere) {
    struct Case {
        const char* equation;
        int32_t number;
        const char* says;
    };
    // In each case the rows for a = 0 and a = 1 are valid and a = 2 is the first to fail, so the
    // failure comes after some rows have been worked out.
    const Case cases[] = {
        {"x (a) = a", -2352, "for condition a="},               // 2 is no state of x
        {"x (a) = a == 2 ? -1 : a", -2352, "for condition a="},  // below 0
        {"P (x | a) = a == 2 ? -1 : 0.5", -2353, "under condition a="},
    };
    const int32_t undos = NumUndos_bn;
    for (bool undo : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.equation) + (undo ? " undo" : " no undo"));
            // NumUndos_bn is global; 0 covers the run without undo, and the saved value is put
            // back after the loops.
            NumUndos_bn = undo ? undos : 0;
            bnode* a = Node("a", 4);
            bnode* x = Child(Node("x", 2), {a}, c.equation);
            // The first two entries, 1 and 0, are the reverse of what the deterministic equations
            // give for a = 0 and a = 1, so a partly overwritten table would show.
            const intstate table[4] = {1, 0, 1, 0};
            x->rel.functable = newarray_ut<intstate>(4);
            std::copy(table, table + 4, x->rel.functable);
            intstate* held = x->rel.functable;
            undorec* head = net->undos;
            const int32_t before = Count();
            // Replacing tables: the one held must survive the failure.
            rept* report = EquationToTableNode_bn(x, 5, false, false);
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->number, c.number);
            EXPECT_NE(std::string(report->text).find(c.says), std::string::npos) << report->text;
            EXPECT_NE(std::string(report->text).find("a=2"), std::string::npos) << report->text;
            EXPECT_EQ(Numbers(before).back(), c.number);
            // Both the pointer and the contents are compared: a rebuilt table with equal cells
            // would not count as left alone.
            EXPECT_EQ(x->rel.functable, held);
            EXPECT_EQ(std::vector<intstate>(held, held + 4), std::vector<intstate>(table, table + 4));
            EXPECT_FALSE(x->rel.probs.IsAllocated());
            EXPECT_EQ(x->rel.realfunctable, nullptr);
            // The undo list must still begin with the same record, so the failed command added no
            // entry of its own.
            EXPECT_EQ(net->undos, head);
            EXPECT_EQ(net->redos, nullptr);
        }
    }
    NumUndos_bn = undos;
}

TEST_F(EqnToTableTest, MissingDiscretizationIsRefusedBeforeAnythingChanges) {
    bnode* c = Continuous("c", {});
    bnode* x = Child(Node("x", 2), {c}, "x (c) = c > 2");
    int32_t dims = 0;
    EXPECT_EQ(ConvertEqnToTable_bn(x, 5, false, true)->number, -2020);
    // Here it is the child itself that has no intervals, whereas x above was refused because of
    // its parent.
    bnode* y = Child(Continuous("y", {}), {}, "P (y) = UniformDist (y * y, 0, 1)");
    EXPECT_EQ(CheckEqnToTableRanges_bn(y, &dims)->number, -2313);
    EXPECT_FALSE(x->rel.probs.IsAllocated());
    EXPECT_EQ(x->rel.functable, nullptr);
}

// ---- Halts, undo, constants ----

TEST_F(EqnToTableTest, AHaltKeepsTheRowsDoneAndLeavesTheRestOfANewTableUndefined) {
    bnode* a = Node("a", 4);
    bnode* x = Child(Node("x", 2), {a}, "P (x | a) = x == 0 ? 0.25 : 0.75");
    // The halt lets two of the four rows finish. It is not treated as a failure: the conversion
    // still returns null, and the unfinished cells hold the undefined marker.
    ScriptHalt_fc(2);
    ASSERT_EQ(EquationToTableNode_bn(x, 1, false, false), nullptr);
    const std::vector<float> cells = Cells(x);
    EXPECT_EQ(cells, (std::vector<float>{0.25f, 0.75f, 0.25f, 0.75f, UNDEF_FLT, UNDEF_FLT, UNDEF_FLT, UNDEF_FLT}));
}

TEST_F(EqnToTableTest, OneUndoTakesBackAWholeCommandAndConstantsAreLeftAlone) {
    bnode* a = Node("a", 2);
    bnode* x = Child(Node("x", 2), {a}, "x (a) = 1 - a");
    bnode* y = Child(Node("y", 2), {x}, "P (y | x) = x == y ? 0.9 : 0.1");
    bnode* k = Node("k", 2);
    SetNodeKind_bn(k, CONSTANT_NODE);
    k->rel.equation = newstr_ut("k () = 1");
    bndlist list;
    // The child y is listed before its parent x, with the constant between them, and the command
    // must still convert both x and y without a report.
    list.add(y);
    list.add(k);
    list.add(x);
    EXPECT_EQ(EquationsToTables_bn(list, 1, false, true), nullptr);
    list.freearray();
    EXPECT_NE(x->rel.functable, nullptr);
    EXPECT_TRUE(y->rel.probs.IsAllocated());
    EXPECT_EQ(net->undos->code, EQUATIONS_TO_TABLES_CMD_bn);
    // A single undo has to remove both x's state table and y's CPT, since the two were made by one
    // command.
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_EQ(x->rel.functable, nullptr);
    EXPECT_FALSE(y->rel.probs.IsAllocated());
    // noaction_sy, unlike null, says there was nothing to convert: k is a constant although it has
    // an equation, and a was given no equation.
    EXPECT_EQ(EquationToTableNode_bn(k, 1, false, false), noaction_sy);
    EXPECT_EQ(EquationToTableNode_bn(a, 1, false, false), noaction_sy);
}

// ---- The interface ----

TEST_F(EqnToTableTest, InterfaceArgumentsAreCheckedByLevel) {
    bnode* a = Node("a", 2);
    bnode* x = Child(Node("x", 2), {a}, "x (a) = a");
    EXPECT_EQ(ReportsOf([&] { EquationToTable_bn(nullptr, 1, 0, 0); }), (std::vector<int32_t>{-5105}));
    EXPECT_EQ(ReportsOf([&] { EquationToTable_bn(x, 0, 0, 0); }), (std::vector<int32_t>{-5572}));
    EXPECT_STREQ(LastText(), "argument 'num_samples' must be one or more (it is 0)");
    EXPECT_EQ(ReportsOf([&] { EquationToTable_bn(x, 1, 2, 0); }), (std::vector<int32_t>{-5573}));
    EXPECT_EQ(x->rel.functable, nullptr);
    // With checking off, the same bad arguments give no report: zero samples leaves x without a
    // table, while a flag of 2 no longer prevents the conversion, and row a = 1 gets state 1.
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { EquationToTable_bn(x, 0, 0, 0); }), std::vector<int32_t>{});
    EXPECT_EQ(x->rel.functable, nullptr);
    EXPECT_EQ(ReportsOf([&] { EquationToTable_bn(x, 1, 2, 0); }), std::vector<int32_t>{});
    ASSERT_NE(x->rel.functable, nullptr);
    EXPECT_EQ(x->rel.functable[1], 1);
}

}  // namespace
