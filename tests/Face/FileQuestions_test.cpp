/*
 * Tests the questions for a file to save or to open, in both their forms. With ShowMessages(false)
 * the question is text answered by scripted keys; with ShowMessages(true) it goes to the display's
 * file dialog, answered by scripted texts. The caller hands over a file record and gets it back
 * with the chosen name, or null when the question is cancelled. The rules for filters and
 * extensions are first tested on their own, then seen at work in the answers, the recorded dialog
 * requests and the message text.
 */
#include "Face/FileQuestions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Face/Files.h"
#include "support/EnvFixture.h"
#include "support/TempDir.h"

namespace {

class FileQuestionsTest : public EnvFixture {
  protected:
    // newstr_ut makes a copy of the name, which the record can keep after the string passed in is
    // gone.
    filespec* Spec(const std::string& name) { return newfilespec_ut(newstr_ut(name.c_str()), env); }
    // Answers the question: the file record back (freed here), or "" when it was cancelled.
    static std::string Chosen(filespec* fs) {
        if (!fs) return "";
        // Copied first, because the record is freed before the name is returned.
        std::string name = fs->name;
        // The name part has to follow the new name; one left from the proposal would differ here.
        EXPECT_STREQ(fs->namepart, namepart_ut(fs->name));
        EXPECT_EQ(fs->nextcaseposn, -1);
        freefilespec_ut(fs);
        return name;
    }

    TempDir dir;
};

// ---- Filters and extensions

TEST_F(FileQuestionsTest, FiltersFollowTheTypeCodes) {
    FileQuestion_fc dialog;
    // Codes are four letters each: this string is DNET and ALLL, which gives two filters in that
    // order.
    FileTypeFilters_fc(&dialog, "DNETALLL");
    ASSERT_EQ(dialog.filters.size(), 2u);
    EXPECT_EQ(dialog.filters[0].text, "Belief Net Files    (.dne)");
    EXPECT_EQ(dialog.filters[0].patterns, "*.dne;*.dnet");
    EXPECT_EQ(dialog.filters[1].text, "All Files    ");
    EXPECT_EQ(dialog.filters[1].patterns, "*.*");
    // PROC has no filter of its own, and the list is cleared on each call, so the two filters from
    // before are gone.
    FileTypeFilters_fc(&dialog, "PROC");
    EXPECT_TRUE(dialog.filters.empty());
    // Read in fours this is CASE, ATXT, PROC, BNET, TEXT and the cut DNE. PROC and DNE add
    // nothing, which leaves four filters.
    FileTypeFilters_fc(&dialog, "CASEATXTPROCBNETTEXTDNE"); // a cut code adds none
    ASSERT_EQ(dialog.filters.size(), 4u);
    EXPECT_EQ(dialog.filters[0].patterns, "*.cas;*.case");
    EXPECT_EQ(dialog.filters[1].patterns, "*.dne;*.dnet;*.cas;*.case;*.txt;*.text;*.asc");
    EXPECT_EQ(dialog.filters[2].text, "Belief Net Files    (.dne .net .dsc .dxp)");
    EXPECT_EQ(dialog.filters[2].patterns, "*.dne;*.dnet;*.net;*.dsc;*.dxp;*.erg");
    EXPECT_EQ(dialog.filters[3].text, "Text Files    (.txt .asc)");
}

// One row: the name as typed, the default and the second extension (either may be null), and the
// name expected back.
struct ExtensionCase {
    const char* name;
    const char* defaultext;
    const char* secondext;
    const char* result;
};

// A name that already ends in the default or second extension, in upper or lower case, is kept.
// Otherwise the default is appended, not put in place of what is there: Asia.net becomes
// Asia.net.dne. A second extension of ".*" accepts any short alphabetic one, so run.asc stays
// while run.xhtml gets .txt. Without a default nothing is added.
TEST_F(FileQuestionsTest, DefaultExtension) {
    const ExtensionCase cases[] = {
        {"/n/Asia", ".dne", ".dnet", "/n/Asia.dne"},
        {"/n/ASIA.DNET", ".dne", ".dnet", "/n/ASIA.DNET"},
        {"/n/Asia.Dne", ".dne", ".dnet", "/n/Asia.Dne"},
        {"/n/Asia.net", ".dne", ".dnet", "/n/Asia.net.dne"},
        {"/n/run.log", ".txt", ".log", "/n/run.log"},
        {"/n/run", ".txt", ".log", "/n/run.txt"},
        {"/n.d/run", ".txt", ".log", "/n.d/run.txt"}, // a dot in a folder is no extension
        {"/n/run.asc", ".txt", ".*", "/n/run.asc"},
        {"/n/run.xhtml", ".txt", ".*", "/n/run.xhtml.txt"}, // not short
        {"/n/run.7z", ".txt", ".*", "/n/run.7z.txt"},     // not alphabetic
        {"/n/run", ".txt", ".*", "/n/run.txt"},
        {"/n/run", nullptr, ".*", "/n/run"},
        {"/n/run.x", ".cas", nullptr, "/n/run.x.cas"},
    };
    for (const ExtensionCase& c : cases)
        EXPECT_EQ(WithDefaultExtension_fc(c.name, c.defaultext, c.secondext), c.result) << c.name;
}

// Short means one to four characters, all letters, given without the dot; "dnets" has five and
// "1ne" starts with a digit.
TEST_F(FileQuestionsTest, ShortExtensions) {
    EXPECT_TRUE(IsShortExtension_fc("dne"));
    EXPECT_TRUE(IsShortExtension_fc("dnet"));
    EXPECT_FALSE(IsShortExtension_fc("dnets"));
    EXPECT_FALSE(IsShortExtension_fc("1ne"));
    EXPECT_FALSE(IsShortExtension_fc(""));
    EXPECT_FALSE(IsShortExtension_fc(nullptr));
}

// ---- Text mode

TEST_F(FileQuestionsTest, SavingMakesANewFileAndRemembersItsFolder) {
    ShowMessages(false);
    const std::string typed = dir.file("Asia");
    ScriptKeys((typed + "\n").c_str());
    EXPECT_EQ(Chosen(AskSaveFile_fc(Spec(dir.file("old.dne")), "DNETALLL", ".dne", ".dnet", true, nullptr)),
              typed + ".dne");
    EXPECT_EQ(ReadWholeFile(typed + ".dne"), ""); // made, empty
    EXPECT_EQ(access(typed.c_str(), F_OK), -1);   // and no file without the extension
    EXPECT_EQ(LastFolder_fc(), dir.path() + "/");
    // No prompt was passed, so the standard one is used, with the proposed name in brackets; the
    // typed name is not part of the message text.
    EXPECT_EQ(display.messages, "Name to save file:  (" + dir.file("old.dne") + "): \n");
    // A record made without a name starts out with the remembered folder as its name.
    filespec* empty = newfilespec_ut(nullptr, env);
    EXPECT_EQ(std::string(empty->name), dir.path() + "/");
    freefilespec_ut(empty);
}

TEST_F(FileQuestionsTest, AnExistingFileIsOverwrittenOnlyAfterYes) {
    ShowMessages(false);
    const std::string kept = dir.file("kept.txt");
    WriteWholeFile(kept, "data");
    // The keys are the name and Enter, then n, then the name and Enter again, then y. The n leads
    // back to the question for a name, and n and y need no Enter.
    ScriptKeys((kept + "\nn" + kept + "\ny").c_str());
    EXPECT_EQ(Chosen(AskSaveFile_fc(Spec(kept), "TEXT", ".txt", ".log", false, nullptr)), kept);
    EXPECT_EQ(ReadWholeFile(kept), "data"); // the question does not write it
    const std::string question = "Overwrite existing file named '" + kept + "'? (yes/NO) ";
    const size_t first = display.messages.find(question);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(display.messages.find(question, first + 1), std::string::npos);
}

TEST_F(FileQuestionsTest, BadNamesAreAskedAgainAndEscapeFreesTheSpec) {
    ShowMessages(false);
    const std::string missing = dir.file("no/such/folder.txt");
    // Longer than any path the system accepts, so this name fails whatever the folder holds.
    const std::string toolong(PATH_MAX + 100, 'a');
    // Two bad names, each ended by Enter, then Escape in place of a third.
    ScriptKeys((missing + "\n" + toolong + "\n\x1b").c_str());
    // The file record is freed on the way out; the sanitizer would see a leak or a double free.
    EXPECT_EQ(AskSaveFile_fc(Spec(dir.file("x.txt")), "TEXT", nullptr, nullptr, false, nullptr), nullptr);
    EXPECT_NE(display.messages.find("Bad file name '" + missing + "'\n"), std::string::npos);
    EXPECT_NE(display.messages.find("Bad file name 'aaaa"), std::string::npos);
    EXPECT_EQ(display.messages.substr(display.messages.size() - 8), "\nCANCEL\n");
    // A cancelled question remembers no folder, not even that of the proposal.
    EXPECT_EQ(LastFolder_fc(), std::string());
}

TEST_F(FileQuestionsTest, OpeningNeedsAReadableFile) {
    ShowMessages(false);
    const std::string there = dir.file("there.cas");
    const std::string locked = dir.file("locked.cas");
    WriteWholeFile(there, "A\n");
    WriteWholeFile(locked, "A\n");
    // Mode 0 shuts out the owner but not root, so the keys and the checks below leave this file
    // out when the test runs as root.
    chmod(locked.c_str(), 0);
    // Each name that can't be read brings the question back, so the names are used up in this
    // order until the last one is accepted.
    const std::string keys = dir.file("gone.cas") + "\n" + dir.file("none/x.cas") + "\n" +
                             (geteuid() != 0 ? locked + "\n" : "") + there + "\n";
    ScriptKeys(keys.c_str());
    EXPECT_EQ(Chosen(AskOpenFile_fc(Spec(there), "CASEALLL", "Case file for %s", "net")), there);
    EXPECT_NE(display.messages.find("There is no file named '" + dir.file("gone.cas") + "'\n"), std::string::npos);
    EXPECT_NE(display.messages.find("There is no file named '" + dir.file("none/x.cas") + "'\n"), std::string::npos);
    if (geteuid() != 0) {
        EXPECT_NE(display.messages.find("Not permitted to read any file named '" + locked + "'\n"),
                  std::string::npos);
    }
    EXPECT_EQ(display.messages.rfind("Case file for net:  (" + there + "): ", 0), 0u);
}

// The prompt is formatted once; "%%s" in the format then shows the proposed name, and a
// name holding '%' stays text.
TEST_F(FileQuestionsTest, PromptShowsTheProposedName) {
    ShowMessages(false);
    // One Escape for each of the two questions.
    ScriptKeys("\x1b\x1b");
    AskSaveFile_fc(Spec("/n/100%d.txt"), "TEXT", ".txt", ".log", false, "Save %s log as %%s?", "the");
    // Here "%s" arrives inside an argument, and it is still replaced by the proposed name, because
    // that is filled in after the formatting.
    AskOpenFile_fc(Spec("/n/a%n.txt"), "TEXT", "%s", "Read %s");
    EXPECT_EQ(display.messages, "Save the log as /n/100%d.txt?  (/n/100%d.txt): \nCANCEL\n"
                                "Read /n/a%n.txt:  (/n/a%n.txt): \nCANCEL\n");
}

// ---- Dialogs

TEST_F(FileQuestionsTest, SaveDialogGetsWhatItShows) {
    ShowMessages(true);
    // The null text is a Cancel, meant for the second question.
    display.ScriptTexts({"/home/u/nets/Car", nullptr});
    EXPECT_EQ(Chosen(AskSaveFile_fc(Spec("/home/u/old/Asia.dne"), "DNETALLL", ".dne", ".dnet", true,
                                    "Save net %s as", "Asia")),
              "/home/u/nets/Car.dne");
    EXPECT_EQ(LastFolder_fc(), std::string("/home/u/nets/"));
    EXPECT_EQ(AskSaveFile_fc(Spec("/home/u/old/"), "TEXT", nullptr, nullptr, false, nullptr), nullptr);
    ASSERT_EQ(display.files.size(), 2u);
    const FileQuestion_fc& asked = display.files[0];
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.defaultext, ".dne");
    EXPECT_EQ(asked.title, "Save net Asia as");
    EXPECT_EQ(asked.folder, "/home/u/old/");
    EXPECT_EQ(asked.name, "/home/u/old/Asia.dne");
    EXPECT_TRUE(asked.confirmoverwrite);
    const FileQuestion_fc& folder = display.files[1];
    // The proposal's folder wins over the remembered one, which is /home/u/nets/ by now.
    EXPECT_EQ(folder.folder, "/home/u/old/"); // a proposal ending in '/' is where to start
    EXPECT_EQ(folder.name, "");
    EXPECT_EQ(folder.title, ""); // the dialog's own
    EXPECT_EQ(folder.defaultext, "");
    // Each dialog leaves a line with its title and the answer. The second had no title, so its
    // line uses the standard prompt.
    EXPECT_EQ(display.messages, "Save net Asia as /home/u/nets/Car.dne\nName to save file: CANCEL\n");
}

TEST_F(FileQuestionsTest, SaveDialogTakesTheProposalsShortExtension) {
    ShowMessages(true);
    display.ScriptTexts({"/n/b.cas"});
    EXPECT_EQ(Chosen(AskSaveFile_fc(Spec("/n/a.cas"), "CASE", nullptr, nullptr, false, nullptr)), "/n/b.cas");
    // The call passes no extensions, so this one can only come from the proposal, /n/a.cas.
    EXPECT_EQ(display.files[0].defaultext, ".cas");
}

// A name typed with an extension of its own is never given the default one on top of it
// (x.net.dne): it is refused with -2596 and asked again with the default in its place; a
// name whose extension is the second one, or that has none, is taken.
TEST_F(FileQuestionsTest, ANameWithAnotherExtensionIsRefusedAndAskedAgain) {
    ShowMessages(true);
    // The first text is refused and the second answers the repeated dialog. The refusal's own box
    // has no scripted answer, and its default lets the question go on.
    display.ScriptTexts({"/n/x.net", "/n/x.dne"});
    EXPECT_EQ(Chosen(AskSaveFile_fc(Spec("/n/a.dne"), "DNETALLL", ".dne", ".dnet", true, nullptr)), "/n/x.dne");
    ASSERT_EQ(display.files.size(), 2u);
    EXPECT_EQ(display.files[1].name, "/n/x.dne") << "asked again with the default extension";
    EXPECT_NE(display.messages.find("Can't save as '/n/x.net'"), std::string::npos) << display.messages;
    EXPECT_EQ(lasterror_sy(env)->number, -2596);
    // .DNET is the second extension in capitals. The ".2" of v1.2 is not alphabetic, so it does
    // not count as an extension and .dne is added after it.
    display.ScriptTexts({"/n/y.DNET", "/n/v1.2"});
    EXPECT_EQ(Chosen(AskSaveFile_fc(Spec("/n/a.dne"), "DNETALLL", ".dne", ".dnet", true, nullptr)), "/n/y.DNET");
    EXPECT_EQ(Chosen(AskSaveFile_fc(Spec("/n/a.dne"), "DNETALLL", ".dne", ".dnet", true, nullptr)), "/n/v1.2.dne");
    // Two more dialogs, one for each name: neither was asked again.
    EXPECT_EQ(display.files.size(), 4u);
    // Cancel in the refusal's box cancels the question.
    display.ScriptTexts({"/n/x.net"});
    display.ScriptAnswers({DisplayAnswer_fc::Cancel});
    EXPECT_EQ(AskSaveFile_fc(Spec("/n/a.dne"), "DNETALLL", ".dne", ".dnet", true, nullptr), nullptr);
    // Only one more dialog, so the Cancel ended the question without another round.
    EXPECT_EQ(display.files.size(), 5u);
    abortstate_ut = 0;
}

// A display whose dialog fails reports its error code before the Cancel.
class FailingDialogs : public NoDisplay_fc {
  public:
    FileAnswer_fc AskFile(const FileQuestion_fc&) override {
        FileAnswer_fc answer;
        // Only the error is set, so the answer still reads as a Cancel and the code shows up in
        // the message line.
        answer.error = 12290;
        return answer;
    }
};

TEST_F(FileQuestionsTest, OpenDialogCancelledOrFailed) {
    ShowMessages(true);
    // One text for two questions: the second finds the script empty and is cancelled.
    display.ScriptTexts({"/n/a.dne"});
    EXPECT_EQ(Chosen(AskOpenFile_fc(Spec("/n/x.dne"), "BNETALLL", nullptr)), "/n/a.dne");
    EXPECT_TRUE(display.files[0].offercreate);
    EXPECT_FALSE(display.files[0].save);
    EXPECT_EQ(AskOpenFile_fc(Spec("/n/x.dne"), "BNETALLL", nullptr), nullptr);
    // Being a NoDisplay_fc, it gathers its own messages, so the line for the failed dialog lands
    // there and not in the fixture's display.
    FailingDialogs failing;
    SetDisplay_fc(&failing);
    EXPECT_EQ(AskOpenFile_fc(Spec("/n/x.dne"), "BNETALLL", nullptr), nullptr);
    SetDisplay_fc(nullptr);
    EXPECT_EQ(display.messages, "File to read: /n/a.dne\nFile to read: CANCEL\n");
    EXPECT_EQ(failing.messages, "File to read: (err 12290) CANCEL\n");
}

TEST_F(FileQuestionsTest, WithoutUserInteractionNothingIsAsked) {
    // ShowMessages was not called, so there is nobody to ask; the question counts as an internal
    // error and returns null.
    ExpectInternalErrors();
    EXPECT_EQ(AskOpenFile_fc(Spec("/n/x.dne"), "BNETALLL", nullptr), nullptr);
    EXPECT_TRUE(display.files.empty());
    abortstate_ut = 0;
}

} // namespace
