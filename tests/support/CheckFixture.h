// A started environment with one small net, and the reports a check made since the last
// look: what the record-check tests compare against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "support/StartedEnvFixture.h"
#include "support/TestNets.h"

struct MadeReport {
    int32_t number;
    int32_t fixstate;
    std::string text;
};

class CheckFixture : public StartedEnvFixture {
  protected:
    explicit CheckFixture(const char* netname = "Net") : netname(netname) {}

    void SetUp() override {
        StartedEnvFixture::SetUp();
        net = new TestNet(env, netname);
        mark = env->curgroup->nummembers;
    }
    void TearDown() override {
        delete net;
        StartedEnvFixture::TearDown();
    }
    // The reports made since the last call.
    std::vector<MadeReport> Reports() {
        std::vector<MadeReport> made;
        rept* group = env->curgroup;
        for (int32_t i = mark; i < group->nummembers; ++i)
            made.push_back({group->members[i]->number, group->members[i]->fixstate,
                            group->members[i]->text ? group->members[i]->text : ""});
        mark = group->nummembers;
        return made;
    }
    std::vector<int32_t> Numbers() {
        std::vector<int32_t> numbers;
        for (const MadeReport& made : Reports()) numbers.push_back(made.number);
        return numbers;
    }

    const char* netname;
    TestNet* net = nullptr;
    int32_t mark = 0;
};
