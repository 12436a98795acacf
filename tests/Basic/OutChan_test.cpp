// Output channels: each kind's limits (a caller's capacity, growth and its failure, files
// that fail or must stay untouched), the console channel, escapes, the length estimate,
// the retrying printer and the quoted-string writer read back by the quoted-string reader.

#include "Basic/OutChan.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Words.h"
#include "support/CommaLocale.h"
#include "support/EnvFixture.h"
#include "support/TempDir.h"

namespace {

// Runs its tests with output started and an empty indent. Opening a channel makes it the current
// one, so the writers take no channel argument; close and grown put the console channel back
// afterwards, which a test that leaves outchan_sy null does not need, since TearDown stops output
// anyway.
class OutChanTest : public EnvFixture {
  protected:
    // The base set-up goes first because initprint_sy is handed env; TearDown undoes the steps in
    // the opposite order.
    void SetUp() override {
        EnvFixture::SetUp();
        initprint_sy(true, env);
        // The indent is a global that outlives a test, and the quoted-string tests change it, so
        // it is reset on both sides.
        indent_sy = "";
    }
    void TearDown() override {
        indent_sy = "";
        initprint_sy(false, env);
        EnvFixture::TearDown();
    }

    // Closes the channel and puts the console channel back.
    int close(outchanrec_sy* chan, char** textout = nullptr) {
        // Passes the address of the parameter, a copy, so whatever the call does to the pointer
        // does not reach the caller. After this helper the caller's chan must not be used again.
        int result = closeoutchan_sy(&chan, textout);
        outchan_sy = initialchan_sy;
        return result;
    }

    // The text a growing channel holds after `write` ran on it.
    template <typename Write> std::string grown(Write write) {
        // The new channel becomes current here, so whatever the callable writes with outprintf_sy
        // or outstr_sy lands in it.
        outchanrec_sy* chan = openoutchan_sy(TO_GROWSTRING);
        EXPECT_NE(chan, nullptr);
        write();
        char* text = nullptr;
        EXPECT_EQ(close(chan, &text), 0);
        // A null text becomes a visible marker, because building a std::string from a null pointer
        // is undefined. An empty text stays "", so the two cases can be told apart.
        std::string result = text ? text : "<null>";
        // Closing hands the block over to the caller, so it is freed here once the text has been
        // copied.
        freemem_ut(text);
        return result;
    }

    int32_t lasterrornumber() {
        // Gives 0 when nothing has been reported; the numbers the tests look for are negative, so
        // the two cannot be confused.
        rept* report = lasterror_sy(env);
        return report ? report->number : 0;
    }

    // GoogleTest builds a new fixture object for each test, so file names may repeat between tests
    // without clashing.
    TempDir dir;
};

// Turns a plain argument list into the va_list that fmtlen_sy takes. The usual variadic promotions
// apply, so a char arrives as an int.
int fmtlen(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int length = fmtlen_sy(fmt, args);
    va_end(args);
    return length;
}

std::string repeated(char ch, size_t n) { return std::string(n, ch); }

// ---- Channel kinds ----

TEST_F(OutChanTest, StartMakesTheConsoleChannelCurrentAndDecidesConsoleOutput) {
    // SetUp has already started output, so it is stopped first. The -1 stands for an undecided
    // setting: the next start turns it into 1, while the 0 set further down survives a restart.
    initprint_sy(false, env);
    env->ConsoleOutput = -1;
    initprint_sy(true, env);
    EXPECT_EQ(env->ConsoleOutput, 1);
    ASSERT_NE(initialchan_sy, nullptr);
    EXPECT_EQ(outchan_sy, initialchan_sy);
    EXPECT_EQ(initialchan_sy->destkind, TO_CONSOLE);

    env->ConsoleOutput = 0;  // a decided word stays
    initprint_sy(false, env);
    initprint_sy(true, env);
    EXPECT_EQ(env->ConsoleOutput, 0);
}

TEST_F(OutChanTest, ConsoleChannelWritesToTheMessagesText) {
    ShowMessages(false);
    // Two different writers feed one message text, and their pieces must join with nothing added
    // between them.
    outprintf_sy("p = %.2f, ", 0.25);
    outstr_sy("done\n");
    EXPECT_EQ(display.messages, "p = 0.25, done\n");
}

TEST_F(OutChanTest, ClosingTheInitialChannelDoesNothing) {
    // Works on a local copy of the pointer, so the check below can tell whether closing cleared or
    // changed it.
    outchanrec_sy* chan = initialchan_sy;
    EXPECT_EQ(closeoutchan_sy(&chan), 0);
    EXPECT_EQ(chan, initialchan_sy);
    // A null channel pointer also counts as a successful close, so clean-up code may close a
    // channel that was never made.
    outchanrec_sy* none = nullptr;
    EXPECT_EQ(closeoutchan_sy(&none), 0);
}

TEST_F(OutChanTest, NullChannelTakesEverythingAndKeepsNothing) {
    outchanrec_sy* chan = openoutchan_sy(TO_NULL);
    ASSERT_NE(chan, nullptr);
    // The result counts characters kept, not characters formatted: "12345" would be 5, but this
    // channel answers 0.
    EXPECT_EQ(outprintf_sy("%d", 12345), 0);
    EXPECT_EQ(outstr_sy("text"), 0);
    EXPECT_EQ(close(chan), 0);
}

TEST_F(OutChanTest, UnknownKindIsAnInternalErrorAndMakesNoChannel) {
    ExpectInternalErrors(1);
    EXPECT_EQ(openoutchan_sy(7), nullptr);
    // After a failed open there is no current channel, rather than the earlier one, so later
    // writes cannot slip into the wrong destination.
    EXPECT_EQ(outchan_sy, nullptr);
}

TEST_F(OutChanTest, WritingWithNoChannelWritesNothing) {
    // Two are expected because both writers complain on their own, and both still return 0 rather
    // than a negative result.
    ExpectInternalErrors(2);
    outchan_sy = nullptr;
    EXPECT_EQ(outprintf_sy("%d", 1), 0);
    EXPECT_EQ(outstr_sy("x"), 0);
}

TEST_F(OutChanTest, StringChannelCutsAtItsCapacityAndKeepsTheNul) {
    char buffer[16];
    // The buffer is twice the capacity handed over. Bytes 8 to 15 act as guards and must still be
    // '#' at the end.
    std::memset(buffer, '#', sizeof buffer);
    outchanrec_sy* chan = openoutchan_sy(TO_STRING, buffer, 8);
    ASSERT_NE(chan, nullptr);
    EXPECT_EQ(outprintf_sy("%s", "abc"), 3);
    // Capacity 8 means 7 characters and the NUL. "abc" takes 3, so 4 of the 5 letters of "defgh"
    // fit, and the "42" after it finds no room and gives 0.
    EXPECT_EQ(outstr_sy("defgh"), 4);
    EXPECT_EQ(outprintf_sy("%d", 42), 0);
    char* text = nullptr;
    // The cut text is still handed out, but as the caller's own buffer, so there is no block to
    // free here.
    EXPECT_EQ(close(chan, &text), EOF) << "a cut text is not reported as whole";
    EXPECT_EQ(text, buffer);
    EXPECT_STREQ(buffer, "abcdefg");
    for (size_t i = 8; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], '#') << "written past the capacity at " << i;
}

TEST_F(OutChanTest, StringChannelThatFitsClosesWhole) {
    char buffer[32];
    outchanrec_sy* chan = openoutchan_sy(TO_STRING, buffer, sizeof buffer);
    outprintf_sy("(%d, %d)", 3, -4);
    char* text = nullptr;
    EXPECT_EQ(close(chan, &text), 0);
    EXPECT_STREQ(text, "(3, -4)");
}

TEST_F(OutChanTest, GrowingChannelGrowsAndHandsOverTheTextCutToSize) {
    std::string text300 = repeated('a', 300);
    outchanrec_sy* chan = openoutchan_sy(TO_GROWSTRING);
    ASSERT_NE(chan, nullptr);
    EXPECT_EQ(chan->buflen, 256u);
    // With 256 bytes to start with, 300 characters force a growth. The new size must be at least
    // the old size plus the length of the new text: 256 + 300 = 556.
    EXPECT_EQ(outstr_sy(text300.c_str()), 300);
    EXPECT_GE(chan->buflen, 556u);
    char* text = nullptr;
    EXPECT_EQ(close(chan, &text), 0);
    ASSERT_NE(text, nullptr);
    // Closing trims the spare room away: 300 characters and the NUL leave a block of 301 bytes.
    EXPECT_EQ(blocksize_ut(text), 301u);
    EXPECT_EQ(text, text300);
    freemem_ut(text);
}

TEST_F(OutChanTest, GrowingChannelTakesTextsLongerThanTheEstimate) {
    char want[800];
    std::snprintf(want, sizeof want, "%f|%.0f|%s", 1e300, -1e300, "end");
    // 1e300 has 301 digits, so %f gives 308 characters and the negative %.0f gives 302; with the
    // bars and "end" that makes 615. The estimate test below counts 30 for a %f, so this text has
    // to be measured again after the first attempt.
    ASSERT_GT(std::strlen(want), 600u);
    EXPECT_EQ(grown([] { outprintf_sy("%f|%.0f|%s", 1e300, -1e300, "end"); }), want);
    // A width given by an argument, which the estimate does not know.
    EXPECT_EQ(grown([] { outprintf_sy("[%*d]", 6, 42); }), "[    42]");
}

TEST_F(OutChanTest, GrowingChannelKeepsEveryPieceInOrder) {
    std::string want;
    std::string got = grown([&] {
        // The result begins "0,seven;1,2," and comes to 2322 characters, so the buffer has to grow
        // on the way. Where i is not a multiple of 7 an empty string is written, which must change
        // nothing.
        for (int i = 0; i < 500; ++i) {
            outprintf_sy("%d,", i);
            outstr_sy(i % 7 ? "" : "seven;");
        }
    });
    for (int i = 0; i < 500; ++i)
        want += std::to_string(i) + "," + (i % 7 ? "" : "seven;");
    EXPECT_EQ(got, want);
}

TEST_F(OutChanTest, FailedGrowthWritesNothingFromThenOn) {
    struct Case {
        const char* what;
        bool formatted;
        int32_t number;
    };
    // The two writers grow the buffer on their own paths and report a failure under different
    // numbers, so both are tried.
    for (const Case& c : {Case{"outprintf_sy", true, -2251}, Case{"outstr_sy", false, -2046}}) {
        SCOPED_TRACE(c.what);
        // The first round leaves the operation failed, and no channel can be opened in that state,
        // so the second round needs it cleared.
        abortstate_ut = 0;
        outchanrec_sy* chan = openoutchan_sy(TO_GROWSTRING);
        ASSERT_NE(chan, nullptr);
        outstr_sy("kept so far");
        // The hook makes requests above 4000 bytes fail. It is set after the opening and the first
        // short write, so the growth for the 5000 characters is what hits it.
        memsystemfails_ut = [](size_t size) { return size > 4000; };
        std::string big = repeated('b', 5000);
        int written = c.formatted ? outprintf_sy("%s", big.c_str()) : outstr_sy(big.c_str());
        // The hook is global, so it is removed before anything else allocates.
        memsystemfails_ut = nullptr;
        EXPECT_EQ(written, -1);
        EXPECT_EQ(lasterrornumber(), c.number);
        // The loss sticks to the channel: "small" would fit in the old buffer, yet it is refused
        // too.
        EXPECT_TRUE(chan->textlost);
        EXPECT_EQ(outstr_sy("small"), -1) << "a later write would leave a hole in the text";
        EXPECT_EQ(outprintf_sy("%d", 1), -1);
        // A value that is not null shows that closing really stores null, instead of leaving the
        // variable as it was.
        char* text = reinterpret_cast<char*>(1);
        EXPECT_EQ(close(chan, &text), EOF);
        EXPECT_EQ(text, nullptr);
    }
}

TEST_F(OutChanTest, GrowingChannelWithoutItsFirstBufferIsNotMade) {
    // The limit equals the starting size of a growing channel's buffer, 256 bytes, so that request
    // is refused.
    memsystemfails_ut = [](size_t size) { return size >= 256; };
    EXPECT_EQ(openoutchan_sy(TO_GROWSTRING), nullptr);
    memsystemfails_ut = nullptr;
    EXPECT_EQ(outchan_sy, nullptr);
    // Failed memory leaves -2 here, while a file that cannot be opened leaves -1, so the two
    // causes stay distinguishable.
    EXPECT_EQ(abortstate_ut, -2);
}

TEST_F(OutChanTest, NoChannelIsMadeWhileTheOperationHasFailed) {
    std::string path = dir.file("existing.txt");
    WriteWholeFile(path, "old contents\n");
    // Sets the failed state by hand. The refusal must come before the file is opened for writing,
    // as that step would empty it.
    abortstate_ut = -1;
    EXPECT_EQ(openoutchan_sy(TO_FILE, path.c_str()), nullptr);
    EXPECT_EQ(outchan_sy, nullptr);
    EXPECT_EQ(ReadWholeFile(path), "old contents\n") << "the file was emptied";
    char buffer[8];
    // The kinds that touch no file are refused as well, even the one that writes to a buffer the
    // caller already owns.
    EXPECT_EQ(openoutchan_sy(TO_GROWSTRING), nullptr);
    EXPECT_EQ(openoutchan_sy(TO_STRING, buffer, sizeof buffer), nullptr);
}

// ---- Files ----

TEST_F(OutChanTest, FileChannelWritesTheTextWithLineFeeds) {
    std::string path = dir.file("out.txt");
    // The old content is longer than the 13 characters written below, so a missing truncation
    // would show as a leftover tail.
    WriteWholeFile(path, "a much longer old content that must go\n");
    outchanrec_sy* chan = openoutchan_sy(TO_FILE, path.c_str());
    ASSERT_NE(chan, nullptr);
    outprintf_sy("x = %g;\n", 0.5);
    outstr_sy("end\n");
    EXPECT_EQ(close(chan), 0);
    EXPECT_EQ(ReadWholeFile(path), "x = 0.5;\nend\n");
}

TEST_F(OutChanTest, FileThatCannotBeOpenedIsReported) {
    // The parent folder does not exist, so creating the file fails whatever the user's permissions
    // are.
    std::string path = dir.file("no/such/folder/out.txt");
    EXPECT_EQ(openoutchan_sy(TO_FILE, path.c_str()), nullptr);
    EXPECT_EQ(outchan_sy, nullptr);
    EXPECT_EQ(abortstate_ut, -1);
    EXPECT_EQ(lasterrornumber(), -2250);
}

TEST_F(OutChanTest, ClosingAFileOnAFullDiskReportsTheFailure) {
    // On Linux this device opens normally but refuses writes as if the disk were full. A short
    // text may sit in a buffer until the close, so the close has to pass the failure on.
    outchanrec_sy* chan = openoutchan_sy(TO_FILE, "/dev/full");
    if (!chan) GTEST_SKIP() << "/dev/full is not available";
    outstr_sy("this text cannot be stored\n");
    EXPECT_EQ(close(chan), EOF);
}

TEST_F(OutChanTest, ReopenedDescriptorStaysOpenForItsOwner) {
    std::string path = dir.file("shared.txt");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Written through the descriptor itself before the channel exists. The channel has to continue
    // after these 5 bytes, neither truncating the file nor starting again at its beginning.
    ASSERT_EQ(::write(fd, "head;", 5), 5);
    outchanrec_sy* chan = reopenoutchan_sy(fd, "shared.txt");
    ASSERT_NE(chan, nullptr);
    outprintf_sy("body=%d;", 7);
    EXPECT_EQ(close(chan), 0);
    // This write works only if closing the channel left fd open, and it lands after the body only
    // if the close had already flushed it and both sides share one file position.
    EXPECT_EQ(::write(fd, "tail", 4), 4) << "the owner's descriptor was closed";
    ::close(fd);
    EXPECT_EQ(ReadWholeFile(path), "head;body=7;tail");
}

TEST_F(OutChanTest, ReopeningABadDescriptorIsReported) {
    // The failure has its own number, -2407, unlike the -2250 of a path that cannot be opened.
    EXPECT_EQ(reopenoutchan_sy(-1, "nothing"), nullptr);
    EXPECT_EQ(outchan_sy, nullptr);
    EXPECT_EQ(lasterrornumber(), -2407);
}


TEST_F(OutChanTest, NumbersIgnoreTheProcessLocale) {
    if (!SetCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // From here on each route that formats a number gets a value with a fraction: file, growing
    // text, formatc_sy, CharBuf and console. If the locale were followed, 2.5 would come out as
    // "2,5".
    std::string path = dir.file("numbers.txt");
    outchanrec_sy* chan = openoutchan_sy(TO_FILE, path.c_str());
    outprintf_sy("%g", 2.5);
    close(chan);
    std::string grownnumber = grown([] { outprintf_sy("%.1f", 0.5); });
    char small[16];
    formatc_sy(small, sizeof small, "%g", 1.25);
    CharBuf text;
    text.appendf("%.3f", 1.5);
    ShowMessages(false);
    outprintf_sy("%.2f", 0.75);
    // The locale belongs to the whole process, so it is put back before the checks and cannot leak
    // into later tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(display.messages, "0.75");
    EXPECT_EQ(ReadWholeFile(path), "2.5");
    EXPECT_EQ(grownnumber, "0.5");
    EXPECT_STREQ(small, "1.25");
    EXPECT_STREQ(text.c_str(), "1.500");
}

// ---- Estimates and retries ----

TEST(FmtLen, EstimatesAtLeastTheKnownConversions) {
    // The estimate counts the whole format string, 11 characters, then adds room per conversion:
    // 30 for the %5f, whose width of 5 is covered by that, and the actual length 3 of "abc".
    EXPECT_EQ(fmtlen("ab%5fcd%sef", 1.0, "abc"), 11 + 30 + 3);
    EXPECT_EQ(fmtlen("%%"), 1);
    // -1 means that no estimate is possible: here the width comes from an argument, and further
    // down %q is not a known conversion.
    EXPECT_EQ(fmtlen("%*d", 3, 4), -1);
    // The room fits the longest values: -9223372036854775808 has 20 characters and -2147483648 has
    // 11.
    EXPECT_EQ(fmtlen("%ld|%d", 1L, 2), 6 + 20 + 11);
    // A width larger than the usual room replaces it: 40 is added, not 40 + 11.
    EXPECT_EQ(fmtlen("%40d", 1), 4 + 40);
    // The precision caps the string, so 2 of its 6 letters are counted.
    EXPECT_EQ(fmtlen("%.2s", "abcdef"), 4 + 2);
    // %c adds one character and %n adds none. Its null argument shows that estimating must not
    // store through the pointer.
    EXPECT_EQ(fmtlen("%c%n", 'x', static_cast<int*>(nullptr)), 4 + 1);
    EXPECT_EQ(fmtlen("%q"), -1);
}

// Writes `text` (a std::string) and counts the sizes it was offered.
int64_t writeback(void* a, void* b, char* buffer, size_t size) {
    const std::string& text = *static_cast<std::string*>(a);
    static_cast<std::vector<size_t>*>(b)->push_back(size);
    // The size includes the NUL, so a text of 5000 needs 5001 bytes and an offer of exactly 5000
    // is refused. -1 asks the caller for a larger buffer.
    if (text.size() >= size) return -1;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int64_t>(text.size());
}

TEST_F(OutChanTest, RetryPrintGrowsFourfoldAndCutsToSize) {
    std::string text = repeated('r', 5000);
    std::vector<size_t> sizes;
    char* result = retryprint_sy(writeback, &text, &sizes);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result, text);
    EXPECT_EQ(blocksize_ut(result), 5001u);
    // The room for characters goes 1000, 4000, 16000, plus one byte for the NUL. The 5000
    // characters fit at the third try, and the block is then cut to 5001.
    EXPECT_EQ(sizes, (std::vector<size_t>{1001, 4001, 16001}));
    freemem_ut(result);
}

TEST_F(OutChanTest, RetryPrintWithoutMemoryGivesNull) {
    ExpectInternalErrors(1);
    std::string text = repeated('r', 5000);
    std::vector<size_t> sizes;
    // Lets the first two buffers through and refuses the third, of 16001 bytes, so the callback is
    // not called a third time and null comes back.
    memsystemfails_ut = [](size_t size) { return size > 5000; };
    EXPECT_EQ(retryprint_sy(writeback, &text, &sizes), nullptr);
    memsystemfails_ut = nullptr;
    EXPECT_EQ(sizes, (std::vector<size_t>{1001, 4001}));
}

// ---- Characters ----

TEST(Escapes, CharactersAndTheirEscapes) {
    // The two expected strings differ just for a character that can be shown as itself: the quote,
    // the backslash and 'a' gain a backslash in the first form and stay bare in the second.
    struct Case {
        int ch;
        const char* escape;
        const char* shown;
    };
    // Codes without a letter of their own become two upper-case hex digits: 27 is 1 * 16 + 11, so
    // \1B, and 233 is 14 * 16 + 9, so \E9.
    const Case cases[] = {
        {'\t', "\\t", "\\t"}, {'\n', "\\n", "\\n"}, {'\r', "\\r", "\\r"}, {8, "\\b", "\\b"},
        {11, "\\v", "\\v"},   {12, "\\f", "\\f"},   {0, "\\00", "\\00"},  {27, "\\1B", "\\1B"},
        {31, "\\1F", "\\1F"}, {'"', "\\\"", "\""},  {'\\', "\\\\", "\\"}, {'a', "\\a", "a"},
        {127, "\\7F", "\\7F"}, {233, "\\E9", "\\E9"}, {255, "\\FF", "\\FF"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(escapechar_sy(c.ch), c.escape) << c.ch;
        EXPECT_STREQ(charstr_sy(c.ch), c.shown) << c.ch;
    }
}

TEST(Escapes, ReadingTablesUndoTheEscapes) {
    // In each pair the first character is the one after the backslash and the second is what it
    // stands for; a letter with no special meaning, such as 'z', gives itself.
    for (const char* pair : {"n\n", "r\r", "t\t", "v\v", "f\f", "b\b", "\"\"", "\\\\", "aa", "zz"})
        EXPECT_EQ(unescapes_sy[static_cast<unsigned char>(pair[0])],
                  static_cast<unsigned char>(pair[1]))
            << pair[0];
    // The joiner \| stands for no character at all, which the table marks with 0.
    EXPECT_EQ(unescapes_sy[static_cast<unsigned char>('|')], 0);
    // '0' marks the start of a hex escape. Lower-case letters cannot start one, since b and f
    // already stand for control characters and 'a' stands for itself.
    for (const char* start = "0123456789ABCDEF"; *start; ++start)
        EXPECT_EQ(unescapes_sy[static_cast<unsigned char>(*start)], '0') << *start;
    EXPECT_EQ(unescapes_sy[static_cast<unsigned char>('a')], 'a');
    const char* digits = "0123456789abcdef";
    for (int v = 0; v < 16; ++v) {
        // The table starts at the character '0' and serves both cases: 'A' is at index 17 and 'a'
        // at index 49, and both hold 10.
        EXPECT_EQ(hexvalues_sy[digits[v] - '0'], v);
        EXPECT_EQ(hexvalues_sy[std::toupper(digits[v]) - '0'], v);
    }
    // 'G', 'g' and '/' are the direct neighbours of the ranges 'A' to 'F', 'a' to 'f' and '0' to
    // '9', where a bound off by one would show.
    EXPECT_FALSE(ishexdigit_sy('G'));
    EXPECT_FALSE(ishexdigit_sy('g'));
    EXPECT_FALSE(ishexdigit_sy('/'));
    EXPECT_TRUE(ishexdigit_sy('e'));
    // Words are found by position, so inserting or removing one in the table would shift those
    // after it; the first, a middle and a later entry pin the order.
    EXPECT_STREQ(blockwords_sy[0], "bnet");
    EXPECT_STREQ(blockwords_sy[7], "part");
    EXPECT_STREQ(blockwords_sy[11], "<dummy4>");
}

// ---- Quoted strings ----

class QuotedTest : public OutChanTest {
  protected:
    std::string quoted(const std::string& text, int width) {
        // Passes the length along, so a NUL inside the text is written too. It comes out as \00,
        // so the written text itself has no NUL that would cut the result of grown short.
        return grown([&] { printquotedlen_sy(text.data(), text.size(), width); });
    }
};

TEST_F(QuotedTest, SmallTexts) {
    EXPECT_EQ(grown([] { printquoted_sy(nullptr, 80); }), "\"\"");
    EXPECT_EQ(quoted("", 80), "\"\"");
    EXPECT_EQ(quoted("\"\\\t\xE9", 80), "\"\\\"\\\\\\t\\E9\"");
    // The explicit length 3 keeps the NUL and the b; built from the literal alone, the string
    // would end after the a.
    EXPECT_EQ(quoted(std::string("a\0b", 3), 0), "\"a\\00b\"");
    EXPECT_EQ(quoted("line one\nline two\n", 80), "\"line one\\nline two\\n\"")
        << "a text shorter than a line keeps its line ends on one line";
}

// Lines of the written text.
std::vector<std::string> linesof(const std::string& text) {
    // The part after the last line end is always added, so "a\n" gives "a" and an empty line, and
    // an empty text gives one empty line.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

TEST_F(QuotedTest, WordsWrapWithinTheWidthAndKeepLeadingSpaces) {
    indent_sy = "  ";
    std::string text;
    // Every third word has two spaces before it, so that some breaks fall inside a run of spaces,
    // where the next line could wrongly begin with one.
    for (int i = 0; text.size() < 100; ++i)
        text += (i % 3 == 2 ? "  word" : " word") + std::to_string(i);
    text.resize(100);
    std::vector<std::string> lines = linesof(quoted(text, 40));
    // Two lines of at most 40 characters cannot hold 100, so there must be at least three.
    ASSERT_GE(lines.size(), 3u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LE(line.size(), 40u) << line;
        // The first line starts with the quote instead of the indent. On the others, index 2 is
        // the first character after the two indent spaces, and a bare space there could not be
        // told from indentation.
        if (i > 0) {
            ASSERT_EQ(line.compare(0, 2, "  "), 0) << line;
            EXPECT_NE(line[2], ' ') << "a leading space needs the joiner: " << line;
        }
        // The last line ends with the closing quote, so it is left out of the check for a trailing
        // backslash.
        if (i + 1 < lines.size()) {
            ASSERT_GE(line.size(), 2u);
            EXPECT_EQ(line.back(), '\\') << line;
            EXPECT_EQ(line[line.size() - 2], ' ') << "breaks after white space: " << line;
        }
    }
}

TEST_F(QuotedTest, ContinuationBeforeASlashGetsTheJoiner) {
    std::string text = repeated('a', 7) + "//not a comment";
    std::string written = quoted(text, 10);  // room for 8 characters a line
    // With an empty indent the slash would open the new line. The joiner in front of it adds no
    // character to the text when it is read back.
    EXPECT_NE(written.find("\\\n\\|/"), std::string::npos) << written;
}

// Reads back `count` quoted strings, separated by white space, from the current channel.
std::vector<std::string> readquoted(size_t count) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i) {
        skipspace_sy();
        // This call consumes the opening quote, and parsequoted_sy continues behind it. At
        // anything else the loop stops early, and the caller notices the short list by its size.
        if (nextchar_sy() != '"') break;
        // Starts with no buffer and no capacity, so the reader provides the block; it is freed
        // below after copying.
        char* buf = nullptr;
        size_t cap = 0;
        parsequoted_sy(&buf, &cap);
        // The text's length: the reader keeps the bytes up to the NUL it writes, and the
        // texts here hold no NUL of their own.
        texts.emplace_back(buf ? buf : "");
        freemem_ut(buf);
    }
    return texts;
}

// Random texts made of the pieces that stress the writer: any byte but 0, runs of white
// space, quotes, backslashes, line ends and comment openers (which land at wrap points).
std::string randomtext(std::mt19937& random) {
    static const char* const pieces[] = {" ", "   ", "\t", "\"", "\\", "\n", "\r\n", "\r",
                                         "//", "/*", "/#", "*/", "#/", "\\|", "word", "a",
                                         "\\\n", "\\ ", "longerword"};
    std::string text;
    size_t length = random() % 120;
    // A piece may overshoot the chosen length of 0 to 119 by a few characters, and a length of 0
    // gives an empty text. The random bytes run from 1 to 255, so no NUL gets in.
    while (text.size() < length) {
        if (random() % 3 == 0)
            text += static_cast<char>(1 + random() % 255);
        else
            text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    }
    return text;
}

TEST_F(QuotedTest, RandomTextsReadBackByteForByte) {
    // The standard fixes the numbers this engine gives for a seed, and the pieces are picked with
    // % rather than a distribution, so a failing text comes back on the next run.
    std::mt19937 random(20240517);
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i)
        texts.push_back(randomtext(random));
    for (int width : {0, 10, 40, 80}) {
        for (const char* indent : {"", " ", "   ", "\t"}) {
            SCOPED_TRACE("width " + std::to_string(width) + ", indent of " +
                         std::to_string(std::strlen(indent)));
            indent_sy = indent;
            std::string written = grown([&] {
                for (const std::string& text : texts) {
                    printquotedlen_sy(text.data(), text.size(), width);
                    outstr_sy("\n");
                }
            });
            for (const std::string& line : linesof(written)) {
                // Width 0 sets no limit on the line length, so there is nothing to check for it.
                if (width > 0) {
                    EXPECT_LE(line.size(), static_cast<size_t>(width + 2)) << line;
                }
            }

            ASSERT_NE(openinchan_sy(written.c_str(), "r", FROM_STRING), nullptr);
            std::vector<std::string> fromstring = readquoted(texts.size());
            // The string channel is closed before the file is opened, because readquoted takes
            // whatever channel is current.
            closeinchan_sy(&inchan_sy);

            std::string path = dir.file("quoted.txt");
            // The same text is read again from a file, because the two kinds of input channel must
            // deliver identical bytes.
            WriteWholeFile(path, written);
            ASSERT_NE(openinchan_sy(path.c_str(), "r", FROM_FILE), nullptr);
            std::vector<std::string> fromfile = readquoted(texts.size());
            closeinchan_sy(&inchan_sy);

            EXPECT_EQ(abortstate_ut, 0) << "a parse error while reading back";
            // These stop the test on a short list, as the loop below indexes both lists up to the
            // size of texts.
            ASSERT_EQ(fromstring.size(), texts.size());
            ASSERT_EQ(fromfile.size(), texts.size());
            for (size_t i = 0; i < texts.size(); ++i) {
                EXPECT_EQ(fromstring[i], texts[i]) << "string text " << i;
                EXPECT_EQ(fromfile[i], texts[i]) << "file text " << i;
            }
        }
    }
}

TEST_F(QuotedTest, TooNarrowAWidthIsRefused) {
    ExpectInternalErrors(1);
    indent_sy = "    ";
    // Four spaces of indent leave too little of a width of 8. Nothing is written, not even a pair
    // of quotes, and the growing channel still hands over an empty text.
    EXPECT_EQ(quoted("some text", 8), "");
}

} // namespace
