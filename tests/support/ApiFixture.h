// An environment that the programming interface accepts (stage 40) for each test, with
// the checking level put back to RegularCheck afterwards, and a reader of the lines that
// environment faults write to the message log stream.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Tarvek/ApiFrame.h"
#include "support/EnvFixture.h"

class ApiFixture : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        env->startstage = FULLY_STARTED_STAGE;
    }
    void TearDown() override {
        ArgumentChecking_pz(RegularCheck, env);
        env->startstage = MESSAGES_UP_STAGE;
        EnvFixture::TearDown();
    }

    // Runs `call` and answers what it wrote to the log stream.
    template <typename Call> static std::string LoggedBy(Call&& call) {
        testing::internal::CaptureStderr();
        call();
        return testing::internal::GetCapturedStderr();
    }
};
