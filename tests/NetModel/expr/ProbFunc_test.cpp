// Parsed probability equations, the distribution registry, evaluation at a point and over
// an interval, and the interval probabilities of NoisySumTableDist against enumeration.

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/expr/Distributions.h"
#include "NetModel/expr/ProbFunc.h"
#include "support/EqnParseFixture.h"

namespace {

// Two failure values are kept apart throughout these tests. IMPOSSIBLE is the result when a
// distribution fails on its arguments, such as a zero deviation. UNDEFINED marks a call that could
// not be carried out, such as a null equation, and a probability equation that came out negative.
constexpr double IMPOSSIBLE = IMPOSS_FLT;
constexpr double UNDEFINED = UNDEF_FLT;

// Equations are built with the base fixture's context, so TearDown frees them before the base
// tears itself down. A test must not free a record that Equation returned, because the fixture
// still holds its pointer.
class ProbFuncTest : public EqnParseFixture {
  protected:
    void TearDown() override {
        for (pfunc* pf : pfuncs_) {
            FreePFunc(pf);
        }
        EqnParseFixture::TearDown();
    }

    // A probability equation over the variables `names` (the node's own first) whose
    // body is `body`; the fixture frees it.
    pfunc* Equation(const char* body, std::initializer_list<const char*> names, bool determin = false) {
        // The memory comes raw from newmem_ut with no constructor run, so InitPFunc has to fill
        // the fields before any of them is set.
        pfunc* pf = static_cast<pfunc*>(newmem_ut(sizeof(pfunc)));
        InitPFunc(pf);
        pf->determin = determin;
        pf->fcn = NewEqnFcn_pz(nullptr, static_cast<int32_t>(names.size()), context);
        exprn* tree = Tree(body, names);
        // The record gets its own copy of the tree, so freeing the record leaves the expression
        // that Tree returned alone. A null tree leaves defn null.
        pf->fcn->defn = tree ? DupExprn_pz(tree) : nullptr;
        pfuncs_.push_back(pf);
        return pf;
    }

    // The reports shown since the test began, by number, as their texts.
    std::vector<std::string> Shown(int32_t number) const {
        std::vector<std::string> texts;
        for (rept* r : ReportsNumbered(number)) texts.emplace_back(r->text);
        return texts;
    }

    // Gives the probability that the node's own variable lies between low and high. The first of
    // `inputs` is that variable's slot, but the bounds take its place in the distribution call, so
    // its value does not matter here. The odd starting value of `result` shows up in a failed
    // check if the call never writes it.
    double Interval(const pfunc* pf, std::vector<double> inputs, double low, double high) {
        double result = -12345;
        CallDistribution_pz(pf, context, inputs.data(), low, high, &result);
        return result;
    }

  private:
    std::vector<pfunc*> pfuncs_;
};

TEST_F(ProbFuncTest, RecordsInitCopyAndFree) {
    pfunc pf;
    InitPFunc(&pf);
    EXPECT_FALSE(pf.determin);
    EXPECT_TRUE(pf.capitalP);
    EXPECT_EQ(pf.numoutvars, 1);
    EXPECT_EQ(pf.numcdfvars, 0);
    EXPECT_EQ(pf.fcn, nullptr);
    EXPECT_EQ(DupPFunc(nullptr), nullptr);

    // Every field gets a value other than InitPFunc's default, so a copy that was merely
    // initialised would fail the checks below.
    pfunc* orig = Equation("NormalDist (x, m, 1)", {"x", "m"}, true);
    orig->capitalP = false;
    orig->numoutvars = 2;
    orig->numcdfvars = 1;
    pfunc* copy = DupPFunc(orig);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->determin);
    EXPECT_FALSE(copy->capitalP);
    EXPECT_EQ(copy->numoutvars, 2);
    EXPECT_EQ(copy->numcdfvars, 1);
    ASSERT_NE(copy->fcn, nullptr);
    EXPECT_NE(copy->fcn, orig->fcn);
    // Different pointers with equal expressions show a deep copy: freeing one record's equation
    // cannot pull it from under the other.
    EXPECT_NE(copy->fcn->defn, orig->fcn->defn);
    EXPECT_TRUE(EqualExprn_pz(copy->fcn->defn, orig->fcn->defn));
    FreePFuncFcn(copy);
    EXPECT_EQ(copy->fcn, nullptr);
    FreePFuncFcn(copy);  // twice is harmless
    // DupPFunc's record is not in the fixture's list, so the test releases it itself: first its
    // equation, then the record's own memory.
    freemem_ut(copy);
    EXPECT_NE(orig->fcn->defn, nullptr);  // the original is untouched
}

// Compares the tail of the root's function list with a table in registration order. A distribution
// added among the built-ins needs its row at the same position, and the fixed offsets after the
// loop move with it.
TEST_F(ProbFuncTest, RegistryHoldsTheDistributionsInOrder) {
    constexpr int32_t I = INTEGER_ETYPE, R = REAL_ETYPE, B = BOOLEAN_ETYPE, S = STATE_ETYPE, N = NONE_ETYPE;
    const struct {
        const char* name;
        // A count of -1 marks a variable number of arguments. Such a function still has two
        // descriptors here, the first argument's kind and then N, so `kinds` can be longer than
        // the count suggests.
        int32_t numargs;
        std::vector<int32_t> kinds;
        // Tells whether a cumulative routine is registered. NoisySumTableDist has none and yet can
        // be evaluated over an interval, because CallDistribution_pz reaches its probabilities
        // without one.
        bool cumulative;
    } table[] = {
        {"NormalDist", 3, {R, R, R}, true},
        {"LognormalDist", 3, {R, R, R}, true},
        {"ExponentialDist", 2, {R, R}, true},
        {"GammaDist", 3, {R, R, R}, true},
        {"WeibullDist", 3, {R, R, R}, true},
        {"UniformDist", 3, {R, R, R}, true},
        {"TriangularDist", 3, {R, R, R}, true},
        {"Triangular3Dist", 4, {R, R, R, R}, true},
        {"BetaDist", 3, {R, R, R}, true},
        {"Beta4Dist", 5, {R, R, R, R, R}, true},
        {"CauchyDist", 3, {R, R, R}, true},
        {"ExtremeValueDist", 3, {R, R, R}, true},
        {"SingleDist", 2, {I, I}, true},
        {"BernoulliDist", 2, {B, R}, true},
        {"_BernoulliDist", 2, {B, R}, true},
        {"DiscUniformDist", 3, {I, I, I}, true},
        {"BinomialDist", 3, {I, I, R}, true},
        {"PoissonDist", 2, {I, R}, true},
        {"HypergeometricDist", 4, {I, I, I, I}, false},
        {"NegBinomialDist", 3, {I, I, R}, true},
        {"GeometricDist", 3, {I, R, R}, true},
        {"NoisyOrDist", -1, {B, N}, false},
        {"NoisyAndDist", -1, {B, N}, false},
        {"NoisyMaxTableDist", -1, {S, N}, false},
        {"NoisySumTableDist", -1, {R, N}, false},
    };
    const eqncontext* root = RootEqnContext_pz();
    const int32_t count = root->fcns.num();
    // The distributions close the root's list, after every other built-in.
    const int32_t first = count - static_cast<int32_t>(std::size(table));
    ASSERT_GT(first, 0);
    // No built-in ahead of the distributions may carry a cumulative routine. This also catches a
    // distribution registered too early, outside the range the table covers.
    for (int32_t i = 0; i < first; ++i) EXPECT_EQ(root->fcns[i]->interval.fixed, nullptr) << root->fcns[i]->name;
    for (size_t i = 0; i < std::size(table); ++i) {
        const eqnfcn* fcn = root->fcns[first + static_cast<int32_t>(i)];
        SCOPED_TRACE(table[i].name);
        EXPECT_STREQ(fcn->name, table[i].name);
        EXPECT_EQ(fcn->kind, BUILTIN_EQNFCN);
        EXPECT_EQ(fcn->context, root);
        EXPECT_EQ(fcn->numargs, table[i].numargs);
        EXPECT_EQ(fcn->result.type, REAL_ETYPE);
        // Fatal on purpose: the loop below indexes `kinds` by the function's own descriptor count,
        // which would run past the vector if the two sizes differed.
        ASSERT_EQ(fcn->numdescs(), static_cast<int32_t>(table[i].kinds.size()));
        for (int32_t k = 0; k < fcn->numdescs(); ++k) EXPECT_EQ(fcn->args[k].type, table[i].kinds[k]) << k;
        EXPECT_TRUE(static_cast<bool>(fcn->routine));
        EXPECT_EQ(static_cast<bool>(fcn->interval), table[i].cumulative);
        EXPECT_EQ(fcn->routine.variadic != nullptr, table[i].numargs < 0);
    }
    // Offsets count from 0 at NormalDist, so 13 is BernoulliDist and 14 is _BernoulliDist. The two
    // share one density routine under separate entries.
    EXPECT_EQ(root->fcns[first + 14]->routine.fixed, root->fcns[first + 13]->routine.fixed);  // the Bernoullis
    EXPECT_EQ(root->fcns[first + 14]->interval.fixed, BernoulliDistCDF_pz);
    EXPECT_EQ(root->fcns[first]->routine.fixed, NormalDist_pz);
    EXPECT_EQ(root->fcns[first]->interval.fixed, NormalDistCDF_pz);
    // The global pointers must refer to the very entries in the list, since other code compares a
    // call's `fcn` with them, as the BernoulliEquation test does.
    EXPECT_EQ(_BernoulliDist_eqnfunc_pz, root->fcns[first + 14]);
    EXPECT_EQ(NoisyOrDist_eqnfunc_pz, root->fcns[first + 21]);
    EXPECT_EQ(NoisyAndDist_eqnfunc_pz, root->fcns[first + 22]);
    EXPECT_EQ(NoisyMaxTableDist_eqnfunc_pz, root->fcns[first + 23]);
    EXPECT_EQ(NoisySumTableDist_eqnfunc_pz, root->fcns[first + 24]);
}

TEST_F(ProbFuncTest, RegisteringAndSettingKinds) {
    eqncontext* root = RootEqnContext_pz();
    // A discrete registration makes the first argument an integer and leaves the following ones
    // real. The new entry goes to the end of the root's list and is then found by name and
    // argument count from the fixture's context.
    eqnfcn* fcn = RegisterDiscreteDist_pz("TwoPointDist", 3, SingleDist_pz, SingleDistCDF_pz);
    ASSERT_NE(fcn, nullptr);
    EXPECT_EQ(root->fcns[root->fcns.num() - 1], fcn);
    EXPECT_EQ(FindEqnFcn_pz("TwoPointDist", 3, context), fcn);
    EXPECT_EQ(fcn->args[0].type, INTEGER_ETYPE);
    EXPECT_EQ(fcn->args[1].type, REAL_ETYPE);
    SetArgKind_pz(fcn, 2, ANY_ETYPE);
    EXPECT_EQ(fcn->args[2].type, ANY_ETYPE);
    // The expected count is announced before the call that raises the error. With three arguments
    // the valid descriptor indices are 0 to 2, so 3 is the first one out of range.
    ExpectInternalErrors(1);
    SetArgKind_pz(fcn, 3, ANY_ETYPE);  // no such descriptor
}

TEST_F(ProbFuncTest, NormalOverAnInterval) {
    pfunc* pf = Equation("NormalDist (x, m, s)", {"x", "m", "s"});
    EXPECT_NEAR(Interval(pf, {0, 0, 1}, -1, 1), 0.682689, 1e-6);
    // Reversed bounds give the same positive probability, not its negative.
    EXPECT_NEAR(Interval(pf, {0, 0, 1}, 1, -1), 0.682689, 1e-6);
    EXPECT_NEAR(Interval(pf, {0, 0, 1}, NEG_INFINITY_DBL, INFINITY_DBL), 1, 1e-12);
    // With mean 2 and deviation 0.5, the interval from 2 upwards is the upper half of the curve,
    // hence 0.5. The own variable's input of 0 plays no part.
    EXPECT_NEAR(Interval(pf, {0, 2, 0.5}, 2, INFINITY_DBL), 0.5, 1e-7);
    EXPECT_TRUE(Shown(-2354).empty());
}

TEST_F(ProbFuncTest, FailedDistributionIsImpossibleAndShown) {
    pfunc* pf = Equation("NormalDist (x, m, s)", {"x", "m", "s"});
    EXPECT_EQ(Interval(pf, {0, 0, 0}, -1, 1), IMPOSSIBLE);
    // The first number in the message is the interval's upper bound, 1, and not the input 0,
    // because the bounds are put into slot 0 for the cumulative routine.
    EXPECT_EQ(Shown(-2354), std::vector<std::string>{"error evaluating function NormalDist (1, 0, 0)"});
}

// A distribution whose cumulative routine counts its calls.
int cumulativecalls = 0;
// A step at zero: 0 below it and 1 from there on, so the interval from -1 to 1 gets 1 - 0 = 1. The
// counter is global because the routine receives nothing but its arguments and the result.
void CountingCDF(const double* args, double* result) {
    ++cumulativecalls;
    *result = args[0] < 0 ? 0 : 1;
}

TEST_F(ProbFuncTest, FailedArgumentStopsBeforeTheDistribution) {
    ASSERT_NE(RegisterDistribution_pz("CountingDist", 3, NormalDist_pz, CountingCDF), nullptr);
    pfunc* pf = Equation("CountingDist (x, m, sqrt (m))", {"x", "m"});
    cumulativecalls = 0;
    EXPECT_EQ(Interval(pf, {0, 4}, -1, 1), 1);
    // One cumulative call for each end of the interval.
    EXPECT_EQ(cumulativecalls, 2);

    // The third argument is itself a distribution with deviation 0, so it fails before the outer
    // one can be evaluated. The cumulative routine must then not be called at all.
    pfunc* failing = Equation("CountingDist (x, m, NormalDist (m, 0, 0))", {"x", "m"});
    cumulativecalls = 0;
    EXPECT_EQ(Interval(failing, {0, 4}, -1, 1), IMPOSSIBLE);
    EXPECT_EQ(cumulativecalls, 0);
    const std::vector<std::string> shown = Shown(-2354);
    ASSERT_EQ(shown.size(), 2u);  // the inner function's, then the distribution's
    EXPECT_EQ(shown[0], "error evaluating function NormalDist (4, 0, 0)");
    char expected[200];
    // The failed argument appears in the outer message as the error value itself, so the expected
    // text formats ERROR_DBL with %g instead of spelling out its digits.
    std::snprintf(expected, sizeof expected, "error evaluating function CountingDist (0, 4, %g)", ERROR_DBL);
    EXPECT_EQ(shown[1], expected);  // slot 0 not set yet shows 0
}

TEST_F(ProbFuncTest, CallDistributionGuards) {
    double result = 0;
    const double inputs[] = {0, 0};
    // One internal error for each of the three bad calls below. `result` is set back to 0 between
    // them, so each UNDEFINED must have been written by its own call.
    ExpectInternalErrors(3);
    CallDistribution_pz(nullptr, context, inputs, 0, 1, &result);
    EXPECT_EQ(result, UNDEFINED);
    // The body is a plain variable, not a function call, so there is no distribution to evaluate.
    pfunc* notcall = Equation("x", {"x"});
    result = 0;
    CallDistribution_pz(notcall, context, inputs, 0, 1, &result);
    EXPECT_EQ(result, UNDEFINED);
    // No cumulative routine: never called.
    pfunc* hyper = Equation("HypergeometricDist (x, 2, 2, 4)", {"x"});
    result = 0;
    CallDistribution_pz(hyper, context, inputs, 0, 1, &result);
    EXPECT_EQ(result, UNDEFINED);
}

// A NoisySumTableDist call with the given argument values (x and the second argument
// included); the evaluation reads only its function and its count.
class NoisySumTest : public ProbFuncTest {
  protected:
    void TearDown() override {
        for (funcexprn* c : calls_) FreeExprn_pz(c);
        ProbFuncTest::TearDown();
    }
    // Evaluates the interval [low, high) straight from the argument array. After the first two
    // values come the groups, each laid out as active flag, entry count m, then m pairs of
    // probability and value. The number expressions appended to the call serve to give it the
    // right argument count.
    double Sum(const std::vector<double>& args, double low, double high) {
        funcexprn* call = NewFuncExprn_pz(NoisySumTableDist_eqnfunc_pz, static_cast<int32_t>(args.size()));
        for (double v : args) call->args.append(NewNumExprn_pz(v));
        calls_.push_back(call);
        double result = -12345;
        EvalNoisySumTable_pz(call, args.data(), low, high, &result);
        return result;
    }

  private:
    std::vector<funcexprn*> calls_;
};

TEST_F(NoisySumTest, OneGroup) {
    // One active group adds 1 with probability 0.5 and 2 with 0.3; the missing 0.2 stands for
    // adding 0. The upper bound is excluded, so [0, 2) gives 0.2 + 0.5 = 0.7 and leaves out the
    // 0.3 at 2.
    const std::vector<double> args{0, 0, 1, 2, 0.5, 1, 0.3, 2};
    EXPECT_DOUBLE_EQ(Sum(args, 1, 2), 0.5);
    EXPECT_DOUBLE_EQ(Sum(args, 0, 1), 0.2);
    EXPECT_DOUBLE_EQ(Sum(args, 2, 3), 0.3);
    EXPECT_DOUBLE_EQ(Sum(args, 0, 2), 0.7);
    // With the flag at 0 the group adds nothing, so the sum is surely 0 and all the probability
    // falls in [0, 1). Having no groups at all gives the same.
    const std::vector<double> off{0, 0, 0, 2, 0.5, 1, 0.3, 2};
    EXPECT_EQ(Sum(off, 0, 1), 1);
    EXPECT_EQ(Sum(off, 1, 2), 0);
    EXPECT_EQ(Sum({0, 0}, 0, 1), 1);
}

TEST_F(NoisySumTest, MalformedGroupsGiveTheErrorValue) {
    // The last case begins with a well-formed group, so the bad count is met only in the second
    // one. A count of 1e12 does not fit a 32-bit integer either, so it has to be rejected while
    // still a double.
    const std::vector<std::vector<double>> cases{
        {0, 0, 1},                          // no count
        {0, 0, 1, 2, 0.5, 1},               // runs past the end
        {0, 0, 0, 3, 0.5, 1, 0.2, 2},       // also when inactive
        {0, 0, 1, -1, 0.5, 1},              // negative
        {0, 0, 1, 0.5, 0.5, 1},             // fractional
        {0, 0, 1, 1, 0.5, 1, 1, 1e12, 1, 1} // huge
    };
    for (const auto& args : cases) EXPECT_EQ(Sum(args, 0, 10), ERROR_DBL) << args.size();
}

TEST_F(NoisySumTest, OverfullGroupIsAnInternalErrorAndGoesOn) {
    ExpectInternalErrors(1);
    // The probabilities add up to 1.1. The result stays 0.6, the entry as given, and is not scaled
    // down to 0.6 / 1.1.
    EXPECT_DOUBLE_EQ(Sum({0, 0, 1, 2, 0.6, 1, 0.5, 2}, 1, 2), 0.6);
}

// Random small groups against a recursive enumeration of one entry per active group.
TEST_F(NoisySumTest, MatchesEnumeration) {
    // The fixed seed gives the same groups on every run, so a failing trial number can be
    // reproduced.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<double> args{0, 0};
        std::vector<std::vector<std::pair<double, double>>> groups;
        const int ngroups = static_cast<int>(rng() % 4);
        for (int g = 0; g < ngroups; ++g) {
            const int m = static_cast<int>(rng() % 4);
            const bool active = rng() % 4 != 0;
            const bool complete = rng() % 2 == 0;
            std::vector<double> w(m);
            double total = 0;
            // The added 0.01 keeps each weight above zero, so `total` can be divided by whenever
            // the group has entries. With m = 0 the loop that divides never runs.
            for (double& p : w) total += p = unit(rng) + 0.01;
            const double scale = complete ? 1 : unit(rng);
            args.push_back(active ? 1 : 0);
            args.push_back(m);
            std::vector<std::pair<double, double>> entries;
            double sum = 0;
            for (int j = 0; j < m; ++j) {
                const double p = w[j] / total * scale;
                const double v = static_cast<double>(rng() % 5);
                args.push_back(p);
                args.push_back(v);
                entries.emplace_back(p, v);
                sum += p;
            }
            // Probability left over means adding 0, as in the evaluator. The margin keeps rounding
            // in a complete group from creating a spurious entry, while an empty group gets one
            // entry of probability 1 at 0.
            if (sum < 0.999998) entries.emplace_back(1 - sum, 0);
            // An inactive group is still written into `args`, where the evaluator must step over
            // it, but the enumeration leaves it out.
            if (active) groups.push_back(entries);
        }
        // Three groups of values up to 4 give sums from 0 to 12, which the overlapping windows
        // cover from [-1, 1.5) to [11, 13.5). Some bounds hit whole numbers, as in [0.5, 3) and
        // [2, 4.5), and so test that the lower end is included and the upper excluded.
        for (double low = -1; low <= 12; low += 1.5) {
            const double high = low + 2.5;
            double expected = 0;
            // Picks one entry per group, multiplying probabilities and adding values, and counts
            // the finished path if its sum lies in the window. It is a std::function because the
            // lambda has to call itself. With no groups, a single path of probability 1 and sum 0
            // remains.
            std::function<void(size_t, double, double)> walk = [&](size_t g, double p, double sum) {
                if (g == groups.size()) {
                    if (low <= sum && sum < high) expected += p;
                    return;
                }
                for (const auto& [q, v] : groups[g]) walk(g + 1, p * q, sum + v);
            };
            walk(0, 1, 0);
            EXPECT_NEAR(Sum(args, low, high), expected, 1e-12) << trial << " [" << low << ", " << high << ")";
        }
    }
}

TEST_F(NoisySumTest, ThroughCallDistribution) {
    AddVar("x", CONTINUOUS);
    AddVar("c", DISCRETE, {"false", "true"});
    // The variables are added first so that c is known as a discrete node when the body is parsed.
    // Its state then acts as the group's active flag: state 1 switches the group on, and state 0
    // leaves the sum at 0.
    pfunc* pf = Equation("NoisySumTableDist (x, 0, c, 2, 0.5, 1, 0.3, 2)", {"x", "c"});
    EXPECT_DOUBLE_EQ(Interval(pf, {0, 1}, 1, 2), 0.5);
    EXPECT_DOUBLE_EQ(Interval(pf, {0, 0}, 0, 1), 1);
    EXPECT_TRUE(Shown(-2354).empty());
}

TEST_F(ProbFuncTest, EvalProbEqnRow) {
    double result = 0;
    pfunc* negative = Equation("a - 1", {"x", "a"});
    const double inputs[] = {0, 0.5};
    EvalProbEqnRow_pz(negative, context, inputs, &result);
    EXPECT_EQ(result, UNDEFINED);
    EXPECT_EQ(Shown(-2114), std::vector<std::string>{"probability equation generated negative value (-0.500000)"});

    // The same body marked deterministic may be negative: -0.5 comes back as it is, and the report
    // count stays at the one already shown.
    pfunc* function = Equation("a - 1", {"x", "a"}, true);
    EvalProbEqnRow_pz(function, context, inputs, &result);
    EXPECT_EQ(result, -0.5);
    EXPECT_EQ(Shown(-2114).size(), 1u);

    pfunc* normal = Equation("NormalDist (x, a, 2)", {"x", "a"});
    const double at[] = {1.5, 0.5};
    EvalProbEqnRow_pz(normal, context, at, &result);
    // The point lies half a deviation from the mean, (1.5 - 0.5) / 2 = 0.5, so the exponent is
    // -0.5 * 0.5 / 2 = -0.125.
    EXPECT_NEAR(result, std::exp(-0.125) / (2 * std::sqrt(2 * 3.141592653589793)), 1e-12);

    // A distribution's error value is impossible; only the evaluator's message shows.
    pfunc* failing = Equation("NormalDist (x, a, 0)", {"x", "a"});
    EvalProbEqnRow_pz(failing, context, at, &result);
    EXPECT_EQ(result, IMPOSSIBLE);
    EXPECT_EQ(Shown(-2354).size(), 1u);
    EXPECT_EQ(Shown(-2114).size(), 1u);

    ExpectInternalErrors(1);
    result = 0;
    EvalProbEqnRow_pz(nullptr, context, at, &result);
    EXPECT_EQ(result, UNDEFINED);
}

TEST_F(ProbFuncTest, BernoulliEquation) {
    for (bool negate : {false, true}) {
        // A copy is handed over, so freeing the finished equation leaves the expression from Tree
        // alone.
        exprn* tree = MakeBernoulliEqn_pz(DupExprn_pz(Tree("0.3", {"x"})), negate);
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(tree->isFunc());
        const funcexprn* call = tree->getFunc();
        EXPECT_EQ(call->fcn, _BernoulliDist_eqnfunc_pz);
        ASSERT_EQ(call->args.num(), 2);
        const exprn* own = call->args[0];
        // Negation wraps the node's own variable in a `not` and leaves the probability at 0.3. At
        // x = 1 the negated call therefore sees false and gives 1 - 0.3 = 0.7.
        if (negate) {
            ASSERT_TRUE(own->isFunc());
            EXPECT_EQ(own->getFunc()->fcn, _not_eqnfunc_pz);
            own = own->getFunc()->args[0];
        }
        ASSERT_TRUE(own->isVar());
        EXPECT_EQ(own->getVar()->index, 0);
        EXPECT_DOUBLE_EQ(Eval(tree, {1}), negate ? 0.7 : 0.3);
        EXPECT_DOUBLE_EQ(Eval(tree, {0}), negate ? 0.3 : 0.7);
        FreeExprn_pz(tree);
    }
}

}  // namespace
