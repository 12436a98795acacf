// The headless backend: a fake clock, input fed by the test at once or as a timed script,
// and the state a test inspects. An idle wait with nothing scripted counts as starved and
// ends the loop with a Quit of -1, so no test hangs.
#pragma once

#include "Platform/backend/Backend.h"

#include <memory>
#include <vector>

namespace platform::headless {

struct Options {
    int64_t startTime = 1000;
};

struct TimedInput {
    int64_t at; // on the fake clock
    RawInput input;
};

std::unique_ptr<Backend> make(Options options = {});

// These act on the headless backend in use.
void advance(int64_t ms);
// A press and a release of the key on `window`.
void key(WindowId window, KeyCode code, uint8_t mods = NoMods, char text = 0);
void holdKey(WindowId window, KeyCode code, bool down);
void mouse(WindowId window, RawKind kind, Point client, MouseButton button = MouseButton::Left);
void report(const RawInput& input);
void script(std::vector<TimedInput> inputs);

namespace inspect {
int starved();
int beeps();
std::vector<WindowId> shown();
} // namespace inspect

} // namespace platform::headless
