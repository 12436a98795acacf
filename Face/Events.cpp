// Time and keys of the face. The clock is the system's monotonic clock unless a test has
// put its own in place; keys are read through the display, and the end of input reads
// as Enter so that a run without a terminal never waits.

#include "Face/Events.h"

#include <time.h>

#include <cstdio>

#include "Face/Display.h"

namespace {
int64_t (*testclock)() = nullptr;
} // namespace

int64_t TickCount_fc() {
    if (testclock) return testclock();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SetTickClock_fc(int64_t (*clock)()) {
    testclock = clock;
}

int WaitForKey_fc() {
    int key = CurrentDisplay_fc().TextKey();
    return key == EOF ? '\n' : key;
}
