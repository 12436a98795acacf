#include "support/EnvFixture.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"

void EnvFixture::SetUp() {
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
    initmessages_sy(false, env);
    initmemory_ut(false);
    env_sy = nullptr;
    abortstate_ut = 0;
    apiname_pz = nullptr;
    memsystemfails_ut = nullptr;
}
