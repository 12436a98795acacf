// The command runner as far as the frame needs it now: Exit (295) closes the frame; every
// other command is accepted and does nothing until the application's commands exist.
#pragma once

#include <cstdint>

struct event_fc;

// 1 when the event was taken.
int32_t DoUserCommand_fc(event_fc* ev);
