// Ticks: the process-wide tik counter, which hands out stamps from 1 up to 2^63 - 102 and
// then starts again at 1; a wait on the face's millisecond clock; and the measured time
// of one step of work (0 until measured, then kept for the rest of the run).

#include "Basic/Ticks.h"

#include <time.h>

#include <chrono>
#include <thread>

#include "Basic/BasicReports.h"
#include "Basic/Error.h"
#include "Basic/FaceHooks.h"

namespace {

constexpr tik FIRST_TIK = 1;
// The user gets notice of the restart well before it happens.
constexpr tik RESTART_NOTICE_TIK = 0x7FFFFFFFFA0A2000;  // 2^63 - 99,999,744
constexpr tik RESTART_TIK = INT64_MAX - 100;           // 2^63 - 101

tik tikcounter = FIRST_TIK;
double steptime = 0;

// Counts rounds of a minimal loop (one store each) for 100 ms of the face's clock.
double measuresteptime() {
    constexpr int64_t MEASURE_MS = 100;
    constexpr int64_t STEPS_PER_ROUND = 100;
    volatile int64_t count = 0;
    int64_t start = currentfacehooks_sy().TickCount_fc();
    do {
        count = count + STEPS_PER_ROUND;
    } while (currentfacehooks_sy().TickCount_fc() < start + MEASURE_MS);
    return MEASURE_MS / 1000.0 / static_cast<double>(count);
}

}  // namespace

const tik zerotik_ut = 0;
const tik maxtik_ut = INT64_MAX;

void newtik_ut(tik* out) {
    if (tikcounter == RESTART_NOTICE_TIK) notice_sy(NOTICE_SY(basicreport::TicksRestart));
    if (tikcounter >= RESTART_TIK) tikcounter = FIRST_TIK;
    *out = tikcounter++;
}

// Sleeps in short slices between polls: the wait is as precise as the clock and leaves
// the processor to others.
void waitseconds_ut(double seconds) {
    if (!(seconds > 0)) return;
    double waitms = seconds * 1000;
    int64_t start = currentfacehooks_sy().TickCount_fc();
    for (;;) {
        double remaining = waitms - static_cast<double>(currentfacehooks_sy().TickCount_fc() - start);
        if (!(remaining > 0)) return;
        std::this_thread::sleep_for(std::chrono::microseconds(remaining < 1 ? 100 : 1000));
    }
}

double secondsperstep_ut() {
    if (steptime == 0) steptime = measuresteptime();
    return steptime;
}

int64_t monotonicmillis_ut() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void settikcounter_ut(tik next) { tikcounter = next; }

void resetsecondsperstep_ut() { steptime = 0; }
