// Application's Visible on the Qt backend (offscreen), in the running program: false takes
// the frame off the screen, so it covers no client window even where nothing iconifies a
// minimised one, and true brings it back.
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/automation/Objects.h"
#include "Win_Face/COMFace/ComMembers.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"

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
    QuitUnlessDoneWithin giveUp(20000);
    EXPECT_EQ(RunTarvekStartingWith([] {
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
    }), 0);
}

} // namespace
