// A fresh environment brought to stage 25 (messages up) for each test, and closed after.
#pragma once

#include <gtest/gtest.h>

#include "Tarvek/Environ.h"

class EnvFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    environ_pz* env = nullptr;
};
