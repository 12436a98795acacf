// Number words and texts: the channel readers, the word and text conversions, the special
// words and the digit counter, as tables of cases checked against hand-worked values.
#include "Basic/Numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/ParseErr.h"
#include "Basic/SpecialVals.h"
#include "Basic/Words.h"
#include "support/StringChannel.h"

namespace {

// Feeds text to the channel readers through `Read` and calls the word and text converters
// directly. Readers and word converters return a best value and leave their verdict in
// `abortstate_ut` with a recorded parse error, while the strtoint and strtoreal functions return a
// report pointer that is null on success. The remaining functions return a status of 0 or -1.
class NumbersTest : public StringChannelFixture {
  protected:
    void SetUp() override {
        StringChannelFixture::SetUp();
        // As under the net file reader, signs, points and '@' are letters of words.
        punctchars_sy = listpunct_sy;
    }
    // The punctuation set and the number base are globals, so both are restored here even for
    // tests that left the base alone; otherwise a test that failed midway would spoil the next.
    void TearDown() override {
        punctchars_sy = defaultpunct_sy;
        numberbase_sy = 10;
        StringChannelFixture::TearDown();
    }
};

TEST_F(NumbersTest, ParseIntRoundsHalfUpAndSaturatesInfinities) {
    struct Case {
        const char* word;
        int32_t value;
        int32_t status;
    };
    // Rounding is the floor of x + 0.5, so 2.5 gives 3 but -2.5 gives -2. A written infinity
    // saturates without complaint, whereas a finite number out of range saturates and is flagged.
    // An illegal word still gives what was read before the bad character, as 12 for "12abc".
    const Case cases[] = {
        {"2.5", 3, 0},
        {"-2.5", -2, 0},
        {"1e3", 1000, 0},
        {"Infinity", INT32_MAX, 0},
        {"info", INT32_MAX, 0},
        {"-INF", INT32_MIN, 0},
        {"2147483647", INT32_MAX, 0},
        {"-2147483648", INT32_MIN, 0},
        {"2147483648", INT32_MAX, PE_ILLEGAL_NUMBER},
        {"-2147483649", INT32_MIN, PE_ILLEGAL_NUMBER},
        {"12abc", 12, PE_ILLEGAL_NUMBER},
        {"0x10", 0, PE_ILLEGAL_NUMBER}, // decimal only
        {"nan", 0, PE_ILLEGAL_NUMBER},
        {"1e999", INT32_MAX, PE_ILLEGAL_NUMBER},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        // A row expecting status 0 can follow a failing one because reading a new text also clears
        // the earlier error.
        Read(c.word);
        EXPECT_EQ(parseint_sy(), c.value) << c.word;
        EXPECT_EQ(abortstate_ut, c.status) << c.word;
        if (c.status) {
            // The record holds the whole word, not only the part that could not be read.
            EXPECT_STREQ(recordedparseerr_sy().text, c.word);
        }
    }
}

TEST_F(NumbersTest, ParseIntReadsOneWordAndLeavesTheRest) {
    // Blanks are skipped, but the comma ends the first word and remains in the channel for the
    // next reader to fetch.
    Read("  17 , 4");
    EXPECT_EQ(parseint_sy(), 17);
    EXPECT_EQ(parsepunct_sy(), ',');
    EXPECT_EQ(parseint_sy(), 4);
    EXPECT_EQ(abortstate_ut, 0);
}

TEST_F(NumbersTest, IntegerWordsInAnotherBase) {
    numberbase_sy = 16;
    struct Case {
        const char* word;
        int32_t value;
        int32_t status;
    };
    // In base 16 the limits are still those of a 32-bit integer: 80000000 is 2147483648, one too
    // many, so it saturates and is flagged, while the same digits with a minus sign fit exactly.
    // "fg" keeps the 15 read before the g.
    const Case cases[] = {
        {"ff", 255, 0},
        {"-80000000", INT32_MIN, 0},
        {"7fffffff", INT32_MAX, 0},
        {"80000000", INT32_MAX, PE_ILLEGAL_NUMBER},
        {"--5", 0, PE_ILLEGAL_NUMBER},
        {"fg", 15, PE_ILLEGAL_NUMBER},
    };
    for (const Case& c : cases) {
        // The word is passed directly, without `Read`, so the error of the previous row has to be
        // cleared by hand.
        clearparseerr_sy();
        EXPECT_EQ(wordtoint_sy(c.word), c.value) << c.word;
        EXPECT_EQ(abortstate_ut, c.status) << c.word;
    }
}

TEST_F(NumbersTest, ParseShortKeepsATooLargeValue) {
    // A value outside 16 bits is returned unchanged, not clamped or wrapped, so the caller must
    // look at the status. The record keeps the value and the limit it broke.
    Read("40000");
    EXPECT_EQ(parseshort_sy(), 40000);
    EXPECT_EQ(abortstate_ut, PE_NUMBER_TOO_LARGE);
    EXPECT_EQ(recordedparseerr_sy().number, 40000);
    EXPECT_EQ(recordedparseerr_sy().limit, 32767);
    // The two ends of the 16-bit range are still accepted; 40000 above and -32769 below are not.
    for (const char* ok : {"32767", "-32768"}) {
        Read(ok);
        parseshort_sy();
        EXPECT_EQ(abortstate_ut, 0) << ok;
    }
    Read("-32769");
    EXPECT_EQ(parseshort_sy(), -32769);
    EXPECT_EQ(abortstate_ut, PE_NUMBER_TOO_LARGE);
}

TEST_F(NumbersTest, ParseBoolIsExactAndCaseSensitive) {
    struct Case {
        const char* text;
        bool value;
        int32_t status;
    };
    // The comparison sees at most five letters. "FALSEHOOD" is cut to "FALSE" and accepted, but
    // "TRUEST" is cut to "TRUES", which is not "TRUE". Every refused word gives false, so only the
    // status tells it from a real FALSE.
    const Case cases[] = {
        {"TRUE", true, 0},
        {"FALSE", false, 0},
        {"true", false, PE_ILLEGAL_BOOL},
        {"T", false, PE_ILLEGAL_BOOL},
        {"1", false, PE_ILLEGAL_BOOL},
        {"FALSEHOOD", false, 0}, // cut to five letters
        {"TRUEST", false, PE_ILLEGAL_BOOL},
        {"", false, PE_ILLEGAL_BOOL},
    };
    for (const Case& c : cases) {
        Read(c.text);
        EXPECT_EQ(parsebool_sy(), c.value) << c.text;
        EXPECT_EQ(abortstate_ut, c.status) << c.text;
    }
    Read("FALSEHOOD 7");
    parsebool_sy();
    EXPECT_EQ(parseint_sy(), 7); // the whole long word was consumed
    Read("true");
    parsebool_sy();
    EXPECT_STREQ(recordedparseerr_sy().text, "true");
}

TEST_F(NumbersTest, EverySpecialWordSpelling) {
    struct Case {
        const char* text;
        double value;
        size_t length; // characters the word takes
    };
    // The length includes a leading sign, an @ and any blank after the sign, so "- inf" takes five
    // characters. A sign is accepted before words that have no negative, as in "-*" and "-undef",
    // and changes nothing there.
    const Case cases[] = {
        {"?", UNDEF_DBL, 1},
        {"@?", UNDEF_DBL, 2},
        {"x", IMPOSS_DBL, 1},
        {"*", EVERY_DBL, 1},
        {"-*", EVERY_DBL, 2},
        {"any", EVERY_DBL, 3},
        {"ANY", EVERY_DBL, 3},
        {"@any", EVERY_DBL, 4},
        {"undef", UNDEF_DBL, 5},
        {"@undef", UNDEF_DBL, 6},
        {"UNDEFINED", UNDEF_DBL, 9},
        {"-undef", UNDEF_DBL, 6},
        {"inf", INFINITY_DBL, 3},
        {"INFINITY", INFINITY_DBL, 8},
        {"Infinite", INFINITY_DBL, 8},
        {"@inf", INFINITY_DBL, 4},
        {"-INFINITY", NEG_INFINITY_DBL, 9},
        {"- inf", NEG_INFINITY_DBL, 5},
        {"-@inf", NEG_INFINITY_DBL, 5},
        {"imposs", IMPOSS_DBL, 6},
        {"@imposs", IMPOSS_DBL, 7},
        {"Impossible", IMPOSS_DBL, 10},
        {"inf5", INFINITY_DBL, 3}, // the digit is left for the caller
        {"undef, 2", UNDEF_DBL, 5},
    };
    for (const Case& c : cases) {
        double x = 0;
        const char* after = specialword_sy(c.text, &x);
        // On success the result points just past the word; this must be asserted before the length
        // is worked out from it.
        ASSERT_NE(after, nullptr) << c.text;
        EXPECT_TRUE(same(x, c.value)) << c.text;
        EXPECT_EQ(static_cast<size_t>(after - c.text), c.length) << c.text;
    }
    // "any" counts only when it ends the text, so even a trailing blank refuses it, while "undef,
    // 2" above is accepted. The one-letter form is the small x alone, and "in" and "und" are too
    // short for any word.
    for (const char* no : {"", "5", "-5", "nan", "anyway", "any ", "X", "@", "-", "in", "und"}) {
        double x = 0;
        EXPECT_EQ(specialword_sy(no, &x), nullptr) << no;
    }
}

TEST_F(NumbersTest, ParseRealReadsSpecialWords) {
    struct Case {
        const char* word;
        double value;
    };
    // Special words go through the same reader as ordinary numbers, including those that carry a
    // sign or an @.
    const Case cases[] = {
        {"-INFINITY", NEG_INFINITY_DBL},
        {"@undef", UNDEF_DBL},
        {"?", UNDEF_DBL},
        {"x", IMPOSS_DBL},
        {"*", EVERY_DBL},
        {"any", EVERY_DBL},
        {"-1.5e2", -150},
        {".5", 0.5},
        {"+3", 3},
    };
    for (const Case& c : cases) {
        Read(c.word);
        EXPECT_TRUE(same(parsereal_sy(), c.value)) << c.word;
        EXPECT_EQ(abortstate_ut, 0) << c.word;
    }
    Read("");
    // An empty input is undefined for a real, whereas parseint_sy gives 0 for it; neither is an
    // error.
    EXPECT_TRUE(same(parsereal_sy(), UNDEF_DBL));
    EXPECT_EQ(abortstate_ut, 0);
}

TEST_F(NumbersTest, IllegalRealWordsRecordTheWordAndGiveTheValueRead) {
    struct Case {
        const char* word;
        double value;
    };
    // The value is what was read before the bad character: "1,5" gives 1, and "xyz" gives the
    // impossible value because its x is a special word by itself.
    const Case cases[] = {
        {"12abc", 12},
        {"1,5", 1}, // no decimal comma, whatever the locale
        {"0x10", 0},
        {"nan", 0},
        {"xyz", IMPOSS_DBL},
        {"inf5", INFINITY_DBL},
        {"1e999", INFINITY_DBL}, // an overflow is the marker, never an IEEE infinity
        {"-1e999", NEG_INFINITY_DBL},
    };
    for (const Case& c : cases) {
        clearparseerr_sy();
        EXPECT_TRUE(same(wordtoreal_sy(c.word), c.value)) << c.word;
        EXPECT_EQ(abortstate_ut, PE_ILLEGAL_NUMBER) << c.word;
        EXPECT_STREQ(recordedparseerr_sy().text, c.word);
    }
    clearparseerr_sy();
    // 1e-320 lies below the normal range of a double but is still representable, so underflow to
    // such a value must be neither flagged nor flushed to zero, unlike overflow.
    EXPECT_EQ(wordtoreal_sy("1e-320") > 0, true); // a tiny number is a number
    EXPECT_EQ(abortstate_ut, 0);
}

TEST_F(NumbersTest, StrToIntTakesWholeIntegersOrReals) {
    struct Case {
        const char* text;
        int32_t value;
        int32_t error; // report number, 0 for none
    };
    // Nothing is saturated here: a number out of range gives report -4030, and a text that is not
    // wholly a number gives -4031. A leading blank is allowed but a trailing one is not, and empty
    // text and "inf" are refused although parseint_sy accepts both. The value column counts only
    // in rows without an error.
    const Case cases[] = {
        {"42", 42, 0},
        {"-7", -7, 0},
        {"+5", 5, 0},
        {" 5", 5, 0},
        {"2.5", 3, 0},
        {"-2.5", -2, 0},
        {"1e3", 1000, 0},
        {"2147483647", INT32_MAX, 0},
        {"-2147483648", INT32_MIN, 0},
        {"2147483648", 0, -4030},
        {"-2147483649", 0, -4030},
        {"1e10", 0, -4030},
        {"1e999", 0, -4030},
        {"12abc", 0, -4031},
        {"5 ", 0, -4031},
        {"", 0, -4031},
        {"0x1A", 0, -4031},
        {"inf", 0, -4031},
        {"1,5", 0, -4031},
    };
    for (const Case& c : cases) {
        int32_t value = 0;
        rept* err = strtoint_sy(c.text, &value);
        if (c.error == 0) {
            EXPECT_EQ(err, nullptr) << c.text;
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            ASSERT_NE(err, nullptr) << c.text;
            EXPECT_EQ(err->number, c.error) << c.text;
            // The report is only built and returned; showing it is left to the caller.
            EXPECT_EQ(err->displayed, NOT_SHOWN) << c.text;
        }
    }
    int32_t value = 0;
    // The number appears in the message with six significant digits, so it no longer shows by how
    // little the limit was passed.
    EXPECT_STREQ(strtoint_sy("2147483648", &value)->text, "number 2.14748e+09 out of range");
    EXPECT_STREQ(strtoint_sy("12abc", &value)->text, "'12abc' is not a valid integer number");
    EXPECT_EQ(abortstate_ut, 0); // reports, not parse errors
}

TEST_F(NumbersTest, StrToRealTakesTheWholeText) {
    struct Case {
        const char* text;
        double value;
        int32_t error;
    };
    // Report -4001 means that a special word was read but more text follows, as in "inf5"; -4002
    // covers everything else that is not a whole number text, including overflow. Empty text is
    // undefined and not an error.
    const Case cases[] = {
        {"0", 0, 0},           {"", UNDEF_DBL, 0},         {"1.25", 1.25, 0},
        {"-3e-2", -0.03, 0},   {"@imposs", IMPOSS_DBL, 0}, {"-INFINITY", NEG_INFINITY_DBL, 0},
        {"any", EVERY_DBL, 0}, {"inf5", 0, -4001},         {"@undef x", 0, -4001},
        {"1.5x", 0, -4002},    {"nan", 0, -4002},          {"1e999", 0, -4002},
        {"1,5", 0, -4002},
    };
    for (const Case& c : cases) {
        double x = 0;
        rept* err = strtoreal_sy(c.text, &x);
        if (c.error == 0) {
            EXPECT_EQ(err, nullptr) << c.text;
            EXPECT_TRUE(same(x, c.value)) << c.text << " gave " << x;
        } else {
            ASSERT_NE(err, nullptr) << c.text;
            EXPECT_EQ(err->number, c.error) << c.text;
        }
    }
    double x = 0;
    // A null pointer is treated like empty text.
    EXPECT_EQ(strtoreal_sy(nullptr, &x), nullptr);
    EXPECT_TRUE(same(x, UNDEF_DBL));
}

TEST_F(NumbersTest, TextToRealLeavesTheRestToTheCaller) {
    struct Case {
        const char* text;
        int result;
        double value;
        size_t used;
    };
    // The count of used characters includes leading blanks, so "  1.5, 2" stops after five, at the
    // comma. Blanks alone are used up and give undefined. "abc" fails with nothing used, but an
    // overflow fails after using its whole word and still stores the infinity marker.
    const Case cases[] = {
        {"  1.5, 2", 0, 1.5, 5},           {"   ", 0, UNDEF_DBL, 3}, {"x, 1", 0, IMPOSS_DBL, 1},
        {"-inf]", 0, NEG_INFINITY_DBL, 4}, {"abc", -1, 0, 0},        {"1e999", -1, INFINITY_DBL, 5},
    };
    for (const Case& c : cases) {
        double x = 0;
        const char* end = nullptr;
        EXPECT_EQ(texttoreal_sy(c.text, &x, &end), c.result) << c.text;
        // A failing row whose value is 0 says nothing about the result, so only the overflow row
        // is compared among the failures.
        if (c.result == 0 || c.value != 0) {
            EXPECT_TRUE(same(x, c.value)) << c.text;
        }
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.used) << c.text;
    }
}

TEST_F(NumbersTest, NumDigitsCountsSignificantDigits) {
    struct Case {
        const char* text;
        int result;
        double value;
        int digits;
    };
    // Leading zeros do not count but trailing ones do: "0.00120" has 1, 2 and 0, so three. Zero
    // itself counts as one digit, exponent digits are ignored and the count stops at 15. Special
    // words have no digits to count and give 32767. Blanks may surround the sign and follow the
    // number.
    const Case cases[] = {
        {"0.00120", 0, 0.0012, 3},
        {"000", 0, 0, 1},
        {"0.0e-5", 0, 0, 1},
        {"inf", 0, INFINITY_DBL, 32767},
        {"@undef", 0, UNDEF_DBL, 32767},
        {"1.50", 0, 1.5, 3},
        {"100", 0, 100, 3},
        {"  -  12.5 ", 0, -12.5, 3},
        {"1.5e3", 0, 1500, 2},
        {"12345678901234567890", 0, 12345678901234567890.0, 15},
        {"1.5x", -1, 1.5, 2},
        {"1e999", -1, INFINITY_DBL, 1},
        {".", -1, 0, 0},
        {"-", -1, 0, 0},
    };
    for (const Case& c : cases) {
        double x = 0;
        int digits = 0;
        EXPECT_EQ(strtonumdigits_sy(c.text, &x, &digits, nullptr), c.result) << c.text;
        // Failing rows with a digit count of 0 read no number at all, so their outputs are left
        // unchecked.
        if (c.result == 0 || c.digits != 0) {
            EXPECT_TRUE(same(x, c.value)) << c.text << " gave " << x;
            EXPECT_EQ(digits, c.digits) << c.text;
        }
    }
    double x = 0;
    int digits = 0;
    const char* end = nullptr;
    const char* text = "1.5x";
    // Passing an end pointer changes the verdict: the same "1.5x" that failed in the table now
    // succeeds, and the caller is told where reading stopped, at the x.
    EXPECT_EQ(strtonumdigits_sy(text, &x, &digits, &end), 0);
    EXPECT_EQ(end, text + 3);
    // The digit count may be omitted by passing null.
    EXPECT_EQ(strtonumdigits_sy("", &x, nullptr, nullptr), 0);
    EXPECT_TRUE(same(x, UNDEF_DBL));
    EXPECT_EQ(strtonumdigits_sy("any", &x, &digits, nullptr), 0); // the whole text is used
    EXPECT_TRUE(same(x, EVERY_DBL));
}

} // namespace
