// Text editors on the headless platform with the no-display answering questions: files in
// and out, Close and its question, menu states, the editing commands, finding, the Messages
// window and printing on the fake printers.
#include "Win_Face/TextEditors.h"

#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Face/FaceServices.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/FindDialogs.h"
#include "Platform/headless/FakePrinters.h"
#include "Win_Face/Printing.h"
#include "Win_Face/ProgramResources.h"
#include "Win_Face/WinDisplay.h"
#include "support/FaceWindowFixture.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <sys/stat.h>

using namespace platform;
namespace fake = platform::headless;

namespace {

// Runs text editors without a screen: a scripted display answers their questions and records the
// boxes, beeps and messages they cause. A test makes an editor with text or from a file in a
// temporary folder, sends it commands by number, and then looks at the control's text, the
// editor's record, the written file or the recorded calls. Find texts, the find dialog, the
// Messages window and the editor font are globals shared by the editors, so tests set or clear
// them around their use. Scripted answers have to be in place before the command that asks for
// them.
class TextEditorTest : public FaceWindowFixture {
  protected:
    void SetUp() override {
        FaceWindowFixture::SetUp();
        ASSERT_TRUE(UseProgramResources_fc());
        ShowMessages(true);
        ASSERT_TRUE(InitTextEditors_fc(true));
        InitPrinter_fc(true);
        // The find and replace texts are globals that outlive an editor, so a text left by an
        // earlier test would otherwise still be searched for.
        FindText__fc.clear();
        ReplaceText__fc.clear();
    }
    void TearDown() override {
        // Closes from the back of the list until it is empty. This relies on CloseEditor_fc taking
        // the window off the list; a window that belongs to no editor ends the loop, since it
        // could not be closed this way.
        while (!FaceWindows_fc.empty()) {
            texteditor_fc* e = EditorOfWindow_fc(FaceWindows_fc.back()->hwnd);
            if (!e) break;
            // With both flags cleared the close neither asks whether to save nor calls the owner's
            // callback, so no scripted answer is needed here.
            e->modified = false;
            e->bound = false;
            CloseEditor_fc(e);
        }
        InitPrinter_fc(false);
        FaceWindowFixture::TearDown();
    }
    texteditor_fc* editorWith(const std::string& text) {
        texteditor_fc* e = MakeTextEditor_fc(false, false, nullptr);
        e->control->setText(text);
        // Cleared after the text goes in, so the editor starts unmodified whether or not setting
        // the text raised the flag.
        e->modified = false;
        return e;
    }
    // Reported in a box or in the Messages text.
    bool shown(int32_t number) {
        // Looks in both places because some errors come up in a message box and others are written
        // as text holding the number. A test that reuses a number has to reset the display first,
        // or the earlier report is found again.
        for (const DisplayCall_fc& call : display.CallsOf(DisplayKind_fc::MessageBox))
            if (call.number == number) return true;
        return display.messages.find(std::to_string(number)) != std::string::npos;
    }
    int count(DisplayKind_fc kind) { return display.CountOf(kind); }
    static WindowId controlOf(texteditor_fc* e) {
        // An editor whose control is of another class gives an empty id, which callers check
        // before they use it.
        auto* c = dynamic_cast<ControlText_fc*>(e->control.get());
        return c ? c->control() : WindowId{};
    }
    texteditor_fc* open(const std::string& path) {
        filespec* fs = newfilespec_ut(newstr_ut(path.c_str()), env);
        texteditor_fc* e = OpenTextFile_fc(fs);
        // The file specification still belongs to the caller after the open, so it is freed here
        // whether or not the file could be read.
        freefilespec_ut(fs);
        return e;
    }
    bool isOpen(texteditor_fc* e) {
        // Compares owner pointers without following e, so it can also be asked about an editor
        // that has just been closed.
        for (window_fc* w : FaceWindows_fc)
            if (w->owner == e) return true;
        return false;
    }

    TempDir dir;
};

TEST_F(TextEditorTest, AFileUpToThirtyThousandBytesOpensAsItsBytes) {
    // 29998 characters and the two bytes of the line end make exactly 30000, the largest size that
    // opens.
    std::string text(29998, 'x');
    text += "\r\n";
    WriteWholeFile(dir.file("ok.txt"), text);
    texteditor_fc* e = open(dir.file("ok.txt"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->control->text(), text);
    EXPECT_EQ(e->name, "ok.txt");
    EXPECT_EQ(titleOf(e->window->hwnd), "ok.txt");
    EXPECT_FALSE(e->modified);
}

TEST_F(TextEditorTest, AFileTooLargeMissingOrBeyondMemoryLeavesAnEmptyEditorWithoutName) {
    // One byte past the limit, so this fails by size. The second file is well under it and fails
    // only through the memory hook below.
    WriteWholeFile(dir.file("big.txt"), std::string(30001, 'x'));
    WriteWholeFile(dir.file("unread.txt"), std::string(12345, 'x'));
    struct Case {
        std::string path;
        int32_t number;
        bool nomemory;
    } cases[] = {{dir.file("big.txt"), -2442, false},
                 {dir.file("missing.txt"), -2441, false},
                 {dir.file("unread.txt"), -2443, true}};
    for (const Case& c : cases) {
        // Reports of the previous case would otherwise still satisfy shown() for this one.
        display.Reset();
        // The system has no block the size of the file's bytes, nor does the reserve.
        if (c.nomemory) memsystemfails_ut = [](size_t size) { return size >= 12345 && size < 12500; };
        texteditor_fc* e = open(c.path);
        if (c.nomemory) {
            // The hook goes before anything else is allocated, and the abort state is cleared so
            // that the checks and the next case run as after a fresh command.
            memsystemfails_ut = nullptr;
            freemem_ut(nullptr); // the reserve back, as the program's next command has it
            abortstate_ut = 0;
        }
        ASSERT_TRUE(e);
        EXPECT_TRUE(shown(c.number)) << c.path;
        EXPECT_EQ(shown(-2019), !c.nomemory) << c.path; // out of memory, the command stops
        EXPECT_EQ(e->control->length(), 0);
        EXPECT_TRUE(e->name.empty());
        EXPECT_TRUE(e->path.empty());
        // rfind with position 0 can match only at the start, so a result of 0 means the title
        // begins with the prefix.
        EXPECT_EQ(titleOf(e->window->hwnd).rfind("(Untitled-", 0), 0u) << "the window stays untitled";
    }
}

TEST_F(TextEditorTest, SaveAsAddsTheTextExtensionUnlessTheNameHasOne) {
    struct Case {
        const char* typed;
        const char* written;
    } cases[] = {{"notes", "notes.txt"}, {"notes.md", "notes.md"}};
    for (const Case& c : cases) {
        texteditor_fc* e = editorWith("line one\r\nline two");
        e->modified = true;
        // Answers the question for a file name that command 250 asks.
        display.ScriptTexts({dir.file(c.typed).c_str()});
        EXPECT_TRUE(EditorCommand_fc(e, 250));
        EXPECT_EQ(e->path, dir.file(c.written));
        EXPECT_EQ(ReadWholeFile(dir.file(c.written)), "line one\nline two") << "typed text is written with LF";
        // After saving under a new name the title is the full path, whereas opening a file shows
        // just its name.
        EXPECT_EQ(titleOf(e->window->hwnd), dir.file(c.written));
        EXPECT_FALSE(e->modified);
    }
}

TEST_F(TextEditorTest, AFileReadIsWrittenBackAsItsOwnBytes) {
    WriteWholeFile(dir.file("dos.txt"), "a\r\nb\r\n");
    texteditor_fc* e = open(dir.file("dos.txt"));
    // An empty selection at 0 makes the replacement a plain insertion before the first character.
    e->control->select(0, 0);
    e->control->replaceSelection("z", true, true);
    EXPECT_TRUE(e->modified);
    // Command 240 writes to the path the editor already has, so no name is scripted. The line ends
    // stay CR LF as they were read, unlike text typed into a new editor, which is written with LF.
    EditorCommand_fc(e, 240);
    EXPECT_EQ(ReadWholeFile(dir.file("dos.txt")), "za\r\nb\r\n");
    EXPECT_FALSE(e->modified);
}

TEST_F(TextEditorTest, AFailedWriteReportsAndKeepsTheEditor) {
    texteditor_fc* e = editorWith("text");
    e->modified = true;
    // The folder does not exist, so the name is accepted but the write fails.
    display.ScriptTexts({dir.file("no/such/folder/x.txt").c_str()});
    EditorCommand_fc(e, 250);
    EXPECT_TRUE(shown(-2444));
    EXPECT_TRUE(shown(-2440));
    EXPECT_TRUE(isOpen(e));
    EXPECT_TRUE(e->modified);
    // Setting the path directly lets command 240 write without asking for a name; its failure has
    // a number of its own, -2184.
    e->path = dir.file("gone/y.txt");
    // Drops the reports of the first failure, so that the next check sees only the second.
    display.Reset();
    EditorCommand_fc(e, 240);
    EXPECT_TRUE(shown(-2184));
    EXPECT_TRUE(e->modified);
}

TEST_F(TextEditorTest, CloseOfAModifiedEditorAsksWhetherToSave) {
    // Yes with no file asks for one: cancelled, nothing saved, the editor stays.
    texteditor_fc* e = editorWith("text");
    e->modified = true;
    display.ScriptAnswers({DisplayAnswer_fc::Yes});
    // A null text stands for cancelling the file name question. The save then has not happened, so
    // the close is given up as well.
    display.ScriptTexts({nullptr});
    EXPECT_FALSE(CloseEditor_fc(e));
    auto questions = display.CallsOf(DisplayKind_fc::YesNo);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Save current changes in " + e->name + "?");
    EXPECT_EQ(questions[0].caption, "TextEditor");
    // Yes with a file saves, then closes.
    display.ScriptAnswers({DisplayAnswer_fc::Yes});
    display.ScriptTexts({dir.file("kept.txt").c_str()});
    EXPECT_TRUE(CloseEditor_fc(e));
    EXPECT_EQ(ReadWholeFile(dir.file("kept.txt")), "text");
    // Cancel keeps, No closes without saving.
    texteditor_fc* f = editorWith("other");
    f->modified = true;
    // The answers are used up in order: Cancel goes to the first close and No to the second.
    display.ScriptAnswers({DisplayAnswer_fc::Cancel, DisplayAnswer_fc::No});
    EXPECT_FALSE(CloseEditor_fc(f));
    EXPECT_TRUE(isOpen(f));
    EXPECT_TRUE(CloseEditor_fc(f));
}

// The answer and the counter are globals because the callback is a plain function and cannot
// capture the test's locals.
bool closeAnswer;
int closeAsked;
// Returning false keeps the bound editor open, true lets it close.
bool closeCallback(void*, bool, texteditor_fc*) {
    ++closeAsked;
    return closeAnswer;
}

TEST_F(TextEditorTest, MessagesClosesAtOnceAndABoundEditorAsksItsOwner) {
    texteditor_fc* m = MakeTextEditor_fc(true, false, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "Tarvek Messages");
    EXPECT_EQ(MessagesWindow__fc, m->window->hwnd);
    EXPECT_EQ(MakeTextEditor_fc(true, false, nullptr), nullptr) << "the one Messages window is brought forward";
    // The flag would make an ordinary editor ask before closing; the Messages window closes
    // without a question.
    m->modified = true;
    EXPECT_TRUE(CloseEditor_fc(m));
    EXPECT_FALSE(MessagesWindow__fc);
    EXPECT_EQ(count(DisplayKind_fc::YesNo), 0);

    texteditor_fc* b = NewBoundTextEditor_fc("Description", "one\ntwo", nullptr, closeCallback, nullptr);
    ASSERT_TRUE(b);
    // Bound text arrives with LF and is held in the control with CR LF.
    EXPECT_EQ(b->control->text(), "one\r\ntwo");
    EXPECT_EQ(titleOf(b->window->hwnd), "Description");
    closeAnswer = false;
    closeAsked = 0;
    EXPECT_FALSE(CloseEditor_fc(b));
    closeAnswer = true;
    EXPECT_TRUE(CloseEditor_fc(b));
    // One call for the refused close and one for the accepted close: a refusal is not remembered,
    // the owner is asked again.
    EXPECT_EQ(closeAsked, 2);
}

TEST_F(TextEditorTest, AWindowDestroyedWithoutCloseTakesItsRecordsAlong) {
    texteditor_fc* m = MakeTextEditor_fc(true, false, nullptr);
    ASSERT_TRUE(m);
    m->modified = true;
    size_t before = FaceWindows_fc.size();
    // Goes past CloseEditor_fc, so the clean-up has to come from the window's destruction itself:
    // the Messages id is emptied and the window leaves the list, with no question although the
    // text is modified.
    destroyWindow(MessagesWindow__fc);
    EXPECT_FALSE(MessagesWindow__fc);
    EXPECT_EQ(FaceWindows_fc.size(), before - 1);
    EXPECT_EQ(count(DisplayKind_fc::YesNo), 0);
}

TEST_F(TextEditorTest, MenuStates) {
    texteditor_fc* e = editorWith("abc");
    texteditor_fc* b = NewBoundTextEditor_fc("B", "x", nullptr, nullptr, nullptr);
    struct Case {
        texteditor_fc* editor;
        int32_t command;
        bool modified, selection;
        int32_t enabled;
    } cases[] = {
        {e, 240, false, false, 0}, {e, 240, true, false, 1},  {b, 240, true, false, 0},
        {e, 250, false, false, 1}, {b, 250, false, false, 0}, {e, 365, false, false, 1},
        {e, 310, false, false, 0}, {e, 310, false, true, 1},  {e, 1800, false, true, 1},
        {e, 300, false, false, 0}, {e, 382, false, false, 1}, {e, 999, false, false, -1},
    };
    for (const Case& c : cases) {
        // Each row sets both the flag and the selection, so no row depends on the one before it.
        c.editor->modified = c.modified;
        c.editor->control->select(0, c.selection ? 1 : 0);
        int32_t enabled = -1;
        EditorCommandStatus_fc(c.command, c.editor, &enabled);
        EXPECT_EQ(enabled, c.enabled) << c.command;
    }
    e->control->replaceSelection("z", true, true);
    int32_t enabled = -1;
    EditorCommandStatus_fc(300, e, &enabled);
    EXPECT_EQ(enabled, 1) << "Undo once the control can undo";
    // Any existing window will do as the open dialog, since the menu state depends on the id being
    // set. It is emptied again below because it is a global.
    FindDialog__fc = hwndFrame__fc;
    EditorCommandStatus_fc(380, e, &enabled);
    EXPECT_EQ(enabled, 0) << "no Find while a find dialog is open";
    FindDialog__fc = WindowId{};
    e->modified = b->modified = false;
}

TEST_F(TextEditorTest, GoToLineTakesOnlyLinesThatExist) {
    texteditor_fc* e = editorWith("one\r\ntwo\r\nthree");
    // The text has three lines, so 4 is refused and 3 taken. The third line starts at 10: "one"
    // and "two" take 3 characters each plus 2 for their line ends.
    display.ScriptTexts({"4", "3"});
    EditorCommand_fc(e, 365);
    int32_t start = 0, end = 0;
    e->control->selection(&start, &end);
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 10);
    EXPECT_EQ(display.CallsOf(DisplayKind_fc::Text).size(), 2u) << "4 was refused and asked again";
}

TEST_F(TextEditorTest, FindNextWrapsWithABeepAndReportsAMiss) {
    texteditor_fc* e = editorWith("cat dog cat");
    FindText__fc = "cat";
    // The caret is at the end of the 11 characters, so nothing is found after it; the search
    // beeps, wraps and selects the first "cat", 0 to 3.
    e->control->select(11, 11);
    EditorCommand_fc(e, 382);
    int32_t start = 0, end = 0;
    e->control->selection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(count(DisplayKind_fc::Beep), 1);
    FindText__fc = "cow";
    // A search that begins at 0 has covered the whole text when it misses, so it does not wrap and
    // goes straight to the message.
    e->searchpos = 0;
    EditorFindReplace_fc(e, FindAction_fc::FindNext);
    EXPECT_EQ(count(DisplayKind_fc::Beep), 1) << "no beep from the start";
    ASSERT_EQ(count(DisplayKind_fc::MessageBox), 1);
    EXPECT_EQ(display.CallsOf(DisplayKind_fc::MessageBox)[0].text, "Text not found!");
}

TEST_F(TextEditorTest, TheReplaceDialogAsksItsEditorAndClosesOnCancel) {
    texteditor_fc* e = editorWith("cat dog cat");
    EditorCommand_fc(e, 386);
    ASSERT_TRUE(FindDialog__fc);
    int32_t enabled = -1;
    EditorCommandStatus_fc(380, e, &enabled);
    EXPECT_EQ(enabled, 0);
    setItemText(FindDialog__fc, FIND_TEXT_ITEM, "cat");
    setItemText(FindDialog__fc, REPLACE_TEXT_ITEM, "cow");
    clickItem(FindDialog__fc, REPLACE_ALL_BUTTON);
    // The click is handled when the waiting messages are processed, so the text can be checked
    // only after draining.
    drain();
    EXPECT_EQ(e->control->text(), "cow dog cow");
    EXPECT_EQ(FindText__fc, "cat");
    // Item 2 is the Cancel button by the usual dialog numbering.
    clickItem(FindDialog__fc, 2);
    drain();
    EXPECT_FALSE(FindDialog__fc);
}

TEST_F(TextEditorTest, ReplaceAllEndsEvenWhenTheReplacementHoldsTheFindText) {
    struct Case {
        const char* text;
        const char* find;
        const char* replace;
        const char* result;
        bool notfound;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa", false},
        {"a b a", "a", "", " b ", false},
        {"abc", "", "x", "abc", true}, // an empty find text matches nothing
        {"abc", "z", "x", "abc", true},
    };
    for (const Case& c : cases) {
        texteditor_fc* e = editorWith(c.text);
        FindText__fc = c.find;
        ReplaceText__fc = c.replace;
        // The display keeps its calls through the loop, so each case compares with the count taken
        // here.
        int before = count(DisplayKind_fc::MessageBox);
        // The search goes on after the inserted text, not inside it. In "aaa" each of the three
        // letters becomes "aa" once, giving six, and the loop ends.
        EditorFindReplace_fc(e, FindAction_fc::ReplaceAll);
        EXPECT_EQ(e->control->text(), c.result) << c.text;
        EXPECT_EQ(count(DisplayKind_fc::MessageBox) - before, c.notfound ? 1 : 0) << c.text;
        e->modified = false;
        CloseEditor_fc(e);
    }
}

TEST_F(TextEditorTest, TabifyMakesEachRunOfSpacesOneTab) {
    texteditor_fc* e = editorWith("x a  b c y");
    // Characters 2 to 8 are "a  b c". The double space and the single one become a tab each, so
    // the selection shrinks from 6 to 5 characters and ends at 7; the spaces at 1 and 8 lie
    // outside and stay.
    e->control->select(2, 8);
    EditorCommand_fc(e, 1800);
    EXPECT_EQ(e->control->text(), "x a\tb\tc y");
    int32_t start = 0, end = 0;
    e->control->selection(&start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 7);
    EditorCommand_fc(e, 300);
    EXPECT_EQ(e->control->text(), "x a  b c y") << "undoable";
}

TEST_F(TextEditorTest, AnEditorAtItsLimitKeepsTheTextAndWarns) {
    texteditor_fc* e = editorWith(std::string(TEXT_LIMIT_fc - 2, 'k'));
    // Five characters where only two still fit: the paste leaves the length as it was instead of
    // filling up the rest.
    CurrentDisplay_fc().PutClipboardText("12345", 5, nullptr);
    e->control->select(0, 0);
    EditorCommand_fc(e, 330);
    EXPECT_EQ(e->control->length(), TEXT_LIMIT_fc - 2);
    EXPECT_TRUE(shown(-2582));

    texteditor_fc* m = MakeTextEditor_fc(true, false, nullptr);
    m->control->setText(std::string(TEXT_LIMIT_fc - 2, 'm'));
    // Sends the notice directly, as the control does when full. The Messages window empties
    // itself, where an ordinary editor keeps its text and warns.
    m->control->notify(EditNotice_fc::Full);
    EXPECT_EQ(m->control->length(), 0) << "the Messages window starts afresh";
    e->modified = false;
}

TEST_F(TextEditorTest, ConsoleTextReachesTheMessagesWindowAsTheNoDisplayKeepsIt) {
    WinDisplay_fc windowed;
    SetDisplay_fc(&windowed);
    windowed.MessagesText("before the window\r\n");
    texteditor_fc* m = static_cast<texteditor_fc*>(NewTextEditor_fc(true, false, nullptr));
    ASSERT_TRUE(m);
    // Starts the kept text again at the moment the window exists, so that both sides hold the same
    // three pieces. The last two pieces form one line.
    windowed.messages.clear();
    const char* texts[] = {"one\r\n", "two ", "and more\r\n"};
    for (const char* t : texts) windowed.MessagesText(t);
    EXPECT_EQ(m->control->text(), windowed.messages);
    EXPECT_EQ(m->control->text().find("before"), std::string::npos) << "text before the window is not shown";
    // The display is a local object, so it is taken out of use before it goes out of scope.
    SetDisplay_fc(nullptr);
}

TEST_F(TextEditorTest, TheWindowShowsTheTextInTheEditorsFontAndTheFontChoiceChangesIt) {
    EditorLogFont__fc = FontChoice_fc{"Courier New", 90, false, false};
    texteditor_fc* e = editorWith("text");
    WindowId control = controlOf(e);
    ASSERT_TRUE(control);
    // 9 points on the 72 dpi headless screen: 9 pixels.
    ASSERT_TRUE(fontOf(control));
    // A negative height asks for the character height rather than the cell height; 400 is normal
    // weight and 700 below is bold.
    EXPECT_EQ(*fontOf(control), (FontSpec{"Courier New", -9, 400, false, false}));
    display.ScriptFont(FontChoice_fc{"Times New Roman", 140, true, true});
    EXPECT_TRUE(EditorCommand_fc(e, 50));
    ASSERT_TRUE(fontOf(control));
    EXPECT_EQ(*fontOf(control), (FontSpec{"Times New Roman", -14, 700, true, false}));
    EXPECT_EQ(edit::margins(control).left, 6) << "the margins are kept";
    EXPECT_EQ(edit::margins(control).right, 6);
    EXPECT_EQ(EditorLogFont__fc.family, "Times New Roman") << "and the next editor starts from it";
    texteditor_fc* next = editorWith("more");
    EXPECT_EQ(fontOf(controlOf(next))->height, -14);
    // The scripted font served one choice, so this command finds none. It still counts as handled
    // and leaves the font alone.
    EXPECT_TRUE(EditorCommand_fc(e, 50)); // no font chosen this time: nothing changes
    EXPECT_EQ(fontOf(control)->family, "Times New Roman");
}

TEST_F(TextEditorTest, TheMessagesWindowShowsItsNewestLineFromTheLeftEdge) {
    texteditor_fc* m = MakeTextEditor_fc(true, false, nullptr);
    ASSERT_TRUE(m);
    WindowId control = controlOf(m);
    placeWindow(control, {0, 0, 200, 100}); // about 9 lines of 37 characters
    for (int i = 0; i < 40; ++i) AddToMessagesWindow_fc(("line " + std::to_string(i) + "\r\n").c_str());
    // With nine rows in view, a first line of count - 9 puts the last line on the bottom row.
    EXPECT_EQ(edit::firstVisible(control).line, m->control->lineCount() - 9) << "scrolled down with the text";
    EXPECT_EQ(edit::firstVisible(control).column, 0);
    AddToMessagesWindow_fc((std::string(500, 'w') + " end").c_str()); // a long line, not ended yet
    // The line is 504 characters long and about 37 fit, so showing the caret means scrolling far
    // to the right.
    EXPECT_GT(edit::firstVisible(control).column, 400) << "the caret at its end is in view";
    AddToMessagesWindow_fc("\r\n");
    EXPECT_EQ(edit::firstVisible(control).column, 0) << "the newest line shows from the left edge";
    EXPECT_EQ(edit::firstVisible(control).line, m->control->lineCount() - 9) << "the newest line the last of 9 rows";
}

TEST_F(TextEditorTest, EditorTextComesBackWithLineFeeds) {
    texteditor_fc* e = editorWith("a\r\nb\r\n");
    e->modified = true;
    // Passing true also clears the modified flag. The returned block belongs to the caller, who
    // frees it with freemem_ut.
    char* text = GetEditorText_fc(e, true);
    EXPECT_STREQ(text, "a\nb\n");
    EXPECT_FALSE(e->modified);
    freemem_ut(text);
}

TEST_F(TextEditorTest, AFontTallerThanThePagePrintsOneLineAPage) {
    texteditor_fc* e = editorWith("one\r\ntwo\r\nthree");
    e->font.tenths = 20000; // 2000 points, far taller than a page
    editorlayout_fc layout;
    ASSERT_EQ(EditorPrintLayout_fc(e, &layout), 0);
    // A page holds at least one line even when the font is taller than the page, so three lines
    // give three pages.
    EXPECT_EQ(layout.linesperpage, 1);
    EXPECT_EQ(layout.pages, 3);
    fake::answerPrint([](PageSetup&, PrintChoice&) { return DialogEnd::Accepted; });
    EXPECT_EQ(PrintEditorText_fc(e), 0);
    auto jobs = fake::inspect::printedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].pages, 3);
    EXPECT_EQ(jobs[0].document, e->name);
}

TEST_F(TextEditorTest, CopiesPrintTheRangeOnceEachOrEachPageInARow) {
    texteditor_fc* e = editorWith("one\r\ntwo\r\nthree");
    e->font.tenths = 20000; // one line a page
    struct Case {
        bool collate;
        std::vector<std::string> pages;
    } cases[] = {{true, {"two", "three", "two", "three"}}, {false, {"two", "two", "three", "three"}}};
    for (const Case& c : cases) {
        // Pages 2 and 3 with two copies: collated they come as 2, 3, 2, 3, otherwise as 2, 2, 3,
        // 3. With one line a page, the printed words show the page order.
        fake::answerPrint([&c](PageSetup&, PrintChoice& choice) {
            choice.from = 2;
            choice.to = 3;
            choice.copies = 2;
            choice.collate = c.collate;
            return DialogEnd::Accepted;
        });
        EXPECT_EQ(PrintEditorText_fc(e), 0);
        std::vector<std::string> printed;
        // Jobs of earlier cases stay in the list, so the newest is the last one.
        auto jobs = fake::inspect::printedJobs();
        for (const auto& page : jobs.back().drawing)
            for (const DrawOp& op : page)
                if (op.kind == DrawKind::Text) printed.push_back(op.text);
        EXPECT_EQ(printed, c.pages) << c.collate;
    }
}

TEST_F(TextEditorTest, LinesArePrintedWithTheirTabsAtFourAverageCharacters) {
    texteditor_fc* e = editorWith("a\tb\r\nc");
    fake::answerPrint([](PageSetup&, PrintChoice&) { return DialogEnd::Accepted; });
    ASSERT_EQ(PrintEditorText_fc(e), 0);
    auto pages = fake::inspect::printedJobs().back().drawing;
    ASSERT_EQ(pages.size(), 1u);
    std::vector<DrawOp> texts;
    for (const DrawOp& op : pages[0])
        if (op.kind == DrawKind::Text) texts.push_back(op);
    // The tab splits the first line into two separate texts, "a" and "b", so two lines give three
    // drawing operations.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "a");
    EXPECT_EQ(texts[1].text, "b");
    EXPECT_EQ(texts[2].text, "c");
    EXPECT_GT(texts[1].points[0].x, texts[0].points[0].x);
    EXPECT_GT(texts[2].points[0].y, texts[0].points[0].y) << "the second line below the first";
}

} // namespace
