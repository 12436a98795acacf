// Argument checks by kind. Each kind's tests run in the order callers rely on, and the
// first failure ends the check; the reports carry the markers (">-enviro" …) that the
// caller's vocabulary replaces. Environment faults are logged, never shown, because a bad
// environment may have no message groups to show them in.

#include "Bn/env/ApiChecks.h"

#include <cstdarg>
#include <cstdio>

#include "Basic/Check.h"
#include "Basic/EnvironRecord.h"
#include "Basic/File.h"
#include "Basic/Types.h"
#include "NetModel/ProbUtils.h"
#include "Bn/env/TarvekReports.h"

namespace {

// An environment fault: logged (from QuickCheck up), and the check fails.
bool refuseenviron(const ReportDef& fault) {
    if (checkingat_pz(QuickCheck)) logmessage_sy(fault.num, "%s", fault.text);
    return false;
}

bool islinkenviron(const environ_pz* env) { return env && env->isappl; }

// A refused argument, shown from QuickCheck up or, with `everylevel`, at every level.
bool vrefuse(bool everylevel, int32_t num, const char* fmt, va_list args) PRINTF_LIKE_SY(3, 0);
bool vrefuse(bool everylevel, int32_t num, const char* fmt, va_list args) {
    if (everylevel || checkingat_pz(QuickCheck)) vshowerror_sy(num, fmt, args);
    return false;
}

}  // namespace

// ---- Building blocks ----

bool refuseargument_pz(int32_t num, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vrefuse(false, num, fmt, args);
    va_end(args);
    return false;
}

bool refusecontents_pz(int32_t num, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vrefuse(true, num, fmt, args);
    va_end(args);
    return false;
}

bool refuse_pz(bool everylevel, int32_t num, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vrefuse(everylevel, num, fmt, args);
    va_end(args);
    return false;
}

bool TrivialFullCheck_bn(const void*) { return true; }

// ---- Environment ----

// A record below stage 40 has modules that are not running, so it is refused at every
// level, like a NULL one.
bool CheckEnvironPassed_pz(const environ_pz* env, LinkUse_pz use) {
    if (!env) return refuseenviron(tarvekreport::NullEnviron);
    if (TYPEOF(env) != ENVIRON_TYPE) return refuseenviron(tarvekreport::DamagedEnviron);
    if (use == LOCAL_USE_ONLY && env->isappl && checkingat_pz(QuickCheck))
        return refuseargument_pz(ERROR_SY(tarvekreport::RemoteEnviron));
    if (env->startstage != FULLY_STARTED_STAGE)
        return refuseenviron(tarvekreport::EnvironNotStarted);
    if (checkingat_pz(CompleteCheck)) return TrivialFullCheck_bn(env);
    return true;
}

// ---- File spec ----

bool CheckFileSpecPassed_pz(const filespec* fs) {
    if (!fs) return refuseargument_pz(ERROR_SY(tarvekreport::NullFileSpec));
    if (TYPEOF(fs) != FILESPEC_TYPE)
        return refuseargument_pz(ERROR_SY(tarvekreport::DamagedFileSpec));
    if (islinkenviron(fs->env) && checkingat_pz(QuickCheck))
        return refuseargument_pz(ERROR_SY(tarvekreport::RemoteFileSpec));
    if (checkingat_pz(CompleteCheck)) return TrivialFullCheck_bn(fs);
    return true;
}

// ---- Name ----

bool CheckNamePassed_pz(const char* name) {
    if (!name) return refuseargument_pz(ERROR_SY(tarvekreport::NullName));
    if (!checkingat_pz(QuickCheck)) return true;
    if (name[0] == '\0') return refuseargument_pz(ERROR_SY(tarvekreport::EmptyName));
    if (checkingat_pz(RegularCheck)) return CheckNameArg_bn(name);
    return true;
}

bool CheckNameArg_bn(const char* name) {
    char reason[NAME_MSG_LEN_SY];
    // Without repair checkname only reads the name.
    if (checkname(const_cast<char*>(name), 255, reason, false) == 0) return true;
    showerror_sy(ERROR_SY(tarvekreport::BadName), reason);
    return false;
}

bool CheckProbVectorArg_bn(const float* probs, int32_t count) {
    if (!probs) {
        return refuseargument_pz(ERROR_SY(tarvekreport::NullProbVector));
    }
    int32_t flags = ProbVectorFlags_bn(probs, count);
    if ((flags & ~PROB_SUM_ZERO) == 0) return true;
    char text[PROB_FLAGS_TEXT_LEN];
    return refuseargument_pz(ERROR_SY(tarvekreport::BadProbVector),
                             ProbFlagsText_bn(flags, false, text, sizeof text));
}
