// Stand-ins for face services whose modules come later (text editors, menus, command
// runner, number questions, waits); those modules replace them. There is no Messages
// window (console text goes to the Messages text) and no menu bar.
#pragma once

#include <cstdint>

#include "Basic/Error.h"

struct texteditor_fc;

// The Messages window or a text editor: none can be made yet, so NULL.
texteditor_fc* NewTextEditor_fc(bool messages, bool minimised, const void* rect);
// Switches the menu bar by window kind: there is none.
void SetMenuBar_fc(int32_t kind);
// Runs after the environment has started and after each top-level command.
void AfterCommandHook_fc();

// Asks for a real number in [lowest, highest] through the display's text box, showing
// `value` with `digits` significant digits (5 for NULL) as the default and asking again
// after a text that is no number (-2008), a number outside the range (-2140) or an empty
// answer when undefined is not accepted (-2397). True with `value` (and the digits read)
// set; false on cancel, without user interaction, in text mode (no console line reading
// yet) or while the abort state stops the command.
bool AskNumber_fc(double* value, int32_t* digits, double lowest, double highest,
                  bool acceptundefined, const char* fmt, ...) PRINTF_LIKE_SY(6, 7);

// Progress waits. The stand-in keeps no stack; nobody can ask to halt except a script.
struct wait_fc {
    char* message;
};
wait_fc* WaitF_fc(wait_fc* wait, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
// True when a halt was asked for: the caller stops.
bool WaitProgress_fc(wait_fc* wait, double fraction, double secondsleft);
void EndWait_fc(wait_fc* wait);
// Test hook: the `count`-th progress report from now asks to halt (once); 0 clears it.
void ScriptHalt_fc(int32_t count);
