// Face services that reach the screen through the display (text editors, the Messages
// window, the menu bar), and the stand-in of the command runner's hook.
#pragma once

#include <cstdint>

struct texteditor_fc;

// A text editor, or the Messages window (NULL when it existed and was brought forward);
// NULL without windows. `rect` points at (left, top, width, height) or is NULL.
texteditor_fc* NewTextEditor_fc(bool messages, bool minimised, const void* rect);
// Opens the Messages window or brings it forward; without windows console text goes to the
// Messages text.
void ShowMessagesWindow_fc();
// Switches the menu bar by window kind (`menubar::` of Face/CommandNumbers.h), through the
// display (Face/Display.h).
void SetMenuBar_fc(int32_t kind);
// Runs after the environment has started and after each top-level command.
void AfterCommandHook_fc();
