// Token operations on both parser kinds over the same bytes: words, punctuation, raw text
// up to a stop, quoted strings and escapes, new strings, and the skipping of text,
// structures and statements, ending at the end of input.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Basic/Parser.h"
#include "support/ParserReading.h"

namespace {

// Reads words, punctuation, strings and structures from short texts and checks both what comes
// back and how far the reader went. Several calls in a row usually work on one parser, so an
// expectation depends on what the calls before it consumed; the next token read is often the proof
// that a cut or skipped token was passed whole. Strings and buffers that the parser allocates
// belong to the caller and are released with freemem_ut.
class ParserTokens : public ParserKindTest {
  protected:
    // The new string as text ("<null>" for none), freed.
    std::string NewString(parser& p) {
        char* s = p.getnewstring();
        // No string and an empty string are different answers, so they must not both turn into "".
        if (!s) return "<null>";
        std::string out = s;
        freemem_ut(s);
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Kinds, ParserTokens, ::testing::Values(ParserKind::Mem, ParserKind::File),
                         ParserKindName);

TEST_P(ParserTokens, WordsAreCutButConsumedWhole) {
    parser& p = Open("abcdefghijkl next(x", control);
    char word[11];
    // The limit leaves out the closing NUL, hence 11 bytes for 10 characters. The letters "kl" are
    // dropped but consumed, or the next word would be "kl" instead of "next".
    EXPECT_EQ(p.getword(word, 10), 10);
    EXPECT_STREQ(word, "abcdefghij");
    // The delimiter is returned and consumed, so the next word starts at 'x'.
    EXPECT_EQ(p.getworddelim(word, 10), '(');
    EXPECT_STREQ(word, "next");
    EXPECT_EQ(p.getword(word, 10), 1);
    EXPECT_TRUE(p.atend());
}

TEST_P(ParserTokens, WordsEndAtPunctuationAndKeepCommentStarts) {
    parser& p = Open("a/b*c,\"quoted word\" d", control);
    char word[41];
    EXPECT_EQ(p.getpunct(), 0);  // a word follows: nothing consumed
    p.getword(word, 40);
    EXPECT_STREQ(word, "a/b*c");
    EXPECT_EQ(p.getpunct(), ',');
    p.getword(word, 40);
    EXPECT_STREQ(word, "quoted word");
    char small[5];
    p.getword(small, 4);
    EXPECT_STREQ(small, "d");
}

TEST_P(ParserTokens, QuotedWordKeepsAtMostMaxchars) {
    parser& p = Open("\"abcdefgh\" z", control);
    char word[5];
    EXPECT_EQ(p.getword(word, 4), 4);
    EXPECT_STREQ(word, "abcd");
    EXPECT_EQ(p.nextchar(), 'z');
}

TEST_P(ParserTokens, ReadUptoKeepsWhiteSpaceAndConsumesTheStop) {
    parser& p = Open("a b,c)", control);
    char* buf = nullptr;
    size_t capacity = 0;
    int64_t count = -1;
    EXPECT_EQ(p.readupto(",)", &buf, &capacity, &count, true), ',');
    EXPECT_STREQ(buf, "a b");
    EXPECT_EQ(count, 3);
    // The stop before was consumed but not counted, so this read starts at 'c' and counts 1.
    EXPECT_EQ(p.readupto(",)", nullptr, nullptr, &count, false), ')');  // counted only
    EXPECT_EQ(count, 1);
    // Running into the end is no stop character, so the end value comes back; the buffer is reused
    // and cut to "", not left with the old "a b".
    EXPECT_EQ(p.readupto(",)", &buf, &capacity, &count, true), p.endchar());
    EXPECT_STREQ(buf, "");
    freemem_ut(buf);

    char* empty = nullptr;
    size_t none = 0;
    EXPECT_EQ(p.readupto(";", &empty, &none, nullptr, true), p.endchar());
    ASSERT_NE(empty, nullptr);  // nothing read into no buffer: a new empty string
    EXPECT_STREQ(empty, "");
    freemem_ut(empty);
}

TEST_P(ParserTokens, ReadUptoCutsOrGrows) {
    std::string longtext(1500, 'x');
    parser& p = Open("abcdefgh;" + longtext + ";", control);
    char fixed[4];
    // The buffer lies on the stack, so it must not be reallocated: with false as the last argument
    // the text is cut to three characters and a NUL, while the count still gives all 8.
    char* buf = fixed;
    size_t capacity = sizeof fixed;
    int64_t count = 0;
    EXPECT_EQ(p.readupto(";", &buf, &capacity, &count, false), ';');
    EXPECT_STREQ(fixed, "abc");
    EXPECT_EQ(count, 8);
    char* grown = nullptr;
    size_t growncap = 0;
    EXPECT_EQ(p.readupto(";", &grown, &growncap, &count, true), ';');
    EXPECT_EQ(std::string(grown), longtext);
    // 1500 characters and a NUL do not fit into 512 bytes; one growth step, doubling and adding
    // 512, gives 1536, which is enough.
    EXPECT_EQ(growncap, 2 * 512 + 512u);  // 512, then 1536
    freemem_ut(grown);
}

TEST_P(ParserTokens, QuotedStringCutToCapacityIsConsumedWhole) {
    // getquoted starts behind the opening quote, so the text has only the closing one. The result,
    // 10, is the full length and not the 3 characters stored.
    parser& p = Open("abcdefghij\" next", control);
    char fixed[4];
    char* buf = fixed;
    size_t capacity = sizeof fixed;
    EXPECT_EQ(p.getquoted(&buf, &capacity, false), 10);
    EXPECT_STREQ(fixed, "abc");
    EXPECT_EQ(NewString(p), "next");
}

TEST_P(ParserTokens, Escapes) {
    // Two hex digits give a byte: \41 is 'A' and \FF is byte 255, but the small \ff is a form feed
    // and an 'f'. In \4x the second character is no hex digit, so only the backslash goes. \|
    // yields nothing, and a backslash before a line end removes that line end and the blanks that
    // follow.
    struct Case {
        const char* quoted;  // after the opening quote
        std::string text;
    } cases[] = {
        {"a\\nb\\tc\\rd\\ve\\ff\\bg\"", "a\nb\tc\rd\ve\ff\bg"},
        {"\\FF\\4x\\41\\a\\|\\\"\\\\\"", "\xFF" "4xAa\"\\"},
        {"line one \\\n      continued\"", "line one continued"},
        {"\\00ff\"", "ff"},  // the escape of NUL stands for nothing
        {"\xE9t\xE9\"", "\xE9t\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        parser& p = Open(c.quoted, control);
        char* buf = nullptr;
        size_t capacity = 0;
        p.getquoted(&buf, &capacity, true);
        EXPECT_EQ(std::string(buf), c.text);
        freemem_ut(buf);
        EXPECT_TRUE(p.atend());
    }
}

TEST_P(ParserTokens, UnterminatedQuoteIsPositionedAtItsStart) {
    parser& p = Open("x \"abc", control);
    EXPECT_EQ(p.nextchar(), 'x');
    EXPECT_EQ(NewString(p), "abc");
    ASSERT_EQ(ReportNumbers(), std::vector<int32_t>{ByKind(-4100, -4101)});
    // 'x' is at 0 and the quote at 2, so the report points to 3, just behind the quote, while the
    // reader has gone on to the end at 6.
    EXPECT_EQ(Reports()[0]->posn, 3);
    EXPECT_EQ(std::string(Reports()[0]->text).rfind("unterminated quote (\")", 0), 0u);
    EXPECT_EQ(p.getrawchar(), p.endchar());
    EXPECT_EQ(p.getposn(), 6);
}

TEST_P(ParserTokens, NewStrings) {
    parser& p = Open("  word) \"\" \"a b\",c", control);
    EXPECT_EQ(NewString(p), "word");
    EXPECT_EQ(NewString(p), "<null>");  // before ')': nothing, and ')' stays
    EXPECT_EQ(p.getpunct(), ')');
    EXPECT_EQ(NewString(p), "");  // an empty quoted string is a new empty string
    EXPECT_EQ(NewString(p), "a b");
    EXPECT_EQ(p.getpunct(), ',');
    EXPECT_EQ(NewString(p), "c");
    EXPECT_EQ(NewString(p), "<null>");
}

TEST_P(ParserTokens, NewStringEndingInWhiteSpace) {
    // A fileparser takes the white space that ends the word; a memparser leaves it.
    parser& p = Open("abc def", control);
    EXPECT_EQ(NewString(p), "abc");
    // Code meant for both kinds can't rely on the raw character or the position right behind a
    // word.
    EXPECT_EQ(p.getposn(), IsFile() ? 4 : 3);
}

TEST_P(ParserTokens, HugeNewStringLeavesNoHugeScratch) {
    std::string huge(60000, 'h');
    parser& p = Open(huge + " small", control);
    EXPECT_EQ(NewString(p), huge);
    // The scratch buffer is given up after a string this long, and its capacity goes to 0 with it;
    // the small word that follows gets a new buffer, which is kept.
    EXPECT_EQ(p.scratch, nullptr);
    EXPECT_EQ(p.scratchcap, 0u);
    EXPECT_EQ(NewString(p), "small");
    EXPECT_NE(p.scratch, nullptr);
}

TEST_P(ParserTokens, ScratchThatCannotGrowGivesError) {
    parser& p = Open("word", control);
    // Only requests of exactly 512 bytes fail, which hits the scratch buffer's first allocation
    // and leaves other sizes, such as that of the "error" string, alone.
    memsystemfails_ut = [](size_t size) { return size == 512; };
    char* s = p.getnewstring();
    memsystemfails_ut = nullptr;
    // Null would mean that no word was there, so a failure returns an allocated string instead,
    // which the caller frees as usual.
    EXPECT_STREQ(s, "error");
    freemem_ut(s);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    EXPECT_EQ(p.scratchcap, 0u);
    rept* err = lasterror_sy(env);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, ByKind(-4099, -1132));
    EXPECT_NE(std::strstr(err->text, "for reading string"), nullptr);
    abortstate_ut = 0;
}

TEST_P(ParserTokens, SkipPastPassesQuotedStringsAndComments) {
    parser& p = Open("a \"#/ and #\" // #/\n b #x #/ c", control);
    // The matches inside the quoted string and the line comment don't count, and "#x" is only half
    // a match. The search stops behind the last "#/" and returns its first character.
    EXPECT_EQ(p.skippast("#/"), '#');
    EXPECT_EQ(NewString(p), "c");
    EXPECT_EQ(p.skippast(""), 0);
    EXPECT_EQ(p.skippast("#/"), p.endchar());
    EXPECT_TRUE(p.atend());
}

TEST_P(ParserTokens, SkipStructure) {
    parser& p = Open("( a ( \")\" b ) c ) after", control);
    // The inner pair raises and lowers the depth, and the quoted ')' is not counted, so the
    // structure ends at the last ')'.
    EXPECT_EQ(p.skipstructure('(', ')', false), ')');
    EXPECT_EQ(NewString(p), "after");
    EXPECT_TRUE(Reports().empty());

    parser& q = Open("x", control);
    q.skipstructure('{', '}', false);
    ASSERT_EQ(ReportNumbers(), std::vector<int32_t>{-4095});
    EXPECT_EQ(std::string(Reports()[0]->text).rfind("missing structure, should start with {", 0), 0u);
    EXPECT_EQ(NewString(q), "x");  // the character that was no opener stays
}

TEST_P(ParserTokens, UnterminatedStructureEndsAtTheEnd) {
    parser& p = Open("\n( a\n( b ) c", control);
    EXPECT_EQ(p.skipstructure('(', ')', false), p.endchar());
    ASSERT_EQ(ReportNumbers(), std::vector<int32_t>{-4096});
    EXPECT_EQ(Reports()[0]->posn, 2);  // just after the first '('
    EXPECT_EQ(std::string(Reports()[0]->text), "unterminated structure starting with (, on line 2 of file '" + std::string(p.srcname()) + "'");
    EXPECT_TRUE(p.atend());
}

TEST_P(ParserTokens, SkipStatement) {
    parser& p = Open("x = (a, \";\", [b; c], {d; e}); next} y", control);
    // The semicolons in the quotes, brackets and braces all lie inside the '(' pair and are
    // passed. The reader stops in front of the ';' behind it, which the caller has to consume
    // before skipping the next statement.
    p.skipstatement();
    EXPECT_EQ(p.getpunct(), 0);  // ';' is no punctuation of this syntax
    EXPECT_EQ(p.nextchar(), ';');
    p.skipstatement();
    EXPECT_EQ(p.nextchar(), '}');
    p.skipstatement();  // to the end: no ';' or '}' left
    EXPECT_TRUE(p.atend());
    EXPECT_TRUE(Reports().empty());

    parser& q = Open("x = (a, [b", control);
    q.skipstatement();
    EXPECT_TRUE(q.atend());
    EXPECT_EQ(ReportNumbers(), std::vector<int32_t>{-4096});  // only '(' pairs are counted
}

TEST_P(ParserTokens, ReadQuoted) {
    parser& p = Open("  \"raw \\n text\" \"cut here\" \"open", control);
    char buf[32];
    // Unlike getquoted, this call reads the opening quote itself. The backslash and the 'n' stay
    // two characters, which makes 11, and the size passed includes the NUL.
    EXPECT_EQ(p.readquoted(buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "raw \\n text");  // no escapes
    char small[4];
    p.readquoted(small, sizeof small);
    EXPECT_STREQ(small, "cut");
    EXPECT_TRUE(Reports().empty());
    p.readquoted(buf, sizeof buf);
    ASSERT_EQ(ReportNumbers(), std::vector<int32_t>{-4098});
    EXPECT_EQ(Reports()[0]->posn, 28);
    EXPECT_EQ(std::string(buf), "open");
}

TEST_P(ParserTokens, ReadQuotedBeforeAWordThrows) {
    parser& p = Open("word \"x\"", control);
    char buf[8];
    try {
        p.readquoted(buf, sizeof buf);
        ADD_FAILURE() << "nothing thrown";
    } catch (rept* err) {
        EXPECT_EQ(err->number, -4097);
        EXPECT_EQ(err->severity, WARNING_SEV);
    }
}

TEST_P(ParserTokens, NestingInHostileTextEndsWithoutExhaustingTheStack) {
    std::string deep;
    // Comment starts, quotes and backslashes alternate over a million bytes; a reader that called
    // itself for each nesting level could run out of stack here.
    for (int i = 0; i < 200000; ++i) deep += "/#\"\\ ";
    parser& p = Open("a " + deep, control);
    EXPECT_EQ(p.nextchar(), 'a');
    EXPECT_TRUE(p.atend());
    EXPECT_FALSE(Reports().empty());
}

}  // namespace
