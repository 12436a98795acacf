// The whole program run in the test's process on the Qt backend: `act` runs once the
// environment is fully started, then the frame closes as by its close box (so every window,
// the Messages window too, goes) with nothing asked, and the program's exit code is returned.
#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "Basic/EnvironRecord.h"
#include "Face/Display.h"
#include "ViewModel/ViewModel.h"
#include "Platform/Platform.h"
#include "Platform/qt/QtBackend.h"
#include "Bn/env/Environ.h"
#include "App/AppMain.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/WinDisplay.h"
#include "support/WhenStarted.h"

// A step that fails before closing the program must not leave it running: once `ms` have
// passed, the test fails and the program is told to quit.
class QuitUnlessDoneWithin {
  public:
    explicit QuitUnlessDoneWithin(int ms) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            ADD_FAILURE() << "the program did not quit";
            platform::requestQuit(9);
        });
        timer_.start(ms);
    }

  private:
    QTimer timer_;
};

// The program run with `started` called once the environment is fully started; gives the
// program's exit code.
inline int RunTarvekStartingWith(std::function<void()> started) {
    static char name[] = "Tarvek";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    ResetFaceState_fc();
    platform::startPlatform(platform::makeQtBackend(argc, argv), argc, argv);
    WinDisplay_fc display;
    SetDisplay_fc(&display);
    RegisterViewModel_vn();
    WhenProgramStarted(std::move(started));
    int code = TarvekMain();
    SetDisplay_fc(nullptr);
    platform::stopPlatform();
    return code;
}

inline int RunTarvekWith(std::function<void()> act) {
    return RunTarvekStartingWith([act] {
        act();
        // Nothing asked while the windows close: questions take their defaults (a changed
        // net is discarded). Text-mode questions would wait on the console for a key no
        // test types.
        env_sy->HasUserInteraction = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* frame = qobject_cast<QMainWindow*>(w); frame && frame->isVisible()) return (void)frame->close();
        platform::requestQuit(0);
    });
}
