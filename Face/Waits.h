// Waits: a long operation's announcement, expected duration and progress. Running waits
// live in their callers' storage and are stacked innermost last; only the innermost one
// reports or finishes. The wait cursor is on exactly while the stack is not empty.
#pragma once

#include <cstdint>
#include <vector>

#include "Basic/Error.h"

struct wait_fc {
    wait_fc() = default;
    // A wait still running when its storage goes (a thrown report, an early return) is
    // finished here.
    ~wait_fc();
    wait_fc(const wait_fc&) = delete;
    wait_fc& operator=(const wait_fc&) = delete;

    int32_t depth = 0;           // 0 outermost, else the parent's depth + 1
    wait_fc* parent = nullptr;   // the innermost wait when this one started
    double starttime = 0;        // seconds of the wait clock
    double expected = 0;         // seconds; 0 unknown; progress replaces it by the estimate
    double lastreport = 0;       // seconds of the last progress line
    double fraction = -1;        // 0..1, -1 while unknown
    int64_t count = 0;           // progress reports
    char* message = nullptr;     // owned
    bool waitingprinted = false; // the "Waiting" line was printed
    bool progressprinted = false;
    bool stoprequested = false;
    bool finished = true;        // a record never started counts as finished
};

// The running waits, outermost first.
const std::vector<wait_fc*>& Waits_fc();
// True while any wait runs.
bool WaitCursorOn_fc();

// Starts a wait in the caller's storage: expected seconds (0 unknown) and a message.
void StartWait_fc(wait_fc* wait, double seconds, const char* message);
// Starts a wait of unknown duration with a formatted message (at most 1027 characters).
wait_fc* WaitF_fc(wait_fc* wait, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
// Starts a wait of unknown duration with "Operation in progress ..".
wait_fc* WaitDefault_fc(wait_fc* wait);
// Reports the fraction done (or the seconds left, which take precedence); true when the
// user asked to stop. Throttled: within 0.1 s of the last progress line it does not poll
// the halt, and it prints at most once per 0.3 s.
bool WaitProgress_fc(wait_fc* wait, double fraction, double secondsleft);
// Ends the wait (innermost first); a second finish does nothing.
void FinishWait_fc(wait_fc* wait);
// Finishes the wait and frees its message; the record stays the caller's.
void EndWait_fc(wait_fc* wait);
// The stop flag; the fraction done and the report count when asked for.
bool GetWaitProgress_fc(const wait_fc* wait, double* fraction, int64_t* count);
// At the face's shut-down: ends every wait still running and empties the stack.
void FreeAllWaits_fc();

// Seconds of the clock the waits read (monotonic).
double WaitClock_fc();
// Test hook: a clock that replaces the system's, or NULL for the system's.
void SetWaitClock_fc(double (*clock)());
