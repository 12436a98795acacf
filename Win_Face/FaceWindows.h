// The face's window and dialog records as far as event translation needs them: the
// platform window they belong to, the active flag, and for dialogs whether the system draws
// them and whether they are being closed. A record is linked from its window's user data
// and listed in `FaceWindows_fc` while it lives, so a message for a disposed record is seen.
#pragma once

#include "Platform/Basics.h"

#include <cstdint>

struct window_fc {
    uint16_t type = 0; // WINDOW_TYPE or DIALOG_TYPE
    platform::WindowId hwnd;
    bool active = false;
    bool useOS = false;  // a dialog the system draws
    bool closing = false; // a dialog being closed
    void* owner = nullptr; // of a window: its document; of a dialog: the window record it belongs to
};

// Links a new record to its window and lists it.
void AddFaceWindow_fc(window_fc* record);
// Unlists a disposed record (the window's link may outlive it).
void RemoveFaceWindow_fc(window_fc* record);
bool IsFaceWindow_fc(const window_fc* record);
// The record linked from a window of ours, NULL for other windows.
window_fc* FaceWindowLinked_fc(platform::WindowId window);
