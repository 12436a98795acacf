// The environment's staged start and close, and the link environment. The start runs the
// stage table in order and records each stage reached; the close stops exactly those
// stages and leaves the record at stage 0, not started.

#include "Bn/env/Environ.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Product.h"
#include "Basic/Types.h"
#include "Face/Messages.h"
#include "Face/Remote.h"
#include "Bn/env/EnvironStages.h"

namespace {

const char* const BANNER_NOTICE = "workbench for belief and decision networks";

// Text for a caller who gave no buffer.
char scratchmesg[MESG_LEN_pz];

// Callers without a buffer share one static text, so the start and close can write without testing
// for NULL, but each such call overwrites the text of the one before.
char* bufferor(char* mesg) { return mesg ? mesg : scratchmesg; }

bool isenviron(const environ_pz* env) { return env && TYPEOF(env) == ENVIRON_TYPE; }

void writebanner(MesgPos_pz* mesg) {
    mesg->Printf("%s (%s) %s %s, %s\n", PRODUCT_NAME_pz, BUILD_CODE_pz, TARVEK_VERSION_TEXT_pz,
                 PLATFORM_WORD_pz, BANNER_NOTICE);
}

// Runs the start routines in table order; `startstage` takes each step's stage before it
// runs. A negative answer ends the start there.
int32_t runstartsteps(environ_pz* env, MesgPos_pz* mesg) {
    const EnvironStages_pz& stages = CurrentEnvironStages_pz();
    for (size_t i = 0; i < stages.numstarts; ++i) {
        const StartStep_pz& step = stages.starts[i];
        // The stage is recorded before the routine runs, and for a row without a routine too, so a
        // failure leaves the record at the stage that failed. If the system version check fails,
        // `startstage` stays 20, and a close then stops face part 1 and special values part 1.
        env->startstage = step.stage;
        if (!step.start) continue;
        int32_t result = step.start(env, mesg);
        if (result < 0) return result;
    }
    return 0;
}

void runstopsteps(environ_pz* env, int32_t enteredat) {
    const EnvironStages_pz& stages = CurrentEnvironStages_pz();
    for (size_t i = 0; i < stages.numstops; ++i) {
        const StopStep_pz& step = stages.stops[i];
        // The rows run as the table lists them, with no sorting here. A close entered at 25 passes
        // over the rows marked 40 and 30 and runs those marked 25, 20 and 10.
        if (step.enteredat <= enteredat && step.stop) step.stop(env);
    }
}

void decideundecided(environ_pz* env) {
    // A setting still at -1 once the start steps have run becomes 0; other values are kept.
    for (int32_t* word : {&env->HasUserInteraction, &env->ConsoleOutput, &env->UserInteraction})
        if (*word == -1) *word = 0;
}

// The first error that a start routine reported, shown or not.
const rept* firststarterror(const environ_pz* env) {
    // Without a root group there are no reports to search, which counts as no error.
    if (!env->rootgroup) return nullptr;
    return env->rootgroup->findnext(nullptr, -1, -1, ERROR_SEV, NOT_SHOWN, 4);
}

void assertnotcut(const MesgPos_pz& mesg) {
    if (mesg.Cut()) ASSERT_FAILED_SY("mesgp - mesg < MESG_LEN_pz");
}
}  // namespace

environ_pz* linkenv_pz = nullptr;

// ---- Start and close

int32_t InitTarvek_bn(environ_pz* env, char* buffer) {
    // Made before the tests, so that each refusal has somewhere to write; it also empties the
    // caller's buffer.
    MesgPos_pz mesg(bufferor(buffer), MESG_LEN_pz);
    if (!env) {
        mesg.Printf("Attempt to start %s with a NULL environment", PRODUCT_NAME_pz);
        return -1;
    }
    if (TYPEOF(env) != ENVIRON_TYPE) {
        mesg.Printf("Attempt to start %s with the wrong type of environment (or a damaged one)",
                    PRODUCT_NAME_pz);
        return -1;
    }
    if (env->startstage == FULLY_STARTED_STAGE) {
        mesg.Printf("Unnecessary second call to initialize the %s environment", PRODUCT_NAME_pz);
        return 0;
    }
    // A start that failed at stage 10 or later is refused here until a close has set the stage
    // back to 0.
    if (env->startstage != 0) {
        mesg.Printf("Attempt to initialize %s environment which is already partially initialized",
                    PRODUCT_NAME_pz);
        return -1;
    }
    // A link environment leaves here, before `env_sy` is set and before any row of the stage table
    // runs.
    if (env->isappl) return StartLinkEnviron_pz(env, mesg.Pos());

    // Set before the first step and left set if a step fails, since the close asserts that it is
    // given this same record.
    env_sy = env;
    env->startstage = 0;
    abortstate_ut = 0;
    writebanner(&mesg);
    int32_t result = runstartsteps(env, &mesg);
    if (result < 0) return result;
    decideundecided(env);
    // Set before the search for reported errors, so a start that answers -1 because of one still
    // leaves the record at the full stage, and the close enters there.
    env->startstage = FULLY_STARTED_STAGE;

    if (const rept* error = firststarterror(env)) {
        mesg.Printf("\nHad Error: %s\n", error->text ? error->text : "");
        assertnotcut(mesg);
        return -1;
    }
    assertnotcut(mesg);
    return 0;
}

int32_t CloseTarvek_bn(environ_pz* env, char* buffer) {
    MesgPos_pz mesg(bufferor(buffer), MESG_LEN_pz);
    if (!env) {
        mesg.Printf("Attempt to close %s with a NULL environment", PRODUCT_NAME_pz);
        return -1;
    }
    if (TYPEOF(env) != ENVIRON_TYPE) {
        mesg.Printf("Attempt to close %s with the wrong type of environment (or a damaged one)",
                    PRODUCT_NAME_pz);
        return -1;
    }
    if (env->isappl) return CloseLinkEnviron_pz(env);
    if (linkenv_pz) return CloseLinkEnviron_pz(linkenv_pz);
    ASSERT_SY(env == env_sy);
    // Stage 0 is accepted as well: the lowest row of the standard stop table is marked 10, so
    // nothing is stopped and the close still answers 0.
    if (!IsEnvironStage_pz(env->startstage)) {
        mesg.Printf("Attempt to close %s with an ill formed environ_pz", PRODUCT_NAME_pz);
        return -1;
    }
    runstopsteps(env, env->startstage);
    // Every module is stopped: the record must no longer pass for a started one.
    env->startstage = 0;
    // Cleared after the stop routines, which still find the environment through it while they run.
    if (env_sy == env) env_sy = nullptr;
    mesg.Printf("Leaving %s.\n", PRODUCT_NAME_pz);
    return 0;
}

// ---- Link environment

int32_t StartLinkEnviron_pz(environ_pz* env, char* buffer) {
    // Tested again because this function can also be called directly, without the checks of
    // InitTarvek_bn.
    if (!isenviron(env) || !env->isappl) return -1;
    int32_t result = ConnectRemoteAppl_fc();
    if (result < 0) {
        MesgPos_pz mesg(bufferor(buffer), MESG_LEN_pz);
        mesg.Printf("Couldn't start communication with Tarvek Application");
        return result;
    }
    // Stage and global are set only once the connection stands, so a failed connect leaves the
    // record as it was.
    env->startstage = LINK_CONNECTED_STAGE;
    linkenv_pz = env;
    return 0;
}

int32_t CloseLinkEnviron_pz(environ_pz* env) {
    if (!isenviron(env)) return -1;
    DisconnectRemoteAppl_fc();
    env->startstage = 0;
    // Another link record that has become the current one is left in place.
    if (linkenv_pz == env) linkenv_pz = nullptr;
    return 0;
}

// ---- Settings and version

int32_t GetTarvekVersion_bn(environ_pz* env, const char** version) {
    if (!CheckEnviron_pz(env, "GetTarvekVersion_bn")) return 0;
    // Static, so the text handed out outlives the call; the caller must not free it.
    static char text[64];
    if (version) {
        std::snprintf(text, sizeof text, "%s %s, %s (%s)", TARVEK_VERSION_TEXT_pz,
                      PLATFORM_WORD_pz, PRODUCT_NAME_pz, BUILD_CODE_pz);
        *version = text;
    }
    return TARVEK_VERSION_NUM_pz;
}

void GetBuildInfo_pz(const char** buildcode, const char** platform) {
    if (buildcode) *buildcode = BUILD_CODE_pz;
    if (platform) *platform = PLATFORM_WORD_pz;
}

void PrintBanner_pz() {
    char line[MESG_LEN_pz];
    MesgPos_pz mesg(line, sizeof line);
    // The finished line is then printed through "%s", so a percent sign in it is not read as a
    // format.
    writebanner(&mesg);
    ConsolePrintf_fc("%s", line);
}
