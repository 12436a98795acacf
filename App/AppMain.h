// The application's entry and main routine: the start in its fixed order (servers, classes,
// menus, accelerators, frame), the environment's life around the command line and the main
// loop, and the stop in reverse. Command-line words are the system's argument vector, never
// split again.
#pragma once

#include "Platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

struct environ_pz;

// The whole program once the platform is started: the exit code.
int TarvekMain();
// Makes, starts and closes the environment around the command line and the main loop.
int32_t AppMain_fc();
// Whether `words` ask for a print, which runs with nobody to answer anything.
bool PrintsUnattended_fc(const std::vector<std::string>& words);
// Reads the nets and runs the options of `words`, in order.
void RunCommandLine_fc(environ_pz* env, const std::vector<std::string>& words);
// Frees the nets the command line read.
void FreeCommandLineNets_fc();
// Copies the next word of `text` into `buffer` (at most `length` characters, always
// terminated) and returns the rest of the text.
const char* NextCommandWord_fc(char* buffer, const char* text, int32_t length);

bool IsFrameIconic_fc();
void SetFrameIconic_fc(bool iconic);
