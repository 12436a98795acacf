// Application's Visible on the Qt backend (offscreen), in the running program: false takes
// the frame off the screen, so it covers no client window even where nothing iconifies a
// minimised one, and true brings it back.
#include "Face/Display.h"
#include "Net_Edit/model/ViewModel.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/automation/Objects.h"
#include "Platform/qt/QtBackend.h"
#include "Tarvek/app/AppMain.h"
#include "Win_Face/COMFace/ComMembers.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/WinDisplay.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;

namespace {

QMainWindow* frameWidget() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(w); frame && frame->isVisible()) return frame;
    return nullptr;
}

Value invoke(const ObjectRef& o, const char* member, uint8_t kind, std::vector<Value> args = {}) {
    Value result;
    EXPECT_EQ(o->table().invokeNamed(*o.get(), member, kind, args, result), result::Ok) << member;
    return result;
}

TEST(ComVisibleGuiTest, VisibleHidesAndRestoresTheFrame) {
    static char name[] = "Tarvek";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    ResetFaceState_fc();
    startPlatform(makeQtBackend(argc, argv), argc, argv);
    WinDisplay_fc display;
    SetDisplay_fc(&display);
    RegisterViewModel_vn();
    QTimer::singleShot(0, [] {
        QMainWindow* frame = frameWidget();
        ObjectRef app;
        if (!frame || CreateApplication_fc("", app) != result::Ok) {
            ADD_FAILURE() << "no frame or no Application";
            requestQuit(9);
            return;
        }
        EXPECT_EQ(invoke(app, "Visible", Get).integer, -1);
        invoke(app, "Visible", Put, {Value::boolean(false)});
        QApplication::processEvents();
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(invoke(app, "Visible", Get).integer, 0);
        invoke(app, "Visible", Put, {Value::boolean(true)});
        QApplication::processEvents();
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(invoke(app, "Visible", Get).integer, -1);
        app.reset();
        frame->close();
    });
    QTimer giveUp; // a failed step above must not leave the program running
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        ADD_FAILURE() << "the program did not quit";
        requestQuit(9);
    });
    giveUp.start(20000);
    EXPECT_EQ(TarvekMain(), 0);
    SetDisplay_fc(nullptr);
    UnregisterViewModel_vn();
    stopPlatform();
}

} // namespace
