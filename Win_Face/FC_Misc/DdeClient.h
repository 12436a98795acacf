// The exchange client a link environment's calls go through: it registers itself as the
// transport of the remote calls and reports the application ending the conversation.
#pragma once

void InstallDdeClient_fc(bool install);
