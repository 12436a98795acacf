// Stand-ins for face services whose modules come later (text editors, menus, the command
// runner's hook); those modules replace them. There is no Messages window (console text
// goes to the Messages text) and no menu bar.
#pragma once

#include <cstdint>

struct texteditor_fc;

// The Messages window or a text editor: none can be made yet, so NULL.
texteditor_fc* NewTextEditor_fc(bool messages, bool minimised, const void* rect);
// Brings the Messages window forward: there is none, console text goes to the Messages text.
void ShowMessagesWindow_fc();
// Switches the menu bar by window kind: there is none.
void SetMenuBar_fc(int32_t kind);
// Runs after the environment has started and after each top-level command.
void AfterCommandHook_fc();
