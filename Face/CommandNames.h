// The command-name table: a short lower-case name for every menu command, face event kind
// and undo code, in ascending order of number (the lookup relies on it), for undo texts,
// messages and tooltips.
#pragma once

#include <cstdint>

constexpr int32_t MAX_COMMAND_NAMES_fc = 350;
// Size of the buffer the callers pass for an unnamed number.
constexpr int32_t COMMAND_NAME_BUF_LEN_fc = 80;

struct CommandNames_t {
    int32_t numbers[MAX_COMMAND_NAMES_fc];
    const char* names[MAX_COMMAND_NAMES_fc];
    int32_t count;
};
extern CommandNames_t CommandNames_fc;

// Empties the table and enters every row in ascending order.
void InitCommandNames_fc();
// Appends one pair; the caller keeps the order. A full table refuses it (internal error).
void AddCommandName_fc(int32_t number, const char* name);
// The name of a number, or "#%d" written into `buf` (COMMAND_NAME_BUF_LEN_fc bytes), which
// is returned.
const char* CommandName_fc(int32_t number, char* buf);
// The tooltip text of a command copied into `buf` (COMMAND_NAME_BUF_LEN_fc bytes); with
// `capitalise` the first letter of every word is raised.
char* CommandTipText_fc(int32_t number, char* buf, bool capitalise);
