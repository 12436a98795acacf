// List readers: fixed and growing lists with their recorded errors, bare lists, word and
// pair lists, and range lists checked against hand-worked sequences.
#include "Basic/ParseList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Numbers.h"
#include "Basic/ParseErr.h"
#include "Basic/SpecialVals.h"
#include "Basic/Words.h"
#include "support/StringChannel.h"
#include "support/TempDir.h"

namespace {

// Fixture whose tests set the channel's text with Read and then call a list reader on it. Problems
// show up as a code in abortstate_ut, with details from recordedparseerr_sy. Tests that call Read
// several times rely on it to drop the error of the text before, since texts that expect 0 follow
// texts that expect an error.
class ParseListTest : public StringChannelFixture {
  protected:
    // Some tests change these two globals in mid-test. Putting them back here works even when a
    // fatal assertion ends the test early; otherwise later tests would read bare lists or miss
    // errors.
    void TearDown() override {
        listparens_sy = true;
        liststrictness_sy = 2;
        StringChannelFixture::TearDown();
    }

    // The rest of the channel's text.
    std::string Rest() const { return std::string(inchan_sy->cursor); }
};

// Compares the bytes, so a marker has to match exactly: 0 and -0 differ here, and a NaN would
// equal its own copy, neither of which holds with ==.
bool samef(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The reader hands over an array that the caller must free. Copying it to a vector first lets the
// tests assert on the values without leaking the array when an assertion fails.
std::vector<double> RealList(int32_t* count) {
    double* reals = parsereallist_sy(count);
    std::vector<double> got(reals, reals + *count);
    freemem_ut(reals);
    return got;
}

TEST_F(ParseListTest, FixedCountsRecordTooFewAndTooMany) {
    // Start values that no text here contains, so a slot the reader leaves alone can be told from
    // one it wrote.
    int32_t pair[2] = {-1, -1};
    Read("(1)");
    EXPECT_EQ(parseintpair_sy(pair), 1);
    EXPECT_EQ(abortstate_ut, PE_TOO_FEW_ELEMENTS);
    // The record holds the number of elements found and the number wanted: 1 of 2 here, and 3
    // against 2 in the next text.
    EXPECT_EQ(recordedparseerr_sy().number, 1);
    EXPECT_EQ(recordedparseerr_sy().limit, 2);
    EXPECT_EQ(pair[0], 1);
    EXPECT_EQ(pair[1], -1);

    Read("(1, 2, 3) rest");
    EXPECT_EQ(parseintpair_sy(pair), 2);
    EXPECT_EQ(abortstate_ut, PE_TOO_MANY_ELEMENTS);
    EXPECT_EQ(recordedparseerr_sy().number, 3);
    EXPECT_EQ(recordedparseerr_sy().limit, 2);
    EXPECT_EQ(pair[0], 1);
    EXPECT_EQ(pair[1], 2);
    // The surplus element and the ')' are consumed, and reading stops right behind the ')', so
    // even the blank is still there.
    EXPECT_EQ(Rest(), " rest");

    Read("(7, 8, 9, 10, 11)");
    EXPECT_EQ(parseintpair_sy(pair), 2);
    EXPECT_EQ(recordedparseerr_sy().number, 5); // the whole list is counted

    // An empty element of a fixed list leaves its slot.
    int32_t four[4] = {9, 9, 9, 9};
    // The empty element counts towards the four, so there is no error for too few. Its slot keeps
    // the 9, while the elements after it still land in their own slots.
    Read("(1, , 3, 4)");
    EXPECT_EQ(parseint4_sy(four), 4);
    EXPECT_EQ(abortstate_ut, 0);
    EXPECT_EQ(four[1], 9);
    EXPECT_EQ(four[3], 4);
}

TEST_F(ParseListTest, FixedRealsAndFloats) {
    double reals[3] = {};
    Read("(1.5, -2, @imposs)");
    EXPECT_EQ(parserealarray_sy(reals, 3), 3);
    EXPECT_EQ(reals[1], -2);
    EXPECT_TRUE(same(reals[2], IMPOSS_DBL));
    float floats[2] = {};
    // The word becomes the float type's own infinity marker and is not treated as a number out of
    // range.
    Read("(inf, 0.25)");
    EXPECT_EQ(parsefloatarray_sy(floats, 2), 2);
    EXPECT_TRUE(samef(floats[0], INFINITY_FLT));
    EXPECT_EQ(floats[1], 0.25f);
    EXPECT_EQ(abortstate_ut, 0);
}

TEST_F(ParseListTest, GrowingRealLists) {
    // Reading goes on after a problem, so each text is checked for the values it still yields as
    // well as for its status.
    struct Case {
        const char* text;
        std::vector<double> want;
        int32_t status;
    };
    // An empty element becomes UNDEF_DBL. In "(1, (2))" the inner '(' is recorded as illegal
    // punctuation and leaves an undefined element, and then the 2 is read as a third. Without an
    // opening parenthesis nothing is read at all.
    const Case cases[] = {
        {"()", {}, 0},
        {"(1, , 3)", {1, UNDEF_DBL, 3}, 0},
        {"(, 2)", {UNDEF_DBL, 2}, 0},
        {"(1, 2, )", {1, 2, UNDEF_DBL}, 0},
        {"(1 2)", {1, 2}, PE_MISSING_COMMA},
        {"(1, 2", {1, 2}, PE_MISSING_CLOSE_PAREN},
        {"1, 2)", {}, PE_MISSING_OPEN_PAREN},
        {"(1, (2))", {1, UNDEF_DBL, 2}, PE_ILLEGAL_PUNCT},
        {"(\"3.5\", -1e2, x, ?)", {3.5, -100, IMPOSS_DBL, UNDEF_DBL}, 0},
    };
    for (const Case& c : cases) {
        Read(c.text);
        // Starts at -1 so that "()" proves the reader really sets the count to 0.
        int32_t count = -1;
        std::vector<double> got = RealList(&count);
        // Fatal, because the loop below indexes both vectors by the same i.
        ASSERT_EQ(got.size(), c.want.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(same(got[i], c.want[i])) << c.text << " [" << i << "] " << got[i];
        EXPECT_EQ(abortstate_ut, c.status) << c.text;
    }
}

TEST_F(ParseListTest, FileListsEndAtTheEndOfTheFile) {
    struct Case {
        const char* text;
        size_t count;
        int32_t status;
    };
    // Comments count as white space: in the third text "two" and "three" add no elements, and the
    // only problem left is the missing comma between 1 and 2. A line end, with or without '\r',
    // separates elements in the same way but doesn't stand for a comma.
    const Case cases[] = {
        {"(1, 2)\n", 2, 0},
        {"(1,\r\n 2", 2, PE_MISSING_CLOSE_PAREN},
        {"(1 // two\n 2 /* three */)", 2, PE_MISSING_COMMA},
        {"(", 0, PE_MISSING_CLOSE_PAREN},
    };
    TempDir dir;
    std::string path = dir.file("list.txt");
    for (const Case& c : cases) {
        // Closes the fixture's channel in the first round and the previous round's file after
        // that, before the same path is written again.
        closeinchan_sy(&inchan_sy);
        WriteWholeFile(path, c.text);
        // Binary mode passes the "\r\n" of the second text to the reader untranslated.
        ASSERT_NE(openinchan_sy(path.c_str(), "rb", FROM_FILE), nullptr);
        // The channel is opened here without Read, so the error of the round before has to be
        // cleared by hand. Otherwise the missing parenthesis of the second text could still stand
        // when the third expects a missing comma.
        clearparseerr_sy();
        int32_t count = -1;
        EXPECT_EQ(RealList(&count).size(), c.count) << c.text;
        EXPECT_EQ(abortstate_ut, c.status) << c.text;
    }
}

TEST_F(ParseListTest, LooserStrictnessRecordsLess) {
    // Level 1 no longer records the missing comma that level 2 does, and both numbers are still
    // read.
    liststrictness_sy = 1;
    Read("(1 2)");
    int32_t count = 0;
    EXPECT_EQ(RealList(&count).size(), 2u);
    EXPECT_EQ(abortstate_ut, 0);
    // Level 0 also passes over the inner '(' which level 2 records as PE_ILLEGAL_PUNCT.
    liststrictness_sy = 0;
    Read("(1, (2))");
    RealList(&count);
    EXPECT_EQ(abortstate_ut, 0);
}

TEST_F(ParseListTest, TheFirstElementThatIsNoNumberIsNamedByPosition) {
    // Both "abc" and "2x" are bad, but only the first is kept in the record. Its position counts
    // from 0, so "abc" has number 1, which the report spells out as "second".
    Read("(1.5, abc, 2x)");
    int32_t count = 0;
    std::vector<double> got = RealList(&count);
    // Bad elements still take their places in the list, so the count is 3.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(abortstate_ut, PE_NOT_LEGAL_NUMBER);
    EXPECT_STREQ(recordedparseerr_sy().text, "abc");
    // The caller's words are put right after the ordinal and before the closing parenthesis of the
    // message. The finished report is then the last member of the root group.
    reportparseerr_sy(" in levels");
    const rept* last = env->rootgroup->members[env->rootgroup->nummembers - 1];
    EXPECT_EQ(last->number, -1069);
    EXPECT_STREQ(last->text, "'abc' is not a legal number (second number in levels), line 1");

    Read("(abc, 1.5)");
    RealList(&count);
    EXPECT_EQ(recordedparseerr_sy().number, 0); // "first"
}

TEST_F(ParseListTest, TheListPunctuationIsPutBack) {
    Read("(-1.5, 2)");
    // The pointer itself is compared afterwards: the reader switches to a punctuation set of its
    // own while it reads, and has to restore the caller's set on its way out.
    char* before = punctchars_sy;
    int32_t count = 0;
    std::vector<double> got = RealList(&count);
    EXPECT_EQ(punctchars_sy, before);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], -1.5); // '-' and '.' are letters inside a list
}

TEST_F(ParseListTest, FloatListsKeepTheFloatMarkers) {
    // Both "@undef" and the empty third element must give UNDEF_FLT, and "x" gives IMPOSS_FLT. The
    // special words need not start with '@'.
    Read("(@undef, 1.5, , inf, -INFINITY, *, x)");
    int32_t count = 0;
    float* floats = parsefloatlist_sy(&count);
    // These are the float markers, not the double ones cast down, hence the comparison byte by
    // byte below.
    const float want[] = {UNDEF_FLT,        1.5f,      UNDEF_FLT, INFINITY_FLT,
                          NEG_INFINITY_FLT, EVERY_FLT, IMPOSS_FLT};
    ASSERT_EQ(count, 7);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(samef(floats[i], want[i])) << i << ": " << floats[i];
    freemem_ut(floats);
    EXPECT_EQ(abortstate_ut, 0);
}

TEST_F(ParseListTest, FloatsBeyondTheFloatRangeAreIllegalNumbers) {
    // The largest float is about 3.4e38, so 3.5e38 lies just beyond it. All three are ordinary
    // doubles, which means the check has to come at the conversion to float.
    for (const char* text : {"(1e39, 0.5)", "(0.5, -1e39)", "(3.5e38)"}) {
        Read(text);
        int32_t count = 0;
        // An array is handed over even when an element was illegal, and the caller still frees it.
        freemem_ut(parsefloatlist_sy(&count));
        EXPECT_EQ(abortstate_ut, PE_NOT_LEGAL_NUMBER) << text;  // as any illegal element
    }
    float four[1] = {};
    Read("(1e300)");
    parsefloatarray_sy(four, 1);
    EXPECT_EQ(abortstate_ut, PE_NOT_LEGAL_NUMBER);
    // An illegal element overwrites its slot with the undefined marker, unlike an empty one, which
    // leaves the slot of a fixed list as it was.
    EXPECT_TRUE(samef(four[0], UNDEF_FLT));
}

TEST_F(ParseListTest, BareListsEndAtTheirMaximum) {
    // With no parentheses to close the list, a fixed list is over as soon as its maximum is
    // reached. Text behind it is an error only when a comma announces one more element.
    listparens_sy = false;
    int32_t two[2] = {};
    Read("1, 2 ; rest"); // ';' is a letter of words inside lists, so it stands apart
    EXPECT_EQ(parseintarray_sy(two, 2), 2);
    EXPECT_EQ(abortstate_ut, 0);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(Rest(), "; rest"); // the white space before it was read with the word

    // The comma after the 2 promises a third element, which is what makes this too many. That
    // comma is consumed but the 3 is not, so the next read starts right at it.
    Read("1, 2, 3");
    EXPECT_EQ(parseintarray_sy(two, 2), 2);
    EXPECT_EQ(abortstate_ut, PE_TOO_MANY_ELEMENTS);
    clearparseerr_sy();
    EXPECT_EQ(parseint_sy(), 3); // left unread

    Read("4, 5) more"); // a ')' is the caller's
    // A growing list has no maximum to stop it, so here the ')' does, without being consumed or
    // recorded as an error.
    int32_t count = 0;
    EXPECT_EQ(RealList(&count).size(), 2u);
    EXPECT_EQ(Rest(), ") more");

    Read("4, 5,"); // a final ',' adds an empty element
    std::vector<double> got = RealList(&count);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(same(got[2], UNDEF_DBL));
    EXPECT_EQ(abortstate_ut, 0);
}

TEST_F(ParseListTest, WordListsTreatEmptyEntriesByHownull) {
    // In these cases hownull 1 stores NULL for a missing entry, 2 stores "", and 3 stores NULL for
    // a quoted "". Negative values make an empty entry an error, yet the list is still returned
    // with the entry in it.
    struct Case {
        const char* text;
        int hownull;
        std::vector<const char*> want; // NULL for a NULL entry
        int32_t status;
    };
    // "()" has no entries and "(, )" has two empty ones. With a negative hownull the empty list
    // itself counts as the error, even though nothing is in it.
    const Case cases[] = {
        {"(a, \"\", b)", -1, {"a", "", "b"}, PE_EMPTY_STRING_IN_LIST},
        {"(a, , b)", 2, {"a", "", "b"}, 0},
        {"(a, , b)", 1, {"a", nullptr, "b"}, 0},
        {"(a, \"\")", 3, {"a", nullptr}, 0},
        {"(a, \"b c\", d-e.f)", -2, {"a", "b c", "d-e.f"}, 0},
        {"()", -2, {}, PE_EMPTY_STRING_IN_LIST},
        {"(, )", 2, {"", ""}, 0},
    };
    for (const Case& c : cases) {
        Read(c.text);
        int32_t count = -1;
        char** strs = parsewordlist_sy(&count, c.hownull);
        // Fatal, since the loop indexes c.want by the reader's count.
        ASSERT_EQ(count, static_cast<int32_t>(c.want.size())) << c.text;
        for (int32_t i = 0; i < count; ++i) {
            if (c.want[i])
                EXPECT_STREQ(strs[i], c.want[i]) << c.text << " [" << i << "]";
            else
                EXPECT_EQ(strs[i], nullptr) << c.text << " [" << i << "]";
            // Each string is a block of its own and the array is another, so both are freed, the
            // array last.
            freemem_ut(strs[i]);
        }
        freemem_ut(strs);
        EXPECT_EQ(abortstate_ut, c.status) << c.text;
    }
}

TEST_F(ParseListTest, WordListsOverTheMaximumFreeTheirStrings) {
    // A fixed list of strings through the general reader: the third is read and dropped.
    const elemstorer_sy storer{[](char* text, void** arr, int32_t* count, bool) {
                                   // Stores the pointer it is given and moves the count on. The
                                   // array then owns the string, so no copy is made and whoever
                                   // holds the array frees it.
                                   static_cast<char**>(*arr)[(*count)++] = text;
                               },
                               LIST_STRINGS};
    char* strs[2] = {};
    // The reader takes the address of the array pointer, as a growing list may need a new array.
    // Here room and maximum are both 2, so the strings stay in strs.
    void* arr = strs;
    int32_t nr = 0;
    Read("(a, b, \"a long third string\")");
    EXPECT_EQ(parselist_sy(&arr, 2, &nr, 2, sizeof(char*), storer), 2);
    EXPECT_EQ(abortstate_ut, PE_TOO_MANY_ELEMENTS);
    EXPECT_STREQ(strs[1], "b");
    // Only two strings reached the array, so only these two are left for the test to free.
    freemem_ut(strs[0]);
    freemem_ut(strs[1]);
}

TEST_F(ParseListTest, PairLists) {
    struct Case {
        const char* text;
        std::vector<int32_t> want; // pairs flattened
        int32_t status;
    };
    // A pair that is missing or unreadable is stored as 0, 0. The word abc takes a pair's place
    // that way, and reading picks up again at the next comma, so (3, 4) stays the third pair. In
    // "((1), (3, 4))" only the second number is missing and becomes 0.
    const Case cases[] = {
        {"((1, 2), (3, 4))", {1, 2, 3, 4}, 0},
        {"()", {}, 0},
        {"((1, 2), )", {1, 2, 0, 0}, 0},
        {"(, (5, 6))", {0, 0, 5, 6}, 0},
        {"((1, 2) (3, 4))", {1, 2, 3, 4}, PE_MISSING_COMMA},
        {"((1, 2), abc, (3, 4))", {1, 2, 0, 0, 3, 4}, PE_MISSING_OPEN_PAREN},
        {"((1), (3, 4))", {1, 0, 3, 4}, PE_TOO_FEW_ELEMENTS},
        {"((1, 2), (3, 4)", {1, 2, 3, 4}, PE_MISSING_CLOSE_PAREN},
    };
    for (const Case& c : cases) {
        Read(c.text);
        int32_t count = -1;
        int32_t* pairs = parsepairlist_sy(&count);
        // The count is of pairs, while the array holds two numbers for each.
        ASSERT_EQ(2 * count, static_cast<int32_t>(c.want.size())) << c.text;
        EXPECT_EQ(std::vector<int32_t>(pairs, pairs + 2 * count), c.want) << c.text;
        freemem_ut(pairs);
        EXPECT_EQ(abortstate_ut, c.status) << c.text;
    }
}

// ---- Range lists ----

struct RangeCase {
    const char* text;
    std::vector<double> want;
};

// A range is low and high ends plus an iterator: "/4" makes four equal divisions, "+0.3" steps by
// that much, "/L2" makes two divisions of equal ratio, and "+%900" grows each point by 900
// percent. A ')' leaves out the high end, and a low end above the high one counts downwards.
TEST_F(ParseListTest, RangeListsExpandToHandWorkedSequences) {
    // With "[0, 1] +0.3" the next step after 0.9 would be 1.2, so the included end 1 is added by
    // itself. For "[1, 100] /L2" the ratio is the square root of 100, giving 1, 10, 100. In "[0.1,
    // 0.4) +0.1" the fourth point falls on the end but for rounding, and must stay out.
    const RangeCase cases[] = {
        {"[0, 1] /4", {0, 0.25, 0.5, 0.75, 1}},
        {"[0, 1) /4", {0, 0.25, 0.5, 0.75}},
        {"[0, 1] +0.3", {0, 0.3, 0.6, 0.9, 1}},
        {"[0, 1) +0.3", {0, 0.3, 0.6, 0.9}},
        {"[1, 100] /L2", {1, 10, 100}},
        {"[1, 100] +%900", {1, 10, 100}},
        {"[-1, -100] /L2", {-1, -10, -100}},
        {"[0.1, 0.4] +0.1", {0.1, 0.2, 0.3, 0.4}},
        {"[0.1, 0.4) +0.1", {0.1, 0.2, 0.3}},
        {"[1, 0] /4", {1, 0.75, 0.5, 0.25, 0}},
        {"[1, 0] +0.25", {1, 0.75, 0.5, 0.25, 0}},
        {"[2, 2] +1", {2}},
        {"[0,1]/2 5 [10, 20] +5, 7", {0, 0.5, 1, 5, 10, 15, 20, 7}},
        {"1, 2,", {1, 2, UNDEF_DBL}},
        {",5", {UNDEF_DBL, 5}},
        {"1,,2", {1, UNDEF_DBL, 2}},
        {"  1   2\t3 ", {1, 2, 3}},
        {"?, *, @imposs, -inf", {UNDEF_DBL, EVERY_DBL, IMPOSS_DBL, NEG_INFINITY_DBL}},
        {"", {}},
    };
    for (const RangeCase& c : cases) {
        double* values = nullptr;
        int32_t count = -1;
        rept* err = parserangelist_sy(c.text, &values, &count);
        // The message reads err->text, which is fine because it is only built when the assertion
        // fails and err is not NULL.
        ASSERT_EQ(err, nullptr) << c.text << ": " << err->text;
        ASSERT_EQ(count, static_cast<int32_t>(c.want.size())) << c.text;
        for (int32_t i = 0; i < count; ++i) {
            // Special values lie beyond the limit on either side and must match exactly. Ordinary
            // points carry rounding from steps and ratios, so they only need to be near.
            if (c.want[i] < SPECIAL_LIMIT_DBL || c.want[i] > -SPECIAL_LIMIT_DBL)
                EXPECT_TRUE(same(values[i], c.want[i])) << c.text << " [" << i << "]";
            else
                EXPECT_NEAR(values[i], c.want[i], 1e-12) << c.text << " [" << i << "]";
        }
        freemem_ut(values);
    }
}

TEST_F(ParseListTest, TheIncludedHighEndIsWrittenAsTyped) {
    double* values = nullptr;
    int32_t count = 0;
    ASSERT_EQ(parserangelist_sy("[0.1, 0.4] +0.1", &values, &count), nullptr);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(values[3], 0.4);
    // Multiplying the step once for each point keeps rounding from piling up. The result here is
    // 0.30000000000000004, not the literal 0.3.
    EXPECT_EQ(values[2], 0.1 + 2 * 0.1); // generated points are low + i x step
    freemem_ut(values);
    // Without an array pointer the values are dropped but the count is told.
    ASSERT_EQ(parserangelist_sy("[0, 1] /4", nullptr, &count), nullptr);
    // Four divisions have five end points.
    EXPECT_EQ(count, 5);
}

struct RangeErrorCase {
    const char* text;
    // The report number, or 0 for a range list that must be accepted.
    int32_t number;
    const char* want; // the report's text, or NULL to check only the number
};

TEST_F(ParseListTest, BadRangeListsReturnTheirReport) {
    // Texts that can't be parsed give -1147, or -1037 for a bad number of divisions. The other
    // numbers are for ranges that parse but can't be expanded. A step of 1e-300 from 0 to 1 would
    // make 1e300 divisions, so it meets the same limit of 400 as "/500". A logarithmic range can't
    // start at 0 or run from one sign to the other.
    const RangeErrorCase cases[] = {
        {"[0, 10] /500", -1155,
         "must not have more than 400 divisions per range (in range starting '[0, 10] /500')"},
        {"[0, 1] +1e-300", -1155, nullptr},
        {"[0, 1] /400", 0, nullptr}, // 400 is allowed
        {"(0, 1] /4", -1149, nullptr},
        {"(0, 1) /4", -1148, nullptr},
        {"[0, 1] +0", -1152, nullptr},
        {"[1, 100] +%0", -1152, nullptr},
        {"[0, 1] /2.5", -1153, nullptr},
        {"[0, 1] /0", -1154, nullptr},
        {"[0, 1] /L2", -1150, nullptr},
        {"[-1, 1] /L2", -1151, nullptr},
        {"[1, -1] /L2", -1151, nullptr},
        {"[0, inf] +1", -1155, nullptr},
        {"1 abc", -1147, "illegal number starting 'abc'"},
        {"1x", -1147, "illegal number starting '1x'"},
        {"[a, 1] /2", -1147, "bad first number of range starting '[a, 1] /2'"},
        {"[0 1] /4", -1147, "missing comma in range starting '[0 1] /4'"},
        {"[0, b] /4", -1147, "bad second number of range starting '[0, b] /4'"},
        {"[0, 1} /4", -1147, "bad closing bracket of range starting '[0, 1} /4'"},
        {"[0, 1] *4", -1147, "bad iterator '*4' in range starting '[0, 1] *4'"},
        {"[0, 1]", -1147, "bad iterator '' in range starting '[0, 1]'"},
        {"[0, 1] /abc", -1037, "bad divisions number 'abc' in range starting '[0, 1] /abc'"},
        {"[0, 1] /4x", -1037, nullptr},
        {"[0, 1] /", -1037, nullptr},
    };
    for (const RangeErrorCase& c : cases) {
        double* values = reinterpret_cast<double*>(1); // must come back NULL on failure
        int32_t count = -1;
        rept* err = parserangelist_sy(c.text, &values, &count);
        if (c.number == 0) {
            EXPECT_EQ(err, nullptr) << c.text;
            freemem_ut(values);
            continue;
        }
        ASSERT_NE(err, nullptr) << c.text;
        EXPECT_EQ(err->number, c.number) << c.text << ": " << err->text;
        // The report is returned to the caller undisplayed, so the caller decides what becomes of
        // it.
        EXPECT_EQ(err->displayed, NOT_SHOWN) << c.text;
        if (c.want) {
            EXPECT_STREQ(err->text, c.want);
        }
        EXPECT_EQ(values, nullptr) << c.text;
        EXPECT_EQ(count, 0) << c.text;
    }
}

TEST_F(ParseListTest, RangeValuesAppendToAnArray) {
    double* values = nullptr;
    int32_t count = 0;
    // Gives 0, 2, 4 in a new array, as the pointer starts out NULL.
    ASSERT_EQ(rangevalues_sy(&values, &count, 0, 4, 2, true, true, true, false), nullptr);
    // Appends 10 and 100 behind the first three values: two divisions by ratio from 10 to 1000
    // have the factor 10, and the high end is left out.
    ASSERT_EQ(rangevalues_sy(&values, &count, 10, 1000, 2, true, false, false, true), nullptr);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(std::vector<double>(values, values + 2), (std::vector<double>{0, 2}));
    EXPECT_EQ(values[2], 4);
    EXPECT_NEAR(values[3], 10, 1e-12);
    EXPECT_NEAR(values[4], 100, 1e-12);
    freemem_ut(values);
}

TEST_F(ParseListTest, RangeListsOutOfMemoryReportAndKeepNoArray) {
    struct Case {
        const char* text;
        size_t failsfrom; // system allocations of this size or more fail
        int32_t number;
    };
    // The first list has plain values only and the second has a range, and a failed allocation is
    // reported under a different number for each. The higher limit in the second case lets smaller
    // allocations through.
    const Case cases[] = {
        {"1, 2", 200, -1146},
        {"1 [0, 100] /100", 1000, -1156},
    };
    for (const Case& c : cases) {
        // Static, because the hook is a lambda without captures and so can't use an ordinary
        // local. It is assigned separately below, since a static's initializer would run only in
        // the first round.
        static size_t failsfrom;
        failsfrom = c.failsfrom;
        memsystemfails_ut = [](size_t size) { return size >= failsfrom; };
        double* values = nullptr;
        int32_t count = -1;
        rept* err = parserangelist_sy(c.text, &values, &count);
        // Taken away before the assertions: a fatal one leaves the test at once, and the hook
        // would go on failing allocations in later tests.
        memsystemfails_ut = nullptr;
        ASSERT_NE(err, nullptr) << c.text;
        EXPECT_EQ(err->number, c.number) << c.text;
        EXPECT_EQ(values, nullptr);
        EXPECT_EQ(count, 0);
        // Clears what the failed allocation may have left here, so the next round and later tests
        // don't start as aborted.
        abortstate_ut = 0;
    }
}

} // namespace
