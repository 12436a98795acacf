// The whole system started for each test, so that the programming interface accepts the
// environment, with the checking level put back to RegularCheck afterwards (it is a
// process-wide value), and a reader of the lines that environment faults write to the
// message log stream.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Bn/env/ApiFrame.h"
#include "support/StartedEnvFixture.h"

class ApiFixture : public StartedEnvFixture {
  protected:
    void TearDown() override {
        ArgumentChecking_pz(RegularCheck, env);
        StartedEnvFixture::TearDown();
    }

    // Runs `call` and answers the numbers of the reports it added to the root group.
    template <typename Call> std::vector<int32_t> ReportsOf(Call&& call) {
        const int32_t before = env->rootgroup->nummembers;
        call();
        std::vector<int32_t> numbers;
        for (int32_t i = before; i < env->rootgroup->nummembers; ++i)
            numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }
    // The text of the newest report in the root group.
    const char* LastText() const {
        return env->rootgroup->members[env->rootgroup->nummembers - 1]->text;
    }

    // Runs `call` and answers what it wrote to the log stream.
    template <typename Call> static std::string LoggedBy(Call&& call) {
        testing::internal::CaptureStderr();
        call();
        return testing::internal::GetCapturedStderr();
    }
};
