// The built-in operators, functions and constants of the equation language, registered
// once in the root context, and the call of a built-in's routine. Routines read evaluated
// argument values and write one double, ERROR_DBL for illegal arguments; routines of the
// special forms read nothing past their deciding argument, which the evaluator may not
// have evaluated.

#include <climits>
#include <cmath>

#include "Basic/Error.h"
#include "Basic/Functions.h"
#include "Basic/Memory.h"
#include "Basic/Sort.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/expr/Equation.h"

namespace {

// The relative tolerance of the comparisons that allow for rounding.
constexpr double NEAR_FRACTION = 0.00002;
constexpr double LOG2_E = 1.4426950408889634;
constexpr double PI = 3.141592653589793;

// Any value other than 0 counts as true, NaN included because it compares unequal to 0.
bool truth(double x) { return x != 0; }
double boolval(bool b) { return b ? 1 : 0; }

// A whole number within lo .. hi, checked as a double so that no conversion overflows.
bool whole(double x, double lo, double hi) { return x >= lo && x <= hi && x == std::floor(x); }

// Index of an option chosen by a 0-based index value among `options`, or -1.
int32_t optionindex(double index, int32_t options) {
    // A fraction is cut off, so 1.7 picks option 1, while -0.5 is refused rather than cut to 0.
    // NaN fails both comparisons and gives -1, as does any index when there are no options.
    return index >= 0 && index < options ? static_cast<int32_t>(index) : -1;
}

// --- operators -------------------------------------------------------------------------

void neg_r(const double* a, double* r) { *r = -a[0]; }
void not_r(const double* a, double* r) { *r = boolval(!truth(a[0])); }
void equal_r(const double* a, double* r) { *r = boolval(a[0] == a[1]); }
void not_equal_r(const double* a, double* r) { *r = boolval(a[0] != a[1]); }
void less_r(const double* a, double* r) { *r = boolval(a[0] < a[1]); }
void greater_r(const double* a, double* r) { *r = boolval(a[0] > a[1]); }
void less_eq_r(const double* a, double* r) { *r = boolval(a[0] <= a[1]); }
void greater_eq_r(const double* a, double* r) { *r = boolval(a[0] >= a[1]); }
// Unlike the exact ==, this accepts values that differ by rounding, within NEAR_FRACTION of each
// other.
void approx_eq_r(const double* a, double* r) { *r = boolval(nearlyequal_ut(a[0], a[1], NEAR_FRACTION)); }
void minus_r(const double* a, double* r) { *r = a[0] - a[1]; }
// A zero divisor is an error here, not an infinity, and that includes 0 / 0.
void div_r(const double* a, double* r) { *r = a[1] == 0 ? ERROR_DBL : a[0] / a[1]; }
// fmod keeps the sign of the dividend, so -7 mod 3 is -1 and not 2.
void mod_r(const double* a, double* r) { *r = a[1] == 0 ? ERROR_DBL : std::fmod(a[0], a[1]); }
// std::pow would answer 1 for 0^0, so that case is made an error here. A negative base with a
// fractional exponent yields NaN, which cleanresult turns into the error value after the call.
void power_r(const double* a, double* r) {
    *r = a[0] == 0 && a[1] == 0 ? ERROR_DBL : std::pow(a[0], a[1]);
}
// Reads the condition and the chosen branch only, since the other branch may not have been
// evaluated.
void if_r(const double* a, double* r) { *r = truth(a[0]) ? a[1] : a[2]; }

// With no arguments the sum is 0.
void plus_r(int32_t n, const double* a, double* r) {
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += a[i];
    *r = sum;
}

// A 0 factor decides at once, so that 0 times infinity is 0.
void mult_r(int32_t n, const double* a, double* r) {
    double product = 1;
    for (int32_t i = 0; i < n; ++i) {
        // Returning here rather than multiplying matters when the product so far has already
        // become infinite or NaN: the result is still 0. With no arguments the product is 1.
        if (a[i] == 0) {
            *r = 0;
            return;
        }
        product *= a[i];
    }
    *r = product;
}

// Stops at the first false argument and reads nothing after it, as AND_FORM requires. With no
// arguments the answer is true.
void and_r(int32_t n, const double* a, double* r) {
    for (int32_t i = 0; i < n; ++i) {
        if (!truth(a[i])) {
            *r = 0;
            return;
        }
    }
    *r = 1;
}

// Stops at the first true argument in the same way; with no arguments the answer is false.
void or_r(int32_t n, const double* a, double* r) {
    for (int32_t i = 0; i < n; ++i) {
        if (truth(a[i])) {
            *r = 1;
            return;
        }
    }
    *r = 0;
}

// --- elementary functions --------------------------------------------------------------

void sqrt_r(const double* a, double* r) { *r = a[0] < 0 ? ERROR_DBL : std::sqrt(a[0]); }
void exp_r(const double* a, double* r) { *r = std::exp(a[0]); }
// The test a[0] > 0 makes 0, negative numbers and NaN all errors, so log(0) does not become minus
// infinity. The other two logarithms follow the same rule.
void log_r(const double* a, double* r) { *r = a[0] > 0 ? std::log(a[0]) : ERROR_DBL; }
void log2_r(const double* a, double* r) { *r = a[0] > 0 ? std::log(a[0]) * LOG2_E : ERROR_DBL; }
void log10_r(const double* a, double* r) { *r = a[0] > 0 ? std::log10(a[0]) : ERROR_DBL; }
void sin_r(const double* a, double* r) { *r = std::sin(a[0]); }
void cos_r(const double* a, double* r) { *r = std::cos(a[0]); }
void tan_r(const double* a, double* r) { *r = std::tan(a[0]); }
// The domain is tested with positive comparisons, so NaN takes the error branch too.
void asin_r(const double* a, double* r) { *r = a[0] >= -1 && a[0] <= 1 ? std::asin(a[0]) : ERROR_DBL; }
void acos_r(const double* a, double* r) { *r = a[0] >= -1 && a[0] <= 1 ? std::acos(a[0]) : ERROR_DBL; }
void atan_r(const double* a, double* r) { *r = std::atan(a[0]); }
void atan2_r(const double* a, double* r) { *r = std::atan2(a[0], a[1]); }
void sinh_r(const double* a, double* r) { *r = std::sinh(a[0]); }
void cosh_r(const double* a, double* r) { *r = std::cosh(a[0]); }
void tanh_r(const double* a, double* r) { *r = std::tanh(a[0]); }
void ceil_r(const double* a, double* r) { *r = std::ceil(a[0]); }
void floor_r(const double* a, double* r) { *r = std::floor(a[0]); }
// The fraction keeps the sign of the argument: -2.3 gives about -0.3, matching integer_r, which
// gives -2, whereas floor_r gives -3.
void frac_r(const double* a, double* r) { *r = a[0] - std::trunc(a[0]); }
void integer_r(const double* a, double* r) { *r = std::trunc(a[0]); }
// Halves go up, toward plus infinity: 2.5 becomes 3 and -2.5 becomes -2, where std::round would
// give -3.
void round_r(const double* a, double* r) { *r = std::floor(a[0] + 0.5); }
void sign_r(const double* a, double* r) { *r = a[0] > 0 ? 1 : a[0] < 0 ? -1 : 0; }
void abs_r(const double* a, double* r) { *r = std::fabs(a[0]); }

// The limits come first and the value last, so arguments 0, 10, 12 give 10. Limits in the wrong
// order are an error, not swapped.
void clip_r(const double* a, double* r) {
    const double low = a[0], high = a[1], x = a[2];
    *r = high < low ? ERROR_DBL : x < low ? low : x > high ? high : x;
}

// The tolerance is the first argument, and the two values to compare follow it.
void eqnear_r(const double* a, double* r) { *r = boolval(nearlyequal_ut(a[1], a[2], a[0])); }

// The step comes first and must be positive. Half a step is added before the floor, so with step 5
// the value 12 gives floor(2.9) x 5 = 10 and 13 gives floor(3.1) x 5 = 15.
void roundto_r(const double* a, double* r) {
    const double step = a[0];
    *r = step > 0 ? std::floor((step * 0.5 + a[1]) / step) * step : ERROR_DBL;
}

// --- lists -----------------------------------------------------------------------------

// Position of the first best argument by `better`, or -1 for none.
template <typename Better> int32_t bestindex(int32_t n, const double* a, Better better) {
    // The comparisons passed in are strict, so the earlier of two equal values stays the best: for
    // 3, 1, 1 and lower the answer is 1.
    int32_t best = n > 0 ? 0 : -1;
    for (int32_t i = 1; i < n; ++i)
        if (better(a[i], a[best])) best = i;
    return best;
}

bool lower(double x, double y) { return x < y; }
bool higher(double x, double y) { return x > y; }

// The minimum of no arguments is an error, and so is every other function built on bestindex.
void min_r(int32_t n, const double* a, double* r) {
    const int32_t i = bestindex(n, a, lower);
    *r = i < 0 ? ERROR_DBL : a[i];
}
void max_r(int32_t n, const double* a, double* r) {
    const int32_t i = bestindex(n, a, higher);
    *r = i < 0 ? ERROR_DBL : a[i];
}
void argmin0_r(int32_t n, const double* a, double* r) {
    const int32_t i = bestindex(n, a, lower);
    *r = i < 0 ? ERROR_DBL : i;
}
// Same search as argmin0_r with positions counted from 1: for 3, 1, 1 this gives 2 where argmin0_r
// gives 1.
void argmin1_r(int32_t n, const double* a, double* r) {
    const int32_t i = bestindex(n, a, lower);
    *r = i < 0 ? ERROR_DBL : i + 1;
}
void argmax0_r(int32_t n, const double* a, double* r) {
    const int32_t i = bestindex(n, a, higher);
    *r = i < 0 ? ERROR_DBL : i;
}
void argmax1_r(int32_t n, const double* a, double* r) {
    const int32_t i = bestindex(n, a, higher);
    *r = i < 0 ? ERROR_DBL : i + 1;
}

// Among a[1..], the 0-based position of the one nearest to a[0]; -1 with no candidates.
int32_t nearestindex(int32_t n, const double* a) {
    int32_t best = -1;
    double bestdist = 0;
    for (int32_t i = 1; i < n; ++i) {
        // Both directions count alike and only a strictly smaller distance replaces the best, so a
        // tie goes to the earlier candidate. For 5 against 2, 6, 4 the distances are 3, 1, 1 and
        // the answer is 1.
        const double dist = std::fabs(a[i] - a[0]);
        if (best < 0 || dist < bestdist) {
            // Loop index i counts the value in slot 0, so one is taken off to number the
            // candidates from 0.
            best = i - 1;
            bestdist = dist;
        }
    }
    return best;
}

void nearest0_r(int32_t n, const double* a, double* r) {
    const int32_t i = nearestindex(n, a);
    *r = i < 0 ? ERROR_DBL : i;
}
void nearest1_r(int32_t n, const double* a, double* r) {
    const int32_t i = nearestindex(n, a);
    *r = i < 0 ? ERROR_DBL : i + 1;
}

// Counts the leading thresholds that the value in slot 0 has reached. The value 5 with thresholds
// 0, 3, 10 gives 2; a value equal to a threshold has passed it, and one below the first gives 0.
void discretize_r(int32_t n, const double* a, double* r) {
    if (n < 1) {
        *r = ERROR_DBL;
        return;
    }
    // The scan ends at the first threshold not reached and reads none after it. The thresholds are
    // therefore taken to be in ascending order; 5 with 10, 3 gives 0.
    int32_t passed = 0;
    while (passed + 1 < n && a[0] >= a[passed + 1]) ++passed;
    *r = passed;
}

// Slot 0 holds the index and the options follow, so option i sits in slot i + 1. Index 1 among x,
// y, z gives y. Only the chosen option is read.
void select0_r(int32_t n, const double* a, double* r) {
    const int32_t i = n > 0 ? optionindex(a[0], n - 1) : -1;
    *r = i < 0 ? ERROR_DBL : a[i + 1];
}

// The index counts from 1, so 1 is subtracted before the shared check: 1 reaches slot 1, while 0
// and 0.5 become negative and give an error.
void select1_r(int32_t n, const double* a, double* r) {
    const int32_t i = n > 0 ? optionindex(a[0] - 1, n - 1) : -1;
    *r = i < 0 ? ERROR_DBL : a[i + 1];
}

// Compares exactly, with no allowance for rounding, and reads nothing past the first match. A
// value with no candidates is not a member; no arguments at all is an error.
void member_r(int32_t n, const double* a, double* r) {
    if (n < 1) {
        *r = ERROR_DBL;
        return;
    }
    for (int32_t i = 1; i < n; ++i) {
        if (a[i] == a[0]) {
            *r = 1;
            return;
        }
    }
    *r = 0;
}

void increasing_r(int32_t n, const double* a, double* r) {
    for (int32_t i = 1; i < n; ++i) {
        // A step must be larger than rounding could explain, so 100 followed by 100.001 does not
        // count as increasing. The negated comparison makes NaN fail too. Lists of no or one
        // element pass.
        if (!(a[i] > a[i - 1]) || nearlyequal_ut(a[i], a[i - 1], NEAR_FRACTION)) {
            *r = 0;
            return;
        }
    }
    *r = 1;
}

void increasing_eq_r(int32_t n, const double* a, double* r) {
    for (int32_t i = 1; i < n; ++i) {
        // Rounding is forgiven in the other direction here: 100.001 followed by 100 still passes
        // because the two are nearly equal.
        if (!(a[i] >= a[i - 1]) && !nearlyequal_ut(a[i], a[i - 1], NEAR_FRACTION)) {
            *r = 0;
            return;
        }
    }
    *r = 1;
}

int32_t counttrue(int32_t n, const double* a) {
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) count += truth(a[i]);
    return count;
}

// True when an odd number of arguments is true, so three true arguments give 1 where
// ExactlyOneTrue_r gives 0.
void xor_r(int32_t n, const double* a, double* r) { *r = counttrue(n, a) % 2; }
void NumberTrue_r(int32_t n, const double* a, double* r) { *r = counttrue(n, a); }
void ExactlyOneTrue_r(int32_t n, const double* a, double* r) { *r = boolval(counttrue(n, a) == 1); }

// True when no two arguments are equal. Each pair is compared exactly, so the work grows with the
// square of the count; fewer than two arguments always pass.
void exclusive_r(int32_t n, const double* a, double* r) {
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            if (a[i] == a[j]) {
                *r = 0;
                return;
            }
        }
    }
    *r = 1;
}

// --- special functions -----------------------------------------------------------------

void factorial_r(const double* a, double* r) {
    *r = whole(a[0], 0, INT_MAX) ? factorial_ut(static_cast<int>(a[0])) : ERROR_DBL;
}
void logfactorial_r(const double* a, double* r) {
    *r = whole(a[0], 0, INT_MAX) ? lnfactorial_ut(static_cast<int>(a[0])) : ERROR_DBL;
}
// Works through the logarithm, so only positive arguments are accepted. A result too large for a
// double becomes infinite here and is turned into the sentinel by cleanresult.
void gamma_r(const double* a, double* r) { *r = a[0] > 0 ? std::exp(lngamma_ut(a[0])) : ERROR_DBL; }
void loggamma_r(const double* a, double* r) { *r = a[0] > 0 ? lngamma_ut(a[0]) : ERROR_DBL; }
void beta_r(const double* a, double* r) { *r = a[0] > 0 && a[1] > 0 ? betafunc_ut(a[0], a[1]) : ERROR_DBL; }
void erf_r(const double* a, double* r) { *r = erf_ut(a[0]); }
void erfc_r(const double* a, double* r) { *r = erfc_ut(a[0]); }

void binomial_r(const double* a, double* r) {
    // n is checked before it serves as the upper limit for k, so binomial(5, 7) is an error and
    // not 0.
    const double n = a[0], k = a[1];
    *r = whole(n, 0, INT_MAX) && whole(k, 0, n) ? binomialcoef_ut(static_cast<int>(n), static_cast<int>(k))
                                                 : ERROR_DBL;
}

void multinomial_r(int32_t n, const double* a, double* r) {
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!whole(a[i], 0, INT_MAX)) {
            *r = ERROR_DBL;
            return;
        }
        // Summed as a double, so many large counts cannot overflow before the total is compared
        // with INT_MAX.
        sum += a[i];
    }
    if (sum > INT_MAX) {
        *r = ERROR_DBL;
        return;
    }
    // Computes sum! divided by the factorial of each count, in logs so that large factorials do
    // not overflow. For 2, 1, 1 it is ln 24 - ln 2 = ln 12, and the final rounding removes the
    // error of the logarithms to give 12.
    double logratio = lnfactorial_ut(static_cast<int>(sum));
    for (int32_t i = 0; i < n; ++i) logratio -= lnfactorial_ut(static_cast<int>(a[i]));
    *r = std::floor(std::exp(logratio) + 0.5);
}

// --- registration ----------------------------------------------------------------------

constexpr int32_t ANY_COUNT = -1;

// Bits that a table row may combine with |. registerrow unpacks them into the separate fields of
// the function record.
enum BuiltinFlags : uint8_t { RIGHT_ASSOC = 1, NARY = 2, SYMMETRIC = 4 };

// One line of the table: all that registerrow needs to create a function record and set its flags.
// The rows are built by op and fn.
struct builtinrow {
    const char* name;
    // ANY_COUNT marks a routine that takes a count. It must agree with the shape of the routine in
    // the same row, because CallEqnRoutine_pz chooses between the fixed and the variadic call by
    // the record and not by the routine.
    int32_t numargs;
    const char* symbol;  // operators only
    int16_t precedence;  // operators only
    eqnroutine routine;
    // Types of the result, the first argument and all the later arguments. For the conditional
    // these are any, boolean and any: a boolean test followed by two branches.
    int32_t result, first, other;
    uint8_t flags;
    int32_t special;
    // Address of a global pointer that is to receive the new record, or null when no global refers
    // to it.
    eqnfcn** global;
    // Kept apart from the symbol because an operator row may have none: pow is registered as an
    // operator with a null symbol and precedence 0.
    bool isoperator;
};

constexpr int32_t B = BOOLEAN_ETYPE, I = INTEGER_ETYPE, R = REAL_ETYPE,
                  N = NUMERIC_ETYPE, A = ANY_ETYPE;

builtinrow op(const char* name, const char* symbol, int16_t precedence, int32_t numargs, eqnroutine routine,
              int32_t result, int32_t first, int32_t other, uint8_t flags = 0, int32_t special = NO_FORM,
              eqnfcn** global = nullptr) {
    return builtinrow{name, numargs, symbol, precedence, routine, result, first, other, flags, special, global, true};
}

builtinrow fn(const char* name, int32_t numargs, eqnroutine routine, int32_t result, int32_t first,
              int32_t other, uint8_t flags = 0, int32_t special = NO_FORM, eqnfcn** global = nullptr) {
    return builtinrow{name, numargs, nullptr, 0, routine, result, first, other, flags, special, global, false};
}

// Registration order is part of the behaviour: lookups search newest first, so of two
// records with one symbol and a fitting arity the later one would win.
const builtinrow* builtintable(size_t* count) {
    // Static, so the returned pointer stays valid after the call. Unary and binary minus share the
    // symbol and differ only in their argument count of 1 and 2.
    static const builtinrow rows[] = {
        op("neg", "-", 2000, 1, neg_r, N, N, N),
        op("not", "!", 2000, 1, not_r, B, B, B),
        op("equal", "==", 1200, 2, equal_r, B, A, A, 0, NO_FORM, &equal_eqnfunc_pz),
        op("not_equal", "!=", 1200, 2, not_equal_r, B, A, A, 0, NO_FORM, &not_equal_eqnfunc_pz),
        op("less", "<", 1300, 2, less_r, B, N, N),
        op("greater", ">", 1300, 2, greater_r, B, N, N),
        op("less_eq", "<=", 1300, 2, less_eq_r, B, N, N),
        op("greater_eq", ">=", 1300, 2, greater_eq_r, B, N, N),
        op("approx_eq", "~=", 1300, 2, approx_eq_r, B, R, R),
        op("plus", "+", 1500, ANY_COUNT, plus_r, N, N, N, NARY | SYMMETRIC),
        op("minus", "-", 1500, 2, minus_r, N, N, N),
        op("mult", "*", 1600, ANY_COUNT, mult_r, N, N, N, NARY | SYMMETRIC),
        op("div", "/", 1600, 2, div_r, R, R, R),
        op("mod", "%", 1600, 2, mod_r, I, I, I),
        op("power", "^", 1700, 2, power_r, N, N, N, RIGHT_ASSOC),
        op("and", "&&", 900, ANY_COUNT, and_r, B, B, B, NARY | SYMMETRIC, AND_FORM),
        op("or", "||", 800, ANY_COUNT, or_r, B, B, B, NARY | SYMMETRIC, OR_FORM),
        op("if", "?", 700, 3, if_r, A, B, A, RIGHT_ASSOC, IF_FORM, &if_eqnfunc_pz),

        op("pow", nullptr, 0, 2, power_r, N, N, N, RIGHT_ASSOC),
        fn("_not", 1, not_r, B, B, B, 0, NO_FORM, &_not_eqnfunc_pz),
        fn("sqrt", 1, sqrt_r, R, R, R),
        fn("exp", 1, exp_r, R, R, R),
        fn("log", 1, log_r, R, R, R),
        fn("log2", 1, log2_r, R, R, R),
        fn("log10", 1, log10_r, R, R, R),
        fn("sin", 1, sin_r, R, R, R),
        fn("cos", 1, cos_r, R, R, R),
        fn("tan", 1, tan_r, R, R, R),
        fn("asin", 1, asin_r, R, R, R),
        fn("acos", 1, acos_r, R, R, R),
        fn("atan", 1, atan_r, R, R, R),
        fn("atan2", 2, atan2_r, R, R, R),
        fn("sinh", 1, sinh_r, R, R, R),
        fn("cosh", 1, cosh_r, R, R, R),
        fn("tanh", 1, tanh_r, R, R, R),
        fn("ceil", 1, ceil_r, I, R, R),
        fn("ceiling", 1, ceil_r, I, R, R),
        fn("floor", 1, floor_r, I, R, R),
        fn("frac", 1, frac_r, R, R, R),
        fn("integer", 1, integer_r, I, R, R),
        fn("min", ANY_COUNT, min_r, N, N, N, NARY | SYMMETRIC),
        fn("max", ANY_COUNT, max_r, N, N, N, NARY | SYMMETRIC),
        fn("argmin0", ANY_COUNT, argmin0_r, I, R, R),
        fn("argmin1", ANY_COUNT, argmin1_r, I, R, R),
        fn("argmax0", ANY_COUNT, argmax0_r, I, R, R),
        fn("argmax1", ANY_COUNT, argmax1_r, I, R, R),
        fn("nearest0", ANY_COUNT, nearest0_r, I, N, N, 0, NEAREST0_FORM),
        fn("nearest1", ANY_COUNT, nearest1_r, I, N, N, 0, NEAREST1_FORM),
        fn("discretize", ANY_COUNT, discretize_r, I, N, N, 0, DISCRETIZE_FORM),
        fn("_discretize", ANY_COUNT, discretize_r, I, N, N, 0, DISCRETIZE_FORM, &_discretize_eqnfunc_pz),
        fn("select0", ANY_COUNT, select0_r, A, I, A, 0, SELECT0_FORM, &select0_eqnfunc_pz),
        fn("_select0", ANY_COUNT, select0_r, A, I, A, 0, SELECT0_FORM, &_select0_eqnfunc_pz),
        fn("_levels", ANY_COUNT, select0_r, A, I, A, 0, SELECT0_FORM, &_levels_eqnfunc_pz),
        fn("select1", ANY_COUNT, select1_r, A, I, A, 0, SELECT1_FORM, &select1_eqnfunc_pz),
        fn("member", ANY_COUNT, member_r, B, A, A, 0, MEMBER_FORM),
        fn("clip", 3, clip_r, N, N, N),
        fn("increasing", ANY_COUNT, increasing_r, B, R, R, 0, INCREASING_FORM),
        fn("increasing_eq", ANY_COUNT, increasing_eq_r, B, R, R, 0, INCREASING_EQ_FORM),
        fn("nondecreasing", ANY_COUNT, increasing_eq_r, B, R, R, 0, INCREASING_EQ_FORM),
        fn("eqnear", 3, eqnear_r, B, R, R),
        fn("roundto", 2, roundto_r, R, R, R),
        fn("round", 1, round_r, I, R, R),
        fn("sign", 1, sign_r, I, R, R),
        fn("abs", 1, abs_r, N, N, N),
        fn("xor", ANY_COUNT, xor_r, B, B, B, NARY | SYMMETRIC),
        fn("factorial", 1, factorial_r, I, I, I),
        fn("logfactorial", 1, logfactorial_r, R, I, I),
        fn("gamma", 1, gamma_r, R, R, R),
        fn("loggamma", 1, loggamma_r, R, R, R),
        fn("beta", 2, beta_r, R, R, R),
        fn("erf", 1, erf_r, R, R, R),
        fn("erfc", 1, erfc_r, R, R, R),
        fn("binomial", 2, binomial_r, I, I, I),
        fn("multinomial", ANY_COUNT, multinomial_r, I, I, I),
        fn("NumberTrue", ANY_COUNT, NumberTrue_r, I, B, B, SYMMETRIC),
        fn("ExactlyOneTrue", ANY_COUNT, ExactlyOneTrue_r, B, B, B, SYMMETRIC),
        fn("exclusive", ANY_COUNT, exclusive_r, B, A, A, SYMMETRIC),
    };
    *count = sizeof rows / sizeof rows[0];
    return rows;
}

// Creates the record through the operator or the function path, then fills in what those two calls
// do not take as parameters.
eqnfcn* registerrow(const builtinrow& row) {
    eqnfcn* fcn = row.isoperator ? RegisterOperator_pz(row.name, row.numargs, row.symbol, row.precedence,
                                                       row.routine, row.result, row.first, row.other)
                                 : RegisterBuiltinFunc_pz(row.name, row.numargs, row.routine, row.result,
                                                          row.first, row.other);
    // Without a record nothing is set, and the row's global keeps its earlier value.
    if (!fcn) return nullptr;
    // The table marks the exception and the record stores the opposite: a row without RIGHT_ASSOC
    // is left associative.
    fcn->leftassoc = (row.flags & RIGHT_ASSOC) ? 0 : 1;
    fcn->nary = (row.flags & NARY) ? 1 : 0;
    fcn->symmetric = (row.flags & SYMMETRIC) ? 1 : 0;
    fcn->special = row.special;
    if (row.global) *row.global = fcn;
    return fcn;
}

// Applied once to every routine's result, which is why routines such as exp_r may overflow freely:
// NaN becomes the error value and an IEEE infinity the sentinel of its sign.
double cleanresult(double x) {
    if (std::isnan(x)) return ERROR_DBL;
    if (std::isinf(x)) return x > 0 ? INFINITY_DBL : NEG_INFINITY_DBL;
    return x;
}
}  // namespace

eqnfcn* RegisterBuiltinFunc_pz(const char* name, int32_t numargs, eqnroutine routine, int32_t resultType,
                               int32_t firstArgType, int32_t otherArgType) {
    eqncontext* root = RootEqnContext_pz();
    if (ASSERT_GIVES_UP_SY(root)) return nullptr;
    eqnfcn* fcn = NewEqnFcn_pz(newstr_ut(name), numargs, root);
    fcn->kind = BUILTIN_EQNFCN;
    fcn->routine = routine;
    fcn->result.type = resultType;
    const int32_t ndescs = fcn->numdescs();
    // One type covers every argument after the first, so a function whose second and third
    // arguments need different types cannot be described this way.
    for (int32_t i = 0; i < ndescs; ++i) fcn->args[i].type = i == 0 ? firstArgType : otherArgType;
    root->addfcn(fcn);
    return fcn;
}

eqnfcn* RegisterOperator_pz(const char* name, int32_t numargs, const char* symbol, int16_t precedence,
                            eqnroutine routine, int32_t resultType, int32_t firstArgType, int32_t otherArgType) {
    eqnfcn* fcn = RegisterBuiltinFunc_pz(name, numargs, routine, resultType, firstArgType, otherArgType);
    if (!fcn) return nullptr;
    // The record is already in the root context at this point; until these two assignments it is
    // there without its symbol and precedence.
    fcn->symbol = symbol ? newstr_ut(symbol) : nullptr;
    fcn->precedence = precedence;
    return fcn;
}

void RegisterBuiltins_pz() {
    size_t count = 0;
    const builtinrow* rows = builtintable(&count);
    for (size_t i = 0; i < count; ++i) registerrow(rows[i]);
    // Must follow the loop, because the global is set only when the row of the conditional is
    // registered. The conditional is written with two symbols, and the table has room for only the
    // first.
    if (if_eqnfunc_pz) if_eqnfunc_pz->symbol2 = newstr_ut(":");
}

void DefineEqnConstants_pz() {
    eqncontext* root = RootEqnContext_pz();
    if (ASSERT_GIVES_UP_SY(root)) return;
    SetEqnVar_pz(root, "pi", PI, REUSE_ANY_EQNVAR, nullptr);
    // The size of one degree in radians, so that 90 * deg is about 1.5708 and can be given to sin.
    SetEqnVar_pz(root, "deg", PI / 180, REUSE_ANY_EQNVAR, nullptr);
    SetEqnVar_pz(root, "Infinity", INFINITY_DBL, REUSE_ANY_EQNVAR, nullptr);
}

void CallEqnRoutine_pz(const eqnfcn* fcn, int32_t count, const double* args, double* result) {
    // A fixed routine gets no count and would read past a shorter argument vector, so the count
    // must match exactly. A variadic one is given the count and accepts any. A null fcn fails
    // first and is not dereferenced.
    const bool callable = fcn && (fcn->variadic() ? fcn->routine.variadic != nullptr
                                                  : fcn->routine.fixed != nullptr && count == fcn->numargs);
    // Stays the error value when the call is refused. Since the routine writes to this local, the
    // caller's result is stored only after the arguments have been read.
    double value = ERROR_DBL;
    if (!ASSERT_GIVES_UP_SY(callable)) {
        if (fcn->variadic())
            fcn->routine.variadic(count, args, &value);
        else
            fcn->routine.fixed(args, &value);
    }
    *result = cleanresult(value);
}

int32_t NarrowResultType_pz(const eqnfcn* fcn, int32_t common) {
    if (!fcn) return NONE_ETYPE;
    const int32_t declared = fcn->result.type;
    // Only a result declared numeric follows its arguments: plus over integers becomes integer,
    // while div, declared real, stays real. With any other common type the declared type is kept.
    if (declared == NUMERIC_ETYPE && (common == INTEGER_ETYPE || common == STATE_ETYPE)) return common;
    return declared;
}
