// A scripted editing run in the program on a virtual X server, through the net window's
// dispatcher as the menus and keys reach it: a new net, the nature tool on repeating, three
// nodes and two links, Select All and Row, Undo and Redo, Uniform Probabilities, Compile
// (belief bars), the nodes selected again; the frame is grabbed with the selection marks
// drawn. The presses that place nodes and draw links belong to the mouse editing: here the
// nodes and links come from the net model where the presses would make them.

#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/api/NodeApi.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/StateEdits.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Display.h"
#include "Net_Edit/EditModes.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/ViewModel.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/qt/QtBackend.h"
#include "Bn/env/Environ.h"
#include "App/AppMain.h"
#include "App/CommandRunner.h"
#include "App/Documents.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/WinDisplay.h"
#include "support/InnerShotRun.h"
#include "support/ProgramRun.h"
#include "support/WhenStarted.h"
#include "support/qt/ProgramSteps.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A command as the menu gives it to the active net window.
void command(vnet* view, int32_t kind, bool shift = false) {
    event_fc ev;
    ClearEvent_fc(&ev);
    ev.kind = kind;
    ev.window = view->Window;
    ev.dbl = ev.ctrl = ev.alt = false;
    ev.shift = shift;
    DoUserCommand_fc(&ev);
    Settle();
}

vnode* twostatenode(vnet* view, const char* name, int32_t x, int32_t y) {
    bnode* node = NewNodeLike_bn(view->rlnet, PrototypeNode_vn(1), name, x, y);
    char** names = static_cast<char**>(newzeromem_ut(2, sizeof(char*)));
    names[0] = newstr_ut("yes");
    names[1] = newstr_ut("no");
    ChangeNodeStates_bn(node, 2, names, nullptr, nullptr, nullptr, nullptr, nullptr);
    return VNodeInView_vn(node, view);
}

void scriptedediting(bool* done) {
    vnet* view = NewNetWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window, nullptr);
    command(view, 1310, true);  // Shift+F9
    EXPECT_EQ(view->editmode, 1);
    EXPECT_TRUE(view->editrepeat);
    EXPECT_EQ(view->Window->cursor, 21);
    vnode* one = twostatenode(view, "one", 90, 80);
    vnode* two = twostatenode(view, "two", 260, 130);
    vnode* three = twostatenode(view, "three", 430, 90);
    command(view, 1300);  // Pause: the tool stops
    EXPECT_EQ(view->editmode, 0);
    AddLink_bn(one->real, two->real);
    AddLink_bn(two->real, three->real);
    // Node two dragged 40 to the right (the view's own undoable move).
    const int32_t twox = two->center.x;
    vnodelist dragged;
    dragged.add(two);
    MoveVNodesUndoable_vn(&dragged, 40, 0);
    dragged.freearray();
    EXPECT_EQ(two->center.x, twox + 40);
    command(view, 1200);
    const int32_t twoy = two->center.y;
    command(view, 420);  // Row by centres
    EXPECT_EQ(one->center.y, two->center.y);
    EXPECT_EQ(two->center.y, three->center.y);
    // Undo takes back the row, the move, then the link two -> three; Redo puts them back.
    command(view, 300);
    EXPECT_EQ(two->center.y, twoy);
    command(view, 300);
    EXPECT_EQ(two->center.x, twox);
    command(view, 300);
    EXPECT_EQ(three->real->preds.count, 0);
    command(view, 302);
    EXPECT_EQ(three->real->preds.count, 1);
    command(view, 302);
    EXPECT_EQ(two->center.x, twox + 40);
    command(view, 302);
    EXPECT_EQ(one->center.y, two->center.y);
    command(view, 1200);
    command(view, 3140);
    command(view, 650);
    EXPECT_GE(view->rlnet->JuncStep, 1);
    EXPECT_EQ(view->defdispform, BELIEFBARS_NODEDISP);
    command(view, 1200);
    view->ShowMarks();
    Settle();
    *done = true;
}

// Run on the virtual server by the test below, never on its own.
TEST(ViewEventsGuiTest, InProcessScriptedEditing) {
    const char* out = std::getenv("TARVEK_EDIT_SHOT");
    if (!out) GTEST_SKIP() << "run on a virtual X server by TheScriptedEditingRunOnScreen";
    bool done = false;
    const QString path = QString::fromLocal8Bit(out);
    int exposedticks = 0, ticks = 0;
    QTimer grab;
    QObject::connect(&grab, &QTimer::timeout, [&] {
        ++ticks;
        if (!done && ticks < 150) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* frame = qobject_cast<QMainWindow*>(w);
            if (!frame || !frame->isVisible() || !frame->windowHandle() || !frame->windowHandle()->isExposed()) continue;
            if (++exposedticks < 6 && ticks < 150) return;
            QScreen* screen = frame->windowHandle()->screen();
            QPixmap shot = screen ? screen->grabWindow(frame->winId()) : frame->grab();
            shot.save(path, "PNG");
            break;
        }
        if (exposedticks < 6 && ticks < 150) return;
        grab.stop();
        UserInteraction_pz(0, env_sy);
        FreeProgramNets_fc();  // the untitled net goes without a save question
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* frame = qobject_cast<QMainWindow*>(w); frame && frame->isVisible()) return (void)frame->close();
        platform::requestQuit(0);
    });
    EXPECT_EQ(RunTarvekStartingWith([&] {
                  grab.start(200);
                  scriptedediting(&done);
              }),
              0);
    EXPECT_TRUE(done);
}

TEST(ViewEventsGuiTest, TheScriptedEditingRunOnScreen) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::getenv("TARVEK_EDIT_SHOT")) GTEST_SKIP() << "the inner run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image = RunInnerShot(xvfb, "ViewEventsGuiTest.InProcessScriptedEditing", "TARVEK_EDIT_SHOT", dir);
    ASSERT_FALSE(image.isNull());
    image.save(QString(TARVEK_SHOT_KEPT));
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 480);
    // The net window at the client's upper left: three boxes of bars in a row, their
    // frames, texts and the selection marks dark on the white drawing.
    const QRect window(0, 80, image.width() / 2, image.height() / 3);
    int dark = 0;
    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left(); x <= window.right(); ++x)
            if (QColor(image.pixel(x, y)).lightness() < 60) ++dark;
    EXPECT_GT(dark, 300) << "frames, bars, texts and marks";
}

}  // namespace
