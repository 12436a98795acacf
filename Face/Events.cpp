// Time, keys and the halt poll of the face. The clock is the system's monotonic clock
// unless a test has put its own in place; keys are read through the display, and the end
// of input reads as Enter so that a run without a terminal never waits.

#include "Face/Events.h"

#include <cstdio>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Ticks.h"
#include "Face/Display.h"

namespace {
int64_t (*testclock)() = nullptr;
} // namespace

int64_t TickCount_fc() {
    return testclock ? testclock() : monotonicmillis_ut();
}

void SetTickClock_fc(int64_t (*clock)()) {
    testclock = clock;
}

int WaitForKey_fc() {
    int key = CurrentDisplay_fc().TextKey();
    return key == EOF ? '\n' : key;
}

bool CheckUserBreak_fc() {
    if (abortstate_ut == USER_ABORT) return true;
    if (!CurrentDisplay_fc().UserBreak()) return false;
    abortstate_ut = USER_ABORT;
    return true;
}

void StepPause_fc() {}
