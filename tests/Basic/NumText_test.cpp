// Number text: the formatter's rules by example, bounded buffers, the short entry points,
// integer text and ordinals. Digit strings are checked against the C library in the "C"
// locale.
#include "Basic/NumText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "support/CommaLocale.h"
#include "support/EnvFixture.h"

namespace {

// Formats into a heap buffer of the given size and copies the returned text before that buffer
// dies. The default of 400 leaves room for the longest case below, the smallest double in fixed
// notation: "0.", 323 zeros and at most 29 digits.
std::string format(double x, const numformat_sy& record, size_t bufsize = 400) {
    std::vector<char> buffer(bufsize); // exact size, so that an overrun is caught
    return formatnum_sy(x, buffer.data(), buffer.size(), record);
}

// Builds a format record from the settings the tables vary; the other fields keep their defaults.
// A `maxchars` of 0 means no limit, and the arguments must fit in 16 bits because they are
// narrowed.
numformat_sy record(int digits, int maxchars = 0, int notation = MIXED_NOTATION) {
    numformat_sy r;
    r.sigdigits = static_cast<int16_t>(digits);
    r.maxchars = static_cast<int16_t>(maxchars);
    r.notation = notation;
    return r;
}

TEST(RealText, ShortEntryPoints) {
    struct Case {
        double x;
        int digits;
        const char* want;
    };
    // Mixed notation keeps 12345 and -0.001 plain but writes 1234567 and 0.00012 with an exponent.
    // A digit count of 32767 gives five significant digits, so pi is "3.1416", and a count of 0
    // still gives one, so 3.7 is rounded to "4".
    const Case cases[] = {
        {0.1, 12, "0.1"},
        {12345, 12, "12345"},
        {1234567, 12, "1.234567e6"},
        {123456.7, 5, "1.2346e5"},
        {0.00012, 3, "1.2e-4"},
        {-2.5, 3, "-2.5"},
        {0.1000003, 7, "0.1000003"},
        {0, 12, "0"},
        {-0.001, 12, "-0.001"},
        {3.14159265, 32767, "3.1416"},
        {3.7, 0, "4"},
        {99999.5, 12, "99999.5"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(realtostr_sy(c.x, c.digits), c.want) << c.x;
    // The table above keeps all seven digits of this same number with realtostr_sy; this variant
    // snaps a value that is 3 units of the seventh digit away from a rounder one.
    EXPECT_STREQ(realtostr6_sy(0.1000003, 7), "0.1");
    EXPECT_STREQ(realtostr6_sy(0.2999998, 7), "0.3");
    EXPECT_STREQ(realtostr6_sy(0.2999998, 6), "0.3"); // rounded by the conversion, not snapped
    EXPECT_STREQ(realtostr6_sy(0.1000003, 6), "0.1");
}

TEST(RealText, FormatRecordRules) {
    // The records differ in one or two flags only, so paired rows show what each flag does: 2.5 at
    // three digits is "2.50" with zeros kept and "2.5" without.
    numformat_sy keep = record(3);
    keep.keepzeros = true;
    numformat_sy snap5 = record(5);
    snap5.snap = true;
    numformat_sy snapkeep = snap5;
    snapkeep.keepzeros = true;
    struct Case {
        double x;
        numformat_sy rec;
        const char* want;
    };
    // The limit shortens the fraction before it gives up: 45.678 is "45.7" in four characters,
    // "45." in three and "46" in two. An exponent is never cut, so 1.2345e-7 loses mantissa digits
    // down to "1e-7" and becomes "*" in three. Snapping looks at the last of the five digits:
    // 1.2997 goes up to 1.3 and 1.0002 down to 1, while 1.2996 and 1.0004 stay. It can carry into
    // a new power of ten, as 99997 becomes "1e5".
    const Case cases[] = {
        {2.5, keep, "2.50"},
        {2.5, record(3), "2.5"},
        {0, keep, "0"},
        {123456, record(5, 4, FIXED_NOTATION), "*"},
        {-123456, record(5, 5, FIXED_NOTATION), "*"},
        {0.00001, record(5, 5, FIXED_NOTATION), "*"},
        {0.00001, record(5, 7, FIXED_NOTATION), "0.00001"},
        {0.012345, record(5, 5, FIXED_NOTATION), "0.012"},
        {45.678, record(3, 4), "45.7"},
        {45.678, record(3, 3), "45."},
        {45.678, record(3, 2), "46"},
        {1.2345e-7, record(5, 6), "1.2e-7"},
        {1.2345e-7, record(5, 5), "1.e-7"},
        {1.2345e-7, record(5, 4), "1e-7"},
        {1.2345e-7, record(5, 3), "*"},
        {-1.2345e-7, record(5, 5), "-1e-7"},
        {1234, record(12, 0, EXPONENT_NOTATION), "1.234e3"},
        {5, record(12, 0, EXPONENT_NOTATION), "5e0"},
        {1e5, record(12), "1e5"},
        {99999, record(12), "99999"},
        {0.001, record(12), "0.001"},
        {0.0001, record(12), "1e-4"},
        {1.2997, snap5, "1.3"},
        {9.9997, snap5, "10"},
        {99997, snap5, "1e5"},
        {1.0002, snap5, "1"},
        {1.0004, snap5, "1.0004"},
        {1.2996, snap5, "1.2996"},
        {1.2997, snapkeep, "1.3000"},
        {1.0002, snapkeep, "1.0000"},
        {1e20, record(12, 0, FIXED_NOTATION), "100000000000000000000"},
        {-1.5e-3, record(2, 0, FIXED_NOTATION), "-0.0015"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.x, c.rec), c.want) << c.x << " want " << c.want;
}

TEST(RealText, SpecialValuesByLimit) {
    struct Case {
        double x;
        int maxchars;
        const char* want;
    };
    // "Infinity" needs eight characters and any smaller limit falls back to "Inf", which needs
    // three; below that only "*" is left. The minus sign counts towards the limit, so at 8 the
    // negative value is already "-Inf". Undefined is an empty text.
    const Case cases[] = {
        {INFINITY_DBL, 0, "Infinity"},
        {INFINITY_DBL, 8, "Infinity"},
        {INFINITY_DBL, 7, "Inf"},
        {INFINITY_DBL, 5, "Inf"},
        {INFINITY_DBL, 3, "Inf"},
        {INFINITY_DBL, 2, "*"},
        {NEG_INFINITY_DBL, 0, "-Infinity"},
        {NEG_INFINITY_DBL, 8, "-Inf"},
        {NEG_INFINITY_DBL, 4, "-Inf"},
        {NEG_INFINITY_DBL, 3, "*"},
        {UNDEF_DBL, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.x, record(12, c.maxchars)), c.want);
}

TEST(RealText, Padding) {
    numformat_sy r = record(12);
    r.width = 6;
    struct Case {
        int align;
        double x;
        const char* want;
    };
    // "2.5" leaves three blanks in a width of 6; centring puts one in front and two behind. A text
    // wider than the field, such as the ten characters of "1.234567e6", is neither cut nor padded.
    const Case cases[] = {
        {ALIGN_LEFT, 2.5, "2.5   "},        {ALIGN_RIGHT, 2.5, "   2.5"},
        {ALIGN_CENTER, 2.5, " 2.5  "},      {ALIGN_CENTER, 1234567, "1.234567e6"},
        {ALIGN_RIGHT, UNDEF_DBL, "      "},
    };
    for (const Case& c : cases) {
        r.align = c.align;
        EXPECT_EQ(format(c.x, r), c.want);
    }
    numformat_sy undef4 = record(12);
    // The empty text of an undefined value is still padded, here with the default alignment.
    undef4.width = 4;
    EXPECT_EQ(format(UNDEF_DBL, undef4), "    ");
}

TEST(RealText, NeverWritesPastItsBuffer) {
    const numformat_sy fixed = record(12, 0, FIXED_NOTATION);
    // In fixed notation 1e300 has 301 digits, and a text that does not fit is replaced by "*"
    // rather than cut, because a number with digits missing would be read as a different one.
    EXPECT_EQ(format(1e300, fixed, 40), "*");
    EXPECT_EQ(format(-1e300, fixed, 40), "*");
    // 302 bytes are exactly 301 digits and the terminator; with one byte less the result is "*".
    EXPECT_EQ(format(1e300, fixed, 302), "1" + std::string(300, '0'));
    EXPECT_EQ(format(1e300, fixed, 301), "*");
    EXPECT_EQ(format(1.7976931348623157e308, record(29, 0, FIXED_NOTATION)).size(), 309u);
    // The smallest double is about 4.9e-324, so its first nonzero digit is the 324th decimal,
    // after 323 zeros.
    const std::string tiny = format(4.9406564584124654e-324, record(29, 0, FIXED_NOTATION));
    EXPECT_EQ(tiny.substr(0, 326), "0." + std::string(323, '0') + "4");
    // One byte cannot hold "*" and its terminator, so the result has to be read through the
    // returned pointer and not from the buffer.
    EXPECT_EQ(format(2.5, record(3), 1), "*");

    numformat_sy wide = record(12);
    wide.width = 32767;
    wide.align = ALIGN_RIGHT;
    // The requested width is reduced to what the buffer holds: ten bytes give nine characters, six
    // blanks and "2.5".
    EXPECT_EQ(format(2.5, wide, 10), "      2.5");

    // Digits beyond 29 are clamped, and the static buffer holds the longest text.
    char want[64];
    std::snprintf(want, sizeof want, "%.28e", 1.0 / 3); // "C" locale: 29 significant digits
    // The first 30 characters are one digit, the point and 28 more digits. Dropping the point
    // leaves the 29 digits expected after "0.".
    std::string digits = std::string(want).substr(0, 30);
    digits.erase(1, 1);
    // Copied at once, since the calls that follow may reuse the same static buffer.
    const std::string third = realtostr_sy(1.0 / 3, 100);
    EXPECT_EQ(third, "0." + digits);
    // The value is about -3.3e299, so sign, 29 digits, point and "e299" make 35 characters.
    EXPECT_LT(std::strlen(realtostr_sy(-1.0 / 3e-300, 100)), 40u);
    EXPECT_LT(std::strlen(realtostr6_sy(-1.0 / 3e-300, 100)), 40u);
    // A negative digit count is raised to one digit.
    EXPECT_STREQ(realtostr_sy(1.0 / 3, -5), "0.3");
}

TEST(RealText, IgnoresProcessLocale) {
    // The scope object must stay alive for the whole test, and the test is skipped, not failed, on
    // a machine without such a locale.
    CommaLocaleScope comma;
    if (!comma.active) GTEST_SKIP() << "no locale with a decimal comma is available";
    EXPECT_STREQ(realtostr_sy(-2.5, 3), "-2.5");
    char* text = realtonewstr_sy(0.5);
    EXPECT_STREQ(text, "0.5");
    freemem_ut(text);
}

TEST(RealText, NewStringsMatchTheCLibrary) {
    // Each text is a new allocation that the test frees. The plain form of 123456789.125 shows
    // that this function does not switch to an exponent at 1e5 as realtostr_sy does.
    for (double x : {0.1, -1e-300, 123456789.125, 1.0 / 3, 0.0}) {
        char want[64];
        std::snprintf(want, sizeof want, "%.20g", x);
        char* text = realtonewstr_sy(x);
        EXPECT_STREQ(text, want);
        freemem_ut(text);
    }
    // Covers both ends of the normal float range and a subnormal. Eight significant digits are
    // printed after widening to double, as the C library does for floats.
    const float floats[] = {0.1f, -2.0f, 1.17549435e-38f, -1.17549435e-38f, 3.4028235e38f, 1e-45f};
    std::string want;
    for (float f : floats) {
        char one[32];
        std::snprintf(one, sizeof one, "%.8g, ", static_cast<double>(f));
        want += one;
    }
    // Every number added its own ", ", so the last two characters are removed to match a list with
    // separators only in between.
    want.resize(want.size() - 2);
    char* text = floatstonewstr_sy(floats, std::size(floats));
    EXPECT_EQ(text, want);
    freemem_ut(text);
    // A count of zero gives an allocated empty string, not null, and it must be freed as well.
    text = floatstonewstr_sy(floats, 0);
    EXPECT_STREQ(text, "");
    freemem_ut(text);
}

TEST(IntegerText, DecimalText) {
    struct Case {
        int64_t n;
        const char* want;
    };
    // The lowest 64-bit integer has no positive counterpart in its type, so a conversion that
    // simply negated it would overflow.
    const Case cases[] = {{0, "0"},
                          {7, "7"},
                          {-42, "-42"},
                          {INT64_MIN, "-9223372036854775808"},
                          {INT64_MAX, "9223372036854775807"}};
    for (const Case& c : cases) {
        // The longest text, that of INT64_MIN, has 20 characters, so 21 bytes fit it exactly. The
        // function returns the length without the terminator.
        char buffer[21];
        EXPECT_EQ(inttostr_sy(buffer, c.n), static_cast<int>(std::strlen(c.want)));
        EXPECT_STREQ(buffer, c.want);
        char* text = inttonewstr_sy(c.n);
        EXPECT_STREQ(text, c.want);
        freemem_ut(text);
    }
}

TEST(Ordinals, WordsAndSuffixes) {
    struct Case {
        int n;
        const char* word;
        const char* abbr;
    };
    // Words are used up to ten and figures after that. The suffix follows the last digit except
    // for numbers ending in 11, 12 or 13: 102 gives "102nd" but 111 and 113 take "th".
    const Case cases[] = {
        {0, "zeroth", "0th"},
        {1, "first", "1st"},
        {2, "second", "2nd"},
        {3, "third", "3rd"},
        {4, "fourth", "4th"},
        {9, "ninth", "9th"},
        {10, "tenth", "10th"},
        {11, "11th", "11th"},
        {12, "12th", "12th"},
        {13, "13th", "13th"},
        {21, "21st", "21st"},
        {22, "22nd", "22nd"},
        {23, "23rd", "23rd"},
        {102, "102nd", "102nd"},
        {111, "111th", "111th"},
        {113, "113th", "113th"},
        {2147483647, "2147483647th", "2147483647th"},
    };
    for (const Case& c : cases) {
        std::vector<char> buf(BUF_ordinal_to_str);
        EXPECT_STREQ(ordinal_sy(c.n, buf.data()), c.word);
        EXPECT_STREQ(ordinalabbr_sy(c.n, buf.data()), c.abbr);
        // The "of" variants take an index that starts at zero, so index n - 1 has to give the
        // ordinal of n. Zero is left out because its index would be -1.
        if (c.n > 0) {
            EXPECT_STREQ(ordinalof_sy(c.n - 1, buf.data()), c.word);
            EXPECT_STREQ(ordinalabbrof_sy(c.n - 1, buf.data()), c.abbr);
        }
    }
    std::vector<char> buf(BUF_ordinal_to_str);
    // Adding one to the largest int would overflow in 32 bits, so the expected 2147483648 shows
    // that the sum is made in a wider type.
    EXPECT_STREQ(ordinalof_sy(2147483647, buf.data()), "2147483648th");
}

TEST(DigitChars, ThreeRangesThenUnderscore) {
    struct Case {
        int v;
        char want;
    };
    // Both ends of each range are tested: 0 to 9 give digits, 10 to 35 capitals and 36 to 61 small
    // letters. Values above 61 and negative ones give an underscore.
    const Case cases[] = {{0, '0'},  {9, '9'},  {10, 'A'},   {35, 'Z'}, {36, 'a'},
                          {61, 'z'}, {62, '_'}, {1000, '_'}, {-1, '_'}};
    for (const Case& c : cases)
        EXPECT_EQ(digitchar_sy(c.v), c.want) << c.v;
}

class NumTextChecks : public EnvFixture {
  protected:
    // Gives the text of the newest internal error. With none recorded it is empty, so the searches
    // below fail cleanly instead of reading past an empty list.
    std::string lasterrortext() const {
        auto calls = CallsOf(DisplayKind_fc::InternalError);
        return calls.empty() ? "" : calls.back().text;
    }
};

TEST_F(NumTextChecks, NotANumberIsAnInternalError) {
    ExpectInternalErrors(2);
    EXPECT_EQ(format(std::nan(""), record(12)), "@error");
    EXPECT_NE(lasterrortext().find("NumText-"), std::string::npos);
    // The recorded text quotes the failing condition as it is spelled in the source, so changing
    // even its spacing there breaks this check.
    EXPECT_NE(lasterrortext().find("strncmpi_ut (wstr, \"NAN\", 3)"), std::string::npos);
    // A true infinity has no exponent to scan (the markers stand for infinities).
    EXPECT_EQ(format(HUGE_VAL, record(12)), "@error");
    EXPECT_NE(lasterrortext().find("*strp != '\\0'"), std::string::npos);
}

TEST_F(NumTextChecks, UnknownAlignmentGivesErrorOrStaysUnpadded) {
    ExpectInternalErrors(2);
    numformat_sy r = record(12);
    r.width = 6;
    r.align = 7;
    EXPECT_EQ(format(2.5, r), "@error");
    // The first call gets the default answer to the internal error and returns "@error". Answering
    // Proceed makes the second go on with the number but without padding; it raises an error too,
    // hence the count of two.
    ScriptAnswers({DisplayAnswer_fc::Proceed});
    EXPECT_EQ(format(2.5, r), "2.5");
}

TEST_F(NumTextChecks, NegativeOrdinalIsError) {
    ExpectInternalErrors(2);
    char buf[BUF_ordinal_to_str];
    EXPECT_STREQ(ordinal_sy(-1, buf), "error");
    // This check must come before the next call, because only the newest error is looked at.
    EXPECT_NE(lasterrortext().find("nn >= 0"), std::string::npos);
    EXPECT_STREQ(ordinalabbr_sy(-5, buf), "error");
}

} // namespace
