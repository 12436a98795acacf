/*
 * Tests the tick count and the key reader, whose sources a test can replace: a clock function for
 * the ticks, a script for the keys.
 */
#include "Face/Events.h"

#include <gtest/gtest.h>
#include <time.h>

#include "support/EnvFixture.h"

namespace {

class EventsTest : public EnvFixture {};

int64_t MonotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

TEST_F(EventsTest, TickCountIsTheMonotonicClockInMilliseconds) {
    // Readings of the same clock on both sides bracket the tick count, so no tolerance is needed.
    int64_t before = MonotonicMs();
    int64_t ticks = TickCount_fc();
    int64_t after = MonotonicMs();
    EXPECT_LE(before, ticks);
    EXPECT_LE(ticks, after);
}

int64_t fixedclock() {
    return int64_t{5} << 40;
} // beyond 32 bits

TEST_F(EventsTest, TestClockReplacesTheSystemsUntilRemoved) {
    SetTickClock_fc(fixedclock);
    EXPECT_EQ(TickCount_fc(), int64_t{5} << 40);
    SetTickClock_fc(nullptr);
    // 5 << 40 milliseconds is about 174 years, more than the system clock will have counted.
    EXPECT_LT(TickCount_fc(), int64_t{5} << 40);
}

TEST_F(EventsTest, KeysComeFromTheScriptAndItsEndIsEnter) {
    ScriptKeys("aX");
    EXPECT_EQ(WaitForKey_fc(), 'a');
    EXPECT_EQ(WaitForKey_fc(), 'X');
    EXPECT_EQ(WaitForKey_fc(), '\n');
    EXPECT_EQ(WaitForKey_fc(), '\n');
}

} // namespace
