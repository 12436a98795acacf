// Questions in words: save or discard changes, apply or discard changes, a text, a number,
// and the console line they read in text mode. With user interaction in windows they go
// through the display's dialogs, in text mode through keys on the console; without user
// interaction nothing is asked and the defaults stand. Answers are data, never formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Basic/Error.h"

// The key that ends a line as Escape does; the end of input reads as it.
constexpr int ESCAPE_KEY = 27;

// Save changes to document `name` (in `folder`, or NULL) before quitting or closing? False
// when cancelled; else `save` says whether to save. Without user interaction: true, no save.
bool AskSaveChanges_fc(const char* name, const char* folder, bool quitting, bool* save);
// Apply changes (to `what`, or NULL) before `before`? False when cancelled or without user
// interaction; else `apply` says whether to apply.
bool AskApplyChanges_fc(const char* what, const char* before, bool* apply);
// Asks for a line of text into `buffer` of `length` bytes (at most length - 1 characters,
// always terminated), which holds the default on entry. Modes as ReadConsoleLine_fc's; in
// a dialog modes 0 and 1 start empty. `cancelled` (may be NULL) is set on Cancel or Escape.
void AskText_fc(char* buffer, size_t length, int32_t mode, bool* cancelled, const char* fmt, ...)
    PRINTF_LIKE_SY(5, 6);
// Asks for a real number in [lowest, highest], showing `value` with `digits` significant
// digits (5 for NULL) as the default, and asks again after a text that is no number
// (-2008), a number outside the range (-2140) or an empty answer when undefined is not
// accepted (-2397). True with `value` (and the digits read) set; false on cancel, without
// user interaction, or once the abort state stops the command.
bool AskNumber_fc(double* value, int32_t* digits, double lowest, double highest,
                  bool acceptundefined, const char* fmt, ...) PRINTF_LIKE_SY(6, 7);
// Reads a line on the console (stops carriage return, line feed and Escape), then prints a
// line feed; false when Escape (or the end of input) ended it.
bool AskLine_fc(char* buffer, size_t length, int32_t mode);
// Reads keys into `buffer` (`length` bytes, never overrun, always terminated) until one of
// `stops`, and returns that key. Mode 0 prints nothing, 1 prints ": ", 2 and 3 print the
// buffer's default text as " (%s): " and keep it when nothing is typed; another mode
// returns 0 at once. Backspace takes back a character; a beep answers a backspace on an
// empty line and a key on a full one. Without user interaction the first stop at once.
int ReadConsoleLine_fc(char* buffer, const char* stops, size_t length, int32_t mode);
