// Waits and progress. The stack holds pointers into callers' storage, so nothing here ever
// frees a wait record: finishing pops it, ending also frees its message. Progress lines
// are throttled by the wait clock so that reporting from a tight loop stays cheap.

#include "Face/Waits.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Face/Display.h"
#include "Face/Events.h"
#include "Face/Messages.h"

namespace {

constexpr size_t MAX_WAIT_MESSAGE = 1028; // with its terminator
constexpr double NO_POLL_SECONDS = 0.1;   // reports closer than this to the last line
constexpr double PRINT_SECONDS = 0.3;     // progress lines at least this far apart

std::vector<wait_fc*> waits;
double (*testclock)() = nullptr;

void setwaitcursor(bool on) {
    CurrentDisplay_fc().WaitCursor(on);
}

std::string durationtext(double seconds) {
    char text[64];
    if (seconds == 0) return std::string();
    if (seconds < 60)
        std::snprintf(text, sizeof text, " %d Secs", static_cast<int>(seconds));
    else
        std::snprintf(text, sizeof text, " %.1f Mins", seconds / 60);
    return text;
}

std::string blanks(int32_t count) {
    return std::string(static_cast<size_t>(count > 0 ? count : 0), ' ');
}

// The indent of a wait's progress and finish lines.
std::string lineindent(const wait_fc* wait) {
    return blanks(2 * wait->depth + 2);
}

// Updates the estimate from the seconds spent; false when nothing is known to print.
bool estimate(wait_fc* wait, double now, double secondsleft) {
    const double spent = now - wait->starttime;
    if (secondsleft > 0) {
        wait->expected = spent + secondsleft;
        wait->fraction = spent / (spent + secondsleft);
        return true;
    }
    if (wait->fraction > 0) {
        wait->expected = spent / wait->fraction;
        return true;
    }
    return false;
}

void unstack(wait_fc* wait) {
    auto at = std::find(waits.begin(), waits.end(), wait);
    if (at != waits.end()) waits.erase(at);
    if (waits.empty()) setwaitcursor(false);
}

} // namespace

wait_fc::~wait_fc() {
    EndWait_fc(this);
}

const std::vector<wait_fc*>& Waits_fc() {
    return waits;
}

bool WaitCursorOn_fc() {
    return !waits.empty();
}

double WaitClock_fc() {
    if (testclock) return testclock();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void SetWaitClock_fc(double (*clock)()) {
    testclock = clock;
}

void StartWait_fc(wait_fc* wait, double seconds, const char* message) {
    if (ASSERT_GIVES_UP_SY(wait)) return;
    // A record still running is ended before it starts again, so it is never stacked twice.
    if (!wait->finished) EndWait_fc(wait);
    freemem_ut(wait->message);
    wait->message = newstr_ut(message ? message : "");
    wait->parent = waits.empty() ? nullptr : waits.back();
    wait->depth = wait->parent ? wait->parent->depth + 1 : 0;
    wait->starttime = wait->lastreport = WaitClock_fc();
    wait->fraction = -1;
    wait->count = 0;
    wait->waitingprinted = wait->progressprinted = wait->stoprequested = false;
    wait->finished = false;
    wait->expected = seconds;
    waits.push_back(wait);
    const std::string duration = durationtext(seconds);
    if (!duration.empty()) {
        ConsolePrintf_fc("\n%sWaiting%s: %s.\n", blanks(2 * wait->depth).c_str(), duration.c_str(),
                         wait->message);
        wait->waitingprinted = true;
    }
    setwaitcursor(true);
}

wait_fc* WaitF_fc(wait_fc* wait, const char* fmt, ...) {
    char message[MAX_WAIT_MESSAGE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);
    StartWait_fc(wait, 0, message);
    return wait;
}

wait_fc* WaitDefault_fc(wait_fc* wait) {
    StartWait_fc(wait, 0, "Operation in progress ..");
    return wait;
}

bool WaitProgress_fc(wait_fc* wait, double fraction, double secondsleft) {
    if (!wait) return false;
    if (wait->finished) return wait->stoprequested;
    // Only the innermost wait reports; skipping the failed check stops the operation.
    if (ASSERT_GIVES_UP_SY(!waits.empty())) return true;
    if (ASSERT_GIVES_UP_SY(wait == waits.back())) return true;
    wait->fraction = fraction;
    ++wait->count;
    const double now = WaitClock_fc();
    if (now - wait->lastreport < NO_POLL_SECONDS)
        return wait->stoprequested || abortstate_ut == USER_ABORT;
    if (estimate(wait, now, secondsleft) && now - wait->lastreport > PRINT_SECONDS) {
        ConsolePrintf_fc("%s%5.1f %% done.\r", lineindent(wait).c_str(), wait->fraction * 100);
        wait->progressprinted = true;
        wait->lastreport = now;
    }
    wait->stoprequested = CheckUserBreak_fc() || wait->stoprequested;
    return wait->stoprequested;
}

void FinishWait_fc(wait_fc* wait) {
    if (!wait || wait->finished) return;
    wait->finished = true;
    ASSERT_SY(!waits.empty() && wait == waits.back());
    if (wait->waitingprinted)
        ConsolePrintf_fc("%sFinished.     \n", lineindent(wait).c_str());
    else if (wait->progressprinted)
        ConsolePrintf_fc("%s              \r", lineindent(wait).c_str());
    // Out of order it still leaves the stack, which must never point at a finished record.
    unstack(wait);
}

void EndWait_fc(wait_fc* wait) {
    if (!wait) return;
    FinishWait_fc(wait);
    freemem_ut(wait->message);
    wait->message = nullptr;
}

bool GetWaitProgress_fc(const wait_fc* wait, double* fraction, int64_t* count) {
    if (!wait) return false;
    if (fraction) *fraction = wait->fraction;
    if (count) *count = wait->count;
    return wait->stoprequested;
}

// The records belong to their callers: each is ended (its message freed), never freed.
void FreeAllWaits_fc() {
    while (!waits.empty())
        EndWait_fc(waits.back());
    waits.clear();
    waits.shrink_to_fit();
}
