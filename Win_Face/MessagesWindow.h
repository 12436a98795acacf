// The Messages window's text: at most 29000 characters, older text dropped from the top in
// blocks of at least 7250, a single text too long for it written to the overflow file in
// the user's state folder instead, and a text ending in a lone CR overwritten by the next
// one (so progress lines update in place).
#pragma once

#include "Win_Face/EditorText.h"

#include <cstdint>
#include <string>

constexpr int32_t MESSAGES_LIMIT_fc = 29000;
constexpr int32_t MESSAGES_DROP_fc = 7250;

// Appends console text (line ends already CR LF) to the Messages text; `endedwithcr` is
// the editor's flag that the last text ended with a lone CR.
void AddMessagesText_fc(EditText_fc& control, bool* endedwithcr, const char* text);

// The overflow file: "<state folder>/tarvek/Tarvek Messages Overflow.txt", the state folder
// being $XDG_STATE_HOME or ~/.local/state.
std::string MessagesOverflowPath_fc();
// Replaces the overflow file by `text` (the folder made when missing, no link followed);
// false when it could not be written.
bool WriteMessagesOverflow_fc(const std::string& text);
