// A document window of the windowed face to draw in, over the headless platform: the
// colours and fonts up, the window's context current with the default pen selected, and the
// drawing recorded so far forgotten. Its mapping is one pixel a unit.
#pragma once

#include "Face/FaceStart.h"
#include "Platform/headless/Headless.h"
#include "Win_Face/Graphics.h"
#include "support/FaceWindowFixture.h"

#include <vector>

class DrawingFixture : public FaceWindowFixture {
  protected:
    void SetUp() override {
        FaceWindowFixture::SetUp();
        InitGraphics_fc(true);
        window = open(400, 300, 400, 300);
        SetDrawWindow_fc(window);
        InitWinGraphics_fc(true);
        platform::headless::inspect::clearDrawOps();
    }
    void TearDown() override {
        InitWinGraphics_fc(false);
        InitGraphics_fc(false);
        FaceWindowFixture::TearDown();
    }
    std::vector<platform::DrawOp> ops() const { return platform::headless::inspect::drawOps(); }
    platform::ContextId dc() const { return ggrcon->hdc; }

    window_fc* window = nullptr;
};
