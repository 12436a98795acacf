// Ticks: a process-wide 64-bit counter that hands out strictly increasing change stamps,
// a busy wait, and a one-time measure of the machine's speed.
#pragma once

#include <cstdint>

typedef int64_t tik;

extern const tik zerotik_ut;
extern const tik maxtik_ut;

// Stores the next stamp in *out and advances the counter.
void newtik_ut(tik* out);
void waitseconds_ut(double seconds);
double secondsperstep_ut();

// Milliseconds of the system's monotonic clock, from some fixed time on.
int64_t monotonicmillis_ut();

// Test hooks: the counter's next value, and forgetting the measured step time.
void settikcounter_ut(tik next);
void resetsecondsperstep_ut();
