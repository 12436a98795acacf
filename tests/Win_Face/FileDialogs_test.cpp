// The file questions in window mode as the dialog receives and answers them, scripted on
// the headless platform: filters, default extensions, where the dialog starts, cancels and
// dialog errors, and paths of any length.
#include "Win_Face/WinDisplay.h"

#include "Basic/File.h"
#include "Basic/Strings.h"
#include "Face/FileQuestions.h"
#include "Platform/CommonDialogs.h"
#include "Platform/headless/Headless.h"
#include "support/EnvFixture.h"
#include "support/ScopedPlatform.h"

using namespace platform;

namespace {

// Puts the file questions to a scripted dialog and checks both directions: the FileAsk that the
// dialog receives and the filespec made from its answer. A test calls answer first, then
// AskOpenFile_fc or AskSaveFile_fc, and then reads asked, which holds the latest request. Cancels
// and dialog errors are also looked for in the text that the windowed display collects in
// messages. A returned filespec belongs to the test, which frees it.
class FileDialogsTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        SetDisplay_fc(&windowed);
        ShowMessages(true);
    }
    void TearDown() override {
        // The display is a member of this fixture, so the global pointer to it has to go before
        // the member does.
        SetDisplay_fc(nullptr);
        EnvFixture::TearDown();
    }
    // The spec is built in env, so it can be used only after EnvFixture::SetUp has run.
    filespec* spec(const char* name) { return newfilespec_ut(newstr_ut(name), env); }
    // Answers the next dialog with `path` (or a cancel with `error` when NULL) and keeps what it was asked.
    void answer(const char* path, int32_t error = 0) {
        // The handler keeps the pointer and not the text, so the string passed as path has to live
        // until the dialog has been answered.
        headless::answerFile([this, path, error](const FileAsk& ask) {
            asked = ask;
            return path ? FileAnswer{true, path, 0} : FileAnswer{false, "", error};
        });
    }

    ScopedPlatform platform;
    WinDisplay_fc windowed;
    FileAsk asked;
};

// The type string is read in groups of four letters: BNET, TEXT and ALLL give three filters in
// that order. A label may name fewer extensions than its filter matches; the first names four and
// has six patterns. The prompt format "%s" is filled from the argument after it to make the title.
TEST_F(FileDialogsTest, FiltersAsTheDialogReceivesThem) {
    using Patterns = std::vector<std::string>;
    answer(nullptr);
    EXPECT_EQ(AskOpenFile_fc(spec("a.dne"), "BNETTEXTALLL", "%s", "Document to Open"), nullptr);
    ASSERT_EQ(asked.filters.size(), 3u);
    EXPECT_EQ(asked.filters[0].label, "Belief Net Files    (.dne .net .dsc .dxp)");
    EXPECT_EQ(asked.filters[0].patterns, (Patterns{"*.dne", "*.dnet", "*.net", "*.dsc", "*.dxp", "*.erg"}));
    EXPECT_EQ(asked.filters[1].patterns, (Patterns{"*.txt", "*.text", "*.asc"}));
    EXPECT_EQ(asked.filters[2].label, "All Files    ");
    EXPECT_EQ(asked.filters[2].patterns, Patterns{"*"}) << "every name, those without a dot too";
    EXPECT_EQ(asked.title, "Document to Open");
    EXPECT_TRUE(asked.offerCreate);
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(filterLabel(asked.filters[0]), "Belief Net Files    (.dne .net .dsc .dxp) "
                                             "(*.dne *.dnet *.net *.dsc *.dxp *.erg)");

    answer(nullptr);
    // Three codes go in, DNET, PROC and ALLL, but two filters come out, so a filter's index need
    // not equal its code's place in the string.
    EXPECT_EQ(AskSaveFile_fc(spec("a.dne"), "DNETPROCALLL", ".dne", ".dnet", true, nullptr), nullptr);
    ASSERT_EQ(asked.filters.size(), 2u); // PROC adds none
    EXPECT_EQ(asked.filters[0].label, "Belief Net Files    (.dne)");
    EXPECT_EQ(asked.filters[0].patterns, (Patterns{"*.dne", "*.dnet"}));
    EXPECT_TRUE(asked.save);
    EXPECT_TRUE(asked.confirmOverwrite);
    EXPECT_EQ(asked.title, ""); // no prompt format: the dialog's own title
}

// A chosen name without an extension gets the default one, so "/tmp/run" becomes "/tmp/run.txt". A
// name that already ends in the second extension is kept, in any case of letters, as
// "/tmp/NET.DNET" shows. A second extension of ".*" lets any extension stand, so "run.abc" is not
// turned into "run.abc.txt".
TEST_F(FileDialogsTest, DefaultExtensionsThroughTheDialog) {
    struct Row {
        const char* defaultext;
        const char* secondext;
        const char* chosen;
        const char* dialogext; // as the dialog is given it: no dot
        const char* result;
    };
    const Row rows[] = {
        {".dne", ".dnet", "/tmp/net", "dne", "/tmp/net.dne"},
        {".dne", ".dnet", "/tmp/NET.DNET", "dne", "/tmp/NET.DNET"},
        {".txt", ".log", "/tmp/run.log", "txt", "/tmp/run.log"},
        {".txt", ".log", "/tmp/run", "txt", "/tmp/run.txt"},
        {".txt", ".*", "/tmp/run.abc", "txt", "/tmp/run.abc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosen);
        answer(row.chosen);
        filespec* fs = AskSaveFile_fc(spec("proposed"), "TEXT", row.defaultext, row.secondext, false, nullptr);
        ASSERT_NE(fs, nullptr);
        EXPECT_STREQ(fs->name, row.result);
        EXPECT_EQ(asked.defaultExtension, row.dialogext);
        freefilespec_ut(fs);
    }
}

TEST_F(FileDialogsTest, FolderProposalsCancelsErrorsAndLongPaths) {
    answer(nullptr);
    AskOpenFile_fc(spec("/tmp/nets/"), "DNETALLL", nullptr);
    // A proposal ending in a slash is a folder alone: the dialog starts there and the name stays
    // empty.
    EXPECT_EQ(asked.folder, "/tmp/nets/");
    EXPECT_EQ(asked.name, "");
    EXPECT_NE(windowed.messages.find("CANCEL\n"), std::string::npos);
    // This must be checked before the error case below, because the messages of the whole test
    // pile up in one string.
    EXPECT_EQ(windowed.messages.find("(err"), std::string::npos);

    // A dialog error ends like a cancel for the caller, with a null result, but its number is
    // printed in front of the word CANCEL.
    answer(nullptr, 12);
    EXPECT_EQ(AskSaveFile_fc(spec("/tmp/a.dne"), "DNET", ".dne", ".dnet", false, nullptr), nullptr);
    EXPECT_NE(windowed.messages.find("(err 12) CANCEL\n"), std::string::npos) << windowed.messages;
    EXPECT_EQ(asked.folder, "/tmp/");
    // For a file proposal the dialog gets the folder and, as the name, the full path rather than
    // "a.dne".
    EXPECT_EQ(asked.name, "/tmp/a.dne");

    // The path has 5 + 400 + 4 = 409 characters, more than the 260 of a classic Windows path
    // buffer. Its last part alone is longer than the 255 bytes that common Linux file systems
    // allow for a name, so the file cannot exist and the offer to create it is sure to come.
    std::string longpath = "/tmp/" + std::string(400, 'n') + ".dne";
    answer(longpath.c_str());
    headless::answerBox([](const BoxSpec& box) { // a missing file: our own offer to create it
        EXPECT_NE(box.text.find("does not exist"), std::string::npos);
        // Yes accepts the missing file, so the question still returns a filespec; the path in it
        // must not have been cut on the way.
        return BoxAnswer::Yes;
    });
    filespec* fs = AskOpenFile_fc(spec("/tmp/a.dne"), "DNET", nullptr);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(std::string(fs->name), longpath); // taken whole
    freefilespec_ut(fs);
}

} // namespace
