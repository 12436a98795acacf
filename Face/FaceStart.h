// The face's own start and stop in two parts, the names and sizes of the program's own
// object types in the type registry, and the system version check. The face has no
// windows yet: its start fills the foundation's face hooks, enters type names and never
// fails.
#pragma once

#include <cstdint>

struct environ_pz;

// start (true) or stop (false) of part 1 (stage 10) or part 2 (stage 30). 0, or negative
// (with the reason at `mesg` when given) when the face could not start.
int32_t InitFace_fc(bool start, int32_t part, environ_pz* env, char* mesg);

// The graphics start (true): the record sizes of colours and fonts, the standard and
// special colours, the default font description and font; the stop (false) destroys them.
// Part 2 of the face's start and stop runs it.
void InitGraphics_fc(bool start);

// Fills the foundation's face hooks with the face's services, which then stay filled: they
// need no start. The face's start does it; so may a program or test that uses the face's
// services without starting the environment.
void ConnectFaceHooks_fc();

// Enter the names, and the record sizes of those records that exist, of codes 27..48.
void InitTypeNames_fc();
void InitTypeSizes_fc();

// 0 when the system is sufficient, and `buffer` (when given) emptied; every system this
// program builds on is.
int32_t CheckWindowsVersion_fc(char* buffer);
