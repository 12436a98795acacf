#include "Face/MessageLog.h"

#include <gtest/gtest.h>

#include <string>

#include "Face/Messages.h"
#include "support/EnvFixture.h"
#include "support/TempDir.h"

namespace {

class MessageLogTest : public EnvFixture {
  protected:
    TempDir dir;
};

// The log is asked for as a text file and every message is appended, the file closed
// after each one (so it can be read, moved or appended to by others meanwhile).
TEST_F(MessageLogTest, TurnedOnItAppendsEachMessageAndClosesTheFile) {
    ShowMessages(false);
    const std::string log = dir.file("session");
    ScriptKeys((log + "\n").c_str());
    SetMessageLog_fc(true, "Messages Log File");
    ASSERT_TRUE(MessageLogOn_fc);
    EXPECT_EQ(std::string(MessageLogName_fc), log + ".txt");
    EXPECT_EQ(display.messages.rfind("Messages Log File  (): ", 0), 0u);
    ReportMessage_fc(-2150, ERROR_SEV, PRINTED, "first %s", "100%");
    EXPECT_EQ(ReadWholeFile(log + ".txt"), "\n**2150** First 100%.\n");
    WriteWholeFile(log + ".txt", "cut\n"); // replaced while the log stays on
    ReportMessage_fc(-4, NOTICE_SEV, PRINTED, "second");
    EXPECT_EQ(ReadWholeFile(log + ".txt"), "cut\n[4]  second.\n");
    SetMessageLog_fc(true, "again"); // already on: nothing is asked
    EXPECT_EQ(display.messages.find("again"), std::string::npos);
    SetMessageLog_fc(false, nullptr);
    EXPECT_FALSE(MessageLogOn_fc);
    ConsolePrintf_fc("not logged\n");
    EXPECT_EQ(ReadWholeFile(log + ".txt"), "cut\n[4]  second.\n");
}

TEST_F(MessageLogTest, KeepsALogExtension) {
    ShowMessages(true);
    display.ScriptTexts({(dir.file("run.log")).c_str()});
    SetMessageLog_fc(true, nullptr);
    ASSERT_TRUE(MessageLogOn_fc);
    EXPECT_EQ(std::string(MessageLogName_fc), dir.file("run.log"));
    ASSERT_EQ(display.files.size(), 1u);
    EXPECT_EQ(display.files[0].defaultext, ".txt");
    EXPECT_FALSE(display.files[0].confirmoverwrite);
    ASSERT_EQ(display.files[0].filters.size(), 1u);
    EXPECT_EQ(display.files[0].filters[0].patterns, "*.txt;*.text;*.asc");
}

TEST_F(MessageLogTest, CancelledOrWithoutUserInteractionItStaysOff) {
    LogMessagesTo(dir.file("earlier.txt").c_str());
    SetMessageLog_fc(false, nullptr);
    SetMessageLog_fc(true, "Log"); // nobody to ask
    EXPECT_FALSE(MessageLogOn_fc);
    EXPECT_EQ(MessageLogName_fc, nullptr);
    ShowMessages(true);
    SetMessageLog_fc(true, "Log"); // the dialog is cancelled
    EXPECT_FALSE(MessageLogOn_fc);
    EXPECT_EQ(MessageLogName_fc, nullptr);
}

TEST_F(MessageLogTest, ShutDownTurnsItOff) {
    LogMessagesTo(dir.file("a.txt").c_str());
    CloseLogFile_fc(true);
    EXPECT_TRUE(MessageLogOn_fc);
    CloseLogFile_fc(false);
    EXPECT_FALSE(MessageLogOn_fc);
    EXPECT_EQ(MessageLogName_fc, nullptr);
}

// The internal-error text reaches the log once.
TEST_F(MessageLogTest, InternalErrorIsLoggedOnce) {
    ExpectInternalErrors();
    const std::string log = dir.file("a.txt");
    LogMessagesTo(log.c_str());
    testing::internal::CaptureStderr();
    CallInternalErrorDialog(-7, "broken");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadWholeFile(log), "\nTarvek internal error (7): broken\nSKIP\n\n");
}

} // namespace
