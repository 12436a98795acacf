// A call nobody answers: every question of the display is answered at once without reaching
// the display being shown, the halt poll goes on, and the abort state is the call's own.
#include "Face/NobodyToAsk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "Basic/Memory.h"
#include "Face/Display.h"
#include "Face/Events.h"
#include "Face/Messages.h"
#include "support/EnvFixture.h"

namespace {

class NobodyToAskTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        ShowMessages(true);
    }
};

struct Question {
    const char* name;
    std::function<bool()> answeredByDefault;  // asks the current display
};

const Question QUESTIONS[] = {
    {"MessageBox", [] { return CurrentDisplay_fc().MessageBox(-5, 4, 3, "Lost?", "T", true) == DisplayAnswer_fc::Ok; }},
    {"InternalError", [] { return CurrentDisplay_fc().InternalError(-9, "bad", false) == DisplayAnswer_fc::Skip; }},
    {"YesNoDefaultYes", [] { return CurrentDisplay_fc().YesNo("Go?", "T", true); }},
    {"YesNoDefaultNo", [] { return !CurrentDisplay_fc().YesNo("Go?", "T", false); }},
    {"YesNoCancel", [] { return CurrentDisplay_fc().YesNoCancel("Keep?", "T") == DisplayAnswer_fc::Cancel; }},
    {"Changes", [] { return CurrentDisplay_fc().Changes(SAVE_CHANGES_DIALOG, "Save") == DisplayAnswer_fc::Cancel; }},
    {"Text", [] {
         std::string answer;
         return !CurrentDisplay_fc().AskText("Name", "x", &answer);
     }},
    {"File", [] { return !CurrentDisplay_fc().AskFile(FileQuestion_fc{}).chosen; }},
    {"Font", [] {
         FontChoice_fc font;
         return !CurrentDisplay_fc().ChooseFont(&font);
     }},
    {"Key", [] { return CurrentDisplay_fc().TextKey() == EOF; }},
};

// The display being shown has an answer ready for each question, and keys: none is taken.
TEST_F(NobodyToAskTest, EveryQuestionTakesTheDefaultAndTheShownDisplayIsNeverAsked) {
    ScriptAnswers({DisplayAnswer_fc::Cancel, DisplayAnswer_fc::Exit, DisplayAnswer_fc::No, DisplayAnswer_fc::Yes,
                   DisplayAnswer_fc::Yes, DisplayAnswer_fc::Save});
    display.ScriptTexts({"typed", "/tmp/chosen"});
    display.ScriptFont(FontChoice_fc{"Serif", 120, false, false});
    ScriptKeys("y");
    {
        NobodyToAsk_fc nobody;
        for (const Question& q : QUESTIONS) EXPECT_TRUE(q.answeredByDefault()) << q.name;
    }
    EXPECT_TRUE(display.calls.empty()) << "the shown display was asked";
    EXPECT_NE(display.messages.find("Lost?"), std::string::npos) << "what the box said was lost";
    // Outside the call the person is asked again, with what was scripted for them.
    EXPECT_EQ(CurrentDisplay_fc().MessageBox(0, 4, 3, "Now", "T", true), DisplayAnswer_fc::Cancel);
    EXPECT_EQ(WaitForKey_fc(), 'y');
}

// The person's halt gesture comes while a call runs: the call goes on, and the person's
// command finds the gesture at its next poll.
TEST_F(NobodyToAskTest, TheHaltPollGoesOnAndLeavesThePersonsGestureForTheirCommand) {
    ScriptHalt_fc(1);
    {
        NobodyToAsk_fc nobody;
        EXPECT_FALSE(CheckUserBreak_fc());
        EXPECT_FALSE(CheckUserBreak_fc());
    }
    EXPECT_TRUE(CheckUserBreak_fc());
    EXPECT_EQ(abortstate_ut, USER_ABORT);
}

struct AbortCase {
    const char* name;
    int32_t persons;  // the abort state when the call comes
    bool callHalts;   // the call raises a halt of its own
};

class CallsOwnAbort : public NobodyToAskTest, public ::testing::WithParamInterface<AbortCase> {};

// The halt is the call's own, in both directions, through nested guards.
TEST_P(CallsOwnAbort, TheCallSeesOnlyItsOwnHaltAndLeavesThePersonsAsItFoundIt) {
    const AbortCase& c = GetParam();
    abortstate_ut = c.persons;
    {
        NobodyToAsk_fc call;
        EXPECT_FALSE(CheckUserBreak_fc());
        if (c.callHalts) abortstate_ut = USER_ABORT;
        {
            NobodyToAsk_fc inner;
            EXPECT_EQ(CheckUserBreak_fc(), c.callHalts);
        }
        EXPECT_EQ(CheckUserBreak_fc(), c.callHalts);
    }
    EXPECT_EQ(abortstate_ut, c.persons);
    abortstate_ut = 0;
}

INSTANTIATE_TEST_SUITE_P(Cases, CallsOwnAbort,
                         ::testing::Values(AbortCase{"PersonHaltedCallGoesOn", USER_ABORT, false},
                                           AbortCase{"CallHaltsPersonGoesOn", 0, true},
                                           AbortCase{"BothHalt", USER_ABORT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
