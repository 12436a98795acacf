// The command nesting level: every command the user starts enters and leaves it. The
// outermost command's start begins a new count of level-2 messages, and its end sounds
// the warning once more when more of them came than sounded one by one.
#pragma once

#include <cstdint>

// 0 between commands.
extern int32_t UserCommandLevel_pz;

void EnterUserCommand_fc();
void LeaveUserCommand_fc();
