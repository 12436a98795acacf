// The programming-interface frame and the checking level. The level is a process-wide
// value, not part of the environment, and only ArgumentChecking_pz changes it, so it is
// always one of the four CheckingLevel values.

#include "Bn/env/ApiFrame.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/env/TarvekReports.h"

namespace {
CheckingLevel checkinglevel = RegularCheck;

constexpr int32_t QUERY_LEVEL = -1;
}  // namespace

// ---- Checking level ----

CheckingLevel CheckingLevel_pz() { return checkinglevel; }

int32_t ArgumentChecking_pz(int32_t setting, environ_pz* env) {
    if (!CheckEnviron_pz(env, "ArgumentChecking_pz")) return -1;
    if (setting != QUERY_LEVEL && (setting < NoCheck || setting > CompleteCheck)) {
        showerror_sy(ERROR_SY(tarvekreport::BadCheckingLevel), static_cast<int>(setting),
                     static_cast<int>(QUERY_LEVEL), static_cast<int>(NoCheck),
                     static_cast<int>(CompleteCheck));
        return -1;
    }
    CheckingLevel previous = checkinglevel;
    if (setting != QUERY_LEVEL) checkinglevel = static_cast<CheckingLevel>(setting);
    return previous;
}

// ---- The frame ----

rept* ReportNestedAPICall_bn(const char* name) {
    const char* running = apiname_pz;
    apiname_pz = nullptr;
    rept* report =
        showerror_sy(ERROR_SY(tarvekreport::NestedCall), name ? name : "", running ? running : "");
    apiname_pz = running;
    return report;
}

// A call made inside another (a window message handled during a long operation) runs to
// its end; the outer call then goes on under its own name, so its later reports still
// name it and it still refuses to ask the user questions.
ApiNameScope_pz::ApiNameScope_pz(const char* name) : outer_(apiname_pz) {
    if (apiname_pz) ReportNestedAPICall_bn(name);
    apiname_pz = name;
}

ApiNameScope_pz::~ApiNameScope_pz() { apiname_pz = outer_; }

bool FrameRefusesCall_pz(ApiFrameKind_pz kind) {
    if (kind != FULL_FRAME || memreserve_ut) return false;
    NOMEMORY_SY(tarvekreport::NoMemoryReserve, 0, "");
    return true;
}

void ReportUncaughtException_pz() noexcept {
    try {
        showerror_sy(ERROR_SY(tarvekreport::UncaughtException));
    } catch (...) {
        // Reporting itself failed; the failure value still tells the caller.
    }
}
