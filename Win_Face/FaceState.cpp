// The windowed face's process state.
#include "Win_Face/FaceState.h"

// Defines the process-wide handles, flags and times, and ResetFaceState_fc, which assigns each of
// them its starting value again. The starting values stand both in the definitions and in that
// function, so a change to one needs the same change in the other.
platform::WindowId hwndFrame__fc;
platform::WindowId hwndClient__fc;
platform::MenuId hMenuInit__fc, hMenuBNet__fc, hMenuTextEditor__fc;
platform::MenuId hMenuInitWindow__fc, hMenuBNetWindow__fc, hMenuTextEditorWindow__fc;
platform::AccelId hAccelInit__fc, hAccelBNet__fc, hAccelTextEditor__fc;
platform::AccelId CurrentAccel_fc;
platform::MenuId FrameMenuAtDestroy__fc;

bool QuitRequested_fc = false;
std::atomic<bool> UserActed_fc = false;
bool DdeServerEnabled__fc = false;
std::atomic<bool> StartedByCom_fc = false;
bool OnWindowsNT__fc = true;
std::string ProgramFolder_fc;
dialog_fc* ActiveDialog_fc = nullptr;
int64_t LastToolCommandTime__fc = -1000000;
int64_t LastCancelTime__fc = -1;

void ResetFaceState_fc() {
    // Only forgets the handles; no window, menu or accelerator table is destroyed here.
    hwndFrame__fc = hwndClient__fc = {};
    hMenuInit__fc = hMenuBNet__fc = hMenuTextEditor__fc = {};
    hMenuInitWindow__fc = hMenuBNetWindow__fc = hMenuTextEditorWindow__fc = {};
    hAccelInit__fc = hAccelBNet__fc = hAccelTextEditor__fc = CurrentAccel_fc = {};
    FrameMenuAtDestroy__fc = {};
    // The two atomics are stored one after the other, so another thread may see one cleared before
    // the other.
    QuitRequested_fc = UserActed_fc = DdeServerEnabled__fc = StartedByCom_fc = false;
    OnWindowsNT__fc = true;
    ProgramFolder_fc.clear();
    ActiveDialog_fc = nullptr;
    LastToolCommandTime__fc = -1000000;
    LastCancelTime__fc = -1;
}
