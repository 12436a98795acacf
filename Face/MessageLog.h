// The message log: while it is on, every console text is appended to the file the user
// chose, which is opened for appending and closed again at once, so the log survives a
// crash and is never held open between messages.
#pragma once

#include <cstddef>

extern bool MessageLogOn_fc;
extern char* MessageLogName_fc; // owned copy, or NULL

// Appends the text to the log file; a file that cannot be opened loses it quietly.
void AppendToMessageLog_fc(const char* text, size_t length);
// Turns the log on, asking for its file (text files, ".txt" by default, ".log" kept) with
// the prompt (NULL for the default one), or off. Nothing when it is already so; a cancelled
// question leaves the log off with no name.
void SetMessageLog_fc(bool on, const char* prompt);
// At the face's shut-down (`start` false) the log goes off and forgets its file.
void CloseLogFile_fc(bool start);
