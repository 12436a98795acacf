// The table editor on the Qt backend, in the program run in this process: offscreen, the
// cell edit field lies over its cell with the focus; on a virtual X server, a screenshot of the editor of asia's
// dyspnoea with its grids, titles and title band.
#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"
#include "Face/Display.h"
#include "Net_Edit/GridScreen.h"
#include "Net_Edit/ProbEditParts.h"
#include "Net_Edit/ProbEditWindow.h"
#include "ViewModel/ViewDialogs.h"
#include "ViewModel/ViewModel.h"
#include "Platform/Controls.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/qt/QtBackend.h"
#include "Bn/env/Environ.h"
#include "App/AppMain.h"
#include "App/Documents.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/WinDisplay.h"
#include "support/InnerShotRun.h"
#include "support/ProgramRun.h"
#include "support/qt/ProgramSteps.h"

#include <QApplication>
#include <QColor>
#include <QMainWindow>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace platform;

namespace {


// The program with asia open and a table editor on its dyspnoea, `act` run on it.
int runWithEditor(std::function<void(ProbEdit*)> act) {
    return RunTarvekWith([act] {
        bnet* net = ReadNetWithWindows_fc(TARVEK_NETS_DIR "/asia.dne");
        bnode* node = net ? FindNodeNamed_bn("dyspnoea", net) : nullptr;
        if (node) OpenProbEdit_vn(node);
        auto* ed = node ? static_cast<ProbEdit*>(FindViewDialog_vn(DialogViewOf_vn(node), node, PROBEDIT_TYPE)) : nullptr;
        EXPECT_NE(ed, nullptr);
        if (ed) {
            Settle();
            act(ed);
        }
        UserInteraction_pz(0, env_sy);  // nothing asked while the editor closes
        if (ed) CloseProbEdit_vn(ed, false);
    });
}

TEST(ProbEditWindowGuiTest, TheCellFieldLiesOverItsCellWithTheFocus) {
    int code = runWithEditor([](ProbEdit* ed) {
        ProbEditWindow_vn* w = WindowOfProbEdit_vn(ed);
        ASSERT_TRUE(StartCellEdit_vn(w, 1, 2));
        Settle();
        ASSERT_NE(w->celledit, nullptr);
        const WindowId field = static_cast<textedit_fc*>(w->celledit->object)->edit;
        const Rect at = frameOf(field);
        const rect cell = ValueGridOf_vn(w)->grid.CellRect(1, 2);
        EXPECT_GE(at.left, cell.left);
        EXPECT_LE(at.right, cell.right);
        EXPECT_LT(at.top, cell.bottom);
        EXPECT_GT(at.bottom, cell.top);
        EXPECT_EQ(focusWindow(), field);
        EXPECT_TRUE(FinishCellEdit_vn(w));
    });
    EXPECT_EQ(code, 0);
}

// Run on the virtual server by the test below, never on its own.
TEST(ProbEditWindowScreenshotGuiTest, InProcessEditorOfDyspnoea) {
    const char* out = std::getenv("TARVEK_PROBEDIT_SHOT");
    if (!out) GTEST_SKIP() << "run on a virtual X server by TheEditorOnScreen";
    const QString path = QString::fromLocal8Bit(out);
    int code = runWithEditor([path](ProbEdit*) {
        auto exposedFrame = []() -> QMainWindow* {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* frame = qobject_cast<QMainWindow*>(w);
                    frame && frame->isVisible() && frame->windowHandle() && frame->windowHandle()->isExposed())
                    return frame;
            return nullptr;
        };
        // The frame on the screen, and the program idle with its paints flushed.
        ASSERT_TRUE(SettleUntil([&] { return exposedFrame() != nullptr; })) << "the frame is not on the screen";
        Settle();
        QMainWindow* frame = exposedFrame();
        ASSERT_NE(frame, nullptr);
        QScreen* screen = frame->windowHandle()->screen();
        QPixmap shot = screen ? screen->grabWindow(frame->winId()) : frame->grab();
        shot.save(path, "PNG");
    });
    EXPECT_EQ(code, 0);
}

int coloursIn(const QImage& image, QRect area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST(ProbEditWindowScreenshotGuiTest, TheEditorOnScreen) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::getenv("TARVEK_PROBEDIT_SHOT")) GTEST_SKIP() << "the inner run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image = RunInnerShot(xvfb, "ProbEditWindowScreenshotGuiTest.InProcessEditorOfDyspnoea", "TARVEK_PROBEDIT_SHOT", dir);
    ASSERT_FALSE(image.isNull());
    image.save(QString(TARVEK_SHOT_KEPT));
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 480);
    // The editor opens near the client's upper left: items, texts, band and lines.
    EXPECT_GE(coloursIn(image, QRect(0, 60, 560, 420)), 6);
    int band = 0;
    for (int y = 60; y < 480 && y < image.height(); ++y)
        for (int x = 0; x < 560 && x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (c.red() == 255 && c.green() >= 249 && c.green() <= 252 && c.blue() >= 238 && c.blue() <= 241) ++band;
        }
    EXPECT_GT(band, 200) << "the title band";
}

}  // namespace
