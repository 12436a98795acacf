// The whole system started for each test, so that the programming interface accepts the
// environment, with the checking level put back to RegularCheck afterwards (it is a
// process-wide value), and a reader of the lines that environment faults write to the
// message log stream.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Tarvek/ApiFrame.h"
#include "support/EnvFixture.h"

class ApiFixture : public StartedEnvFixture {
  protected:
    void TearDown() override {
        ArgumentChecking_pz(RegularCheck, env);
        StartedEnvFixture::TearDown();
    }

    // Runs `call` and answers what it wrote to the log stream.
    template <typename Call> static std::string LoggedBy(Call&& call) {
        testing::internal::CaptureStderr();
        call();
        return testing::internal::GetCapturedStderr();
    }
};
