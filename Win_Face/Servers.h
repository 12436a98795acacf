// The automation and exchange servers' starts and stops. The servers do not exist yet:
// these start nothing and tell the program to go on.
#pragma once

#include <string>
#include <vector>

enum class ComStart_fc { GoOn, Registered, Failed };

// Looks at the program's words for the server's own options; `why` explains a failure.
ComStart_fc StartComServer_fc(const std::vector<std::string>& words, std::string* why);
void StopComServer_fc(bool revoke);
void StartDdeServer_fc();
void StopDdeServer_fc();
// The text editor module's start and stop (its window class); true when it worked.
bool InitTextEditors_fc(bool start);
