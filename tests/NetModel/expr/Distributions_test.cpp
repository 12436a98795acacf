// The built-in distributions against closed forms from <cmath>, hand values, numerical
// integration of the densities, summed probabilities and brute-force noisy-max tables;
// their parameter checks, the infinity sentinels and the integer-range cases.

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Basic/SpecialVals.h"
#include "NetModel/expr/Distributions.h"
#include "support/EqnParseFixture.h"

namespace {

using Routine = void (*)(const double*, double*);
using VarRoutine = void (*)(int32_t, const double*, double*);
using Ref = std::function<double(double)>;

// The result starts at -12345, a value no case here expects, so a routine that returns without
// writing its result fails the comparison. The routine gets a bare pointer and no count: `args`
// must hold x and every parameter the routine reads.
double Call(Routine r, std::vector<double> args) {
    double result = -12345;
    r(args.data(), &result);
    return result;
}

// As Call, but for routines whose argument count varies: the count goes first, and the routine can
// judge from it whether the arguments form whole pairs or blocks.
double CallVar(VarRoutine r, std::vector<double> args) {
    double result = -12345;
    r(static_cast<int32_t>(args.size()), args.data(), &result);
    return result;
}

// The routines take x as the first argument and the parameters after it, so At(NormalDist_pz, 3,
// {1, 2}) calls with {3, 1, 2}. `params` is taken by value, which leaves the case's own vector
// unchanged by the insert.
double At(Routine r, double x, std::vector<double> params) {
    params.insert(params.begin(), x);
    return Call(r, params);
}

constexpr double PI = 3.141592653589793;

// Using erfc keeps the lower tail exact: 0.5 * (1 + erf(...)) would cancel to 0 for a far negative
// z, where erfc still gives a small positive number.
double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }
// The density for mean 0 and deviation 1. A case with another deviation must also divide by it, as
// the Normal case does with its / 2.
double phi(double z) { return std::exp(-z * z / 2) / std::sqrt(2 * PI); }

// Composite Simpson over [a, b].
double Integrate(const Ref& f, double a, double b, int steps = 4000) {
    // `steps` must be even, since the odd inner points weigh 4, the even ones 2 and the two ends
    // 1. With steps = 2 this is (f(a) + 4 f(middle) + f(b)) * h / 3.
    const double h = (b - a) / steps;
    double sum = f(a) + f(b);
    for (int i = 1; i < steps; ++i) sum += f(a + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

// Adds nothing of its own; the tests reach `env` and ReportsNumbered, which the message checks
// need, through the base fixture.
class DistributionsTest : public EqnParseFixture {};

// One distribution with fixed parameters. `density` and `cdf` are the routines under test, both
// called with x followed by `params`; the two Refs are the independent answers.
struct ContinuousCase {
    const char* name;
    Routine density;
    Routine cdf;
    std::vector<double> params;
    // Neighbouring points become the bounds of an integral, hence the order. The corners of the
    // two triangular densities (x = 2 and x = 1) are listed, so each integral runs over a smooth
    // piece, and shapes below 1 keep away from the end where their density is infinite.
    std::vector<double> xs;  // points inside the support, ascending
    Ref refdensity;
    Ref refcdf;              // empty: only the integration check
};

// The reference lambdas have the parameters written into them as numbers. Changing a `params` list
// means changing both lambdas of that case too, or the comparison is between two different
// distributions.
std::vector<ContinuousCase> ContinuousCases() {
    return {
        {"Normal", NormalDist_pz, NormalDistCDF_pz, {1, 2}, {-4, -1, 0.5, 1, 3, 7},
         [](double x) { return phi((x - 1) / 2) / 2; }, [](double x) { return Phi((x - 1) / 2); }},
        {"Lognormal", LognormalDist_pz, LognormalDistCDF_pz, {0.5, 0.8}, {0.05, 0.5, 1, 2, 6},
         [](double x) { return phi((std::log(x) - 0.5) / 0.8) / (0.8 * x); },
         [](double x) { return Phi((std::log(x) - 0.5) / 0.8); }},
        {"Exponential", ExponentialDist_pz, ExponentialDistCDF_pz, {1.5}, {0, 0.2, 1, 3},
         [](double x) { return 1.5 * std::exp(-1.5 * x); }, [](double x) { return 1 - std::exp(-1.5 * x); }},
        {"Gamma", GammaDist_pz, GammaDistCDF_pz, {3, 2}, {0.1, 1, 4, 9, 20},
         [](double x) { return x * x * std::exp(-x / 2) / (std::tgamma(3.0) * 8); },
         [](double x) {
             // A whole shape of 3 gives a finite sum for the cumulative. At x = 4 with scale 2, y
             // = 2 and the value is 1 - exp(-2) * 5, about 0.3233. The shape 0.7 in the next case
             // has no such sum, so it goes without a reference.
             const double y = x / 2;
             return 1 - std::exp(-y) * (1 + y + y * y / 2);
         }},
        {"Gamma shape 0.7", GammaDist_pz, GammaDistCDF_pz, {0.7, 1.3}, {0.2, 1, 3, 8},
         [](double x) { return std::pow(x, -0.3) * std::exp(-x / 1.3) / (std::tgamma(0.7) * std::pow(1.3, 0.7)); },
         nullptr},
        {"Weibull", WeibullDist_pz, WeibullDistCDF_pz, {1.7, 2.5}, {0.1, 1, 2.5, 6},
         [](double x) { return 1.7 / 2.5 * std::pow(x / 2.5, 0.7) * std::exp(-std::pow(x / 2.5, 1.7)); },
         [](double x) { return 1 - std::exp(-std::pow(x / 2.5, 1.7)); }},
        {"Uniform", UniformDist_pz, UniformDistCDF_pz, {-1, 3}, {-1, 0, 2.5, 3},
         [](double) { return 0.25; }, [](double x) { return (x + 1) / 4; }},
        {"Triangular", TriangularDist_pz, TriangularDistCDF_pz, {2, 1.5}, {0.6, 1.5, 2, 2.7, 3.4},
         [](double x) { return (1.5 - std::fabs(x - 2)) / 2.25; },
         [](double x) {
             // Centre 2 and half width 1.5 give the support 0.5 to 3.5, and 2.25 is 1.5 squared.
             // The upper half is one minus the triangle still to the right: x = 2.7 gives 1 - 0.5
             // * 0.64 / 2.25, about 0.8578.
             return x < 2 ? 0.5 * (x - 0.5) * (x - 0.5) / 2.25 : 1 - 0.5 * (3.5 - x) * (3.5 - x) / 2.25;
         }},
        {"Triangular3", Triangular3Dist_pz, Triangular3DistCDF_pz, {1, 0, 4}, {0.5, 1, 2, 3.9},
         [](double x) { return x < 1 ? 2 * x / 4 : 2 * (4 - x) / 12; },
         [](double x) { return x < 1 ? x * x / 4 : 1 - (4 - x) * (4 - x) / 12; }},
        {"Beta", BetaDist_pz, BetaDistCDF_pz, {2, 3}, {0.05, 0.3, 0.5, 0.9},
         [](double x) { return 12 * x * (1 - x) * (1 - x); },
         [](double x) { return 6 * x * x - 8 * x * x * x + 3 * x * x * x * x; }},
        {"Beta shapes 2.5, 0.8", BetaDist_pz, BetaDistCDF_pz, {2.5, 0.8}, {0.1, 0.5, 0.95},
         [](double x) {
             // The gamma functions form one over the beta function of 2.5 and 0.8, and 3.3 is the
             // sum of the two shapes.
             return std::pow(x, 1.5) * std::pow(1 - x, -0.2) * std::tgamma(3.3) / (std::tgamma(2.5) * std::tgamma(0.8));
         },
         nullptr},
        {"Beta4", Beta4Dist_pz, Beta4DistCDF_pz, {2, 3, 1, 3}, {1.1, 1.6, 2, 2.8},
         [](double x) {
             // Maps the support 1 to 3 onto 0 to 1. The density must then be divided by the width
             // 2 to keep its area at 1: x = 2 gives u = 0.5 and 12 * 0.5 * 0.25 / 2 = 0.75.
             const double u = (x - 1) / 2;
             return 12 * u * (1 - u) * (1 - u) / 2;
         },
         [](double x) {
             // The same mapping, but a cumulative is not scaled by the width: x = 2 gives 1.5 - 1
             // + 0.1875 = 0.6875.
             const double u = (x - 1) / 2;
             return 6 * u * u - 8 * u * u * u + 3 * u * u * u * u;
         }},
        {"Cauchy", CauchyDist_pz, CauchyDistCDF_pz, {1, 0.5}, {-3, 0.5, 1, 4},
         [](double x) { return 1 / (PI * 0.5 * (1 + (x - 1) * (x - 1) / 0.25)); },
         [](double x) { return 0.5 + std::atan((x - 1) / 0.5) / PI; }},
        {"ExtremeValue", ExtremeValueDist_pz, ExtremeValueDistCDF_pz, {1, 2}, {-3, 0, 1, 5, 12},
         [](double x) {
             // Location 1 and scale 2. The density is the derivative of exp(-exp(-z)), and the
             // final / 2 comes from dz/dx; at x = 1, z = 0 and it is exp(-1) / 2, about 0.184.
             const double z = (x - 1) / 2;
             return std::exp(-z - std::exp(-z)) / 2;
         },
         [](double x) { return std::exp(-std::exp(-(x - 1) / 2)); }},
    };
}

// Three checks for each case: both routines against the references at single points, the
// cumulative against the integrated density between points, and exact values at the infinity
// sentinels.
TEST_F(DistributionsTest, ContinuousAgainstClosedFormsAndIntegratedDensity) {
    for (const ContinuousCase& c : ContinuousCases()) {
        SCOPED_TRACE(c.name);
        for (double x : c.xs) {
            // The allowed error is 1e-9 in absolute terms for small densities and grows in
            // proportion for large ones.
            EXPECT_NEAR(At(c.density, x, c.params), c.refdensity(x), 1e-9 * (1 + c.refdensity(x))) << x;
            // A case built with nullptr holds an empty std::function, which tests false here;
            // calling it would throw.
            if (c.refcdf) {
                EXPECT_NEAR(At(c.cdf, x, c.params), c.refcdf(x), 2e-7) << x;
            }
        }
        // The cumulative grows by the integral of the density between the points.
        for (size_t i = 0; i + 1 < c.xs.size(); ++i) {
            // The loop condition i + 1 < size() also holds up for an empty list, where size() - 1
            // would wrap round to a huge unsigned number.
            const double a = c.xs[i], b = c.xs[i + 1];
            // Integrates the routine's own density, not the reference, so the two routines are
            // held to agree with each other. For cases without a reference this is the check on
            // how the cumulative rises in between.
            const double integral = Integrate([&](double x) { return At(c.density, x, c.params); }, a, b);
            // A difference of two cumulatives cancels any constant offset; the checks at the
            // sentinels below fix the ends at 0 and 1.
            EXPECT_NEAR(At(c.cdf, b, c.params) - At(c.cdf, a, c.params), integral, 2e-6) << a << " .. " << b;
        }
        // The ends of the line.
        EXPECT_EQ(At(c.density, INFINITY_DBL, c.params), 0);
        EXPECT_EQ(At(c.density, NEG_INFINITY_DBL, c.params), 0);
        EXPECT_EQ(At(c.cdf, INFINITY_DBL, c.params), 1);
        EXPECT_EQ(At(c.cdf, NEG_INFINITY_DBL, c.params), 0);
    }
}

// `args` is the complete argument list, x first, as Call passes it. Shared by the illegal
// parameters here and the refused values in IntegerRange.
struct ErrorCase {
    const char* name;
    Routine routine;
    std::vector<double> args;
};

// EXPECT_EQ against ERROR_DBL relies on the error value being an ordinary number equal to itself,
// not a NaN. Parameters are judged even where x alone would settle the answer: a zero deviation at
// the infinity sentinel still gives the error.
TEST_F(DistributionsTest, IllegalParametersGiveTheErrorValue) {
    // The NaN deviation matters because a NaN makes every ordering comparison false: a test
    // written as s <= 0 would let it through, while !(s > 0) catches it. For the discrete
    // routines, the fractional values are refused, not rounded.
    const ErrorCase cases[] = {
        {"Normal s 0", NormalDist_pz, {0, 0, 0}},
        {"Normal s < 0 cdf", NormalDistCDF_pz, {0, 0, -1}},
        {"Normal s 0 at infinity", NormalDist_pz, {INFINITY_DBL, 0, 0}},
        {"Lognormal", LognormalDist_pz, {1, 0, 0}},
        {"Lognormal cdf", LognormalDistCDF_pz, {1, 0, -2}},
        {"Exponential", ExponentialDist_pz, {1, 0}},
        {"Exponential cdf", ExponentialDistCDF_pz, {1, -1}},
        {"Gamma shape", GammaDist_pz, {1, 0, 1}},
        {"Gamma scale cdf", GammaDistCDF_pz, {1, 1, 0}},
        {"Weibull shape", WeibullDist_pz, {1, -1, 1}},
        {"Weibull scale cdf", WeibullDistCDF_pz, {1, 1, 0}},
        {"Uniform equal ends", UniformDist_pz, {1, 2, 2}},
        {"Uniform reversed cdf", UniformDistCDF_pz, {1, 3, 2}},
        {"Triangular width", TriangularDist_pz, {1, 0, 0}},
        {"Triangular width cdf", TriangularDistCDF_pz, {1, 0, -1}},
        {"Triangular3 mode below", Triangular3Dist_pz, {1, -1, 0, 4}},
        {"Triangular3 mode above cdf", Triangular3DistCDF_pz, {1, 5, 0, 4}},
        {"Triangular3 no width", Triangular3Dist_pz, {1, 1, 1, 1}},
        {"Beta a", BetaDist_pz, {0.5, 0, 1}},
        {"Beta b cdf", BetaDistCDF_pz, {0.5, 1, -1}},
        {"Beta4 width", Beta4Dist_pz, {0.5, 2, 2, 1, 1}},
        {"Beta4 shape", Beta4Dist_pz, {1.5, 0, 2, 1, 2}},
        {"Beta4 width cdf", Beta4DistCDF_pz, {0.5, 2, 2, 3, 1}},
        {"Cauchy", CauchyDist_pz, {0, 0, 0}},
        {"Cauchy cdf", CauchyDistCDF_pz, {0, 0, -1}},
        {"ExtremeValue", ExtremeValueDist_pz, {0, 0, 0}},
        {"ExtremeValue cdf", ExtremeValueDistCDF_pz, {0, 0, -1}},
        {"Normal NaN deviation", NormalDist_pz, {0, 0, NAN}},
        {"Single fraction", SingleDist_pz, {0.5, 1}},
        {"Single fraction cdf", SingleDistCDF_pz, {0.5, 1}},
        {"Bernoulli x 0.5", BernoulliDist_pz, {0.5, 0.3}},
        {"Bernoulli x 0.5 cdf", BernoulliDistCDF_pz, {0.5, 0.3}},
        {"Bernoulli p", BernoulliDist_pz, {1, 1.5}},
        {"Bernoulli p cdf", BernoulliDistCDF_pz, {1, -0.1}},
        {"DiscUniform reversed", DiscUniformDist_pz, {1, 3, 2}},
        {"DiscUniform fraction", DiscUniformDistCDF_pz, {1, 0.5, 2}},
        {"DiscUniform x fraction", DiscUniformDist_pz, {1.5, 0, 2}},
        {"Binomial n fraction", BinomialDist_pz, {1, 2.5, 0.5}},
        {"Binomial x fraction cdf", BinomialDistCDF_pz, {1.5, 3, 0.5}},
        {"Binomial p", BinomialDist_pz, {1, 3, 1.5}},
        {"Binomial n negative", BinomialDist_pz, {0, -2, 0.5}},
        {"Poisson mean", PoissonDist_pz, {1, 0}},
        {"Poisson mean cdf", PoissonDistCDF_pz, {1, -1}},
        {"Poisson x fraction", PoissonDist_pz, {2.7, 1}},
        {"Hypergeometric K > N", HypergeometricDist_pz, {1, 2, 5, 4}},
        {"Hypergeometric n > N", HypergeometricDist_pz, {1, 5, 2, 4}},
        {"Hypergeometric fraction", HypergeometricDist_pz, {1, 2, 2.5, 4}},
        {"NegBinomial r < 0", NegBinomialDist_pz, {1, -1, 0.5}},
        {"NegBinomial r < 0 cdf", NegBinomialDistCDF_pz, {1, -1, 0.5}},
        {"NegBinomial p 0", NegBinomialDist_pz, {1, 2, 0}},
        {"NegBinomial x fraction cdf", NegBinomialDistCDF_pz, {1.5, 2, 0.5}},
        {"Geometric p 0", GeometricDist_pz, {1, 0, 0}},
        {"Geometric p > 1 cdf", GeometricDistCDF_pz, {1, 1.5, 0}},
        {"Geometric fraction", GeometricDist_pz, {1.5, 0.5, 0}},
    };
    // The loop has no SCOPED_TRACE, so the streamed name is what tells which row failed.
    for (const ErrorCase& c : cases) EXPECT_EQ(Call(c.routine, c.args), ERROR_DBL) << c.name;
}

// The ends of the support, where a formula applied blindly would meet log(0), a power of 0 or a
// division by 0.
TEST_F(DistributionsTest, ContinuousEdgeCases) {
    // At x = 0 the first shape decides. With a = 1 the density is b * (1 - x)^(b - 1), here 3;
    // below 1 it is infinite, reported as the sentinel, and above 1 it is 0.
    EXPECT_EQ(Call(BetaDist_pz, {0, 1, 3}), 3);
    EXPECT_EQ(Call(BetaDist_pz, {0, 0.5, 3}), INFINITY_DBL);
    EXPECT_EQ(Call(BetaDist_pz, {0, 2, 3}), 0);
    // At x = 1 the expected density is 0 for all nine shape pairs, so here, unlike at x = 0, the
    // shapes make no difference.
    for (double a : {0.5, 1.0, 2.0})
        for (double b : {0.5, 1.0, 3.0}) EXPECT_EQ(Call(BetaDist_pz, {1, a, b}), 0) << a << ", " << b;
    // The widths are 0.5 and 10. Beta4 normally divides by the width, and a sentinel divided by
    // either would no longer compare equal to INFINITY_DBL.
    EXPECT_EQ(Call(Beta4Dist_pz, {2, 0.5, 3, 2, 2.5}), INFINITY_DBL);  // stays the sentinel
    EXPECT_EQ(Call(Beta4Dist_pz, {2, 0.5, 3, 2, 12}), INFINITY_DBL);
    // The peak of a triangle from 1 to 3 is 2 / (3 - 1) = 1, whatever the mode; here x is exactly
    // the mode, where the two sides meet.
    EXPECT_DOUBLE_EQ(Call(Triangular3Dist_pz, {1.5, 1.5, 1, 3}), 2.0 / 2);
    EXPECT_DOUBLE_EQ(Call(Triangular3Dist_pz, {3, 3, 1, 3}), 0);  // mode at the high end
    EXPECT_DOUBLE_EQ(Call(Triangular3DistCDF_pz, {3, 3, 1, 3}), 1);
    EXPECT_DOUBLE_EQ(Call(Triangular3DistCDF_pz, {1, 1, 1, 3}), 0);  // mode at the low end
    EXPECT_DOUBLE_EQ(Call(UniformDistCDF_pz, {5, 0, 2}), 1);
    // At x = 0 both log(x) and the 1 / x factor break down, yet the density must come out as 0.
    EXPECT_DOUBLE_EQ(Call(LognormalDist_pz, {0, 0, 1}), 0);
}

// Scales below 1 and far points overflow the intermediate values; the results stay real.
TEST_F(DistributionsTest, OverflowGivesNoNaNOrInfinity) {
    // 1e300 / 1e-10 and 1e300 * 1e10 pass the largest double, about 1.8e308, as does (1 / 1e-200)
    // squared. They become an IEEE infinity, and going on to infinity times 0 or infinity minus
    // infinity would make a NaN.
    const struct {
        const char* name;
        Routine routine;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"Gamma cdf, x / t overflows", GammaDistCDF_pz, {1e300, 2, 1e-10}, 1},
        {"Gamma density far out", GammaDist_pz, {1e300, 2, 1e-10}, 0},
        {"Weibull density, u overflows", WeibullDist_pz, {1, 2, 1e-200}, 0},
        {"Weibull cdf, u overflows", WeibullDistCDF_pz, {1, 2, 1e-200}, 1},
        {"ExtremeValue density far below", ExtremeValueDist_pz, {-1e300, 0, 1e-10}, 0},
        {"ExtremeValue density far above", ExtremeValueDist_pz, {1e300, 0, 1e-10}, 0},
        {"ExtremeValue cdf far below", ExtremeValueDistCDF_pz, {-1e300, 0, 1e-10}, 0},
        {"ExtremeValue cdf far above", ExtremeValueDistCDF_pz, {1e300, 0, 1e-10}, 1},
        {"Normal cdf far above", NormalDistCDF_pz, {1e300, 0, 1e-10}, 1},
        {"Normal cdf far below", NormalDistCDF_pz, {-1e300, 0, 1e-10}, 0},
        {"Normal density far", NormalDist_pz, {1e300, 0, 1e-10}, 0},
        {"Cauchy density far", CauchyDist_pz, {1e300, 0, 1e-10}, 0},
        {"Cauchy cdf far", CauchyDistCDF_pz, {1e300, 0, 1e-10}, 1},
        {"Exponential density far", ExponentialDist_pz, {1e300, 1e10}, 0},
        {"Exponential cdf far", ExponentialDistCDF_pz, {1e300, 1e10}, 1},
        {"Poisson cdf far", PoissonDistCDF_pz, {1e300, 3}, 1},
    };
    // An exact comparison also catches a NaN, which is unequal to everything including itself.
    for (const auto& c : cases) EXPECT_EQ(Call(c.routine, c.args), c.expected) << c.name;
}

// The discrete counterpart of ContinuousCase: `prob` is checked at each whole x from `lo` to `hi`,
// and its running sum stands in for a reference cumulative.
struct DiscreteCase {
    const char* name;
    Routine prob;
    // Null for the hypergeometric case, which then has its probabilities and their total checked
    // but no cumulative.
    Routine cdf;  // may be none
    std::vector<double> params;
    // No probability may lie below `lo`, because the running sum starts there at 0. Many ranges
    // start or end outside the support on purpose-built zeros, so that a whole x outside it is
    // seen to give 0 and not the error value.
    int lo, hi;    // the support, or enough of it to hold all but 1e-12
    std::function<double(int)> ref;
};

// Works in logarithms because the factorials overflow a double beyond 170!. With n = 4 and k = 2:
// ln 24 - ln 2 - ln 2 = ln 6.
double LnChoose(double n, double k) { return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1); }

std::vector<DiscreteCase> DiscreteCases() {
    return {
        {"Single", SingleDist_pz, SingleDistCDF_pz, {3}, -2, 6, [](int x) { return x == 3 ? 1.0 : 0.0; }},
        {"Bernoulli", BernoulliDist_pz, BernoulliDistCDF_pz, {0.3}, -1, 3,
         [](int x) { return x == 1 ? 0.3 : x == 0 ? 0.7 : 0.0; }},
        {"DiscUniform", DiscUniformDist_pz, DiscUniformDistCDF_pz, {2, 5}, 0, 8,
         [](int x) { return 2 <= x && x <= 5 ? 0.25 : 0.0; }},
        {"Binomial", BinomialDist_pz, BinomialDistCDF_pz, {10, 0.3}, -1, 12,
         [](int x) {
             // For x = 3 this is 120 * 0.027 * 0.0824, about 0.2668.
             return x < 0 || x > 10 ? 0.0 : std::exp(LnChoose(10, x)) * std::pow(0.3, x) * std::pow(0.7, 10 - x);
         }},
        {"Binomial n 200", BinomialDist_pz, BinomialDistCDF_pz, {200, 0.5}, 0, 200,
         [](int x) { return std::exp(LnChoose(200, x) + 200 * std::log(0.5)); }},
        {"Binomial p 0", BinomialDist_pz, BinomialDistCDF_pz, {5, 0}, -1, 6, [](int x) { return x == 0 ? 1.0 : 0.0; }},
        {"Binomial p 1", BinomialDist_pz, BinomialDistCDF_pz, {5, 1}, -1, 6, [](int x) { return x == 5 ? 1.0 : 0.0; }},
        {"Poisson", PoissonDist_pz, PoissonDistCDF_pz, {3.5}, -1, 60,
         [](int x) { return x < 0 ? 0.0 : std::exp(x * std::log(3.5) - 3.5 - std::lgamma(x + 1.0)); }},
        {"Hypergeometric", HypergeometricDist_pz, nullptr, {5, 7, 20}, -1, 6,
         [](int x) {
             // The parameters {5, 7, 20} are draws, marked items and all items, so 13 are
             // unmarked. x = 2 gives 21 * 286 / 15504, about 0.387.
             return x < 0 || x > 5 ? 0.0 : std::exp(LnChoose(7, x) + LnChoose(13, 5 - x) - LnChoose(20, 5));
         }},
        {"NegBinomial", NegBinomialDist_pz, NegBinomialDistCDF_pz, {3, 0.4}, -1, 150,
         [](int x) {
             // The chance of x failures before the third success: 0.4 cubed = 0.064 for x = 0,
             // then 3 * 0.064 * 0.6 = 0.1152 for x = 1.
             return x < 0 ? 0.0 : std::exp(LnChoose(x + 2, x) + 3 * std::log(0.4) + x * std::log(0.6));
         }},
        {"NegBinomial r 0", NegBinomialDist_pz, NegBinomialDistCDF_pz, {0, 0.4}, -1, 3,
         [](int x) { return x == 0 ? 1.0 : 0.0; }},
        {"NegBinomial p 1", NegBinomialDist_pz, NegBinomialDistCDF_pz, {4, 1}, -1, 3,
         [](int x) { return x == 0 ? 1.0 : 0.0; }},
        {"Geometric", GeometricDist_pz, GeometricDistCDF_pz, {0.25, 17}, -1, 200,
         [](int x) { return x < 0 ? 0.0 : 0.25 * std::pow(0.75, x); }},
        {"Geometric p 1", GeometricDist_pz, GeometricDistCDF_pz, {1, -3}, -1, 3,
         [](int x) { return x == 0 ? 1.0 : 0.0; }},
    };
}

TEST_F(DistributionsTest, DiscreteAgainstClosedFormsAndSummedProbabilities) {
    for (const DiscreteCase& c : DiscreteCases()) {
        SCOPED_TRACE(c.name);
        double sum = 0;
        for (int x = c.lo; x <= c.hi; ++x) {
            const double p = At(c.prob, x, c.params);
            // The fixed 1e-12 covers expected zeros and tiny tails; the second term allows a
            // relative error of 1e-9 elsewhere.
            EXPECT_NEAR(p, c.ref(x), 1e-12 + 1e-9 * c.ref(x)) << x;
            // Added before the cumulative is compared, since the cumulative at x includes x
            // itself.
            sum += p;
            if (c.cdf) {  // the incomplete gamma and beta functions are good to about 1e-7
                EXPECT_NEAR(At(c.cdf, x, c.params), sum, 1e-7) << x;
            }
        }
        // Also guards the table: a range too narrow for its distribution leaves the sum short of 1
        // and fails here.
        EXPECT_NEAR(sum, 1, 1e-9);
        // The infinity sentinels are accepted as x by the whole-number routines too, though a
        // large ordinary value such as 3e9 is refused in IntegerRange.
        EXPECT_EQ(At(c.prob, INFINITY_DBL, c.params), 0);
        EXPECT_EQ(At(c.prob, NEG_INFINITY_DBL, c.params), 0);
        if (c.cdf) {
            EXPECT_EQ(At(c.cdf, INFINITY_DBL, c.params), 1);
            EXPECT_EQ(At(c.cdf, NEG_INFINITY_DBL, c.params), 0);
        }
    }
}

TEST_F(DistributionsTest, DiscreteEdgeCases) {
    // A whole x past the support is legal and has probability 0, with the cumulative at 1; the
    // fractional x = 0.5 was an error.
    EXPECT_EQ(Call(BernoulliDist_pz, {2, 0.3}), 0);
    EXPECT_EQ(Call(BernoulliDistCDF_pz, {2, 0.3}), 1);
    // At x = n the usual incomplete beta form would have a shape n - x of 0, so this end must give
    // exactly 1.
    EXPECT_EQ(Call(BinomialDistCDF_pz, {7, 7, 0.4}), 1);
    // The Poisson cumulative takes a fractional x and steps down to the whole number below, while
    // the Poisson probability and the binomial cumulative refuse one.
    EXPECT_EQ(Call(PoissonDistCDF_pz, {2.7, 1.5}), Call(PoissonDistCDF_pz, {2, 1.5}));
    // Two draws from 4 items of which 2 are marked: one marked item comes up in 2 * 2 of the 6
    // possible pairs, none in 1 of them.
    EXPECT_DOUBLE_EQ(Call(HypergeometricDist_pz, {1, 2, 2, 4}), 4.0 / 6);
    EXPECT_DOUBLE_EQ(Call(HypergeometricDist_pz, {0, 2, 2, 4}), 1.0 / 6);
    // Three draws from 4 items with 3 marked must take at least 3 + 3 - 4 = 2 marked ones, so 0 is
    // impossible though not an error.
    EXPECT_EQ(Call(HypergeometricDist_pz, {0, 3, 3, 4}), 0);  // x below n + K - N
    // The last argument of the geometric routines has no effect on the result in these calls.
    EXPECT_EQ(Call(GeometricDist_pz, {3, 0.5, 1}), Call(GeometricDist_pz, {3, 0.5, -1e9}));
    EXPECT_EQ(Call(GeometricDistCDF_pz, {3, 0.5, 1}), Call(GeometricDistCDF_pz, {3, 0.5, 77}));
}

// Whole numbers beyond the 32-bit range are compared as doubles and refused, never
// converted; sums of counts are formed in 64 bits.
TEST_F(DistributionsTest, IntegerRange) {
    // Converting a double outside the range of an integer type is undefined in C++, so the range
    // has to be tested first. The IEEE infinity is refused although INFINITY_DBL is accepted by
    // the same routine: the two are different values.
    const ErrorCase refused[] = {
        {"Poisson x", PoissonDist_pz, {3e9, 2}},
        {"Binomial n", BinomialDist_pz, {1, 1e10, 0.5}},
        {"Binomial x cdf", BinomialDistCDF_pz, {-3e9, 10, 0.5}},
        {"DiscUniform bound", DiscUniformDist_pz, {1, 0, 1e12}},
        {"Hypergeometric N", HypergeometricDist_pz, {1, 2, 2, 5e9}},
        {"NegBinomial r", NegBinomialDist_pz, {1, 1e20, 0.5}},
        {"Single NaN", SingleDist_pz, {NAN, 1}},
        {"Binomial IEEE infinity", BinomialDist_pz, {INFINITY, 10, 0.5}},
    };
    for (const ErrorCase& c : refused) EXPECT_EQ(Call(c.routine, c.args), ERROR_DBL) << c.name;
    // r + x - 1 passes the 32-bit range: a real, tiny probability.
    const double big = Call(NegBinomialDist_pz, {2e9, 2e9, 0.5});
    // The sum is 3999999999, above the 32-bit maximum of 2147483647. The true probability is about
    // 6.3e-6, well inside these bounds.
    EXPECT_GE(big, 0);
    EXPECT_LT(big, 1e-3);
    const double expected = std::exp(LnChoose(4e9 - 1, 2e9) + 4e9 * std::log(0.5));
    // The logarithms are near 1e11, where neighbouring doubles lie about 1.5e-5 apart. That error
    // carries over into the relative error of the result, hence a tolerance as loose as 1e-3.
    EXPECT_NEAR(big, expected, 1e-3 * expected);
    // The full 32-bit range holds 4294967296 values, a count that does not fit in 32 bits;
    // 2147483649 of them are at or below 0.
    EXPECT_DOUBLE_EQ(Call(DiscUniformDistCDF_pz, {0, -2147483648.0, 2147483647.0}), 2147483649.0 / 4294967296.0);
}

// Arguments are x, a leak probability, then pairs of condition and probability, so a proper count
// is even and at least 2.
TEST_F(DistributionsTest, NoisyOrAndNoisyAnd) {
    EXPECT_EQ(CallVar(NoisyOrDist_pz, {1, 0.1, 1}), ERROR_DBL);  // odd count
    EXPECT_EQ(CallVar(NoisyOrDist_pz, {1}), ERROR_DBL);
    EXPECT_EQ(CallVar(NoisyOrDist_pz, {1, 0, 0, 0.5, 0, 0.7}), 0);
    // The inactive pair with 0.9 drops out. The others must all fail for a 0: 0.9 * 0.5 * 0.8 =
    // 0.36, which leaves 0.64 for x = 1.
    EXPECT_DOUBLE_EQ(CallVar(NoisyOrDist_pz, {1, 0.1, 1, 0.5, 0, 0.9, 1, 0.2}), 1 - 0.9 * 0.5 * 0.8);
    EXPECT_DOUBLE_EQ(CallVar(NoisyOrDist_pz, {0, 0.1, 1, 0.5, 0, 0.9, 1, 0.2}), 0.9 * 0.5 * 0.8);
    // With no pairs the leak alone decides.
    EXPECT_DOUBLE_EQ(CallVar(NoisyOrDist_pz, {1, 0.2}), 0.2);
    EXPECT_EQ(CallVar(NoisyOrDist_pz, {1, 0.1, 1, 1.5}), ERROR_DBL);
    EXPECT_DOUBLE_EQ(CallVar(NoisyOrDist_pz, {1, 0.1, 0, 1.5}), 0.1);  // inactive: not checked
    EXPECT_EQ(CallVar(NoisyOrDist_pz, {1, 0.1, 1, 1, 1, 7}), 1);       // q reached 0: the rest unread
    // NoisyAnd: a pair takes part unless its condition is exactly 1.
    EXPECT_DOUBLE_EQ(CallVar(NoisyAndDist_pz, {1, 0.1, 0, 0.5, 1, 0.9}), 0.9 * 0.5);
    // The chance of 1 is 0.45, the pair whose condition is 1 being left out, so x = 0 gets 0.55.
    EXPECT_DOUBLE_EQ(CallVar(NoisyAndDist_pz, {0, 0.1, 0, 0.5, 1, 0.9}), 1 - 0.9 * 0.5);
    EXPECT_EQ(CallVar(NoisyAndDist_pz, {1, 0.1, 0, 2}), ERROR_DBL);
    EXPECT_EQ(CallVar(NoisyAndDist_pz, {1, 0.1, 0}), ERROR_DBL);
}

// Arguments are x, the number of states m, then blocks of m probabilities each followed by an
// active flag.
TEST_F(DistributionsTest, NoisyMaxTableHandValues) {
    // The largest state is 0 only if both blocks give 0: 0.7 * 0.9 = 0.63. State 1 takes the
    // remaining 0.37.
    EXPECT_DOUBLE_EQ(CallVar(NoisyMaxTableDist_pz, {0, 2, 0.7, 0.3, 1, 0.9, 0.1, 1}), 0.63);
    EXPECT_DOUBLE_EQ(CallVar(NoisyMaxTableDist_pz, {1, 2, 0.7, 0.3, 1, 0.9, 0.1, 1}), 0.37);
    // An inactive block does not count.
    EXPECT_DOUBLE_EQ(CallVar(NoisyMaxTableDist_pz, {0, 2, 0.7, 0.3, 0, 0.9, 0.1, 1}), 0.9);
    // Legal calls must leave none of the three messages that NoisyMaxTableReports provokes.
    EXPECT_TRUE(ReportsNumbered(-2513).empty() && ReportsNumbered(-2514).empty() && ReportsNumbered(-2515).empty());
}

TEST_F(DistributionsTest, NoisyMaxTableReports) {
    // A well-formed call has 2 + k * (m + 1) arguments for k blocks. With m = 2, 5 or 8 fit and 6
    // gives -2514.
    const struct {
        std::vector<double> args;
        int32_t number;  // 0: the error value without a message
        // Null where the message number is checked but not the wording.
        const char* text;
    } cases[] = {
        {{0, 0, 1}, -2513,
         "number of states for output node in NoisyMaxTableDist is declared 0, but it must be 1 or more"},
        {{0, -1e30, 1}, -2513, nullptr},
        {{0, 2, 0.5, 0.5, 1, 0.2}, -2514, "wrong number of arguments to NoisyMaxTableDist"},
        {{0, 1e12, 1, 1}, -2514, nullptr},
        {{0}, -2514, nullptr},
        {{1, 2, 0.7, 0.2, 1}, -2515, "a probability vector in NoisyMaxDist doesn't sum to 1"},
        {{2, 2, 0.7, 0.3, 1}, 0, nullptr},    // x past the states
        {{-1, 2, 0.7, 0.3, 1}, 0, nullptr},
        {{0.5, 2, 0.7, 0.3, 1}, 0, nullptr},  // x no whole number
    };
    for (const auto& c : cases) {
        // The count before the call is also the index at which a new report will stand, as reports
        // are appended to the group.
        const int32_t before = env->rootgroup->nummembers;
        EXPECT_EQ(CallVar(NoisyMaxTableDist_pz, c.args), ERROR_DBL);
        // Must be an ASSERT: without a new report, members[before] below would lie past the end.
        // For number 0 it checks that the call stayed silent.
        ASSERT_EQ(env->rootgroup->nummembers, before + (c.number ? 1 : 0)) << c.args[0] << ", " << c.args[1];
        if (c.number) {
            const rept* shown = env->rootgroup->members[before];
            EXPECT_EQ(shown->number, c.number);
            if (c.text) {
                EXPECT_STREQ(shown->text, c.text);
            }
        }
    }
}

// The noisy-max of random blocks against the largest state picked, by enumeration.
TEST_F(DistributionsTest, NoisyMaxTableMatchesEnumeration) {
    // The fixed seed repeats the same run each time, though the standard leaves the exact output
    // of uniform_real_distribution to the library, so values may differ between platforms.
    std::mt19937 rng(7);
    // Staying at 0.05 or above keeps the block sum positive for the division that normalizes it.
    std::uniform_real_distribution<double> unit(0.05, 1);
    for (int trial = 0; trial < 20; ++trial) {
        // States run through 1 to 4 and blocks through 1 to 3. As 4 and 3 share no factor, the
        // first 12 trials meet every combination.
        const int m = 1 + trial % 4, blocks = 1 + trial % 3;
        // The leading 0 is a placeholder for x, overwritten for each state at the end of the
        // trial.
        std::vector<double> args{0, double(m)};
        std::vector<std::vector<double>> active;
        for (int b = 0; b < blocks; ++b) {
            std::vector<double> probs(m);
            double sum = 0;
            for (double& p : probs) sum += p = unit(rng);
            for (double& p : probs) p /= sum;
            // The first block is always on, so at least one block counts. The others are switched
            // by the generator's lowest bit.
            const bool on = b == 0 || rng() % 2;
            // Inactive blocks are passed to the routine as well but kept out of `active`, so the
            // comparison shows that the flag is obeyed.
            args.insert(args.end(), probs.begin(), probs.end());
            args.push_back(on ? 1 : 0);
            if (on) active.push_back(probs);
        }
        std::vector<double> expected(m, 0);
        std::vector<int> pick(active.size(), 0);
        // Walks through every choice of one state per active block, adding the product of their
        // probabilities to the largest state chosen. `pick` counts like an odometer with its first
        // digit fastest: for m = 2 and two blocks, 00, 10, 01, 11.
        for (;;) {
            double p = 1;
            int largest = 0;
            for (size_t b = 0; b < active.size(); ++b) {
                p *= active[b][pick[b]];
                largest = std::max(largest, pick[b]);
            }
            expected[largest] += p;
            size_t b = 0;
            while (b < active.size() && ++pick[b] == m) pick[b++] = 0;
            // Each digit that reaches m goes back to 0 and carries to the next; a carry out of the
            // last block means all choices are done.
            if (b == active.size()) break;
        }
        for (int k = 0; k < m; ++k) {
            args[0] = k;
            EXPECT_NEAR(CallVar(NoisyMaxTableDist_pz, args), expected[k], 1e-12) << trial << ", state " << k;
        }
    }
}

// Evaluated directly, the function gives the error value and exactly one report, whose text asks
// for conversion to a table.
TEST_F(DistributionsTest, NoisySumTableValueNeedsATable) {
    EXPECT_EQ(CallVar(NoisySumTableDist_pz, {1, 0, 1, 1, 0.5, 1}), ERROR_DBL);
    std::vector<rept*> shown = ReportsNumbered(-2548);
    // Stops the test if the report is absent, before shown[0] is read.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_STREQ(shown[0]->text,
                 "convert this equation to CPT table before using, since it contains the NoisySumTableDist function");
}

}  // namespace
