// The windowed display on the headless platform: the boxes and template dialogs the face's
// questions show, their answers and printed words, the halt poll and text-mode keys.
#include "Win_Face/WinDisplay.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Face/Clipboard.h"
#include "Face/Fonts.h"
#include "Face/Messages.h"
#include "Face/Questions.h"
#include "Face/Waits.h"
#include "Platform/Dialog.h"
#include "Platform/Queue.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "Win_Face/FaceKeys.h"
#include "Win_Face/ProgramResources.h"
#include "support/EnvFixture.h"
#include "support/ScopedPlatform.h"

#include <cstring>
#include <sys/wait.h>
#include <functional>

using namespace platform;

namespace {

// Scripts the user's side of each question, then checks what the windowed display made of it. A
// test first queues an answer with answerDialog, answerBox or answerFont, or sets key and mouse
// state, and then calls the asking function, which runs the queued callback before it returns. The
// checks cover the returned answer, the words added to the display's messages and the abort state.
// WindowedTest installs the display for the whole face, while the two plain tests call a display
// of their own directly.
intptr_t quietProc(WindowId, Message&) { return 0; }

// A started headless platform with the program's resources, the windowed display in
// place and questions asked in dialogs.
class WindowedTest : public EnvFixture {
  protected:
    // The environment comes up first, since the resources and the display are put into a running
    // system. ShowMessages comes last, when the display that will show them is in place.
    void SetUp() override {
        EnvFixture::SetUp();
        ASSERT_TRUE(UseProgramResources_fc());
        SetDisplay_fc(&windowed);
        ShowMessages(true);
    }
    void TearDown() override {
        // The face holds a bare pointer to the fixture's member, so it is unhooked before the
        // environment closes and before the member is destroyed.
        SetDisplay_fc(nullptr);
        EnvFixture::TearDown();
    }
    // The dialog's answer: the clicks (or keys) given, in order.
    static std::function<void(WindowId)> press(std::vector<int32_t> ids) {
        // The ids are captured by copy because the closure runs later, inside the question, when
        // the argument is gone.
        return [ids](WindowId dialog) {
            for (int32_t id : ids) clickItem(dialog, id);
        };
    }
    static std::function<void(WindowId)> keyIn(KeyCode code) {
        return [code](WindowId dialog) { headless::key(dialog, code); };
    }

    // Declared before the display, so the platform is running when the display is built and is
    // still there when it is destroyed.
    ScopedPlatform platform;
    WinDisplay_fc windowed;
};

// Buttons, Enter, Esc and a mnemonic letter must lead to the same three outcomes. Cancelling is
// told by the return value, and the save or apply choice by the flag.
TEST_F(WindowedTest, ChangeAndErrorDialogsAnswerByButtonAndKey) {
    struct Row {
        const char* name;
        int32_t dialog;
        std::function<void(WindowId)> answer;
        const char* printed;
        bool result;    // the question's answer (false: cancelled)
        bool saveapply; // the out flag
    };
    const Row rows[] = {
        {"152 Save", 152, press({1}), "SAVE", true, true},
        {"152 Discard", 152, press({2}), "DISCARD", true, false},
        {"152 Cancel", 152, press({3}), "CANCEL", false, false},
        {"152 Esc", 152, keyIn(key::Esc), "CANCEL", false, false},
        {"152 Enter", 152, keyIn(key::Enter), "SAVE", true, true},
        {"152 mnemonic D", 152, keyIn('D'), "DISCARD", true, false},
        {"154 Apply", 154, press({1}), "APPLY", true, true},
        {"154 Discard", 154, press({2}), "DISCARD", true, false},
        {"154 Esc", 154, keyIn(key::Esc), "CANCEL", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The display is shared by the rows; without the reset, words and calls of earlier rows
        // would satisfy or upset the checks below.
        windowed.Reset();
        headless::answerDialog(row.dialog, row.answer);
        // Starts as the opposite of the expected value, so a question that leaves the flag
        // untouched fails the row.
        bool flag = !row.saveapply;
        bool result = row.dialog == 152 ? AskSaveChanges_fc("asia", nullptr, false, &flag)
                                        : AskApplyChanges_fc(" to node A", "closing", &flag);
        EXPECT_EQ(result, row.result);
        // After a cancel the flag carries no answer, so it is checked just for the rows that go
        // on.
        if (row.result) {
            EXPECT_EQ(flag, row.saveapply);
        }
        // The newline is part of the search: the answer word must end its line in the printed
        // messages.
        EXPECT_NE(windowed.messages.find(std::string(row.printed) + "\n"), std::string::npos) << windowed.messages;
        ASSERT_EQ(windowed.CallsOf(DisplayKind_fc::Changes).size(), 1u);
        EXPECT_EQ(windowed.CallsOf(DisplayKind_fc::Changes)[0].text.back(), '?');
    }
}

// Skip answers 1 and raises the user abort; Proceed answers 0 and leaves the abort state alone.
// Enter and Esc both count as Skip.
TEST_F(WindowedTest, InternalErrorDialogSkipsOrProceeds) {
    struct Row {
        std::function<void(WindowId)> answer;
        int result;
        const char* printed;
    };
    const Row rows[] = {{press({1}), 1, "SKIP"},
                        {press({2}), 0, "PROCEED"},
                        {keyIn(key::Enter), 1, "SKIP"},
                        {keyIn(key::Esc), 1, "SKIP"},
                        {keyIn('P'), 0, "PROCEED"}};
    for (const Row& row : rows) {
        windowed.Reset();
        // A Skip row leaves USER_ABORT behind, which would make a following Proceed row fail its
        // check for 0.
        abortstate_ut = 0;
        WindowId owner;
        headless::answerDialog(160, [&](WindowId dialog) {
            // The parent is read while the dialog is still open, because the row's answer closes
            // it.
            owner = parentOf(dialog);
            EXPECT_NE(itemText(dialog, 0).find("internal error (77): broken"), std::string::npos);
            row.answer(dialog);
        });
        // The number goes in as -77 and the dialog shows it without its sign, as 77.
        EXPECT_EQ(CallInternalErrorDialog(-77, "%s", "broken"), row.result);
        EXPECT_FALSE(owner) << "dialog 160 has no owner";
        EXPECT_NE(windowed.messages.find(row.printed), std::string::npos);
        EXPECT_EQ(abortstate_ut, row.result == 1 ? USER_ABORT : 0);
    }
}

TEST_F(WindowedTest, ExitOfTheInternalErrorDialogEndsTheProcess) {
    // In this style the child process runs the test afresh instead of going on from a bare fork,
    // which matters when threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The answer is queued inside the statement, so it exists in the child that asks the question.
    // The predicate wants a normal exit with a nonzero status; death by a signal would not pass.
    EXPECT_EXIT(
        {
            headless::answerDialog(160, press({3}));
            CallInternalErrorDialog(-77, "%s", "broken");
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "");
}

// Okay and Enter store the edited text, Revert brings back the starting entry, and Cancel leaves
// the caller's buffer as it was and sets the flag.
TEST_F(WindowedTest, TextBoxOkayRevertAndCancel) {
    struct Row {
        const char* name;
        std::function<void(WindowId)> answer;
        const char* expected;
        bool cancelled;
    };
    // Builds an answer that checks the prompt, types the text and then clicks the ids in order.
    // The prompt check expects the colon that the dialog adds to the caller's words.
    auto typed = [](const char* text, std::vector<int32_t> ids) {
        return [text, ids](WindowId dialog) {
            EXPECT_EQ(itemText(dialog, TEXT_PROMPT_ITEM_fc), "Name of node:");
            setItemText(dialog, TEXT_EDIT_ITEM_fc, text);
            for (int32_t id : ids) clickItem(dialog, id);
        };
    };
    // In the last row "abc" and two accented letters of two bytes each make 7 bytes. Cutting at 6
    // would leave half a letter, so 5 bytes are expected.
    const Row rows[] = {
        {"Okay", typed("Smoker", {TEXT_OKAY_fc}), "Smoker", false},
        {"Enter is Okay", typed("Tar", {}), "Tar", false}, // Enter follows below
        {"Revert then Okay", typed("typed", {TEXT_REVERT_fc, TEXT_OKAY_fc}), "entry", false},
        {"Cancel", typed("typed", {TEXT_CANCEL_fc}), "entry", true},
        {"cut on a character", typed("abc\xC3\xA9\xC3\xA9", {TEXT_OKAY_fc}), "abc\xC3\xA9", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        windowed.Reset();
        // This row clicks nothing and would leave the dialog open; the name selects it for the
        // Enter key sent after its text.
        bool enter = std::strcmp(row.name, "Enter is Okay") == 0;
        headless::answerDialog(TEXT_DIALOG_fc, [&](WindowId dialog) {
            row.answer(dialog);
            if (enter) headless::key(dialog, key::Enter);
        });
        char buffer[7] = "entry"; // room for six bytes: the last answer must be cut
        bool cancelled = false;
        AskText_fc(buffer, sizeof buffer, 2, &cancelled, "%s", "Name of node");
        EXPECT_STREQ(buffer, row.expected);
        EXPECT_EQ(cancelled, row.cancelled);
    }
}

// Severity picks the icon: 3 information, 4 warning, 5 error. The buttons stay the same, and
// Cancel is what turns a report into a user abort.
TEST_F(WindowedTest, MessageBoxesByLevelAndSeverity) {
    struct Row {
        int32_t severity;
        BoxIcon icon;
        BoxAnswer answer;
        int32_t abortafter;
    };
    const Row rows[] = {{3, BoxIcon::Information, BoxAnswer::Ok, 0},
                        {4, BoxIcon::Warning, BoxAnswer::Ok, 0},
                        {5, BoxIcon::Error, BoxAnswer::Cancel, USER_ABORT}};
    for (const Row& row : rows) {
        abortstate_ut = 0;
        // A copy of the box's specification, kept so that it can be checked after the box is gone.
        BoxSpec seen;
        headless::answerBox([&](const BoxSpec& spec) {
            seen = spec;
            return row.answer;
        });
        ReportMessage_fc(-2150, row.severity, 3, "%s", "a message");
        EXPECT_EQ(seen.icon, row.icon);
        EXPECT_EQ(seen.buttons, BoxButtons::OkCancel);
        // Searching backwards from position 0 can match at the start alone, so this tests that the
        // caption begins with the program's name.
        EXPECT_EQ(seen.caption.rfind("Tarvek ", 0), 0u) << seen.caption;
        EXPECT_EQ(abortstate_ut, row.abortafter);
    }
    // The error row leaves USER_ABORT set; it is cleared so that it is not carried past this test.
    abortstate_ut = 0;
}

// The answer is No under both defaults, so the result must come from the button pressed and not
// from the default, which merely moves between button 0 (Yes) and button 1 (No).
TEST_F(WindowedTest, YesNoBoxHasItsDefaultOnItsButton) {
    for (bool dflt : {true, false}) {
        BoxSpec seen;
        headless::answerBox([&](const BoxSpec& spec) {
            seen = spec;
            return BoxAnswer::No;
        });
        EXPECT_FALSE(AskYesNo_fc(dflt, "Bring forward existing window for file %s?", "a.dne"));
        EXPECT_EQ(seen.buttons, BoxButtons::YesNo);
        EXPECT_EQ(seen.caption, "Tarvek");
        EXPECT_EQ(seen.defaultButton, dflt ? 0 : 1);
        EXPECT_EQ(seen.text, "Bring forward existing window for file a.dne?");
    }
}

// The dialog works in tenths of a point and the face in whole points: 10 goes in as 100, and 125
// comes back as 12.
TEST_F(WindowedTest, FontDialogMapsTheChoice) {
    headless::answerFont([](FontChoice& font) {
        EXPECT_EQ(font.family, "Arial");
        EXPECT_EQ(font.tenths, 100);
        font = FontChoice{"Liberation Serif", 125, true, true, false};
        return true;
    });
    fontspec_fc spec{"Arial", 10, UNDERLINE_STYLE, 1, nullptr, false};
    ASSERT_TRUE(ChooseFont_fc(&spec));
    EXPECT_STREQ(spec.family, "Liberation Serif");
    EXPECT_EQ(spec.size, 12);
    // The underline that the spec came in with is kept, and bold and italic are added from the
    // choice.
    EXPECT_EQ(spec.style, UNDERLINE_STYLE | BOLD_STYLE | ITALIC_STYLE);
    headless::answerFont([](FontChoice&) { return false; });
    EXPECT_FALSE(ChooseFont_fc(&spec));
}

// Waits nest: ending the inner one must leave the cursor up, since the outer is still running.
TEST_F(WindowedTest, WaitCursorShowsExactlyWhileWaitsRun) {
    wait_fc outer, inner;
    EXPECT_FALSE(headless::inspect::waitCursor());
    StartWait_fc(&outer, 0, "outer");
    EXPECT_TRUE(headless::inspect::waitCursor());
    StartWait_fc(&inner, 0, "inner");
    EndWait_fc(&inner);
    EXPECT_TRUE(headless::inspect::waitCursor());
    EndWait_fc(&outer);
    EXPECT_FALSE(headless::inspect::waitCursor());
}

TEST(WinDisplayTest, AHeldHaltKeyAsksAndOnlyYesHalts) {
    ScopedPlatform scope;
    // The fixture is not used here, so the key table is set up by the test itself.
    InitKeyTable_fc();
    WinDisplay_fc display;
    EXPECT_FALSE(display.UserBreak());
    EXPECT_EQ(display.CountOf(DisplayKind_fc::YesNo), 0); // nothing held: nobody is asked

    struct Held {
        const char* name;
        KeyCode key;
        bool withButton;
    };
    for (Held held : {Held{"Ctrl+Break", key::Cancel, false}, Held{"Pause", key::Pause, false},
                      Held{"Ctrl and the left button", key::Ctrl, true}}) {
        SCOPED_TRACE(held.name);
        display.Reset();
        // The key stays down until it is released below, so each UserBreak call finds it without a
        // new key event.
        headless::holdKey({}, held.key, true);
        if (held.withButton) headless::mouse({}, RawKind::ButtonPress, {1, 1});
        // Two answers are queued, No and then Yes, and each question uses up one. A poll that asks
        // nothing leaves the Yes waiting for the next question.
        headless::answerBox([](const BoxSpec& spec) {
            EXPECT_EQ(spec.defaultButton, 1); // No is the default
            return BoxAnswer::No;
        });
        headless::answerBox([](const BoxSpec&) { return BoxAnswer::Yes; });
        EXPECT_FALSE(display.UserBreak());
        // A key's release may have gone to the question's box, and no key but a modifier can
        // be asked of the keyboard: after the question it counts as let go until pressed again.
        // A held button is still seen.
        if (!held.withButton) {
            EXPECT_FALSE(display.UserBreak()) << "asked again with no key pressed";
            EXPECT_EQ(display.CountOf(DisplayKind_fc::YesNo), 1);
            headless::holdKey({}, held.key, true);
        }
        // For the two plain keys this follows a new press; for Ctrl with the button the hold was
        // never broken, so the second poll asks at once.
        EXPECT_TRUE(display.UserBreak());
        EXPECT_EQ(display.CallsOf(DisplayKind_fc::YesNo).at(0).text, "Halt current operation?");
        // Key and button are let go so that the next row starts with nothing held.
        headless::holdKey({}, held.key, false);
        if (held.withButton) headless::mouse({}, RawKind::ButtonRelease, {1, 1});
    }
    headless::holdKey({}, key::Ctrl, true); // Ctrl alone is no halt
    EXPECT_FALSE(display.UserBreak());
}

// TextKey passes over keys that give no character, so F1 is dropped and the Y behind it is
// returned. Once a quit is requested it answers EOF instead of waiting on.
TEST(WinDisplayTest, TextKeyWaitsForATypedKeyAndEndsAtQuit) {
    ScopedPlatform scope;
    registerWindowClass({"Generic", quietProc, false, 0});
    WindowId w = createWindow({WindowKind::TopLevel, "Generic", "", {}, 0, {}, 0});
    WinDisplay_fc display;
    headless::key(w, key::F1);
    headless::key(w, 'Y', ShiftMod, 'Y');
    EXPECT_EQ(display.TextKey(), 'Y');
    requestQuit(0);
    EXPECT_EQ(display.TextKey(), EOF);
    EXPECT_TRUE(quitRequested()); // the main loop still sees the quit
}

TEST_F(WindowedTest, TheClipboardIsTheSystemsAndOutsideTextComesBackAsItsBytes) {
    headless::clipboardBytes("one\r\ntwo"); // another program's text, with no terminator
    EXPECT_TRUE(ClipboardHasText_fc());
    char* pasted = PasteText_fc();
    ASSERT_NE(pasted, nullptr);
    EXPECT_STREQ(pasted, "one\r\ntwo");
    // The pasted text belongs to the caller and is freed with freemem_ut.
    freemem_ut(pasted);
    // With false each line feed goes out as CR LF, so the 3 bytes become 4; with true the text is
    // stored unchanged.
    CopyText_fc("a\nb", false);
    EXPECT_EQ(headless::inspect::clipboard(), "a\r\nb") << "one byte longer: CR before LF";
    CopyText_fc("a\nb", true);
    EXPECT_EQ(headless::inspect::clipboard(), "a\nb");
    headless::clipboardBusy(true);
    // The failed paste reports itself in a message box, so an answer must be queued before the
    // call.
    headless::answerBox([](const BoxSpec& box) {
        EXPECT_NE(box.text.find("clipboard is busy"), std::string::npos) << box.text;
        return BoxAnswer::Ok;
    });
    EXPECT_EQ(PasteText_fc(), nullptr);
    EXPECT_EQ(lasterror_sy(env)->number, -2422);
    headless::clipboardBusy(false);
}

} // namespace
