// The mouse in the program on the Qt backend: mouse events posted to a net window's canvas
// drag a node and draw a link with the link tool, while the drag loops poll the toolkit;
// afterwards the window holds no trace of the XOR feedback. Run again on a virtual X
// server, the same steps end in a screenshot of the frame.
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Display.h"
#include "Net_Edit/EditModes.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewModel.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/qt/QtBackend.h"
#include "Platform/qt/QtSurface.h"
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
#include "support/qt/ProgramSteps.h"
#include "support/qt/MousePlayer.h"
#include "support/qt/SurfacePixels.h"

#include <QApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <functional>
#include <vector>

using namespace platform;

namespace {

QMainWindow* exposedFrame() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(w);
            frame && frame->isVisible() && frame->windowHandle() && frame->windowHandle()->isExposed())
            return frame;
    return nullptr;
}

// The frame on the screen, once it is exposed and the program idle with its paints flushed.
void grabFrame(const char* path) {
    ASSERT_TRUE(SettleUntil([] { return exposedFrame() != nullptr; })) << "the frame is not on the screen";
    Settle();
    QMainWindow* frame = exposedFrame();
    ASSERT_NE(frame, nullptr);
    QScreen* screen = frame->windowHandle()->screen();
    QPixmap shot = screen ? screen->grabWindow(frame->winId()) : frame->grab();
    shot.save(QString::fromLocal8Bit(path), "PNG");
}

void dragAndLink() {
    vnet* view = NewNetWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window, nullptr);
    view->usegrid = false;
    vnode* cloudy = PlaceNode(view, "Cloudy", 120, 80);
    vnode* rain = PlaceNode(view, "Rain", 320, 220);
    Settle();
    QWidget* canvas = qt::surfaceOf(view->Window->hwnd)->widget();
    ASSERT_NE(canvas, nullptr);

    MousePlayer player(canvas);
    // Cloudy dragged 60 right and 40 down.
    player.press({120, 80});
    for (int k = 1; k <= 6; ++k) player.move({120 + 10 * k, 80 + 7 * k}, true);
    player.move({180, 120}, true);
    player.release({180, 120});
    // The link tool: press and release on Cloudy, then a click on Rain.
    player.then([view] { SetEditMode_vn(view, 5, false, 0); });
    player.press({180, 120});
    player.release({180, 120});
    for (int k = 1; k <= 4; ++k) player.move({180 + 35 * k, 120 + 25 * k}, false);
    player.press({320, 220});
    player.release({320, 220});
    player.play();
    EXPECT_TRUE(SettleUntil([&] { return player.done(); })) << "the gestures were not played";
    Settle();

    EXPECT_EQ(cloudy->center.x, 180);
    EXPECT_EQ(cloudy->center.y, 120);
    ASSERT_EQ(rain->RealNode()->preds.count, 1);
    EXPECT_EQ(rain->RealNode()->preds.items[0], cloudy->RealNode());
    EXPECT_EQ(view->editmode, 0) << "the link tool was for one use";
    // What the drags left on the surface is what a full repaint draws.
    const QImage after = SurfaceOf(view);
    view->InvalidateAll();
    Settle();
    EXPECT_EQ(PixelDifferences(SurfaceOf(view), after), "0 pixels") << "no XOR feedback or old frame left behind";

    if (const char* shot = std::getenv("TARVEK_MOUSE_SHOT")) grabFrame(shot);
    // Closed without the question whether to save.
    view->rlnet->savedstamp = view->rlnet->curstamp;
    view->savedstamp = view->curstamp;
}


TEST(MouseEditingGuiTest, ADragAndALinkDrawnWithTheMouse) { EXPECT_EQ(RunTarvekWith(dragAndLink), 0); }

TEST(MouseEditingGuiTest, TheDragAndLinkOnAVirtualXServer) {
    const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
    if (xvfb.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::getenv("TARVEK_MOUSE_SHOT")) GTEST_SKIP() << "the inner run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray program = xvfb.toLocal8Bit();
    QImage image = RunInnerShot(program.constData(), "MouseEditingGuiTest.ADragAndALinkDrawnWithTheMouse",
                                "TARVEK_MOUSE_SHOT", dir);
    ASSERT_FALSE(image.isNull());
    image.save(QString(TARVEK_SHOT_KEPT));
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 480);
    int dark = 0;
    for (int y = 80; y < image.height() / 2; ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            if (QColor(image.pixel(x, y)).lightness() < 60) ++dark;
    EXPECT_GT(dark, 100) << "the node boxes, their names and the link";
}

}  // namespace
