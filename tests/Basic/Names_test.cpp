// Legal and distinct names, the list writers and joined texts: the name rules as tables,
// buffers that are never overrun, and special values written as words that read back.

#include "Basic/Names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Basic/Coord.h"
#include "Basic/Memory.h"
#include "Basic/Numbers.h"
#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "support/EnvFixture.h"

namespace {

// Sets up the print module around each test and gives the tests `written`, which captures what a
// printer sends to the output channel. Tests of functions that return or fill text call them
// directly instead; those returning allocated text hand it to `Owned` or free it by hand.
class NamesTest : public EnvFixture {
  protected:
    // The base goes first here and last in TearDown, so the print setup starts and ends while the
    // base environment is up.
    void SetUp() override {
        EnvFixture::SetUp();
        initprint_sy(true, env);
    }
    void TearDown() override {
        initprint_sy(false, env);
        EnvFixture::TearDown();
    }

    // The text that `write` sends to the output channel.
    template <typename Write> std::string written(Write write) {
        // The printers take no channel argument, so opening this growing string channel before
        // `write` runs is what routes their output here.
        outchanrec_sy* chan = openoutchan_sy(TO_GROWSTRING);
        EXPECT_NE(chan, nullptr);
        write();
        char* text = nullptr;
        // Closing hands over the collected text as an allocated string, which this helper must
        // free after copying it.
        closeoutchan_sy(&chan, &text);
        // The current channel is put back to the initial one so that later output does not go to
        // the channel just closed.
        outchan_sy = initialchan_sy;
        // A missing text becomes a visible word, since building a std::string from a null pointer
        // is undefined behaviour.
        std::string result = text ? text : "<null>";
        freemem_ut(text);
        return result;
    }
};

// Owned strings that free themselves.
struct Owned {
    // Takes ownership of a string allocated by the tested code. Copying is deleted because two
    // owners would free the same text twice.
    explicit Owned(char* s) : text(s) {}
    ~Owned() { freemem_ut(text); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    char* text;
};

// ---- Names ----

TEST_F(NamesTest, LegalNameReplacesCutsAndStartsWithALetter) {
    struct Case {
        const char* in;
        const char* out;
    };
    // An illegal first character is replaced rather than prefixed: the 2 of "2nd try" becomes N,
    // giving "Nnd_try". Operators turn into letters (<= to LE, > to G), each byte of the two-byte
    // accented letter becomes its own underscore, and 40 characters are cut to 30.
    const Case cases[] = {
        {"a<=b", "aLEb"},
        {"2nd try", "Nnd_try"},
        {"x>y", "xGy"},
        {"_under", "Nunder"},
        {"caf\xC3\xA9", "caf__"},
        {"abcdefghijabcdefghijabcdefghijabcdefghij", "abcdefghijabcdefghijabcdefghij"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        // The function takes a writable char*, so the literal is copied first; 64 bytes hold the
        // longest input, 40 characters, and its terminator.
        std::strcpy(buffer, c.in);
        EXPECT_STREQ(legalname_sy(buffer), c.out) << c.in;
    }
}

TEST_F(NamesTest, LegalNameOfNothingIsRefused) {
    // One internal error is announced for the empty text and one for the null pointer; both calls
    // still return the usable word "error".
    ExpectInternalErrors(2);
    char empty[1] = "";
    EXPECT_STREQ(legalname_sy(empty), "error");
    EXPECT_STREQ(legalname_sy(nullptr), "error");
}

TEST_F(NamesTest, LegalNamePrefixPutsTheLetterInFront) {
    struct Case {
        const char* in;
        char letter;
        const char* out;
    };
    // Unlike legalname_sy, the letter is added in front, so "2nd" keeps its 2. It is added only if
    // the converted text does not begin with a letter: "=x" becomes "Ex" and needs none, while "#"
    // becomes "_" and then "s_". The 30-character limit includes the prefix, so of 30 digits only
    // 29 remain after the s.
    const Case cases[] = {
        {"2nd", 'N', "N2nd"},
        {"", 'N', "N"},
        {"ok", 'N', "ok"},
        {"=x", 's', "Ex"},
        {"#", 's', "s_"},
        {"123456789012345678901234567890", 's', "s12345678901234567890123456789"},
    };
    for (const Case& c : cases) {
        Owned name(legalnameprefix_sy(c.in, c.letter));
        EXPECT_STREQ(name.text, c.out) << c.in;
    }
}

TEST_F(NamesTest, UniqueLegalNameCountsPastTakenNames) {
    // Both x and x0 are taken, so a new x has to count on to x1. An empty text gets a number even
    // when nothing is taken: N0 first, then N1 once N0 is in use.
    char x[] = "x", x0[] = "x0", n0[] = "N0";
    char* taken[] = {x, x0, n0};
    struct Case {
        const char* in;
        char* const* names;
        int n;
        const char* out;
    };
    const Case cases[] = {
        {"x", taken, 3, "x1"},
        {"y", taken, 3, "y"},
        {"", taken, 0, "N0"},
        {"", taken, 3, "N1"},
    };
    for (const Case& c : cases) {
        Owned name(uniquelegalname_sy(c.in, c.names, c.n));
        EXPECT_STREQ(name.text, c.out) << c.in;
    }
}

TEST_F(NamesTest, UniqueLegalNameOfATakenLongNameKeepsTwentyCharacters) {
    // Twenty-five characters are within the 30 allowed, so the name itself is legal and only the
    // collision shortens it. The stem is cut to 20 before the number is added, giving 21
    // characters in all.
    std::string long25(25, 'q');
    char* taken[] = {long25.data()};
    Owned name(uniquelegalname_sy(long25.c_str(), taken, 1));
    EXPECT_EQ(std::string(name.text), std::string(20, 'q') + "0");
}

TEST_F(NamesTest, LegalNamesAreDistinctAndOwned) {
    char a[] = "a b", b[] = "a_b", c[] = "", d[] = "9";
    std::string longname(40, 'z');
    // An empty text and a null pointer are both nameless and get N0 and N1 in turn. The long name
    // appears twice: the first keeps 30 characters, the second becomes 20 characters plus a 0.
    char* strings[] = {a, b, c, nullptr, d, longname.data(), longname.data()};
    char** names = legalnames_sy(strings, 7);
    ASSERT_NE(names, nullptr);
    // The names are copied before anything is freed. Each name and the array holding them are
    // separate allocations, and the array goes last because the loop still reads its pointers.
    std::vector<std::string> got(names, names + 7);
    for (int i = 0; i < 7; ++i)
        freemem_ut(names[i]);
    freemem_ut(names);
    std::string z30(30, 'z');
    EXPECT_EQ(got, (std::vector<std::string>{"a_b", "a_b0", "N0", "N1", "N9", z30,
                                             std::string(20, 'z') + "0"}));
    // A null list gives a null result even though the count is 3.
    EXPECT_EQ(legalnames_sy(nullptr, 3), nullptr);
}

// A whole list is named as if each name were made by uniquelegalname_sy against those
// before it, also where numbered names collide with given ones and many names are equal.
TEST_F(NamesTest, LegalNamesOfAListAreThoseMadeOneByOne) {
    // The second x is numbered x0, so the x0 given right after it is already taken; N0 and N9
    // likewise meet names made from the empty text and from 9.
    std::vector<std::string> texts = {"x", "x", "x0", "x", "", "N0", "", "x1", "9", "N9"};
    // Adds 133 empty texts, 34 long names of 25 characters and 33 copies of "same name", so that
    // counting has to run far past the first free numbers.
    for (int i = 0; i < 200; ++i)
        texts.push_back(i % 3 ? "" : (i % 2 ? "same name" : std::string(25, 'w')));
    // The pointers are collected only after `texts` is complete, because growing the vector can
    // move its strings and leave earlier pointers dangling.
    std::vector<char*> strings;
    for (std::string& t : texts)
        strings.push_back(t.data());
    int n = static_cast<int>(strings.size());
    char** names = legalnames_sy(strings.data(), n);
    ASSERT_NE(names, nullptr);
    std::vector<char*> onebyone;
    for (int i = 0; i < n; ++i) {
        // The call finishes before its result is appended, so name i is checked against exactly
        // the i names before it.
        onebyone.push_back(uniquelegalname_sy(strings[i], onebyone.data(), i));
        EXPECT_STREQ(names[i], onebyone.back()) << i;
    }
    for (int i = 0; i < n; ++i) {
        freemem_ut(names[i]);
        freemem_ut(onebyone[i]);
    }
    freemem_ut(names);
}

// ---- Lists ----

TEST_F(NamesTest, WordLists) {
    // A lone empty or null word is written as a pair of quotes, since plain "()" stands for a list
    // with no words. Among other words it is simply left blank between the commas, as in "(a, ,
    // b)".
    char a[] = "a", b[] = "b", empty[] = "";
    char* one[] = {empty};
    char* three[] = {a, empty, b};
    char* withnull[] = {a, nullptr, b};
    char* lonenull[] = {nullptr};
    EXPECT_EQ(written([&] { printwordlist_sy(one, 1); }), "(\"\")");
    EXPECT_EQ(written([&] { printwordlist_sy(lonenull, 1); }), "(\"\")");
    EXPECT_EQ(written([&] { printwordlist_sy(three, 3); }), "(a, , b)");
    EXPECT_EQ(written([&] { printwordlist_sy(withnull, 3); }), "(a, , b)");
    // A null list counts as empty whatever its count says, and so does a real list with count 0.
    EXPECT_EQ(written([&] { printwordlist_sy(nullptr, 2); }), "()");
    EXPECT_EQ(written([&] { printwordlist_sy(three, 0); }), "()");
}

TEST_F(NamesTest, QuotedLists) {
    // Here an empty string and a null pointer differ: the first is written as a pair of quotes,
    // the second as nothing. A lone null still gets quotes, so that it does not look like an empty
    // list. Quotes inside a text are escaped with a backslash.
    char a[] = "say \"hi\"", empty[] = "";
    char* strings[] = {a, empty, nullptr};
    char* lonenull[] = {nullptr};
    EXPECT_EQ(written([&] { printquotedlist_sy(strings, 3, 80); }),
              "(\"say \\\"hi\\\"\", \"\", )");
    EXPECT_EQ(written([&] { printquotedlist_sy(lonenull, 1, 80); }), "(\"\")");
}

TEST_F(NamesTest, RealListsWriteSpecialValuesAsWords) {
    // Between other entries an undefined value is left blank, while the other special values are
    // written as words even when the format is "%g".
    const double reals[] = {1.5, UNDEF_DBL, INFINITY_DBL, NEG_INFINITY_DBL, IMPOSS_DBL,
                            EVERY_DBL, -0.25};
    EXPECT_EQ(written([&] { printreallist_sy(reals, 3, "%g"); }), "(1.5, , INFINITY)");
    EXPECT_EQ(written([&] { printreallist_sy(reals, 7, "%g"); }),
              "(1.5, , INFINITY, -INFINITY, @imposs, *, -0.25)");
}

// ---- Joined texts ----

TEST_F(NamesTest, JoinRealsUsesTheEmptySeparatorNextToUndefined) {
    // The undefined value writes nothing itself, and both separators touching it are the empty
    // one: 1, comma, nothing, comma, 2. With no undefined neighbour the normal "; " is used.
    const double around[] = {1, UNDEF_DBL, 2};
    const double both[] = {1, 2};
    char buffer[64];
    EXPECT_TRUE(joinreals_sy(around, 3, "; ", ",", "%g", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "1,,2");
    EXPECT_TRUE(joinreals_sy(both, 2, "; ", ",", "%g", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "1; 2");
    // With "%f" the first number takes 308 characters (301 digits, the point and 6 decimals), and
    // " INFINITY" adds 9, so 400 bytes are enough. Infinity counts as a defined value and gets the
    // normal separator.
    const double huge[] = {1e300, INFINITY_DBL};
    std::vector<char> big(400);
    EXPECT_TRUE(joinreals_sy(huge, 2, " ", ",", "%f", big.data(), big.size()));
    char want[400];
    std::snprintf(want, sizeof want, "%f INFINITY", 1e300);
    EXPECT_STREQ(big.data(), want);
}

TEST_F(NamesTest, JoinWordsUsesTheEmptySeparatorNextToMissingWords) {
    char a[] = "a", b[] = "b", c[] = "c", empty[] = "";
    // Empty and null words are treated alike, and each has a separator on both sides. Every gap
    // here touches one of them, so the normal separator does not appear until the second call.
    char* words[] = {a, empty, b, nullptr, c};
    char buffer[64];
    EXPECT_TRUE(joinwords_sy(words, 5, ";\n", ",\n", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "a,\n,\nb,\n,\nc");
    char* two[] = {a, b};
    EXPECT_TRUE(joinwords_sy(two, 2, ", ", ",", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "a, b");
}

TEST_F(NamesTest, JoinedTextsStopAtTheirCapacity) {
    char alpha[] = "alpha", beta[] = "beta";
    char* words[] = {alpha, beta};
    const double reals[] = {123.5, 0.25};
    char buffer[16];
    // The fill character shows whether the byte just past the stated capacity was touched.
    std::memset(buffer, '#', sizeof buffer);
    // Eight bytes hold seven characters and the terminator, so "alpha + beta" stops after the plus
    // sign. The false result reports the cut, and the text is still terminated.
    EXPECT_FALSE(joinwords_sy(words, 2, " + ", ",", buffer, 8));
    EXPECT_STREQ(buffer, "alpha +");
    EXPECT_EQ(buffer[8], '#');
    std::memset(buffer, '#', sizeof buffer);
    // "123.5" and its terminator fill the six bytes exactly, leaving no room for even the first
    // character of the separator.
    EXPECT_FALSE(joinreals_sy(reals, 2, "; ", ",", "%g", buffer, 6));
    EXPECT_STREQ(buffer, "123.5");
    EXPECT_EQ(buffer[6], '#');
    // The buffer still holds "123.5" from the call before, so a surviving 1 proves that not even a
    // terminator was written.
    EXPECT_FALSE(joinreals_sy(reals, 2, "; ", ",", "%g", buffer, 0));
    EXPECT_EQ(buffer[0], '1') << "a buffer of no bytes is not written";
}

// ---- Small writers ----

TEST_F(NamesTest, SmallWriters) {
    rect r{1, -2, 30, 40};
    EXPECT_EQ(written([] { printintpair_sy(3, -4); }), "(3, -4)");
    // The caller's format is used as it stands, so the parentheses of printintpair_sy are absent.
    EXPECT_EQ(written([] { printintpairfmt_sy(3, 4, "%d..%d"); }), "3..4");
    EXPECT_EQ(written([&] { printrect_sy(r); }), "(1, -2, 30, 40)");
    EXPECT_EQ(written([] { printbool_sy(false); }), "FALSE");
    EXPECT_EQ(written([] { printbool_sy(true); }), "TRUE");
    EXPECT_EQ(written([] { printreal_sy(0.125, "%g"); }), "0.125");
}

// Every special value, written by each writer, reads back as itself.
TEST_F(NamesTest, SpecialValuesReadBackAsThemselves) {
    const double specials[] = {INFINITY_DBL, NEG_INFINITY_DBL, UNDEF_DBL, IMPOSS_DBL,
                               EVERY_DBL};
    for (double x : specials) {
        // Comparing with == works only because no special value is a NaN, which would differ from
        // itself.
        std::string alone = written([&] { printreal_sy(x, "%g"); });
        EXPECT_EQ(wordtoreal_sy(alone.c_str()), x) << alone;

        std::string list = written([&] { printreallist_sy(&x, 1, "%g"); });
        // The length is checked before the parentheses are stripped, since size() - 2 would wrap
        // round to a huge number for a shorter text.
        ASSERT_GE(list.size(), 2u);
        std::string entry = list.substr(1, list.size() - 2);
        EXPECT_EQ(wordtoreal_sy(entry.c_str()), x) << list;

        char joined[32];
        ASSERT_TRUE(joinreals_sy(&x, 1, ", ", ",", "%g", joined, sizeof joined));
        EXPECT_EQ(wordtoreal_sy(joined), x) << joined;
    }
    EXPECT_EQ(abortstate_ut, 0) << "a word was not read whole";
}

} // namespace
