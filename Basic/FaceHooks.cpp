// The face hooks and their plain stand-ins. Until the face fills the table the foundation
// talks to the process's own streams: console text to the standard output, shown reports
// and the internal-error question to the standard error stream as reports made before
// messages are up go there, no sound, the system's clock, no folder chosen yet. The
// internal-error question is answered Skip, as the face answers it when nobody can.

#include "Basic/FaceHooks.h"

#include <cstdio>

#include "Basic/Memory.h"
#include "Basic/Ticks.h"

namespace {

int plainconsolewrite(const char* fmt, va_list args) {
    int written = std::vfprintf(stdout, fmt, args);
    std::fflush(stdout);
    return written < 0 ? 0 : written;
}

int plainreportmessage(int32_t num, int32_t, int32_t level, const char* fmt, va_list args) {
    if (abortstate_ut == USER_ABORT) return USER_ABORT;
    if (level > NOT_SHOWN) vlogmessage_sy(num, fmt, args);
    return abortstate_ut;
}

int plaininternalerror(int32_t num, const char* fmt, va_list args) {
    vlogmessage_sy(num, fmt, args);
    abortstate_ut = USER_ABORT;
    return 1;
}

void nobeep() {}

const char* nofolder() { return ""; }

void noprocessnames() {}

const facehooks_sy PLAIN_HOOKS = {
    .ConsoleWriteV_fc = plainconsolewrite,
    .ReportMessageV_fc = plainreportmessage,
    .InternalErrorDialog_fc = plaininternalerror,
    .Beep_fc = nobeep,
    .TickCount_fc = monotonicmillis_ut,
    .LastFolder_fc = nofolder,
    .FreeProcessNames_fc = noprocessnames,
};

const facehooks_sy* currenthooks = &PLAIN_HOOKS;

}  // namespace

const facehooks_sy& currentfacehooks_sy() { return *currenthooks; }

void setfacehooks_sy(const facehooks_sy* hooks) { currenthooks = hooks ? hooks : &PLAIN_HOOKS; }

int facereportmessage_sy(int32_t num, int32_t severity, int32_t level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int result = currenthooks->ReportMessageV_fc(num, severity, level, fmt, args);
    va_end(args);
    return result;
}
