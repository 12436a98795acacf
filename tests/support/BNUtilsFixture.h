// A fresh environment with the net utilities started (InitBNUtils_bn) for each test, and
// both closed after.
#pragma once

#include "NetModel/Net.h"
#include "support/EnvFixture.h"

class BNUtilsFixture : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        InitBNUtils_bn(true);
    }
    void TearDown() override {
        InitBNUtils_bn(false);
        EnvFixture::TearDown();
    }
};
