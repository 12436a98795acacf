/*
 * Drives the message, console, yes/no and internal error functions against the recording display
 * of EnvFixture and checks what reaches the person, what is returned and what state is left. A
 * test picks a mode with ShowMessages, where true gives boxes and false gives printed text with
 * typed keys, then scripts the answers or keys before the call that uses them. Printed text
 * gathers in display.messages, boxes and beeps in display.calls. The calls also share
 * abortstate_ut and MessageBeepCount_fc, so a test that goes on after a stop has to clear them
 * itself.
 */
#include "Face/Messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "Basic/Memory.h"
#include "Face/Events.h"
#include "Face/MessageLog.h"
#include "support/EnvFixture.h"
#include "support/TempDir.h"

namespace {

using Kind = DisplayKind_fc;
using Answer = DisplayAnswer_fc;

class MessagesTest : public EnvFixture {};

// ---- Lines printed for numbered messages

struct LineCase {
    int32_t num;
    int32_t severity;
    const char* text;
    const char* printed;
};

TEST_F(MessagesTest, PrintedLineBySeverity) {
    // Errors, warnings and internal errors get a blank line, stars and a capital first letter; the
    // other severities get brackets and keep their letter. The number loses its sign, so -2150
    // prints as 2150, and 0 leaves the space between the marks empty. A period and line feed are
    // added to each text.
    const LineCase cases[] = {
        {-2150, ERROR_SEV, "bad table", "\n**2150** Bad table.\n"},
        {-2150, WARNING_SEV, "odd table", "\n**2150** Odd table.\n"},
        {-2150, NOTICE_SEV, "table kept", "[2150]  table kept.\n"},
        {0, REPORT_SEV, "done", "[]  done.\n"},
        {0, INTERNAL_ERROR_SEV, "broken", "\n**** Broken.\n"},
        {-7, FALSE_ALERT_SEV, "maybe", "[7]  maybe.\n"},
        {-3, ERROR_SEV, "\xC3\xA9tat", "\n**3** \xC3\xA9tat.\n"}, // UTF-8 letter stays
    };
    ShowMessages(false);
    for (const LineCase& c : cases) {
        display.Reset();
        EXPECT_EQ(ReportMessage_fc(c.num, c.severity, PRINTED, "%s", c.text), 0);
        EXPECT_EQ(display.messages, c.printed) << c.text;
        // Level PRINTED only prints: neither a beep nor a box may be recorded, whatever the
        // severity.
        EXPECT_TRUE(display.calls.empty()) << c.text;
    }
}

TEST_F(MessagesTest, ContextGoesBeforeWarningsAndErrorsOnly) {
    // The capital goes to the first letter of the whole line, so "reading" becomes "Reading" while
    // "no such node" behind it stays in lower case.
    char context[] = "reading 'x%d.dne': "; // a '%' in it is text, not a format
    env->mesgcontext = context;
    ShowMessages(false);
    ReportMessage_fc(-1, ERROR_SEV, PRINTED, "no such node");
    ReportMessage_fc(-2, NOTICE_SEV, PRINTED, "node added");
    EXPECT_EQ(display.messages, "\n**1** Reading 'x%d.dne': no such node.\n"
                                "[2]  node added.\n");
}

TEST_F(MessagesTest, LevelZeroShowsNothing) {
    // Boxes are switched on here so that the silence can only come from the level, not from the
    // mode.
    ShowMessages(true);
    EXPECT_EQ(ReportMessage_fc(-5, ERROR_SEV, NOT_SHOWN, "quiet"), 0);
    EXPECT_EQ(display.messages, "");
    EXPECT_TRUE(display.calls.empty());
}

TEST_F(MessagesTest, OnlyFirstThreeLevelTwoMessagesOfACommandSound) {
    ShowMessages(false);
    // Even i reports an error and odd i a notice, so the limit of three sounds is shared by both
    // severities. The counter still goes on to 5, and the two messages without a sound are still
    // printed.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            ReportMessage_fc(-10 - i, i % 2 ? NOTICE_SEV : ERROR_SEV, WARNING_SOUND, "m%d", i), 0);
    EXPECT_EQ(MessageBeepCount_fc, 5);
    EXPECT_EQ(display.CountOf(Kind::WarningBeep), 3);
    EXPECT_EQ(display.CountOf(Kind::Beep), 0);
    // The last message, i = 4, is an error and prints as "M4." plus a line feed, 4 characters.
    // Finding it at size - 4 proves that it ends the output.
    EXPECT_EQ(display.messages.find("M4."), display.messages.size() - 4);

    // Clearing the counter is what brings the sound back. The display was not reset, so the count
    // of beeps goes from 3 to 4.
    MessageBeepCount_fc = 0; // a new command
    ReportMessage_fc(-20, NOTICE_SEV, WARNING_SOUND, "again");
    EXPECT_EQ(display.CountOf(Kind::WarningBeep), 4);
}

// ---- Level 3: boxes with windows, "Abort?" without

TEST_F(MessagesTest, LevelThreeShowsABoxWhenInteractive) {
    ShowMessages(true);
    // No answer is scripted, and the unanswered box lets the command go on, hence the result 0.
    EXPECT_EQ(ReportMessage_fc(-2150, ERROR_SEV, DIALOG_BOX, "bad %s", "table"), 0);
    AlertUser_fc("cancelling revising CPTs for node %s as requested", "A");
    std::vector<DisplayCall_fc> boxes = CallsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    // The caption shows the number without its sign while the recorded call keeps -2150. The box
    // text is capitalised but gets no period; only the printed copy has one.
    EXPECT_EQ(boxes[0].caption, "Tarvek error #2150");
    EXPECT_EQ(boxes[0].text, "Bad table");
    EXPECT_EQ(boxes[0].number, -2150);
    EXPECT_EQ(boxes[0].severity, ERROR_SEV);
    EXPECT_EQ(boxes[0].level, DIALOG_BOX);
    // An alert carries no number, so the caption has none, the text keeps its small letter and the
    // printed copy starts with empty brackets.
    EXPECT_EQ(boxes[1].caption, "Tarvek notice");
    EXPECT_EQ(boxes[1].text, "cancelling revising CPTs for node A as requested");
    EXPECT_EQ(display.messages,
              "\n**2150** Bad table.\n[]  cancelling revising CPTs for node A as requested.\n");
}

TEST_F(MessagesTest, CancelStopsTheCommandAndSilencesLaterMessages) {
    ShowMessages(true);
    ScriptAnswers({Answer::Cancel});
    EXPECT_EQ(ReportMessage_fc(-1, WARNING_SEV, DIALOG_BOX, "first"), USER_ABORT);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    // Taken after the first box, so the comparison below shows that none of the later messages
    // printed a thing.
    std::string shown = display.messages;
    // Once abortstate_ut is set, each level returns USER_ABORT without showing or sounding, so a
    // caller that looks only at the result still stops.
    for (int level : {PRINTED, WARNING_SOUND, DIALOG_BOX})
        EXPECT_EQ(ReportMessage_fc(-2, ERROR_SEV, level, "later"), USER_ABORT);
    EXPECT_EQ(display.messages, shown);
    EXPECT_EQ(display.CountOf(Kind::MessageBox), 1);
    EXPECT_EQ(display.CountOf(Kind::WarningBeep), 0);
}

struct AbortCase {
    const char* keys;
    int32_t result;
};

TEST_F(MessagesTest, LevelThreeAsksAbortInTextMode) {
    // Keys that are no answer are skipped: "qq1" passes over both q's and takes 1 as yes. Enter
    // takes the default, which is NO, so the command goes on.
    const AbortCase cases[] = {
        {"y", USER_ABORT}, {"T", USER_ABORT}, {"qq1", USER_ABORT},
        {"n", 0},          {"\n", 0},         {"", 0}, // end of input answers Enter
    };
    ShowMessages(false);
    for (const AbortCase& c : cases) {
        display.Reset();
        // A case answered with yes leaves USER_ABORT behind, which would silence the message of
        // the next case.
        abortstate_ut = 0;
        ScriptKeys(c.keys);
        EXPECT_EQ(ReportMessage_fc(-4, ERROR_SEV, DIALOG_BOX, "lost"), c.result) << c.keys;
        EXPECT_EQ(display.messages, "\n**4** Lost.\nAbort? (yes/NO) ") << c.keys;
        EXPECT_TRUE(display.calls.empty());
    }
}

TEST_F(MessagesTest, WithoutUserInteractionNothingIsShownOrAsked) {
    // This key would stop the command if it were read, so a result of 0 shows that nothing was
    // asked.
    ScriptKeys("y");
    EXPECT_EQ(ReportMessage_fc(-4, ERROR_SEV, DIALOG_BOX, "lost"), 0);
    EXPECT_EQ(display.messages, "");
    EXPECT_TRUE(display.calls.empty());
    EXPECT_EQ(abortstate_ut, 0);
}

TEST_F(MessagesTest, MessageBoxLevelCancelStopsTheCommand) {
    ShowMessages(true);
    // With a last argument of false, a Cancel comes back as Ok and leaves the abort state alone.
    // With true it is returned as it is and stops the command.
    ScriptAnswers({Answer::Cancel, Answer::Cancel});
    EXPECT_EQ(MessageBoxLevel_fc("Keep going?", "Tarvek", WARNING_SEV, false), Answer::Ok);
    EXPECT_EQ(abortstate_ut, 0);
    EXPECT_EQ(MessageBoxLevel_fc("Keep going?", "Tarvek", WARNING_SEV, true), Answer::Cancel);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    std::vector<DisplayCall_fc> boxes = CallsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].severity, WARNING_SEV);
    EXPECT_EQ(boxes[1].caption, "Tarvek");
}

TEST_F(MessagesTest, NotYetAvailableStopsTheCommandEitherWay) {
    ShowMessages(true);
    NotYetAvailable_fc();
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    ASSERT_EQ(CallsOf(Kind::MessageBox).size(), 1u);
    EXPECT_EQ(CallsOf(Kind::MessageBox)[0].text, "That feature is not yet available.");
    // The second half starts from a clean display and abort state, so the stop seen below comes
    // from the call without a user. That call records an error instead of showing a box.
    display.Reset();
    abortstate_ut = 0;
    env->HasUserInteraction = 0;
    EXPECT_EQ(NotYetAvailable_fc(), -2195);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    rept* error = lasterror_sy(env);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error->text, "that is not yet implemented");
    EXPECT_TRUE(display.calls.empty());
}

// ---- Console and message log

struct ConsoleCase {
    int32_t hasuserinteraction;
    int32_t consoleoutput;
    bool shown;
};

TEST_F(MessagesTest, ConsoleTextNeedsBothFlagsButTheLogAlwaysGetsIt) {
    // Any nonzero flag counts as on, which the row with -1 checks, and one flag alone is not
    // enough.
    const ConsoleCase cases[] = {
        {0, 1, false}, {1, 0, false}, {0, 0, false}, {1, 1, true}, {-1, -1, true},
    };
    TempDir dir;
    std::string log = dir.file("messages.log");
    LogMessagesTo(log.c_str());
    std::string expectedlog;
    for (const ConsoleCase& c : cases) {
        display.Reset();
        env->HasUserInteraction = c.hasuserinteraction;
        env->ConsoleOutput = c.consoleoutput;
        std::string line = "line " + std::to_string(c.hasuserinteraction) + "\n";
        EXPECT_EQ(ConsolePrintf_fc("line %d\n", c.hasuserinteraction),
                  c.shown ? static_cast<int>(line.size()) : 0);
        EXPECT_EQ(display.messages, c.shown ? line : "");
        expectedlog += line;
    }
    EXPECT_EQ(ReadWholeFile(log), expectedlog); // line feeds stay line feeds
}

TEST_F(MessagesTest, LogFileIsClosedAfterEveryWrite) {
    TempDir dir;
    std::string log = dir.file("messages.log");
    // Text already in the file must survive, so the log is appended to and not started afresh.
    WriteWholeFile(log, "earlier\n");
    LogMessagesTo(log.c_str());
    ConsolePrintf_fc("one\n");
    EXPECT_EQ(ReadWholeFile(log), "earlier\none\n");
    std::remove(log.c_str()); // a file kept open would swallow the next line
    ConsolePrintf_fc("two\n");
    EXPECT_EQ(ReadWholeFile(log), "two\n");
}

TEST_F(MessagesTest, UnwritableLogLosesOnlyTheLog) {
    TempDir dir;
    // The directory "missing" is not created, so the log cannot be opened. The console result must
    // still be the full 12 characters of "still shown\n".
    std::string log = dir.file("missing/messages.log");
    LogMessagesTo(log.c_str());
    ShowMessages(false);
    EXPECT_EQ(ConsolePrintf_fc("still %s\n", "shown"), 12);
    EXPECT_EQ(display.messages, "still shown\n");
}

TEST_F(MessagesTest, ForcedPrintShowsAndRestoresTheFlags) {
    env->HasUserInteraction = 0;
    // The value -1 rather than 1 tells a flag that was saved and restored from one that was merely
    // switched on again.
    env->ConsoleOutput = -1;
    EXPECT_EQ(ConsolePrintForced_fc("%s", "forced"), 6);
    EXPECT_EQ(display.messages, "forced");
    EXPECT_EQ(env->HasUserInteraction, 0);
    EXPECT_EQ(env->ConsoleOutput, -1);
}

TEST_F(MessagesTest, LongTextsWaitForMessagesToBeUp) {
    ShowMessages(false);
    std::string longtext(600, 'z');
    // At this stage a text of 513 characters gives 0 and one of 512 is printed. At
    // MESSAGES_UP_STAGE all 600 go out, and the output then holds nothing else, so the texts
    // refused before are not replayed.
    env->startstage = 20;
    EXPECT_EQ(ConsolePrintf_fc("%s", longtext.c_str()), 0);
    EXPECT_EQ(ConsolePrintf_fc("%s", longtext.substr(0, 513).c_str()), 0);
    EXPECT_EQ(ConsolePrintf_fc("%s", longtext.substr(0, 512).c_str()), 512) << "only a longer text waits";
    display.Reset();
    env->startstage = MESSAGES_UP_STAGE;
    EXPECT_EQ(ConsolePrintf_fc("%s", longtext.c_str()), 600);
    EXPECT_EQ(display.messages, longtext);
}

TEST_F(MessagesTest, ConsoleWithoutAnEnvironmentIsShown) {
    // Only the global pointer is cleared; env still holds the environment, so the pointer can be
    // put back before the test ends. With no environment there are no flags to consult, and the
    // text is shown.
    env_sy = nullptr;
    EXPECT_EQ(ConsolePrintf_fc("early %d\n", 1), 8);
    env_sy = env;
    EXPECT_EQ(display.messages, "early 1\n");
}

// ---- Yes/no questions

struct YesNoCase {
    bool dflt;
    const char* keys;
    bool yes;
};

TEST_F(MessagesTest, AskYesNoInTextMode) {
    // The keys y, t, o and 1 mean yes, n, f and 0 mean no, and others are skipped, as a and b are
    // in "ab1". Enter or the end of the input gives the default.
    const YesNoCase cases[] = {
        {true, "x\n", true},  {true, "f", false},   {true, "", true},     {true, "0", false},
        {true, "Y", true},    {false, "t", true},   {false, "o", true},   {false, "", false},
        {false, "\r", false}, {false, "zN", false}, {false, "ab1", true},
    };
    ShowMessages(false);
    for (const YesNoCase& c : cases) {
        display.Reset();
        ScriptKeys(c.keys);
        EXPECT_EQ(AskYesNo_fc(c.dflt, "Cancel whole %s operation?", "CPT revising"), c.yes)
            << c.dflt << " " << c.keys;
        // The default answer is the one in capitals in the prompt. In text mode the answer taken
        // is not printed after it.
        EXPECT_EQ(display.messages, std::string("Cancel whole CPT revising operation? (") +
                                        (c.dflt ? "YES/no" : "yes/NO") + ") ");
    }
}

TEST_F(MessagesTest, AskYesNoWithABox) {
    ShowMessages(true);
    ScriptAnswers({Answer::Yes});
    EXPECT_TRUE(AskYesNo_fc(false, "Halt?"));
    EXPECT_TRUE(AskYesNo_fc(true, "Halt?")); // script spent: the default
    EXPECT_FALSE(AskYesNo_fc(false, "Halt?"));
    std::vector<DisplayCall_fc> boxes = CallsOf(Kind::YesNo);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Halt?");
    EXPECT_EQ(boxes[0].caption, "Tarvek");
    // With a box the question is printed too, followed by the answer in capitals and a line feed,
    // so the output also tells what was chosen.
    EXPECT_EQ(display.messages, "Halt? (yes/NO) YES\nHalt? (YES/no) YES\nHalt? (yes/NO) NO\n");
}

TEST_F(MessagesTest, AskYesNoWithoutUserInteractionGivesTheDefault) {
    ScriptKeys("y");
    EXPECT_FALSE(AskYesNo_fc(false, "Halt?"));
    EXPECT_TRUE(AskYesNo_fc(true, "Halt?"));
    EXPECT_EQ(display.messages, "");
    EXPECT_EQ(WaitForKey_fc(), 'y'); // no key was taken
}

// ---- Internal errors

TEST_F(MessagesTest, InternalErrorSkipStopsTheCommand) {
    ExpectInternalErrors();
    testing::internal::CaptureStderr();
    // No answer is scripted, so the dialog gives its default, Skip. Skip returns 1 and stops the
    // command; Proceed returns 0 and leaves the abort state alone.
    EXPECT_EQ(CallInternalErrorDialog(-2150, "Sort-%d (%s).", 12, "x > 0"), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    std::vector<DisplayCall_fc> dialogs = CallsOf(Kind::InternalError);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Tarvek internal error (2150): Sort-12 (x > 0).");
    EXPECT_EQ(dialogs[0].number, -2150);
    // Shown although the console is off.
    EXPECT_EQ(display.messages, "\nTarvek internal error (2150): Sort-12 (x > 0).\nSKIP\n\n");
    // The same text, answer included, goes to stderr as well as to the display.
    EXPECT_EQ(err, display.messages);
}

TEST_F(MessagesTest, InternalErrorProceedGoesOn) {
    ExpectInternalErrors();
    ScriptAnswers({Answer::Proceed});
    // The text is passed as an argument, so its '%' must come through formatting unchanged. Number
    // 0 drops the parentheses from the heading.
    EXPECT_EQ(CallInternalErrorDialog(0, "%s", "50% done"), 0);
    EXPECT_EQ(abortstate_ut, 0);
    EXPECT_EQ(display.messages, "\nTarvek internal error: 50% done\nPROCEED\n\n");
}

struct KeyCase {
    const char* keys;
    int answer;
};

TEST_F(MessagesTest, InternalErrorInTextModeOnceFullyStarted) {
    const KeyCase cases[] = {{"p", 0}, {"P", 0}, {"s", 1}, {"", 1}, {"\n", 1}};
    // At this stage and without user interaction the question is answered by keys; in the tests
    // above, which leave the stage alone, it went to the dialog.
    env->startstage = FULLY_STARTED_STAGE;
    ExpectInternalErrors(std::size(cases));
    for (const KeyCase& c : cases) {
        display.messages.clear();
        // Skip leaves USER_ABORT set, so each case starts again from 0.
        abortstate_ut = 0;
        ScriptKeys(c.keys);
        EXPECT_EQ(CallInternalErrorDialog(-9, "odd"), c.answer) << c.keys;
        EXPECT_EQ(display.messages,
                  std::string("\nTarvek internal error (9): odd\n(Exit, Skip, Proceed): ") +
                      (c.answer ? "SKIP" : "PROCEED") + "\n\n");
    }
}

TEST_F(MessagesTest, InternalErrorAsksInADialogWhenInteractive) {
    env->startstage = FULLY_STARTED_STAGE;
    ShowMessages(true);
    ExpectInternalErrors();
    // If this key were read the result would be 0 for Proceed; the expected 1 shows that the
    // dialog was asked instead.
    ScriptKeys("p");
    EXPECT_EQ(CallInternalErrorDialog(-9, "odd"), 1); // the dialog's default, not the key
    EXPECT_EQ(display.messages.find("(Exit"), std::string::npos);
}

struct ExitCase {
    int32_t num;
    bool textmode;
    // The low 8 bits of the negative number: -2150 + 9 * 256 = 154 and -1 + 256 = 255. Where they
    // are all zero, as for 0 and -256, the code is 1.
    int code;
};

using MessagesDeathTest = MessagesTest;

TEST_F(MessagesDeathTest, InternalErrorExitEndsTheProcessWithAFailureCode) {
    // In this style the child process runs the test again from its start up to the statement that
    // has to exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ExitCase cases[] = {
        {-2150, false, 154},                // 2150 = 8 * 256 + 102
        {-1, false, 255},    {0, false, 1}, // never 0: that would say all went well
        {-256, false, 1},    {-2150, true, 154},
    };
    for (const ExitCase& c : cases) {
        // The stage decides which way Exit arrives: as the key x in text mode, or as the scripted
        // answer of the dialog.
        env->startstage = c.textmode ? FULLY_STARTED_STAGE : MESSAGES_UP_STAGE;
        // The block runs in a child process, so what it scripts does not reach the next case.
        // "EXIT" is matched against the child's stderr, where the answer is printed.
        EXPECT_EXIT(
            {
                if (c.textmode)
                    ScriptKeys("x");
                else
                    ScriptAnswers({Answer::Exit});
                CallInternalErrorDialog(c.num, "bad");
            },
            testing::ExitedWithCode(c.code), "EXIT")
            << c.num;
    }
}

} // namespace
