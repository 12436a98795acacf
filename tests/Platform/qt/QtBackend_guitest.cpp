// The Qt leaves offscreen: a document window's scroll bars report the user's actions and go
// back to where the core keeps them; the clipboard's text keeps its exact bytes both ways;
// fills and scrolls reach the window's surface; the double-click time is the desktop's; the
// toolbar and the menu bar, rebuilt or restated again and again, keep no old actions.
#include "Platform/Clipboard.h"
#include "Platform/Draw.h"
#include "Platform/Menu.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Toolbar.h"
#include "Platform/Window.h"
#include "Platform/qt/QtBackend.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolBar>

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

intptr_t quietProc(WindowId, Message&) { return 0; }

class QtBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static char name[] = "tarvek-test";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        startPlatform(makeQtBackend(argc, argv), argc, argv);
        registerWindowClass({"Quiet", quietProc, false, 0});
        frame = createWindow({WindowKind::TopLevel, "Quiet", "frame", {}, 0, {}, 0});
        client = createMdiClient(frame, {}, 10000, 3244);
        Placement place{Rect{0, 0, 300, 200}, true, true};
        child = createWindow({WindowKind::MdiChild, "Quiet", "doc", client, 1, {}, 0}, place);
        showWindow(frame, ShowState::Normal);
        showWindow(child, ShowState::Normal);
        QApplication::processEvents();
    }
    void TearDown() override {
        stopPlatform();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the widgets go too
    }
    QImage surface() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->isVisible()) return sub->widget()->grab().toImage();
        return QImage();
    }

    QScrollBar* bar(Qt::Orientation orientation) {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* b = qobject_cast<QScrollBar*>(w); b && b->orientation() == orientation && b->isVisible() &&
                                                         qobject_cast<QMdiSubWindow*>(b->parentWidget()->parentWidget()))
                return b;
        return nullptr;
    }
    // The scroll messages posted so far, as "code:thumb".
    std::string scrolls() {
        std::string s;
        Message m;
        while (peekQueue(m, child, Msg::Scrolled, Msg::Scrolled, true))
            s += std::to_string(int(m.as<ScrollP>().code)) + ":" + std::to_string(m.as<ScrollP>().thumb) + " ";
        return s;
    }
    WindowId frame, client, child;
};

TEST_F(QtBackendTest, ScrollBarActionsAreReportedAndTheBarReturnsToTheCoresPosition) {
    setScrollInfo(child, Bar::Vertical, {0, 999, 100, 200, true});
    QScrollBar* vertical = bar(Qt::Vertical);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->value(), 200);
    EXPECT_EQ(vertical->maximum(), 900);
    EXPECT_EQ(vertical->pageStep(), 100);
    for (auto action : {QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderSingleStepSub,
                        QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderSingleStepAdd}) {
        vertical->triggerAction(action);
        EXPECT_EQ(vertical->value(), 200) << "the core moves the bar, not Qt";
    }
    EXPECT_EQ(scrolls(), "3:0 0:0 2:0 1:0 ") << "page on, line back, page back, line on";
    vertical->setSliderDown(true);
    vertical->setSliderPosition(640);
    vertical->setSliderDown(false);
    EXPECT_EQ(scrolls(), "5:640 4:640 ") << "moving, then released where the thumb was let go";
    EXPECT_EQ(vertical->value(), 200);
    setScrollInfo(child, Bar::Vertical, {0, 999, 100, 640, true});
    EXPECT_EQ(vertical->value(), 640) << "until the core moves it";
    setScrollInfo(child, Bar::Vertical, {0, 50, 100, 0, true});
    EXPECT_FALSE(vertical->isEnabled()) << "nothing to scroll: shown disabled";
    EXPECT_TRUE(vertical->isVisible());
}

// A bar with nothing to scroll shows an empty track, where the style would draw a thumb
// filling it: a row across its middle is the track's, as it is beside a thumb at the end.
TEST_F(QtBackendTest, ABarWithNothingToScrollShowsNoThumb) {
    auto rowAcross = [](QScrollBar* b) {
        const QImage image = b->grab().toImage();
        std::vector<QRgb> row;
        for (int x = 0; x < image.width(); ++x) row.push_back(image.pixel(x, image.height() / 3));
        return row;
    };
    setScrollInfo(child, Bar::Vertical, {0, 999, 100, 900, true});
    QScrollBar* vertical = bar(Qt::Vertical);
    ASSERT_NE(vertical, nullptr);
    const std::vector<QRgb> track = rowAcross(vertical);
    setScrollInfo(child, Bar::Vertical, {0, 50, 100, 0, true});
    ASSERT_FALSE(vertical->isEnabled());
    EXPECT_EQ(rowAcross(vertical), track);
}

TEST_F(QtBackendTest, ClipboardTextKeepsItsExactBytes) {
    auto* data = new QMimeData;
    data->setData("text/plain", QByteArray("no terminator", 13)); // as another program may leave it
    QGuiApplication::clipboard()->setMimeData(data);
    std::string text;
    EXPECT_TRUE(clipboard::hasText());
    ASSERT_EQ(clipboard::getText(text), ClipStatus::Ok);
    EXPECT_EQ(text, "no terminator");
    data = new QMimeData;
    data->setData("text/plain", QByteArray("caf\xE9", 4));
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_EQ(clipboard::getText(text), ClipStatus::Ok);
    EXPECT_EQ(text, "caf\xC3\xA9") << "not UTF-8: read as Latin-1";
    ASSERT_EQ(clipboard::putText("a\r\nb"), ClipStatus::Ok);
    const QMimeData* put = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->data("text/plain;charset=utf-8"), QByteArray("a\r\nb"));
}

TEST_F(QtBackendTest, FillsAndScrollsReachTheWindowsSurface) {
    ContextId c = windowContext(child);
    setMapping(c, {MapMode::Anisotropic, {0, 0}, {0, 0}, {1, 1}, {2, 2}}); // zoom 2
    fill(c, {5, 5, 10, 10}, Color{255, 0, 0});
    QImage shot = surface();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(QColor(shot.pixel(12, 12)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(25, 25)), QColor(255, 255, 255));
    scrollContents(child, -4, 0, true);
    shot = surface();
    EXPECT_EQ(QColor(shot.pixel(8, 12)), QColor(255, 0, 0)) << "moved left with the contents";
    EXPECT_EQ(QColor(shot.pixel(18, 12)), QColor(255, 255, 255));
}

TEST_F(QtBackendTest, TheDoubleClickTimeIsTheDesktops) {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int old = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(321);
    EXPECT_EQ(doubleClickTime(), 321);
    hints->setMouseDoubleClickInterval(old);
    EXPECT_EQ(doubleClickTime(), old);
}

// Every edit that turns a button on or off restates the toolbar, and a new document's menus
// replace the bar's: a long session must not pile up the old actions and menus.
TEST_F(QtBackendTest, RestatedBarsKeepNoOldActions) {
    QMainWindow* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w)) main = m;
    ASSERT_NE(main, nullptr);
    // A turn of the pump frees what the rebuilt bars gave up.
    auto settled = [] {
        waitForInput(0);
        QApplication::processEvents();
    };
    auto objectsUnder = [](QObject* root) { return root->findChildren<QObject*>().size(); };

    ToolbarId toolbar = makeToolbar(frame, 1, false, false, false);
    std::vector<ToolButton> buttons(4);
    for (int32_t i = 0; i < 4; ++i) buttons[size_t(i)] = ToolButton{i, 100 + i, true, false, ToolStyle::Push, 0, ""};
    addButtons(toolbar, buttons);
    settled();
    QToolBar* bar = main->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    auto rebuild = [&] {
        deleteButtons(toolbar);
        addButtons(toolbar, buttons);
        settled();
    };
    rebuild();
    const qsizetype once = objectsUnder(bar);
    for (int round = 0; round < 20; ++round) {
        setButtonState(toolbar, 1, round % 2 == 0, false);
        settled();
    }
    EXPECT_LE(objectsUnder(bar), once);
    EXPECT_FALSE(bar->actions()[1]->isEnabled());
    for (int round = 0; round < 5; ++round) rebuild();
    EXPECT_LE(objectsUnder(bar), once);

    MenuId first = makeMenu(), second = makeMenu();
    for (MenuId menu : {first, second}) {
        MenuId popup = makeMenu();
        appendItem(popup, 10, "Item");
        appendPopup(menu, popup, "Menu");
        appendItem(menu, 11, "Direct");
    }
    setMenuBar(frame, first);
    settled();
    const qsizetype menus = objectsUnder(main->menuBar());
    for (int round = 0; round < 10; ++round) {
        setMenuBar(frame, round % 2 ? first : second);
        settled();
    }
    EXPECT_LE(objectsUnder(main->menuBar()), menus);
}

} // namespace
