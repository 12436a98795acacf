/*
 * Drives sounds, messages and questions against two displays: the recording one that the fixture
 * supplies, and a hand-written one installed through SetDisplay_fc. The earlier tests script
 * answers and read back the recorded calls; the last one checks that the fixture's display sees
 * nothing while another is installed. A Cancel in a message box comes back as USER_ABORT, and
 * abortstate_ut is cleared before the test goes on.
 */
#include "Face/Display.h"

#include <gtest/gtest.h>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Face/Messages.h"
#include "Face/Sound.h"
#include "support/EnvFixture.h"

namespace {

using Kind = DisplayKind_fc;
using Answer = DisplayAnswer_fc;

class DisplayTest : public EnvFixture {};

TEST_F(DisplayTest, SoundsAreRecordedInOrder) {
    Beep_fc();
    WarningBeep_fc();
    Beep_fc();
    ASSERT_EQ(display.calls.size(), 3u);
    EXPECT_EQ(display.calls[0].kind, Kind::Beep);
    EXPECT_EQ(display.calls[1].kind, Kind::WarningBeep);
    EXPECT_EQ(display.CountOf(Kind::Beep), 2);
}

// One script serves every kind of question in turn; an answer that does not fit the
// question it reaches gives that question's default.
TEST_F(DisplayTest, ScriptedAnswersAreTakenInOrderThenDefaults) {
    ShowMessages(true);
    ScriptAnswers({Answer::Yes, Answer::Cancel, Answer::Proceed});
    EXPECT_EQ(ReportMessage_fc(-1, ERROR_SEV, DIALOG_BOX, "a"), 0); // Yes reads as OK
    EXPECT_EQ(ReportMessage_fc(-2, ERROR_SEV, DIALOG_BOX, "b"), USER_ABORT);
    abortstate_ut = 0;
    EXPECT_FALSE(AskYesNo_fc(false, "q")); // Proceed is no answer to a yes/no
    // The misfit Proceed was used up by the yes/no question, so the script is empty here and the
    // box falls back to its default, 0.
    EXPECT_EQ(ReportMessage_fc(-3, ERROR_SEV, DIALOG_BOX, "c"), 0);
    // The yes/no question is recorded as another kind, hence 3 and not 4.
    EXPECT_EQ(display.CountOf(Kind::MessageBox), 3);
}

// A display put in place of the no-display receives every call.
class CountingDisplay : public Display_fc {
  public:
    DisplayAnswer_fc MessageBox(int32_t, int32_t, int32_t, const char*, const char*,
                                bool) override {
        ++boxes;
        return Answer::Cancel;
    }
    DisplayAnswer_fc InternalError(int32_t, const char*, bool) override {
        ++internalerrors;
        return Answer::Proceed;
    }
    bool YesNo(const char*, const char*, bool) override { return true; }
    void Sound(bool) override { ++sounds; }
    void MessagesText(const char* text) override { messages += text; }
    int TextKey() override { return 'y'; }

    int boxes = 0, internalerrors = 0, sounds = 0;
    std::string messages;
};

TEST_F(DisplayTest, AnotherDisplayTakesEveryCall) {
    CountingDisplay counting;
    SetDisplay_fc(&counting);
    ShowMessages(true);
    EXPECT_EQ(ReportMessage_fc(-1, ERROR_SEV, DIALOG_BOX, "boxed"), USER_ABORT);
    abortstate_ut = 0;
    Beep_fc();
    EXPECT_TRUE(AskYesNo_fc(false, "q"));
    EXPECT_EQ(CallInternalErrorDialog(0, "plain"), 0);
    // The installed display is a local, so it is withdrawn before it goes out of scope.
    SetDisplay_fc(nullptr);
    EXPECT_EQ(counting.boxes, 1);
    EXPECT_EQ(counting.internalerrors, 1);
    EXPECT_EQ(counting.sounds, 1);
    // Number -1 is shown as **1**, and "boxed" gains a capital and a full stop.
    EXPECT_NE(counting.messages.find("**1** Boxed."), std::string::npos);
    EXPECT_TRUE(display.calls.empty());
    EXPECT_EQ(display.messages, "");
}

} // namespace
