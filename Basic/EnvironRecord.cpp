// The single environment record, the process globals that point into it, and the check
// of a record passed in. A record is made afresh while none is started; its file-spec
// list is emptied only the first time.

#include "Basic/EnvironRecord.h"

#include <pwd.h>
#include <unistd.h>

#include "Basic/BasicReports.h"
#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"

namespace {
environ_pz theenviron;
bool everinitialised = false;

void setusername(environ_pz& env) {
    env.username[0] = '\0';
    passwd entry{};
    passwd* found = nullptr;
    char strings[4096];
    if (getpwuid_r(geteuid(), &entry, strings, sizeof strings, &found) == 0 && found && found->pw_name)
        strcpyend_ut(env.username, sizeof env.username, found->pw_name);
}
}  // namespace

environ_pz* env_sy = nullptr;
const char* apiname_pz = nullptr;

environ_pz* NewTarvekEnviron_bn() {
    if (env_sy) return env_sy;
    environ_pz& env = theenviron;
    env.type = ENVIRON_TYPE;
    env.isappl = false;
    env.startstage = 0;
    env.HasUserInteraction = -1;
    env.ConsoleOutput = -1;
    env.UserInteraction = -1;
    env.rootgroup = nullptr;
    env.curgroup = nullptr;
    env.repeatmode = 2;
    env.mesgcontext = nullptr;
    env.maxmessages = 1000;
    env.numconsidered = 0;
    env.numgenerated = 0;
    setusername(env);
    if (!everinitialised) {
        env.filespecs = nullptr;
        env.numfilespecs = 0;
        env.capfilespecs = 0;
        everinitialised = true;
    }
    return &env;
}

bool CheckEnviron_pz(const environ_pz* env, const char* funcname) {
    if (env && TYPEOF(env) == ENVIRON_TYPE) return true;
    logmessage_sy(LOGGED_SY(basicreport::DamagedEnviron), funcname ? funcname : "");
    return false;
}
