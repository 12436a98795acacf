// The exchange client a link environment's calls go through: it registers itself as the
// transport of the remote calls and reports the application ending the conversation.
#pragma once

#include <cstdint>

void InstallDdeClient_fc(bool install);
// Waits at most `ms` for each answer, whatever the caller asks (0: as asked); a test
// shortens the hour a call may take.
void LimitDdeClientWait_fc(int64_t ms);
