// Number words and texts: reals, integers, short integers and booleans, and the special
// words of the special values. Conversions are decimal and locale-free (strtodbl_ut); an
// overflowing real becomes the infinity marker of its sign, never an IEEE infinity, so
// that every value a reader returns is one the marker tests know.
#include "Basic/Numbers.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "Basic/BasicReports.h"
#include "Basic/Error.h"
#include "Basic/ParseErr.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Basic/Words.h"

// Turns words and plain texts into doubles, floats, 32-bit integers and booleans. The channel
// readers fetch one word and, for numbers, pass it to the wordto functions, which record a pending
// parse error yet still return a value. The text functions leave the channel alone and answer with
// a report or a result code. Reals try specialword_sy first where a special word is possible, then
// readdecimal. The one changeable state here is numberbase_sy, which affects wordtoint_sy and the
// functions built on it, and no real.
int32_t numberbase_sy = 10;
const char* const boolwords_sy[2] = {"FALSE", "TRUE"};

namespace {

// Length of "FALSE", the longer entry of boolwords_sy; it must grow if a longer word is put there.
constexpr int BOOL_WORD_LEN = 5;
// Equal to DEFAULT_SIGDIGITS_SY, so a formatter given this count uses its default instead of
// clamping it to 29.
constexpr int SPECIAL_DIGITS = 32767;
constexpr int MAX_COUNTED_DIGITS = 15;

// A decimal real at text (leading white space allowed). *end is where reading stopped
// (text itself when nothing was read); `overflow` tells a result too large for a double,
// which comes back as the infinity marker of its sign. A result too small is read as the
// nearest double (zero or denormal) and is no error.
double readdecimal(const char* text, const char** end, bool* overflow) {
    char* stop = nullptr;
    // Successful library calls leave errno alone, so an old ERANGE must be cleared first. ERANGE
    // can also mean a result too small, which is why the overflow test asks for an infinity as
    // well.
    errno = 0;
    double x = strtodbl_ut(text, &stop, 10);
    *overflow = errno == ERANGE && std::isinf(x);
    if (*overflow) x = x > 0 ? INFINITY_DBL : NEG_INFINITY_DBL;
    *end = stop;
    return x;
}

const char* skipspaces(const char* p) {
    while (cisspace_ut(*p))
        ++p;
    return p;
}

// The word as a real, or the special word; `ok` false when characters are left over or
// the number overflowed.
double convertreal(const char* word, bool* ok) {
    double x = 0;
    // No special word starts with a digit, so plain numbers skip the lookup. "-5" does go through
    // it, matches nothing and is then read as a decimal.
    if (!cisdigit_ut(word[0])) {
        const char* after = specialword_sy(word, &x);
        // Left-over characters fail the word but keep its value: "?5" gives UNDEF_DBL with ok
        // false.
        if (after) {
            *ok = *after == '\0';
            return x;
        }
    }
    const char* end = nullptr;
    bool overflow = false;
    x = readdecimal(word, &end, &overflow);
    *ok = !overflow && end != word && *end == '\0';
    return x;
}

// An integer word in a base other than 10: an optional '-' and digits of that base only.
int32_t convertinbase(const char* word, bool* ok) {
    const char* p = word;
    bool negative = *p == '-';
    if (negative) ++p;
    const char* last = p + std::strlen(p);
    uint64_t magnitude = 0;
    // Reading into an unsigned type makes from_chars refuse a second '-'. It also takes no '+' and
    // no "0x".
    auto [stop, ec] = std::from_chars(p, last, magnitude, numberbase_sy);
    // The negative side reaches one further: in base 16 "-80000000" is exactly INT32_MIN, while
    // "80000000" is too large.
    uint64_t limit = negative ? uint64_t{1} << 31 : INT32_MAX;
    bool fits = ec == std::errc() && magnitude <= limit;
    *ok = fits && stop == last && stop != p;
    // Too large for 64 or for 32 bits gives the limit of the sign. A word without digits leaves
    // magnitude at 0 and returns 0; ok is false in both cases.
    if (!fits && ec != std::errc::invalid_argument) return negative ? INT32_MIN : INT32_MAX;
    int64_t value = static_cast<int64_t>(magnitude);
    return static_cast<int32_t>(negative ? -value : value);
}

// Passes over an exponent "e[sign]digits" (of a number whose digits are all zeros).
const char* skipexponent(const char* p) {
    if (*p != 'e' && *p != 'E') return p;
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // An 'e' without digits is no exponent, so reading stops before it: "0e+" leaves "e+" over.
    if (!cisdigit_ut(*q)) return p;
    while (cisdigit_ut(*q))
        ++q;
    return q;
}

// A word as a message quotes it (clipquote_sy).
struct quotedword {
    char text[PARSE_ERR_TEXT_LEN + 1];
};
quotedword quoted(const char* word) {
    quotedword q;
    clipquote_sy(word, q.text);
    return q;
}

} // namespace

// ---- Special words ----

const char* specialword_sy(const char* text, double* num) {
    if (!text) return nullptr;
    const char* p = text;
    bool minus = false;
    if (*p == '-') {
        minus = true;
        p = skipspaces(p + 1);
    }
    if (*p == '@') ++p;
    switch (*p) {
    case '?':
        *num = UNDEF_DBL;
        return p + 1;
    case 'x':
        *num = IMPOSS_DBL;
        return p + 1;
    case '*':
        *num = EVERY_DBL;
        return p + 1;
    default:
        break;
    }
    struct prefix {
        const char* word;
        double value;
    };
    const prefix prefixes[] = {
        {"undef", UNDEF_DBL},
        {"inf", minus ? NEG_INFINITY_DBL : INFINITY_DBL},
        {"imposs", IMPOSS_DBL},
    };
    for (const prefix& pre : prefixes) {
        size_t len = std::strlen(pre.word);
        if (strncmpi_ut(p, pre.word, len) != 0) continue;
        *num = pre.value;
        p += len;
        // Swallows the rest of a longer spelling, so "INFINITY" ends at its NUL, while "inf2"
        // stops at the '2'.
        while (cisalpha_ut(*p))
            ++p;
        return p;
    }
    if (streqli(p, "any")) {
        *num = EVERY_DBL;
        return p + 3;
    }
    return nullptr;
}

// ---- Words ----

double wordtoreal_sy(const char* word) {
    if (!word || !*word) return UNDEF_DBL;
    bool ok = false;
    double x = convertreal(word, &ok);
    if (!ok) setparseerrtext_sy(PE_ILLEGAL_NUMBER, word);
    return x;
}

float wordtofloat_sy(const char* word) {
    const double x = wordtoreal_sy(word);
    if (fitsfloat_ut(x)) return dbltoflt_ut(x);
    setparseerrtext_sy(PE_ILLEGAL_NUMBER, word);
    return UNDEF_FLT;
}

int32_t wordtoint_sy(const char* word) {
    if (!word || !*word) return 0;
    // Tested before the base is looked at, so these words mean the limits even where their letters
    // are digits, as in base 36.
    if (isprefixi_ut("inf", word)) return INT32_MAX;
    if (isprefixi_ut("-inf", word)) return INT32_MIN;
    bool ok = false;
    int32_t value = 0;
    // from_chars requires a base of 2 to 36; any other setting is read as decimal.
    if (numberbase_sy != 10 && numberbase_sy >= 2 && numberbase_sy <= 36) {
        value = convertinbase(word, &ok);
    } else {
        const char* end = nullptr;
        bool overflow = false;
        double x = readdecimal(word, &end, &overflow);
        // The range is checked before rounding, so "2147483647.4" is refused although it would
        // round to the limit.
        bool inrange = x >= static_cast<double>(INT32_MIN) && x <= static_cast<double>(INT32_MAX);
        ok = !overflow && inrange && end != word && *end == '\0';
        value = roundtoint_ut(x);
    }
    if (!ok) setparseerrtext_sy(PE_ILLEGAL_NUMBER, word);
    return value;
}

int32_t wordtoshort_sy(const char* word) {
    int32_t value = wordtoint_sy(word);
    // The infinity words fail here too, since wordtoint_sy turns them into the int32 limits.
    if (value < INT16_MIN || value > INT16_MAX)
        setparseerrcount_sy(PE_NUMBER_TOO_LARGE, value, INT16_MAX);
    return value;
}

// ---- Readers of the current channel ----

double parsereal_sy() {
    char word[NUMBER_WORD_LEN + 1];
    parseword_sy(word, NUMBER_WORD_LEN);
    return wordtoreal_sy(word);
}

int32_t parseint_sy() {
    char word[NUMBER_WORD_LEN + 1];
    parseword_sy(word, NUMBER_WORD_LEN);
    return wordtoint_sy(word);
}

int32_t parseshort_sy() {
    char word[NUMBER_WORD_LEN + 1];
    parseword_sy(word, NUMBER_WORD_LEN);
    return wordtoshort_sy(word);
}

bool parsebool_sy() {
    char word[BOOL_WORD_LEN + 1];
    parseword_sy(word, BOOL_WORD_LEN);
    if (std::strcmp(word, boolwords_sy[1]) == 0) return true;
    if (std::strcmp(word, boolwords_sy[0]) != 0) setparseerrtext_sy(PE_ILLEGAL_BOOL, word);
    return false;
}

// ---- Texts ----

int texttoreal_sy(const char* str, double* num, const char** end) {
    if (ASSERT_GIVES_UP_SY(str) || ASSERT_GIVES_UP_SY(num)) return -1;
    // specialword_sy skips no leading white space itself, so this has to come first.
    const char* p = skipspaces(str);
    if (!*p) {
        *num = UNDEF_DBL;
        if (end) *end = p;
        return 0;
    }
    if (const char* after = specialword_sy(p, num)) {
        if (end) *end = after;
        return 0;
    }
    const char* stop = nullptr;
    bool overflow = false;
    *num = readdecimal(p, &stop, &overflow);
    if (end) *end = stop;
    return overflow || stop == p ? -1 : 0;
}

rept* strtoint_sy(const char* text, int32_t* num) {
    if (!text) text = "";
    const char* last = text + std::strlen(text);
    int32_t whole = 0;
    // The quick path takes plain digits with an optional '-'. Everything else, such as " 42",
    // "+5", "1e3" or "3000000000", falls through to the real reader, which accepts it or picks the
    // report.
    auto [stop, ec] = std::from_chars(text, last, whole, 10);
    if (ec == std::errc() && stop == last && stop != text) {
        *num = whole;
        return nullptr;
    }
    const char* end = nullptr;
    bool overflow = false;
    double x = readdecimal(text, &end, &overflow);
    // Form is checked before range, so "9e99x" is reported as not an integer. *num stays unchanged
    // on either error.
    if (end == text || *end != '\0')
        return makeerror_sy(ERROR_SY(basicreport::NotAnInteger), quoted(text).text);
    if (overflow || x < static_cast<double>(INT32_MIN) || x > static_cast<double>(INT32_MAX))
        return makeerror_sy(ERROR_SY(basicreport::NumberOutOfRange), x);
    *num = roundtoint_ut(x);
    return nullptr;
}

rept* strtoreal_sy(const char* text, double* num) {
    if (!text || !*text) {
        *num = UNDEF_DBL;
        return nullptr;
    }
    if (!cisdigit_ut(text[0])) {
        if (const char* after = specialword_sy(text, num)) {
            if (*after) return makeerror_sy(ERROR_SY(basicreport::NotANumber), quoted(text).text);
            return nullptr;
        }
    }
    const char* end = nullptr;
    bool overflow = false;
    *num = readdecimal(text, &end, &overflow);
    if (overflow || end == text || *end != '\0')
        return makeerror_sy(ERROR_SY(basicreport::NotANumberAtAll), quoted(text).text);
    return nullptr;
}

rept* strtofloat_sy(const char* text, float* num) {
    double x = UNDEF_DBL;
    rept* bad = strtoreal_sy(text, &x);
    // The range is tested only when no report exists yet, so the caller gets at most one.
    if (!bad && !fitsfloat_ut(x)) bad = makeerror_sy(ERROR_SY(basicreport::NumberOutOfRange), x);
    *num = bad ? UNDEF_FLT : dbltoflt_ut(x);
    return bad;
}

// Example: "-0.0250" has its sign taken off, q passes "0.0" and stops at "250", so three digits
// are counted, trailing zero included. The value is read from mantissa as 0.025 and negated.
int strtonumdigits_sy(const char* text, double* num, int* digits, const char** end) {
    if (!text || !*text) {
        *num = UNDEF_DBL;
        if (end) *end = text;
        return 0;
    }
    const char* p = skipspaces(text);
    const char* stop = nullptr;
    int result = 0;
    const char* special = nullptr;
    if (!cisdigit_ut(*p) && *p != '.') special = specialword_sy(p, num);
    if (special) {
        if (digits) *digits = SPECIAL_DIGITS;
        stop = special;
    } else {
        bool negative = *p == '-';
        // White space may stand between sign and number, so the sign is handled here and
        // readdecimal starts at mantissa.
        const char* q = (*p == '-' || *p == '+') ? skipspaces(p + 1) : p;
        const char* mantissa = q;
        while (*q == '0' || *q == '.')
            ++q;
        int count = 0;
        for (const char* d = q; cisdigit_ut(*d) || *d == '.'; ++d)
            if (*d != '.') ++count;
        bool hasdigit = false;
        // Scans from mantissa, not q, because the zeros already passed are digits too: "0" is a
        // number, "." is not.
        for (const char* d = mantissa; cisdigit_ut(*d) || *d == '.'; ++d)
            hasdigit = hasdigit || cisdigit_ut(*d);
        if (!hasdigit) {
            // A lone sign or point is no number.
            if (end) *end = text;
            return -1;
        }
        if (count > 0) {
            bool overflow = false;
            double x = readdecimal(mantissa, &stop, &overflow);
            *num = negative ? -x : x;
            if (digits) *digits = count < MAX_COUNTED_DIGITS ? count : MAX_COUNTED_DIGITS;
            if (overflow) result = -1;
        } else {
            *num = 0;
            if (digits) *digits = 1;
            stop = skipexponent(q);
        }
    }
    if (end) {
        *end = stop;
    } else if (*skipspaces(stop) != '\0') {
        // With no end pointer the caller can't see left-over text, so it fails here: "12x" returns
        // -1 with *num already 12.
        result = -1;
    }
    return result;
}
