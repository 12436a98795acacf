// The frame's and the document windows' procedures, as far as the program has them: the
// frame makes its MDI client, closes its children before it closes, posts the quit when it
// is destroyed and hands commands to the runner as events.
#pragma once

#include "Platform/Message.h"

#include <cstdint>

constexpr int32_t MDI_CLIENT_ID_fc = 3244;
constexpr int32_t FIRST_CHILD_ID_fc = 10000;
// The frame's context help identifier.
constexpr int32_t FRAME_HELP_CONTEXT_fc = 100;

intptr_t FrameWndProc_fc(platform::WindowId hwnd, platform::Message& msg);
intptr_t ChildWndProc_fc(platform::WindowId hwnd, platform::Message& msg);
// Asks every document window to close, in order; false when one refused.
bool CloseAllChildren_fc();
