// Sampling a node from its equation: discrete draws and their values, seeded histograms
// of continuous densities against closed-form interval probabilities (also after a bound
// was raised while drawing), the bounds of a flat density, the refusals and failures of
// building the structure, conditions without probability, a draw nobody can stop, and
// the edits that drop the structure.
#include "Bn/equations/SampleNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/api/Setters.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/EquationNetFixture.h"

namespace {

// Standard normal distribution function built from erf. The mass of an interval is the difference
// of two calls, and Phi(0) is 0.5.
double Phi(double z) { return 0.5 * (1 + std::erf(z / std::sqrt(2.0))); }

// Draws go through Draw, which has Slots lay out a fresh slot vector and hands it to
// SampleNodeValue_bn. The vector stays in values and is freed by the next Slots call or by
// TearDown, so a test never releases it itself.
class SampleNodeTest : public EquationNetFixture {
  protected:
    void SetUp() override {
        EquationNetFixture::SetUp();
        rand01_ut();  // makes the generator
        // The fixed seed makes the histograms repeatable, so a statistical check cannot pass on
        // one run and fail on the next. It has to follow the call above, which creates
        // globalrandgen_ut.
        seedrandgen_ut(5, globalrandgen_ut);
    }
    // The allocation hook is a global, so it is cleared here as well; left set, it would carry
    // over into the next test.
    void TearDown() override {
        freemem_ut(values);
        memsystemfails_ut = nullptr;
        EquationNetFixture::TearDown();
    }
    // The slot vector of the node, parents' values as given.
    double* Slots(const bnode* node, std::vector<double> parents) {
        freemem_ut(values);
        // preds_self has to count at least one more than the given parents, because the slot after
        // the last parent is written below as the node's own.
        values = newarray_ut<double>(static_cast<size_t>(node->preds_self.num()));
        for (size_t i = 0; i < parents.size(); ++i) values[i] = parents[i];
        values[parents.size()] = UNDEF_DBL;
        return values;
    }
    // Passes on the sampler's code: 0 with the value in out, -11 when the condition has no
    // probability, -1 when the draw failed with a report.
    int Draw(bnode* node, std::vector<double> parents, double* out) {
        return SampleNodeValue_bn(node, net->eqncontext, Slots(node, parents), out);
    }
    // Counts of `n` draws per state of the node.
    std::vector<int> Histogram(bnode* node, std::vector<double> parents, int n) {
        // Trouble is recorded with ADD_FAILURE and a break, because gtest's fatal assertions
        // cannot be used in a function that returns a value.
        std::vector<int> counts(static_cast<size_t>(node->var.numstates), 0);
        for (int i = 0; i < n; ++i) {
            double x = 0;
            if (Draw(node, parents, &x) != 0) {
                ADD_FAILURE() << "draw " << i;
                break;
            }
            const int s = node->var.StateOfValue(x);
            // A negative state has to stop here; the cast to size_t below would turn it into a
            // huge index.
            if (s < 0) {
                ADD_FAILURE() << x << " in no state";
                break;
            }
            ++counts[static_cast<size_t>(s)];
        }
        return counts;
    }
    static void ExpectFrequencies(const std::vector<int>& counts, const std::vector<double>& probs, int n) {
        for (size_t j = 0; j < probs.size(); ++j) {
            // Standard error of a frequency over n draws. For a probability of 0.5 and n = 30000
            // it is about 0.0029, so four of them allow a deviation of about 0.0115.
            const double se = std::sqrt(probs[j] * (1 - probs[j]) / n);
            // For a probability of 0 or 1 the standard error is 0, and the 1e-12 then leaves room
            // for rounding alone.
            EXPECT_NEAR(double(counts[j]) / n, probs[j], 4 * se + 1e-12) << "state " << j;
        }
    }
    // Report numbers from index from onwards. A test that takes Count() first sees just the
    // reports its own step added.
    std::vector<int32_t> Numbers(int32_t from) const {
        std::vector<int32_t> numbers;
        for (int32_t i = from; i < env->rootgroup->nummembers; ++i) numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }
    int32_t Count() const { return env->rootgroup->nummembers; }

    double* values = nullptr;
};

// ---- Discrete nodes and deterministic equations ----

TEST_F(SampleNodeTest, DiscreteDrawsGiveLevelsOrStateNumbersByTheirProbabilities) {
    bnode* a = Node("a", 2);
    // With a = 0 the three states get 0.2, 0.5 and 0.3; with a = 1 each of them gets 0, so there
    // is nothing to draw.
    bnode* x = Child(Node("x", 3), {a}, "P (x | a) = a == 1 ? 0 : (x == 0 ? 0.2 : (x == 1 ? 0.5 : 0.3))");
    constexpr int N = 30000;
    std::vector<int> counts(3, 0);
    for (int i = 0; i < N; ++i) {
        double v = -1;
        ASSERT_EQ(Draw(x, {0}, &v), 0);
        // Without levels a draw gives the state number, which then indexes counts. The fatal check
        // keeps any other value from being used as an index.
        ASSERT_TRUE(v == 0 || v == 1 || v == 2) << v;
        ++counts[static_cast<size_t>(v)];
    }
    ExpectFrequencies(counts, {0.2, 0.5, 0.3}, N);
    double v = 0;
    EXPECT_EQ(Draw(x, {1}, &v), -11);  // every probability 0

    // Once the node has levels, a draw gives the level of the drawn state: state 1 now comes back
    // as 20.
    x->var.levels = newarray_ut<double>(3);
    x->var.levels[0] = 10, x->var.levels[1] = 20, x->var.levels[2] = 30;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(Draw(x, {0}, &v), 0);
        EXPECT_TRUE(v == 10 || v == 20 || v == 30) << v;
    }
}

TEST_F(SampleNodeTest, NegativeOrUndefinedProbabilitiesGiveNoProbability) {
    // State 1 alone has probability 1, yet the negative entry of state 0 makes the whole condition
    // fail.
    bnode* x = Child(Node("x", 2), {}, "P (x) = x == 0 ? -0.5 : 1");
    double v = 0;
    EXPECT_EQ(Draw(x, {}, &v), -11);
    // The density is negative on 0.4 of the range only, so a draw may succeed or fail. A hundred
    // draws are plenty to meet the negative part at least once.
    bnode* y = Child(Continuous("y", {0, 1}), {}, "P (y) = y > 0.5 && y < 0.9 ? -1 : 1");
    int none = 0;
    for (int i = 0; i < 100; ++i) {
        const int result = Draw(y, {}, &v);
        ASSERT_TRUE(result == 0 || result == -11) << result;
        none += result == -11;
    }
    EXPECT_GT(none, 0);
    bnode* z = Child(Continuous("z", {0, 1}), {}, "P (z) = -1");
    EXPECT_EQ(Draw(z, {}, &v), -11);  // no bound anywhere
}

TEST_F(SampleNodeTest, DeterministicEquationsAreEvaluated) {
    bnode* a = Node("a", 3);
    bnode* x = Child(Continuous("x", {0, 5, 10}), {a}, "x (a) = a * 4");
    double v = 0;
    EXPECT_EQ(Draw(x, {2}, &v), 0);
    EXPECT_EQ(v, 8);
    const int32_t before = Count();
    EXPECT_EQ(Draw(x, {3}, &v), -1);  // 12 lies past the top level
    EXPECT_EQ(Numbers(before), (std::vector<int32_t>{-2116}));
    bnode* y = Child(Node("y", 3), {a}, "y (a) = 2 - a");
    y->var.levels = newarray_ut<double>(3);
    y->var.levels[0] = 10, y->var.levels[1] = 20, y->var.levels[2] = 30;
    // For a discrete node the equation's result is a state number: 2 - 0 = 2, and the level of
    // state 2 is 30.
    EXPECT_EQ(Draw(y, {0}, &v), 0);
    EXPECT_EQ(v, 30);
}

// ---- Continuous densities ----

// A normal density whose mean comes from a discrete parent, truncated to the levels: the
// interval masses divided by the mass of the whole range.
TEST_F(SampleNodeTest, NormalDensityHistogramsMatchIntervalProbabilities) {
    const std::vector<double> lev = {-2, -0.5, 0, 0.5, 1.5, 3};
    bnode* m = Node("m", 2);
    bnode* x = Child(Continuous("x", lev), {m}, "P (x | m) = NormalDist (x, m, 0.8)");
    constexpr int N = 100000;
    for (int mean = 0; mean < 2; ++mean) {
        SCOPED_TRACE(mean);
        // For mean 0 this is Phi(3.75) - Phi(-2.5), about 0.994. The first interval, -2 to -0.5,
        // has mass 0.260 and so an expected share of about 0.261.
        const double whole = Phi((lev.back() - mean) / 0.8) - Phi((lev.front() - mean) / 0.8);
        std::vector<double> probs;
        for (size_t j = 0; j + 1 < lev.size(); ++j)
            probs.push_back((Phi((lev[j + 1] - mean) / 0.8) - Phi((lev[j] - mean) / 0.8)) / whole);
        ExpectFrequencies(Histogram(x, {double(mean)}, N), probs, N);
    }
}

// Triangular density on [0, 4] with its mode at 1; the bound of the mode's cell is first
// pulled far below the peak, and raising it while drawing keeps the draws right.
TEST_F(SampleNodeTest, TriangularHistogramMatchesAlsoAfterABoundWasRaised) {
    const std::vector<double> lev = {0, 0.5, 1, 2, 4};
    bnode* x = Child(Continuous("x", lev), {}, "P (x) = Triangular3Dist (x, 1, 0, 4)");
    // Integral of the density: it rises as t / 2 up to the mode and falls as (4 - t) / 6 after it.
    // Both branches give 0.25 at t = 1, and the four intervals get 0.0625, 0.1875, 0.4167 and
    // 0.3333.
    auto cdf = [](double t) { return t <= 1 ? t * t / 4 : 1 - (4 - t) * (4 - t) / 12; };
    std::vector<double> probs;
    for (size_t j = 0; j + 1 < lev.size(); ++j) probs.push_back(cdf(lev[j + 1]) - cdf(lev[j]));

    // Built before the first draw so that its bounds can be tampered with; the histogram below
    // then draws with this same structure.
    SampleBounds* sb = BuildSampleBounds_bn(x);
    ASSERT_NE(sb, nullptr);
    ASSERT_EQ(sb->count, 4u);
    EXPECT_GE(sb->bounds()[2], 0.5f);  // the peak 2 / 4 at x = 1
    sb->bounds()[2] = 0.05f;
    // The cumulative array holds running sums of bound times interval width, so it is recomputed
    // to agree with the lowered bound.
    double total = 0;
    for (int j = 0; j < 4; ++j) {
        total += sb->bounds()[j] * (lev[size_t(j) + 1] - lev[size_t(j)]);
        sb->cumulative()[j] = float(total);
    }
    constexpr int N = 100000;
    ExpectFrequencies(Histogram(x, {}, N), probs, N);
    // Drawing has raised the bound from 0.05 nearly to the peak of 0.5. The margin is there
    // because a draw need not hit x = 1 exactly.
    EXPECT_GE(sb->bounds()[2], 0.49f);
    EXPECT_EQ(x->samplebounds, sb);
}

// A flat density: every bound 1.1 times it, so about 10 in 11 proposals are taken.
TEST_F(SampleNodeTest, FlatDensityGetsBoundsOfOnePointOneTimesIt) {
    bnode* x = Child(Continuous("x", {0, 1, 2, 4}), {}, "P (x) = UniformDist (x, 0, 4)");
    SampleBounds* sb = BuildSampleBounds_bn(x);
    ASSERT_NE(sb, nullptr);
    // The density is 1 / 4, and 1.1 * 0.25 = 0.275.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(sb->bounds()[j], 0.275, 1e-6) << j;
    // The widths are 1, 1 and 2, so the sum is 0.275 + 0.275 + 0.55 = 1.1.
    EXPECT_NEAR(sb->cumulative()[2], 1.1, 1e-6);
}

// ---- Refusals and failures ----

TEST_F(SampleNodeTest, StructureRefusalsLeaveNothing) {
    // A continuous parent without levels: the structure is refused with one report, and the draw
    // fails with it.
    bnode* c = Continuous("c", {});
    bnode* x = Child(Continuous("x", {0, 1}), {c}, "P (x | c) = UniformDist (x, 0, 1)");
    int32_t before = Count();
    double v = 0;
    EXPECT_EQ(Draw(x, {0.5}, &v), -1);
    EXPECT_EQ(Numbers(before), (std::vector<int32_t>{-2119}));
    EXPECT_EQ(x->samplebounds, nullptr);

    // The last interval reaches to infinity and has no finite width, which is refused under a
    // number of its own.
    bnode* y = Child(Continuous("y", {0, 1, INFINITY_DBL}), {}, "P (y) = ExponentialDist (y, 1)");
    before = Count();
    EXPECT_EQ(Draw(y, {}, &v), -1);
    EXPECT_EQ(Numbers(before), (std::vector<int32_t>{-2118}));
    EXPECT_EQ(y->samplebounds, nullptr);

    std::vector<double> many;
    for (int i = 0; i <= 1000; ++i) many.push_back(i);
    bnode* z = Child(Continuous("z", many), {}, "P (z) = UniformDist (z, 0, 1000)");
    // An array of one float for each of the 1000 intervals takes 4000 bytes and falls in this
    // window, while small requests such as the slot vector still succeed.
    memsystemfails_ut = [](size_t size) { return size >= 4000 && size < 4100; };
    before = Count();
    EXPECT_EQ(Draw(z, {}, &v), -1);
    memsystemfails_ut = nullptr;
    EXPECT_EQ(Numbers(before), (std::vector<int32_t>{-2451}));
    EXPECT_EQ(z->samplebounds, nullptr);
}

// Bounds far above the density: with nobody to answer, the first -2117 ends the draw.
TEST_F(SampleNodeTest, ADrawThatWouldNotEndStopsAtItsFirstWarningWithoutUserInteraction) {
    bnode* x = Child(Continuous("x", {0, 1}), {}, "P (x) = UniformDist (x, 0, 1)");
    SampleBounds* sb = BuildSampleBounds_bn(x);
    ASSERT_NE(sb, nullptr);
    // The density is 1, so a proposal would be accepted about once in 1e30 tries. The cumulative
    // entry gets the same value because the interval has width 1.
    sb->bounds()[0] = 1e30f;
    sb->cumulative()[0] = 1e30f;
    env->HasUserInteraction = 0;
    const int32_t before = Count();
    double v = 0;
    EXPECT_EQ(Draw(x, {}, &v), -1);
    EXPECT_EQ(Numbers(before), (std::vector<int32_t>{-2117}));
}

// ---- Edits that drop the structure ----

std::string Uniform(const bnode* x, const char* top) {
    const std::string name = x->var.name;
    return "P (" + name + ") = UniformDist (" + name + ", 0, " + top + ")";
}

TEST_F(SampleNodeTest, EditsOfTheNodeDropItsStructure) {
    struct Edit {
        // Becomes part of the node names as well as the trace text, so it must be distinct for
        // each edit and fit in a name.
        const char* what;
        std::function<void(bnode*, bnode*)> apply;
    };
    const Edit edits[] = {
        {"equation", [](bnode* x, bnode*) { SetNodeEquation_bn(x, Uniform(x, "5").c_str()); }},
        {"tables",
         [](bnode* x, bnode*) {
             const intstate row[1] = {0};
             const float probs[3] = {0.2f, 0.3f, 0.5f};
             SetNodeProbs_bn(x, row, probs);
         }},
        {"levels",
         [](bnode* x, bnode*) {
             // Three intervals need four levels. The array is handed to the call and not freed
             // here.
             double* levels = newarray_ut<double>(4);
             levels[0] = 0, levels[1] = 1, levels[2] = 3, levels[3] = 5;
             ChangeNodeLevels_bn(x, levels);
         }},
        {"parents", [](bnode* x, bnode* m) { DeleteLink_bn(0, x); (void)m; }},
        {"discreteness", [](bnode* x, bnode*) { ChangeNodeDiscrete_bn(x, DISCRETE, false); }},
        {"states",
         [](bnode* x, bnode*) {
             double* levels = newarray_ut<double>(3);
             levels[0] = 0, levels[1] = 2, levels[2] = 4;
             EXPECT_EQ(ChangeNodeStates_bn(x, 2, nullptr, levels, nullptr, nullptr, nullptr, nullptr), 0);
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        bnode* m = Node(("m" + std::string(e.what)).c_str(), 2);
        bnode* x = Continuous(("x" + std::string(e.what)).c_str(), {0, 1, 2, 4});
        x = Child(x, {m}, Uniform(x, "4").c_str());
        // The structure has to exist before the edit, or the null pointer checked afterwards would
        // prove nothing.
        ASSERT_NE(BuildSampleBounds_bn(x), nullptr);
        e.apply(x, m);
        EXPECT_EQ(x->samplebounds, nullptr);
    }
}

}  // namespace
