// The whole system started (stage 40) through InitTarvek_bn for each test, with the same
// quiet face as EnvFixture, and closed through CloseTarvek_bn after.
#pragma once

#include "support/EnvFixture.h"

class StartedEnvFixture : public EnvFixture {
  protected:
    void SetUp() override;
    void TearDown() override;
};
