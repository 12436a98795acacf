// Special values and numeric conversions. The markers themselves are constants in the
// header; this module maps them between doubles and floats, converts decimal text without
// regard to the process locale, and frees the process-wide names at environment close.

#include "Basic/SpecialVals.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "Basic/EnvironRecord.h"
#include "Basic/FaceHooks.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"

namespace {

// Each double marker with its float twin.
struct MarkerPair {
    double dbl;
    float flt;
};
constexpr MarkerPair MARKER_TWINS[] = {
    {INFINITY_DBL, INFINITY_FLT}, {NEG_INFINITY_DBL, NEG_INFINITY_FLT},
    {UNDEF_DBL, UNDEF_FLT},       {ERROR_DBL, ERROR_FLT},
    {IMPOSS_DBL, IMPOSS_FLT},     {EVERY_DBL, EVERY_FLT},
};

// The "C" locale, so that a decimal point is '.' whatever the user's environment says.
locale_t clocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool isdigitc(char c) { return c >= '0' && c <= '9'; }
bool isspacec(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

void initspecialvals_ut(bool start, int32_t stage) {
    if (start || stage != MESSAGES_UP_STAGE) return;
    freeinternedstrs_ut();
    currentfacehooks_sy().FreeProcessNames_fc();
}

float dbltoflt_ut(double dbl) {
    for (const MarkerPair& pair : MARKER_TWINS)
        if (dbl == pair.dbl) return pair.flt;
    if (dbl >= FLT_MAX) {
        ASSERT_FAILED_SY("dbl < FLT_MAX");
        return FLT_MAX;
    }
    if (dbl <= -FLT_MAX) {
        ASSERT_FAILED_SY("dbl > -FLT_MAX");
        return -FLT_MAX;
    }
    return static_cast<float>(dbl);
}

bool fitsfloat_ut(double dbl) {
    for (const MarkerPair& pair : MARKER_TWINS)
        if (dbl == pair.dbl) return true;
    return !(dbl >= FLT_MAX || dbl <= -FLT_MAX);
}

int roundtoint_ut(double x) {
    if (x > 2147483647.0) return INT_MAX;
    if (!(x >= -2147483648.0)) return INT_MIN;  // NaN included
    return static_cast<int>(std::floor(x + 0.5));
}

namespace {
// After a mantissa: the end of an exponent that has digits, else p itself.
bool isnonzerodigit(char c) { return c >= '1' && c <= '9'; }

const char* skipexponent(const char* p) {
    if (*p != 'e' && *p != 'E') return p;
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (!isdigitc(*q)) return p;
    while (isdigitc(*q)) ++q;
    return q;
}
}  // namespace

double strtodbl_ut(const char* text, char** end, int /*base*/) {
    // Only the decimal forms: [sign] digits [. digits] [e [sign] digits], with at least one
    // digit in the mantissa. strtod would also take hexadecimal, "nan" and "infinity".
    const char* p = text;
    while (isspacec(*p)) ++p;
    const char* sign = p;
    if (*p == '+' || *p == '-') ++p;
    const char* mantissa = p;
    bool digits = false;
    while (isdigitc(*p)) ++p, digits = true;
    if (*p == '.') {
        ++p;
        while (isdigitc(*p)) ++p, digits = true;
    }
    if (!digits) {
        if (end) *end = const_cast<char*>(text);
        return 0.0;
    }
    if (mantissa[0] == '0' && (mantissa[1] == 'x' || mantissa[1] == 'X')) {
        // "0x..." reads as the number 0 followed by other text.
        if (end) *end = const_cast<char*>(mantissa + 1);
        return *sign == '-' ? -0.0 : 0.0;
    }
    // The common case reads without the locale machinery: std::from_chars rounds as
    // correctly as strtod. A result at the edges of the range (out of it, denormal, or a
    // zero from nonzero digits) goes the long way for strtod's own answer and errno.
    const char* last = skipexponent(p);
    double x = 0;
    const auto [stop, failure] = std::from_chars(*sign == '+' ? mantissa : sign, last, x);
    const bool plain = std::isnormal(x) || (x == 0 && std::none_of(mantissa, p, isnonzerodigit));
    if (failure == std::errc() && stop == last && plain) {
        if (end) *end = const_cast<char*>(last);
        return x;
    }
    return strtod_l(text, end, clocale());
}

int strtoint_ut(const char* text, char** end, int base) {
    double x = strtodbl_ut(text, end, base);
    if (x < static_cast<double>(INT_MIN)) {
        errno = ERANGE;
        return INT_MIN;
    }
    if (x > static_cast<double>(INT_MAX)) {
        errno = ERANGE;
        return INT_MAX;
    }
    return static_cast<int>(std::floor(x + 0.5));
}

double log2_ut(double x) { return std::log(x) * 1.4426950408889634; }

// Saturating, so that 0, negatives and NaN give INT_MIN rather than an undefined cast.
int roundlog2_ut(double x) { return roundtoint_ut(log2_ut(x)); }
