// Stand-ins for face services whose modules come later (text editors, the command runner's
// hook); those modules replace them. There is no Messages window (console text goes to the
// Messages text). The menu bar is the display's.
#pragma once

#include <cstdint>

struct texteditor_fc;

// The Messages window or a text editor: none can be made yet, so NULL.
texteditor_fc* NewTextEditor_fc(bool messages, bool minimised, const void* rect);
// Brings the Messages window forward: there is none, console text goes to the Messages text.
void ShowMessagesWindow_fc();
// Switches the menu bar by window kind, through the display (Face/Display.h).
void SetMenuBar_fc(int32_t kind);
// Runs after the environment has started and after each top-level command.
void AfterCommandHook_fc();
