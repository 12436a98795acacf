// Dialogs on the Qt backend. Offscreen: template 440 made as a modeless dialog of widgets,
// with Tab moving through its controls in order, Enter giving its default button, Esc its
// close, and typing reaching its edit through the key filter of the pump. On a virtual X
// server: the program with a face-drawn dialog of buttons, a text edit and a popup, grabbed
// from the screen.
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/Display.h"
#include "Face/FaceStart.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/qt/QtBackend.h"
#include "App/AppMain.h"
#include "Win_Face/DialogControls.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Popups.h"
#include "Win_Face/ProgramResources.h"
#include "Win_Face/WinDisplay.h"
#include "support/qt/PumpRounds.h"
#include "support/InnerShotRun.h"
#include "support/qt/ScreenWaits.h"
#include "support/WhenStarted.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace platform;

namespace {

std::vector<std::pair<int32_t, int32_t>> seen; // event kind, control id

int32_t keepEvent(event_fc* ev) {
    if (ev->kind > 0) seen.push_back({ev->kind, ev->controlid});
    return 1;
}


void press(int qtKey, const QString& text = {}) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
    PumpRounds();
}

class DialogsGuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static char name[] = "Tarvek";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        startPlatform(makeQtBackend(argc, argv), argc, argv);
        SetDisplay_fc(&display);
        initmemory_ut(true);
        ASSERT_TRUE(UseProgramResources_fc());
        ResetFaceState_fc();
        InitGraphics_fc(true);
        InitWindows_fc(true, 1);
        InitWindows_fc(true, 2);
        InitWinGraphics_fc(true);
        SetDialogHooks_fc(keepEvent, nullptr);
        InitDialogs_fc(true, 0);
        InitDialogs_fc(true, 2);
        seen.clear();
        // The template dialogs belong to the frame, as in the program: keys must still be theirs.
        registerWindowClass({"TestFrame", [](WindowId, Message&) -> intptr_t { return 0; }, false, 0});
        hwndFrame__fc = createWindow({WindowKind::TopLevel, "TestFrame", "Tarvek", {}, 0, {}, 0});
        showWindow(hwndFrame__fc, ShowState::Normal);
    }
    void TearDown() override {
        destroyWindow(hwndFrame__fc);
        hwndFrame__fc = {};
        InitDialogs_fc(false, 2);
        InitWinGraphics_fc(false);
        InitWindows_fc(false, 2);
        InitGraphics_fc(false);
        SetDialogHooks_fc(nullptr, nullptr);
        SetDisplay_fc(nullptr);
        initmemory_ut(false);
        stopPlatform();
    }
    WinDisplay_fc display;
};

TEST_F(DialogsGuiTest, TabEnterAndEscInATemplateDialog) {
    dialog_fc* d = nullptr;
    NewDialog_fc(&d, 440, nullptr, "Node", nullptr, true, nullptr, false);
    ASSERT_NE(d, nullptr);
    MakeOSPopupItem_fc(d, 540, 0, "Nature\nDecision", 1);
    MakeOSPopupItem_fc(d, 541, 0, "Discrete\nContinuous", 1);
    ShowDialog_fc(d);
    PumpRounds();
    ASSERT_EQ(ActiveDialog_fc, d) << "the dialog shown is the active one";
    // Its popups are drawn by the face on the dialog's surface, under their controls.
    QDialog* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) shown = dialog;
    ASSERT_NE(shown, nullptr);
    QImage picture = shown->grab().toImage();
    picture.save(QString(TARVEK_SHOT_KEPT).replace(".png", "-template.png"));
    Rect box = frameOf(item(d->hwnd, 540));
    QSet<QRgb> colours;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) colours.insert(picture.pixel(x, y));
    EXPECT_GE(colours.size(), 3) << "the popup's box, text and arrow";
    SetOSItemCaret_fc(530, 0, d);
    PumpRounds();

    // Typing reaches the edit through its widget, and its change reaches the dialog's owner.
    press(Qt::Key_A, "a");
    char* text = GetOSItemText_fc(530, d);
    EXPECT_STREQ(text, "a");
    freemem_ut(text);
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::pair<int32_t, int32_t>{KEY_DOWN_fc, 530}), seen.end());

    // Tab goes through the items in the template's order, and round again.
    std::vector<int32_t> order;
    for (int i = 0; i < 19; ++i) {
        press(Qt::Key_Tab);
        order.push_back(idOf(focusWindow()));
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        Rect f = frameOf(focusWindow());
        EXPECT_EQ(focused->geometry(), QRect(f.left, f.top, f.width(), f.height())) << "Qt's focus is ours";
    }
    EXPECT_EQ(order, (std::vector<int32_t>{540, 541, 531, 590, 591, 521, 520, 533, 534, 542, 543, 532, 510, 512, 513,
                                            511, 514, 515, 530}));

    seen.clear();
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{MOUSE_DOWN_fc, 510}, {CLOSE_WINDOW_fc, 0}}));
    DisposeDialog_fc(d);
    EXPECT_EQ(ActiveDialog_fc, nullptr);
}

int coloursIn(const QImage& image, QRect area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// What the owner of a face-drawn dialog does when it is to be painted: its items drawn.
void paintItems(dialog_fc* dialog) {
    if (!dialog) return;
    SetDrawWindow_fc(dialog);
    rect everything{0, 0, 8191, 8191};
    RedrawDialogItems_fc(dialog, &everything);
}

dialog_fc* openFaceDrawnDialog() {
    dialog_fc* d = nullptr;
    rect frame{30, 30, 430, 270};
    NewDialog_fc(&d, 0, nullptr, "Face-drawn dialog", nullptr, false, &frame, true);
    if (!d) return nullptr;
    rect edit{20, 20, 220, 42}, popup{90, 60, 240, 80}, ok{40, 150, 120, 176}, cancel{160, 150, 240, 176};
    MakeTextEditItem_fc(d, "a text edit", nullptr, &edit, nullptr, true);
    MakePopupItem_fc(d, "Kind:", "Nature\nDecision\nUtility", 2, &popup, true, nullptr);
    MakeButtonItem_fc(d, "OK", &ok, true);
    MakeButtonItem_fc(d, "Cancel", &cancel, true);
    ShowDialog_fc(d);
    return d;
}

// Run on the virtual server by the test below, never on its own.
TEST(DialogsScreenshotGuiTest, InProcessFaceDrawnDialog) {
    const char* out = std::getenv("TARVEK_DIALOG_SHOT");
    if (!out) GTEST_SKIP() << "run on a virtual X server by AFaceDrawnDialogOnScreen";
    static char name[] = "Tarvek";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    startPlatform(makeQtBackend(argc, argv), argc, argv);
    WinDisplay_fc display;
    SetDisplay_fc(&display);
    dialog_fc* dialog = nullptr;
    QString path = QString::fromLocal8Bit(out);
    // Shot once the frame and the dialog over it are on the screen and the toolkit idle
    // (their surfaces flushed), or given up after a generous limit, leaving no picture.
    QDeadlineTimer limit(60000);
    QTimer grab;
    // Opened, and disposed of, only once the program has started: a dialog disposed of while
    // the start makes its windows would be the active child the start then tells it is.
    WhenProgramStarted([&dialog, &grab] {
        dialog = openFaceDrawnDialog();
        grab.start(20);
    });
    QObject::connect(&grab, &QTimer::timeout, [&] {
        paintItems(dialog);
        QMainWindow* shown = nullptr;
        bool allExposed = dialog != nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            const bool exposed = w->windowHandle() && w->windowHandle()->isExposed();
            allExposed = allExposed && exposed;
            if (auto* frame = qobject_cast<QMainWindow*>(w); frame && exposed) shown = frame;
        }
        if (!allExposed) shown = nullptr;
        if (!shown && !limit.hasExpired()) return;
        grab.stop();
        if (shown) {
            QtSettle();
            QScreen* screen = shown->windowHandle()->screen();
            QPixmap shot = screen ? screen->grabWindow(shown->winId()) : shown->grab();
            shot.save(path, "PNG");
        }
        DisposeDialog_fc(dialog);
        requestQuit(0);
    });
    EXPECT_EQ(TarvekMain(), 0);
    EXPECT_NE(dialog, nullptr);
    SetDisplay_fc(nullptr);
    stopPlatform();
}

TEST(DialogsScreenshotGuiTest, AFaceDrawnDialogOnScreen) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::getenv("TARVEK_DIALOG_SHOT")) GTEST_SKIP() << "the inner run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image = RunInnerShot(xvfb, "DialogsScreenshotGuiTest.InProcessFaceDrawnDialog", "TARVEK_DIALOG_SHOT", dir);
    ASSERT_FALSE(image.isNull());
    image.save(QString(TARVEK_SHOT_KEPT));
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 480);
    // Inside the dialog: dark button frames and text on white, the popup's grey box.
    QRect inside(60, 120, 380, 200);
    EXPECT_GE(coloursIn(image, inside), 4) << "the dialog's items";
    bool black = false;
    for (int y = inside.top(); y <= inside.bottom() && !black; ++y)
        for (int x = inside.left(); x <= inside.right() && !black; ++x) black = QColor(image.pixel(x, y)).value() < 60;
    EXPECT_TRUE(black) << "the buttons' frames";
}

} // namespace
