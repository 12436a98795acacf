// The registry set-up run at every start: the program's version and path, its App Paths
// entry, its help path (only when the version or path changed) and the net-file class
// with its icon, verbs and new-file template. All roots are the user's own key-store
// files; every problem is shown in a box and the program runs on.
#pragma once

#include <string>

// From the command line as the program was started (its first word the program's path).
void RegisterProgram_fc(const std::string& commandline);
void RegistryProblemBox_fc(const char* what);
void InstallProblemBox_fc(const char* what);
