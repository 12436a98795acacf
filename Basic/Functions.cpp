// Special functions. The factorial table holds 0! .. 100! once filled; the table of their
// logarithms fills entry by entry on demand (0 marks an entry not yet computed, since
// ln n! > 0 for every n >= 2). The normal-interval cache always holds Phi(b) - 1/2 for its b.

#include "Basic/Functions.h"

#include <cmath>

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"

namespace {

constexpr int MAX_TABLED_FACTORIAL = 100;
double factorials[MAX_TABLED_FACTORIAL + 1];
double lnfactorials[MAX_TABLED_FACTORIAL + 1];
bool factorialsready = false;

// Series and continued fractions stop at this relative change, or give up after
// MAX_ITERATIONS rounds.
constexpr double CONVERGED = 3e-7;
constexpr int MAX_ITERATIONS = 100;

constexpr double SQRT_HALF = 0.7071067811865476;
constexpr double INV_SQRT_2PI = 0.3989422804014327;

// The last b of an interval evaluated through the half-cdf, with Phi(b) - 1/2.
struct HalfCdfCache {
    double b = 0;
    double value = 0;
};
HalfCdfCache halfcdfcache;

void ensurefactorials() {
    if (!factorialsready) initfunctions_ut();
}

// exp(-x + a ln x - ln Gamma(a)): the common front factor of P(a, x) and Q(a, x). An
// infinite x (the square of a huge argument) would make the exponent inf - inf; its limit is 0.
double gammafront(double a, double x) {
    if (std::isinf(x)) return 0;
    return std::exp(-x + a * std::log(x) - lngamma_ut(a));
}

// P(a, x) by its series; for x < a + 1.
double gammaseries(double a, double x) {
    if (x <= 0) return 0;
    double ap = a;
    double term = 1 / a;
    double sum = term;
    for (int round = 1; round <= MAX_ITERATIONS; ++round) {
        ap += 1;
        term *= x / ap;
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * CONVERGED) return sum * gammafront(a, x);
    }
    ASSERT_FAILED_SY("0");
    return sum * gammafront(a, x);
}

// Q(a, x) by its continued fraction, evaluated through the recurrence for its convergents
// (renormalised each round by fac to keep them in range); for x >= a + 1. Where the front
// factor underflows Q is 0, and the fraction is not evaluated: for x beyond about 1e154 its
// first convergent overflows and would turn the result into NaN.
double gammacontfrac(double a, double x) {
    double front = gammafront(a, x);
    if (front == 0) return 0;
    double a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1;
    double g = 0, gold = 0;
    for (int n = 1; n <= MAX_ITERATIONS; ++n) {
        double ana = n - a;
        a0 = (a1 + a0 * ana) * fac;
        b0 = (b1 + b0 * ana) * fac;
        double anf = n * fac;
        a1 = x * a0 + anf * a1;
        b1 = x * b0 + anf * b1;
        if (a1 != 0) {
            fac = 1 / a1;
            g = b1 * fac;
            if (std::fabs((g - gold) / g) < CONVERGED) return front * g;
            gold = g;
        }
    }
    ASSERT_FAILED_SY("0");
    return front * g;
}

// The continued fraction of the incomplete beta function; converges fast for
// x < (a + 1) / (a + b + 2).
double betacontfrac(double a, double b, double x) {
    double qab = a + b, qap = a + 1, qam = a - 1;
    double am = 1, bm = 1, az = 1;
    double bz = 1 - qab * x / qap;
    for (int m = 1; m <= MAX_ITERATIONS; ++m) {
        double tem = 2.0 * m;
        double d = m * (b - m) * x / ((qam + tem) * (a + tem));
        double ap = az + d * am;
        double bp = bz + d * bm;
        d = -(a + m) * (qab + m) * x / ((a + tem) * (qap + tem));
        double app = ap + d * az;
        double bpp = bp + d * bz;
        double aold = az;
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1;
        if (std::fabs(az - aold) < CONVERGED * std::fabs(az)) return az;
    }
    ASSERT_FAILED_SY("0");
    return 0;
}

// ln Gamma(x) for x >= 1 by the Lanczos series.
double lanczoslngamma(double x) {
    double y = x - 1;
    double t = y + 5.5;
    double s = 1 + 76.18009173 / (y + 1) - 86.50532033 / (y + 2) + 24.01409822 / (y + 3) -
               1.231739516 / (y + 4) + 0.00120858003 / (y + 5) - 5.36382e-06 / (y + 6);
    return std::log(2.50662827465 * s) - (t - (y + 0.5) * std::log(t));
}

// Phi(b) - Phi(a) for a < 1 through the half-cdf, reusing the value of the previous b.
double halfcdfdifference(double a, double b) {
    double lower = (a == halfcdfcache.b) ? halfcdfcache.value : normalhalfcdf_ut(a);
    double upper = normalhalfcdf_ut(b);
    halfcdfcache.b = b;
    halfcdfcache.value = upper;
    return upper - lower;
}
}  // namespace

// ---- Factorials and the gamma family ----

void initfunctions_ut() {
    factorials[0] = 1;
    for (int n = 1; n <= MAX_TABLED_FACTORIAL; ++n) factorials[n] = factorials[n - 1] * n;
    for (double& lnfact : lnfactorials) lnfact = 0;
    halfcdfcache = HalfCdfCache();
    factorialsready = true;
}

double lngamma_ut(double xx) {
    if (ASSERT_GIVES_UP_SY(xx > 0)) return 0;
    if (!(xx > 0)) return NAN;  // no logarithm of Gamma on this side by this series
    // The series is good from 1 up; below, Gamma(x) = Gamma(x + 1) / x.
    if (xx < 1) return lanczoslngamma(xx + 1) - std::log(xx);
    return lanczoslngamma(xx);
}

double lnfactorial_ut(int nn) {
    if (nn < 0) {
        ASSERT_FAILED_SY("nn >= 0");
        return 0;
    }
    if (nn <= 1) return 0;
    if (nn > MAX_TABLED_FACTORIAL) return lngamma_ut(nn + 1.0);
    ensurefactorials();
    if (lnfactorials[nn] == 0) lnfactorials[nn] = std::log(factorials[nn]);
    return lnfactorials[nn];
}

double factorial_ut(int nn) {
    if (nn < 0) {
        // 1 keeps it consistent with lnfactorial_ut's 0 (there is no entry to read).
        ASSERT_FAILED_SY("nn >= 0");
        return 1;
    }
    if (nn > MAX_TABLED_FACTORIAL) return std::floor(std::exp(lnfactorial_ut(nn)) + 0.5);
    ensurefactorials();
    return factorials[nn];
}

double binomialcoef_ut(int n, int k) {
    if (k > n) {
        ASSERT_FAILED_SY("k <= n");
        return 1;
    }
    if (k < 0) {
        ASSERT_FAILED_SY("k >= 0");
        return 1;
    }
    if (n <= MAX_TABLED_FACTORIAL) {
        ensurefactorials();
        return factorials[n] / (factorials[k] * factorials[n - k]);
    }
    return std::floor(
        std::exp(lnfactorial_ut(n) - lnfactorial_ut(k) - lnfactorial_ut(n - k)) + 0.5);
}

double betafunc_ut(double a, double b) {
    return std::exp(lngamma_ut(a) + lngamma_ut(b) - lngamma_ut(a + b));
}

double incgammap_ut(double a, double x) {
    ASSERT_SY(x >= 0.0);
    ASSERT_SY(a > 0.0);
    if (x < a + 1) return gammaseries(a, x);
    return 1 - gammacontfrac(a, x);
}

double incgammaq_ut(double a, double x) {
    ASSERT_SY(x >= 0.0);
    ASSERT_SY(a > 0.0);
    if (x < a + 1) return 1 - gammaseries(a, x);
    return gammacontfrac(a, x);
}

double incbeta_ut(double a, double b, double x) {
    if (ASSERT_GIVES_UP_SY(0.0 <= x && x <= 1.0)) return 0;
    double front = 0;
    if (x != 0 && x != 1)
        front = std::exp(lngamma_ut(a + b) - lngamma_ut(a) - lngamma_ut(b) + a * std::log(x) +
                         b * std::log(1 - x));
    // Each continued fraction is used on the side where it converges quickly.
    if (x < (a + 1) / (a + b + 2)) return front * betacontfrac(a, b, x) / a;
    return 1 - front * betacontfrac(b, a, 1 - x) / b;
}

// ---- Error function and the normal distribution ----

double erf_ut(double x) {
    double p = incgammap_ut(0.5, x * x);
    return x < 0 ? -p : p;
}

double erfc_ut(double x) {
    if (x < 0) return 1 + incgammap_ut(0.5, x * x);
    return incgammaq_ut(0.5, x * x);
}

double erfcc_ut(double x) {
    double z = std::fabs(x);
    double t = 1 / (1 + z / 2);
    double poly =
        -1.26551223 +
        t * (1.00002368 +
             t * (0.37409196 +
                  t * (0.09678418 +
                       t * (-0.18628806 +
                            t * (0.27886807 +
                                 t * (-1.13520398 +
                                      t * (1.48851587 + t * (-0.82215223 + t * 0.17087277))))))));
    double r = t * std::exp(-z * z + poly);
    return x >= 0 ? r : 2 - r;
}

double normaldensity_ut(double x) {
    if (x == INFINITY_DBL) return 0;
    return INV_SQRT_2PI * std::exp(-x * x / 2);
}

double normalhalfcdf_ut(double x) {
    if (x == INFINITY_DBL) return 0.5;
    if (x == NEG_INFINITY_DBL) return -0.5;
    double half = erf_ut(std::fabs(x) * SQRT_HALF) / 2;
    return x < 0 ? -half : half;
}

double normaltail_ut(double x) {
    if (x == INFINITY_DBL) return 0;
    if (x == NEG_INFINITY_DBL) return 1;
    return erfcc_ut(x * SQRT_HALF) / 2;
}

double normalprob_ut(double a, double b) {
    double d = b - a;
    if (std::fabs(d) < 0.0625)  // short interval: Taylor series of the density about a
        return d * normaldensity_ut(a) * (1 - a * d / 2 + (a * a - 1) * d * d / 6);
    // Far in the upper tail the difference of tails keeps its precision.
    if (a >= 1) return normaltail_ut(a) - normaltail_ut(b);
    return halfcdfdifference(a, b);
}
