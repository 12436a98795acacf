// The windowed face's process state: the frame, its client, the three menus with their
// Window popups, the three accelerator tables and the one the pump uses, and the flags the
// main loop, the automation layer and the pump share. One of each per process.
#pragma once

#include "Platform/Basics.h"

#include <atomic>
#include <cstdint>
#include <string>

struct window_fc;
// A dialog record is a window record of type DIALOG_TYPE.
using dialog_fc = window_fc;

extern platform::WindowId hwndFrame__fc;
extern platform::WindowId hwndClient__fc;
extern platform::MenuId hMenuInit__fc, hMenuBNet__fc, hMenuTextEditor__fc;
extern platform::MenuId hMenuInitWindow__fc, hMenuBNetWindow__fc, hMenuTextEditorWindow__fc;
extern platform::AccelId hAccelInit__fc, hAccelBNet__fc, hAccelTextEditor__fc;
extern platform::AccelId CurrentAccel_fc;
// The menu the frame had when it was destroyed (it destroys that one itself).
extern platform::MenuId FrameMenuAtDestroy__fc;

extern bool QuitRequested_fc;
// Atomic: the automation idle monitor reads them from its own thread.
extern std::atomic<bool> UserActed_fc;
extern bool DdeServerEnabled__fc;
extern std::atomic<bool> StartedByCom_fc;
extern bool OnWindowsNT__fc;
extern std::string ProgramFolder_fc;
// The modeless dialog last activated; none while no modeless dialog is active.
extern dialog_fc* ActiveDialog_fc;
// Times of the last tool command and of the last Cancel message.
extern int64_t LastToolCommandTime__fc;
extern int64_t LastCancelTime__fc;

// Puts every value back as at process start (tests).
void ResetFaceState_fc();
