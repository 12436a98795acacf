// Tik stamps (start, restart notice, wrap) and the waits and speed measure on a clock the
// test drives: every reading advances it by a fixed step.

#include "Basic/Ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "Basic/Error.h"
#include "Face/Events.h"
#include "support/EnvFixture.h"

namespace {

// Each call takes one stamp from the program-wide counter, so tests depend on how many calls came
// before, or set the counter first.
tik Stamp() {
    tik stamp;
    newtik_ut(&stamp);
    return stamp;
}

// Taken before any test can move the counter.
const std::pair<tik, tik> FIRST_STAMPS_OF_RUN{Stamp(), Stamp()};

// With the defaults the first reading gives 5001. The readings count shows whether the code under
// test looked at the clock at all.
struct DrivenClock {
    int64_t now = 5000;
    int64_t step = 1;
    int readings = 0;
};
DrivenClock driven;

int64_t drivenclock() {
    ++driven.readings;
    return driven.now += driven.step;
}

// The clock is shared by the tests, so it is reset here; otherwise the step of 5 set by the speed
// test would carry over.
class TicksTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        driven = DrivenClock();
        SetTickClock_fc(drivenclock);
    }

    int Reports(int32_t number) const {
        int count = 0;
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            if (env->rootgroup->members[i]->number == number) ++count;
        return count;
    }
};

TEST_F(TicksTest, StampsStartAtOne) {
    EXPECT_EQ(FIRST_STAMPS_OF_RUN.first, 1);
    EXPECT_EQ(FIRST_STAMPS_OF_RUN.second, 2);
    EXPECT_EQ(zerotik_ut, 0);
    EXPECT_EQ(maxtik_ut, INT64_MAX);
}

TEST_F(TicksTest, NoticeBeforeTheRestartThenWrapToOne) {
    const tik notice = INT64_MAX - 99999743;  // 2^63 - 99,999,744
    ASSERT_EQ(notice, 0x7FFFFFFFFA0A2000);
    // Starting one below the notice shows that the report comes with exactly that stamp and is not
    // repeated by the next.
    settikcounter_ut(notice - 1);
    EXPECT_EQ(Stamp(), notice - 1);
    EXPECT_EQ(Reports(-2063), 0);
    EXPECT_EQ(Stamp(), notice);
    EXPECT_EQ(Reports(-2063), 1);
    rept* given = env->rootgroup->members[env->rootgroup->nummembers - 1];
    EXPECT_EQ(given->severity, NOTICE_SEV);
    EXPECT_STREQ(given->text, "will soon restart tik times");
    EXPECT_EQ(Stamp(), notice + 1);
    EXPECT_EQ(Reports(-2063), 1);

    const tik last = INT64_MAX - 101;  // 2^63 - 102
    settikcounter_ut(last);
    EXPECT_EQ(Stamp(), last);
    EXPECT_EQ(Stamp(), 1);
    EXPECT_EQ(Stamp(), 2);

    // Even a counter at the very top of the range must wrap to 1 and not overflow.
    settikcounter_ut(maxtik_ut);
    EXPECT_EQ(Stamp(), 1);
}

TEST_F(TicksTest, WaitLastsUntilTheClockHasPassedTheTime) {
    const struct {
        double seconds;
        int64_t passedms;  // from the first reading to the last
    } cases[] = {{0.017, 17}, {0.0175, 18}, {0.001, 1}, {0, 0}, {-3, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        driven.readings = 0;
        int64_t before = driven.now;
        waitseconds_ut(c.seconds);
        // The first reading already adds one step, which is taken off: for 0.017 the clock goes
        // from 5000 to 5018, and 5018 - 5000 - 1 is 17. Without readings nothing is taken off, or
        // the result would be -1.
        int64_t passed = driven.readings ? driven.now - before - driven.step : 0;
        EXPECT_EQ(passed, c.passedms) << c.seconds;
    }
}

TEST_F(TicksTest, SpeedIsMeasuredOnceOverATenthOfASecond) {
    resetsecondsperstep_ut();
    // One reading a round at 1 ms each: 100 rounds of 100 steps in 0.1 s.
    EXPECT_DOUBLE_EQ(secondsperstep_ut(), 0.1 / 10000);
    // A new measurement at this step would give another result, so the same value with no readings
    // proves that the first one was kept.
    driven.step = 5;
    driven.readings = 0;
    EXPECT_DOUBLE_EQ(secondsperstep_ut(), 0.1 / 10000);
    EXPECT_EQ(driven.readings, 0);

    resetsecondsperstep_ut();
    EXPECT_DOUBLE_EQ(secondsperstep_ut(), 0.1 / 2000);  // 20 rounds
}

}  // namespace
