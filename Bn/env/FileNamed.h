// The programming interface's way to name a file: a file spec that belongs to the
// environment and is freed with it (or earlier with freefilespec_ut).
#pragma once

struct environ_pz;
struct filespec;

// A new listed file spec over a copy of `filename`, or NULL after a report.
filespec* FileNamed_pz(const char* filename, environ_pz* env);
