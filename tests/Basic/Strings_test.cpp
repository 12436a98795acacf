/*
 * Checks the string helpers, from allocating and bounded copies through in-place edits and
 * comparisons to interned texts and generated names, mostly by running tables of inputs and
 * comparing with literal results. Allocated results are usually held in Owned, which frees them at
 * the end of the scope, while exactbuffer supplies destinations with no spare byte. Tests that
 * provoke assertions use StringsEnvTest: they announce the number of internal errors first and
 * then read the displayed texts. Interned strings belong to a shared table until
 * freeinternedstrs_ut, so they must not be put into Owned.
 */
#include "Basic/Strings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "support/EnvFixture.h"

using ::testing::AllOf;
using ::testing::Each;
using ::testing::HasSubstr;

namespace {

// An allocator string that frees itself.
struct Owned {
    char* s;
    explicit Owned(char* str) : s(str) {}
    ~Owned() { freemem_ut(s); }
    // Copying is forbidden because two owners would free the same string twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

// A heap buffer of exactly `size` bytes, so that the address sanitizer sees any overrun.
std::unique_ptr<char[]> exactbuffer(size_t size) {
    auto buf = std::make_unique<char[]>(size);
    // make_unique has zeroed the buffer, and those zeros would hide a missing terminator; the fill
    // makes a copy that forgets its NUL show up.
    std::memset(buf.get(), '#', size);
    return buf;
}

// ---- Allocating copies ----

TEST(StringsTest, AllocatingCopiesJoinAndTreatNullAsNothing) {
    Owned copy(newstr_ut("abc"));
    EXPECT_STREQ(copy.s, "abc");
    // The size includes the terminator, so "abc" gives 4, and 0 is left to mean a null pointer.
    EXPECT_EQ(strsize_ut(copy.s), 4u);
    EXPECT_EQ(newstr_ut(nullptr), nullptr);
    EXPECT_EQ(strsize_ut(nullptr), 0u);

    Owned cat(newstrcat_ut("ab", "cd"));
    EXPECT_STREQ(cat.s, "abcd");
    Owned halfnull(newstrcat_ut(nullptr, "cd"));
    EXPECT_STREQ(halfnull.s, "cd");
    // The first argument is the number of pointers that follow and must match them, as a variadic
    // call cannot check it. Null and "" both add nothing.
    Owned many(newstrcatn_ut(4, "a", nullptr, "", "bcd"));
    EXPECT_STREQ(many.s, "abcd");
    // Joining no strings still yields a string, empty and owned by the caller, rather than null.
    Owned none(newstrcatn_ut(0));
    EXPECT_STREQ(none.s, "");
}

class StringsEnvTest : public EnvFixture {
  protected:
    // Keeps the order in which CallsOf lists the displays; the tests below rely on back() being
    // the latest one.
    std::vector<std::string> InternalErrorTexts() const {
        std::vector<std::string> texts;
        for (const DisplayCall_fc& call : CallsOf(DisplayKind_fc::InternalError))
            texts.push_back(call.text);
        return texts;
    }
};

TEST_F(StringsEnvTest, CopyingAMarkerIsAnAssertionAndGivesTheMarkerBack) {
    ExpectInternalErrors(2);
    // These are marker values in pointer form, not texts, so they are compared as pointers and
    // never put into Owned, which would try to free them.
    const char* naddr = static_cast<const char*>(NADDR);
    const char* undef = static_cast<const char*>(UNDEF_PTR);
    EXPECT_EQ(newstr_ut(naddr), naddr);
    EXPECT_EQ(trynewstr_ut(undef), undef);
    // Each also accepts an empty list, so this checks only the wording; the number of errors is
    // stated by ExpectInternalErrors above.
    EXPECT_THAT(InternalErrorTexts(),
                Each(AllOf(HasSubstr("Strings-"),
                           HasSubstr("(str != (const char*) NADDR && str != (const char*) UNDEF_PTR)"))));
}

TEST_F(StringsEnvTest, TryNewStrReportsShortMemoryWithTheTextsFirstTwentyCharacters) {
    Owned tried(trynewstr_ut("xyz"));
    EXPECT_STREQ(tried.s, "xyz");
    initmemory_ut(false);  // with the reserve gone the trying allocators refuse
    EXPECT_EQ(trynewstr_ut("abcdefghijklmnopqrstuvwxyz0123"), nullptr);
    rept* last = lasterror_sy(env);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->number, -2286);
    // The 30-character input is quoted only from 'a' to 't', which is 20 characters, followed by
    // three dots.
    EXPECT_THAT(last->text, HasSubstr("to work with text starting 'abcdefghijklmnopqrst...'"));
}

// ---- Buffer copies ----

TEST_F(StringsEnvTest, MissingArgumentsAreAssertionsWithNeutralResults) {
    // Nine calls lack an argument, one copies onto its own source and one has a negative length,
    // which makes eleven. A call added here needs a higher count.
    ExpectInternalErrors(11);
    char buf[8] = "keep";
    EXPECT_EQ(strncpylen_ut(nullptr, "abc", 3), 0);
    EXPECT_EQ(strncpyellipsis_ut(buf, nullptr, 3), 0);
    EXPECT_EQ(printablecopy_ut("abc", nullptr, 3), nullptr);
    EXPECT_FALSE(replacechar_ut(nullptr, 8, "abc", 'a', 'b'));
    EXPECT_FALSE(crlftolf_ut(buf, sizeof buf, nullptr));
    EXPECT_FALSE(strlowercopy_ut(nullptr, buf, sizeof buf));
    strlower_ut(nullptr);
    capitalizewords_ut(nullptr);
    // Starts away from 0, so the check below proves that the failing call resets it.
    size_t baselen = 5;
    EXPECT_EQ(trailingnum_ut(nullptr, &baselen), -1);
    EXPECT_EQ(baselen, 0u);
    // Three of the calls above had buf as their destination; a missing source must leave the old
    // text alone.
    EXPECT_STREQ(buf, "keep");

    // Growing text cannot be written over its own source.
    EXPECT_FALSE(replacecharstr_ut(buf, sizeof buf, buf, 'e', "ee"));
    EXPECT_STREQ(buf, "keep");
    EXPECT_THAT(InternalErrorTexts().back(), HasSubstr("(deststr != srcstr)"));

    // Unlike a missing source, a negative length empties the destination, so the caller still
    // finds a terminated string.
    EXPECT_EQ(strncpylen_ut(buf, "abc", -1), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_THAT(InternalErrorTexts().back(), HasSubstr("(max >= 0)"));
}


TEST(StringsTest, BoundedCopiesCountCharactersAndEndWithNul) {
    char buf[16];
    // The limit counts characters without the NUL, so the buffer needs one byte more. The result
    // points at the terminator, here buf + 3, ready for a further append.
    EXPECT_EQ(strncpyend_ut(buf, "abcdef", 3), buf + 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(strncpyend_ut(buf, "ab", 5), buf + 2);
    EXPECT_STREQ(buf, "ab");

    EXPECT_EQ(strncpylen_ut(buf, "abcdef", 4), 4);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(strncpylen_ut(buf, "ab", 10), 2);
    EXPECT_STREQ(buf, "ab");
}

TEST(StringsTest, EllipsisMarksACutCopy) {
    struct Case {
        const char* src;
        int max;
        const char* want;
    };
    // The dots count towards max: 8 leaves five letters and three dots, and 4 leaves one letter.
    // Below 3 only as many dots as fit are written. A text of exactly max characters is not cut.
    const Case cases[] = {
        {"abcdefghij", 8, "abcde..."},
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefghij", 4, "a..."},
        {"abcdefghij", 3, "..."},
        {"abcdefghij", 2, ".."},
        {"abcdefghij", 0, ""},
        {"abc", 3, "abc"},
    };
    for (const Case& c : cases) {
        char buf[16];
        EXPECT_EQ(strncpyellipsis_ut(buf, c.src, c.max), static_cast<int>(std::strlen(c.want)))
            << c.src << " max " << c.max;
        EXPECT_STREQ(buf, c.want) << c.src << " max " << c.max;
    }
}

TEST(StringsTest, PrintableCopyFoldsNonPrintablesIntoOneSpace) {
    struct Case {
        const char* src;
        size_t max;
        const char* want;
    };
    // A run of unprintable characters and the space beside it become one space, so "a \tb" gives
    // "a b" and the two bytes of the accented letter leave a single gap. The limit counts
    // characters written, not read: "a\t\tbcdef" with 3 still reaches the 'b'.
    const Case cases[] = {
        {"\t\n", 10, " "},
        {"a\tb", 10, "a b"},
        {"a \tb", 10, "a b"},
        {"a\t\t\tb", 10, "a b"},
        {"\x01x", 10, " x"},
        {"caf\xc3\xa9!", 10, "caf !"},  // bytes above 127 are not printable in the "C" locale
        {"abcdef", 3, "abc"},
        {"a\t\tbcdef", 3, "a b"},
    };
    for (const Case& c : cases) {
        auto buf = exactbuffer(c.max + 1);
        EXPECT_EQ(printablecopy_ut(c.src, buf.get(), c.max), buf.get());
        EXPECT_STREQ(buf.get(), c.want);
    }
}

// The copies that once trusted the caller for room: each now takes the room and cuts.
TEST(StringsTest, UnboundedCopiesStayWithinTheirRoomAndTellWhetherAllFitted) {
    using Copy = std::function<bool(char* dest, size_t size, const char* src)>;
    // The functions differ in argument order and result, so each is wrapped to one shape that
    // returns whether everything fitted. For strcpyend_ut this means that the returned end lies a
    // full source length past the start.
    struct Case {
        const char* name;
        Copy copy;
        const char* src;
        const char* whole;
    };
    // Each whole result must be longer than three characters, or the four-byte buffer below would
    // not cut it. The crlftolf row keeps its lone carriage returns, since only one followed by a
    // line feed is dropped. Each run of spaces becomes a single tab.
    const Case cases[] = {
        {"strcpyend",
         [](char* d, size_t n, const char* s) { return strcpyend_ut(d, n, s) == d + std::strlen(s); },
         "abcdefgh", "abcdefgh"},
        {"replacechar", [](char* d, size_t n, const char* s) { return replacechar_ut(d, n, s, 'b', 'B'); },
         "abcabcab", "aBcaBcaB"},
        {"replacecharstr",
         [](char* d, size_t n, const char* s) { return replacecharstr_ut(d, n, s, '\n', "\r\n"); },
         "ab\ncd\n", "ab\r\ncd\r\n"},
        {"crlftolf", [](char* d, size_t n, const char* s) { return crlftolf_ut(d, n, s); },
         "a\r\nb\rc\r\n\r", "a\nb\rc\n\r"},
        {"strlowercopy", [](char* d, size_t n, const char* s) { return strlowercopy_ut(s, d, n); },
         "AbC_D\xc3\x89Z", "abc_d\xc3\x89z"},
        {"spacestotabs", [](char* d, size_t n, const char* s) { return spacestotabs_ut(s, d, n); },
         "  a b   c ", "\ta\tb\tc\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t wholelen = std::strlen(c.whole);
        // Just enough room for the text and its NUL: a bound one too strict reports a cut, and one
        // too loose overruns the heap block.
        auto room = exactbuffer(wholelen + 1);
        EXPECT_TRUE(c.copy(room.get(), wholelen + 1, c.src));
        EXPECT_STREQ(room.get(), c.whole);

        // Room for three characters and the NUL. The cut may fall inside a replacement: "ab\ncd\n"
        // becomes "ab\r", without the line feed of the pair.
        auto tight = exactbuffer(4);
        bool fitted = c.copy(tight.get(), 4, c.src);
        EXPECT_STREQ(tight.get(), std::string(c.whole, 3).c_str());
        EXPECT_FALSE(fitted);

        // With a size of 0 not even a terminator may be written, since there is no byte to hold
        // it.
        char untouched = '#';
        c.copy(&untouched, 0, c.src);
        EXPECT_EQ(untouched, '#');
    }
}

TEST(StringsTest, StrcpyendChainsAppends) {
    char buf[8];
    char* end = strcpyend_ut(buf, sizeof buf, "abc");
    // The remaining room is 8 - 3 = 5, so four letters and the NUL fit and 'h' is lost. The chain
    // goes on safely when full: the next call has one byte, writes only the NUL and returns the
    // same end.
    end = strcpyend_ut(end, sizeof buf - (end - buf), "defgh");
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(end, buf + 7);
    EXPECT_EQ(strcpyend_ut(end, sizeof buf - (end - buf), "more"), buf + 7);
}

TEST(StringsTest, CopiesThatShortenWorkInPlace) {
    // Source and destination may be the same here because the output never gets ahead of the
    // reading position.
    char crlf[] = "one\r\ntwo\r\n";
    EXPECT_TRUE(crlftolf_ut(crlf, sizeof crlf, crlf));
    EXPECT_STREQ(crlf, "one\ntwo\n");
    char spaces[] = "a    b  c";
    EXPECT_TRUE(spacestotabs_ut(spaces, spaces, sizeof spaces));
    EXPECT_STREQ(spaces, "a\tb\tc");
    char lower[] = "MiXeD";
    EXPECT_TRUE(strlowercopy_ut(lower, lower, sizeof lower));
    EXPECT_STREQ(lower, "mixed");
}

TEST(StringsTest, ScanIdentKeepsThirtyCharactersAndPassesTheWholeIdentifier) {
    char ident[SCANIDENT_MAX_UT + 1];
    const char* text = "  +(foo_1) bar";
    // Characters that cannot belong to an identifier are skipped first: four here, then the five
    // of foo_1, so the result is text + 9, at the closing bracket.
    const char* after = scanident_ut(ident, text);
    EXPECT_STREQ(ident, "foo_1");
    EXPECT_EQ(after, text + 9);

    std::string longident(40, 'x');
    // Only 30 of the 40 letters are stored, but the scan passes all of them; otherwise the next
    // call would take the remaining ten for another identifier.
    std::string longtext = "\xc3\xa9 " + longident + ",y";
    after = scanident_ut(ident, longtext.c_str());
    EXPECT_EQ(std::string(ident), std::string(30, 'x'));
    EXPECT_STREQ(after, ",y");

    // With no identifier left the name is empty and the scan stops at the terminator, which lets a
    // caller's loop end.
    after = scanident_ut(ident, " ,;");
    EXPECT_STREQ(ident, "");
    EXPECT_STREQ(after, "");
}

// ---- In-place editors ----

TEST(StringsTest, EditorsChangeTheStringInPlace) {
    char lower[] = "ABC def \xc3\x89";
    strlower_ut(lower);
    EXPECT_STREQ(lower, "abc def \xc3\x89");

    // A word begins after white space or punctuation. The 'n' of "2nd" stays small because the
    // digit has already begun the word.
    char words[] = "hello  world (big) 'quoted'\tx 2nd -";
    capitalizewords_ut(words);
    EXPECT_STREQ(words, "Hello  World (Big) 'Quoted'\tX 2nd -");

    char cut[] = "abcdef";
    truncstr_ut(cut, 10);
    EXPECT_STREQ(cut, "abcdef");
    truncstr_ut(cut, 6);
    EXPECT_STREQ(cut, "abcdef");
    truncstr_ut(cut, 2);
    EXPECT_STREQ(cut, "ab");
}

// ---- Equalities and queries ----

TEST(StringsTest, EqualitiesTreatNullInTheirOwnWay) {
    struct Case {
        const char* a;
        const char* b;
        bool eql, eqlempty, eqli, eqliempty;
    };
    // The plain forms match null only with null, and the empty forms treat null and "" as the
    // same. The forms that ignore case fold ASCII letters only, so the last row, an accented
    // letter in both cases, differs in all four.
    const Case cases[] = {
        {nullptr, nullptr, true, true, true, true},
        {nullptr, "", false, true, false, true},
        {"", nullptr, false, true, false, true},
        {nullptr, "a", false, false, false, false},
        {"abc", "abc", true, true, true, true},
        {"abc", "aBC", false, false, true, true},
        {"abc", "abcd", false, false, false, false},
        {"\xc3\xa9", "\xc3\x89", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "NULL") + " vs " + (c.b ? c.b : "NULL"));
        EXPECT_EQ(streql(c.a, c.b), c.eql);
        EXPECT_EQ(streqlempty(c.a, c.b), c.eqlempty);
        EXPECT_EQ(streqli(c.a, c.b), c.eqli);
        EXPECT_EQ(streqliempty(c.a, c.b), c.eqliempty);
    }
}

TEST(StringsTest, StrncmpiComparesUpperCasedCharacters) {
    struct Case {
        const char* a;
        const char* b;
        size_t n;
        int want;
    };
    // Folding to upper case decides the order of '_' (0x5F): it sorts above 'Z' (0x5A) but would
    // sort below 'z' (0x7A). Bytes compare as unsigned, so 0xC3 comes after 'Z'. The comparison
    // ends at a NUL even when n is larger.
    const Case cases[] = {
        {"Node", "nODE", 4, 0},    {"abc", "abd", 3, -1}, {"abd", "abc", 3, 1},
        {"abcX", "ABCY", 3, 0},    {"ab", "abc", 5, -1},  {"abc", "ab", 5, 1},
        {"ab", "ab", 100, 0},      {"a_", "az", 2, 1},    // '_' sorts above the upper-case 'Z'
        {"\xc3", "z", 1, 1},       {"", "", 0, 0},        {"x", "y", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strncmpi_ut(c.a, c.b, c.n), c.want) << c.a << " vs " << c.b << " n " << c.n;
}

TEST(StringsTest, PrefixSuffixAndSearchQueries) {
    EXPECT_TRUE(isprefix_ut("No", "Node"));
    EXPECT_FALSE(isprefix_ut("no", "Node"));
    EXPECT_TRUE(isprefixi_ut("no", "Node"));
    EXPECT_FALSE(isprefixi_ut("Nodes", "Node"));
    EXPECT_TRUE(isprefix_ut("", "x"));
    EXPECT_TRUE(issuffix_ut(".dne", "net.dne"));
    EXPECT_FALSE(issuffix_ut(".DNE", "net.dne"));
    EXPECT_FALSE(issuffix_ut("long.dne", ".dne"));
    EXPECT_TRUE(issuffix_ut("", "x"));

    const char* text = "The Quick Brown fox";
    // Only the text is folded to lower case, and the result points into the original, so its
    // spelling is kept.
    EXPECT_EQ(findlower_ut(text, "quick"), text + 4);
    EXPECT_EQ(findlower_ut(text, "fox"), text + 16);
    EXPECT_EQ(findlower_ut(text, ""), text);
    EXPECT_EQ(findlower_ut(text, "foxes"), nullptr);
    EXPECT_EQ(findlower_ut(text, "Quick"), nullptr);  // the pattern is taken as it is

    EXPECT_STREQ(skiptospace_ut("ab\tcd"), "\tcd");
    // Without a space the result is the terminator, not null, so it can be read without a check.
    EXPECT_STREQ(skiptospace_ut("abcd"), "");
}

TEST(StringsTest, CharacterQueries) {
    EXPECT_TRUE(strshorter_ut("abc", 4));
    EXPECT_FALSE(strshorter_ut("abc", 3));
    EXPECT_EQ(countchar_ut("a,b,,c", ','), 3);
    EXPECT_EQ(countchar_ut("", ','), 0);
    EXPECT_TRUE(hasanyof_ut("name(1)", "()"));
    EXPECT_FALSE(hasanyof_ut("name", "()"));
    EXPECT_FALSE(hasanyof_ut("name", ""));
    EXPECT_FALSE(hasunprintable_ut("plain text ~"));
    EXPECT_TRUE(hasunprintable_ut("tab\there"));
    EXPECT_TRUE(hasunprintable_ut("caf\xc3\xa9"));
    EXPECT_TRUE(isblankstr_ut(""));
    EXPECT_TRUE(isblankstr_ut(" \t\r\n\v\f"));
    EXPECT_FALSE(isblankstr_ut("  x "));
    EXPECT_FALSE(isblankstr_ut("\xa0"));  // no-break space is not white space in "C"

    Owned set(newcharset_ut("a\xff;"));
    // The set is a table of 256 flags indexed by byte value, not a text. The loop reads all of it,
    // so a wrong size has to stop the test here.
    ASSERT_EQ(strsize_ut(set.s), 256u);
    for (int c = 0; c < 256; ++c) {
        bool member = c == 'a' || c == 0xff || c == ';';
        EXPECT_EQ(set.s[c], member ? 1 : 0) << c;
    }
}

TEST(StringsTest, TrailingNumberAndBaseLength) {
    struct Case {
        const char* name;
        int64_t number;
        size_t baselen;
    };
    // The base length counts what precedes the digits, and leading zeros go with the number:
    // "a007" gives 7 and a base of 1. No digits give -1, and a number too large stops at
    // INT64_MAX.
    const Case cases[] = {
        {"Node12", 12, 4},
        {"Node", -1, 4},
        {"12", 12, 0},
        {"a007", 7, 1},
        {"", -1, 0},
        {"x99999999999999999999999", INT64_MAX, 1},
    };
    for (const Case& c : cases) {
        // An unlikely starting value shows that the length is written even when the name has no
        // number.
        size_t baselen = 999;
        EXPECT_EQ(trailingnum_ut(c.name, &baselen), c.number) << c.name;
        EXPECT_EQ(baselen, c.baselen) << c.name;
    }
}

TEST(StringsTest, NextLetterCycles) {
    // 'z' and 'Z' wrap within their own case. The characters tested above 'Z' that are not small
    // letters restart at 'A', while '0' simply steps to '1'.
    const std::pair<char, char> cases[] = {
        {'b', 'c'}, {'z', 'a'}, {'Z', 'A'}, {'A', 'B'}, {'Y', 'Z'},
        {'[', 'A'}, {'~', 'A'}, {'0', '1'}, {'\xe9', 'A'},
    };
    for (auto [from, want] : cases) EXPECT_EQ(nextletter_ut(from), want) << from;
}

// ---- Interned names ----

TEST(StringsTest, InterningKeepsOneCopyOfEachText) {
    // The call takes over the string: it is either kept in the table or freed as a duplicate, so
    // the caller must go on with the returned pointer alone.
    char* first = internstr_ut(newstr_ut("author"));
    char* second = internstr_ut(newstr_ut("author"));  // freed by the call
    EXPECT_EQ(first, second);
    EXPECT_NE(internstr_ut(newstr_ut("Author")), first);
    EXPECT_EQ(internstr_ut(newstr_ut("")), nullptr);
    EXPECT_EQ(internstr_ut(nullptr), nullptr);

    // Well past the table's growth step, every text still has one kept copy.
    std::vector<char*> kept;
    for (int i = 0; i < 100; ++i) kept.push_back(internstr_ut(newstr_ut(std::to_string(i).c_str())));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(internstr_ut(newstr_ut(std::to_string(i).c_str())), kept[i]);
        // Reading the text through the old pointer shows that growth of the table did not move the
        // strings.
        EXPECT_STREQ(kept[i], std::to_string(i).c_str());
    }
    EXPECT_EQ(internstr_ut(newstr_ut("author")), first);

    // Ends the life of first, second and all of kept; the table itself can be used again at once.
    freeinternedstrs_ut();
    char* again = internstr_ut(newstr_ut("after"));
    EXPECT_STREQ(again, "after");
    freeinternedstrs_ut();
}

TEST(StringsTest, NextNameSkipsTakenNames) {
    struct Case {
        const char* name;
        std::vector<const char*> taken;
        const char* want;
    };
    // Counting starts after the name's own number, or at 1 without one, and case matters, so "x3"
    // does not block "X3". The long base is cut to 19 characters, which makes 20 with the digit.
    // The last row starts from INT64_MAX and still gets a number one higher instead of wrapping to
    // a negative.
    const Case cases[] = {
        {"Node12", {"Node13"}, "Node14"},
        {"X", {}, "X1"},
        {"X", {"X2", "X1", "x3"}, "X3"},
        // each search begins where the last candidate was found, and wraps
        {"A", {"A3", "A4", "A1", "A2"}, "A5"},
        {"Node", {"Node1", nullptr, ""}, "Node2"},
        {"A_very_long_base_name_indeed7", {}, "A_very_long_base_na8"},
        {"x99999999999999999999999", {}, "x9223372036854775808"},
    };
    for (const Case& c : cases) {
        std::vector<char*> taken;
        // The cast only suits the parameter type. The list may hold null entries and may be empty,
        // in which case the count is 0.
        for (const char* t : c.taken) taken.push_back(const_cast<char*>(t));
        Owned next(nextname_ut(c.name, taken.data(), static_cast<int>(taken.size())));
        EXPECT_STREQ(next.s, c.want) << c.name;
    }
}

}  // namespace
