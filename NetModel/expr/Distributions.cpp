// The value and cumulative routines of the built-in distributions. Every routine checks its
// parameters first (ERROR_DBL when illegal), then treats the infinity sentinels of x as the
// ends of the line (density 0, cumulative 0 or 1), and writes no NaN and no IEEE infinity:
// NaN becomes ERROR_DBL and an infinity its sentinel. Whole-number arguments are compared
// and range-checked as doubles before they become integers.

#include "NetModel/expr/Distributions.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "Basic/Error.h"
#include "Basic/Functions.h"
#include "Basic/Sort.h"
#include "Basic/SpecialVals.h"
#include "NetModel/expr/ExprReports.h"

namespace {

constexpr double PI = 3.141592653589793;

// The relative tolerance of the final sum check of a noisy-max probability vector.
constexpr double NOISYMAX_SUM_TOL = 2e-6;

// Computed results pass through here so that an overflow, such as exp of 800, is stored as
// INFINITY_DBL and an undefined form such as infinity minus infinity as ERROR_DBL. Branches that
// store an exact constant assign it directly.
void put(double* result, double value) {
    if (std::isnan(value)) value = ERROR_DBL;
    else if (std::isinf(value)) value = value > 0 ? INFINITY_DBL : NEG_INFINITY_DBL;
    *result = value;
}

// Compares with the sentinels by equality, which is a different test from std::isinf. NaN equals
// neither sentinel, so it falls through to the tests that follow in the caller.
bool isinfinite(double x) { return x == INFINITY_DBL || x == NEG_INFINITY_DBL; }

// At an infinity sentinel a density is 0 and a cumulative probability 0 or 1; true when x
// is one and the result is written.
bool densityatend(double x, double* result) {
    if (!isinfinite(x)) return false;
    *result = 0;
    return true;
}

// Leaves the result alone when it answers false, so callers can use it as one link of an else-if
// chain. It has to come after the parameter check, since illegal parameters give the error value
// even at the ends of the line.
bool cumulativeatend(double x, double* result) {
    if (!isinfinite(x)) return false;
    *result = x == INFINITY_DBL ? 1 : 0;
    return true;
}

// floor of an IEEE infinity equals itself, so the isfinite test is what rejects it. NaN already
// fails the equality.
bool iswhole(double v) { return std::floor(v) == v && std::isfinite(v); }

// A whole number within the 32-bit range, as an integer; false otherwise (NaN included).
bool toint32(double v, int32_t* out) {
    // Both limits are exact as doubles, so the range is settled before the cast, which would be
    // undefined for a value outside it. The output is written only on success.
    if (!iswhole(v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// Written as two positive comparisons so that NaN is refused as well.
bool isprob(double p) { return 0 <= p && p <= 1; }

// ln n! for counts past the 32-bit range of lnfactorial_ut.
double lnfactorial64(int64_t n) {
    if (n <= std::numeric_limits<int32_t>::max()) return lnfactorial_ut(static_cast<int>(n));
    // Uses ln n! = ln gamma(n + 1). Callers must rule out negative counts first, because nothing
    // here does.
    return lngamma_ut(static_cast<double>(n) + 1);
}

// Needs 0 <= k <= n. For n = 5 and k = 2 it is ln 120 - ln 2 - ln 6 = ln 10.
double lnbinomial(int64_t n, int64_t k) { return lnfactorial64(n) - lnfactorial64(k) - lnfactorial64(n - k); }

// Standard normal probability below z; z may have overflowed to an IEEE infinity.
double normalbelow(double z) {
    // Standardizing can overflow, as with x - m = 1e300 and s = 1e-300. The limit is answered
    // here, so normalprob_ut sees only a z that is not an IEEE infinity.
    if (std::isinf(z)) return z > 0 ? 1 : 0;
    return normalprob_ut(NEG_INFINITY_DBL, z);
}

// Takes x already scaled to the unit interval and legal a and b. The point 0 has its own branch
// because log(0) is minus infinity, and with a = 1 it would be multiplied by 0 and give NaN; the
// limit there is b.
void betadensity(double x, double a, double b, double* result) {
    if (x < 0 || x >= 1) {
        *result = 0;
    } else if (x == 0) {
        *result = a < 1 ? INFINITY_DBL : a == 1 ? b : 0;
    } else {
        // The log of the beta function, which normalizes the density. For a = 2 and b = 3 it is
        // ln(1 x 2 / 24) = ln(1/12), so at x = 0.5 the density is 12 x 0.5 x 0.25 = 1.5. log1p
        // keeps the digits of 1 - x when x is tiny.
        const double lnb = lngamma_ut(a) + lngamma_ut(b) - lngamma_ut(a + b);
        put(result, std::exp((b - 1) * std::log1p(-x) + (a - 1) * std::log(x) - lnb));
    }
}

void betacumulative(double x, double a, double b, double* result) {
    if (x <= 0) *result = 0;
    else if (x >= 1) *result = 1;
    else put(result, incbeta_ut(a, b, x));
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Continuous distributions

void NormalDist_pz(const double* args, double* result) {
    const double x = args[0], m = args[1], s = args[2];
    // The negated comparison refuses a NaN deviation together with zero and negative ones; the
    // other routines test their parameters the same way. Dividing the standard density by s keeps
    // the total area at 1.
    if (!(s > 0)) *result = ERROR_DBL;
    else if (!densityatend(x, result)) put(result, normaldensity_ut((x - m) / s) / s);
}

void NormalDistCDF_pz(const double* args, double* result) {
    const double x = args[0], m = args[1], s = args[2];
    if (!(s > 0)) *result = ERROR_DBL;
    else if (!cumulativeatend(x, result)) put(result, normalbelow((x - m) / s));
}

// m and s describe ln x, not x. The extra division by x comes from the change of variable, and x
// <= 0 must be answered before the logarithm is taken.
void LognormalDist_pz(const double* args, double* result) {
    const double x = args[0], m = args[1], s = args[2];
    if (!(s > 0)) *result = ERROR_DBL;
    else if (densityatend(x, result)) return;
    else if (x <= 0) *result = 0;
    else put(result, normaldensity_ut((std::log(x) - m) / s) / (s * x));
}

void LognormalDistCDF_pz(const double* args, double* result) {
    const double x = args[0], m = args[1], s = args[2];
    if (!(s > 0)) *result = ERROR_DBL;
    else if (cumulativeatend(x, result)) return;
    else if (x <= 0) *result = 0;
    else put(result, normalbelow((std::log(x) - m) / s));
}

void ExponentialDist_pz(const double* args, double* result) {
    const double x = args[0], r = args[1];
    if (!(r > 0)) *result = ERROR_DBL;
    else if (densityatend(x, result)) return;
    else if (x < 0) *result = 0;
    else put(result, r * std::exp(-r * x));
}

// 1 - exp(-r x) is computed with expm1, which keeps small probabilities. With r x = 1e-20 the
// plain subtraction would give 0, while this gives 1e-20.
void ExponentialDistCDF_pz(const double* args, double* result) {
    const double x = args[0], r = args[1];
    if (!(r > 0)) *result = ERROR_DBL;
    else if (cumulativeatend(x, result)) return;
    else if (x < 0) *result = 0;
    else put(result, -std::expm1(-r * x));
}

// k is the shape and t the scale. The factors are added as logs because they can overflow one by
// one: with k = 200 and x = 200 the power 200^199 is beyond a double although the density is an
// ordinary number.
void GammaDist_pz(const double* args, double* result) {
    const double x = args[0], k = args[1], t = args[2];
    if (!(k > 0 && t > 0)) *result = ERROR_DBL;
    else if (densityatend(x, result)) return;
    else if (x <= 0) *result = 0;
    else put(result, std::exp((k - 1) * std::log(x) - x / t - lngamma_ut(k) - k * std::log(t)));
}

void GammaDistCDF_pz(const double* args, double* result) {
    const double x = args[0], k = args[1], t = args[2];
    if (!(k > 0 && t > 0)) {
        *result = ERROR_DBL;
    } else if (cumulativeatend(x, result)) {
        return;
    } else if (x <= 0) {
        *result = 0;
    } else {
        // A tiny scale can push the quotient to an IEEE infinity. The cumulative probability there
        // is 1, and incgammap_ut is not called with it.
        const double z = x / t;
        put(result, std::isinf(z) ? 1 : incgammap_ut(k, z));
    }
}

// With u = (x/l)^k the density is (k/x) u exp(-u); in logs, so that a huge u gives 0
// rather than infinity times 0.
void WeibullDist_pz(const double* args, double* result) {
    const double x = args[0], k = args[1], l = args[2];
    if (!(k > 0 && l > 0)) {
        *result = ERROR_DBL;
    } else if (densityatend(x, result)) {
        return;
    } else if (x <= 0) {
        *result = 0;
    } else {
        // With x = 2, k = 2 and l = 1, lnu is ln 4 and the density is (2/2) x 4 x exp(-4), about
        // 0.073. x is above 0 here, so both logarithms of x are finite.
        const double lnu = k * (std::log(x) - std::log(l));
        put(result, std::exp(std::log(k) - std::log(x) + lnu - std::exp(lnu)));
    }
}

// The probability is 1 - exp(-u) with the same u as in the density. For x = 2, k = 2 and l = 1
// that is 1 - exp(-4), about 0.982. If u overflows, expm1 of minus infinity is -1 and the result
// is 1.
void WeibullDistCDF_pz(const double* args, double* result) {
    const double x = args[0], k = args[1], l = args[2];
    if (!(k > 0 && l > 0)) *result = ERROR_DBL;
    else if (cumulativeatend(x, result)) return;
    else if (x <= 0) *result = 0;
    else put(result, -std::expm1(-std::exp(k * (std::log(x) - std::log(l)))));
}

void UniformDist_pz(const double* args, double* result) {
    const double x = args[0], a = args[1], b = args[2];
    if (!(b > a)) *result = ERROR_DBL;
    else if (densityatend(x, result)) return;
    else put(result, a <= x && x <= b ? 1 / (b - a) : 0);
}

// The tests against a and b leave only the sloping part for the division, so the quotient stays
// within 0 and 1. For bounds 2 and 6, x = 3 gives 0.25.
void UniformDistCDF_pz(const double* args, double* result) {
    const double x = args[0], a = args[1], b = args[2];
    if (!(b > a)) *result = ERROR_DBL;
    else if (cumulativeatend(x, result)) return;
    else if (x < a) *result = 0;
    else if (x > b) *result = 1;
    else put(result, (x - a) / (b - a));
}

void TriangularDist_pz(const double* args, double* result) {
    const double x = args[0], c = args[1], w = args[2];
    if (!(w > 0)) {
        *result = ERROR_DBL;
    } else if (!densityatend(x, result)) {
        // c is the centre and w the half width, so d is the distance to the nearer edge and is not
        // positive outside the triangle. For c = 10, w = 2 and x = 11, d is 1 and the density 1/4;
        // the peak is 1/w.
        const double d = w - std::fabs(x - c);
        put(result, d <= 0 ? 0 : d / (w * w));
    }
}

void TriangularDistCDF_pz(const double* args, double* result) {
    const double x = args[0], c = args[1], w = args[2];
    if (!(w > 0)) {
        *result = ERROR_DBL;
    } else if (cumulativeatend(x, result)) {
        return;
    } else if (x < c) {
        // d is the distance from the low edge, and the area of the small triangle up to x is d^2 /
        // (2 w^2). For c = 10, w = 2 and x = 9 that is 0.5 / 4 = 0.125.
        const double d = x - (c - w);
        put(result, d <= 0 ? 0 : 0.5 * d * d / (w * w));
    } else {
        // Past the centre the area still to the right of x is taken from 1. For x = 11 in the same
        // triangle this gives 0.875, and at x = c both formulas give 0.5.
        const double d = c + w - x;
        put(result, d <= 0 ? 1 : 1 - 0.5 * d * d / (w * w));
    }
}

namespace {
// The mode m may lie on either end, which makes a right triangle, but the width b - a must be
// positive. NaN in m, a or b makes it false.
bool triangular3legal(double m, double a, double b) { return a <= m && m <= b && b - a > 0; }
}  // namespace

void Triangular3Dist_pz(const double* args, double* result) {
    const double x = args[0], m = args[1], a = args[2], b = args[3];
    if (!triangular3legal(m, a, b)) {
        *result = ERROR_DBL;
    } else if (densityatend(x, result)) {
        return;
    } else if (x < m) {
        // The test of d comes before the division. When the mode is at a, every x below it has d <
        // 0, so the zero divisor m - a is not used; the falling side relies on the same order when
        // the mode is at b.
        const double d = x - a;
        put(result, d <= 0 ? 0 : 2 * d / ((m - a) * (b - a)));
    } else {
        const double d = b - x;
        put(result, d <= 0 ? 0 : 2 * d / ((b - m) * (b - a)));
    }
}

void Triangular3DistCDF_pz(const double* args, double* result) {
    const double x = args[0], m = args[1], a = args[2], b = args[3];
    if (!triangular3legal(m, a, b)) {
        *result = ERROR_DBL;
    } else if (cumulativeatend(x, result)) {
        return;
    } else if (x < m) {
        // For m = 4, a = 0 and b = 10, x = 2 gives 4 / 40 = 0.1. On the other side x = 7 gives 1 -
        // 9 / 60 = 0.85, and both sides reach (m - a) / (b - a) at the mode.
        const double d = x - a;
        put(result, d <= 0 ? 0 : d * d / ((m - a) * (b - a)));
    } else {
        const double d = b - x;
        put(result, d <= 0 ? 1 : 1 - d * d / ((b - m) * (b - a)));
    }
}

void BetaDist_pz(const double* args, double* result) {
    const double x = args[0], a = args[1], b = args[2];
    if (!(a > 0 && b > 0)) *result = ERROR_DBL;
    else if (!densityatend(x, result)) betadensity(x, a, b, result);
}

void BetaDistCDF_pz(const double* args, double* result) {
    const double x = args[0], a = args[1], b = args[2];
    if (!(a > 0 && b > 0)) *result = ERROR_DBL;
    else if (!cumulativeatend(x, result)) betacumulative(x, a, b, result);
}

// The beta density of the scaled x over the width; an infinite density at the low end
// stays the infinity sentinel rather than becoming a large ordinary number.
void Beta4Dist_pz(const double* args, double* result) {
    const double x = args[0], a = args[1], b = args[2], l = args[3], h = args[4];
    if (!(h - l > 0 && a > 0 && b > 0)) {
        *result = ERROR_DBL;
    } else if (!densityatend(x, result)) {
        double density = 0;
        betadensity((x - l) / (h - l), a, b, &density);
        // The error value must also pass undivided, since dividing it by the width would turn it
        // into an ordinary number that callers could not recognize.
        if (density == INFINITY_DBL || density == ERROR_DBL) *result = density;
        else put(result, density / (h - l));
    }
}

void Beta4DistCDF_pz(const double* args, double* result) {
    const double x = args[0], a = args[1], b = args[2], l = args[3], h = args[4];
    // A cumulative probability does not change when x is rescaled, so unlike the density it is not
    // divided by the width.
    if (!(h - l > 0 && a > 0 && b > 0)) *result = ERROR_DBL;
    else if (!cumulativeatend(x, result)) betacumulative((x - l) / (h - l), a, b, result);
}

void CauchyDist_pz(const double* args, double* result) {
    const double x = args[0], x0 = args[1], g = args[2];
    if (!(g > 0)) {
        *result = ERROR_DBL;
    } else if (!densityatend(x, result)) {
        // If z squared overflows, the reciprocal is 0, which is the right limit far out in the
        // tails.
        const double z = (x - x0) / g;
        put(result, 1 / ((z * z + 1) * PI * g));
    }
}

void CauchyDistCDF_pz(const double* args, double* result) {
    const double x = args[0], x0 = args[1], g = args[2];
    // atan2 with a second argument of 1 is the arctangent of the first, within -PI/2 and PI/2, so
    // the result runs from 0 to 1. One scale unit above x0 gives 0.25 + 0.5 = 0.75.
    if (!(g > 0)) *result = ERROR_DBL;
    else if (!cumulativeatend(x, result)) put(result, std::atan2((x - x0) / g, 1) / PI + 0.5);
}

void ExtremeValueDist_pz(const double* args, double* result) {
    const double x = args[0], m = args[1], b = args[2];
    if (!(b > 0)) {
        *result = ERROR_DBL;
    } else if (!densityatend(x, result)) {
        const double z = (x - m) / b;
        // Far below m this overflows. The density is then set to 0 directly, because if z has
        // overflowed as well, -z - e would be infinity minus infinity and come out as an error.
        const double e = std::exp(-z);
        put(result, std::isinf(e) ? 0 : std::exp(-z - e) / b);
    }
}

void ExtremeValueDistCDF_pz(const double* args, double* result) {
    const double x = args[0], m = args[1], b = args[2];
    // No overflow guard is needed: an infinite inner exponential gives exp of minus infinity,
    // which is 0. At x = m the result is exp(-1), about 0.368.
    if (!(b > 0)) *result = ERROR_DBL;
    else if (!cumulativeatend(x, result)) put(result, std::exp(-std::exp(-(x - m) / b)));
}

// ---------------------------------------------------------------------------------------
// Discrete distributions

void SingleDist_pz(const double* args, double* result) {
    // Only x has to be whole; NaN fails the floor test. v is not checked, so with v = 2.5 the
    // probability is 0 at every whole x.
    const double x = args[0], v = args[1];
    if (std::floor(x) != x) *result = ERROR_DBL;
    else if (!densityatend(x, result)) *result = x == v ? 1 : 0;
}

void SingleDistCDF_pz(const double* args, double* result) {
    const double x = args[0], v = args[1];
    if (std::floor(x) != x) *result = ERROR_DBL;
    else if (!cumulativeatend(x, result)) *result = x >= v ? 1 : 0;
}

void BernoulliDist_pz(const double* args, double* result) {
    const double x = args[0], p = args[1];
    // Any whole x other than 0 and 1 drops to the last branch and gets probability 0, so no
    // separate test for the ends of the line is made.
    if (std::trunc(x) != x || !isprob(p)) *result = ERROR_DBL;
    else *result = x == 0 ? 1 - p : x == 1 ? p : 0;
}

void BernoulliDistCDF_pz(const double* args, double* result) {
    const double x = args[0], p = args[1];
    if (std::trunc(x) != x || !isprob(p)) *result = ERROR_DBL;
    else *result = x < 0 ? 0 : x == 0 ? 1 - p : 1;
}

namespace {
// The integer bounds of a discrete uniform; false when illegal.
bool discuniformbounds(const double* args, int64_t* a, int64_t* b) {
    int32_t ia = 0, ib = 0;
    // The bounds are written only when both are legal. They are handed out as 64-bit integers
    // because b - a + 1 can reach 2^32, which does not fit in 32 bits.
    if (!toint32(args[1], &ia) || !toint32(args[2], &ib) || ib < ia) return false;
    *a = ia;
    *b = ib;
    return true;
}
}  // namespace

void DiscUniformDist_pz(const double* args, double* result) {
    int64_t a = 0, b = 0;
    int32_t x = 0;
    // The end sentinels are dealt with before toint32, which would refuse them as out of range and
    // make them errors. For bounds 1 and 6, x = 3 has probability 1/6 here and 3/6 in the
    // cumulative routine.
    if (!discuniformbounds(args, &a, &b)) *result = ERROR_DBL;
    else if (densityatend(args[0], result)) return;
    else if (!toint32(args[0], &x)) *result = ERROR_DBL;
    else *result = a <= x && x <= b ? 1.0 / static_cast<double>(b - a + 1) : 0;
}

void DiscUniformDistCDF_pz(const double* args, double* result) {
    int64_t a = 0, b = 0;
    int32_t x = 0;
    if (!discuniformbounds(args, &a, &b)) *result = ERROR_DBL;
    else if (cumulativeatend(args[0], result)) return;
    else if (!toint32(args[0], &x)) *result = ERROR_DBL;
    else if (x < a) *result = 0;
    else if (x > b) *result = 1;
    else *result = static_cast<double>(x - a + 1) / static_cast<double>(b - a + 1);
}

// A negative number of trials is no distribution: every probability would be 0.
void BinomialDist_pz(const double* args, double* result) {
    const double p = args[2];
    int32_t n = 0, x = 0;
    if (!toint32(args[1], &n) || n < 0 || !isprob(p)) {
        *result = ERROR_DBL;
    } else if (densityatend(args[0], result)) {
        return;
    } else if (!toint32(args[0], &x)) {
        *result = ERROR_DBL;
    } else if (p == 1) {
        *result = x == n ? 1 : 0;
    } else if (p == 0) {
        *result = x == 0 ? 1 : 0;
    } else if (x < 0 || x > n) {
        *result = 0;
    } else {
        // p = 0 and p = 1 were answered above because a log of 0 times a count of 0 would be NaN
        // here. For n = 4, x = 1 and p = 0.5 this is ln 0.0625, and the coefficient 4 brings the
        // probability to 0.25.
        const double lnpowers = x * std::log(p) + (n - x) * std::log1p(-p);
        // Up to 100 trials the coefficient, at most about 1e29, fits easily in a double and is
        // multiplied in directly. For larger n it can overflow, so it is added as a log.
        if (n <= 100) {
            put(result, binomialcoef_ut(n, x) * std::exp(lnpowers));
        } else {
            // The limit 34.5 stands for a coefficient of about 1e15, still below 2^53, so adding
            // 0.5 and taking the floor can single out one whole number.
            double lncoef = lnbinomial(n, x);
            // Small coefficients are whole numbers exactly: round away the log's error.
            if (lncoef < 34.5) lncoef = std::log(std::floor(std::exp(lncoef) + 0.5));
            put(result, std::exp(lnpowers + lncoef));
        }
    }
}

// The sum of the first x + 1 terms is an incomplete beta function with 1 - p as its argument. Its
// first parameter n - x must be positive, which the x >= n test before it ensures. For n = 2, x =
// 0 and p = 0.5 it gives 0.25.
void BinomialDistCDF_pz(const double* args, double* result) {
    const double p = args[2];
    int32_t n = 0, x = 0;
    if (!toint32(args[1], &n) || n < 0 || !isprob(p)) *result = ERROR_DBL;
    else if (cumulativeatend(args[0], result)) return;
    else if (!toint32(args[0], &x)) *result = ERROR_DBL;
    else if (p == 0) *result = x < 0 ? 0 : 1;
    else if (p == 1) *result = x < n ? 0 : 1;
    else if (x < 0) *result = 0;
    else if (x >= n) *result = 1;
    else put(result, incbeta_ut(n - x, x + 1.0, 1 - p));
}

void PoissonDist_pz(const double* args, double* result) {
    // r is the mean. For r = 2 and x = 3 the exponent is ln 8 - 2 - ln 6, which gives about 0.180.
    const double r = args[1];
    int32_t x = 0;
    if (!(r > 0)) *result = ERROR_DBL;
    else if (densityatend(args[0], result)) return;
    else if (!toint32(args[0], &x)) *result = ERROR_DBL;
    else if (x < 0) *result = 0;
    else put(result, std::exp(x * std::log(r) - r - lnfactorial_ut(x)));
}

// Between whole numbers the cumulative holds its value, so x need not be whole here.
void PoissonDistCDF_pz(const double* args, double* result) {
    const double x = args[0], r = args[1];
    // x does not go through toint32 here, so NaN has to be caught explicitly. For r = 2 and x =
    // 0.9 the floor is 0 and the result is that of x = 0, exp(-2) or about 0.135.
    if (!(r > 0) || std::isnan(x)) *result = ERROR_DBL;
    else if (cumulativeatend(x, result)) return;
    else if (x < 0) *result = 0;
    else put(result, std::isinf(x) ? 1 : incgammaq_ut(std::floor(x) + 1, r));
}

void HypergeometricDist_pz(const double* args, double* result) {
    // n items are drawn from total, of which k are marked, and x counts the marked ones drawn.
    // With total = 10, k = 7 and n = 5 at least 2 must be marked; that lower limit is formed in 64
    // bits because n + k can pass the 32-bit range.
    int32_t x = 0, n = 0, k = 0, total = 0;
    if (!toint32(args[1], &n) || !toint32(args[2], &k) || !toint32(args[3], &total) || !(0 <= k && k <= total) ||
        !(0 <= n && n <= total)) {
        *result = ERROR_DBL;
    } else if (densityatend(args[0], result)) {
        return;
    } else if (!toint32(args[0], &x)) {
        *result = ERROR_DBL;
    } else if (x < 0 || x > n || x > k || int64_t{x} < int64_t{n} + k - total) {
        *result = 0;
    } else {
        // The range tests above keep all three binomials within 0 <= k <= n. For total = 10, k =
        // 7, n = 5 and x = 3 this is 35 x 3 / 252, about 0.417.
        put(result, std::exp(lnbinomial(k, x) + lnbinomial(int64_t{total} - k, int64_t{n} - x) -
                             lnbinomial(total, n)));
    }
}

namespace {
// r successes and success probability p; a negative count is illegal whatever p.
bool negbinomiallegal(double r, double p, int32_t* ir) { return toint32(r, ir) && *ir >= 0 && 0 < p && p <= 1; }
}  // namespace

void NegBinomialDist_pz(const double* args, double* result) {
    const double p = args[2];
    int32_t r = 0, x = 0;
    if (!negbinomiallegal(args[1], p, &r)) {
        *result = ERROR_DBL;
    } else if (densityatend(args[0], result)) {
        return;
    } else if (!toint32(args[0], &x)) {
        *result = ERROR_DBL;
    } else if (p == 1 || r == 0) {
        *result = x == 0 ? 1 : 0;
    } else if (x < 0) {
        *result = 0;
    } else {
        // Widened so that r + failures - 1 cannot overflow. r is at least 1 here, which keeps r -
        // 1 from going negative. For r = 2, p = 0.5 and x = 3 failures the result is 4 x 0.25 x
        // 0.125 = 0.125.
        const int64_t failures = x;
        put(result, std::exp(lnfactorial64(r + failures - 1) - lnfactorial64(failures) - lnfactorial64(r - 1) +
                             r * std::log(p) + x * std::log1p(-p)));
    }
}

// x counts the failures before success number r. The added 1.0 makes the sum a double, so the
// largest 32-bit x does not overflow. For x = 0 the formula reduces to p^r.
void NegBinomialDistCDF_pz(const double* args, double* result) {
    const double p = args[2];
    int32_t r = 0, x = 0;
    if (!negbinomiallegal(args[1], p, &r)) *result = ERROR_DBL;
    else if (cumulativeatend(args[0], result)) return;
    else if (!toint32(args[0], &x)) *result = ERROR_DBL;
    else if (x < 0) *result = 0;
    else if (p == 1 || r == 0) *result = 1;
    else put(result, incbeta_ut(r, x + 1.0, p));
}

// The third argument is accepted and has no effect.
void GeometricDist_pz(const double* args, double* result) {
    // x counts the failures before the first success and stays a double, so it may exceed the
    // 32-bit range. For p = 0.25 and x = 2 the result is 0.25 x 0.5625, about 0.141.
    const double x = args[0], p = args[1];
    if (!iswhole(x)) *result = ERROR_DBL;
    else if (!(0 < p && p <= 1)) *result = ERROR_DBL;
    else if (densityatend(x, result)) return;
    else if (p == 1) *result = x == 0 ? 1 : 0;
    else if (x < 0) *result = 0;
    else put(result, p * std::pow(1 - p, x));
}

// Computes 1 - (1 - p)^(x + 1) through log1p and expm1 so that a very small p keeps its digits.
// For p = 0.25 and x = 2 it is 1 - 0.421875 = 0.578125.
void GeometricDistCDF_pz(const double* args, double* result) {
    const double x = args[0], p = args[1];
    if (!iswhole(x)) *result = ERROR_DBL;
    else if (!(0 < p && p <= 1)) *result = ERROR_DBL;
    else if (cumulativeatend(x, result)) return;
    else if (x < 0) *result = 0;
    else if (p == 1) *result = 1;
    else put(result, -std::expm1((x + 1) * std::log1p(-p)));
}

// ---------------------------------------------------------------------------------------
// Distributions with any number of arguments

namespace {
// The chance that no active cause fires: (1 - leak) times (1 - p) over the pairs whose
// condition makes them take part. False when a taking part probability is illegal.
bool noisyproduct(int32_t count, const double* args, bool (*takespart)(double), double* q) {
    // Slot 0 is the output value and slot 1 the leak; condition and probability pairs follow, so a
    // legal count is even and at least 2.
    if (count < 2 || count % 2 != 0) return false;
    *q = 1 - args[1];
    // Once the product is 0 no later pair can change it, so the loop ends early.
    for (int32_t i = 2; i + 1 < count && *q != 0; i += 2) {
        if (!takespart(args[i])) continue;
        if (!isprob(args[i + 1])) return false;
        *q *= 1 - args[i + 1];
    }
    return true;
}
}  // namespace

// With a leak of 0.1, an active cause of 0.8 and an inactive one of 0.5, q is 0.9 x 0.2 = 0.18. A
// true output then has probability 0.82 and a false one 0.18.
void NoisyOrDist_pz(int32_t count, const double* args, double* result) {
    double q = 0;
    if (!noisyproduct(count, args, [](double c) { return c != 0; }, &q)) *result = ERROR_DBL;
    else put(result, args[0] != 0 ? 1 - q : q);
}

// The mirror image of the or: pairs take part when their condition is not true, and q is the
// probability of a true output. A leak of 0.1 and one such pair of 0.8 give 0.18 for true.
void NoisyAndDist_pz(int32_t count, const double* args, double* result) {
    double q = 0;
    if (!noisyproduct(count, args, [](double c) { return c != 1.0; }, &q)) *result = ERROR_DBL;
    else put(result, args[0] != 0 ? q : 1 - q);
}

namespace {
void shownoisymaxcount() { showerror_sy(ERROR_SY(exprreport::NoisyMaxArgumentCount)); }
}  // namespace

// Each active block is a distribution over the output's m states; the output is the
// largest of the states they pick, so P(state <= k) is the product of the blocks' sums.
void NoisyMaxTableDist_pz(int32_t count, const double* args, double* result) {
    *result = ERROR_DBL;
    // The result already holds the error value, so each early return below leaves an error without
    // writing again.
    if (count < 2) {
        shownoisymaxcount();
        return;
    }
    const double mvalue = std::trunc(args[1]);
    if (!(mvalue >= 1)) {
        // Only a value below 1 or NaN gets here, so clamping at the low end is enough to make the
        // cast for the message well defined.
        const double shown = std::isnan(mvalue) ? 0 : std::fmax(mvalue, std::numeric_limits<int32_t>::min());
        showerror_sy(ERROR_SY(exprreport::NoisyMaxStateCount),
                     static_cast<int>(shown));
        return;
    }
    // Past the 32-bit range no block can fit in an argument vector.
    const int64_t m = mvalue <= std::numeric_limits<int32_t>::max() ? static_cast<int64_t>(mvalue) : -1;
    // After x and m come blocks of m probabilities and one condition, hence the m + 1. With m = 3,
    // counts 2, 6 and 10 are accepted. The test m < 0 comes first, as m = -1 would make the
    // divisor 0.
    if (m < 0 || (count - 2) % (m + 1) != 0) {
        shownoisymaxcount();
        return;
    }
    const double xvalue = args[0];
    // An x that is no state number gives the error value without a message.
    if (!iswhole(xvalue) || xvalue < 0 || xvalue >= static_cast<double>(m)) return;
    const int64_t k = static_cast<int64_t>(xvalue);

    // With m = 3, k = 1 and active blocks (0.5, 0.3, 0.2) and (0.6, 0.3, 0.1), below is 0.5 x 0.6
    // = 0.30 and upto is 0.8 x 0.9 = 0.72, so the result is 0.42.
    double below = 1, upto = 1;  // P(output < k) and P(output <= k)
    for (int64_t i = 2; i < count; i += m + 1) {
        // The last slot of a block is its condition; a block whose condition is 0 leaves both
        // products unchanged.
        if (args[i + m] == 0) continue;
        double s = 0;
        for (int64_t j = 0; j < k; ++j) s += args[i + j];
        below *= s;
        upto *= s + args[i + k];
    }
    // Needed when no block is active: below would still be 1 and state 0 would get probability 0.
    // With it the output is certain to be state 0.
    if (k == 0) below = 0;
    // Only at the top state does upto cover whole blocks, so only there can it be compared with 1.
    // Asking for a lower state does not reveal a block with a wrong sum.
    if (k == m - 1 && !nearlyequal_ut(upto, 1, NOISYMAX_SUM_TOL)) {
        showerror_sy(ERROR_SY(exprreport::NoisyMaxVectorSum));
        return;
    }
    put(result, upto - below);
}

void NoisySumTableDist_pz(int32_t, const double*, double* result) {
    showerror_sy(ERROR_SY(exprreport::NoisySumNeedsTable));
    *result = ERROR_DBL;
}
