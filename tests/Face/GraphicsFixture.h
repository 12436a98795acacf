// For tests of colours, fonts and text measures: the environment of EnvFixture with the
// graphics started (standard colours, default font), stopped again after each test.
#pragma once

#include "Face/FaceStart.h"
#include "support/EnvFixture.h"

class GraphicsFixture : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        InitGraphics_fc(true);
    }
    void TearDown() override {
        InitGraphics_fc(false);
        EnvFixture::TearDown();
    }
};
