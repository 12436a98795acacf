// The frame's and the document windows' procedures. The frame makes the toolbar and the MDI
// client, lays them out, closes its children before it closes (a child that refuses keeps
// the frame and refuses the end of the session), runs its own window commands and hands
// every other command to the active child, or runs it itself when there is none. A child
// links its record at creation, turns its close box into command 230, shows its cursor,
// times the mouse's rest, runs its events and stops touching a record its command disposed.
#pragma once

#include "Platform/Message.h"

#include <cstdint>

constexpr int32_t MDI_CLIENT_ID_fc = 3244;
constexpr int32_t FIRST_CHILD_ID_fc = 10000;
// The frame's context help identifier.
constexpr int32_t FRAME_HELP_CONTEXT_fc = 100;
// A pause of the mouse over a document window this long is one event 115.
constexpr int64_t HOVER_MS_fc = 500;

intptr_t FrameWndProc_fc(platform::WindowId hwnd, platform::Message& msg);
intptr_t ChildWndProc_fc(platform::WindowId hwnd, platform::Message& msg);
// Close All's visit of one child: restored, then asked to close (command 230). Always true.
bool CloseChildProc_fc(platform::WindowId child);
// Asks every document window to close, in order; false when one refused.
bool CloseAllChildren_fc();
// Window > Close All (the frame's close sends it once its own questions are answered):
// every window's questions first, and only when none was cancelled are the windows closed,
// so a Cancel keeps them all. True when every window went.
bool CloseAllAsked_fc();
