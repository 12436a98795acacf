// File services of the face: file length, the file-name check, and the folder of the
// file last chosen.
#pragma once

#include <cstdint>

// Length in bytes; -1 when it can't be opened (or is not a regular file), -2 on a read error.
int64_t FileLength_fc(const char* path);
// NULL for a non-empty name; else the reason, in buf or (buf NULL) a new string to free.
char* checkfilename(const char* name, char* buf);

// Folder of the file last chosen in a file question; empty at start.
const char* LastFolder_fc();
void SetLastFolder_fc(const char* folder);
