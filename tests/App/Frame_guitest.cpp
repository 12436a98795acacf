// The program's frame on the Qt backend (offscreen): menu choices reach the frame as their
// commands' events, MenuOpening comes before the popup shows, the close box and Exit end
// the program with 0, and a program started for a client shows no frame until asked.
#include "Face/Display.h"
#include "ViewModel/ViewModel.h"
#include "Platform/Menu.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/automation/Objects.h"
#include "Platform/qt/QtBackend.h"
#include "App/AppMain.h"
#include "App/FrameProc.h"
#include "Win_Face/COMFace/ComMembers.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/WinDisplay.h"
#include "support/WhenStarted.h"

#include "support/ProgramRun.h"
#include "support/qt/ProgramSteps.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QToolBar>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

std::string journal;
bool popupVisibleAtOpening = true;
QMenu* watchedMenu = nullptr;

// Wraps the frame's procedure to note what reaches it.
intptr_t watchingFrameProc(WindowId hwnd, Message& msg) {
    if (msg.kind == Msg::MenuOpening) {
        journal += "opening:" + itemText(msg.as<MenuP>().menu, 0) + " ";
        if (watchedMenu) popupVisibleAtOpening = watchedMenu->isVisible();
    }
    if (msg.kind == Msg::Command) {
        event_fc ev;
        FillEventMessage_fc(&ev, msg);
        EventFromMessage_fc(&ev, nullptr);
        journal += "event:" + std::to_string(ev.kind) + " ";
    }
    return FrameWndProc_fc(hwnd, msg);
}

QMainWindow* frameWidget() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(w); frame && frame->isVisible()) return frame;
    return nullptr;
}

QMenu* menuTitled(QMainWindow* frame, const QString& title) {
    for (QAction* a : frame->menuBar()->actions())
        if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
}

QAction* actionOf(QMenu* menu, int command) {
    for (QAction* a : menu->actions())
        if (a->data().toInt() == command) return a;
    return nullptr;
}

// Runs the program in this process; `act` runs once the frame is up and pumping.
int runProgram(std::function<void(QMainWindow*)> act) {
    static char name[] = "Tarvek";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    journal.clear();
    ResetFaceState_fc();
    startPlatform(makeQtBackend(argc, argv), argc, argv);
    WinDisplay_fc display;
    SetDisplay_fc(&display);
    RegisterViewModel_vn();  // as the program's main does: New Network makes a view
    QTimer::singleShot(0, [act] {
        replaceProcedure(hwndFrame__fc, watchingFrameProc);
        QMainWindow* frame = frameWidget();
        if (!frame) {
            ADD_FAILURE() << "no frame shown";
            requestQuit(9);
            return;
        }
        act(frame);
    });
    QuitUnlessDoneWithin giveUp(20000);
    int code = TarvekMain();
    SetDisplay_fc(nullptr);
    stopPlatform();
    return code;
}

TEST(FrameGuiTest, ExitFromTheMenuReachesTheFrameAsItsEventAndEndsWithZero) {
    int code = runProgram([](QMainWindow* frame) {
        QMenu* file = menuTitled(frame, "&File");
        ASSERT_NE(file, nullptr);
        ASSERT_NE(actionOf(file, 210), nullptr);
        EXPECT_EQ(actionOf(file, 210)->text(), "&Open...\tCtrl+O");
        EXPECT_TRUE(actionOf(file, 210)->shortcut().isEmpty()); // keys go to our tables
        actionOf(file, 201)->trigger(); // a command that asks nothing
        actionOf(file, 295)->trigger();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(journal, "event:201 event:295 event:900 ") << "Exit closes all first, as the close box does";
    EXPECT_FALSE(isWindow(hwndFrame__fc));
}

TEST(FrameGuiTest, TheCloseBoxEndsTheProgramWithZero) {
    int code = runProgram([](QMainWindow* frame) { frame->close(); });
    EXPECT_EQ(code, 0);
}

TEST(FrameGuiTest, MenuOpeningComesBeforeThePopupShows) {
    int code = runProgram([](QMainWindow* frame) {
        watchedMenu = menuTitled(frame, "&Window");
        ASSERT_NE(watchedMenu, nullptr);
        watchedMenu->popup(frame->mapToGlobal(QPoint(10, 10)));
        EXPECT_TRUE(watchedMenu->isVisible());
        watchedMenu->hide();
        watchedMenu = nullptr;
        frame->close();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(journal, "opening:&Messages event:900 ");
    EXPECT_FALSE(popupVisibleAtOpening);
}

// The bar is made with the frame, before the environment names its commands: every tip and
// every entry of the Customize list still reads as the command's name, not its number.
TEST(FrameGuiTest, ToolTipsAndTheCustomizeListNameTheirCommands) {
    QStringList tips, listed;
    const int code = RunTarvekWith([&] {
        Settle();
        QMainWindow* frame = frameWidget();
        ASSERT_NE(frame, nullptr);
        auto* bar = frame->findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        for (QAction* a : bar->actions())
            if (!a->isSeparator()) tips << a->toolTip();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            const QList<QListWidget*> lists = dialog->findChildren<QListWidget*>();
            for (QListWidget* list : lists)
                for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
            dialog->accept();
        });
        poll.start(20);
        RunCommand(940);  // Customize Toolbar, which waits for its dialog to close
        Settle();
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(tips.size(), 21);
    EXPECT_TRUE(tips.contains("Save")) << tips.join("|").toStdString();
    EXPECT_TRUE(tips.contains("Compile Network")) << tips.join("|").toStdString();
    ASSERT_FALSE(listed.isEmpty()) << "the Customize dialog did not come up";
    for (const QStringList& texts : {tips, listed})
        for (const QString& text : texts) EXPECT_FALSE(text.startsWith('#')) << text.toStdString();
}

// Started by the bus for a client, the program maps no frame (a minimised one would still
// cover the client's windows where nothing iconifies it) until a client sets Visible.
TEST(FrameGuiTest, AProgramStartedForAClientShowsItsFrameOnlyWhenAClientSetsVisible) {
    static char name[] = "Tarvek";
    static char option[] = "-Embedding";
    static char* argv[] = {name, option, nullptr};
    int argc = 2;
    ResetFaceState_fc();
    startPlatform(makeQtBackend(argc, argv), argc, argv);
    WinDisplay_fc display;
    SetDisplay_fc(&display);
    RegisterViewModel_vn();
    WhenProgramStarted([] {
        EXPECT_TRUE(StartedByCom_fc);
        EXPECT_EQ(frameWidget(), nullptr) << "the frame is on the screen before any client asked";
        EXPECT_EQ(showStateOf(hwndFrame__fc), ShowState::Hidden);
        ObjectRef app;
        if (CreateApplication_fc("", app) != result::Ok) {
            ADD_FAILURE() << "no Application";
            requestQuit(9);
            return;
        }
        platform::Value visible;
        std::vector<platform::Value> none, shown{platform::Value::boolean(true)};
        EXPECT_EQ(app->table().invokeNamed(*app.get(), "Visible", Get, none, visible), result::Ok);
        EXPECT_EQ(visible.integer, 0);
        EXPECT_EQ(app->table().invokeNamed(*app.get(), "Visible", Put, shown, visible), result::Ok);
        QMainWindow* frame = frameWidget();
        app.reset();
        if (!frame) {
            ADD_FAILURE() << "Visible true did not show the frame";
            requestQuit(9);
            return;
        }
        EXPECT_FALSE(frame->isMinimized());
        frame->close();
    });
    QuitUnlessDoneWithin giveUp(60000);
    EXPECT_EQ(TarvekMain(), 0);
    SetDisplay_fc(nullptr);
    UnregisterViewModel_vn();
    stopPlatform();
}

} // namespace
