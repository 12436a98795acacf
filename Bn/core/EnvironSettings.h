// The environment's settings that the engine reads below the environment's own folder:
// the case files' characters and whether the system may talk to the user.
#pragma once

#include <cstdint>

#include "Basic/EnvironRecord.h"

// Process-wide settings of the case files: the column delimiter (initially TAB) and the
// missing-data character (initially '*', 0 for none). Their setters come with case files.
extern char CaseFileDelimChar_pz;
extern char MissingDataChar_pz;

// -1 only queries; 0 turns the setting off; any other value turns it on and lets the
// system talk to the user. Returns the setting after the change; -1 for a bad record.
int32_t UserInteraction_pz(int32_t setting, environ_pz* env);
