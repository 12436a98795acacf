// Special values by their bits, the double-to-float mapping of markers, and the numeric
// conversions (rounding, decimal text independent of the locale, base-2 logarithms).

#include "Basic/SpecialVals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Face/MessageLog.h"
#include "support/CommaLocale.h"
#include "support/EnvFixture.h"

namespace {

// Each marker is pinned twice: bits fixes the exact pattern, and approx guards against a mistyped
// hex constant, which would show as a wrong magnitude.
struct DoubleMarker {
    const char* name;
    double value;
    uint64_t bits;
    double approx;
};

// Row order matters: the first six rows pair by index with the first six of FLOAT_MARKERS, because
// DoubleToFloatMapsEachMarkerToItsTwin compares row i with row i. The limit stays last, since it
// bounds the markers and is not one itself.
const DoubleMarker DOUBLE_MARKERS[] = {
    {"INFINITY_DBL", INFINITY_DBL, 0x7FEFF7D0F16C2E09, 1.7959e308},
    {"NEG_INFINITY_DBL", NEG_INFINITY_DBL, 0xFFEFF7D0F16C2E09, -1.7959e308},
    {"UNDEF_DBL", UNDEF_DBL, 0xFFEFEFA6115F8D89, -1.7941e308},
    {"ERROR_DBL", ERROR_DBL, 0xFFEFE77F5CA669AB, -1.7923e308},
    {"IMPOSS_DBL", IMPOSS_DBL, 0xFFEFDF5CD0105197, -1.7905e308},
    {"EVERY_DBL", EVERY_DBL, 0xFFEFD73E68701461, -1.7887e308},
    {"SPECIAL_LIMIT_DBL", SPECIAL_LIMIT_DBL, 0xFFEF5F5F5F5F5F5E, -1.7624e308},
};

struct FloatMarker {
    const char* name;
    float value;
    uint32_t bits;
    double approx;
};

const FloatMarker FLOAT_MARKERS[] = {
    {"INFINITY_FLT", INFINITY_FLT, 0x7F7FBE87, 3.3994e38},
    {"NEG_INFINITY_FLT", NEG_INFINITY_FLT, 0xFF7FBE87, -3.3994e38},
    {"UNDEF_FLT", UNDEF_FLT, 0xFF7F7D30, -3.3960e38},
    {"ERROR_FLT", ERROR_FLT, 0xFF7F3BFA, -3.3926e38},
    {"IMPOSS_FLT", IMPOSS_FLT, 0xFF7EFAE6, -3.3893e38},
    {"EVERY_FLT", EVERY_FLT, 0xFF7EB9F2, -3.3859e38},
    {"SPECIAL_LIMIT_FLT", SPECIAL_LIMIT_FLT, 0xFF7AFAFA, -3.3361e38},
};

TEST(SpecialVals, MarkersHaveTheirExactBitsAndMagnitudes) {
    for (const DoubleMarker& m : DOUBLE_MARKERS) {
        uint64_t bits;
        // Copying the bytes reads the pattern without breaking the aliasing rules, and unlike a
        // comparison of doubles it notices a change in the last bit.
        std::memcpy(&bits, &m.value, sizeof bits);
        EXPECT_EQ(bits, m.bits) << m.name;
        // A ratio is used because the values are near 1e308, where an absolute tolerance would
        // mean little. A wrong sign gives about -1 and fails too.
        EXPECT_NEAR(m.value / m.approx, 1.0, 1e-4) << m.name;
    }
    for (const FloatMarker& m : FLOAT_MARKERS) {
        uint32_t bits;
        std::memcpy(&bits, &m.value, sizeof bits);
        EXPECT_EQ(bits, m.bits) << m.name;
        EXPECT_NEAR(m.value / m.approx, 1.0, 1e-4) << m.name;
    }
}

TEST(SpecialVals, NegativeMarkersLieBelowTheirLimitAndOrdinaryNumbersAbove) {
    for (double marker : {NEG_INFINITY_DBL, UNDEF_DBL, ERROR_DBL, IMPOSS_DBL, EVERY_DBL})
        EXPECT_LT(marker, SPECIAL_LIMIT_DBL);
    for (float marker : {NEG_INFINITY_FLT, UNDEF_FLT, ERROR_FLT, IMPOSS_FLT, EVERY_FLT})
        EXPECT_LT(marker, SPECIAL_LIMIT_FLT);
    // The limit is about -1.7624e308, so -1e308 is still an ordinary number. Doubles below the
    // limit are given up to the markers.
    EXPECT_GT(-1e308, SPECIAL_LIMIT_DBL);
    EXPECT_GT(-3e38f, SPECIAL_LIMIT_FLT);
    // Every float is above the double limit, so a float read back is never a double marker.
    EXPECT_GT(static_cast<double>(-FLT_MAX), SPECIAL_LIMIT_DBL);
}

class SpecialValsEnv : public EnvFixture {
  protected:
    // True when a failed assertion with this expression text was reported.
    bool assertionreported(const char* expr) const {
        // The parentheses and full stop make the whole expression match: "dbl < FLT_MAX" is looked
        // up as "(dbl < FLT_MAX).", so a longer condition that merely contains it does not count.
        std::string wanted = std::string("(") + expr + ").";
        for (const DisplayCall_fc& call : CallsOf(DisplayKind_fc::InternalError))
            if (call.text.find(wanted) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SpecialValsEnv, DoubleToFloatMapsEachMarkerToItsTwin) {
    // The loop stops before row 6, SPECIAL_LIMIT_DBL, which has no float twin under this
    // conversion: it is clamped with an assertion, as a later test shows.
    for (size_t i = 0; i < 6; ++i) {
        float flt = dbltoflt_ut(DOUBLE_MARKERS[i].value);
        uint32_t bits;
        std::memcpy(&bits, &flt, sizeof bits);
        EXPECT_EQ(bits, FLOAT_MARKERS[i].bits) << DOUBLE_MARKERS[i].name;
    }
}

TEST_F(SpecialValsEnv, DoubleToFloatRoundsOrdinaryValues) {
    EXPECT_EQ(dbltoflt_ut(0.1), 0.1f);
    EXPECT_EQ(dbltoflt_ut(-2.5e-40), -2.5e-40f);  // subnormal float
    // This value lies between INFINITY_FLT, about 3.3994e38, and FLT_MAX, about 3.4028e38. An
    // ordinary number up there must be converted as it is, not pulled down to the marker.
    EXPECT_EQ(dbltoflt_ut(3.4e38), 3.4e38f);
    // NaN is unequal even to itself, so only isnan can check it.
    EXPECT_TRUE(std::isnan(dbltoflt_ut(NAN)));
}

TEST_F(SpecialValsEnv, DoubleToFloatBeyondTheFloatRangeIsAnAssertionAndTheLimit) {
    // One assertion is expected for each of the three conversions below, so another out-of-range
    // call here needs a higher count.
    ExpectInternalErrors(3);
    EXPECT_EQ(dbltoflt_ut(1e39), FLT_MAX);
    EXPECT_TRUE(assertionreported("dbl < FLT_MAX"));
    EXPECT_EQ(dbltoflt_ut(-1e39), -FLT_MAX);
    EXPECT_TRUE(assertionreported("dbl > -FLT_MAX"));
    EXPECT_EQ(dbltoflt_ut(SPECIAL_LIMIT_DBL), -FLT_MAX);  // the limit itself is no marker
}

TEST(SpecialVals, RoundToIntRoundsHalfUpAndSaturates) {
    struct Case {
        double x;
        int expected;
    };
    // Halves go towards positive infinity, as floor(x + 0.5) would: -2.5 gives floor(-2.0) = -2,
    // while -2.6 gives floor(-2.1) = -3. 2147483647.6 would round to one past INT_MAX, so it
    // saturates. NaN has no nearest integer and is expected as INT_MIN.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -2},
        {-2.6, -3},
        {0.49, 0},
        {-0.5, 0},
        {2147483647.0, INT_MAX},
        {2147483647.6, INT_MAX},
        {3e9, INT_MAX},
        {INFINITY_DBL, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.6, INT_MIN},
        {-3e9, INT_MIN},
        {NEG_INFINITY_DBL, INT_MIN},
        {NAN, INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(roundtoint_ut(c.x), c.expected) << c.x;
}

// The used count includes leading white space and the sign: "  -1e3xyz" uses 2 + 4 = 6 characters.
// An exponent without digits stays unread, so "1.5e" uses 3, and "0x1A" ends after its 0. With no
// digits at all nothing is used, not even a sign.
struct TextCase {
    const char* text;
    double value;
    ptrdiff_t used;  // characters consumed
};

// The decimal forms only; hexadecimal, "nan" and "infinity" are no numbers here.
const TextCase TEXT_CASES[] = {
    {"2.5", 2.5, 3},
    {"  -1e3xyz", -1000.0, 6},
    {"+.5", 0.5, 3},
    {"5.", 5.0, 2},
    {"1.5e", 1.5, 3},
    {"1,5", 1.0, 1},
    {"\t\n7", 7.0, 3},
    {"0x1A", 0.0, 1},
    {"-0X10", 0.0, 2},
    {"00x1", 0.0, 2},
    {".", 0.0, 0},
    {"-", 0.0, 0},
    {"", 0.0, 0},
    {"abc", 0.0, 0},
    {"nan", 0.0, 0},
    {"inf", 0.0, 0},
    {"-infinity", 0.0, 0},
    {"e5", 0.0, 0},
};

// Kept apart from the tests so that the same table runs under the default locale and under one
// with a decimal comma.
void expectdecimaltexts() {
    for (const TextCase& c : TEXT_CASES) {
        char* end = nullptr;
        // Library calls do not reset errno on success, so a stale value would otherwise fail the
        // check below.
        errno = 0;
        double value = strtodbl_ut(c.text, &end, 10);
        // This comparison takes -0.0 and 0.0 as equal, so the sign of the zero read from "-0X10"
        // is left open here. The bitwise test against the C library covers signed zeros.
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(end - c.text, c.used) << '"' << c.text << '"';
        EXPECT_EQ(errno, 0) << '"' << c.text << '"';
    }
}

TEST(SpecialVals, TextToDoubleReadsOnlyDecimalForms) { expectdecimaltexts(); }

TEST(SpecialVals, TextToDoubleIgnoresTheProcessLocale) {
    if (!SetCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma is available";
    // Confirms that the comma is really in force; otherwise the table would pass without testing
    // anything. Under it "1,5" must still read as 1.0 with one character used.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    expectdecimaltexts();
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(SpecialVals, TextToDoubleOverflowSetsRangeError) {
    char* end = nullptr;
    errno = 0;
    double value = strtodbl_ut("1e400", &end, 10);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_GT(value, 1e308);
    // Overflow does not stop the scan: the whole number is consumed although it cannot be
    // represented.
    EXPECT_EQ(*end, '\0');
}

// Every decimal text reads to the very double the C library's conversion gives, with the
// same end and the same range error: rounding of long mantissas, halfway cases, the
// denormal range and both ends of the double range, and a spread of random texts.
TEST(SpecialVals, TextToDoubleMatchesTheCLibraryBitForBit) {
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, so it tests rounding to even. The
    // texts near 2.47e-324 and 1.7976931348623159e308 sit at the edges of underflow and overflow.
    std::vector<std::string> texts = {
        "0.1000000000000000055511151231257827021181583404541015625",
        "9007199254740993", "9007199254740992.5", "2.2250738585072011e-308",
        "2.2250738585072014e-308", "4.9406564584124654e-324", "2.4703282292062327e-324",
        "1e-320", "1e-400", "-1e-400", "1.7976931348623157e308", "1.7976931348623159e308",
        "1e309", "-0", "-0.0e5", "000123.4500e-2", "1e+05", "7E-3", "1.e2x", "+1.5E+1e",
        "123456789012345678901234567890", "0.000000000000000000000000000001234567890123456789",
    };
    // The fixed seed repeats the same texts on each run of a given build, so a failure can be
    // reproduced.
    std::mt19937_64 random(62);
    for (int i = 0; i < 2000; ++i) {
        std::string text = std::uniform_int_distribution<int>(0, 1)(random) ? "-" : "";
        const int digits = std::uniform_int_distribution<int>(1, 25)(random);
        // A point of 0 puts the dot first, as in ".5". When point equals digits the loop ends
        // before reaching it, and the text has no dot.
        const int point = std::uniform_int_distribution<int>(0, digits)(random);
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random));
        }
        // Odd rounds get an exponent, whose range runs past both ends of the double range; even
        // rounds stay plain decimals.
        if (i % 2) text += "e" + std::to_string(std::uniform_int_distribution<int>(-330, 310)(random));
        texts.push_back(text);
    }
    // strtod_l with its own "C" locale gives a reference that the process locale cannot change.
    // The object must be freed after the loop.
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_NE(c, nullptr);
    for (const std::string& text : texts) {
        char* end = nullptr;
        char* libend = nullptr;
        errno = 0;
        const double value = strtodbl_ut(text.c_str(), &end, 10);
        // The error is saved before errno is cleared for the reference call, which would otherwise
        // overwrite it.
        const int err = errno;
        errno = 0;
        const double expected = strtod_l(text.c_str(), &libend, c);
        uint64_t bits = 0, expectedbits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        std::memcpy(&expectedbits, &expected, sizeof expectedbits);
        EXPECT_EQ(bits, expectedbits) << text;
        EXPECT_EQ(end, libend) << text;
        EXPECT_EQ(err, errno) << text;
    }
    freelocale(c);
}

TEST(SpecialVals, TextToIntRoundsRealsAndSaturatesWithRangeError) {
    struct Case {
        const char* text;
        int value;
        int err;
    };
    // Halves round up as in roundtoint_ut. ERANGE tells a clamped result from a genuine one:
    // 2147483647 gives INT_MAX with no error, and 2147483648 gives INT_MAX with it.
    const Case cases[] = {
        {"2.5", 3, 0},
        {"-2.5", -2, 0},
        {"1e3", 1000, 0},
        {"2147483647", INT_MAX, 0},
        {"-2147483648", INT_MIN, 0},
        {"2147483648", INT_MAX, ERANGE},
        {"3e9", INT_MAX, ERANGE},
        {"-2147483649", INT_MIN, ERANGE},
        {"1e400", INT_MAX, ERANGE},
        {"x", 0, 0},
    };
    for (const Case& c : cases) {
        char* end = nullptr;
        errno = 0;
        EXPECT_EQ(strtoint_ut(c.text, &end, 10), c.value) << c.text;
        EXPECT_EQ(errno, c.err) << c.text;
        // "x" holds no number, so the end stays on its first character; the other texts are
        // consumed up to the terminator.
        EXPECT_EQ(*end, c.text[0] == 'x' ? 'x' : '\0') << c.text;
    }
}

TEST(SpecialVals, BaseTwoLogarithms) {
    // The tolerance grows with the result: for 1e300 the logarithm is about 997 and the margin
    // about 1e-11. The floor of 1.0 keeps the margin from shrinking to zero at x = 1, where the
    // logarithm is 0.
    for (double x : {1e-300, 0.001, 0.5, 1.0, 3.0, 8.0, 1000.0, 1e300})
        EXPECT_NEAR(log2_ut(x), std::log2(x), 1e-14 * std::max(1.0, std::fabs(std::log2(x))));
    struct Case {
        double x;
        int expected;
    };
    // Rounding happens on the logarithm, so the step from 1 to 2 lies at 2 * sqrt(2), about 2.828:
    // log2(2.8) is 1.49 and log2(2.9) is 1.54. Inputs without a finite logarithm give INT_MIN.
    const Case cases[] = {{1, 0},        {2.8, 1},     {2.9, 2},     {1024, 10},
                          {0.25, -2},    {0.0, INT_MIN}, {-1.0, INT_MIN}, {NAN, INT_MIN}};
    for (const Case& c : cases) EXPECT_EQ(roundlog2_ut(c.x), c.expected) << c.x;
}

TEST_F(SpecialValsEnv, CloseOfMessagesStageFreesTheProcessNames) {
    MessageLogName_fc = newstr_ut("session.log");
    char* kept = internstr_ut(newstr_ut("alpha"));
    EXPECT_EQ(internstr_ut(newstr_ut("alpha")), kept);
    initspecialvals_ut(false, 30);  // another stage's close leaves it
    EXPECT_NE(MessageLogName_fc, nullptr);
    initspecialvals_ut(true, 20);  // starting has nothing to undo
    EXPECT_NE(MessageLogName_fc, nullptr);
    initspecialvals_ut(false, MESSAGES_UP_STAGE);
    EXPECT_EQ(MessageLogName_fc, nullptr);
    // The table is empty again: a new text is kept as it is.
    char* fresh = newstr_ut("alpha");
    EXPECT_EQ(internstr_ut(fresh), fresh);
    // Clears the entry just made, so the shared table is left empty for other tests.
    initspecialvals_ut(false, MESSAGES_UP_STAGE);
    initspecialvals_ut(false, MESSAGES_UP_STAGE);  // a second close is harmless
}

}  // namespace
