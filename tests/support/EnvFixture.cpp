/*
 * Brings up and takes down the process-wide state that a test of the message code runs in. SetUp
 * and TearDown both pass through ResetFace, so a test neither inherits display calls, log settings
 * or waits nor leaves them behind. The display records what a test provokes, and TearDown judges
 * that record before clearing it.
 */
#include "support/EnvFixture.h"

#include <cstdarg>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "Face/Events.h"
#include "Face/FaceStart.h"
#include "Face/Files.h"
#include "Face/CommandLevel.h"
#include "Face/MessageLog.h"
#include "Face/Messages.h"
#include "Face/Waits.h"

int CallInternalErrorDialog(int32_t num, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int answer = InternalErrorDialog_fc(num, fmt, args);
    va_end(args);
    return answer;
}

void EnvFixture::SetUp() {
    ResetFace();
    env = NewTarvekEnviron_bn();
    env_sy = env;
    abortstate_ut = 0;
    apiname_pz = nullptr;
    inittypes_sy();
    initmemory_ut(true);
    env->startstage = MESSAGES_UP_STAGE;
    initmessages_sy(true, env);
    env->HasUserInteraction = 0;
    env->ConsoleOutput = 0;
    env->UserInteraction = 0;
}

void EnvFixture::TearDown() {
    // Must come before ResetFace, whose display.Reset() drops the recorded calls counted here.
    CheckInternalErrors();
    initmessages_sy(false, env);
    // Runs while env is still set and memory is still up, because it writes env->mesgcontext and
    // frees the log name.
    ResetFace();
    initmemory_ut(false);
    ResetProcessState();
}

void EnvFixture::CheckInternalErrors() {
    std::vector<DisplayCall_fc> internalerrors = display.CallsOf(DisplayKind_fc::InternalError);
    // The match is exact: with 1 expected, both 0 and 2 fail. ADD_FAILURE is non-fatal, so the
    // rest of TearDown still runs.
    if (static_cast<int>(internalerrors.size()) != expectedinternalerrors_) {
        std::string texts;
        for (const DisplayCall_fc& call : internalerrors)
            texts += "\n  " + call.text;
        ADD_FAILURE() << internalerrors.size() << " internal error(s) where the test expected "
                      << expectedinternalerrors_ << ":" << texts;
    }
}

void EnvFixture::ResetProcessState() {
    env_sy = nullptr;
    abortstate_ut = 0;
    apiname_pz = nullptr;
    memsystemfails_ut = nullptr;
}

void EnvFixture::ShowMessages(bool windows) {
    env->HasUserInteraction = 1;
    env->ConsoleOutput = 1;
    env->UserInteraction = windows ? 1 : 0;
}

void EnvFixture::LogMessagesTo(const char* path) {
    // Releases the name from an earlier call, so a test may switch logs midway.
    freemem_ut(MessageLogName_fc);
    MessageLogName_fc = newstr_ut(path);
    MessageLogOn_fc = true;
}

void EnvFixture::ResetFace() {
    ConnectFaceHooks_fc();
    SetDisplay_fc(nullptr);
    display.Reset();
    display.keysfromterminal = false;
    MessageBeepCount_fc = 0;
    MessageLogOn_fc = false;
    freemem_ut(MessageLogName_fc);
    MessageLogName_fc = nullptr;
    // SetUp gets here before it has made env, which is then still null.
    if (env) env->mesgcontext = nullptr;
    SetTickClock_fc(nullptr);
    SetLastFolder_fc("");
    FreeAllWaits_fc();
    SetWaitClock_fc(SteppingWaitClock);
    UserCommandLevel_pz = 0;
}

double SteppingWaitClock() {
    // Static, so the count runs on across tests: readings go 1, 2, 3, and only differences between
    // them mean anything.
    static double seconds = 0;
    return seconds += 1;
}
