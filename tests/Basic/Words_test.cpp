/*
 * Reads words, punctuation, quoted strings and bracketed structures from string and file channels,
 * and checks both what is returned and where reading stands afterwards. The readers share global
 * state: inchan_sy is the current channel, punctchars_sy decides where words end, and
 * abortstate_ut holds the recorded error. Tests that change such a global put it back, and an
 * error is cleared before the next one is provoked. The last part prints random strings through an
 * output channel and reads them back, so writer and reader are held to the same escapes.
 */
#include "Basic/Words.h"

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/OutChan.h"
#include "Basic/ParseErr.h"
#include "Basic/Strings.h"
#include "support/StringChannel.h"
#include "support/TempDir.h"

namespace {

// Holds the input for one test at a time. The string kept is a member so that the pointer given to
// a string channel stays valid after Open returns.
class WordsTest : public StringChannelFixture {
  protected:
    // Opens a channel of either kind over the text.
    void Open(const std::string& text, bool fromfile) {
        // The old channel must be closed before kept is assigned, since the assignment may free
        // the characters that channel was opened on. It also lets a test call Open again without
        // closing first.
        closeinchan_sy(&inchan_sy);
        if (fromfile) {
            std::string path = dir.file("words.txt");
            WriteWholeFile(path, text);
            ASSERT_NE(openinchan_sy(path.c_str(), "rb", FROM_FILE), nullptr);
        } else {
            kept = text;
            ASSERT_NE(openinchan_sy(kept.c_str(), nullptr, FROM_STRING), nullptr);
        }
    }

    std::string Word(int32_t maxchars = 100) {
        // An unquoted word may fill all maxchars characters, so the terminating NUL needs one
        // more.
        std::vector<char> buf(static_cast<size_t>(maxchars) + 1);
        parseword_sy(buf.data(), maxchars);
        return buf.data();
    }

    // The rest of a quoted string (its opening quote read) through a growing buffer.
    std::string Quoted() {
        // Starting with no buffer and capacity 0 makes the reader allocate its own, which is freed
        // here. The text "<null>" keeps a missing buffer apart from an empty string.
        char* buf = nullptr;
        size_t capacity = 0;
        parsequoted_sy(&buf, &capacity);
        std::string text = buf ? buf : "<null>";
        freemem_ut(buf);
        return text;
    }

    bool Reported(int32_t number) const {
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            if (env->rootgroup->members[i]->number == number) return true;
        return false;
    }

    TempDir dir;
    std::string kept;
};

// False means a string channel and true a file channel; the value also serves as an array index
// below.
const bool BOTH_KINDS[] = {false, true};

// ---- Words and punctuation ----

TEST_F(WordsTest, WordsStopAtPunctuationAndWhiteSpace) {
    for (bool fromfile : BOTH_KINDS) {
        SCOPED_TRACE(fromfile ? "file" : "string");
        std::string fifty(50, 'w');
        Open(" /* c */ " + fifty + " next,after(x)\"quoted word\"a/b", fromfile);
        // The ten characters beyond the limit are consumed and dropped, since the next word read
        // is "next".
        EXPECT_EQ(Word(40), fifty.substr(0, 40));
        EXPECT_EQ(Word(), "next");
        EXPECT_EQ(parsepunct_sy(), ',');
        EXPECT_EQ(Word(), "after");
        EXPECT_EQ(parsepunct_sy(), '(');
        EXPECT_EQ(Word(), "x");
        EXPECT_EQ(Word(), "");  // punctuation ends an empty word and stays unread
        EXPECT_EQ(parsepunct_sy(), ')');
        EXPECT_EQ(parsepunct_sy(), '"');  // a quote is punctuation to parsepunct_sy
        // The quote goes back so that Word sees it and takes the two words as one quoted word.
        ungetchar_sy('"');
        EXPECT_EQ(Word(), "quoted word");
        EXPECT_EQ(Word(), "a");
        EXPECT_EQ(parsepunct_sy(), '/');
        EXPECT_EQ(parsepunct_sy(), 0);  // a word follows: left unread
        EXPECT_EQ(Word(), "b");
        EXPECT_EQ(parsepunct_sy(), 0);
        EXPECT_EQ(Word(), "");
        EXPECT_EQ(abortstate_ut, 0);
        closeinchan_sy(&inchan_sy);
    }
}

TEST_F(WordsTest, PunctuationSetDecidesWhereWordsEnd) {
    Open("a/b-1.5,c", false);
    // The set is global and must be restored for later tests. With listpunct_sy the characters
    // '/', '-' and '.' no longer end a word, while the comma still does.
    char* saved = punctchars_sy;
    punctchars_sy = listpunct_sy;
    EXPECT_EQ(Word(), "a/b-1.5");
    EXPECT_EQ(parsepunct_sy(), ',');
    punctchars_sy = saved;
}

TEST_F(WordsTest, LongQuotedWordIsCutAndConsumedWhole) {
    Open("\"" + std::string(60, 'q') + "\" after", false);
    // For a quoted word the limit of 40 includes the NUL, so 39 characters fit, one fewer than for
    // an unquoted word. The rest is consumed up to the closing quote.
    EXPECT_EQ(Word(40), std::string(39, 'q'));
    EXPECT_EQ(Word(), "after");
}

TEST_F(WordsTest, WordDelimiterIsTheFollowingPunctuation) {
    Open("name = value; last", false);
    char buf[20];
    // The delimiter is consumed along with the word, so the next call starts at "value". At the
    // end of the text the result is 0, but the word is still delivered.
    EXPECT_EQ(parseworddelim_sy(buf, 19), '=');
    EXPECT_STREQ(buf, "name");
    EXPECT_EQ(parseworddelim_sy(buf, 19), ';');
    EXPECT_STREQ(buf, "value");
    EXPECT_EQ(parseworddelim_sy(buf, 19), 0);
    EXPECT_STREQ(buf, "last");
}

// ---- Quoted strings ----

struct QuotedCase {
    const char* text;  // after the opening quote
    std::string expected;
};

// A hex escape needs a first digit from 0-9 or A-F, while the second may be lower case: \Ff is one
// byte, but \e9 is just the text e9. This leaves \f and \b free for form feed and backspace. A
// backslash before anything without a meaning is dropped, as in \4x. After a backslash at a line
// end, leading white space is skipped, and \| marks where the text resumes, so blanks behind it
// are kept.
const QuotedCase QUOTED_CASES[] = {
    {"plain\" rest", "plain"},
    {"\\FF\"", "\xFF"},
    {"\\Ff\"", "\xFF"},
    {"\\4x\"", "4x"},
    {"\\a\\e9\\E9\"", "ae9\xE9"},
    {"\\n\\r\\t\\v\\f\\b\"", "\n\r\t\v\f\b"},
    {"\\\"\\\\\"", "\"\\"},
    {"\\01\\1B\\7F\"", "\x01\x1B\x7F"},
    {"\\\xE9\"", "\xE9"},
    {"one \\\n     two\"", "one two"},
    {"one\\\r\n\t\\|  two\"", "one  two"},
    // A continuation passes comments too; the joiner keeps a '/' that follows it.
    {"a\\\n  // note\n  /* more */ \\|/b\"", "a/b"},
    {"\"", ""},
};

TEST_F(WordsTest, QuotedStringsDecodeEscapesAndContinuations) {
    for (bool fromfile : BOTH_KINDS) {
        for (const QuotedCase& c : QUOTED_CASES) {
            SCOPED_TRACE(std::string(c.text) + (fromfile ? " (file)" : " (string)"));
            Open(c.text, fromfile);
            EXPECT_EQ(Quoted(), c.expected);
            EXPECT_EQ(abortstate_ut, 0);
            closeinchan_sy(&inchan_sy);
        }
    }
}

TEST_F(WordsTest, QuotedBufferGrowsOrCuts) {
    std::string long_text(2000, 'z');
    Open(long_text + "\"tail", false);
    // The buffer must come from newmem_ut because the reader replaces it with larger ones as it
    // grows.
    char* buf = static_cast<char*>(newmem_ut(4));
    size_t capacity = 4;
    parsequoted_sy(&buf, &capacity);
    EXPECT_EQ(std::string(buf), long_text);
    // From 4 the capacity goes to 524 and then to 2084; the text needs 2001 bytes with its NUL, so
    // one growth is not enough.
    EXPECT_EQ(capacity, 3 * (3 * 4 + 512) + 512);  // grown twice by 3 x capacity + 512
    freemem_ut(buf);
    EXPECT_EQ(Word(), "tail");
    closeinchan_sy(&inchan_sy);

    Open("abcdef\" next", false);
    char fixed[4];
    char* fixedptr = fixed;
    capacity = sizeof fixed;
    // Growth must be off here, since the buffer is a local array that cannot be reallocated. Its 4
    // bytes hold "abc" and the NUL, and the rest is read and dropped so that "next" follows.
    parseincr_sy = false;
    parsequoted_sy(&fixedptr, &capacity);
    parseincr_sy = true;
    EXPECT_STREQ(fixed, "abc");
    EXPECT_EQ(capacity, sizeof fixed);
    EXPECT_EQ(Word(), "next");
    closeinchan_sy(&inchan_sy);

    Open("\" after", false);
    EXPECT_EQ(Quoted(), "");  // no buffer and an empty string: a new empty string
    Open("skipped\" after", false);
    // Without a buffer the string is passed over and nothing is stored.
    parsequoted_sy(nullptr, nullptr);
    EXPECT_EQ(Word(), "after");
}

TEST_F(WordsTest, UnterminatedQuoteRecordsItsStart) {
    // The quote is left open in two ways: by a bare line end, and by the text ending right after a
    // backslash.
    for (const char* text : {"x \"abc\ndef", "x \"abc\\"}) {
        SCOPED_TRACE(text);
        // The error of the first round would otherwise still be set in the second.
        clearparseerr_sy();
        Open(text, true);
        EXPECT_EQ(nextchar_sy(), 'x');
        EXPECT_EQ(nextchar_sy(), '"');
        std::string got = Quoted();
        EXPECT_EQ(got.substr(0, 3), "abc");
        EXPECT_EQ(abortstate_ut, PE_UNTERMINATED_QUOTE);
        // The opening quote is the third character, so 3 is the number of characters read once it
        // has been taken; the place where the text broke off is not what is recorded.
        EXPECT_EQ(parseerrposn_sy(), 3);
        closeinchan_sy(&inchan_sy);
    }
}

TEST_F(WordsTest, QuotedGrowthFailureGivesError) {
    Open(std::string(600, 'm') + "\" next", true);
    // From capacity 0 the first growth asks for 3 x 0 + 512 bytes. Failing that one size leaves
    // other requests working, so "error" can still be delivered in allocated memory. The hook is
    // removed again before the checks.
    memsystemfails_ut = [](size_t size) { return size == 512; };  // the first growth
    std::string got = Quoted();
    memsystemfails_ut = nullptr;
    EXPECT_EQ(got, "error");
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    EXPECT_TRUE(Reported(-1136));
}

// ---- New strings ----

TEST_F(WordsTest, NewStringsAreWordsOrQuotedTexts) {
    for (bool fromfile : BOTH_KINDS) {
        SCOPED_TRACE(fromfile ? "file" : "string");
        Open("first \"two words\" \"\" ,last", fromfile);
        // The caller owns each string and must free it. An empty quoted string gives an empty
        // string, whereas null means there was no token, either because punctuation comes next,
        // which stays unread, or because the text has ended.
        char* s = parsenewstring_sy();
        EXPECT_STREQ(s, "first");
        freemem_ut(s);
        s = parsenewstring_sy();
        EXPECT_STREQ(s, "two words");
        freemem_ut(s);
        s = parsenewstring_sy();
        EXPECT_STREQ(s, "");
        freemem_ut(s);
        EXPECT_EQ(parsenewstring_sy(), nullptr);  // before punctuation
        EXPECT_EQ(parsepunct_sy(), ',');
        s = parsenewstring_sy();
        EXPECT_STREQ(s, "last");
        freemem_ut(s);
        EXPECT_EQ(parsenewstring_sy(), nullptr);  // at the end
        closeinchan_sy(&inchan_sy);
    }
}

// The reader collects tokens in a scratch buffer shared between calls. A buffer grown for a huge
// token is let go after the call, while one of ordinary size, 1024 bytes here, is kept for the
// next.
TEST_F(WordsTest, HugeTokenDoesNotKeepAHugeScratchBuffer) {
    std::string huge(60000, 'h');
    Open(huge + " small", false);
    char* s = parsenewstring_sy();
    EXPECT_EQ(std::string(s), huge);
    freemem_ut(s);
    EXPECT_EQ(parsescratch_sy->buf, nullptr);
    EXPECT_EQ(parsescratch_sy->capacity, 0u);
    s = parsenewstring_sy();
    EXPECT_STREQ(s, "small");
    freemem_ut(s);
    EXPECT_EQ(parsescratch_sy->capacity, 1024u);
}

TEST_F(WordsTest, NewStringMemoryFailureGivesError) {
    Open(std::string(3000, 'k'), false);
    // The scratch buffer starts at 1024 bytes and its next size is 3072, which 3000 characters
    // need. After the failure the capacity must be back at 0, so that no later call counts on
    // memory that is not there.
    memsystemfails_ut = [](size_t size) { return size == 3072; };  // the second growth
    char* s = parsenewstring_sy();
    memsystemfails_ut = nullptr;
    EXPECT_STREQ(s, "error");
    freemem_ut(s);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    EXPECT_TRUE(Reported(-1134));
    EXPECT_EQ(parsescratch_sy->capacity, 0u);
}

// ---- Structures, statements, skipping past ----

TEST_F(WordsTest, SkipStatementStopsAtItsOwnEnd) {
    // Three semicolons come before the one that ends the statement: one in quotes, one in square
    // brackets and one in braces. The quoted brace must not count as a closing one either. The
    // final semicolon is left unread for the caller.
    Open("a (b, \";\", [c; d]) {e; f} \"}\" ; next", false);
    skipstatement_sy();
    EXPECT_EQ(nextchar_sy(), ';');
    EXPECT_EQ(Word(), "next");
    closeinchan_sy(&inchan_sy);

    // A closing brace with no opening one belongs to the enclosing block, so it ends the statement
    // and stays unread as well.
    Open("x = 1 } rest", false);
    skipstatement_sy();
    EXPECT_EQ(nextchar_sy(), '}');
}

TEST_F(WordsTest, SkipStructureCountsNestedPairsAndPassesQuotes) {
    Open(" ( a (b) \")\" /* ) */ c ) tail", false);
    // The depth goes to 1 at the first parenthesis, to 2 and back at (b), and to 0 at the last.
    // The ones in quotes and in the comment are not counted, and the closing one is consumed.
    EXPECT_EQ(skipstructure_sy('(', ')', false), ')');
    EXPECT_EQ(Word(), "tail");
    EXPECT_EQ(abortstate_ut, 0);
}

TEST_F(WordsTest, MissingAndUnterminatedStructuresAreRecorded) {
    Open("line one\n  (a, (b)\n  more\n", true);
    // Two words are read first so that the structure is the next thing in the text.
    Word();
    Word();
    EXPECT_EQ(skipstructure_sy('(', ')', false), -1);
    EXPECT_EQ(abortstate_ut, PE_UNTERMINATED_STRUCTURE);
    EXPECT_EQ(recordedparseerr_sy().character, '(');
    int64_t posn = parseerrposn_sy();
    EXPECT_EQ(inlinenum_sy(&posn), 2);
    closeinchan_sy(&inchan_sy);

    // Cleared so that the error checked next can only come from the second text.
    clearparseerr_sy();
    Open("[x]", false);
    // When another character stands where the structure should begin, that character is returned,
    // while the error records the one that was wanted.
    EXPECT_EQ(skipstructure_sy('(', ')', false), '[');
    EXPECT_EQ(abortstate_ut, PE_MISSING_STRUCTURE);
    EXPECT_EQ(recordedparseerr_sy().character, '(');
}

// A file channel takes plain words and blanks straight from its read-ahead; a string
// channel reads a character at a time. Over text several read-ahead blocks long, with
// words and blanks across the blocks' ends, comments, quotes, punctuation and words longer
// than the buffer, every read gives the same result and leaves the same position on both.
TEST_F(WordsTest, FileAndStringChannelsReadTheSameTokensAndPositions) {
    std::mt19937 rng(62);
    const char* const pieces[] = {"0.25", "1e-7", "node_3", ",", "(", ")", ";", "=", " ", "\t", "\r\n",
                                  "   ", "// line\n", "/* block */", "/# nest #/", "\"two words\"", "a/b",
                                  "@imposs", "{", "}", "x"};
    std::string text;
    while (text.size() < 200000) {
        // A pick one past the last piece stands for a run of 1 to 60 letters, which can exceed the
        // limits of 1 to 40 passed to Word below.
        const size_t pick = rng() % (std::size(pieces) + 1);
        text += pick < std::size(pieces) ? pieces[pick] : std::string(1 + rng() % 60, 'w');
    }
    std::vector<std::string> results[2];
    std::vector<inposn_sy> positions[2];
    for (bool fromfile : BOTH_KINDS) {
        Open(text, fromfile);
        char* saved = punctchars_sy;
        // This set leaves out '/', '-' and '.', so "a/b", "1e-7" and "0.25" are read as whole
        // words.
        char* netpunct = newcharset_ut("(){}=,;:|\"");
        punctchars_sy = netpunct;
        // Seeded anew for each channel, so both go through the same sequence of reads and their
        // results can be compared one by one.
        std::mt19937 ops(7);
        for (int step = 0; step < 60000 && !atinend_sy(); ++step) {
            std::string got;
            switch (ops() % 4) {
                case 0: got = Word(static_cast<int32_t>(1 + ops() % 40)); break;
                case 1: got = std::to_string(nextchar_sy()); break;
                case 2: skipspace_sy(); got = std::to_string(peekchar_sy()); break;
                default: got = Word(); break;
            }
            results[fromfile].push_back(got);
            // The position is recorded after every read, since a reader could return the right
            // text and still stop at the wrong place.
            positions[fromfile].push_back(getinposn_sy(nullptr));
        }
        // The global must stop pointing at the set before the set is freed.
        punctchars_sy = saved;
        freemem_ut(netpunct);
        closeinchan_sy(&inchan_sy);
    }
    ASSERT_GT(positions[1].back(), 150000);  // the reads went well past the first blocks
    // Equal sizes are required first, because the loop indexes both lists by the length of one.
    ASSERT_EQ(results[0].size(), results[1].size());
    for (size_t i = 0; i < results[0].size(); ++i) {
        ASSERT_EQ(results[1][i], results[0][i]) << "read " << i;
        ASSERT_EQ(positions[1][i], positions[0][i]) << "read " << i;
    }
}

TEST_F(WordsTest, SkipPastFindsTheStringAfterFalseStarts) {
    for (bool fromfile : BOTH_KINDS) {
        SCOPED_TRACE(fromfile ? "file" : "string");
        Open("ab \"abc\" /* abc */ aab abx abc tail", fromfile);
        // The quoted and the commented "abc" are passed over, and "aab" and "abx" fail after a
        // partial match. The result is the first character of the string found, and reading goes
        // on right behind it.
        EXPECT_EQ(skippast_sy("abc"), 'a');
        EXPECT_EQ(Word(), "tail");
        EXPECT_EQ(skippast_sy("abc"), -1);
        // An empty string gives 0 even here, where the failed search before it has used up the
        // text.
        EXPECT_EQ(skippast_sy(""), 0);
        closeinchan_sy(&inchan_sy);
    }
}

// ---- Scan twins ----

TEST_F(WordsTest, ScanReadersWorkOnTheStringCursor) {
    // These readers move scancur_sy through the text instead of using the current channel, so each
    // check depends on what the calls before it consumed. It is set to null at the end, so that no
    // later test goes on from this text.
    scancur_sy = "  alpha+ \"b c\" <=-3 ** x>=.5 ( -";
    char buf[10];
    EXPECT_EQ(scanword_sy(buf, 9), 5);
    EXPECT_STREQ(buf, "alpha");
    EXPECT_EQ(scanpunct_sy(), '+');
    scanword_sy(buf, 9);
    EXPECT_STREQ(buf, "b c");
    EXPECT_EQ(scanoperator_sy(buf, 9), 2);  // "<=" and the '-' of "-3" stays
    EXPECT_STREQ(buf, "<=");
    EXPECT_EQ(scanpunct_sy(), '-');
    scanword_sy(buf, 9);
    EXPECT_STREQ(buf, "3");
    EXPECT_EQ(scanoperator_sy(buf, 9), 2);
    EXPECT_STREQ(buf, "**");
    scanword_sy(buf, 9);
    EXPECT_STREQ(buf, "x");
    scanoperator_sy(buf, 9);
    EXPECT_STREQ(buf, ">=");
    // The dot is not an operator character, so it ends ">=" and is read as punctuation, with "5"
    // left as the next word.
    EXPECT_EQ(scanpunct_sy(), '.');
    scanword_sy(buf, 9);
    EXPECT_STREQ(buf, "5");
    EXPECT_EQ(scanoperator_sy(buf, 9), 0);  // '(' is not an operator character
    EXPECT_EQ(scanpunct_sy(), '(');
    EXPECT_EQ(scanoperator_sy(buf, 9), 1);  // a lone '-' stays an operator
    EXPECT_TRUE(scanatend_sy());
    scancur_sy = nullptr;
}

// ---- Hostile text ----

TEST_F(WordsTest, DeeplyNestedCommentsAndQuotesEndWithoutCrashing) {
    // Each level is a nestable comment holding a quoted string that continues over a line
    // into the next level.
    std::string text = "a ";
    // The quotes and comments open inside one another 20000 deep, so a reader that recursed
    // without a limit could exhaust the stack. The check asks just for the end of the text and
    // some recorded error, which is negative, and not for a particular one.
    for (int i = 0; i < 20000; ++i)
        text += "/# \"\\\n ";
    Open(text, false);
    EXPECT_EQ(nextchar_sy(), 'a');
    EXPECT_EQ(nextchar_sy(), -1);
    EXPECT_LT(abortstate_ut, 0);

    clearparseerr_sy();
    std::string nested;
    // With nothing but openers, the text must come out as a single unterminated comment, however
    // deep it goes.
    for (int i = 0; i < 100000; ++i)
        nested += "/#";
    Open(nested, false);
    EXPECT_EQ(nextchar_sy(), -1);
    EXPECT_EQ(abortstate_ut, PE_UNTERMINATED_NEST_COMMENT);
}

// ---- Round trip with the quoted-string writer ----

// Random text rich in what the writer escapes or wraps: every byte 1..255, runs of white
// space, quotes, backslashes, line ends and comment openers.
std::string RandomQuotedText(std::mt19937& rng) {
    static const char* const PIECES[] = {" ",  "   ", "\t \t", "\n", "\r\n", "\r", "\"",
                                         "\\", "//", "/*",  "/#",   "#/", "*/",   "word",
                                         "\\|", "\\\n", " //", " /*", "  /#"};
    std::string text;
    size_t length = rng() % 160;
    while (text.size() < length) {
        // One draw in three adds a single byte. Zero is left out because it would end the C string
        // handed to the writer.
        if (rng() % 3 == 0)
            text += static_cast<char>(1 + rng() % 255);
        else
            text += PIECES[rng() % (sizeof PIECES / sizeof PIECES[0])];
    }
    return text;
}

// Printing is set up after the base fixture, which provides env, and shut down before it. The
// indent is global and is reset so that it does not reach later tests.
class QuotedRoundTripTest : public WordsTest {
  protected:
    void SetUp() override {
        WordsTest::SetUp();
        initprint_sy(true, env);
    }
    void TearDown() override {
        indent_sy = "";
        initprint_sy(false, env);
        WordsTest::TearDown();
    }
};

TEST_F(QuotedRoundTripTest, PrintedStringsReadBackByteForByte) {
    std::mt19937 rng(1119);
    // The indents are made of white space alone, which the reader skips after a continuation, so a
    // broken line must read back without them.
    const char* const INDENTS[] = {"", "  ", "\t  "};
    for (int round = 0; round < 300; ++round) {
        std::string text = RandomQuotedText(rng);
        for (int width : {0, 10, 40, 80}) {
            indent_sy = INDENTS[rng() % 3];
            // The printing calls name no channel and write to the current one, so the old one is
            // remembered and put back. Closing hands over the collected text, which is freed once
            // both kinds of channel have read it.
            outchanrec_sy* saved = outchan_sy;
            outchanrec_sy* chan = openoutchan_sy(TO_GROWSTRING);
            ASSERT_NE(chan, nullptr);
            printquoted_sy(text.c_str(), width);
            // The extra word shows that reading stops exactly at the closing quote, neither before
            // it nor beyond it.
            outstr_sy(" end");
            char* written = nullptr;
            closeoutchan_sy(&chan, &written);
            outchan_sy = saved;
            ASSERT_NE(written, nullptr);
            for (bool fromfile : BOTH_KINDS) {
                SCOPED_TRACE(::testing::Message() << "width " << width << " indent '" << indent_sy
                                                  << "' " << (fromfile ? "file" : "string")
                                                  << "\nwritten: " << written);
                Open(written, fromfile);
                // The opening quote is taken here because Quoted expects it to have been read
                // already.
                ASSERT_EQ(nextchar_sy(), '"');
                ASSERT_EQ(Quoted(), text);
                ASSERT_EQ(Word(), "end");
                ASSERT_EQ(abortstate_ut, 0);
                closeinchan_sy(&inchan_sy);
            }
            freemem_ut(written);
        }
    }
}

} // namespace
