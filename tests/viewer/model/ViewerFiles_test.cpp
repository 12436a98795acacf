/*
 * Checks how the viewer treats the files themselves: the log it appends to, the results it
 * replaces, and input read in blocks. Each test starts with a two-node net in an otherwise empty
 * folder, sets up a condition such as a link, a missing folder or a failing write, and then looks
 * at the status, the message or what is left on disk. Result files take the place of a link under
 * their name, while the log, which adds to the file already there, refuses one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ViewerModelFixture.h"
#include "viewer/model/ResultFiles.h"
#include "viewer/model/SmallestSeparatingSets.h"
#include "viewer/model/ViewerLog.h"

namespace {

namespace fs = std::filesystem;

class ViewerFilesTest : public ViewerModelTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(LoadText("node a {\nnode b {\nparents = (a);\n"), ViewerStatus::Continue);
        // The folder must start empty, because tests compare its full listing with what a writer
        // should leave.
        fs::remove(work.file("net.dne"));
    }
    std::vector<std::string> Entries(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // The order of a directory listing is unspecified, so the names are sorted before
        // comparing.
        std::sort(names.begin(), names.end());
        return names;
    }
    void ExpectOutputError(const std::string& path) {
        // Exactly one message is allowed, so a test that provokes several errors clears the list
        // in between.
        ASSERT_EQ(screen.shown.size(), 1u);
        EXPECT_EQ(screen.shown[0].text, "Error opening output file '" + path +
                                            "'.\nMake sure the output file isn't read-only,\n"
                                            "and isn't being used.");
        EXPECT_EQ(screen.shown[0].title, "Output Error");
        EXPECT_EQ(screen.shown[0].icon, MsgIcon::Warning);
        EXPECT_EQ(screen.shown[0].buttons, MsgButtons::OkCancel);
    }
};

TEST_F(ViewerFilesTest, EachStartAppendsAStartLineAndAnEmptyLine) {
    WriteWholeFile(work.file(kLogFile), "earlier\n");
    ASSERT_EQ(OpenViewerLog(state), ViewerStatus::Continue);
    ASSERT_EQ(LogEvent(state, "/nets/asia.dne", " Key: clear"), ViewerStatus::Continue);
    state.Log.close();
    // The second start gets its own time, so the two start lines can be told apart.
    screen.time = "01:02:04";
    ASSERT_EQ(OpenViewerLog(state), ViewerStatus::Continue);
    state.Log.close();
    EXPECT_EQ(ReadWholeFile(work.file(kLogFile)),
              "earlier\n"
              "Starting: Date (mm-dd-yy):  12-15-26; Time:  01:02:03\r\n\r\n"
              "Net: /nets/asia.dne Key: clear\r\n"
              "Starting: Date (mm-dd-yy):  12-15-26; Time:  01:02:04\r\n\r\n");
}

TEST_F(ViewerFilesTest, ResultFilesReplaceLinksUnderTheirNames) {
    TempDir elsewhere;
    WriteWholeFile(elsewhere.file("target"), "keep me");
    fs::create_symlink(elsewhere.file("target"), work.file(kAllPathsFile));
    ASSERT_EQ(WriteAllPaths(state, window, 1, 2), ViewerStatus::Continue);
    EXPECT_FALSE(fs::is_symlink(work.file(kAllPathsFile)));
    EXPECT_EQ(ReadWholeFile(work.file(kAllPathsFile)), " 1 ,  2 , \r\n");
    EXPECT_EQ(ReadWholeFile(elsewhere.file("target")), "keep me");
    // No second entry: nothing made on the way to the new file is left behind.
    EXPECT_EQ(Entries(work.path()), std::vector<std::string>{kAllPathsFile});
}

TEST_F(ViewerFilesTest, TheLogIsNeverWrittenThroughALink) {
    TempDir elsewhere;
    WriteWholeFile(elsewhere.file("target"), "keep me");
    fs::create_symlink(elsewhere.file("target"), work.file(kLogFile));
    EXPECT_EQ(OpenViewerLog(state), ViewerStatus::EndViewer);
    ExpectOutputError(work.file(kLogFile));
    EXPECT_EQ(ReadWholeFile(elsewhere.file("target")), "keep me");
}

TEST_F(ViewerFilesTest, AFolderThatTakesNoFileEndsTheViewer) {
    state.WorkFolder = work.file("no-such-folder");
    EXPECT_EQ(WritePairsList(state, window), ViewerStatus::EndViewer);
    ExpectOutputError(work.file("no-such-folder/ParentsDSeparation.txt"));
    EXPECT_EQ(Entries(work.path()), std::vector<std::string>{});
}

TEST_F(ViewerFilesTest, AReadOnlyFolderEndsTheViewerLeavingNoFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_EQ(::chmod(work.path().c_str(), 0555), 0);
    // The status is kept and the permissions are put back before anything is checked, so that the
    // folder can be written to again whatever the outcome.
    ViewerStatus status = WriteAllPaths(state, window, 1, 2);
    ::chmod(work.path().c_str(), 0755);
    EXPECT_EQ(status, ViewerStatus::EndViewer);
    ExpectOutputError(work.file(kAllPathsFile));
    EXPECT_EQ(Entries(work.path()), std::vector<std::string>{});
}

TEST_F(ViewerFilesTest, AFailedWriteIsAnOutputErrorAndKeepsTheOldFile) {
    WriteWholeFile(work.file(kAllPathsFile), "old paths\n");
    // Each write through this state now fails. The old paths survive, so the old file is given up
    // only once a write has succeeded.
    state.writeBytes = [](int, std::string_view) { return false; };
    EXPECT_EQ(WriteAllPaths(state, window, 1, 2), ViewerStatus::EndViewer);
    ExpectOutputError(work.file(kAllPathsFile));
    EXPECT_EQ(ReadWholeFile(work.file(kAllPathsFile)), "old paths\n");
    EXPECT_EQ(Entries(work.path()), std::vector<std::string>{kAllPathsFile});

    screen.shown.clear();
    std::vector<std::string> lines;
    ASSERT_EQ(LoadText("node a {\nnode b {\nparents = (a);\nnode c {\nparents = (b);\n"),
              ViewerStatus::Continue);
    // Nodes 1 and 3 are the ends of the chain and not adjacent, so there are sets to look for; the
    // one message names the subsets file.
    EXPECT_EQ(XY_AllMin_D_Separation(state, window, 1, 3, lines), ViewerStatus::EndViewer);
    ExpectOutputError(work.file(kSubSetsFile));

    screen.shown.clear();
    EXPECT_EQ(OpenViewerLog(state), ViewerStatus::EndViewer);
    ExpectOutputError(work.file(kLogFile));
}

TEST_F(ViewerFilesTest, InputLinesEndAcrossTheReadBuffer) {
    // A CR LF split between two reads is one line end; an over-long line keeps its start.
    std::string first(65535, 'x');
    std::string huge(InputFile::kMaxLineBytes + 10, 'y');
    // With 65535 bytes in front, CR is byte 65536 and LF the one after, so reads of 65536 bytes
    // part them. The second line is 10 bytes too long: those 10 are dropped and not returned as a
    // line of their own. The text after the last line end still counts as a line.
    WriteWholeFile(work.file("lines"), first + "\r\n" + huge + "\rlast");
    InputFile file;
    ASSERT_TRUE(file.open(work.file("lines")));
    std::string line;
    std::vector<std::size_t> sizes;
    while (file.readLine(line))
        sizes.push_back(line.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{65535, InputFile::kMaxLineBytes, 4}));
    EXPECT_FALSE(file.open(work.path())); // a folder is no input
}

} // namespace
