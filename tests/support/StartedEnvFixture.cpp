/*
 * Starts and closes the whole system around each test, with face and process state reset on both
 * sides.
 */
#include "support/StartedEnvFixture.h"

#include "Bn/env/Environ.h"

void StartedEnvFixture::SetUp() {
    ResetFace();
    ResetProcessState();
    env = NewTarvekEnviron_bn();
    char mesg[MESG_LEN_pz];
    // A failed start leaves SetUp here, yet TearDown still runs.
    ASSERT_EQ(InitTarvek_bn(env, mesg), 0) << mesg;
    env->HasUserInteraction = 0;
    env->ConsoleOutput = 0;
    env->UserInteraction = 0;
}

void StartedEnvFixture::TearDown() {
    CheckInternalErrors();
    ResetFace();
    char mesg[MESG_LEN_pz];
    if (env_sy) CloseTarvek_bn(env_sy, mesg);
    ResetProcessState();
}
