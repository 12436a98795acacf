/*
 * Checks the questions that read a line, a text, a number or a choice about unsaved changes, each
 * in up to three settings: with dialogs, in text mode with typed keys, and without user
 * interaction. ShowMessages picks between the first two, and leaving it out gives the third.
 * Answers are scripted before the call; then the result, the variables it fills and the recorded
 * output are compared. Variables often start with the opposite of the expected value, so that one
 * left untouched can be told from one that was written.
 */
#include "Face/Questions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Face/Messages.h"
#include "support/EnvFixture.h"

namespace {

using Kind = DisplayKind_fc;
using Answer = DisplayAnswer_fc;

class QuestionsTest : public EnvFixture {};

// ---- Console lines

struct LineCase {
    const char* keys;
    // Mode 0 prints no prompt and mode 1 prints ": "; both start from an empty line. Modes 2 and 3
    // show the buffer's old text in parentheses as the default.
    int32_t mode;
    // Counts the terminating NUL, so a length of 4 keeps 3 characters.
    size_t length;
    // The key that ended the line, or 0 when the mode is refused and the buffer is left as it was.
    int stop;
    const char* line;
    const char* printed;
    int beeps;
};

TEST_F(QuestionsTest, ReadConsoleLineByKeysAndMode) {
    // In "ab\bc\r" the backspace takes back b, which leaves "ac". In "abcdef\n" with length 4 the
    // letters d, e and f find the line full, so each one beeps.
    const LineCase cases[] = {
        {"abc\n", 0, 8, '\n', "abc", "", 0},
        {"ab\bc\r", 1, 8, '\r', "ac", ": ", 0},
        {"\b\bx\n", 1, 8, '\n', "x", ": ", 2},          // backspace on an empty line beeps
        {"abcdef\n", 0, 4, '\n', "abc", "", 3},         // a full line beeps and keeps 3 + NUL
        {"\n", 2, 8, '\n', "dflt", " (dflt): ", 0},     // nothing typed keeps the default
        {"x\b\n", 2, 8, '\n', "", " (dflt): ", 0},      // typing, even taken back, replaces it
        {"new\n", 3, 8, '\n', "new", " (dflt): ", 0},
        {"\n", 3, 3, '\n', "df", " (df): ", 0},         // the default is cut to the line
        {"%s%n\x1b", 1, 8, 27, "%s%n", ": ", 0},       // typed text is data
        {"abc", 1, 8, ESCAPE_KEY, "abc", ": ", 0},      // the end of input acts as Escape
        {"abc\n", 7, 8, 0, "dflt", "", 0},              // no such mode
    };
    ShowMessages(false);
    for (const LineCase& c : cases) {
        display.Reset();
        ScriptKeys(c.keys);
        // Declared inside the loop so that each case finds "dflt" again. Its 8 bytes are also the
        // largest length in the table.
        char buffer[8] = "dflt";
        EXPECT_EQ(ReadConsoleLine_fc(buffer, "\r\n\x1b", c.length, c.mode), c.stop) << c.keys;
        EXPECT_STREQ(buffer, c.line) << c.keys;
        EXPECT_EQ(display.messages, c.printed) << c.keys;
        EXPECT_EQ(display.CountOf(Kind::Beep), c.beeps) << c.keys;
    }
}

TEST_F(QuestionsTest, ReadConsoleLineWithoutUserInteractionTakesNoKey) {
    ScriptKeys("abc\n");
    char buffer[8] = "dflt";
    // The result is as if Enter had been pressed. The buffer keeps its text, although mode 1 would
    // have started from an empty line.
    EXPECT_EQ(ReadConsoleLine_fc(buffer, "\r\n", sizeof buffer, 1), '\r');
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(display.messages, "");
}

TEST_F(QuestionsTest, AskLineEndsTheLineAndAnswersFalseForEscape) {
    ShowMessages(false);
    ScriptKeys("name\n\x1b");
    char buffer[16] = "";
    EXPECT_TRUE(AskLine_fc(buffer, sizeof buffer, 1));
    EXPECT_STREQ(buffer, "name");
    EXPECT_FALSE(AskLine_fc(buffer, sizeof buffer, 1));
    // A line feed follows each line, the one ended by Escape too, so later output starts on a line
    // of its own.
    EXPECT_EQ(display.messages, ": \n: \n");
}

// ---- Save and apply changes

struct ChangesCase {
    const char* keys;
    // False means the question was cancelled, which is not the same as answering no.
    bool answered;
    bool first; // save or apply
};

TEST_F(QuestionsTest, AskSaveChangesInTextMode) {
    // Enter cancels here, unlike in a yes/no question, because there is no default to take. In "zq
    // y" the z, the q and the space are passed over before y answers.
    const ChangesCase cases[] = {
        {"n", true, false}, {"D", true, false}, {"0", true, false}, {"y", true, true},
        {"S", true, true},  {"1", true, true},  {"zq y", true, true}, // others are ignored
        {"\n", false, false}, {"\r", false, false}, {"c", false, false}, {"\x1b", false, false},
        {"", false, false}, // the end of input cancels
    };
    ShowMessages(false);
    for (const ChangesCase& c : cases) {
        display.Reset();
        ScriptKeys(c.keys);
        // Starts as the opposite of the answer, so the check after the call tells a written value
        // from an untouched one. A cancelled question must leave it as it was.
        bool save = !c.first;
        EXPECT_EQ(AskSaveChanges_fc("Asia.dne", "/nets", false, &save), c.answered) << c.keys;
        EXPECT_EQ(save, c.answered ? c.first : !c.first) << c.keys;
        EXPECT_EQ(display.messages,
                  "Save changes to Tarvek document 'Asia.dne' in directory /nets before closing (y/n)? ");
    }
}

TEST_F(QuestionsTest, AskApplyChangesInTextMode) {
    const ChangesCase cases[] = {
        {"a", true, true}, {"t", true, true}, {"f", true, false}, {"d", true, false},
        {"s", false, false}, // s saves, it does not apply: not a stop, then input ends
        {"C", false, false}, {"\n", false, false},
    };
    ShowMessages(false);
    for (const ChangesCase& c : cases) {
        display.Reset();
        ScriptKeys(c.keys);
        bool apply = !c.first;
        EXPECT_EQ(AskApplyChanges_fc(" to node A", "closing", &apply), c.answered) << c.keys;
        // Unlike the save question, a cancelled apply question writes false: the cancelled rows
        // start with true here and must end with false.
        EXPECT_EQ(apply, c.answered && c.first) << c.keys;
        EXPECT_EQ(display.messages, "Apply changes to node A before closing (y/n)? ");
    }
}

struct BoxCase {
    Answer answer;
    bool answered;
    bool first;
    const char* word;
};

TEST_F(QuestionsTest, ChangesInDialogsPrintTheAnswer) {
    const BoxCase cases[] = {
        {Answer::Save, true, true, "SAVE"},
        {Answer::Discard, true, false, "DISCARD"},
        {Answer::Cancel, false, false, "CANCEL"},
    };
    ShowMessages(true);
    for (const BoxCase& c : cases) {
        display.Reset();
        // One answer for each of the two questions. Save is no answer to the apply question, so
        // Apply takes its place there, while Discard and Cancel serve both.
        ScriptAnswers({c.answer, c.answer == Answer::Save ? Answer::Apply : c.answer});
        bool save = false, apply = false;
        EXPECT_EQ(AskSaveChanges_fc("Asia.dne", nullptr, true, &save), c.answered);
        EXPECT_EQ(AskApplyChanges_fc(nullptr, "leaving", &apply), c.answered);
        EXPECT_EQ(save, c.first);
        EXPECT_EQ(apply, c.first);
        const std::string applyword = c.answer == Answer::Save ? "APPLY" : c.word;
        // The printed question has "(y/n)" and the answer behind it, while the dialog text ends
        // with a plain question mark. The null directory and the null name add nothing, and the
        // flag true gives "quitting" instead of "closing".
        EXPECT_EQ(display.messages,
                  "Save changes to Tarvek document 'Asia.dne' before quitting (y/n)? " +
                      std::string(c.word) + "\nApply changes before leaving (y/n)? " + applyword + "\n");
        std::vector<DisplayCall_fc> dialogs = CallsOf(Kind::Changes);
        ASSERT_EQ(dialogs.size(), 2u);
        EXPECT_EQ(dialogs[0].number, SAVE_CHANGES_DIALOG);
        EXPECT_EQ(dialogs[0].text, "Save changes to Tarvek document 'Asia.dne' before quitting?");
        EXPECT_EQ(dialogs[1].number, APPLY_CHANGES_DIALOG);
        EXPECT_EQ(dialogs[1].text, "Apply changes before leaving?");
    }
}

TEST_F(QuestionsTest, ChangesWithoutUserInteraction) {
    ScriptKeys("y");
    // Both start as true, so the false found afterwards must have been written by the calls.
    bool save = true, apply = true;
    // Without a user the save question counts as answered with no, whereas the apply question
    // counts as cancelled. The scripted y is not used for either.
    EXPECT_TRUE(AskSaveChanges_fc("Asia.dne", nullptr, false, &save));
    EXPECT_FALSE(save);
    EXPECT_FALSE(AskApplyChanges_fc(nullptr, "closing", &apply));
    EXPECT_FALSE(apply);
    EXPECT_EQ(display.messages, "");
    EXPECT_TRUE(display.calls.empty());
}

// ---- Texts

TEST_F(QuestionsTest, AskTextInADialog) {
    ShowMessages(true);
    // The null text stands for Cancel in the second box. The third box has no text left and is
    // answered by the scripted Revert.
    display.ScriptTexts({"a long answer", nullptr});
    display.ScriptRevert();
    // Room for 6 characters and the NUL, so "a long answer" is cut to "a long". The printed line
    // shows the cut text too.
    char buffer[7] = "old";
    bool cancelled = true;
    AskText_fc(buffer, sizeof buffer, 2, &cancelled, "Name of %s", "node");
    EXPECT_STREQ(buffer, "a long"); // at most length - 1 characters, terminated
    EXPECT_FALSE(cancelled);
    AskText_fc(buffer, sizeof buffer, 2, &cancelled, "Again");
    EXPECT_STREQ(buffer, "a long"); // Cancel leaves it
    EXPECT_TRUE(cancelled);
    AskText_fc(buffer, sizeof buffer, 0, &cancelled, "Fresh");
    EXPECT_STREQ(buffer, ""); // mode 0 starts empty, and Revert goes back to that
    EXPECT_FALSE(cancelled);
    std::vector<DisplayCall_fc> boxes = CallsOf(Kind::Text);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Name of node");
    EXPECT_EQ(boxes[0].caption, "old");
    EXPECT_EQ(boxes[2].caption, "");
    EXPECT_EQ(display.messages, "Name of node: a long\nAgain: CANCEL\nFresh: \n");
}

TEST_F(QuestionsTest, AskTextInTextMode) {
    ShowMessages(false);
    // The first answer ends with Enter, the second is Escape alone. The '%' in the typed text must
    // reach the buffer as it is.
    ScriptKeys("%d cases\n\x1b");
    char buffer[16] = "dflt";
    bool cancelled = true;
    AskText_fc(buffer, sizeof buffer, 2, &cancelled, "%s", "Title");
    EXPECT_STREQ(buffer, "%d cases");
    EXPECT_FALSE(cancelled);
    AskText_fc(buffer, sizeof buffer, 1, &cancelled, "Title");
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(display.messages, "Title:  (dflt): \nTitle: : \n");
}

TEST_F(QuestionsTest, AskTextWithoutUserInteractionLeavesTheBuffer) {
    char buffer[8] = "dflt";
    bool cancelled = true;
    AskText_fc(buffer, sizeof buffer, 0, &cancelled, "Title");
    // Mode 0 would start from an empty text in a dialog, but with nobody to ask the old text stays
    // and the call does not count as cancelled.
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_FALSE(cancelled);
}

// ---- Numbers

struct NumberCase {
    const char* keys; // answers, and "n" to each "Abort?" after a refused one
    // Whether an empty answer is allowed; it then gives UNDEF_DBL and leaves the digits alone.
    bool accept;
    bool taken;
    double value;
    // How many digits were typed: "7.25" gives 3 and "4" gives 1. It stays at 2 when no number is
    // typed.
    int32_t digits;
    const char* report; // the refusal printed (repeats may say "More errors of the form"), or empty
};

TEST_F(QuestionsTest, AskNumberInTextMode) {
    // In "12\nn4\n" the 12 lies outside 0.5 to 10, n declines to abort and 4 is taken on the
    // second try. Enter alone keeps 2.5, but "x\b\n" is an emptied line and so no number at all.
    const NumberCase cases[] = {
        {"7.25\n", false, true, 7.25, 3, ""},
        {"\n", false, true, 2.5, 2, ""}, // the default stands
        {"12\nn4\n", false, true, 4, 1, "**2140** The number must be between 0.5 and 10.\n"},
        {"abc\nn1\n", false, true, 1, 1, "**2008** 'abc' is not a proper number.\n"},
        {"%n\nn1\n", false, true, 1, 1, "**2008** '%n' is not a proper number.\n"},
        {"x\b\nn6\n", false, true, 6, 1, "**2397** A number must be entered (or press cancel).\n"},
        {"x\b\n", true, true, UNDEF_DBL, 2, ""},
        {"12\ny", false, false, 2.5, 2, "**2140** The number must be between 0.5 and 10.\n"},
        {"\x1b", false, false, 2.5, 2, ""},
    };
    ShowMessages(false);
    for (const NumberCase& c : cases) {
        display.Reset();
        // The case that answers y to "Abort?" leaves the command stopped, which would silence the
        // refusals of later cases.
        abortstate_ut = 0;
        ScriptKeys(c.keys);
        double value = 2.5;
        int32_t digits = 2;
        EXPECT_EQ(AskNumber_fc(&value, &digits, 0.5, 10, c.accept, "Degree for %s", "A"), c.taken)
            << c.keys;
        EXPECT_EQ(value, c.value) << c.keys;
        EXPECT_EQ(digits, c.digits) << c.keys;
        EXPECT_EQ(display.messages.rfind("Degree for A:  (2.5): ", 0), 0u) << c.keys;
        std::string printed = display.messages;
        const size_t repeat = printed.find("More errors of the form: ");
        // The phrase is 25 characters long and stands between the number and the message, so
        // cutting it out gives the same text as a first report.
        if (repeat != std::string::npos) printed.erase(repeat, 25);
        // With no report expected, the search is for "**" and has to fail, so any numbered error
        // fails the case.
        EXPECT_EQ(printed.find(*c.report ? c.report : "**") != std::string::npos, *c.report != '\0')
            << printed;
    }
}

TEST_F(QuestionsTest, AskNumberInADialogAsksAgainUntilInRange) {
    ShowMessages(true);
    // 12 is refused with a box and the text is asked again; the second answer lies within 0 to 1.
    // The box has no scripted answer, so its default lets the asking go on.
    display.ScriptTexts({"12", "0.123456"});
    double value = 1;
    EXPECT_TRUE(AskNumber_fc(&value, nullptr, 0, 1, false, "Fading"));
    EXPECT_EQ(value, 0.123456);
    std::vector<DisplayCall_fc> boxes = CallsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].number, -2140);
    EXPECT_EQ(boxes[0].text, "The number must be between 0 and 1");
    EXPECT_EQ(CallsOf(Kind::Text)[0].caption, "1");
    EXPECT_FALSE(AskNumber_fc(&value, nullptr, 0, 1, false, "Fading")); // script spent: Cancel
}

TEST_F(QuestionsTest, AskNumberWithoutUserInteractionAsksNothing) {
    // 5 lies within the range and would be taken if it were read, so the unchanged value shows
    // that no key was used.
    ScriptKeys("5\n");
    double value = 1;
    EXPECT_FALSE(AskNumber_fc(&value, nullptr, 0, 10, false, "Fading"));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(display.messages, "");
}

} // namespace
