// List readers of the parsers, on both parser kinds over the same bytes: bracketed lists by
// their opener, strictness and maximum, element errors thrown after the list is read, the
// fixed-count front ends, word lists by hownull, the list class table, and delimited lists.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Basic/ArrayStrings.h"
#include "Basic/Memory.h"
#include "Basic/Parser.h"
#include "Basic/SpecialVals.h"
#include "support/ParserReading.h"

namespace {

// A maximum well above the length of the lists in these tests, for cases where the maximum should
// play no part.
constexpr int32_t ANY_LENGTH = 1000;

// Fixture for tests that run once for each parser kind. Problems a reader can get past are
// gathered as reports, while others are thrown as a rept*, so tests look at both NumbersSince and
// Thrown. The tests share one table of character classes, which the syntaxes from Syntax point to.
class ParserList : public ParserKindTest {
  protected:
    void SetUp() override {
        ParserKindTest::SetUp();
        classes_ = newcharclass_sy();
        // The double quote is left out, so under this table it isn't punctuation; the control
        // syntax used further down differs in that.
        setcharclass_sy("()[]{}<>,;=", PUNCT_CLASS, classes_);
    }
    void TearDown() override {
        // The parser is closed first, because its syntax may still point to the table freed on the
        // next line.
        Close();
        freemem_ut(classes_);
        ParserKindTest::TearDown();
    }

    // Lists opened by `listopen`, punctuation "()[]{}<>,;=", no comments.
    parsersyntax Syntax(char listopen, int32_t strictness) const {
        // Only the pointer to the table goes into the syntax, so a syntax made here must not be
        // used after TearDown.
        return {classes_, nullptr, 0, 0, strictness, listopen};
    }

    // The report numbers made since `before` reports were there.
    std::vector<int32_t> NumbersSince(size_t before) const {
        std::vector<int32_t> all = ReportNumbers();
        // Reports pile up over a test that opens several parsers. Skipping the first `before` of
        // them leaves those of the latest list.
        return std::vector<int32_t>(all.begin() + static_cast<ptrdiff_t>(before), all.end());
    }

    // What is left unread, leading white space dropped.
    static std::string Rest(parser& p) {
        std::string rest;
        // Peeking skips the leading white space without taking the character behind it, and from
        // there on the raw reads keep everything, blanks included.
        p.peekchar();
        for (int c = p.getrawchar(); c != p.endchar(); c = p.getrawchar()) rest += static_cast<char>(c);
        return rest;
    }

    // A growing integer list read by getlist; the array is freed.
    std::vector<int32_t> IntList(parser& p, int32_t maximum) {
        // A NULL array with room for 0 elements makes getlist allocate one, which then belongs to
        // the caller.
        void* block = nullptr;
        int32_t count = 0;
        int32_t got = p.getlist(&block, 0, &count, maximum, sizeof(int32_t), INT_ELEM);
        // With a count that starts at 0, the returned total and the stored count have to agree.
        EXPECT_EQ(got, count);
        auto* ints = static_cast<int32_t*>(block);
        std::vector<int32_t> out(ints, ints + count);
        freemem_ut(block);
        return out;
    }

    // Strings as texts, "<null>" for NULL entries; the array is freed.
    static std::vector<std::string> Texts(char** strs, int32_t count) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < count; ++i) out.push_back(strs[i] ? strs[i] : "<null>");
        freestrs_ut(strs, count);
        return out;
    }

    // Runs the reader, which must throw a report; returns it.
    template <typename Read> rept* Thrown(Read read) {
        try {
            read();
        } catch (rept* report) {
            // Reports are thrown as pointers, so they are caught as such. An exception of another
            // type is not caught here.
            return report;
        }
        // This marks the test as failed but doesn't stop it, so callers check for NULL before they
        // use the report.
        ADD_FAILURE() << "no report thrown";
        return nullptr;
    }

  private:
    charclass_sy* classes_ = nullptr;
};

// Runs each test over both kinds, so the same text must give the same elements, reports and rest
// from memory and from a file.
INSTANTIATE_TEST_SUITE_P(Kinds, ParserList, ::testing::Values(ParserKind::Mem, ParserKind::File),
                         ParserKindName);

struct BracketCase {
    // The opening bracket, ';' for a list without opener that a ';' ends, or 0 for a bare list.
    char listopen;
    int32_t strictness;
    int32_t maximum;
    const char* text;
    std::vector<int32_t> values;
    std::vector<int32_t> reports;
    // What must still be unread after the list, without its leading white space.
    const char* rest;
};

TEST_P(ParserList, BracketedListsByOpenerStrictnessAndMaximum) {
    // A missing comma is -1065 at strictness 2 and passes at 1, where a wrong separator such as
    // '=' or ';' is still -1067; at 0 a stray '=' passes as well. In "[1, 2)" the opener is
    // missing and the '[' is illegal besides, which makes two reports. For a bare list with
    // maximum 2, "1, 2, 3" is one too many because of the comma, while in "1 2 3" the 3 is simply
    // left over.
    const BracketCase cases[] = {
        {'(', 2, ANY_LENGTH, "(1, 2, 3) x", {1, 2, 3}, {}, "x"},
        {'(', 2, ANY_LENGTH, "( ) x", {}, {}, "x"},
        {'(', 2, ANY_LENGTH, "(1 2) x", {1, 2}, {-1065}, "x"},
        {'(', 1, ANY_LENGTH, "(1 2) x", {1, 2}, {}, "x"},
        {'(', 2, ANY_LENGTH, "(,5)", {0, 5}, {}, ""},
        {'(', 2, ANY_LENGTH, "(1,,3,)", {1, 0, 3, 0}, {}, ""},
        {'(', 2, ANY_LENGTH, "(=1)", {1}, {-4000}, ""},
        {'(', 0, ANY_LENGTH, "(=1)", {1}, {}, ""},
        {'(', 1, ANY_LENGTH, "(1 = 2; 3)", {1, 2, 3}, {-1067, -1067}, ""},
        {'(', 2, ANY_LENGTH, "1, 2) x", {1, 2}, {-1061}, "x"},
        {'(', 2, ANY_LENGTH, "[1, 2)", {1, 2}, {-1061, -4000}, ""},
        {'(', 2, ANY_LENGTH, "(1, 2", {1, 2}, {-1062}, ""},
        {'(', 2, 2, "(1, 2, 3) x", {1, 2}, {-1063}, "x"},
        {'[', 2, ANY_LENGTH, "[1, 2] x", {1, 2}, {}, "x"},
        {'{', 2, ANY_LENGTH, "{1, 2} x", {1, 2}, {}, "x"},
        {'<', 2, ANY_LENGTH, "<1, 2> x", {1, 2}, {}, "x"},
        {';', 2, ANY_LENGTH, "1, 2; x", {1, 2}, {}, "x"},
        {';', 2, ANY_LENGTH, "; x", {}, {}, "x"},
        {';', 2, ANY_LENGTH, "1, 2", {1, 2}, {-1062}, ""},
        {0, 2, ANY_LENGTH, "1, 2, 3", {1, 2, 3}, {}, ""},
        {0, 2, ANY_LENGTH, "1, 2,", {1, 2, 0}, {}, ""},
        {0, 2, 2, "1, 2; x", {1, 2}, {}, "; x"},
        {0, 2, 2, "1, 2) x", {1, 2}, {}, ") x"},
        {0, 2, 2, "1, 2, 3", {1, 2}, {-1063}, "3"},
        {0, 2, 2, "1 2 3", {1, 2}, {-1065}, "3"},
    };
    for (const BracketCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.listopen) + " " + c.text);
        parsersyntax syntax = Syntax(c.listopen, c.strictness);
        // Taken before the parser is opened, so that only this case's reports are compared.
        size_t before = Reports().size();
        parser& p = Open(c.text, syntax);
        EXPECT_EQ(IntList(p, c.maximum), c.values);
        EXPECT_EQ(NumbersSince(before), c.reports);
        // Comes last, since it reads the parser to its end.
        EXPECT_EQ(Rest(p), c.rest);
    }
}

TEST_P(ParserList, CharacterNoReaderTakesEndsTheListInsteadOfLooping) {
    charclass_sy* table = newcharclass_sy();
    setcharclass_sy("(),", PUNCT_CLASS, table);
    // An 'x' of this class is neither punctuation nor part of a word, so no element reader can
    // move past it.
    setcharclass_sy("x", END_CLASS, table);
    parsersyntax syntax{table, nullptr, 0, 0, 2, '('};
    parser& p = Open("(1 x 2)", syntax);
    // After the 1 the reader looks for a comma and finds the 'x', which gives -1065. It can't take
    // the 'x' as an element either, so it gives up on the list with -1062, and the 2 is not read.
    EXPECT_EQ(IntList(p, ANY_LENGTH), (std::vector<int32_t>{1}));
    EXPECT_EQ(ReportNumbers(), (std::vector<int32_t>{-1065, -1062}));
    // The parser goes before the table its syntax points to, as in TearDown.
    Close();
    freemem_ut(table);
}

TEST_P(ParserList, ProblemsCarryTheParsersPositionAndContext) {
    parsersyntax syntax = Syntax('(', 2);
    parser& p = Open("\n  (1,\n2\n3", syntax, "levels.txt");
    // These three fields supply the "field `levels` of node 'A'" part of the messages.
    p.what = "node";
    p.objname = "A";
    p.fieldname = "levels";
    EXPECT_EQ(IntList(p, ANY_LENGTH), (std::vector<int32_t>{1, 2, 3}));
    std::vector<rept*> made = Reports();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->number, -1065);
    EXPECT_EQ(made[0]->severity, ERROR_SEV);
    EXPECT_EQ(made[1]->number, -1062);
    EXPECT_EQ(made[1]->posn, 3);  // the list's start, at its opener
    const std::string text = made[1]->text;
    // Searching backwards from position 0 can only match at the start, so this tests how the text
    // begins.
    EXPECT_EQ(text.rfind("missing close parenthesis to match opening paranthesis, while reading field "
                         "`levels` of node 'A', on line 2 of file '",
                         0),
              0u)
        << text;
    // The end of the name is checked by itself, because the two parser kinds may put different
    // paths before it. The 11 characters are "levels.txt" and the quote.
    EXPECT_EQ(text.substr(text.size() - 11), "levels.txt'");
    EXPECT_EQ(p.worst, made[0]);  // the first of two errors
}

TEST_P(ParserList, ElementErrorIsThrownAfterTheListIsRead) {
    parsersyntax syntax = Syntax('(', 2);
    parser& p = Open("(abc, 2, 3y) x", syntax);
    // Declared outside the lambda so that the array can still be reached after the throw.
    void* block = nullptr;
    int32_t count = 0;
    rept* err = Thrown([&] { p.getlist(&block, 0, &count, ANY_LENGTH, sizeof(int32_t), INT_ELEM); });
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, -4031);
    // The position is given as an ordinal, counted from the opener.
    EXPECT_EQ(std::string(err->text).rfind("list's first element 'abc' is not a valid integer number", 0), 0u)
        << err->text;
    // The whole list was read and its elements handed to the caller.
    EXPECT_EQ(count, 3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<int32_t*>(block)[1], 2);
    // The throw doesn't release the array. Once the list has been read, it is the caller's to
    // free.
    freemem_ut(block);
    EXPECT_EQ(Rest(p), "x");
    // Every bad element is reported by its position; the first is the one thrown.
    std::vector<rept*> made = Reports();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(std::string(made[1]->text).rfind("list's third element '3y'", 0), 0u) << made[1]->text;
}

TEST_P(ParserList, FloatsConvertSpecialWordsToTheirFloatMarkers) {
    parsersyntax syntax = Syntax('(', 2);
    // Special words are accepted with the '@' or without it, as "imposs" shows.
    parser& p = Open("(1.5, @undef, -INFINITY, *, imposs)", syntax);
    float floats[5] = {};
    EXPECT_EQ(p.getfloatarray(floats, 5), 5);
    const float expected[] = {1.5f, UNDEF_FLT, NEG_INFINITY_FLT, EVERY_FLT, IMPOSS_FLT};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(floats[i], expected[i]) << i;

    // A growing float list stores an empty element as the undefined marker.
    parser& q = Open("(, 2)", syntax);
    void* block = nullptr;
    int32_t count = 0;
    EXPECT_EQ(q.getlist(&block, 0, &count, ANY_LENGTH, sizeof(float), FLOAT_ELEM), 2);
    EXPECT_EQ(static_cast<float*>(block)[0], UNDEF_FLT);
    EXPECT_EQ(static_cast<float*>(block)[1], 2.0f);
    freemem_ut(block);
}

TEST_P(ParserList, FloatBeyondTheFloatRangeIsAnElementError) {
    parsersyntax syntax = Syntax('(', 2);
    // 1e39 is an ordinary double but larger than the largest float, about 3.4e38. It is a valid
    // number, so it gets -4030, not the -4031 given above for a word that is no number.
    parser& p = Open("(1, 1e39)", syntax);
    float floats[2] = {};
    rept* err = Thrown([&] { p.getfloatarray(floats, 2); });
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, -4030);
    EXPECT_EQ(std::string(err->text).rfind("list's second element number 1e+39 out of range", 0), 0u)
        << err->text;
    EXPECT_EQ(floats[0], 1.0f);
    // The bad element's slot is set to the undefined marker, while the good one before it keeps
    // its value.
    EXPECT_EQ(floats[1], UNDEF_FLT);
}

TEST_P(ParserList, FixedCountFrontEnds) {
    parsersyntax syntax = Syntax('(', 2);
    int32_t three[3] = {7, 8, 9};
    parser& p = Open("(1, 2)", syntax);
    // Too few elements is thrown, whereas too many, further down, only adds a report and lets the
    // reader return.
    rept* err = Thrown([&] { p.getintarray(three, 3); });
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, -1064);
    EXPECT_EQ(std::string(err->text).rfind("list has too few elements (has 2, should have 3)", 0), 0u)
        << err->text;

    // An empty element leaves a fixed array's slot as it was.
    int32_t kept[3] = {7, 8, 9};
    parser& q = Open("(1,,3)", syntax);
    // The empty element counts as one of the three, so nothing is thrown for too few.
    EXPECT_EQ(q.getintarray(kept, 3), 3);
    EXPECT_EQ(std::vector<int32_t>(kept, kept + 3), (std::vector<int32_t>{1, 8, 3}));

    // Too many is a warning: the pair is read, the third element dropped.
    int32_t pair[2] = {};
    // Taken this late so that the report thrown for the first list isn't counted.
    size_t before = Reports().size();
    parser& r = Open("(4, 5, 6) x", syntax);
    EXPECT_EQ(r.getintpair(pair), 2);
    EXPECT_EQ(pair[0], 4);
    EXPECT_EQ(pair[1], 5);
    EXPECT_EQ(NumbersSince(before), (std::vector<int32_t>{-1063}));
    EXPECT_EQ(Rest(r), "x");
}

TEST_P(ParserList, GrowingArrayKeepsTheCallersElements) {
    parsersyntax syntax = Syntax('(', 2);
    parser& p = Open("(3, 4)", syntax);
    // The array comes from newmem_ut because getlist may have to resize it, which it could not do
    // with an array on the stack.
    auto* ints = static_cast<int32_t*>(newmem_ut(2 * sizeof(int32_t)));
    ints[0] = 1;
    ints[1] = 2;
    void* block = ints;
    int32_t count = 2;
    // The count on entry says where to append, and the return value is the new total of 4, not the
    // 2 elements just read.
    EXPECT_EQ(p.getlist(&block, 2, &count, ANY_LENGTH, sizeof(int32_t), INT_ELEM), 4);
    // Growing may have moved the array, so the old pointer must not be used again.
    ints = static_cast<int32_t*>(block);
    EXPECT_EQ(std::vector<int32_t>(ints, ints + 4), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(blocksize_ut(block), 4 * sizeof(int32_t));  // shrunk to the count
    freemem_ut(block);
}

TEST_P(ParserList, CountBeyondTheArrayIsAnInternalError) {
    ExpectInternalErrors(1);
    parsersyntax syntax = Syntax('(', 2);
    parser& p = Open("(1)", syntax);
    int32_t ints[2] = {};
    void* block = ints;
    // Claims five elements in an array with room for two. Starting to store at index 5 would write
    // outside of ints.
    int32_t count = 5;
    int32_t got = p.getlist(&block, 2, &count, 2, sizeof(int32_t), INT_ELEM);
    // Only the bounds are checked: whatever the reader returns, it must not claim more than the
    // array can hold.
    EXPECT_LE(got, 2);
    EXPECT_LE(count, 2);
}

struct WordListCase {
    const char* text;
    int32_t hownull;
    std::vector<std::string> words;  // empty with thrown set
    bool thrown;
};

TEST_P(ParserList, WordListsByHowNull) {
    // An entry with nothing between the commas becomes NULL under 1 and "" under 2, while a quoted
    // "" stays "" under 1 and becomes NULL under 3. Negative values throw for an empty entry and
    // for a list without entries. With no empty entry, as in "(a, b)" under -3, they change
    // nothing.
    const WordListCase cases[] = {
        {"(a, , b)", 1, {"a", "<null>", "b"}, false},
        {"(a, , b)", 2, {"a", "", "b"}, false},
        {"(a, \"\", b)", 1, {"a", "", "b"}, false},
        {"(a, \"\", b)", 3, {"a", "<null>", "b"}, false},
        {"(a, , b)", -2, {}, true},
        {"(a, \"\", b)", -1, {}, true},
        {"()", -1, {}, true},
        {"()", 1, {}, false},
        {"(a, b)", -3, {"a", "b"}, false},
    };
    parsersyntax syntax = Syntax('(', 2);
    for (const WordListCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.hownull));
        parser& p = Open(c.text, syntax);
        int32_t count = -1;
        if (c.thrown) {
            rept* err = Thrown([&] { p.getwordlist(&count, c.hownull); });
            ASSERT_NE(err, nullptr);
            EXPECT_EQ(err->number, -1066);
            EXPECT_EQ(std::string(err->text).rfind("list should not contain empty string", 0), 0u);
            // The count is back at 0 after the throw, so the caller has no strings to free.
            EXPECT_EQ(count, 0);
        } else {
            char** strs = p.getwordlist(&count, c.hownull);
            EXPECT_EQ(Texts(strs, count), c.words);
        }
    }
}

TEST_P(ParserList, WordListHowNullOutOfRangeIsAnInternalError) {
    ExpectInternalErrors(1);
    parsersyntax syntax = Syntax('(', 2);
    parser& p = Open("(a)", syntax);
    int32_t count = -1;
    // A bad hownull returns NULL with a count of 0 and doesn't throw, unlike an empty string in
    // the list.
    EXPECT_EQ(p.getwordlist(&count, 4), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_P(ParserList, QuotedStringsAreElementsWhereTheQuoteIsPunctuation) {
    // The control file's syntax makes the double quote punctuation, so that it ends words.
    parser& p = Open("(\"a, b\", c\"d\" \"e\")", control);
    size_t before = Reports().size();
    int32_t count = 0;
    char** strs = p.getwordlist(&count, 1);
    EXPECT_EQ(Texts(strs, count), (std::vector<std::string>{"a, b", "c", "d", "e"}));
    EXPECT_EQ(NumbersSince(before), (std::vector<int32_t>{-1065, -1065}));
}

TEST_P(ParserList, ListClassesAreInUseOnlyWhileTheListIsRead) {
    // The Hugin syntax reads '=' and ';' as punctuation, its lists only "(),".
    parser& p = Open("(a=b, c;d) = x", hugin);
    // Kept to show that the reader, which uses other classes during the list, leaves the syntax
    // with its own table.
    const charclass_sy* classes = hugin.classes;
    int32_t count = 0;
    char** strs = p.getwordlist(&count, 1);
    // Inside the list '=' and ';' are ordinary letters, so "a=b" and "c;d" are single words.
    EXPECT_EQ(Texts(strs, count), (std::vector<std::string>{"a=b", "c;d"}));
    EXPECT_EQ(p.syntax, &hugin);
    EXPECT_EQ(hugin.classes, classes);
    // Once the list is over, '=' is punctuation again, as the Hugin syntax has it.
    EXPECT_EQ(p.getpunct(), '=');
}

TEST_P(ParserList, AbortStopsTheListAndThrowsAtTheNextReport) {
    parsersyntax syntax = Syntax('(', 2);
    parser& p = Open("(a, b)", syntax);
    // Set before reading starts, so the list ends with no elements. With hownull -1 an empty list
    // calls for a report, and at that point the abort is thrown in its place.
    abortstate_ut = USER_ABORT;
    int32_t count = -1;
    rept* err = Thrown([&] { p.getwordlist(&count, -1); });
    // Compares pointers: what is thrown is the shared abort report, not a new one about the empty
    // list.
    EXPECT_EQ(err, aborted_sy);
    EXPECT_EQ(count, 0);
    // Reset here so that neither TearDown nor the next test runs as aborted.
    abortstate_ut = 0;
}

// ---- Delimited lists ----

TEST_P(ParserList, DelimitedWordsEndAtTheOtherStops) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
        const char* rest;
    };
    // The ',' separates and the ';' ends the list, and the ';' is consumed, leaving just "c". A
    // gap between commas is a NULL entry, but a final comma adds none, unlike in a bare list.
    // Under this syntax parentheses and inner blanks are part of the word.
    const Case cases[] = {
        {"a,b;c", {"a", "b"}, "c"},
        {"a, b ,c", {"a", "b ", "c"}, ""},  // white space kept, except before an element
        {"a,,b", {"a", "<null>", "b"}, ""},
        {"a,", {"a"}, ""},
        {"  ", {}, ""},
        {"(x y),z", {"(x y)", "z"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        parser& p = Open(c.text, plain);
        int32_t count = -1;
        char** strs = p.getdelimwords(",;", &count);
        EXPECT_EQ(Texts(strs, count), c.words);
        EXPECT_EQ(Rest(p), c.rest);
    }
}

TEST_P(ParserList, DelimitedNumbersCountAndElementErrors) {
    parser& p = Open("1,2,3", plain);
    void* block = nullptr;
    int32_t count = 0;
    size_t before = Reports().size();
    // The maximum of 2 drops the third number with a report and no throw, and the two already read
    // are returned.
    EXPECT_EQ(p.getdelimlist(&block, 0, &count, 2, ",", sizeof(int32_t), INT_ELEM), 2);
    EXPECT_EQ(NumbersSince(before), (std::vector<int32_t>{-4106}));
    EXPECT_EQ(static_cast<int32_t*>(block)[1], 2);
    freemem_ut(block);

    parser& q = Open("1.5,,bad,@undef", plain);
    // The first array has been freed, so its address must not be handed to the next list.
    block = nullptr;
    rept* err = Thrown([&] { q.getdelimlist(&block, 0, &count, ANY_LENGTH, ",", sizeof(float), FLOAT_ELEM); });
    ASSERT_NE(err, nullptr);
    // The empty second element counts, which makes 'bad' the third.
    EXPECT_EQ(std::string(err->text).rfind("list's third element 'bad' is not a valid number", 0), 0u)
        << err->text;
    // As with bracketed lists, the throw comes after the whole list was read, so the element
    // behind the bad one is there too.
    ASSERT_EQ(count, 4);
    const float* floats = static_cast<float*>(block);
    EXPECT_EQ(floats[0], 1.5f);
    EXPECT_EQ(floats[1], UNDEF_FLT);
    EXPECT_EQ(floats[3], UNDEF_FLT);
    freemem_ut(block);
}

}  // namespace
