// Argument checks by kind. Each kind's tests run in the order callers rely on, and the
// first failure ends the check; the reports carry the markers (">-enviro" …) that the
// caller's vocabulary replaces. Environment faults are logged, never shown, because a bad
// environment may have no message groups to show them in.

#include "Tarvek/ApiChecks.h"

#include <cstdarg>
#include <cstdio>

#include "Basic/Check.h"
#include "Basic/EnvironRecord.h"
#include "Basic/File.h"
#include "Basic/Types.h"
#include "Bn/model/ProbUtils.h"

namespace {

// An environment fault: logged (from QuickCheck up), and the check fails.
bool refuseenviron(int32_t num, const char* text) {
    if (checkingat_pz(QuickCheck)) logmessage_sy(num, "%s", text);
    return false;
}

bool islinkenviron(const environ_pz* env) { return env && env->isappl; }

}  // namespace

// ---- Building blocks ----

bool refuseargument_pz(int32_t num, const char* fmt, ...) {
    if (!checkingat_pz(QuickCheck)) return false;
    va_list args;
    va_start(args, fmt);
    vshowerror_sy(num, fmt, args);
    va_end(args);
    return false;
}

bool refusecontents_pz(int32_t num, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vshowerror_sy(num, fmt, args);
    va_end(args);
    return false;
}

bool TrivialFullCheck_bn(const void*) { return true; }

// ---- Environment ----

// A record below stage 40 has modules that are not running, so it is refused at every
// level, like a NULL one.
bool CheckEnvironPassed_pz(const environ_pz* env, LinkUse_pz use) {
    if (!env) return refuseenviron(-5100, "NULL passed for >-enviro");
    if (TYPEOF(env) != ENVIRON_TYPE)
        return refuseenviron(-5139, "damaged or deleted >-enviro passed");
    if (use == LOCAL_USE_ONLY && env->isappl && checkingat_pz(QuickCheck))
        return refuseargument_pz(-5146,
                                 "this function doesn't support remote use, but the >-enviro "
                                 "passed is for Tarvek Application (see NewEnvironTarvekAppl_pz)");
    if (env->startstage != FULLY_STARTED_STAGE)
        return refuseenviron(-5101, "this function called before InitTarvek_bn");
    if (checkingat_pz(CompleteCheck)) return TrivialFullCheck_bn(env);
    return true;
}

// ---- File spec ----

bool CheckFileSpecPassed_pz(const filespec* fs) {
    if (!fs) return refuseargument_pz(-5103, "NULL passed for >-filespec");
    if (TYPEOF(fs) != FILESPEC_TYPE)
        return refuseargument_pz(-5141, "damaged or deleted >-filespec passed");
    if (islinkenviron(fs->env) && checkingat_pz(QuickCheck))
        return refuseargument_pz(-5148,
                                 "this function doesn't support remote use, but the >-filespec "
                                 "passed is in Tarvek Application (see NewEnvironTarvekAppl_pz)");
    if (checkingat_pz(CompleteCheck)) return TrivialFullCheck_bn(fs);
    return true;
}

// ---- Name ----

bool CheckNamePassed_pz(const char* name) {
    if (!name) return refuseargument_pz(-5114, "NULL passed for name");
    if (!checkingat_pz(QuickCheck)) return true;
    if (name[0] == '\0') return refuseargument_pz(-5142, "empty string passed for name");
    if (checkingat_pz(RegularCheck)) return CheckNameArg_bn(name);
    return true;
}

bool CheckNameArg_bn(const char* name) {
    char reason[NAME_MSG_LEN_SY];
    // Without repair checkname only reads the name.
    if (checkname(const_cast<char*>(name), 255, reason, false) == 0) return true;
    showerror_sy(-5118, "name string passed is bad because %s", reason);
    return false;
}

bool CheckProbVectorArg_bn(const float* probs, int32_t count) {
    if (!probs) {
        return refuseargument_pz(-5113, "NULL passed for probability vector");
    }
    int32_t flags = ProbVectorFlags_bn(probs, count);
    if ((flags & ~PROB_SUM_ZERO) == 0) return true;
    char text[PROB_FLAGS_TEXT_LEN];
    return refuseargument_pz(-5133, "passed probability vector %s",
                             ProbFlagsText_bn(flags, false, text, sizeof text));
}
