// A net window on the Qt backend (offscreen), in the program run in this process: the
// shared asia opened and painted with every node, marks and drag outlines drawn twice give
// back every byte, zooming changes the drawn size, and a finding entered through the
// programming interface changes pixels inside the affected bars and none outside the rows.
#include "Bn/api/FindingsApi.h"
#include "Bn/model/Net.h"
#include "Bn/model/NodeQueries.h"
#include "Face/Colors.h"
#include "Face/Display.h"
#include "Net_Edit/NetDraw.h"
#include "Net_Edit/model/BeliefDrawers.h"
#include "Net_Edit/model/CompileView.h"
#include "Net_Edit/model/VNBNFace.h"
#include "Net_Edit/model/ViewModel.h"
#include "Net_Edit/model/ViewRecords.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/qt/QtBackend.h"
#include "Platform/qt/QtSurface.h"
#include "Tarvek/Environ.h"
#include "Tarvek/app/AppMain.h"
#include "Tarvek/app/Documents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/WinDisplay.h"
#include "support/WhenStarted.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Lets the program pump until the window's paints are done.
void settle() {
    const int64_t until = tickCount() + 300;
    while (tickCount() < until) pumpOne(until);
}

QImage pixelsOf(const vnet* view) {
    qt::Surface* s = qt::surfaceOf(view->Window->hwnd);
    return s ? s->image().copy() : QImage();
}

int nonWhiteIn(const QImage& image, const rect& box) {
    int count = 0;
    for (int y = std::max(0, box.top); y < std::min(image.height(), box.bottom); ++y)
        for (int x = std::max(0, box.left); x < std::min(image.width(), box.right); ++x)
            if (QColor(image.pixel(x, y)) != QColor(255, 255, 255)) ++count;
    return count;
}

int runProgram(std::function<void()> act) {
    static char name[] = "Tarvek";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    ResetFaceState_fc();
    startPlatform(makeQtBackend(argc, argv), argc, argv);
    WinDisplay_fc display;
    SetDisplay_fc(&display);
    RegisterViewModel_vn();
    WhenProgramStarted([act] {
        act();
        UserInteraction_pz(0, env_sy);  // nothing asked while the windows close
        // Closed as by its close box, so that every window (the Messages window too) goes.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* frame = qobject_cast<QMainWindow*>(w); frame && frame->isVisible()) return (void)frame->close();
        requestQuit(0);
    });
    int code = TarvekMain();
    SetDisplay_fc(nullptr);
    stopPlatform();
    return code;
}

TEST(NetWindowGuiTest, AsiaDrawsItsNodesAndXorGivesBackEveryByte) {
    int code = runProgram([] {
        bnet* net = ReadNetWithWindows_fc(TARVEK_NETS_DIR "/asia.dne");
        ASSERT_NE(net, nullptr);
        vnet* view = net->visnet->items[0];
        ASSERT_NE(view->Window, nullptr);
        settle();
        QImage painted = pixelsOf(view);
        ASSERT_FALSE(painted.isNull());
        for (int32_t i = 0; i < view->nodes.count; ++i)
            EXPECT_GT(nonWhiteIn(painted, view->nodes.items[i]->bounds), 20) << view->nodes.items[i]->NodeName();
        // Marks and drag outlines are inverted: drawn twice they leave no trace.
        vnode* first = view->nodes.items[0];
        SetDrawWindow_fc(view->Window);
        first->DragOutline(17, 9, true, true, nullptr);
        EXPECT_NE(pixelsOf(view), painted);
        first->DragOutline(17, 9, true, true, nullptr);
        first->DrawMark(BlackColor_fc);
        first->DrawMark(BlackColor_fc);
        EXPECT_EQ(pixelsOf(view), painted);
        // Zooming in draws the nodes larger: more of the window is covered.
        int covered = 0;
        for (int32_t i = 0; i < view->nodes.count; ++i) covered += nonWhiteIn(painted, view->nodes.items[i]->bounds);
        view->ZoomIn();
        settle();
        const QImage zoomed = pixelsOf(view);
        EXPECT_GT(nonWhiteIn(zoomed, rect{0, 0, zoomed.width(), zoomed.height()}),
                  nonWhiteIn(painted, rect{0, 0, painted.width(), painted.height()}) * 3 / 2)
            << covered;
    });
    EXPECT_EQ(code, 0);
}

TEST(NetWindowGuiTest, AFindingRedrawsOnlyTheRowsOfTheBars) {
    int code = runProgram([] {
        bnet* net = ReadNetWithWindows_fc(TARVEK_NETS_DIR "/asia.dne");
        ASSERT_NE(net, nullptr);
        vnet* view = net->visnet->items[0];
        view->SetDrawingSize(2000, 1500);
        EXPECT_EQ(CompileNetView_vn(view, false), nullptr);
        settle();
        const QImage before = pixelsOf(view);
        EnterFinding_bn(FindNodeNamed_bn("smoking", net), 0);
        settle();
        const QImage after = pixelsOf(view);
        ASSERT_EQ(before.size(), after.size());
        int changedInRows = 0, changedElsewhere = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y)) continue;
                bool inrows = false;
                for (int32_t i = 0; i < view->nodes.count && !inrows; ++i) {
                    const vnode* vnd = view->nodes.items[i];
                    const auto* bars = dynamic_cast<const BeliefBarsPart*>(vnd->parts.count ? vnd->parts.items[0] : nullptr);
                    if (!bars) continue;
                    const int32_t top = vnd->bounds.top + bars->titleheight;
                    inrows = x >= vnd->bounds.left && x < vnd->bounds.right && y >= top &&
                             y < top + bars->rowsheight + bars->valueheight;
                }
                ++(inrows ? changedInRows : changedElsewhere);
            }
        EXPECT_GT(changedInRows, 0);
        EXPECT_EQ(changedElsewhere, 0);
    });
    EXPECT_EQ(code, 0);
}

} // namespace
