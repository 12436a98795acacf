/*
 * Checks the input channel, which reads characters, blocks and positions from a string, a file or
 * an already open descriptor, and the separate string cursor that skips spaces and comments in the
 * same way. Opening a channel makes it the current one in inchan_sy, and the reading functions
 * work on that, so a test opens, reads and then closes through the same pointer. Many tests run
 * the same text once as a string and once as a file, since both must behave alike. The larger ones
 * compare lines, positions and bytes with a simple model kept beside the channel. Parse errors
 * show up in abortstate_ut and disk or usage errors as reports in the root group.
 */
#include "Basic/InChan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/ParseErr.h"
#include "support/StringChannel.h"
#include "support/TempDir.h"

namespace {

// Adds a folder for test files and a view of the reports made so far to the string channel
// fixture.
class InChanTest : public StringChannelFixture {
  protected:
    // Opens a file channel over the contents.
    inchanrec_sy* OpenFileWith(const std::string& contents) {
        // The same file name is used for each call, so a loop closes its channel before it opens
        // the next text.
        std::string path = dir.file("in.txt");
        WriteWholeFile(path, contents);
        return openinchan_sy(path.c_str(), "rb", FROM_FILE);
    }

    // Gives the numbers in the order the reports joined the root group, so tests can check the
    // sequence of failures as well as their kind.
    std::vector<int32_t> ReportNumbers() const {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }

    TempDir dir;
};

// Everything nextchar_sy gives up to the end of input.
std::string SignificantChars() {
    // The result is held in an int, so the end marker -1 stays distinct from the byte 255.
    std::string got;
    for (int c = nextchar_sy(); c != -1; c = nextchar_sy())
        got += static_cast<char>(c);
    return got;
}

// One input, the characters that should remain of it, and the parse error expected with its
// position.
struct CommentCase {
    const char* text;
    const char* significant;
    int32_t error;     // the parse error recorded, 0 for none
    int64_t errposn;   // where it lies (just after the comment's opening pair)
};

const CommentCase COMMENT_CASES[] = {
    {"a/b", "a/b", 0, 0},
    {"a / b", "a/b", 0, 0},
    {"p /* a */ q /# x #/ r // s", "pqr", 0, 0},
    {"a // c\nb // d\rc // e\fd", "abcd", 0, 0},
    {"/**/y", "y", 0, 0},
    {"/* ** */y", "y", 0, 0},
    {"x/*", "x", PE_UNTERMINATED_COMMENT, 3},
    {"x/*/", "x", PE_UNTERMINATED_COMMENT, 3},
    {"/* a /* b */c", "c", 0, 0},
    // A block comment, a quoted string holding "#/" and an inner nestable comment pass
    // as units inside a nestable comment.
    {"/# /* #/ */ \"#/\" /# in #/ // #/\n #/z", "z", 0, 0},
    {"/# \"a\\\" #/\" #/z", "z", 0, 0},
    {"a/# /# #/ b", "a", PE_UNTERMINATED_NEST_COMMENT, 3},
    {"ab /# open", "ab", PE_UNTERMINATED_NEST_COMMENT, 5},
    {"q/", "q/", 0, 0},
};

TEST_F(InChanTest, CommentsSkipAlikeOnStringsAndFiles) {
    for (bool fromfile : {false, true}) {
        for (const CommentCase& c : COMMENT_CASES) {
            SCOPED_TRACE(std::string(c.text) + (fromfile ? " (file)" : " (string)"));
            // The error of the previous case would otherwise still be in abortstate_ut, and a
            // first error is not replaced by a later one.
            clearparseerr_sy();
            ASSERT_NE(fromfile ? OpenFileWith(c.text) : openinchan_sy(c.text, nullptr, FROM_STRING),
                      nullptr);
            EXPECT_EQ(SignificantChars(), c.significant);
            EXPECT_EQ(nextchar_sy(), -1);  // the end stays the end
            EXPECT_EQ(abortstate_ut, c.error);
            if (c.error) {
                EXPECT_EQ(parseerrposn_sy(), c.errposn);
            }
            closeinchan_sy(&inchan_sy);
        }
    }
}

TEST_F(InChanTest, UnterminatedCommentRecordsOnceAndKeepsFirstPosition) {
    // The opening pair lies at 2 and 3, so the recorded position is 4. Skipping space again at the
    // end must neither report a second time nor move it.
    openinchan_sy("x /* never closed", nullptr, FROM_STRING);
    EXPECT_EQ(nextchar_sy(), 'x');
    EXPECT_EQ(nextchar_sy(), -1);
    EXPECT_EQ(abortstate_ut, PE_UNTERMINATED_COMMENT);
    EXPECT_EQ(parseerrposn_sy(), 4);
    EXPECT_TRUE(atinend_sy());
    skipspace_sy();
    EXPECT_EQ(abortstate_ut, PE_UNTERMINATED_COMMENT);
    EXPECT_EQ(parseerrposn_sy(), 4);
}

TEST_F(InChanTest, NullTextReadsAsEmpty) {
    // A null pointer with FROM_STRING still opens a channel, one of length 0 that is at its end
    // from the start.
    ASSERT_NE(openinchan_sy(nullptr, nullptr, FROM_STRING), nullptr);
    EXPECT_TRUE(atinend_sy());
    EXPECT_EQ(nextchar_sy(), -1);
    EXPECT_EQ(peekchar_sy(), -1);
    EXPECT_EQ(inchanlength_sy(inchan_sy), 0);
}

TEST_F(InChanTest, LineEndsBecomeSignificantForNextCharOrLine) {
    // Mixes LF, CR LF and a bare CR, both behind a line comment and on their own. The CR LF after
    // b is in no comment, so each of its two characters gives a line feed, which is why two stand
    // between b and c in the result.
    const char* text = "a // c\nb\r\nc // d\r\ne\rf";
    for (bool fromfile : {false, true}) {
        SCOPED_TRACE(fromfile ? "file" : "string");
        ASSERT_NE(fromfile ? OpenFileWith(text) : openinchan_sy(text, nullptr, FROM_STRING),
                  nullptr);
        std::string got;
        for (int c = nextcharorline_sy(); c != -1; c = nextcharorline_sy())
            got += static_cast<char>(c);
        // A line comment takes its line end along, CR LF included; a bare CR reads as LF.
        EXPECT_EQ(got, "ab\n\nce\nf");
        closeinchan_sy(&inchan_sy);
    }
}

TEST_F(InChanTest, RawCharactersPeekAdvanceAndUnget) {
    for (bool fromfile : {false, true}) {
        SCOPED_TRACE(fromfile ? "file" : "string");
        ASSERT_NE(fromfile ? OpenFileWith(" xy") : openinchan_sy(" xy", nullptr, FROM_STRING),
                  nullptr);
        // peekchar_sy sees the raw blank, whereas nextchar_sy steps over it and gives x.
        EXPECT_EQ(peekchar_sy(), ' ');
        EXPECT_EQ(nextchar_sy(), 'x');
        ungetchar_sy('x');
        ungetchar_sy(0);  // ignored
        EXPECT_EQ(peekchar_sy(), 'x');
        // Moves past the x that was put back, leaving y as the last character.
        advancechar_sy();
        EXPECT_FALSE(atinend_sy());
        EXPECT_EQ(nextchar_sy(), 'y');
        EXPECT_TRUE(atinend_sy());
        ungetchar_sy(-1);  // the end puts nothing back
        EXPECT_EQ(nextchar_sy(), -1);
        closeinchan_sy(&inchan_sy);
    }
}

TEST_F(InChanTest, ReadBlockCopiesRawText) {
    // Room for the seven characters asked for and the terminating zero that readblock_sy adds.
    char buf[8];
    openinchan_sy("ab /*c*/ defghij", nullptr, FROM_STRING);
    // Blanks and comment marks are copied as they stand. The text has 16 characters, so the calls
    // give 7, 7 and then the remaining 2.
    EXPECT_EQ(readblock_sy(buf, 7), 7);
    EXPECT_STREQ(buf, "ab /*c*");
    EXPECT_EQ(readblock_sy(buf, 7), 7);
    EXPECT_EQ(readblock_sy(buf, 7), 2);
    EXPECT_STREQ(buf, "ij");
    closeinchan_sy(&inchan_sy);

    OpenFileWith("0123456789");
    EXPECT_EQ(readblock_sy(buf, 7), 7);
    EXPECT_STREQ(buf, "0123456");
    // A short count marks the end here as well: 7 of the 10 bytes are gone, so 3 are left.
    EXPECT_EQ(readblock_sy(buf, 7), 3);
    EXPECT_STREQ(buf, "789");
}

// ---- Lines and positions ----

// Text of many lines ending in LF, CR or CR LF at random, with some empty lines, well past
// the stream's buffer.
std::string MixedLineText(std::mt19937& rng, size_t lines) {
    static const char* const ENDS[] = {"\n", "\r", "\r\n"};
    std::string text;
    for (size_t i = 0; i < lines; ++i) {
        // A length of 0 gives an empty line. When an empty line ending in LF follows one ending in
        // CR, the two ends merge into a single CR LF, so the number of lines may be below the
        // number asked for.
        text.append(rng() % 60, static_cast<char>('a' + i % 26));
        text += ENDS[rng() % 3];
    }
    // The text closes without a line end, so its last position lies within a line.
    text += "tail";
    return text;
}

// The line of a position by counting: a line ends after an LF, after a CR not followed by
// an LF; the LF of a pair belongs to the line the pair ends.
int64_t NaiveLine(const std::string& text, size_t posn) {
    int64_t line = 1;
    for (size_t i = 0; i < posn && i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

TEST_F(InChanTest, LineNumbersMatchANaiveCountInAnyOrder) {
    // A fixed seed keeps the text and the positions the same from run to run, so a failure can be
    // repeated.
    std::mt19937 rng(4114);
    std::string text = MixedLineText(rng, 3000);
    // Makes sure the file is several stream buffers long; a text that fitted into one would not
    // test counting across buffer ends.
    ASSERT_GT(text.size(), 4u * BUFSIZ);
    for (bool fromfile : {false, true}) {
        SCOPED_TRACE(fromfile ? "file" : "string");
        ASSERT_NE(fromfile ? OpenFileWith(text) : openinchan_sy(text.c_str(), nullptr, FROM_STRING),
                  nullptr);
        std::vector<inposn_sy> posns;
        // The modulus is the size plus one, so the position just behind the last character can
        // come up too. That one and the start are then added for certain.
        for (int i = 0; i < 400; ++i)
            posns.push_back(static_cast<inposn_sy>(rng() % (text.size() + 1)));
        posns.push_back(static_cast<inposn_sy>(text.size()));
        posns.push_back(0);
        for (inposn_sy p : posns)
            ASSERT_EQ(inlinenum_sy(&p), NaiveLine(text, static_cast<size_t>(p))) << "at " << p;
        // Asking never moved the reading position.
        EXPECT_EQ(getinposn_sy(nullptr), 0);
        EXPECT_EQ(inlinenum_sy(nullptr), 1);
        closeinchan_sy(&inchan_sy);
    }
}

// Every position, asked out of order, of a text whose last line ends in a lone CR.
TEST_F(InChanTest, SmallMixedTextGivesEveryPositionItsLine) {
    const std::string text = "ab\r\ncd\ref\n\n\r\n\r";
    for (bool fromfile : {false, true}) {
        SCOPED_TRACE(fromfile ? "file" : "string");
        ASSERT_NE(fromfile ? OpenFileWith(text) : openinchan_sy(text.c_str(), nullptr, FROM_STRING),
                  nullptr);
        for (inposn_sy p : {5, 0, 7, 3, 2, 4, 9, 14, 10, 11, 12, 13, 1, 6, 8})
            EXPECT_EQ(inlinenum_sy(&p), NaiveLine(text, static_cast<size_t>(p))) << "at " << p;
        closeinchan_sy(&inchan_sy);
    }
}

// First reads through the whole text, noting some positions with the characters that followed,
// then jumps back to them in random order and expects the same characters.
TEST_F(InChanTest, RestoredPositionsReadOnIdentically) {
    std::mt19937 rng(27);
    std::string text = MixedLineText(rng, 2000);
    for (bool fromfile : {false, true}) {
        SCOPED_TRACE(fromfile ? "file" : "string");
        ASSERT_NE(fromfile ? OpenFileWith(text) : openinchan_sy(text.c_str(), nullptr, FROM_STRING),
                  nullptr);
        std::vector<std::pair<inposn_sy, std::string>> marks;
        while (!atinend_sy()) {
            inposn_sy here;
            getinposn_sy(&here);
            std::string ahead;
            for (int i = 0; i < 20; ++i) {
                int c = nextchar_sy();
                // Close to the end fewer than 20 characters may follow, and the mark then keeps
                // the shorter piece.
                if (c == -1) break;
                ahead += static_cast<char>(c);
            }
            // Keeps about one position in eight, enough for many jumps without rereading
            // everything.
            if (rng() % 8 == 0) marks.emplace_back(here, ahead);
            if (rng() % 5 == 0) inlinenum_sy(nullptr);  // may read ahead and must put back
        }
        ASSERT_GT(marks.size(), 10u);
        // Shuffled so that the jumps go both ways rather than steadily forward.
        std::shuffle(marks.begin(), marks.end(), rng);
        for (const auto& [posn, ahead] : marks) {
            ASSERT_TRUE(setinposn_sy(&posn));
            std::string again;
            // Reads just as many characters as were noted, so a mark near the end does not run
            // into the end marker.
            for (size_t i = 0; i < ahead.size(); ++i)
                again += static_cast<char>(nextchar_sy());
            ASSERT_EQ(again, ahead) << "from " << posn;
        }
        closeinchan_sy(&inchan_sy);
    }
}

// A file several read-ahead blocks long, of every byte value: random raw reads, peeks,
// put-backs, block reads and jumps back and forth across block ends give the file's bytes
// at the positions told.
TEST_F(InChanTest, RawFileReadingMatchesTheFileAcrossBlockEnds) {
    std::mt19937 rng(62);
    std::string text(300000, '\0');
    for (char& c : text) c = static_cast<char>(rng());
    ASSERT_NE(OpenFileWith(text), nullptr);
    // Converts through unsigned char, as the channel does, so a byte of 255 compares as 255 and
    // not as -1.
    const auto at = [&](inposn_sy posn) { return static_cast<unsigned char>(text[static_cast<size_t>(posn)]); };
    // The position the channel should be at. Each step below moves it the way the call should move
    // the channel, and the two are compared before the next step.
    inposn_sy posn = 0;
    // Stops early if a step reaches the end of the text, because the single-character checks need
    // a byte at the position.
    for (int step = 0; step < 200000 && posn < static_cast<inposn_sy>(text.size()); ++step) {
        ASSERT_EQ(getinposn_sy(nullptr), posn);
        switch (rng() % 8) {
            case 0: {
                // The target is always below the size, so there is a byte to read after the jump.
                inposn_sy to = static_cast<inposn_sy>(rng() % text.size());
                ASSERT_TRUE(setinposn_sy(&to));
                posn = to;
                break;
            }
            case 1: {
                char block[5000];
                // At most 4998 bytes are asked for, so the block has room for them and the
                // terminating zero. Zero is a valid request too.
                const int32_t n = static_cast<int32_t>(rng() % 4999);
                const int32_t got = readblock_sy(block, n);
                // Near the end the block is cut to what is left: at position 299000 a request for
                // 4000 gives 1000.
                const int32_t expected = std::min<int32_t>(n, static_cast<int32_t>(text.size() - posn));
                ASSERT_EQ(got, expected);
                ASSERT_EQ(std::string(block, got), text.substr(static_cast<size_t>(posn), got));
                posn += got;
                break;
            }
            case 2:
                ASSERT_EQ(peekchar_sy(), at(posn));
                break;
            case 3:
                // There is nothing before position 0 to put back. Elsewhere the byte put back is
                // the one the file holds there, so the model's text stays true.
                if (posn > 0) {
                    ungetchar_sy(at(posn - 1));
                    --posn;
                }
                break;
            // Half of the random choices land here and move one byte forward, which keeps the
            // reading going between jumps.
            default:
                ASSERT_EQ(peekchar_sy(), at(posn));
                advancechar_sy();
                ++posn;
        }
    }
    closeinchan_sy(&inchan_sy);
}

// A character put back where the file holds another reads as put back, as the stream's own
// put-back would, until a jump reads the file again; a caller that takes the stream finds
// it at the reading position, and the channel reads on from where that caller left it.
TEST_F(InChanTest, PutBackAndHandedOverStreamKeepTheReadingPosition) {
    std::string text(100000, 'a');
    text[70000] = 'b';
    ASSERT_NE(OpenFileWith(text), nullptr);
    // Well inside the file and far from its start, at the only b, so a reading position that is
    // off by one shows up as an a.
    inposn_sy to = 70000;
    ASSERT_TRUE(setinposn_sy(&to));
    EXPECT_EQ(nextchar_sy(), 'b');
    ungetchar_sy('z');
    EXPECT_EQ(getinposn_sy(nullptr), 70000);
    EXPECT_EQ(peekchar_sy(), 'z');
    // The jump goes to the position the channel already has, yet it must drop the z and show the
    // file's own b again.
    ASSERT_TRUE(setinposn_sy(&to));
    EXPECT_EQ(peekchar_sy(), 'b');
    advancechar_sy();
    FILE* stream = inchanstream_sy(inchan_sy);
    ASSERT_NE(stream, nullptr);
    // The stream has to stand where the channel's caller is, one past the b, and not where reading
    // ahead had taken it.
    EXPECT_EQ(ftello(stream), 70001);
    // Moves the stream behind the channel's back, to the a before the b. The channel must take up
    // this position and not go on from characters it had read earlier.
    ASSERT_EQ(fseeko(stream, 69999, SEEK_SET), 0);
    EXPECT_EQ(getinposn_sy(nullptr), 69999);
    EXPECT_EQ(nextchar_sy(), 'a');
    EXPECT_EQ(nextchar_sy(), 'b');
    closeinchan_sy(&inchan_sy);
}

TEST_F(InChanTest, PositionsOutsideTheTextAreRefused) {
    openinchan_sy("abc", nullptr, FROM_STRING);
    ExpectInternalErrors(2);
    // The text has three characters, so 4 lies beyond even its end position.
    inposn_sy past = 4;
    EXPECT_FALSE(setinposn_sy(&past));
    // A refused jump leaves the reading position alone.
    EXPECT_EQ(peekchar_sy(), 'a');
    closeinchan_sy(&inchan_sy);

    OpenFileWith("abc");
    inposn_sy negative = -1;
    EXPECT_FALSE(setinposn_sy(&negative));
    EXPECT_EQ(ReportNumbers(), (std::vector<int32_t>{-725, -725, -1140}));
}

// ---- Opening and closing ----

TEST_F(InChanTest, MissingFileIsReportedAsMissingUnreadableAsUnreadable) {
    // The two failures have different reports: -1096 for a name that does not exist, -1097 for one
    // that exists but cannot be read.
    std::string missing = dir.file("nowhere.txt");
    EXPECT_EQ(openinchan_sy(missing.c_str(), "rb", FROM_FILE), nullptr);
    EXPECT_EQ(inchan_sy, nullptr);
    // A folder exists but cannot be read as a file.
    EXPECT_EQ(openinchan_sy(dir.path().c_str(), "rb", FROM_FILE), nullptr);
    EXPECT_EQ(ReportNumbers(), (std::vector<int32_t>{-1096, -1097}));
    EXPECT_NE(env->rootgroup->members[1]->text, nullptr);
    EXPECT_NE(std::string(env->rootgroup->members[1]->text).find("for reading"),
              std::string::npos);
}

TEST_F(InChanTest, WritingModeCreatesTheFile) {
    std::string path = dir.file("new.txt");
    // The file does not exist yet, so the mode has to create it. The channel is then at its end at
    // once, with length 0.
    inchanrec_sy* chan = openinchan_sy(path.c_str(), "w+", FROM_FILE);
    ASSERT_NE(chan, nullptr);
    EXPECT_EQ(inchanlength_sy(chan), 0);
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
    EXPECT_TRUE(atinend_sy());
}

TEST_F(InChanTest, LongPathIsKeptWhole) {
    std::string path = dir.path();
    // The length is spread over three folders because a file system limits a single name, commonly
    // to 255 bytes. Three times 101 characters plus "/file.txt" make at least 312.
    for (int i = 0; i < 3; ++i) {
        path += "/" + std::string(100, static_cast<char>('p' + i));
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    }
    path += "/file.txt";
    ASSERT_GT(path.size(), 300u);
    WriteWholeFile(path, "word");
    inchanrec_sy* chan = openinchan_sy(path.c_str(), "r", FROM_FILE);
    ASSERT_NE(chan, nullptr);
    EXPECT_EQ(std::string(chan->name), path);
    EXPECT_EQ(inchanlength_sy(chan), 4);
}

TEST_F(InChanTest, CloseHandsBackTheCursorAndLeavesOtherChannelsCurrent) {
    const char* text = "abc";
    inchanrec_sy* first = openinchan_sy(text, nullptr, FROM_STRING);
    nextchar_sy();
    // Opening a second channel makes it current but leaves the first one open, with its own
    // reading position.
    inchanrec_sy* second = openinchan_sy("xyz", nullptr, FROM_STRING);
    const char* cursor = nullptr;
    EXPECT_EQ(closeinchan_sy(&first, &cursor), 0);
    EXPECT_EQ(first, nullptr);
    // The cursor points into the caller's own text, one character on, so a caller can continue by
    // itself where the channel stopped.
    EXPECT_EQ(cursor, text + 1);
    EXPECT_EQ(inchan_sy, second);
    // This one is current, so closing it also clears inchan_sy, which closing the other did not.
    EXPECT_EQ(closeinchan_sy(&second), 0);
    EXPECT_EQ(inchan_sy, nullptr);
    inchanrec_sy* none = nullptr;
    EXPECT_EQ(closeinchan_sy(&none), 0);
}

TEST_F(InChanTest, LengthAndFractionRead) {
    inchanrec_sy* chan = openinchan_sy("abcd", nullptr, FROM_STRING);
    EXPECT_DOUBLE_EQ(inchanfraction_sy(chan), 0.0);
    nextchar_sy();
    // The fraction is the position over the length, here 1 of 4 characters and further down 5 of
    // 10 bytes.
    EXPECT_DOUBLE_EQ(inchanfraction_sy(chan), 0.25);
    closeinchan_sy(&chan);
    EXPECT_EQ(inchanlength_sy(nullptr), -1);
    EXPECT_EQ(inchanfraction_sy(nullptr), -1);

    chan = OpenFileWith("0123456789");
    EXPECT_EQ(inchanlength_sy(chan), 10);
    char buf[8];
    readblock_sy(buf, 5);
    EXPECT_DOUBLE_EQ(inchanfraction_sy(chan), 0.5);
    closeinchan_sy(&chan);

    chan = openinchan_sy(nullptr, nullptr, FROM_NOWHERE);
    ASSERT_NE(chan, nullptr);
    // With no source there is no length to divide by, so the answer is -1, as it is for a null
    // channel.
    EXPECT_EQ(inchanfraction_sy(chan), -1);
}

TEST_F(InChanTest, ChannelWithoutSourceRefusesReading) {
    ASSERT_NE(openinchan_sy(nullptr, nullptr, FROM_NOWHERE), nullptr);
    // One internal error for each of the three reading calls below. They still return end-of-input
    // values, and readblock_sy leaves an empty string in the buffer.
    ExpectInternalErrors(3);
    EXPECT_EQ(nextchar_sy(), -1);
    EXPECT_TRUE(atinend_sy());
    char buf[4];
    EXPECT_EQ(readblock_sy(buf, 3), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(InChanTest, UnknownKindOpensNothing) {
    ExpectInternalErrors(1);
    EXPECT_EQ(openinchan_sy("x", nullptr, 7), nullptr);
    EXPECT_EQ(inchan_sy, nullptr);
}

TEST_F(InChanTest, ReopenedChannelLeavesTheDescriptorOpenAtWhatWasRead) {
    std::string path = dir.file("borrowed.txt");
    WriteWholeFile(path, "alpha beta\ngamma");
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    inchanrec_sy* chan = reopeninchan_sy(fd, path.c_str(), "r");
    ASSERT_NE(chan, nullptr);
    // The descriptor belongs to the caller, and this mark is what tells closing to leave it open.
    EXPECT_TRUE(chan->borrowed);
    EXPECT_EQ(inchanlength_sy(chan), -1);
    EXPECT_EQ(nextchar_sy(), 'a');
    EXPECT_EQ(closeinchan_sy(&chan), 0);
    // The channel may have read ahead, so closing has to set the descriptor back to the character
    // after the last one used. Otherwise the read below would miss "lph".
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 1);  // still open, just after the one character read
    // Zeroed, so the three bytes read are followed by a terminator.
    char rest[4] = {};
    EXPECT_EQ(read(fd, rest, 3), 3);
    EXPECT_STREQ(rest, "lph");
    close(fd);
}

// A pipe's bytes are read as they come: the channel must not wait for a block the writer
// has not sent (the writer here keeps its end open for the whole test).
TEST_F(InChanTest, PipeGivesTheBytesSentSoFar) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Sends four bytes and keeps the writing end open, so a channel that tried to fill a whole
    // block would wait here for good.
    ASSERT_EQ(write(ends[1], "ab c", 4), 4);
    ASSERT_NE(reopeninchan_sy(ends[0], "pipe", "r"), nullptr);
    EXPECT_EQ(nextchar_sy(), 'a');
    EXPECT_EQ(peekchar_sy(), 'b');
    // A pipe cannot be moved back, so the put-back has to work from what the channel holds, here
    // with b already peeked at.
    ungetchar_sy('a');
    EXPECT_EQ(nextchar_sy(), 'a');
    EXPECT_EQ(nextchar_sy(), 'b');
    EXPECT_EQ(nextchar_sy(), 'c');
    closeinchan_sy(&inchan_sy);
    close(ends[0]);
    close(ends[1]);
}

TEST_F(InChanTest, ReopenFailuresAreReported) {
    // Neither a descriptor that is not open nor one whose access does not suit the mode gives a
    // channel; both are reported as -4032.
    EXPECT_EQ(reopeninchan_sy(-1, "none", "r"), nullptr);
    EXPECT_EQ(inchan_sy, nullptr);
    int fd = open(dir.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(reopeninchan_sy(fd, "folder", "w"), nullptr);  // read-only descriptor
    EXPECT_EQ(ReportNumbers(), (std::vector<int32_t>{-4032, -4032}));
    // The failed reopening did not take the descriptor over, so the test still closes it.
    close(fd);
}

TEST_F(InChanTest, DiskErrorWhileCountingLinesIsThrown) {
    int fd = open(dir.path().c_str(), O_RDONLY);  // a folder: every read fails
    ASSERT_GE(fd, 0);
    ASSERT_NE(reopeninchan_sy(fd, "folder", "r"), nullptr);
    // For plain reading a failing disk looks like the end of the input. It is the line count that
    // throws the report, since it would otherwise return a wrong number.
    EXPECT_EQ(nextchar_sy(), -1);
    inposn_sy posn = 10;
    try {
        inlinenum_sy(&posn);
        // Reached just when nothing was thrown, in which case the catch block would not run and
        // the test would pass unnoticed.
        ADD_FAILURE() << "no report thrown";
    } catch (rept* report) {
        EXPECT_EQ(report->number, -4035);
    }
    closeinchan_sy(&inchan_sy);
    close(fd);
}

// ---- String cursor ----

TEST_F(InChanTest, ScanCursorSkipsCommentsAndMovesBack) {
    const char* text = "  /* c */ // d\n x+y";
    // The cursor is a plain pointer into the text with no channel behind it, so the test can also
    // move it by hand.
    scancur_sy = text;
    scanspace_sy();
    EXPECT_EQ(*scancur_sy, 'x');
    EXPECT_FALSE(scanatend_sy());
    // Steps over "x+y" to the terminating zero.
    scancur_sy += 3;
    EXPECT_TRUE(scanatend_sy());
    // With false the cursor stays where it is; with true it goes back one character, to y.
    scanbackup_sy(false);
    EXPECT_TRUE(scanatend_sy());
    scanbackup_sy(true);
    EXPECT_EQ(*scancur_sy, 'y');
    // The distance is 1, so the cursor goes back 2, from y to x.
    scanunread_sy(text, text + 1);  // back by the distance plus one
    EXPECT_EQ(*scancur_sy, 'x');
    // The cursor is global and would otherwise keep pointing into this test's text.
    scancur_sy = nullptr;
}

TEST_F(InChanTest, PunctuationSets) {
    // Goes through all 256 byte values, because the tables are indexed by byte. The default set is
    // ASCII punctuation without the underscore, so names such as a_b stay in one piece; the list
    // set has just the parentheses and the comma.
    for (int c = 0; c < 256; ++c) {
        bool expected = c < 127 && std::ispunct(c) && c != '_';
        EXPECT_EQ(defaultpunct_sy[c] != 0, expected) << c;
        EXPECT_EQ(listpunct_sy[c] != 0, c == '(' || c == ')' || c == ',') << c;
    }
    EXPECT_EQ(punctchars_sy, defaultpunct_sy);
}

} // namespace
