// Time, keys and the halt poll as the face gives them.
#pragma once

#include <cstdint>

// Milliseconds since the system started (monotonic).
int64_t TickCount_fc();
// Waits for one key in text mode; end of input counts as Enter.
int WaitForKey_fc();

// The halt poll of long operations: true at once while the abort state stops the command;
// else true when the display says the user halted, which sets the abort state.
bool CheckUserBreak_fc();

// The single-step pause point of long loops: nothing switches single stepping on, so it
// returns at once.
void StepPause_fc();

// Test hook: a clock that replaces the system's, or NULL for the system's.
void SetTickClock_fc(int64_t (*clock)());
