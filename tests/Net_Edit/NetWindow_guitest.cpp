// A net window on the Qt backend (offscreen), in the program run in this process: the
// shared asia opened and painted with every node, marks and drag outlines drawn twice give
// back every byte, zooming changes the drawn size, and a finding entered through the
// programming interface changes pixels inside the affected bars and none outside the rows.
// On the virtual X server, the program shows alarm (a copy saved with its laid-out places)
// as belief bars, and asia twice, before and after a finding.
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/io/NetFiles.h"
#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"
#include "Face/Colors.h"
#include "Face/Display.h"
#include "Net_Edit/NetDraw.h"
#include "Net_Edit/NetWindow.h"
#include "ViewModel/BeliefDrawers.h"
#include "ViewModel/CompileView.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewModel.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/qt/QtBackend.h"
#include "Platform/qt/QtSurface.h"
#include "Bn/env/Environ.h"
#include "App/AppMain.h"
#include "App/Documents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/WinDisplay.h"
#include "support/InnerShotRun.h"
#include "support/ProgramRun.h"
#include "support/qt/ProgramSteps.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Lets the program pump until the window's paints are done.
void settle() { Settle(); }

// The frame on the screen, and the program idle with its paints flushed.
bool shownOnScreen() {
    auto exposed = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* frame = qobject_cast<QMainWindow*>(w);
                frame && frame->isVisible() && frame->windowHandle() && frame->windowHandle()->isExposed())
                return true;
        return false;
    };
    if (!SettleUntil(exposed)) return false;
    Settle();
    return true;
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


TEST(NetWindowGuiTest, AsiaDrawsItsNodesAndXorGivesBackEveryByte) {
    int code = RunTarvekWith([] {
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

// The title is redrawn with the rows: a finding changes the node's fill.
TEST(NetWindowGuiTest, AFindingRedrawsOnlyTheTitlesAndRowsOfTheBars) {
    int code = RunTarvekWith([] {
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
        // Compiling spreads asia to make room for its bars, some of them below the window's
        // first paint: the surface grows as their rows are drawn, so the two pictures are
        // compared where both have pixels.
        const QRect shared = before.rect().intersected(after.rect());
        int changedInRows = 0, changedElsewhere = 0;
        for (int y = 0; y < shared.height(); ++y)
            for (int x = 0; x < shared.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y)) continue;
                bool inrows = false;
                for (int32_t i = 0; i < view->nodes.count && !inrows; ++i) {
                    const vnode* vnd = view->nodes.items[i];
                    const auto* bars = dynamic_cast<const BeliefBarsPart*>(vnd->parts.count ? vnd->parts.items[0] : nullptr);
                    if (!bars) continue;
                    const int32_t top = vnd->bounds.top;
                    inrows = x >= vnd->bounds.left && x < vnd->bounds.right && y >= top &&
                             y < top + bars->titleheight + bars->rowsheight + bars->valueheight;
                }
                ++(inrows ? changedInRows : changedElsewhere);
            }
        EXPECT_GT(changedInRows, 0);
        EXPECT_EQ(changedElsewhere, 0);
        // The finding's node took its new fill across the whole title.
        const vnode* smoking = VNodeInView_vn(FindNodeNamed_bn("smoking", net), view);
        const QPoint titleend(smoking->bounds.right - 3, smoking->bounds.top + 3);
        EXPECT_NE(before.pixel(titleend), after.pixel(titleend));
    });
    EXPECT_EQ(code, 0);
}

int coloursIn(const QImage& image, QRect area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

int darkIn(const QImage& image, QRect area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(image.pixel(x, y)).lightness() < 60) ++dark;
    return dark;
}

// The shared net read with the windows' layout (its question answered by default), shown as
// belief bars and saved with its places under `path`.
void saveLaidOutCopy(const char* shared, const QString& path) {
    int code = RunTarvekWith([shared, path] {
        env_sy->HasUserInteraction = 0;  // the layout's question takes its default
        bnet* net = ReadNetWithWindows_fc(shared);
        ASSERT_NE(net, nullptr);
        vnet* view = net->visnet->items[0];
        view->SetDefDispForm(BELIEFBARS_NODEDISP);
        view->filehasvis = true;  // written as if the user had placed the nodes
        filespec* file = newfilespec_ut(newstr_ut(path.toLocal8Bit().constData()), env_sy);
        WriteNetFile_bn(net, file);
        freefilespec_ut(file);
    });
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(QFile::exists(path));
}

TEST(NetWindowGuiTest, AlarmSavedWithItsPlacesShowsItsBeliefBars) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::getenv("TARVEK_ASIA_SHOTS")) GTEST_SKIP() << "the inner run of the asia shots";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath("alarm.dne");
    saveLaidOutCopy(TARVEK_NETS_DIR "/alarm.dne", copy);
    QFile saved(copy);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(saved.readAll().contains("center = ")) << "the copy keeps the places of its layout";
    const QImage image = ShotOfRunOnScreen(xvfb, TARVEK_PROGRAM, {copy}, "TARVEK_SHOT", dir);
    ASSERT_FALSE(image.isNull());
    image.save(QString(TARVEK_SHOT_KEPT).replace(".png", "-alarm.png"));
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 480);
    const QRect window(0, 80, image.width() / 2, image.height() / 3);
    EXPECT_GE(coloursIn(image, window), 5) << "boxes, bars, columns and texts";
    EXPECT_GT(darkIn(image, window), 500) << "frames, texts and links";
}

// Run on the virtual X server by the test below, never on its own: the asia copy shown, shot,
// a finding entered through the programming interface, shot again.
TEST(NetWindowGuiTest, InProcessAsiaBeforeAndAfterAFinding) {
    const char* out = std::getenv("TARVEK_ASIA_SHOTS");
    const char* copy = std::getenv("TARVEK_ASIA_COPY");
    if (!out || !copy) GTEST_SKIP() << "run on a virtual X server by AFindingShowsInTheShotsOfAsiasBars";
    const QString first = QString::fromLocal8Bit(out), second = QString(first).replace(".png", "-after.png");
    auto grab = [] (const QString& path) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* frame = qobject_cast<QMainWindow*>(w);
            if (!frame || !frame->isVisible() || !frame->windowHandle()) continue;
            QScreen* screen = frame->windowHandle()->screen();
            QPixmap shot = screen ? screen->grabWindow(frame->winId()) : frame->grab();
            shot.save(path, "PNG");
        }
    };
    // On the screen first: a loaded machine is slow to put the frame there.
    auto show = [] { EXPECT_TRUE(shownOnScreen()) << "the frame is not on the screen"; };
    int code = RunTarvekWith(
        [&] {
            bnet* net = ReadNetWithWindows_fc(copy);
            ASSERT_NE(net, nullptr);
            vnet* view = net->visnet->items[0];
            ASSERT_EQ(CompileNetView_vn(view, false), nullptr);
            show();
            grab(first);
            EnterFinding_bn(FindNodeNamed_bn("smoking", view->rlnet), 0);
            show();
            grab(second);
        });
    EXPECT_EQ(code, 0);
}

TEST(NetWindowGuiTest, AFindingShowsInTheShotsOfAsiasBars) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::getenv("TARVEK_ASIA_SHOTS")) GTEST_SKIP() << "the inner run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath("asia.dne");
    saveLaidOutCopy(TARVEK_NETS_DIR "/asia.dne", copy);
    qputenv("TARVEK_ASIA_COPY", copy.toLocal8Bit());
    const QImage before = RunInnerShot(xvfb, "NetWindowGuiTest.InProcessAsiaBeforeAndAfterAFinding", "TARVEK_ASIA_SHOTS", dir);
    qunsetenv("TARVEK_ASIA_COPY");
    const QImage after(dir.filePath("shot-after.png"));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull()) << "no second shot";
    before.save(QString(TARVEK_SHOT_KEPT).replace(".png", "-asia-before.png"));
    after.save(QString(TARVEK_SHOT_KEPT).replace(".png", "-asia-after.png"));
    ASSERT_EQ(before.size(), after.size());
    EXPECT_GE(before.width(), 640);
    EXPECT_GE(before.height(), 480);
    // The finding changes the bars, inside the net window (below the toolbar), and nothing
    // of the frame's menu bar or toolbar.
    QRect changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    EXPECT_FALSE(changed.isEmpty()) << "the shots are the same";
    EXPECT_GE(changed.top(), 60) << "changes above the net window";
}

} // namespace
