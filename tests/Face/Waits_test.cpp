#include "Face/Waits.h"

#include <gtest/gtest.h>

#include <string>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Face/Events.h"
#include "support/EnvFixture.h"

namespace {

double now = 0;
double manualclock() { return now; }

class WaitsTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        ShowMessages(false);
    }
    // The clock stands still until the test moves it.
    void HoldClockAt(double seconds) {
        now = seconds;
        SetWaitClock_fc(manualclock);
    }
};

struct DurationCase {
    double seconds;
    const char* started;
    const char* finished;
};

TEST_F(WaitsTest, ExpectedDurationIsAnnouncedAndFinished) {
    const DurationCase cases[] = {
        {30, "\nWaiting 30 Secs: Reading file.\n", "  Finished.     \n"},
        {59.9, "\nWaiting 59 Secs: Reading file.\n", "  Finished.     \n"},
        {90, "\nWaiting 1.5 Mins: Reading file.\n", "  Finished.     \n"},
        {0, "", ""}, // unknown: neither a Waiting nor a Finished line
    };
    for (const DurationCase& c : cases) {
        display.Reset();
        {
            wait_fc wait;
            StartWait_fc(&wait, c.seconds, "Reading file");
            EXPECT_EQ(display.messages, c.started) << c.seconds;
            EXPECT_TRUE(display.waitcursor);
            EXPECT_EQ(wait.fraction, -1);
            FinishWait_fc(&wait);
            FinishWait_fc(&wait); // a second finish does nothing
            EXPECT_EQ(display.messages, std::string(c.started) + c.finished) << c.seconds;
            EXPECT_FALSE(display.waitcursor);
            EXPECT_STREQ(wait.message, "Reading file"); // finishing keeps the message
        }
        EXPECT_TRUE(Waits_fc().empty());
    }
}

TEST_F(WaitsTest, NestedWaitsIndentTwoMoreAndFinishInnermostFirst) {
    HoldClockAt(0);
    wait_fc outer, inner;
    StartWait_fc(&outer, 30, "Compiling");
    StartWait_fc(&inner, 120, "Finding order of %s"); // a message is text, not a format
    EXPECT_EQ(inner.depth, 1);
    EXPECT_EQ(inner.parent, &outer);
    ASSERT_EQ(Waits_fc().size(), 2u);
    now = 1;
    EXPECT_FALSE(WaitProgress_fc(&inner, 0.5, 0));
    EndWait_fc(&inner);
    EndWait_fc(&outer);
    EXPECT_EQ(display.messages, "\nWaiting 30 Secs: Compiling.\n"
                                "\n  Waiting 2.0 Mins: Finding order of %s.\n"
                                "     50.0 % done.\r"
                                "    Finished.     \n"
                                "  Finished.     \n");
    EXPECT_EQ(inner.message, nullptr);
    EXPECT_TRUE(Waits_fc().empty());
}

TEST_F(WaitsTest, ProgressLineIsBlankedWhenNoWaitingLineWasPrinted) {
    HoldClockAt(0);
    wait_fc wait;
    WaitF_fc(&wait, "Learning %d cases", 12);
    EXPECT_STREQ(wait.message, "Learning 12 cases");
    now = 2;
    WaitProgress_fc(&wait, 0.125, 0);
    EndWait_fc(&wait);
    EXPECT_EQ(display.messages, "   12.5 % done.\r                \r");
}

// With seconds left the printed fraction is the share of the time spent, whatever
// fraction was passed; without, the fraction gives the estimated total.
TEST_F(WaitsTest, SecondsLeftGiveTheFractionAndTheEstimate) {
    HoldClockAt(100);
    wait_fc wait;
    WaitDefault_fc(&wait);
    EXPECT_STREQ(wait.message, "Operation in progress ..");
    now = 110;
    WaitProgress_fc(&wait, 0.9, 30);
    EXPECT_EQ(wait.fraction, 0.25);
    EXPECT_EQ(wait.expected, 40);
    EXPECT_EQ(display.messages, "   25.0 % done.\r");
    now = 120;
    WaitProgress_fc(&wait, 0.4, 0);
    EXPECT_EQ(wait.expected, 50);
    double fraction = 0;
    int64_t count = 0;
    EXPECT_FALSE(GetWaitProgress_fc(&wait, &fraction, &count));
    EXPECT_EQ(fraction, 0.4);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(GetWaitProgress_fc(&wait, nullptr, nullptr));
}

// Reports within 0.1 s of the last line neither poll nor print; lines are at least 0.3 s
// apart; an unknown fraction only polls.
TEST_F(WaitsTest, ReportsAreThrottledByTheClock) {
    HoldClockAt(0);
    wait_fc wait;
    WaitF_fc(&wait, "Simulating");
    display.ScriptHalt(2);
    now = 0.05;
    EXPECT_FALSE(WaitProgress_fc(&wait, 0.1, 0)); // no poll
    now = 0.2;
    EXPECT_FALSE(WaitProgress_fc(&wait, 0.1, 0)); // first poll, no line yet
    EXPECT_EQ(display.messages, "");
    now = 0.25;
    EXPECT_TRUE(WaitProgress_fc(&wait, -1, 0)); // second poll: the halt
    EXPECT_EQ(display.messages, "");
    now = 0.26;
    EXPECT_TRUE(WaitProgress_fc(&wait, 0.5, 0)); // within 0.1 s: the halt stands
    EXPECT_EQ(wait.count, 4);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
}

// The test clock steps a second per reading, so every report polls.
TEST_F(WaitsTest, ScriptedHaltStopsTheLoopAtItsReport) {
    ScriptHalt_fc(3);
    wait_fc wait;
    WaitF_fc(&wait, "Loop");
    int reports = 0;
    for (int i = 0; i < 10; ++i) {
        ++reports;
        if (WaitProgress_fc(&wait, i / 10.0, 0)) break;
    }
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    EXPECT_TRUE(CheckUserBreak_fc()); // the abort state halts every later poll
}

TEST_F(WaitsTest, ProgressOfAnOuterWaitIsAnInternalErrorWhoseSkipStops) {
    ExpectInternalErrors();
    wait_fc outer, inner;
    WaitF_fc(&outer, "outer");
    WaitF_fc(&inner, "inner");
    EXPECT_TRUE(WaitProgress_fc(&outer, 0.5, 0)); // Skip, the default answer
    EXPECT_EQ(outer.count, 0);
    abortstate_ut = 0;
    EXPECT_FALSE(WaitProgress_fc(&inner, 0.5, 0));
}

TEST_F(WaitsTest, NullWaitsAreIgnored) {
    EXPECT_FALSE(WaitProgress_fc(nullptr, 0.5, 1));
    EXPECT_FALSE(GetWaitProgress_fc(nullptr, nullptr, nullptr));
    FinishWait_fc(nullptr);
    EndWait_fc(nullptr);
    EXPECT_TRUE(Waits_fc().empty());
}

// Waits live in their callers' storage: shutting down frees their messages only.
TEST_F(WaitsTest, FreeAllWaitsEndsRunningWaitsWithoutFreeingTheRecords) {
    wait_fc outer;
    wait_fc* inner = new wait_fc;
    StartWait_fc(&outer, 30, "outer");
    StartWait_fc(inner, 30, "inner");
    FreeAllWaits_fc();
    EXPECT_TRUE(Waits_fc().empty());
    EXPECT_FALSE(WaitCursorOn_fc());
    EXPECT_EQ(outer.message, nullptr);
    EXPECT_EQ(inner->message, nullptr);
    EXPECT_TRUE(inner->finished);
    EXPECT_EQ(display.messages, "\nWaiting 30 Secs: outer.\n\n  Waiting 30 Secs: inner.\n"
                                "    Finished.     \n  Finished.     \n");
    delete inner; // still the caller's to free
}

TEST_F(WaitsTest, AWaitLeftRunningByAThrownReportIsFinished) {
    try {
        wait_fc wait;
        StartWait_fc(&wait, 30, "Reading");
        throw static_cast<rept*>(nullptr);
    } catch (rept*) {
    }
    EXPECT_TRUE(Waits_fc().empty());
    EXPECT_FALSE(WaitCursorOn_fc());
    EXPECT_EQ(display.messages, "\nWaiting 30 Secs: Reading.\n  Finished.     \n");
}

} // namespace
