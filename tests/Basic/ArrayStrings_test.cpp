/*
 * Exercises the string-array functions on small arrays whose entries may be NULL, empty or text,
 * because much of the behaviour lies in how those three differ. Most inputs live in a StrArray,
 * which owns its entries and frees them when the test ends, so only results such as joined texts
 * and copied arrays are freed by hand. Tests that need the environment, to see recorded errors or
 * expected assertions, run on the EnvFixture-based class, and the rest are plain tests. Tables of
 * cases carry the expected value beside each input.
 */
#include "Basic/ArrayStrings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "support/EnvFixture.h"

using ::testing::HasSubstr;

namespace {

// An owned string array built from literals (nullptr stays NULL), freed at the end.
class StrArray {
  public:
    StrArray(std::initializer_list<const char*> entries)
        : count_(static_cast<int>(entries.size())) {
        // The slot array and each text come from the library's own allocators, since freestrs_ut
        // later releases both together.
        strs_ = newarray_ut<char*>(entries.size());
        int i = 0;
        for (const char* e : entries) strs_[i++] = newstr_ut(e);
    }
    ~StrArray() { freestrs_ut(strs_, count_); }
    // The destructor frees strs_, so a copied object would free the same array a second time.
    StrArray(const StrArray&) = delete;
    StrArray& operator=(const StrArray&) = delete;

    char** get() const { return strs_; }
    int count() const { return count_; }
    // Hands out the slot itself with no range check, so i must lie in 0 to count() - 1.
    char*& operator[](int i) { return strs_[i]; }

  private:
    char** strs_;
    int count_;
};

TEST(ArrayStringsTest, FindstrSearchesFromStartAndWraps) {
    StrArray a{"x", "y", nullptr, "x", "", "Y"};
    struct Case {
        const char* s;
        int start;
        int want;
    };
    // The search runs from start to the end and then goes on from 0. "x" from 1 passes entries 1
    // and 2 and stops at 3, while "x" from 4 finds nothing in 4 and 5 and wraps to 0. A start of
    // 6, equal to the count, is legal and wraps at once. "Y" gives 5 and not 1, because case
    // matters.
    const Case cases[] = {
        {"x", 0, 0}, {"x", 1, 3}, {"x", 2, 3}, {"x", 4, 0}, {"x", 6, 0},
        {"Y", 0, 5}, {"z", 3, -1},
        {nullptr, 4, 2},  // the first NULL entry
        {"", 5, 4},       // the first empty entry, from 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(findstr_ut(c.s, a.get(), a.count(), c.start), c.want)
            << (c.s ? c.s : "NULL") << " from " << c.start;
    EXPECT_EQ(findstr_ut("x", nullptr, 0, 0), -1);
}

TEST(ArrayStringsTest, FindstriPrefersAnExactMatchThenIgnoresCase) {
    StrArray a{"Alpha", "beta", "ALPHA", "alpha"};
    EXPECT_EQ(findstri_ut("alpha", a.get(), a.count(), 0), 3);  // exact, though later
    // No entry equals "ALPHa" exactly, so the match that ignores case decides, counted from start:
    // entry 1 is "beta" and entry 2 fits.
    EXPECT_EQ(findstri_ut("ALPHa", a.get(), a.count(), 1), 2);
    EXPECT_EQ(findstri_ut("ALPHa", a.get(), a.count(), 3), 3);
    EXPECT_EQ(findstri_ut("BETA", a.get(), a.count(), 2), 1);   // wraps
    EXPECT_EQ(findstri_ut("BETA", a.get(), a.count(), 4), 1);   // start at the end is legal
    EXPECT_EQ(findstri_ut("gamma", a.get(), a.count(), 0), -1);
    EXPECT_EQ(findstri_ut("x", nullptr, 0, 0), -1);
}

class ArrayStringsEnvTest : public EnvFixture {};

TEST_F(ArrayStringsEnvTest, EmptyArraysAreSearchedWithoutComplaint) {
    char* none[1] = {nullptr};
    // A start of 0 equals the length of 0, so it is within the legal range and no error may be
    // recorded.
    EXPECT_EQ(findstr_ut("x", none, 0, 0), -1);
    EXPECT_EQ(findstri_ut("x", none, 0, 0), -1);
    EXPECT_EQ(lasterror_sy(env), nullptr);
}

TEST_F(ArrayStringsEnvTest, AStartOutsideTheArrayIsAnAssertion) {
    // Announces both assertions before the calls that raise them. With two entries the legal
    // starts are 0 to 2, so 3 and -1 lie just outside, and each call still returns -1.
    ExpectInternalErrors(2);
    StrArray a{"x", "y"};
    EXPECT_EQ(findstr_ut("x", a.get(), a.count(), 3), -1);
    EXPECT_EQ(findstri_ut("x", a.get(), a.count(), -1), -1);
    for (const DisplayCall_fc& call : CallsOf(DisplayKind_fc::InternalError)) {
        EXPECT_THAT(call.text, HasSubstr("ArrayStrings-"));
        EXPECT_THAT(call.text, HasSubstr("(0 <= start && start <= len)"));
    }
}

// The results show the code: 1 for an empty text seen, 2 for a NULL seen, 3 for both, 4 when no
// entry holds any text, and 5 for a NULL array. Mode 1 only reports, mode 2 turns NULL into "",
// and mode 3 turns "" into NULL.
TEST(ArrayStringsTest, FixNullStrsNormalisesEmptyEntries) {
    struct Case {
        int mode;
        std::vector<const char*> entries;
        int want;
        std::vector<const char*> after;  // "N" for NULL
    };
    const Case cases[] = {
        {1, {"a", nullptr, ""}, 3, {"a", "N", ""}},
        {2, {"a", nullptr, ""}, 3, {"a", "", ""}},
        {3, {"a", nullptr, ""}, 3, {"a", "N", "N"}},
        {2, {nullptr, ""}, 4, {"", ""}},
        {3, {"", "b"}, 1, {"N", "b"}},
        {2, {nullptr, "b"}, 2, {"", "b"}},
        {1, {"a", "b"}, 0, {"a", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<char*> entries;
        for (const char* e : c.entries) entries.push_back(newstr_ut(e));
        int count = static_cast<int>(entries.size());
        EXPECT_EQ(fixnullstrs_ut(entries.data(), count, c.mode), c.want) << "mode " << c.mode;
        for (int i = 0; i < count; ++i) {
            // The marker "N" is needed because building a std::string from a null pointer is
            // undefined.
            if (std::string(c.after[i]) == "N")
                EXPECT_EQ(entries[i], nullptr) << "mode " << c.mode << " entry " << i;
            else
                EXPECT_STREQ(entries[i], c.after[i]) << "mode " << c.mode << " entry " << i;
            // Frees what the slot holds after the call, which may be another pointer than the one
            // put in; in mode 3 it can be NULL.
            freemem_ut(entries[i]);
        }
    }
    EXPECT_EQ(fixnullstrs_ut(nullptr, 3, 2), 5);
    char* none[1] = {nullptr};
    // With no entries at all, none holds text, so the result is 4 as for an array of blanks.
    EXPECT_EQ(fixnullstrs_ut(none, 0, 1), 4);

    // Mode 4 forgets empty entries without freeing them, for texts the array does not own.
    char shared[] = "";
    char* borrowed[2] = {shared, nullptr};
    EXPECT_EQ(fixnullstrs_ut(borrowed, 2, 4), 4);
    EXPECT_EQ(borrowed[0], nullptr);
}

TEST(ArrayStringsTest, SortIgnoresCaseAndAgreesWithStdSort) {
    // The fixed seed makes the generator yield the same arrays on every run.
    std::mt19937 rng(7);
    const char* pool[] = {"apple", "Apple", "b", "B", "banana", "_x", "Zed", "zed", "a", "", "Z_"};
    for (int size : {0, 1, 2, 5, 40}) {
        std::vector<char*> strs;
        for (int i = 0; i < size; ++i) strs.push_back(newstr_ut(pool[rng() % std::size(pool)]));
        sortstrsi_ut(strs.data(), size);
        // Folding to upper case, not lower, fixes where '_' falls. In ASCII it comes after 'Z' but
        // before 'a', so "Zed" sorts before "Z_" here, and folding to lower case would reverse
        // them.
        auto upper = [](std::string s) {
            // toupper is undefined for negative values, which a plain char can hold, hence the
            // cast to unsigned char.
            for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return s;
        };
        // Less-or-equal lets "apple" and "Apple" stand in either order, as they fold to the same
        // text.
        for (int i = 1; i < size; ++i) EXPECT_LE(upper(strs[i - 1]), upper(strs[i]));
        for (char* s : strs) freemem_ut(s);
    }
    // NULL entries sort first
    char b[] = "b";
    char* withnull[3] = {b, nullptr, b};
    sortstrsi_ut(withnull, 3);
    EXPECT_EQ(withnull[0], nullptr);
}

TEST(ArrayStringsTest, JoinPutsSeparatorsBetweenEntries) {
    StrArray a{"a", nullptr, "b"};
    struct Case {
        int count;
        const char* sep;
        const char* want;
    };
    // A NULL entry adds no text but keeps its separators, so three entries give "a,,b" and the
    // first two give "a,". A NULL separator joins with nothing between, and a count of 0 yields an
    // empty string.
    const Case cases[] = {
        {3, ",", "a,,b"}, {3, ", ", "a, , b"}, {3, nullptr, "ab"}, {1, ",", "a"},
        {2, ",", "a,"},   {0, ",", ""},
    };
    for (const Case& c : cases) {
        char* joined = joinstrs_ut(a.get(), c.count, c.sep);
        EXPECT_STREQ(joined, c.want) << c.count;
        // The caller owns the joined text, even when it is empty.
        freemem_ut(joined);
    }
    StrArray empties{"", nullptr};
    char* joined = joinstrs_ut(empties.get(), 2, "");
    EXPECT_STREQ(joined, "");
    freemem_ut(joined);
}

TEST(ArrayStringsTest, EqualityOfArrays) {
    StrArray abc{"a", "B", nullptr};
    StrArray same{"a", "B", nullptr};
    StrArray folded{"A", "b", nullptr};
    StrArray emptied{"a", "B", ""};
    StrArray blanks{"", nullptr, ""};
    struct Case {
        const char* what;
        char* const* a;
        char* const* b;
        // The equal pair keeps NULL and "" apart, while the equiv pair treats them alike and takes
        // a NULL array as one with only blank entries. The names ending in i hold the result when
        // case is ignored, which is the call with false as its last argument.
        bool equal, equali, equiv, equivi;
    };
    const Case cases[] = {
        {"same array", abc.get(), abc.get(), true, true, true, true},
        {"equal copies", abc.get(), same.get(), true, true, true, true},
        {"case differs", abc.get(), folded.get(), false, true, false, true},
        {"NULL vs empty", abc.get(), emptied.get(), false, false, true, true},
        {"one NULL array", nullptr, blanks.get(), false, false, true, true},
        {"NULL vs text", nullptr, abc.get(), false, false, false, false},
        {"both NULL", nullptr, nullptr, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(equalstrs_ut(c.a, c.b, 3, true), c.equal);
        EXPECT_EQ(equalstrs_ut(c.a, c.b, 3, false), c.equali);
        EXPECT_EQ(equivstrs_ut(c.a, c.b, 3, true), c.equiv);
        EXPECT_EQ(equivstrs_ut(c.a, c.b, 3, false), c.equivi);
    }
}

TEST(ArrayStringsTest, SizeCopyAndFree) {
    StrArray a{"ab", nullptr, ""};
    // Each text counts with its terminator: 3 bytes for "ab", none for NULL and 1 for "", plus
    // three pointers.
    EXPECT_EQ(sizeofstrs_ut(a.get(), a.count()), 3u + 0u + 1u + 3 * sizeof(char*));
    EXPECT_EQ(sizeofstrs_ut(nullptr, 5), 0u);

    char** copy = copystrs_ut(a.get(), a.count());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(equalstrs_ut(copy, a.get(), a.count(), true));
    // The copy has texts of its own, so freeing it leaves the original array intact for its
    // destructor.
    EXPECT_NE(copy[0], a[0]);
    EXPECT_EQ(copy[1], nullptr);
    freestrs_ut(copy, a.count());

    EXPECT_EQ(copystrs_ut(nullptr, 3), nullptr);
    freestrs_ut(nullptr, 3);
    // The marker pointers NADDR and UNDEF_PTR are accepted like NULL, whatever the count says.
    freestrs_ut(static_cast<char**>(NADDR), 3);
    freestrs_ut(static_cast<char**>(UNDEF_PTR), 3);
}

}  // namespace
