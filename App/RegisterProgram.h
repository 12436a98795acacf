// The registry set-up run at every start: the program's version and path, its App Paths
// entry, its help path (only when the version or path changed) and the net-file class
// with its icon, verbs and new-file template. All roots are the user's own key-store
// files; every problem is shown in a box and the program runs on. The desktop reads none of
// those files, so the net-file class also goes to it as a desktop entry with a mime type per
// extension: at the first interactive start (and whenever the program moved), and on
// -RegServer; -UnregServer takes it away.
#pragma once

#include "Platform/DesktopFiles.h"

#include <string>

// From the command line as the program was started (its first word the program's path).
void RegisterProgram_fc(const std::string& commandline);
void RegistryProblemBox_fc(const char* what);
void InstallProblemBox_fc(const char* what);

// The net-file class as the desktop knows it, for the program at `program`.
platform::DesktopClass NetFileDesktopClass_fc(const std::string& program);
// Installs (or removes) the running program's desktop class; false with the reason in `why`.
bool RegisterDesktopClass_fc(bool install, std::string* why);
