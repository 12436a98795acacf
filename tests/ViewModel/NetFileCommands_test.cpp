// The person's half of Save and Open: the view model's save asks for the file when it has none
// to use and then whether a view's display information goes in, a cancelled file question
// asks nothing more, and the engine's own write asks nothing; a net read for windows through
// the view model gets a window for every view, and the engine's read opens none.

#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetFiles.h"
#include "ViewFixture.h"
#include "ViewModel/NetFileCommands.h"
#include "ViewModel/ViewScreen.h"
#include "support/TempDir.h"

namespace {

const char* const DISPLAY_QUESTION =
    "Do you want to include the display information when saving this network?";

// Counts the windows the view model opens.
class WindowCountingScreen : public ViewScreen_vn {
  public:
    void OpenWindow(vnet* view) override { opened.push_back(view); }
    std::vector<vnet*> opened;
};

// A net file without display information, so that its default view asks at a save.
class NetFileCommandsTest : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        path_ = dir_.file("asia.dne");
        WriteWholeFile(path_, ReadWholeFile(std::string(TARVEK_FIXTURES_DIR) + "/nets/asia.dne"));
        SetViewScreen_vn(&screen_);
    }
    void TearDown() override {
        for (bnet* net : read_)
            FreeNetWithViews_bn(net);
        SetViewScreen_vn(nullptr);
        ViewFixture::TearDown();
    }
    bnet* Read(bool throughviewmodel) {
        bnet* net = throughviewmodel ? ReadNetFileAt_vn(path_.c_str(), READ_FOR_WINDOWS)
                                     : ReadNetFileAt_bn(path_.c_str(), READ_FOR_WINDOWS);
        if (net) read_.push_back(net);
        return net;
    }
    static vnet* FirstView(const bnet* net) {
        return net->visnet && net->visnet->count > 0 ? net->visnet->items[0] : nullptr;
    }
    size_t DisplayQuestions() const {
        size_t count = 0;
        for (const DisplayCall_fc& call : CallsOf(DisplayKind_fc::YesNo))
            count += call.text == DISPLAY_QUESTION;
        return count;
    }

    TempDir dir_;
    std::string path_;
    WindowCountingScreen screen_;
    std::vector<bnet*> read_;
};

TEST_F(NetFileCommandsTest, OnlyTheViewModelsReadOpensWindows) {
    bnet* quiet = Read(false);
    ASSERT_NE(quiet, nullptr);
    ASSERT_NE(FirstView(quiet), nullptr); // the default view is the read's, its window is not
    EXPECT_TRUE(screen_.opened.empty());

    bnet* shown = Read(true);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(screen_.opened, std::vector<vnet*>{FirstView(shown)});

    bnet* withviews = ReadNetFileAt_vn(path_.c_str(), READ_WITH_VIEWS);
    ASSERT_NE(withviews, nullptr);
    read_.push_back(withviews);
    EXPECT_EQ(screen_.opened.size(), 1u);
}

// Save As: the file first, then the display question; a no leaves the views out of that
// save alone, a yes is kept and asked no more; a cancelled file question asks nothing else.
TEST_F(NetFileCommandsTest, TheSaveAsksForTheFileThenTheDisplay) {
    bnet* net = Read(true);
    ASSERT_NE(net, nullptr);
    vnet* view = FirstView(net);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->filehasvis);
    ShowMessages(true);
    const std::string target = dir_.file("chosen.dne");

    display.ScriptTexts({nullptr});
    SaveNetFile_vn(net, nullptr, true);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    EXPECT_EQ(display.files.size(), 1u);
    EXPECT_EQ(DisplayQuestions(), 0u);
    EXPECT_EQ(fileexists_ut(target.c_str(), false), FILE_MISSING);

    display.ScriptTexts({target.c_str()});
    ScriptAnswers({DisplayAnswer_fc::No});
    SaveNetFile_vn(net, nullptr, true);
    EXPECT_EQ(display.files.size(), 2u);
    EXPECT_EQ(DisplayQuestions(), 1u);
    EXPECT_STREQ(net->filename, target.c_str());
    EXPECT_EQ(ReadWholeFile(target).find("visual"), std::string::npos);
    EXPECT_FALSE(view->filehasvis);

    ScriptAnswers({DisplayAnswer_fc::Yes});
    std::string used;
    SaveNetFile_vn(net, &used, false);
    EXPECT_EQ(used, target);
    EXPECT_EQ(display.files.size(), 2u);
    EXPECT_EQ(DisplayQuestions(), 2u);
    EXPECT_NE(ReadWholeFile(target).find("visual"), std::string::npos);
    EXPECT_TRUE(view->filehasvis);

    SaveNetFile_vn(net, nullptr, false);
    EXPECT_EQ(DisplayQuestions(), 2u);
    EXPECT_FALSE(net->IsModified());
}

// The engine's write, with the person there to answer: no question, and the display
// information goes in as a save that nobody answers puts it.
TEST_F(NetFileCommandsTest, TheEngineWriteAsksNothingOfTheViews) {
    bnet* net = Read(true);
    ASSERT_NE(net, nullptr);
    ShowMessages(true);
    filespec* file = newfilespec_ut(newstr_ut(path_.c_str()), env);
    WriteNetFile_bn(net, file);
    freefilespec_ut(file);
    EXPECT_EQ(display.calls.size(), 0u);
    EXPECT_NE(ReadWholeFile(path_).find("visual"), std::string::npos);
    EXPECT_TRUE(FirstView(net)->filehasvis);
}

} // namespace
