// Dialogs over the headless platform: the windowed face of FaceWindowFixture with graphics
// and the dialog start run, the program's resources (template 440 with its "Popup" controls), and a child
// procedure and command runner that keep every event the dialogs produce. Dialogs left open
// are disposed.
#pragma once

#include "Basic/Types.h"
#include "Face/FaceStart.h"
#include "Win_Face/Graphics.h"
#include "Platform/Dialog.h"
#include "Platform/Queue.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/ProgramResources.h"
#include "support/FaceWindowFixture.h"

#include <vector>

class DialogFixture : public FaceWindowFixture {
  protected:
    static inline std::vector<event_fc> events;
    static inline bool refuseWindows = false;

    static int32_t keepEvent(event_fc* ev) {
        events.push_back(*ev);
        return 1;
    }
    // The program's child procedure as far as dialogs need it.
    static intptr_t childProc(platform::WindowId hwnd, platform::Message& m) {
        if (m.kind == platform::Msg::Created) {
            if (refuseWindows) return -1;
            LinkWindowRecord_fc(hwnd, reinterpret_cast<window_fc*>(platform::createParamOf(hwnd)));
            return 0;
        }
        if (m.kind == platform::Msg::Destroying) UnlinkSystemWindow_fc(hwnd);
        event_fc ev;
        FillEventMessage_fc(&ev, m);
        if (EventFromMessage_fc(&ev, nullptr)) keepEvent(&ev);
        if (ev.kind == RESIZE_fc && ev.window) WindowResized_fc(ev.window);
        return 0;
    }

    void SetUp() override {
        FaceWindowFixture::SetUp();
        events.clear();
        refuseWindows = false;
        ASSERT_TRUE(UseProgramResources_fc());
        InitGraphics_fc(true);
        InitWinGraphics_fc(true);
        SetDialogHooks_fc(keepEvent, childProc);
        InitDialogs_fc(true, 0);
        InitDialogs_fc(true, 2);
    }
    void TearDown() override {
        std::vector<window_fc*> open = FaceWindows_fc;
        for (window_fc* w : open)
            if (w->type == DIALOG_TYPE) DisposeDialog_fc(w);
        InitDialogs_fc(false, 2);
        SetDialogHooks_fc(nullptr, nullptr);
        InitWinGraphics_fc(false);
        InitGraphics_fc(false);
        ActiveDialog_fc = nullptr;
        FaceWindowFixture::TearDown();
        platform::useResources(platform::Resources{});
    }

    dialog_fc* faceDrawn(const rect* frame, bool sizegrip) {
        dialog_fc* d = nullptr;
        NewDialog_fc(&d, 0, nullptr, "dialog", nullptr, false, frame, sizegrip);
        return d;
    }
    dialog_fc* fromTemplate(int32_t templ = 440) {
        dialog_fc* d = nullptr;
        NewDialog_fc(&d, templ, nullptr, nullptr, nullptr, true, nullptr, false);
        return d;
    }

    // Delivers what is posted as the pump does (keys that type send their characters), never waiting.
    void drain() {
        platform::Message m;
        while (platform::peekQueue(m, {}, platform::Msg::Created, platform::Msg::Call, true)) {
            platform::addCharMessages(m);
            platform::deliver(m);
        }
    }

    rect edit1{10, 10, 110, 30}, edit2{10, 40, 110, 60}, button1{10, 100, 70, 120}, button2{80, 100, 140, 120};
};
