// The program on a virtual X server: started on a net with TARVEK_SHOT it writes a
// screenshot of its frame, quits with 0, and names the net in its Messages text. And the
// program run in this process on the virtual server, with two document windows tiled
// under its toolbar, grabbed once it shows; and a Hugin net opened through File > Open's
// path, shown in its window where its file places the nodes.
#include "Face/Colors.h"
#include "Face/Display.h"
#include "ViewModel/ViewModel.h"
#include "Platform/Message.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/qt/QtBackend.h"
#include "App/AppMain.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Primitives.h"
#include "Win_Face/WinDisplay.h"
#include "support/WhenStarted.h"
#include "support/InnerShotRun.h"
#include "support/ProgramRun.h"
#include "support/qt/ProgramSteps.h"
#include "Basic/File.h"
#include "Basic/Strings.h"
#include "App/Documents.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QColor>
#include <QImage>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

int coloursIn(const QImage& image, QRect area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST(ScreenshotGuiTest, TheFrameWithItsMenuBarIsOnScreen) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = ShotOfRunOnScreen(xvfb, TARVEK_PROGRAM, {TARVEK_NETS_DIR "/asia.dne"}, "TARVEK_SHOT", dir);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 480);
    EXPECT_GE(coloursIn(image, QRect(0, 0, image.width(), 18)), 3) << "the menu bar's texts";
    QRect client(0, 40, image.width(), image.height() - 40);
    EXPECT_GE(coloursIn(image, client), 2) << "the client area is one flat colour";
    image.save(QString(TARVEK_SHOT_KEPT));
}

// Started with no net, the active window is the Messages window the start opened: the menu
// bar is that window's (seven titles), not the three of no document, so menus and toolbar
// speak of one window. The workspace beside and below it is one colour.
TEST(ScreenshotGuiTest, APlainStartShowsTheMessagesWindowsMenusOverAnEvenWorkspace) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = ShotOfRunOnScreen(xvfb, TARVEK_PROGRAM, {}, "TARVEK_SHOT", dir);
    ASSERT_FALSE(image.isNull());
    int rightmostText = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 96) rightmostText = std::max(rightmostText, x);
    EXPECT_GT(rightmostText, 250) << "the menu bar of no document";
    const int x = image.width() - 20;
    EXPECT_EQ(image.pixel(x, 120), image.pixel(x, image.height() - 20));
}

// The program on a copy of asia whose view shows belief bars: its net window holds the
// nodes' boxes (dark frames and texts) in several colours.
TEST(ScreenshotGuiTest, AsiaAsBeliefBarsInItsNetWindow) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile shared(TARVEK_NETS_DIR "/asia.dne");
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(shared.readAll());
    text.replace("bnet asia {", "bnet asia {\nvisual V1 {defdispform = BELIEFBARS; drawingbounds = (1200, 800);};");
    QString copy = dir.filePath("asia.dne");
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();
    const QImage image = ShotOfRunOnScreen(xvfb, TARVEK_PROGRAM, {copy}, "TARVEK_SHOT", dir);
    ASSERT_FALSE(image.isNull());
    image.save(QString(TARVEK_SHOT_KEPT).replace(".png", "-asia.png"));
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 480);
    // The net window opens at the client's upper left, below the toolbar.
    QRect window(0, 80, image.width() / 2, image.height() / 3);
    EXPECT_GE(coloursIn(image, window), 5) << "boxes, bars, columns and texts";
    int dark = 0;
    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left(); x <= window.right(); ++x)
            if (QColor(image.pixel(x, y)).lightness() < 60) ++dark;
    EXPECT_GT(dark, 500) << "frames, texts and links";
}

// Two document windows with a coloured block each, tiled by the frame's own command.
void openTwoWindowsAndTile(std::vector<window_fc*>& windows) {
    brush* colours[] = {RedColor_fc, BlueColor_fc};
    for (int i = 0; i < 2; ++i) {
        window_fc* w = nullptr;
        NewWindow_fc(&w, i == 0 ? "First Window" : "Second Window", nullptr, nullptr, 2000, 2000, 0, 0, true, true, 1.0);
        if (!w) continue;
        windows.push_back(w);
        SetDrawWindow_fc(w);
        rect block{20, 20, 120, 80};
        PaintRect_fc(&block, colours[i]);
    }
    platform::sendTo(hwndFrame__fc, platform::Message{{}, platform::Msg::Command,
                                                      platform::CommandP{910, 0, {}, platform::Source::Menu}, 0, {}});
}

// Run on the virtual server by the test below, never on its own.
TEST(ScreenshotGuiTest, InProcessFrameWithTwoTiledWindows) {
    const char* out = std::getenv("TARVEK_FRAME_SHOT");
    if (!out) GTEST_SKIP() << "run on a virtual X server by TheFrameWithItsToolbarAndTwoTiledWindows";
    static char name[] = "Tarvek";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    platform::startPlatform(platform::makeQtBackend(argc, argv), argc, argv);
    WinDisplay_fc display;
    SetDisplay_fc(&display);
    RegisterViewModel_vn();
    std::vector<window_fc*> windows;
    QString path = QString::fromLocal8Bit(out);
    WhenProgramStarted([&windows] { openTwoWindowsAndTile(windows); });
    // Grabbed once the frame has been on the screen a while (a loaded machine is slow to
    // show it), then the windows go and the program quits.
    int exposedTicks = 0, ticks = 0;
    QTimer grab;
    QObject::connect(&grab, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* frame = qobject_cast<QMainWindow*>(w);
            if (!frame || !frame->isVisible() || !frame->windowHandle() || !frame->windowHandle()->isExposed()) continue;
            if (++exposedTicks < 8 && ticks < 150) return;
            QScreen* screen = frame->windowHandle()->screen();
            QPixmap shot = screen ? screen->grabWindow(frame->winId()) : frame->grab();
            shot.save(path, "PNG");
            break;
        }
        if (exposedTicks < 8 && ticks < 150) return;
        grab.stop();
        for (window_fc* w : windows) DisposeWindow_fc(w);
        platform::requestQuit(0);
    });
    grab.start(200);
    EXPECT_EQ(TarvekMain(), 0);
    EXPECT_EQ(windows.size(), 2u);
    SetDisplay_fc(nullptr);
    platform::stopPlatform();
}

TEST(ScreenshotGuiTest, TheFrameWithItsToolbarAndTwoTiledWindows) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::getenv("TARVEK_FRAME_SHOT")) GTEST_SKIP() << "the inner run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image = RunInnerShot(xvfb, "ScreenshotGuiTest.InProcessFrameWithTwoTiledWindows", "TARVEK_FRAME_SHOT", dir);
    ASSERT_FALSE(image.isNull());
    image.save(QString(TARVEK_SHOT_KEPT).replace(".png", "-tiled.png"));
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 480);
    EXPECT_GE(coloursIn(image, QRect(0, 24, image.width(), 24)), 3) << "the toolbar's images";
    QRect client(0, 60, image.width(), image.height() - 60);
    QRect left(client.left(), client.top(), client.width() / 2, client.height());
    QRect right(client.left() + client.width() / 2, client.top(), client.width() / 2, client.height());
    auto has = [&](QRect area, QColor colour) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(image.pixel(x, y)) == colour) return true;
        return false;
    };
    EXPECT_TRUE(has(left, QColor(255, 0, 0)) || has(right, QColor(255, 0, 0))) << "the first window's block";
    EXPECT_TRUE(has(left, QColor(0, 0, 255)) || has(right, QColor(0, 0, 255))) << "the second window's block";
    EXPECT_NE(has(left, QColor(255, 0, 0)), has(right, QColor(255, 0, 0))) << "side by side, not overlapping";
}

// Run on the virtual server by the test below, never on its own: the Hugin file opened as
// File > Open opens it, shown a while, grabbed.
TEST(ScreenshotGuiTest, InProcessAHuginNetOpened) {
    const char* out = std::getenv("TARVEK_HUGIN_SHOT");
    const char* file = std::getenv("TARVEK_HUGIN_NET");
    if (!out || !file) GTEST_SKIP() << "run on a virtual X server by AHuginNetOpensInAWindowWhereItsFilePlacesTheNodes";
    int code = RunTarvekWith([&] {
        filespec* fs = newfilespec_ut(newstr_ut(file), env_sy);
        EXPECT_EQ(OpenDocumentFile_fc(fs, 1), 0);
        freefilespec_ut(fs);
        // On the screen and the program idle: a loaded machine is slow to show it.
        auto exposed = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* frame = qobject_cast<QMainWindow*>(w);
                    frame && frame->isVisible() && frame->windowHandle() && frame->windowHandle()->isExposed())
                    return true;
            return false;
        };
        EXPECT_TRUE(SettleUntil(exposed)) << "the frame is not on the screen";
        Settle();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* frame = qobject_cast<QMainWindow*>(w);
            if (!frame || !frame->isVisible() || !frame->windowHandle()) continue;
            QScreen* screen = frame->windowHandle()->screen();
            (screen ? screen->grabWindow(frame->winId()) : frame->grab()).save(QString::fromLocal8Bit(out), "PNG");
        }
    });
    EXPECT_EQ(code, 0);
}

TEST(ScreenshotGuiTest, AHuginNetOpensInAWindowWhereItsFilePlacesTheNodes) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::getenv("TARVEK_HUGIN_SHOT")) GTEST_SKIP() << "the inner run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three nodes in a row across the window, the middle one lower: a V of two links.
    const QString net = dir.filePath("vee.net");
    QFile hugin(net);
    ASSERT_TRUE(hugin.open(QIODevice::WriteOnly));
    hugin.write("net { node_size = (80 40); }\n"
                "node Left { label = \"Left\"; position = (0 200); states = (\"yes\" \"no\"); }\n"
                "node Middle { label = \"Middle\"; position = (200 0); states = (\"yes\" \"no\"); }\n"
                "node Right { label = \"Right\"; position = (400 200); states = (\"yes\" \"no\"); }\n"
                "potential (Middle | Left Right) { data = (((0.9 0.1) (0.5 0.5)) ((0.5 0.5) (0.1 0.9))); }\n");
    hugin.close();
    qputenv("TARVEK_HUGIN_NET", net.toLocal8Bit());
    QImage image = RunInnerShot(xvfb, "ScreenshotGuiTest.InProcessAHuginNetOpened", "TARVEK_HUGIN_SHOT", dir);
    qunsetenv("TARVEK_HUGIN_NET");
    ASSERT_FALSE(image.isNull());
    image.save(QString(TARVEK_SHOT_KEPT).replace(".png", "-hugin.png"));
    // The net window, below the toolbar and over the Messages window, holds the nodes'
    // frames, texts and links.
    int dark = 0;
    for (int y = 100; y < 420; ++y)
        for (int x = 30; x < 500; ++x)
            if (QColor(image.pixel(x, y)).lightness() < 80) ++dark;
    EXPECT_GT(dark, 300);
}

} // namespace
