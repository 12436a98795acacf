// The Messages text over an in-memory edit text: trimming from the top, the overflow file
// in the user's state folder, and lines ending in a lone CR overwritten in place.
#include "Win_Face/MessagesWindow.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Feeds AddMessagesText_fc an edit buffer held in memory and compares the whole text after the
// calls. The buffer and the endedwithcr flag live in the fixture and carry over from one add to
// the next, since the flag left by one text decides how the next is placed. XDG_STATE_HOME points
// into a temporary folder for the length of a test, so overflow files can be read back from there.
class MessagesTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_STATE_HOME");
        // The value is copied before setenv runs, because that call may invalidate the pointer
        // from getenv. hadstate keeps an unset variable apart from an empty one, so that TearDown
        // can restore either.
        saved = old ? old : "";
        hadstate = old != nullptr;
        setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadstate) setenv("XDG_STATE_HOME", saved.c_str(), 1);
        else unsetenv("XDG_STATE_HOME");
    }
    void add(const std::string& text) { AddMessagesText_fc(buffer, &endedwithcr, text.c_str()); }

    TempDir dir;
    std::string saved;
    bool hadstate = false;
    EditBuffer_fc buffer;
    bool endedwithcr = false;
};

// The text may hold 29000 characters, and trimming drops the excess or a block of 7250, whichever
// is larger, but not more than the old text. 28000 + 2000 is over by 1000, so 7250 go; 20000 +
// 20000 is over by 11000, so 11000 go. 1000 + 28500 is over by 500 and asks for the block, but
// just 1000 characters are there to drop.
TEST_F(MessagesTextTest, OldTextIsDroppedFromTheTopInLargeBlocks) {
    struct Case {
        int32_t existing, added, dropped;
    } cases[] = {
        {28000, 2000, 7250},  // over by 1000: at least the block
        {29000, 0, 0},        // exactly full keeps everything
        {20000, 20000, 11000}, // over by more than a block
        {1000, 28500, 1000},  // never more than there is
    };
    for (const Case& c : cases) {
        std::string existing(c.existing, 'o');
        // A changing letter at every hundredth place makes a cut at the wrong spot visible; a run
        // of equal letters would compare equal wherever it was cut.
        for (int32_t i = 0; i < c.existing; i += 100) existing[i] = static_cast<char>('A' + (i / 100) % 26);
        buffer.setText(existing);
        endedwithcr = false;
        add(std::string(c.added, 'n'));
        EXPECT_EQ(buffer.length(), c.existing - c.dropped + c.added) << c.existing << "+" << c.added;
        EXPECT_EQ(buffer.text().substr(0, c.existing - c.dropped), existing.substr(c.dropped));
    }
}

TEST_F(MessagesTextTest, ATextTooLongGoesToTheOverflowFileAndOnlyItsLineShows) {
    buffer.setText("before\r\n");
    std::string big(30000, 'x');
    add(big);
    std::string path = dir.path() + "/tarvek/Tarvek Messages Overflow.txt";
    EXPECT_EQ(MessagesOverflowPath_fc(), path);
    EXPECT_EQ(ReadWholeFile(path), big);
    // The big text does not push out the old one: "before" stays, and one line naming the file is
    // added.
    EXPECT_EQ(buffer.text(), "before\r\n[... too big to print - put in file '" + path + "']\r\n");
    struct stat st;
    ASSERT_EQ(::stat((dir.path() + "/tarvek").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the state folder is the user's own";
}

TEST_F(MessagesTextTest, AnOverflowFileIsReplacedNeverWrittenThroughALink) {
    std::string victim = dir.file("victim");
    WriteWholeFile(victim, "keep");
    // The folder and the link are laid down first, so the write meets an existing entry under the
    // overflow name. Opening that name for writing would follow the link and change the victim.
    ASSERT_EQ(::mkdir((dir.path() + "/tarvek").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(victim.c_str(), MessagesOverflowPath_fc().c_str()), 0);
    // 29001 is one more than the window holds, the smallest size that goes to the file.
    add(std::string(29001, 'y'));
    EXPECT_EQ(ReadWholeFile(victim), "keep");
    EXPECT_EQ(ReadWholeFile(MessagesOverflowPath_fc()), std::string(29001, 'y'));
}

TEST_F(MessagesTextTest, WithoutAnOverflowFileTheShortLineShows) {
    // A plain file named "tarvek" keeps the state folder from being made, so the text cannot be
    // saved and the line shown names no file.
    WriteWholeFile(dir.file("tarvek"), "a file where the folder would be");
    add(std::string(30000, 'x'));
    EXPECT_EQ(buffer.text(), "[... too big to print ...]\r\n");
}

// The steps build on one another. The CR itself is not put in the buffer but remembered in the
// flag, and the next text first removes the unfinished line. Even an empty text does so: it takes
// the "x" away and clears the flag, after which "y" is simply appended.
TEST_F(MessagesTextTest, ALoneCarriageReturnLetsTheNextTextOverwriteTheLine) {
    struct Step {
        const char* text;
        const char* shown;
        bool endedwithcr;
    } steps[] = {
        {"first\r\n", "first\r\n", false},
        {"10% done\r", "first\r\n10% done", true},
        {"20% done\r", "first\r\n20% done", true},
        {"all done\r\n", "first\r\nall done\r\n", false},
        {"x\r", "first\r\nall done\r\nx", true},
        {"", "first\r\nall done\r\n", false}, // an empty text does not end with CR
        {"y", "first\r\nall done\r\ny", false},
    };
    for (const Step& s : steps) {
        add(s.text);
        EXPECT_EQ(buffer.text(), s.shown) << s.text;
        EXPECT_EQ(endedwithcr, s.endedwithcr) << s.text;
    }
}

TEST_F(MessagesTextTest, TrimmingNeverSplitsACharacter) {
    // There are 7249 + 2 + 20000 = 27251 bytes, and 2000 more go over the limit by 251, so the
    // block of 7250 is cut. That falls between the two bytes of the é, and the cut moves on by one
    // so that the text starts with a whole character.
    std::string existing = std::string(7249, 'a') + "\xC3\xA9" + std::string(20000, 'b'); // é across the cut
    buffer.setText(existing);
    add(std::string(2000, 'n'));
    EXPECT_EQ(buffer.text().substr(0, 3), "bbb");
}

} // namespace
