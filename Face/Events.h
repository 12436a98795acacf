// Time and keys as the face gives them.
#pragma once

#include <cstdint>

// Milliseconds since the system started (monotonic).
int64_t TickCount_fc();
// Waits for one key in text mode; end of input counts as Enter.
int WaitForKey_fc();

// Test hook: a clock that replaces the system's, or NULL for the system's.
void SetTickClock_fc(int64_t (*clock)());
