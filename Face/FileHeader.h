// The comment line that opens every text net file the system writes: who wrote it, with
// which program and version, and when (local time). It needs no display.
#pragma once

struct environ_pz;
struct outchanrec_sy;

// Writes "// File created by <user> using Tarvek 2.06 on <date> at <time>.\n\n" to `file`
// (the current output channel when NULL). The user is the one the environment records.
void WriteFileHeaderComment_fc(const environ_pz* env, outchanrec_sy* file);
