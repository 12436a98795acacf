// The automation server's start and stop inside the program's entry: the command line's
// registration options, the registration at every start, the `Application` class object,
// serving on the bus and, for a server started for automation, the idle monitor that ends
// it once no object has lived for its idle time (unless a user has taken control).
#pragma once

#include "Platform/automation/LocalServer.h"

#include <cstdint>
#include <string>
#include <vector>

// What registration writes for this program.
platform::ServerRegistration ComRegistration_fc(const std::string& program);

// The registration option of a command line: only its last word can be one, a whole word
// beginning with '-' or '/'.
enum class ComOption_fc { None, RegServer, UnregServer, Embedding };
ComOption_fc ComOptionOf_fc(const std::vector<std::string>& words);

// 0 after a registration run that worked (the program exits with 0), -1 after one that
// failed (its reason in `why`), 1 to start the program. An option is a whole word beginning
// with '-' or '/'; only the last word can be one. A program another program started for
// itself is given `ownName` (`OwnBusNameOf_fc`): it serves under that name alone, so that
// no other client reaches it and it never takes the common name from a program the person
// runs.
int StartComServer_fc(const std::vector<std::string>& words, std::string* why, const std::string& ownName = {});
// The bus name of its own that a starting program was given in `comids_fc::OWN_BUS_NAME_VARIABLE`,
// or empty: only a name below the common one counts.
std::string OwnBusNameOf_fc(const char* given);
// With `revoke`, withdraws the class objects and answers the calls still waiting.
void StopComServer_fc(bool revoke);
