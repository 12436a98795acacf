// The report channel's destinations: the Messages text with its spacing, the clipboard
// (only for a report with text, line feeds as CR LF), and a report file written or
// appended, or refused with -2235 while the other destinations still get the report.

#include <gtest/gtest.h>

#include <string>

#include "Bn/io/ReportChannel.h"
#include "support/ApiFixture.h"
#include "support/TempDir.h"

namespace {

// Fixture that sets ReportSettings_bn, sends a short report and compares what each destination
// received, character for character.
class ReportChannelTest : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        // The tests compare the whole Messages text, so it has to start empty.
        display.messages.clear();
    }
    void TearDown() override {
        // The settings are global; without this reset, one test's spacing or destinations would
        // carry over into the next.
        ReportSettings_bn = ReportSettingsRec_bn();
        ApiFixture::TearDown();
    }
    // Static, so a lambda without captures can call it, as the -2235 check does.
    static void Report(const char* text) {
        ReportChannel channel;
        channel.Print(text);
        channel.Close();
    }
    std::string Clipboard() {
        std::string text, why;
        return display.GetClipboardText(&text, &why) == ClipboardStatus_fc::Ok ? text : "<none>";
    }
    TempDir dir;
};

TEST_F(ReportChannelTest, MessagesGetALineFeedBeforeAndTheSpacingAfter) {
    Report("one\n");
    EXPECT_EQ(display.messages, "\none\n\n");
    display.messages.clear();
    // Spacing is held to a range: 120 gives 80 line feeds, and -3 below gives none.
    ReportSettings_bn.spacing = 120;
    Report("two");
    EXPECT_EQ(display.messages, "\ntwo" + std::string(80, '\n'));
    display.messages.clear();
    ReportSettings_bn.spacing = -3;
    Report("three");
    EXPECT_EQ(display.messages, "\nthree");
}

TEST_F(ReportChannelTest, TheClipboardTakesOnlyAReportWithText) {
    std::string why;
    display.PutClipboardText("before", 6, &why);
    ReportSettings_bn.tomessages = false;
    ReportSettings_bn.toclipboard = true;
    // An empty report must leave the earlier clipboard text in place.
    Report("");
    EXPECT_EQ(Clipboard(), "before");
    Report("a\nb");
    EXPECT_EQ(Clipboard(), "a\r\nb\r\n");
    EXPECT_EQ(display.messages, "");

    ReportChannel only = ReportChannel::InitClipboardOnly();
    only.Print("c");
    only.Close();
    EXPECT_EQ(Clipboard(), "c\r\n");
}

TEST_F(ReportChannelTest, ReportFilesAreWrittenOrAppended) {
    ReportSettings_bn.reportfile = dir.file("report.txt");
    // Without appendfile the second report replaces the first. Unlike Messages, the file gets no
    // line feed before the text.
    Report("first\n");
    Report("second\n");
    EXPECT_EQ(ReadWholeFile(ReportSettings_bn.reportfile), "second\n\n");
    ReportSettings_bn.appendfile = true;
    Report("third\n");
    EXPECT_EQ(ReadWholeFile(ReportSettings_bn.reportfile), "second\n\nthird\n\n");

    ShowMessages(true);
    display.messages.clear();
    // The folder doesn't exist, so the file can't be opened, yet Messages must still get the
    // report.
    ReportSettings_bn.reportfile = dir.file("no/such/folder/report.txt");
    const std::vector<int32_t> reports = ReportsOf([] { Report("still shown\n"); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2235});
    EXPECT_NE(display.messages.find("\nstill shown\n\n"), std::string::npos);
}

}  // namespace
