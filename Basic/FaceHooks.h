// The face's services that the foundation calls: console text, the showing of a numbered
// report, the internal-error question, the error sound, the clock, the folder of the file
// last chosen, and the release of the face's process names at the close of the messages
// stage. The face fills the table at its start and leaves it filled; until then the
// foundation's own plain answers stand in (see FaceHooks.cpp), so that it runs without
// a face at all.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "Basic/Error.h"

struct facehooks_sy {
    // Writes console text; the number of bytes shown.
    int (*ConsoleWriteV_fc)(const char* fmt, va_list args);
    // Shows a numbered report at a display level; the abort state after it.
    int (*ReportMessageV_fc)(int32_t num, int32_t severity, int32_t level, const char* fmt,
                          va_list args);
    // Asks what to do about an internal error: 1 Skip (the abort state set), 0 Proceed.
    int (*InternalErrorDialog_fc)(int32_t num, const char* fmt, va_list args);
    void (*Beep_fc)();
    // Milliseconds since some fixed time, never going back.
    int64_t (*TickCount_fc)();
    // Folder of the file last chosen; empty when none was.
    const char* (*LastFolder_fc)();
    // Frees the face's names that live for the whole process (the message log's).
    void (*FreeProcessNames_fc)();
};

// The hooks in force: the face's once it has filled them, else the plain stand-ins.
const facehooks_sy& currentfacehooks_sy();
// The face fills every hook; NULL puts the stand-ins back.
void setfacehooks_sy(const facehooks_sy* hooks);

// The variadic forms the foundation's reports and printing use.
int facereportmessage_sy(int32_t num, int32_t severity, int32_t level, const char* fmt, ...)
    PRINTF_LIKE_SY(4, 5);
