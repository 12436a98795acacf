// The windowed face over the headless platform: an environment with messages up, a frame
// and its MDI client (1000 by 800), the window module started, and "Generic" children that
// link their records as the program's child procedure does. Records left open are disposed.
#pragma once

#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Toolbar.h"
#include "support/EnvFixture.h"
#include "support/ScopedPlatform.h"

#include <vector>

class FaceWindowFixture : public EnvFixture {
  protected:
    static intptr_t linkingProc(platform::WindowId hwnd, platform::Message& m) {
        if (m.kind == platform::Msg::Created)
            LinkWindowRecord_fc(hwnd, reinterpret_cast<window_fc*>(platform::createParamOf(hwnd)));
        if (m.kind == platform::Msg::Destroying) UnlinkSystemWindow_fc(hwnd);
        if (m.kind == platform::Msg::Resized) WindowResized_fc(FaceWindowLinked_fc(hwnd));
        return 0;
    }
    // The frame answers its toolbar's notices, as the program's does.
    static intptr_t frameProc(platform::WindowId hwnd, platform::Message& m) {
        if (m.kind == platform::Msg::Notice && std::holds_alternative<platform::ToolbarP>(m.params))
            return ToolbarNotify_fc(hwnd, m.as<platform::ToolbarP>());
        return 0;
    }

    void SetUp() override {
        EnvFixture::SetUp();
        ResetFaceState_fc();
        platform::registerWindowClass({"Generic", linkingProc, true, 0});
        platform::registerWindowClass({"Frame", frameProc, false, 0});
        hwndFrame__fc = platform::createWindow({platform::WindowKind::TopLevel, "Frame", "Tarvek", {}, 0, {}, 0});
        hwndClient__fc = platform::createMdiClient(hwndFrame__fc, {}, 10000, 3244);
        platform::placeWindow(hwndClient__fc, {0, 0, 1000, 800});
        InitWindows_fc(true, 1);
        InitWindows_fc(true, 2);
    }
    void TearDown() override {
        std::vector<window_fc*> open = FaceWindows_fc;
        for (window_fc* w : open) DisposeWindow_fc(w);
        InitWindows_fc(false, 2);
        EnvFixture::TearDown();
    }
    // A document window whose client is `width` by `height` pixels.
    window_fc* open(int32_t width, int32_t height, int32_t docwidth, int32_t docheight, double zoom = 1.0,
                    const char* title = "doc") {
        rect frame{10, 10, 10 + width + 24, 10 + height + 43};
        window_fc* w = nullptr;
        NewWindow_fc(&w, title, &frame, nullptr, docwidth, docheight, 0, 0, true, true, zoom);
        return w;
    }
    // Delivers what is posted, never waiting.
    void drain() {
        platform::Message m;
        while (platform::peekQueue(m, {}, platform::Msg::Created, platform::Msg::Call, true)) platform::deliver(m);
    }
    ScopedPlatform platformScope;
};
