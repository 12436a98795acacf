// Running a test's steps inside the program once its environment is fully started. The
// start itself makes windows (the Messages window at stage 20), and Qt delivers queued
// timers while it does: a step queued before the start would run on a half-started engine.
// Nor does it run inside a message's handling (a handler that polls the toolkit lets Qt's
// timers in): steps that close windows would pull records from under that handler.
#pragma once

#include <QTimer>

#include <functional>

#include "Basic/EnvironRecord.h"
#include "Platform/Queue.h"

inline void WhenProgramStarted(std::function<void()> step) {
    if (env_sy && env_sy->startstage == FULLY_STARTED_STAGE && platform::deliveryDepth() == 0) return step();
    QTimer::singleShot(10, [step] { WhenProgramStarted(step); });
}
