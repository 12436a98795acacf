// Special functions against independent truth: exact factorials, Pascal's triangle, the
// standard library's lgamma, erf and erfc, Poisson and binomial sums, and closed forms of
// the incomplete beta function.

#include "Basic/Functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "support/EnvFixture.h"

namespace {

const double SQRT_HALF = std::sqrt(0.5);

// Relative difference, with both sides 0 counting as equal.
double relerr(double value, double truth) {
    if (value == truth) return 0;
    return std::fabs(value - truth) / std::fabs(truth);
}

class FunctionsTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        initfunctions_ut();
    }

    // True when a failed assertion with this expression text was reported.
    bool assertionreported(const char* expr) const {
        std::string wanted = std::string("(") + expr + ").";
        for (const DisplayCall_fc& call : CallsOf(DisplayKind_fc::InternalError))
            if (call.text.find(wanted) != std::string::npos) return true;
        return false;
    }
};

// ---- Factorials and binomial coefficients ----

TEST_F(FunctionsTest, FactorialsAreExactWhereDoublesHoldThem) {
    double exact = 1;
    for (int n = 0; n <= 22; ++n) {  // n! is an exact double up to 22!
        if (n > 0) exact *= n;
        EXPECT_EQ(factorial_ut(n), exact) << n;
    }
    EXPECT_EQ(factorial_ut(5), 120);
    EXPECT_EQ(factorial_ut(20), 2432902008176640000.0);
}

TEST_F(FunctionsTest, FactorialsAndTheirLogarithmsAgreeWithLgamma) {
    for (int n = 0; n <= 170; ++n) {
        double truth = std::lgamma(n + 1.0);
        EXPECT_NEAR(lnfactorial_ut(n), truth, 1e-9 * std::max(1.0, truth)) << n;
        EXPECT_LT(relerr(factorial_ut(n), std::exp(truth)), 1e-9 * std::max(1.0, truth)) << n;
        // A second call reads the lazily filled entry.
        EXPECT_EQ(lnfactorial_ut(n), lnfactorial_ut(n)) << n;
    }
    EXPECT_EQ(lnfactorial_ut(0), 0);
    EXPECT_EQ(lnfactorial_ut(1), 0);
}

TEST_F(FunctionsTest, BinomialCoefficientsFollowPascalsTriangle) {
    std::vector<double> row{1};
    for (int n = 0; n <= 100; ++n) {
        for (int k = 0; k <= n; ++k) {
            // Pascal's sums are exact below 2^53, that is through row 55 or so.
            double tol = n <= 55 ? 1e-15 : 1e-13;
            EXPECT_LT(relerr(binomialcoef_ut(n, k), row[k]), tol) << n << " " << k;
        }
        std::vector<double> next(n + 2, 1);
        for (int k = 1; k <= n; ++k) next[k] = row[k - 1] + row[k];
        row = next;
    }
    EXPECT_EQ(binomialcoef_ut(5, 2), 10);
}

TEST_F(FunctionsTest, LargeBinomialCoefficientsAreRoundedFromLogarithms) {
    struct Case {
        int n, k;
    };
    for (Case c : {Case{101, 0}, Case{101, 1}, Case{120, 3}, Case{150, 75}, Case{300, 40}}) {
        double truth =
            std::exp(std::lgamma(c.n + 1.0) - std::lgamma(c.k + 1.0) - std::lgamma(c.n - c.k + 1.0));
        double value = binomialcoef_ut(c.n, c.k);
        EXPECT_LT(relerr(value, truth), 1e-7) << c.n << " " << c.k;
        EXPECT_EQ(value, std::floor(value)) << c.n << " " << c.k;
    }
    EXPECT_EQ(binomialcoef_ut(120, 3), 280840);
}

TEST_F(FunctionsTest, IllegalFactorialArgumentsAreAssertions) {
    ExpectInternalErrors(4);
    EXPECT_EQ(lnfactorial_ut(-1), 0);
    EXPECT_EQ(factorial_ut(-3), 1);
    EXPECT_TRUE(assertionreported("nn >= 0"));
    EXPECT_EQ(binomialcoef_ut(3, 5), 1);
    EXPECT_TRUE(assertionreported("k <= n"));
    EXPECT_EQ(binomialcoef_ut(3, -1), 1);
    EXPECT_TRUE(assertionreported("k >= 0"));
}

// ---- Gamma and beta ----

TEST_F(FunctionsTest, LnGammaAgreesWithTheStandardLibrary) {
    for (double x : {1e-6, 0.001, 0.1, 0.5, 0.999, 1.0, 1.5, 2.0, 3.7, 10.0, 50.5, 171.0, 1000.0,
                     1e5}) {
        double truth = std::lgamma(x);
        EXPECT_NEAR(lngamma_ut(x), truth, 2e-10 * std::max(1.0, std::fabs(truth))) << x;
    }
}

TEST_F(FunctionsTest, LnGammaOfNonPositiveArgumentIsAnAssertion) {
    ExpectInternalErrors(2);
    EXPECT_EQ(lngamma_ut(0.0), 0);  // the answer in tests is to give up
    EXPECT_TRUE(assertionreported("xx > 0"));
    lngamma_ut(-1e9);  // no descent through a billion recursions
}

TEST_F(FunctionsTest, BetaFunction) {
    struct Case {
        double a, b, truth;
    };
    const Case cases[] = {
        {1, 1, 1}, {2, 3, 1.0 / 12}, {0.5, 0.5, M_PI}, {3, 0.5, 16.0 / 15}, {10, 20, 4.9925087406346778e-09},
    };
    for (const Case& c : cases) EXPECT_LT(relerr(betafunc_ut(c.a, c.b), c.truth), 1e-9) << c.a << " " << c.b;
}

// P(a, x) and Q(a, x) for integer a: Q is the Poisson probability of fewer than a events.
TEST_F(FunctionsTest, IncompleteGammaMatchesPoissonSumsForIntegerA) {
    for (int a = 1; a <= 30; ++a) {
        for (double x = 0.01; x < 100; x *= 1.3) {
            double term = std::exp(-x), below = 0, above = 0;
            int k = 0;
            for (; k < a; ++k, term *= x / k) below += term;
            for (; term > above * 1e-18; ++k, term *= x / k) above += term;
            EXPECT_LT(relerr(incgammaq_ut(a, x), below), 3e-7) << a << " " << x;
            if (above > 1e-300) {
                EXPECT_LT(relerr(incgammap_ut(a, x), above), 3e-7) << a << " " << x;
            }
        }
    }
}

TEST_F(FunctionsTest, IncompleteGammaOfOneHalfIsTheErrorFunction) {
    for (double x : {0.0, 1e-8, 0.01, 0.3, 1.0, 1.4999, 1.5, 1.5001, 2.0, 5.0, 20.0, 200.0}) {
        double z = std::sqrt(x);
        EXPECT_LT(relerr(incgammap_ut(0.5, x), std::erf(z)), 3e-7) << x;
        EXPECT_LT(relerr(incgammaq_ut(0.5, x), std::erfc(z)), 3e-7) << x;
    }
}

TEST_F(FunctionsTest, IncompleteGammaOfIllegalArgumentsIsAnAssertion) {
    ExpectInternalErrors(3);  // a <= 0 also reaches ln Gamma(a)
    EXPECT_EQ(incgammap_ut(2.0, -1.0), 0);
    EXPECT_TRUE(assertionreported("x >= 0.0"));
    incgammaq_ut(-1.0, 0.5);
    EXPECT_TRUE(assertionreported("a > 0.0"));
    EXPECT_TRUE(assertionreported("xx > 0"));
}

TEST_F(FunctionsTest, IncompleteBetaClosedForms) {
    for (double a : {0.3, 1.0, 2.5, 7.0}) {
        for (double x = 0.005; x < 1; x += 0.0199) {
            EXPECT_LT(relerr(incbeta_ut(a, 1, x), std::pow(x, a)), 1e-7) << a << " " << x;
            EXPECT_LT(relerr(incbeta_ut(1, a, x), 1 - std::pow(1 - x, a)), 1e-7) << a << " " << x;
        }
    }
    for (double a : {0.3, 2.5}) {
        EXPECT_EQ(incbeta_ut(a, 3, 0), 0);
        EXPECT_EQ(incbeta_ut(a, 3, 1), 1);
    }
}

// I_p(k, n - k + 1) is the probability of at least k successes in n trials.
TEST_F(FunctionsTest, IncompleteBetaMatchesBinomialTails) {
    for (int n = 1; n <= 40; ++n) {
        for (int k = 1; k <= n; ++k) {
            for (double p : {0.01, 0.1, 0.3, 0.5, 0.77, 0.95}) {
                double tail = 0;
                for (int j = k; j <= n; ++j)
                    tail += std::exp(std::lgamma(n + 1.0) - std::lgamma(j + 1.0) -
                                     std::lgamma(n - j + 1.0) + j * std::log(p) +
                                     (n - j) * std::log1p(-p));
                EXPECT_LT(relerr(incbeta_ut(k, n - k + 1, p), tail), 1e-6)
                    << n << " " << k << " " << p;
            }
        }
    }
}

TEST_F(FunctionsTest, IncompleteBetaIsSymmetric) {
    for (double a : {0.3, 1.0, 2.5, 7.0, 30.0})
        for (double b : {0.4, 1.0, 3.0, 12.0})
            for (double x = 0.001; x < 1; x += 0.0371)
                EXPECT_NEAR(incbeta_ut(a, b, x), 1 - incbeta_ut(b, a, 1 - x), 1e-12)
                    << a << " " << b << " " << x;
}

TEST_F(FunctionsTest, IncompleteBetaOutsideTheUnitIntervalIsAnAssertion) {
    ExpectInternalErrors(1);
    EXPECT_EQ(incbeta_ut(2, 3, 1.5), 0);
    EXPECT_TRUE(assertionreported("0.0 <= x && x <= 1.0"));
}

// ---- Error function and the normal distribution ----

TEST_F(FunctionsTest, ErrorFunctionsAgreeWithTheStandardLibrary) {
    for (double x = -10; x <= 25; x += 0.0037) {
        if (x <= 10) {
            EXPECT_LT(relerr(erf_ut(x), std::erf(x)), 3e-7) << x;
        }
        EXPECT_LT(relerr(erfc_ut(x), std::erfc(x)), 3e-7) << x;
        EXPECT_LT(relerr(erfcc_ut(x), std::erfc(x)), 1.2e-7) << x;
    }
    EXPECT_EQ(erf_ut(0), 0);
    EXPECT_EQ(erfc_ut(0), 1);
}

// Squares of such arguments overflow; the functions still reach their limits quietly.
TEST_F(FunctionsTest, HugeFiniteArgumentsGiveTheLimits) {
    for (double x : {1e100, 1e155, 1e300, 1.7e308}) {
        EXPECT_EQ(erf_ut(x), 1) << x;
        EXPECT_EQ(erf_ut(-x), -1) << x;
        EXPECT_EQ(erfc_ut(x), 0) << x;
        EXPECT_EQ(erfc_ut(-x), 2) << x;
        EXPECT_EQ(normalhalfcdf_ut(x), 0.5) << x;
        EXPECT_EQ(incgammaq_ut(3, x), 0) << x;
        EXPECT_EQ(incgammap_ut(3, x), 1) << x;
    }
    EXPECT_EQ(normalprob_ut(-1e300, 1e300), 1);
    EXPECT_EQ(normalprob_ut(NEG_INFINITY_DBL, -1e300), 0);
}

TEST_F(FunctionsTest, NormalDensityHalfCdfAndTail) {
    EXPECT_EQ(normaldensity_ut(0), 0.3989422804014327);
    EXPECT_EQ(normaldensity_ut(INFINITY_DBL), 0);
    EXPECT_EQ(normaldensity_ut(NEG_INFINITY_DBL), 0);
    EXPECT_EQ(normalhalfcdf_ut(INFINITY_DBL), 0.5);
    EXPECT_EQ(normalhalfcdf_ut(NEG_INFINITY_DBL), -0.5);
    EXPECT_EQ(normaltail_ut(INFINITY_DBL), 0);
    EXPECT_EQ(normaltail_ut(NEG_INFINITY_DBL), 1);
    EXPECT_NEAR(normaltail_ut(0), 0.5, 0.5 * 1.2e-7);
    for (double x = -12; x <= 36; x += 0.0113) {
        EXPECT_LT(relerr(normaldensity_ut(x), std::exp(-x * x / 2) / std::sqrt(2 * M_PI)), 1e-14)
            << x;
        EXPECT_LT(relerr(normalhalfcdf_ut(x), 0.5 * std::erf(x * SQRT_HALF)), 3e-7) << x;
        EXPECT_LT(relerr(normaltail_ut(x), 0.5 * std::erfc(x * SQRT_HALF)), 1.2e-7) << x;
    }
}

TEST_F(FunctionsTest, NormalProbabilityOfHalfTheLine) {
    EXPECT_EQ(normalprob_ut(NEG_INFINITY_DBL, 0), 0.5);
    EXPECT_EQ(normalprob_ut(0, INFINITY_DBL), 0.5);
    EXPECT_EQ(normalprob_ut(NEG_INFINITY_DBL, INFINITY_DBL), 1);
}

// Cut points of a discretisation, walked in order, again in a shuffled order, and with
// unrelated calls in between: the cache must never change a result.
TEST_F(FunctionsTest, NormalProbabilityCacheGivesTheUncachedResult) {
    const double cuts[] = {NEG_INFINITY_DBL, -4, -2.5, -1, -0.3, 0, 0.2, 0.9, 1.0, 1.7, 3, INFINITY_DBL};
    const size_t numcuts = sizeof cuts / sizeof cuts[0];
    auto uncached = [](double a, double b) {
        if (std::fabs(b - a) < 0.0625 || a >= 1) return normalprob_ut(a, b);
        return normalhalfcdf_ut(b) - normalhalfcdf_ut(a);
    };
    double total = 0;
    for (size_t i = 0; i + 1 < numcuts; ++i) {
        double p = normalprob_ut(cuts[i], cuts[i + 1]);
        EXPECT_EQ(p, uncached(cuts[i], cuts[i + 1])) << i;
        EXPECT_NEAR(p, 0.5 * (std::erfc(cuts[i] * SQRT_HALF) - std::erfc(cuts[i + 1] * SQRT_HALF)),
                    3e-7)
            << i;
        total += p;
    }
    EXPECT_NEAR(total, 1, 1e-6);
    for (size_t i : {5u, 2u, 9u, 0u, 6u, 3u, 4u, 1u}) {
        EXPECT_EQ(normalprob_ut(-0.7, 0.4), uncached(-0.7, 0.4));
        EXPECT_EQ(normalprob_ut(cuts[i], cuts[i + 1]), uncached(cuts[i], cuts[i + 1])) << i;
    }
}

// Short intervals use a third-order series of the density; its error is at most
// d^4 / 24 times the largest third derivative of the density (below 1.4).
TEST_F(FunctionsTest, NormalProbabilityOfShortIntervalsWithinTheSeriesError) {
    for (double a = -4.5; a <= 4.5; a += 0.37) {
        for (double d : {0.001, 0.03, 0.0624, -0.05}) {
            double b = a + d;
            double truth = 0.5 * (std::erfc(a * SQRT_HALF) - std::erfc(b * SQRT_HALF));
            double seriesbound = 1.4 * std::pow(d, 4) / 24;
            EXPECT_NEAR(normalprob_ut(a, b), truth, seriesbound + 1e-15) << a << " " << d;
        }
    }
}

}  // namespace
