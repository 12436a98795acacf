// A desktop session as a person works through it, played in the program on the Qt backend:
// menu choices trigger the menu bar's actions, mouse gestures and keys are toolkit events
// posted to the windows, boxes and file dialogs are answered as they come up, and the
// program's own queue runs meanwhile. Each step checks what the user relies on next:
// activation coming back after a dialog, the window menu's entries, keys in a dialog's
// field, what a resize uncovers, a layout stopped by the user, a state's rename undone, a
// changed net asked about on close, a damaged file's reports. Run again on a virtual X
// server, the same session writes a screenshot per step.

#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/File.h"
#include "Basic/Strings.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/io/NetWrite.h"
#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"
#include "Face/CommandNumbers.h"
#include "Net_Edit/GridScreen.h"
#include "Net_Edit/NetWindow.h"
#include "Net_Edit/ProbEditParts.h"
#include "Net_Edit/ProbEditWindow.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/qt/QtSurface.h"
#include "App/Documents.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceMenus.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Popups.h"
#include "Win_Face/TextEditors.h"
#include "support/EditingScript.h"
#include "support/InnerShotRun.h"
#include "support/NetText.h"
#include "support/ProgramRun.h"
#include "support/qt/BoxAnswers.h"
#include "support/qt/FileDialogAnswers.h"
#include "support/qt/MousePlayer.h"
#include "support/qt/ProgramSteps.h"
#include "support/qt/ScreenWaits.h"
#include "support/qt/SurfacePixels.h"
#include "support/qt/WindowSystemInput.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QToolBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using editingscript::ActiveView;
using editingscript::NodeNo;

enum : int32_t {
    OPEN = 210, CLOSE = 230, UNDO = 300, FIND = 380, GO_BACK = 360, ALIGN_ROW = 420, COMPILE = 650,
    LAYOUT = 450, STATE_NAME_ITEM = 590, ADD_LINK = 1420, MESSAGES = 930, CLOSE_ALL = 900, EDIT_TABLE = 3110,
    GRID_SPACING = 404, COMPILE_OPTIMIZED = 652, CASCADE = 912, FIRST_LISTED = 10000, ZOOM_TO = 960,
    KIND_POPUP = 540, DISCRETE_POPUP = 541, STATE_POPUP = 591
};

QMainWindow* frameWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(w); frame && frame->isVisible()) return frame;
    return nullptr;
}

QWidget* canvasOf(const window_fc* win) {
    platform::qt::Surface* surface = win ? platform::qt::surfaceOf(win->hwnd) : nullptr;
    return surface ? surface->widget() : nullptr;
}

QMdiSubWindow* subWindowOf(const window_fc* win) {
    for (QWidget* w = canvasOf(win); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return nullptr;
}

// Runs the program's queue until `done` holds; false when it never did within the limit,
// which is generous: the test also runs on a loaded two-core machine.
// Waiting messages go through the main loop's own step, so keys reach the accelerators and
// dialog keys as they do in the program.
bool SettleUntil(const std::function<bool()>& done, int64_t limit = 60000) {
    const int64_t until = platform::tickCount() + limit;
    while (!done()) {
        if (platform::tickCount() >= until) return false;
        platform::Message waiting;
        if (platform::peekQueue(waiting, {}, platform::Msg::Created, platform::Msg::Call, false))
            PumpMessage_fc();
        else if (!platform::pumpOne(platform::tickCount()))
            platform::waitForInput(20);
    }
    return true;
}

// Runs the program until it is idle: nothing waits in its queue, no window waits for its
// paint, and a few rounds of the toolkit's own events bring nothing new. False when that
// did not come within the limit.
bool SettleIdle(int64_t limit = 60000) {
    const int64_t until = platform::tickCount() + limit;
    for (int quiet = 0; quiet < 3;) {
        if (platform::tickCount() >= until) return false;
        platform::Message waiting;
        if (platform::peekQueue(waiting, {}, platform::Msg::Created, platform::Msg::Call, false))
            PumpMessage_fc(), quiet = 0;
        else if (platform::pumpOne(platform::tickCount()))
            quiet = 0;
        else
            platform::waitForInput(10), ++quiet;
    }
    return true;
}

// The menu bar's action for a command, after the menus were brought up to date as opening
// them does.
QAction* menuAction(int32_t command) {
    QMainWindow* frame = frameWindow();
    if (!frame) return nullptr;
    for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
    for (QAction* action : frame->menuBar()->findChildren<QAction*>())
        if (action->data().isValid() && action->data().toInt() == command && !action->menu()) return action;
    return nullptr;
}

bool menuEnabled(int32_t command) {
    QAction* action = menuAction(command);
    return action && action->isEnabled();
}

void choose(int32_t command) {
    QAction* action = menuAction(command);
    ASSERT_NE(action, nullptr) << "no menu item " << command;
    EXPECT_TRUE(action->isEnabled()) << "menu item " << command << " is disabled";
    action->trigger();
    SettleIdle();
}

// Runs `answer` on the first widget `find` gives, polling every 20 ms; once unless `again`.
void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> answer, bool again = false) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, find, answer, again] {
        QWidget* w = find();
        if (!w) return;
        if (!again) poll->stop(), poll->deleteLater();
        answer(w);
    });
    poll->start(20);
}

void openNet(const std::filesystem::path& file) {
    whenShown([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
              [path = QString::fromStdString(file.string())](QWidget* w) {
                  chooseFile(static_cast<QFileDialog*>(w), path);
              });
    choose(OPEN);
}

// ---- Keys and the mouse, as the toolkit posts them ----

// A key typed, with Ctrl pressed before it and let go after it when `mods` holds Ctrl, as
// a keyboard sends them.
void postKey(QWidget* to, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    static quint64 stamp = 0;
    auto post = [to](QEvent::Type type, int k, Qt::KeyboardModifiers m, const QString& t) {
        auto* event = new QKeyEvent(type, k, m, t);
        event->setTimestamp(++stamp);
        QCoreApplication::postEvent(to, event);
    };
    const bool ctrl = mods & Qt::ControlModifier;
    if (ctrl) post(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, {});
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) post(type, key, mods, text);
    if (ctrl) post(QEvent::KeyRelease, Qt::Key_Control, mods & ~Qt::ControlModifier, {});
    SettleIdle();
}

// A key as the user holds it: the press posted alone, its release left for later.
void postKeyEvent(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers mods) {
    static quint64 stamp = 1u << 30;
    auto* event = new QKeyEvent(type, key, mods);
    event->setTimestamp(++stamp);
    QCoreApplication::postEvent(to, event);
}

void playMouse(MousePlayer& player) {
    player.play();
    EXPECT_TRUE(SettleUntil([&] { return player.done(); })) << "the gesture did not end";
    SettleIdle();
}

platform::Point clientPoint(vnet* view, coord at) {
    platform::Point p{at.x, at.y};
    if (view->Window && view->Window->grc) p = platform::toDevice(view->Window->grc->hdc, p);
    return p;
}

// Each click and double click first waits out the double-click time, so that the program
// never takes its first press for the second of a double click with the gesture before.
void awaitSeparateClick() { Settle(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); }

void click(vnet* view, coord at) {
    awaitSeparateClick();
    MousePlayer player(canvasOf(view->Window));
    const platform::Point p = clientPoint(view, at);
    player.press({p.x, p.y});
    player.release({p.x, p.y});
    playMouse(player);
}

void doubleClick(vnet* view, coord at) {
    awaitSeparateClick();
    MousePlayer player(canvasOf(view->Window));
    const platform::Point p = clientPoint(view, at);
    player.doubleClick({p.x, p.y});
    playMouse(player);
}

void drag(vnet* view, coord from, coord to) {
    MousePlayer player(canvasOf(view->Window));
    const platform::Point a = clientPoint(view, from), b = clientPoint(view, to);
    player.press({a.x, a.y});
    for (int k = 1; k <= 4; ++k) player.move({a.x + (b.x - a.x) * k / 4, a.y + (b.y - a.y) * k / 4}, true);
    player.release({b.x, b.y});
    playMouse(player);
}

// A point over the right half of a state's row in a node drawn as belief bars (a press
// there enters that state), found by asking the node where its rows are.
std::optional<coord> barPoint(vnode* vnd, int32_t state) {
    for (int32_t dy = -60; dy <= 60; ++dy)
        for (int32_t dx = 0; dx <= 60; dx += 4) {
            bool meter = false, lefthalf = false;
            const coord at{vnd->center.x + dx, vnd->center.y + dy};
            if (vnd->StateAt(at.x, at.y, &meter, &lefthalf) == state && !lefthalf && !meter) return at;
        }
    // The rows of a box grown by compiling may lie left of its middle: the box searched whole.
    for (int32_t y = vnd->bounds.top; y < vnd->bounds.bottom; ++y)
        for (int32_t x = vnd->bounds.left; x < vnd->bounds.right; ++x) {
            bool meter = false, lefthalf = false;
            if (vnd->StateAt(x, y, &meter, &lefthalf) == state && !lefthalf && !meter) return coord{x, y};
        }
    return std::nullopt;
}

// ---- Screenshots ----

// With TARVEK_SESSION_SHOTS naming a file, each step's screen goes beside it under the
// step's name, and the first also to that file.
class Shots {
  public:
    Shots() : first_(std::getenv("TARVEK_SESSION_SHOTS") ? std::getenv("TARVEK_SESSION_SHOTS") : "") {}
    void take(const char* name) {
        if (first_.isEmpty()) return;
        SettleIdle();
        takeAsShown(name);
    }

    // The screen as it stands, for a step taken inside the program's own loop (a command
    // polling for a halt), where pumping its queue again would run commands within it.
    void takeAsShown(const char* name) {
        if (first_.isEmpty()) return;
        QMainWindow* frame = frameWindow();
        ASSERT_TRUE(frame && frame->windowHandle() && frame->windowHandle()->isExposed());
        const QPixmap shot = frame->windowHandle()->screen()->grabWindow(0);
        EXPECT_TRUE(shot.save(QFileInfo(first_).absolutePath() + "/" + name + ".png", "PNG")) << name;
        if (!taken_++) shot.save(first_, "PNG");
    }

    // The screen with the modal window that has just shown: it is seen as soon as it shows,
    // before the window system has it drawn, so the screen waits for that. Only the toolkit's
    // own events are taken meanwhile, for the program's would run within the modal's loop.
    void takeWithModal(const char* name) {
        if (first_.isEmpty()) return;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            auto exposed = [modal] { return modal->windowHandle() && modal->windowHandle()->isExposed(); };
            // The limit only keeps a window system that never draws it from hanging the test.
            const int64_t until = platform::tickCount() + 60000;
            while (!exposed() && platform::tickCount() < until) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_TRUE(exposed()) << name << ": the modal window was never drawn";
            modal->repaint();
        }
        if (QMainWindow* frame = frameWindow()) frame->repaint();
        takeAsShown(name);
    }

  private:
    QString first_;
    int taken_ = 0;
};

// Runs the tests `filter` names again, in a program of their own on a virtual X server, with
// TARVEK_SESSION_SHOTS set, and gives each shot of `names` to `check`, kept beside this test's
// shot for a person to look at. Skipped without the server, and within that inner run.
void CheckShotsOfAnInnerRun(const char* filter, std::initializer_list<const char*> names,
                            const std::function<void(const QImage&)>& check = [](const QImage&) {}) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::getenv("TARVEK_SESSION_SHOTS")) GTEST_SKIP() << "the inner run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RunInnerShot(xvfb, filter, "TARVEK_SESSION_SHOTS", dir);
    const QString kept = QString(TARVEK_SHOT_KEPT).chopped(4);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QImage image(dir.filePath(QString(name) + ".png"));
        ASSERT_FALSE(image.isNull());
        image.save(kept + "-" + name + ".png");
        check(image);
    }
}

// What the window's surface shows is what a whole repaint draws.
void expectAsRepainted(vnet* view, const char* after) {
    const QImage before = SurfaceOf(view);
    view->InvalidateAll();
    SettleIdle();
    EXPECT_EQ(PixelDifferences(before, SurfaceOf(view)), "0 pixels") << "after " << after;
}

// The Window menu's numbered entry of a net's window; -1 when it has none.
int32_t windowEntryOf(const vnet* view) {
    const std::vector<platform::WindowId> listed = platform::mdiChildren(hwndClient__fc);
    for (size_t k = 0; k < listed.size(); ++k)
        if (listed[k] == view->Window->hwnd) return FIRST_LISTED + int32_t(k);
    return -1;
}

// The program's dialog on screen, if any.
QDialog* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// The widget under the middle of a dialog item, as the dialog lays it out.
QWidget* widgetOfItem(QDialog* dialog, int32_t item) {
    const platform::Rect frame = platform::frameOf(platform::item(ActiveDialog_fc->hwnd, item));
    return dialog->childAt(QPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
}

QPushButton* buttonLabelled(QWidget* in, const char* label) {
    for (QPushButton* b : in->findChildren<QPushButton*>())
        if (b->text().remove('&') == label) return b;
    return nullptr;
}

QMdiSubWindow* subWindowTitled(const std::string& title) {
    for (QMdiSubWindow* sub : frameWindow()->findChild<QMdiArea*>()->subWindowList())
        if (sub->windowTitle().toStdString() == title) return sub;
    return nullptr;
}

// The net window's document has its activation: it is the current one and its Edit items
// and tools work.
void expectLive(vnet* view, const char* after) {
    EXPECT_EQ(ActiveView(), view) << after;
    EXPECT_TRUE(menuEnabled(FIND)) << "Find after " << after;
    EXPECT_TRUE(menuEnabled(GO_BACK) || menuEnabled(UNDO) || menuEnabled(FIND)) << after;
}

std::string messagesText() {
    texteditor_fc* messages = EditorOfWindow_fc(MessagesWindow__fc);
    if (!messages) return "";
    char* text = GetEditorText_fc(messages, false);
    std::string all = text ? text : "";
    freemem_ut(text);
    return all;
}

// ---- The session ----

struct Session {
    std::filesystem::path folder;
    Shots shots;
    vnet* alarm = nullptr;
    BoxAnswers boxes;

    Session() { boxes.start(); }

    void openAndCompile() {
        // Opening lays out a net without positions by a random search: one seed lays alarm
        // out alike in every run.
        if (!globalrandgen_ut) initrandom_ut(true);
        seedrandgen_ut(16, globalrandgen_ut);
        openNet(std::filesystem::path(TARVEK_NETS_DIR) / "alarm.dne");
        alarm = ActiveView();
        ASSERT_NE(alarm, nullptr);
        EXPECT_EQ(alarm->rlnet->nodes.count, 37);
        choose(COMPILE);
        EXPECT_GE(alarm->rlnet->JuncStep, 1);
        shots.take("compiled");
    }

    // A click on a state's bar enters it, a second click takes it back.
    void findingsByBars() {
        vnode* vnd = uncovered();
        ASSERT_NE(vnd, nullptr);
        std::optional<coord> at = barPoint(vnd, 0);
        ASSERT_TRUE(at) << vnd->RealNode()->var.name << " shows no bars";
        click(alarm, *at);
        EXPECT_EQ(vnd->RealNode()->finding.state, 0);
        shots.take("finding");
        click(alarm, *at);
        EXPECT_EQ(vnd->RealNode()->finding.state, UNDEF_STATE);
    }

    // A press on a popup item of the dialog opens its menu at the item, not far from it.
    void popupAtItsItem(QDialog* dialog) {
        ASSERT_NE(ActiveDialog_fc, nullptr);
        const popup_fc* popup = nullptr;
        for (dialogitem_fc* item : ActiveDialog_fc->items)
            if (item->itemtype == POPUP_DIALOG_ITEM && !popup) popup = PopupOf__fc(item);
        ASSERT_NE(popup, nullptr);
        // The widget under the control's middle, as the dialog lays it out.
        const platform::Rect frame = platform::frameOf(popup->control);
        const QPoint middle((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
        QWidget* under = dialog->childAt(middle);
        ASSERT_NE(under, nullptr);
        const QPoint at = under->mapFrom(dialog, middle);
        QRect opened;
        whenShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                  [&opened](QWidget* menu) {
                      opened = menu->geometry();
                      menu->close();
                  });
        MousePlayer player(under);
        player.press({at.x(), at.y()});
        player.release({at.x(), at.y()});
        playMouse(player);
        ASSERT_FALSE(opened.isNull()) << "no menu opened";
        const QPoint item = dialog->mapToGlobal(QPoint(frame.left, frame.top));
        EXPECT_LT((opened.topLeft() - item).manhattanLength(), 120)
            << "menu at " << opened.x() << "," << opened.y() << ", item at " << item.x() << "," << item.y();
        EXPECT_TRUE(dialog->isVisible());
    }

    // The node dialog: Ctrl+A in its name field selects the field's text, not the nodes;
    // Close gives the net window back its menus and tools.
    void nodeDialog() {
        vnode* vnd = uncovered();
        ASSERT_NE(vnd, nullptr);
        doubleClick(alarm, {vnd->center.x, vnd->bounds.top + 4});  // on its title
        QDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) dialog = d;
        ASSERT_NE(dialog, nullptr) << "the node dialog did not open";
        QLineEdit* field = nullptr;
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
            if (e->isVisible() && !e->text().isEmpty() && !field) field = e;
        ASSERT_NE(field, nullptr);
        field->setFocus();
        const int32_t selectedBefore = alarm->selectnodes.count;
        postKey(field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(alarm->selectnodes.count, selectedBefore) << "Ctrl+A selected the net's nodes";
        EXPECT_EQ(field->selectedText(), field->text()) << "Ctrl+A did not select the field's text";
        shots.take("nodedialog");
        popupAtItsItem(dialog);
        QPushButton* close = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text().remove('&') == "Close") close = b;
        ASSERT_NE(close, nullptr);
        close->click();
        ASSERT_TRUE(SettleUntil([] { return shownDialog() == nullptr; }));
        SettleIdle();
        expectLive(alarm, "the node dialog's Close");
    }

    void tableEditor() {
        vnode* vnd = uncovered();
        ASSERT_NE(vnd, nullptr);
        click(alarm, {vnd->center.x, vnd->bounds.top + 4});  // its title
        choose(EDIT_TABLE);
        EXPECT_NE(CurrentDocument_fc, alarm) << "the table editor did not come up";
        shots.take("table");
        choose(CLOSE);
        expectLive(alarm, "the table editor's Close");
    }

    // A node chosen by `fits` that no other node covers, with its middle well inside the
    // window: one already there if any is, else the first the window is scrolled to, as a
    // user would scroll; none when no node fits. Without `fits`, any node.
    vnode* uncovered(std::function<bool(const bnode*)> fits = [](const bnode*) { return true; }) {
        std::vector<vnode*> candidates;
        for (int32_t k = 1; k <= alarm->rlnet->nodes.count; ++k)
            if (vnode* vnd = NodeNo(alarm, k); !coveredByAnother(vnd) && fits(vnd->RealNode()))
                candidates.push_back(vnd);
        for (vnode* vnd : candidates)
            if (wellInside(vnd)) return vnd;
        if (candidates.empty()) return nullptr;
        alarm->CenterOn(candidates[0]->center.x, candidates[0]->center.y);
        SettleIdle();
        return wellInside(candidates[0]) ? candidates[0] : nullptr;
    }

    bool wellInside(const vnode* vnd) const {
        const rect& shown = alarm->Window->visible;
        return vnd->center.x >= shown.left + 40 && vnd->center.x <= shown.right - 40 &&
               vnd->center.y >= shown.top + 40 && vnd->center.y <= shown.bottom - 40;
    }

    bool coveredByAnother(const vnode* vnd) const { return nodeNear(vnd->center, 0, vnd); }

    // Whether a node other than `except` has its bounds, widened by `margin`, over `at`.
    bool nodeNear(coord at, int32_t margin, const vnode* except = nullptr) const {
        for (int32_t j = 1; j <= alarm->rlnet->nodes.count; ++j) {
            const rect& r = NodeNo(alarm, j)->bounds;
            if (NodeNo(alarm, j) != except && at.x >= r.left - margin && at.x < r.right + margin &&
                at.y >= r.top - margin && at.y < r.bottom + margin)
                return true;
        }
        return false;
    }

    // A point of the window well clear of every node, nearest its bottom middle.
    std::optional<coord> emptySpace() const {
        const rect& shown = alarm->Window->visible;
        const int32_t middle = (shown.left + shown.right) / 2;
        for (int32_t y = shown.bottom - 40; y >= shown.top + 40; y -= 10)
            for (int32_t dx = 0; dx <= (shown.right - shown.left) / 2 - 40; dx += 10)
                for (int32_t x : {middle - dx, middle + dx})
                    if (!nodeNear({x, y}, 20)) return coord{x, y};
        return std::nullopt;
    }

    // The link tool draws a link (from a root to a leaf, which makes no cycle) and moves no node.
    void linkTool() {
        // A root and a leaf not yet its child, near enough to be shown together: the window
        // is scrolled to both, so that the drag runs inside it.
        const rect& shown = alarm->Window->visible;
        vnode *from = nullptr, *to = nullptr;
        for (int32_t i = 1; i <= alarm->rlnet->nodes.count && !to; ++i) {
            vnode* root = NodeNo(alarm, i);
            if (root->RealNode()->preds.count != 0 || coveredByAnother(root)) continue;
            for (int32_t j = 1; j <= alarm->rlnet->nodes.count && !to; ++j) {
                vnode* leaf = NodeNo(alarm, j);
                const bnode* n = leaf->RealNode();
                if (n->succs.count != 0 || coveredByAnother(leaf) ||
                    std::find(n->preds.items, n->preds.items + n->preds.count, root->RealNode()) != n->preds.items + n->preds.count)
                    continue;
                if (std::abs(root->center.x - leaf->center.x) < shown.right - shown.left - 100 &&
                    std::abs(root->center.y - leaf->center.y) < shown.bottom - shown.top - 100)
                    from = root, to = leaf;
            }
        }
        ASSERT_NE(to, nullptr) << "no root and leaf near enough to be shown together";
        alarm->CenterOn((from->center.x + to->center.x) / 2, (from->center.y + to->center.y) / 2);
        SettleIdle();
        const coord a = from->center, b = to->center;
        const int32_t parents = to->RealNode()->preds.count;
        choose(ADD_LINK);
        drag(alarm, a, b);
        EXPECT_EQ(from->center.x, a.x);
        EXPECT_EQ(to->center.x, b.x);
        EXPECT_EQ(to->RealNode()->preds.count, parents + 1) << "no link drawn";
        choose(UNDO);
        EXPECT_EQ(to->RealNode()->preds.count, parents);
        expectAsRepainted(alarm, "undoing a new link");
        // Redone by its keys: the link comes back drawn, with no repaint of the window.
        postKey(canvasOf(alarm->Window), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(to->RealNode()->preds.count, parents + 1) << "Ctrl+Shift+Z did not redo the link";
        shots.take("link-redone");
        expectAsRepainted(alarm, "redoing a new link");
        choose(UNDO);
        EXPECT_EQ(to->RealNode()->preds.count, parents);
    }

    void maximiseAndResize() {
        QMdiSubWindow* sub = subWindowOf(alarm->Window);
        ASSERT_NE(sub, nullptr);
        sub->showMaximized();
        ASSERT_TRUE(SettleUntil([&] { return sub->isMaximized(); }));
        SettleIdle();
        shots.take("maximised");
        expectAsRepainted(alarm, "maximising");
        sub->showNormal();
        ASSERT_TRUE(SettleUntil([&] { return !sub->isMaximized(); }));
        SettleIdle();
        const QSize grown(sub->width() + 150, sub->height() + 120);
        sub->resize(grown);
        ASSERT_TRUE(SettleUntil([&] { return sub->size() == grown; }));
        SettleIdle();
        shots.take("resized");
        expectAsRepainted(alarm, "a resize");
        sub->showMaximized();
        ASSERT_TRUE(SettleUntil([&] { return sub->isMaximized(); }));
        SettleIdle();
    }

    // Ctrl+O opens the file dialog, Ctrl is let go meanwhile and Escape cancels it: back on
    // the net, a plain drag moves a node and copies nothing, since the program knows Ctrl is
    // up. Without a window manager the keyboard stays with the frame, which the dialog
    // blocks: the toolkit drops the release there, so the program never sees it.
    void ctrlLetGoInTheFileDialog() {
        QWidget* canvas = canvasOf(alarm->Window);
        ASSERT_NE(canvas, nullptr);
        bool cancelled = false;
        whenShown([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                  [&cancelled](QWidget* dialog) {
                      postKeyEvent(dialog, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                      postKeyEvent(dialog, QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
                      cancelled = true;
                  });
        postKeyEvent(canvas, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        postKeyEvent(canvas, QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier);
        postKeyEvent(canvas, QEvent::KeyRelease, Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(SettleUntil([&] { return cancelled && !QApplication::activeModalWidget(); }))
            << "the file dialog did not open and close";
        EXPECT_EQ(ActiveView(), alarm);
        vnode* vnd = uncovered();
        ASSERT_NE(vnd, nullptr);
        const std::optional<coord> empty = emptySpace();
        ASSERT_TRUE(empty);
        const int32_t nodes = alarm->rlnet->nodes.count;
        const coord title{vnd->center.x, vnd->bounds.top + 4};
        const coord was = vnd->center;
        drag(alarm, title, *empty);
        EXPECT_EQ(alarm->rlnet->nodes.count, nodes) << "the drag copied the node";
        EXPECT_NE(vnd->center.x, was.x) << "the node did not move";
        shots.take("ctrl-let-go");
        choose(UNDO);
        EXPECT_EQ(vnd->center.x, was.x);
    }

    // Layout on the maximised net, stopped by each gesture the hint names wherever the user
    // makes it: while the search runs the Messages window stands in front with its hint and
    // the Window menu lists the windows; the halt leaves nothing following the mouse, the
    // result is drawn at once, the net is changed (the layout keeps no undo).
    enum class Stop { CtrlClickOnMessages, CtrlClickOnNet, PauseOnMessages };

    void layoutAndStop() {
        layoutStoppedBy(Stop::CtrlClickOnMessages, "layout");
        if (testing::Test::HasFatalFailure()) return;
        choose(windowEntryOf(alarm));
        shots.take("layout-stopped");
        // A fresh grid's cells are twice the average node wide and high, and more: no two
        // nodes drawn as belief bars overlap.
        for (int32_t i = 0; i < alarm->nodes.count; ++i)
            for (int32_t j = i + 1; j < alarm->nodes.count; ++j)
                EXPECT_FALSE(alarm->nodes.items[i]->bounds.intersects(alarm->nodes.items[j]->bounds))
                    << alarm->nodes.items[i]->RealNode()->var.name << " and " << alarm->nodes.items[j]->RealNode()->var.name;
        const std::string title = platform::titleOf(alarm->Window->hwnd);
        EXPECT_NE(title.find('*'), std::string::npos) << "a laid out net is not marked changed: " << title;
        layoutStoppedBy(Stop::CtrlClickOnNet, nullptr);
        if (testing::Test::HasFatalFailure()) return;
        choose(windowEntryOf(alarm));
        layoutStoppedBy(Stop::PauseOnMessages, nullptr);
        if (testing::Test::HasFatalFailure()) return;
        choose(windowEntryOf(alarm));
    }

    // The Window menu's listed windows as the menu bar shows them on opening: title and check.
    static std::vector<std::pair<std::string, bool>> windowList() {
        std::vector<std::pair<std::string, bool>> listed;
        for (QAction* top : frameWindow()->menuBar()->actions()) {
            QMenu* menu = top->menu();
            if (!menu || top->text().remove('&') != "Window") continue;
            emit menu->aboutToShow();
            for (QAction* item : menu->actions())
                if (item->data().isValid() && item->data().toInt() >= FIRST_LISTED)
                    listed.emplace_back(item->text().toStdString(), item->isChecked());
        }
        return listed;
    }

    void layoutStoppedBy(Stop how, const char* shot) {
        QWidget* canvas = canvasOf(alarm->Window);
        ASSERT_NE(canvas, nullptr);
        const std::optional<coord> empty = emptySpace();
        ASSERT_TRUE(empty) << "no empty space in the window";
        const platform::Point device = clientPoint(alarm, *empty);
        const coord at{device.x, device.y};
        MousePlayer emptied(canvas);  // a click on empty space: the whole net is laid out
        awaitSeparateClick();
        emptied.press(at);
        emptied.release(at);
        playMouse(emptied);
        ASSERT_TRUE(alarm->selectnodes.empty());
        const size_t before = boxes.seen.size();
        bool hintInFront = false, halted = false, rescued = false, done = false, stuck = false;
        std::vector<std::pair<std::string, bool>> listed;
        QObject searching;  // takes the step's timers with it
        // The hint is looked for until it shows and the Window menu lists it as the active
        // window (a loaded machine brings both late), then the layout is stopped the step's way.
        const std::string messagesTitle = platform::titleOf(MessagesWindow__fc);
        const auto messagesChecked = [&] {
            return std::any_of(listed.begin(), listed.end(), [&](const auto& item) {
                return item.second && item.first.size() > messagesTitle.size() &&
                       item.first.compare(item.first.size() - messagesTitle.size(), messagesTitle.size(),
                                          messagesTitle) == 0;
            });
        };
        int hintLooks = 0;
        std::function<void()> lookForHint;
        boxes.answer("re-arrange", "Yes");
        boxes.answer("start fresh", "Yes");
        boxes.answer("Halt current operation?", "Yes");
        boxes.shown = [&](const std::string& text) {
            if (text.find("Halt current operation?") != std::string::npos) {
                halted = true;
                // Whatever the halt leaves behind must not hold the program in a mouse loop:
                // after a generous while, a release frees it, and the test fails.
                QTimer::singleShot(20000, &searching, [&, canvas, at] {
                    if (done) return;
                    stuck = true;
                    PostMouse(canvas, QEvent::MouseButtonRelease, at, false);
                });
                return;
            }
            if (text.find("start fresh") == std::string::npos) return;
            lookForHint = [&] {
                QMdiSubWindow* messages = subWindowTitled(platform::titleOf(MessagesWindow__fc));
                const QList<QMdiSubWindow*> stacked =
                    frameWindow()->findChild<QMdiArea*>()->subWindowList(QMdiArea::StackingOrder);
                // Its text fills it, at whatever size coming forward gave it.
                auto* text = messages ? messages->findChild<QAbstractScrollArea*>() : nullptr;
                hintInFront = messages && messages->isVisible() && !messages->isMinimized() &&
                              stacked.back() == messages && text &&
                              text->width() >= messages->widget()->width() - 2 &&
                              text->height() >= messages->widget()->height() - 2 &&
                              messagesText().find("Press <ctrl> + mouse button to see results so far.") !=
                                  std::string::npos;
                listed = windowList();
                if (!(hintInFront && messagesChecked()) && ++hintLooks < 100) {
                    QTimer::singleShot(100, &searching, lookForHint);
                    return;
                }
                if (shot) shots.takeAsShown(shot);
                // A gesture that does not stop it fails the test, and the way that always did
                // stops the search.
                QTimer::singleShot(20000, &searching, [&, canvas] {
                    if (halted) return;
                    rescued = true;
                    PostCtrlPress(canvas, at);
                    QTimer::singleShot(150, &searching, [canvas, at] { PostCtrlRelease(canvas, at); });
                });
                if (!text) return;
                QWidget* onMessages = text->viewport();
                const coord there{20, 20};
                switch (how) {
                case Stop::CtrlClickOnMessages:
                    postKeyEvent(text, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
                    PostMouse(onMessages, QEvent::MouseButtonPress, there, true);
                    QTimer::singleShot(150, &searching, [text, onMessages, there] {
                        PostMouse(onMessages, QEvent::MouseButtonRelease, there, false);
                        postKeyEvent(text, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
                    });
                    break;
                case Stop::CtrlClickOnNet:
                    PostCtrlPress(canvas, at);
                    QTimer::singleShot(150, &searching, [canvas, at] { PostCtrlRelease(canvas, at); });
                    break;
                case Stop::PauseOnMessages:  // the key's press and release come at once
                    postKeyEvent(text, QEvent::KeyPress, Qt::Key_Pause, Qt::NoModifier);
                    postKeyEvent(text, QEvent::KeyRelease, Qt::Key_Pause, Qt::NoModifier);
                    break;
                }
            };
            QTimer::singleShot(600, &searching, lookForHint);
        };
        choose(LAYOUT);
        done = true;
        boxes.shown = nullptr;
        boxes.forgetAnswers();
        const std::vector<std::string> asked(boxes.seen.begin() + long(before), boxes.seen.end());
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_NE(asked[2].find("Halt current operation?"), std::string::npos);
        EXPECT_FALSE(rescued) << "the gesture did not stop the layout";
        EXPECT_FALSE(stuck) << "the layout's halt left the program following the mouse";
        EXPECT_TRUE(hintInFront) << "the layout's hint was not in front";
        EXPECT_TRUE(messagesChecked()) << "while the layout ran, the Window menu did not list Messages as the active window";
        EXPECT_GE(listed.size(), 2u);
        expectAsRepainted(alarm, "the layout's halt");
    }

    // Layout halted by the Pause key as a keyboard gives it: the press reaches the net and
    // raises the question, and its release, made while the question's box blocks the frame,
    // never reaches the program. No lets the layout go on; Pause again and Yes halt it; a
    // Compile Optimized then runs without a question.
    void layoutPausedAnsweredNo() {
        QWidget* canvas = canvasOf(alarm->Window);
        ASSERT_NE(canvas, nullptr);
        const std::optional<coord> empty = emptySpace();
        ASSERT_TRUE(empty);
        const platform::Point device = clientPoint(alarm, *empty);
        MousePlayer emptied(canvas);  // nothing selected: the whole net is laid out
        awaitSeparateClick();
        emptied.press({device.x, device.y});
        emptied.release({device.x, device.y});
        playMouse(emptied);
        int halts = 0;
        bool pressedAgain = false, latched = false, done = false;
        QObject layingOut;  // takes the step's timers with it
        auto pressPause = [canvas] { postKeyEvent(canvas, QEvent::KeyPress, Qt::Key_Pause, Qt::NoModifier); };
        boxes.answer("re-arrange", "Yes");
        boxes.answer("start fresh", "No");
        boxes.shown = [&](const std::string& text) {
            if (text.find("start fresh") != std::string::npos) {
                QTimer::singleShot(600, &layingOut, pressPause);
                // A key that never raised the question is a failure, and a halt ends the layout.
                QTimer::singleShot(30000, &layingOut, [&, canvas] {
                    if (done || halts > 0) return;
                    ADD_FAILURE() << "Pause raised no question";
                    PostCtrlPress(canvas, {device.x, device.y});
                    QTimer::singleShot(150, &layingOut, [&, canvas] { PostCtrlRelease(canvas, {device.x, device.y}); });
                });
                return;
            }
            if (text.find("Halt current operation?") == std::string::npos) return;
            boxes.forgetAnswers();
            if (++halts == 1) {
                boxes.answer("Halt current operation?", "No");
                shots.takeWithModal("layout-pause");
                // The layout goes on until the key comes again.
                QTimer::singleShot(1500, &layingOut, [&, pressPause] {
                    if (done) return;
                    pressedAgain = true;
                    pressPause();
                });
                return;
            }
            latched = latched || !pressedAgain;
            boxes.answer("Halt current operation?", "Yes");
        };
        choose(LAYOUT);
        done = true;
        boxes.shown = nullptr;
        EXPECT_FALSE(latched) << "after No the question came back with no key pressed";
        EXPECT_EQ(halts, 2);
        EXPECT_TRUE(pressedAgain) << "the layout ended before the second Pause";
        choose(windowEntryOf(alarm));
        // A latched halt would ask as soon as the compile's search polls. Its search is long,
        // so once it ran a while without a question, Pause and Yes end it.
        boxes.forgetAnswers();
        boxes.answer("Halt current operation?", "Yes");
        bool compiling = true, pausedCompile = false;
        std::vector<std::string> unasked;
        boxes.shown = [&](const std::string& text) {
            if (!pausedCompile) unasked.push_back(text);
        };
        QTimer::singleShot(1500, &layingOut, [&, pressPause] {
            if (!compiling) return;
            pausedCompile = true;
            pressPause();
        });
        choose(COMPILE_OPTIMIZED);
        compiling = false;
        boxes.shown = nullptr;
        boxes.forgetAnswers();
        for (const std::string& text : unasked) ADD_FAILURE() << "Compile Optimized asked: " << text;
    }

    // Layout > Grid Spacing asks with the present spacing in its field.
    void gridPrompt() {
        choose(windowEntryOf(alarm));
        // Where the halted layout left alarm's nodes depends on how far it got: the whole net
        // is shown behind the prompt, and the view given back after it.
        choose(cmd::ZoomToFit);
        std::string shown;
        whenShown([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); },
                  [this, &shown](QWidget* w) {
                      auto* field = w->findChild<QLineEdit*>();
                      shown = field ? field->text().toStdString() : "(no field)";
                      shots.takeWithModal("grid-prompt");
                      QPushButton* cancel = buttonLabelled(w, "Cancel");
                      if (cancel) cancel->click();
                      else static_cast<QDialog*>(w)->reject();
                  });
        choose(GRID_SPACING);
        choose(cmd::ZoomBack);
        ASSERT_FALSE(shown.empty()) << "the prompt's field was empty";
        EXPECT_DOUBLE_EQ(std::atof(shown.c_str()), alarm->gridspace[0]) << shown;
    }

    // Window > Cascade with three nets and Messages: each window keeps a size a person can
    // work in, stepped so that the title of each one behind shows.
    void cascadeThreeNets() {
        openNet(std::filesystem::path(TARVEK_NETS_DIR) / "asia.dne");
        vnet* asia = ActiveView();
        openNet(std::filesystem::path(TARVEK_NETS_DIR) / "insurance.dne");
        vnet* insurance = ActiveView();
        ASSERT_TRUE(asia && insurance && asia != insurance && asia != alarm);
        choose(MESSAGES);
        choose(CASCADE);
        auto* area = frameWindow()->findChild<QMdiArea*>();
        const QSize room = area->viewport()->size();
        std::vector<QRect> places;
        for (QMdiSubWindow* sub : area->subWindowList()) {
            if (!sub->isVisible() || sub->isMinimized()) continue;
            SCOPED_TRACE(sub->windowTitle().toStdString());
            EXPECT_FALSE(sub->isMaximized());
            EXPECT_GE(sub->width(), room.width() / 2) << "of " << room.width();
            EXPECT_GE(sub->height(), room.height() / 2) << "of " << room.height();
            places.push_back(sub->geometry());
        }
        EXPECT_GE(places.size(), 4u);
        std::sort(places.begin(), places.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        for (size_t k = 1; k < places.size(); ++k) EXPECT_GT(places[k].top(), places[k - 1].top()) << "two at one step";
        // The one in front is the last step, so every title behind it shows.
        const QList<QMdiSubWindow*> stacked = area->subWindowList(QMdiArea::StackingOrder);
        ASSERT_FALSE(stacked.isEmpty());
        EXPECT_EQ(stacked.back(), area->activeSubWindow());
        EXPECT_EQ(stacked.back()->geometry().top(), places.back().top()) << "the window in front hides the titles behind";
        shots.take("cascaded");
        for (vnet* view : {asia, insurance}) {
            choose(windowEntryOf(view));
            choose(CLOSE);
        }
        choose(windowEntryOf(alarm));
        QMdiSubWindow* sub = subWindowOf(alarm->Window);
        ASSERT_NE(sub, nullptr);
        sub->showMaximized();
        ASSERT_TRUE(SettleUntil([&] { return sub->isMaximized(); }));
        SettleIdle();
    }

    // A state renamed in the node dialog, OK, and the rename undone in the maximised window:
    // the node is drawn whole again at its old size, not left as a line until Redo.
    void stateNameUndone() {
        vnode* vnd = uncovered([](const bnode* n) { return n->var.numstates >= 2 && n->var.states; });
        ASSERT_NE(vnd, nullptr);
        const coord size = vnd->size;
        const std::string name = vnd->RealNode()->var.states[0];
        doubleClick(alarm, {vnd->center.x, vnd->bounds.top + 4});  // on its title
        QDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr) << "the node dialog did not open";
        auto* state = qobject_cast<QLineEdit*>(widgetOfItem(dialog, STATE_NAME_ITEM));
        ASSERT_NE(state, nullptr);
        state->setFocus();
        postKey(state, Qt::Key_A, Qt::ControlModifier);
        for (char c : std::string("renamedatlength")) postKey(state, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(c));
        QPushButton* ok = buttonLabelled(dialog, "OK");
        ASSERT_NE(ok, nullptr);
        ok->click();
        ASSERT_TRUE(SettleUntil([] { return shownDialog() == nullptr; }));
        SettleIdle();
        ASSERT_STREQ(vnd->RealNode()->var.states[0], "renamedatlength");
        EXPECT_NE(vnd->size.x, size.x) << "the longer name did not widen the node";
        shots.take("statename");
        choose(UNDO);
        EXPECT_EQ(vnd->RealNode()->var.states[0], name);
        EXPECT_EQ(vnd->size.x, size.x);
        EXPECT_EQ(vnd->size.y, size.y);
        expectAsRepainted(alarm, "undoing a state's new name");
        const platform::Point topleft = clientPoint(alarm, {vnd->bounds.left, vnd->bounds.top});
        const platform::Point bottomright = clientPoint(alarm, {vnd->bounds.right, vnd->bounds.bottom});
        EXPECT_GT(DarkPixelsIn(SurfaceOf(alarm), QRect(QPoint(topleft.x, topleft.y), QPoint(bottomright.x, bottomright.y))),
                  200)
            << "the node is not drawn";
        shots.take("statename-undone");
    }

    // The Window menu's numbered entries bring their windows forward, and Messages comes
    // forward over a maximised net.
    void windowMenu() {
        openNet(std::filesystem::path(TARVEK_NETS_DIR) / "asia.dne");
        vnet* asia = ActiveView();
        ASSERT_NE(asia, nullptr);
        ASSERT_NE(asia, alarm);
        choose(windowEntryOf(alarm));
        EXPECT_EQ(ActiveView(), alarm) << "the Window menu's entry did not switch";
        EXPECT_EQ(frameWindow()->findChild<QMdiArea*>()->activeSubWindow(), subWindowOf(alarm->Window));
        choose(windowEntryOf(asia));
        EXPECT_EQ(ActiveView(), asia);
        choose(MESSAGES);
        EXPECT_EQ(platform::activeChild(hwndClient__fc), MessagesWindow__fc);
        shots.take("messages");
        choose(windowEntryOf(asia));
        choose(CLOSE);
        choose(windowEntryOf(alarm) >= 0 ? windowEntryOf(alarm) : FIRST_LISTED);
        EXPECT_EQ(ActiveView(), alarm);
    }

    // Moved and aligned nodes are a change the close asks about.
    void moveAlignClose() {
        vnode* a = uncovered();
        ASSERT_NE(a, nullptr);
        vnode* b = uncovered([a](const bnode* n) { return n != a->RealNode(); });
        ASSERT_NE(b, nullptr);
        const coord title{a->center.x, a->bounds.top + 4};
        drag(alarm, title, {title.x + 40, title.y + 30});
        EXPECT_TRUE(menuEnabled(UNDO)) << "the move left nothing to undo";
        b->Select();
        ASSERT_EQ(alarm->selectnodes.count, 2);
        choose(ALIGN_ROW);
        choose(UNDO);
        const std::string shown = platform::titleOf(alarm->Window->hwnd);
        EXPECT_NE(shown.find('*'), std::string::npos) << "the title lost its changed mark: " << shown;
        bool asked = false;
        whenShown([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); },
                  [&asked](QWidget* w) {
                      for (QPushButton* b : w->findChildren<QPushButton*>())
                          if (b->text().remove('&') == "Discard") asked = true, b->click();
                  });
        choose(CLOSE);
        EXPECT_TRUE(asked) << "closed without asking";
        alarm = nullptr;
    }

    // A file cut short shows at most four reports, then says more were held back, and
    // no net is reported read.
    void damagedFile() {
        std::ifstream in(std::filesystem::path(TARVEK_NETS_DIR) / "asia.dne", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::filesystem::path cut = folder / "asia.dne";
        std::ofstream(cut, std::ios::binary) << text.substr(0, text.size() * 2 / 5);
        const size_t shown = boxes.seen.size();
        const size_t before = messagesText().size();
        openNet(cut);
        const std::vector<std::string> reports(boxes.seen.begin() + long(shown), boxes.seen.end());
        std::string all;
        for (const std::string& box : reports) all += box + "\n";
        ASSERT_FALSE(reports.empty()) << "the damaged file was reported nowhere";
        EXPECT_LE(reports.size(), 5u) << all;
        if (reports.size() == 5) {
            EXPECT_NE(reports.back().find("more errors"), std::string::npos) << all;
        }
        const std::string said = messagesText().substr(before);
        EXPECT_EQ(said.find("read from"), std::string::npos) << said;
    }

    // A click on the middle of a face-drawn item of a window.
    static void clickItem(const window_fc* win, const dialogitem_fc* item) {
        awaitSeparateClick();
        MousePlayer player(canvasOf(win));
        const coord at{(item->activerect.left + item->activerect.right) / 2,
                       (item->activerect.top + item->activerect.bottom) / 2};
        player.press(at);
        player.release(at);
        playMouse(player);
    }

    // A popup item of the table editor opened by a click and dismissed.
    static void openAndDismiss(const window_fc* win, const dialogitem_fc* item) {
        ASSERT_NE(item, nullptr);
        bool opened = false;
        whenShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                  [&opened](QWidget* menu) { opened = true, menu->close(); });
        clickItem(win, item);
        EXPECT_TRUE(SettleUntil([&] { return opened && !QApplication::activePopupWidget(); })) << "no menu opened";
    }

    // A table editor opened from the node dialog of a maximised net, the dialog closed, the
    // editor's popups opened and dismissed, Okay; then files that fail to read, Messages
    // maximised, and Window > Close All: no window is left, and none is left dead.
    void closeAllAfterEditors() {
        openNet(std::filesystem::path(TARVEK_NETS_DIR) / "asia.dne");
        vnet* asia = ActiveView();
        ASSERT_NE(asia, nullptr);
        QMdiSubWindow* net = subWindowOf(asia->Window);
        ASSERT_NE(net, nullptr);
        net->showMaximized();
        ASSERT_TRUE(SettleUntil([&] { return net->isMaximized(); }));
        vnode* smoking = nullptr;
        for (int32_t k = 1; k <= asia->rlnet->nodes.count; ++k)
            if (std::string(NodeNo(asia, k)->RealNode()->var.name) == "smoking") smoking = NodeNo(asia, k);
        ASSERT_NE(smoking, nullptr);
        asia->CenterOn(smoking->center.x, smoking->center.y);
        SettleIdle();
        doubleClick(asia, {smoking->center.x, smoking->bounds.top + 4});
        ASSERT_TRUE(SettleUntil([] { return shownDialog() != nullptr; })) << "the node dialog did not open";
        QDialog* dialog = shownDialog();
        QPushButton* table = buttonLabelled(dialog, "Table");
        ASSERT_NE(table, nullptr);
        table->click();
        const std::string caption = "smoking Table (in net asia)";
        ASSERT_TRUE(SettleUntil([&] { return subWindowTitled(caption) != nullptr; })) << "no table editor";
        QMdiSubWindow* editor = subWindowTitled(caption);
        QPushButton* close = buttonLabelled(dialog, "Close");
        ASSERT_NE(close, nullptr);
        close->click();
        ASSERT_TRUE(SettleUntil([] { return shownDialog() == nullptr; }));
        SettleIdle();
        // The editor the dialog opened is the active window once the dialog is gone, so the
        // user's first click in it acts.
        EXPECT_EQ(frameWindow()->findChild<QMdiArea*>()->activeSubWindow(), editor) << "the table editor is not active";
        ProbEdit* ed = CurrentProbEdit_vn();
        ASSERT_NE(ed, nullptr) << "the table editor is not the current document";
        EXPECT_EQ(CurrentDocument_fc, static_cast<void*>(ed));
        ProbEditWindow_vn* w = WindowOfProbEdit_vn(ed);
        ASSERT_NE(w, nullptr);
        // Its first click acts: a press on a value cell opens the cell's field. The click is
        // a person's, given to the frame at a point of the screen.
        DialogGrid_vn* values = ValueGridOf_vn(w);
        ASSERT_NE(values, nullptr);
        const rect cell = values->CellTextRect(0, 0);
        awaitSeparateClick();
        const QPoint middle((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        SystemMouse(canvasOf(w->dlog), QEvent::MouseButtonPress, middle);
        SystemMouse(canvasOf(w->dlog), QEvent::MouseButtonRelease, middle);
        EXPECT_TRUE(SettleUntil([&] { return w->celledit != nullptr; }, 10000)) << "the first click in the editor did nothing";
        shots.take("table-from-dialog");
        openAndDismiss(w->dlog, w->nodepopup);
        openAndDismiss(w->dlog, w->chancepopup);
        EXPECT_TRUE(editor->isMaximized()) << "the editor of a maximised net did not open maximised";
        clickItem(w->dlog, w->okay);
        ASSERT_TRUE(SettleUntil([&] { return subWindowTitled(caption) == nullptr; })) << "Okay left the editor open";
        EXPECT_EQ(ActiveView(), asia);
        EXPECT_TRUE(net->isMaximized()) << "Okay in the maximised editor un-maximised the net";
        shots.take("table-okay");
        const std::filesystem::path cut = folder / "asia.dne";
        openNet(cut);
        choose(MESSAGES);
        QMdiSubWindow* messages = subWindowTitled(platform::titleOf(MessagesWindow__fc));
        ASSERT_NE(messages, nullptr);
        messages->showMaximized();
        ASSERT_TRUE(SettleUntil([&] { return messages->isMaximized(); }));
        openNet(cut);
        shots.take("before-close-all");
        choose(CLOSE_ALL);
        EXPECT_TRUE(SettleUntil([] { return platform::mdiChildren(hwndClient__fc).empty(); }))
            << platform::mdiChildren(hwndClient__fc).size() << " windows left";
        QStringList shown;
        for (QMdiSubWindow* sub : frameWindow()->findChild<QMdiArea*>()->subWindowList())
            if (sub->isVisible()) shown << sub->windowTitle();
        EXPECT_TRUE(shown.isEmpty()) << "left on the screen: " << shown.join(", ").toStdString();
        EXPECT_EQ(platform::menuBarOf(hwndFrame__fc), hMenuInit__fc) << "the closed documents' menus stayed";
        shots.take("closed-all");
        // With Messages, an icon, the one window left after a net's, the menu bar is the
        // editor's.
        choose(MESSAGES);
        QMdiSubWindow* icon = subWindowTitled(platform::titleOf(MessagesWindow__fc));
        ASSERT_NE(icon, nullptr);
        icon->showMinimized();
        ASSERT_TRUE(SettleUntil([&] { return icon->isMinimized(); }));
        openNet(std::filesystem::path(TARVEK_NETS_DIR) / "asia.dne");
        ASSERT_NE(ActiveView(), nullptr);
        QMdiSubWindow* last = subWindowOf(ActiveView()->Window);
        ASSERT_NE(last, nullptr);
        last->showMaximized();
        ASSERT_TRUE(SettleUntil([&] { return last->isMaximized(); }));
        last->close();  // its close box
        EXPECT_TRUE(SettleUntil([] { return platform::mdiChildren(hwndClient__fc).size() == 1; }));
        EXPECT_EQ(platform::activeChild(hwndClient__fc), MessagesWindow__fc);
        EXPECT_EQ(platform::menuBarOf(hwndFrame__fc), hMenuTextEditor__fc) << "the closed net's menus stayed";
        shots.take("last-net-closed");
    }
};

void session(const std::filesystem::path& folder) {
    Session s;
    s.folder = folder;
    for (auto step : {&Session::openAndCompile, &Session::findingsByBars, &Session::nodeDialog, &Session::tableEditor,
                      &Session::linkTool, &Session::ctrlLetGoInTheFileDialog, &Session::maximiseAndResize, &Session::layoutAndStop,
                      &Session::layoutPausedAnsweredNo, &Session::gridPrompt, &Session::stateNameUndone,
                      &Session::windowMenu, &Session::cascadeThreeNets, &Session::moveAlignClose,
                      &Session::damagedFile, &Session::closeAllAfterEditors}) {
        (s.*step)();
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(DesktopSessionGuiTest, ASessionHoldsTogether) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    EXPECT_EQ(RunTarvekWith([folder] { session(folder); }), 0);
}

TEST(DesktopSessionGuiTest, TheSessionsScreenshotsOnAVirtualXServer) {
    CheckShotsOfAnInnerRun("DesktopSessionGuiTest.ASessionHoldsTogether",
                           {"compiled", "finding", "nodedialog", "table", "link-redone", "maximised", "resized",
                            "layout", "layout-stopped", "layout-pause", "grid-prompt", "cascaded", "statename",
                            "statename-undone", "messages", "ctrl-let-go", "table-from-dialog", "table-okay",
                            "before-close-all"},
                           [](const QImage& image) { EXPECT_GT(DarkPixelsIn(image, QRect(0, 60, 900, 600)), 1000); });
}

}  // namespace

// ---- Keys, tools, the node dialog's name and printing, each a session of its own ----

namespace {

// The widget a real key would reach: the one with the keyboard focus, else the frame.
QWidget* keyTarget() {
    if (QWidget* w = QApplication::focusWidget()) return w;
    QMainWindow* frame = frameWindow();
    return frame && frame->focusWidget() ? frame->focusWidget() : frame;
}

vnet* openShared(const char* file) {
    if (!globalrandgen_ut) initrandom_ut(true);
    seedrandgen_ut(16, globalrandgen_ut);
    openNet(std::filesystem::path(TARVEK_NETS_DIR) / file);
    return ActiveView();
}

vnode* nodeNamed(vnet* view, const char* name) {
    for (int32_t k = 1; k <= view->rlnet->nodes.count; ++k)
        if (vnode* vnd = NodeNo(view, k); std::string(vnd->RealNode()->var.name) == name) return vnd;
    return nullptr;
}

// asia opened and scrolled so that its smoking node is in view, the program idle.
void openAsiaAtSmoking(vnet*& asia, vnode*& smoking) {
    asia = openShared("asia.dne");
    ASSERT_NE(asia, nullptr);
    smoking = nodeNamed(asia, "smoking");
    ASSERT_NE(smoking, nullptr);
    asia->CenterOn(smoking->center.x, smoking->center.y);
    SettleIdle();
}

// The program with asia in a window at smoking and a box answerer started, running `body`.
int runOnAsiaAtSmoking(const std::function<void(BoxAnswers&, vnet*, vnode*)>& body) {
    return RunTarvekWith([&] {
        BoxAnswers boxes;
        boxes.start();
        vnet* asia = nullptr;
        vnode* smoking = nullptr;
        ASSERT_NO_FATAL_FAILURE(openAsiaAtSmoking(asia, smoking));
        body(boxes, asia, smoking);
    });
}

}  // namespace

// A selected node moves by an arrow key, by a grid step when the view uses the grid, and
// Enter opens its node dialog.
TEST(DesktopSessionGuiTest, EnterAndTheArrowsOnASelectedNode) {
    Shots shots;
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers&, vnet* asia, vnode* vnd) {
                  click(asia, {vnd->center.x, vnd->bounds.top + 4});
                  ASSERT_EQ(asia->selectnodes.count, 1);
                  const coord before = vnd->center;
                  for (int k = 0; k < 10; ++k) postKey(keyTarget(), Qt::Key_Right, Qt::NoModifier);
                  postKey(keyTarget(), Qt::Key_Down, Qt::NoModifier);
                  const int32_t stepx = asia->usegrid ? int32_t(asia->gridspace[0]) : 1;
                  const int32_t stepy = asia->usegrid ? int32_t(asia->gridspace[1]) : 1;
                  // Each press one step, the first perhaps less to reach the grid.
                  EXPECT_GT(vnd->center.x, before.x + 9 * stepx) << "the arrows did not move the node";
                  EXPECT_LE(vnd->center.x, before.x + 10 * stepx);
                  EXPECT_GT(vnd->center.y, before.y);
                  EXPECT_LE(vnd->center.y, before.y + stepy);
                  shots.take("keys-moved");
                  postKey(keyTarget(), Qt::Key_Return, Qt::NoModifier);
                  SettleUntil([] { return shownDialog() != nullptr; });
                  QDialog* dialog = shownDialog();
                  ASSERT_NE(dialog, nullptr) << "Enter opened no node dialog";
                  EXPECT_NE(dialog->windowTitle().toStdString().find("smoking"), std::string::npos)
                      << dialog->windowTitle().toStdString();
                  shots.take("keys-enter");
                  QPushButton* close = buttonLabelled(dialog, "Close");
                  ASSERT_NE(close, nullptr);
                  close->click();
                  SettleUntil([] { return shownDialog() == nullptr; });
              }),
              0);
}

// A name the net refuses on Apply gives the node's own name back to the dialog, and the next
// refused name names that node.
TEST(DesktopSessionGuiTest, ARefusedNameGivesBackTheNodesOwnName) {
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers& boxes, vnet* asia, vnode* vnd) {
                  doubleClick(asia, {vnd->center.x, vnd->bounds.top + 4});
                  QDialog* dialog = shownDialog();
                  ASSERT_NE(dialog, nullptr);
                  auto* name = qobject_cast<QLineEdit*>(widgetOfItem(dialog, 530));
                  ASSERT_NE(name, nullptr);
                  auto typeName = [&](const std::string& text) {
                      name->setFocus();
                      postKey(name, Qt::Key_A, Qt::ControlModifier);
                      for (char c : text) {
                          const int key = c == '_' ? Qt::Key_Underscore : c == ' ' ? Qt::Key_Space : Qt::Key_A + (c - 'a');
                          postKey(name, key, Qt::NoModifier, QString(c));
                      }
                  };
                  typeName("lung_cancer");
                  QPushButton* apply = buttonLabelled(dialog, "Apply");
                  ASSERT_NE(apply, nullptr);
                  const size_t before = boxes.seen.size();
                  apply->click();
                  SettleUntil([&] { return boxes.seen.size() > before; });
                  ASSERT_GT(boxes.seen.size(), before) << "the name of another node was taken";
                  EXPECT_STREQ(vnd->RealNode()->var.name, "smoking");
                  EXPECT_EQ(name->text().toStdString(), "smoking") << "the refused name stayed in the dialog";
                  typeName("heavy smoker");
                  const size_t again = boxes.seen.size();
                  QPushButton* ok = buttonLabelled(dialog, "Apply");
                  ok->click();
                  SettleUntil([&] { return boxes.seen.size() > again; });
                  ASSERT_GT(boxes.seen.size(), again) << "a name with a space was taken";
                  const std::string said = boxes.seen.back();
                  EXPECT_NE(said.find("smoking"), std::string::npos) << said;
                  EXPECT_EQ(said.find("lung_cancer"), std::string::npos) << said;
                  EXPECT_EQ(name->text().toStdString(), "smoking");
                  EXPECT_STREQ(vnd->RealNode()->var.name, "smoking");
                  QPushButton* close = buttonLabelled(dialog, "Close");
                  ASSERT_NE(close, nullptr);
                  boxes.answer("", "No");
                  close->click();
                  SettleUntil([] { return shownDialog() == nullptr; });
              }),
              0);
}


// A double click on a node tool's button keeps the tool: two clicks on the net add two nodes.
TEST(DesktopSessionGuiTest, DoubleClickingANodeToolMakesItRepeat) {
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  vnet* asia = openShared("asia.dne");
                  ASSERT_NE(asia, nullptr);
                  auto* bar = frameWindow()->findChild<QToolBar*>();
                  ASSERT_NE(bar, nullptr);
                  QAction* tool = nullptr;
                  for (QAction* a : bar->actions())
                      if (a->toolTip().startsWith("Add Nature Node")) tool = a;
                  ASSERT_NE(tool, nullptr);
                  QWidget* button = bar->widgetForAction(tool);
                  ASSERT_NE(button, nullptr);
                  const QPoint middle = button->geometry().center();
                  awaitSeparateClick();
                  // As the toolkit delivers a double click, each event to the button under the
                  // mouse then: the second press is the double one.
                  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                      QWidget* under = bar->childAt(middle);
                      ASSERT_NE(under, nullptr);
                      const QPointF at = under->mapFrom(bar, middle);
                      const bool held = type != QEvent::MouseButtonRelease;
                      QCoreApplication::postEvent(under, new QMouseEvent(type, at, under->mapToGlobal(at), Qt::LeftButton,
                                                                         held ? Qt::LeftButton : Qt::NoButton,
                                                                         Qt::NoModifier));
                      Settle(30);
                  }
                  SettleUntil([&] { return asia->editrepeat; });
                  EXPECT_EQ(asia->editmode, 1);
                  EXPECT_TRUE(asia->editrepeat) << "the double click did not make the tool repeat";
                  const int32_t nodes = asia->rlnet->nodes.count;
                  const rect& shown = asia->Window->visible;
                  for (int k = 1; k <= 2; ++k) click(asia, coord{shown.left + 30 + 60 * k, shown.bottom - 30});
                  EXPECT_EQ(asia->rlnet->nodes.count, nodes + 2);
                  RunCommand(1300);
              }),
              0);
}

namespace {

// File > Print to a PDF file chosen in the print dialog; the file's first page as a picture
// (pdftoppm), or a null image.
QImage printedPage(const QString& pdf) {
    whenShown([] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); },
              [pdf](QWidget* w) {
                  auto* dialog = static_cast<QPrintDialog*>(w);
                  dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                  dialog->printer()->setOutputFileName(pdf);
                  // The dialog takes the file from its own field when it closes.
                  for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
                      if (field->text().startsWith('/')) field->setText(pdf);
                  dialog->accept();
              });
    choose(285);
    SettleUntil([&] { return QFile::exists(pdf); });
    SettleIdle();
    EXPECT_TRUE(QFile::exists(pdf)) << "no PDF " << pdf.toStdString();
    if (!QFile::exists(pdf)) return {};
    const QString stem = pdf.chopped(4);
    QProcess convert;
    convert.start("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, stem});
    if (!convert.waitForFinished(60000) || convert.exitCode() != 0) return {};
    return QImage(stem + ".png");
}

bool dark(QRgb c) { return qGray(c) < 128; }

// The printed page shows each node where the screen has it: the page is the screen's
// drawing scaled, so the ink's extent fixes the scale, and each node's box then holds its
// own drawing (its name), not an empty frame with the text beside it.
void expectPrintedLikeTheScreen(vnet* view, const QImage& page, const char* what) {
    ASSERT_FALSE(page.isNull()) << what << ": nothing printed";
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (dark(page.pixel(x, y))) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << what;
    rect all{};
    view->NodesBounds(&all);
    const double sx = double(ink.width()) / (all.right - all.left), sy = double(ink.height()) / (all.bottom - all.top);
    EXPECT_NEAR(sx, sy, 0.05 * sx) << what << ": the page is not the screen's drawing scaled";
    for (int32_t k = 1; k <= view->rlnet->nodes.count; ++k) {
        const vnode* vnd = NodeNo(view, k);
        const rect& b = vnd->bounds;
        // The box's inside, its frame left out.
        const QRect inside(QPoint(ink.left() + int((b.left - all.left) * sx) + 3, ink.top() + int((b.top - all.top) * sy) + 3),
                           QPoint(ink.left() + int((b.right - all.left) * sx) - 3, ink.top() + int((b.bottom - all.top) * sy) - 3));
        int inked = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (page.valid(x, y) && dark(page.pixel(x, y))) ++inked;
        EXPECT_GT(inked, inside.width() * inside.height() / 50)
            << what << ": " << vnd->RealNode()->var.name << "'s box is printed empty";
    }
}

}  // namespace

// Printing a net drawn as label boxes and then as belief bars: each page, turned into a
// picture, has every node where the screen has it, with its name inside its box.
TEST(DesktopSessionGuiTest, PrintsLookLikeTheScreen) {
    if (QProcess::execute("pdftoppm", {"-v"}) < 0) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  vnet* asia = openShared("asia.dne");
                  ASSERT_NE(asia, nullptr);
                  choose(1200);  // Select All, then the style of the selection
                  choose(835);
                  shots.take("print-labelboxes");
                  const QImage boxesPage = printedPage(dir.filePath("boxes.pdf"));
                  expectPrintedLikeTheScreen(asia, boxesPage, "label boxes");
                  boxesPage.save(QString(TARVEK_SHOT_KEPT).chopped(4) + "-print-labelboxes.png");
                  choose(1200);
                  choose(850);
                  shots.take("print-beliefbars");
                  const QImage barsPage = printedPage(dir.filePath("bars.pdf"));
                  expectPrintedLikeTheScreen(asia, barsPage, "belief bars");
                  barsPage.save(QString(TARVEK_SHOT_KEPT).chopped(4) + "-print-beliefbars.png");
                  for (const std::string& said : boxes.seen) ADD_FAILURE() << "a box: " << said;
              }),
              0);
}

// A Hugin file without positions opens through File > Open with its nodes laid out apart,
// as a text net without positions does, not stacked on one spot.
TEST(DesktopSessionGuiTest, AHuginNetWithoutPositionsOpensLaidOut) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "bare.net";
    std::ofstream(file) << "net { }\n"
                           "node A { states = (\"x\" \"y\"); }\nnode B { states = (\"x\" \"y\"); }\n"
                           "node C { states = (\"x\" \"y\"); }\nnode D { states = (\"x\" \"y\"); }\n"
                           "potential (B | A) { }\npotential (C | A B) { }\npotential (D | C) { }\n";
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  openNet(file);
                  vnet* view = ActiveView();
                  ASSERT_NE(view, nullptr);
                  ASSERT_EQ(view->nodes.count, 4);
                  shots.take("hugin-unplaced");
                  for (int32_t i = 0; i < view->nodes.count; ++i)
                      for (int32_t j = i + 1; j < view->nodes.count; ++j)
                          EXPECT_FALSE(view->nodes.items[i]->bounds.intersects(view->nodes.items[j]->bounds))
                              << view->nodes.items[i]->RealNode()->var.name << " and "
                              << view->nodes.items[j]->RealNode()->var.name << " are stacked";
              }),
              0);
}

// Nets named on the command line open as Open opens them: a Hugin and a DXPress file by
// their own readers, a text net file by its reader, each in a window of its own. (The
// DXPress fixture's reports of its own faults are its reader's matter.)
TEST(DesktopSessionGuiTest, NetsNamedOnTheCommandLineOpenInWindows) {
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  RunCommandLine_fc(env_sy, {TARVEK_NETS_DIR "/asia.net", TARVEK_FIXTURES_DIR "/foreign/car.dxp",
                                             TARVEK_NETS_DIR "/asia.dne"});
                  SettleIdle();
                  shots.take("command-line-nets");
                  std::vector<std::string> opened;
                  for (bnet* net : ProgramNets_fc()) {
                      const bool windowed = net->visnet && net->visnet->count > 0 && net->visnet->items[0]->Window;
                      opened.push_back(std::string(net->name) + (windowed ? "" : " (no window)"));
                  }
                  EXPECT_EQ(opened, (std::vector<std::string>{"asia", "car", "asia"}));
                  for (const std::string& said : boxes.seen)
                      EXPECT_EQ(said.find("a DNET file"), std::string::npos) << said;
              }),
              0);
}

namespace {

// A person's click, given to the window system at the middle of a widget or of a face-drawn
// item of a window.
void personClicks(QWidget* widget, QPoint at) {
    awaitSeparateClick();
    SystemMouse(widget, QEvent::MouseButtonPress, at);
    SystemMouse(widget, QEvent::MouseButtonRelease, at);
}

// The window of the table editor the view keeps among its dialogs; none when it has none.
ProbEditWindow_vn* tableEditorOf(const vnet* view) {
    for (int32_t k = 0; k < view->numdialogs; ++k)
        if (TypeOfObject_fc(view->dialogs[k]) == PROBEDIT_TYPE)
            return WindowOfProbEdit_vn(static_cast<ProbEdit*>(view->dialogs[k]));
    return nullptr;
}

void personClicksItem(const window_fc* win, const dialogitem_fc* item) {
    ASSERT_NE(item, nullptr);
    const rect& r = item->activerect;
    personClicks(canvasOf(win), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

// The cells of the node's table, one a row, typed into its table editor (opened by View /
// Edit on the node, selected by a click on its title), and Okay.
void typeTable(vnet* view, vnode* vnd, const std::vector<std::string>& cells) {
    click(view, {vnd->center.x, vnd->bounds.top + 4});
    choose(EDIT_TABLE);
    ProbEditWindow_vn* w = tableEditorOf(view);
    ASSERT_NE(w, nullptr) << "no table editor";
    for (int32_t row = 0; row < int32_t(cells.size()); ++row) {
        const rect cell = ValueGridOf_vn(w)->CellTextRect(0, row);
        personClicks(canvasOf(w->dlog), QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        ASSERT_TRUE(SettleUntil([&] { return w->celledit != nullptr; })) << "no cell field";
        frameWindow()->windowHandle()->requestActivate();
        SettleIdle();
        for (char typed : cells[size_t(row)])
            ASSERT_TRUE(SystemKey(Qt::Key_0 + (typed - '0'), Qt::NoModifier, QString(typed)));
        ASSERT_TRUE(SystemKey(Qt::Key_Return, Qt::NoModifier, "\r"));
        ASSERT_TRUE(SettleUntil([&] { return w->celledit == nullptr; })) << "the cell is still being edited";
    }
    personClicksItem(w->dlog, w->okay);
    ASSERT_TRUE(SettleUntil([&] { return tableEditorOf(view) == nullptr; })) << "Okay left the editor open";
    SettleIdle();
}

}  // namespace

// The table editor opened by the node dialog's Table button takes a person's first click on
// its Okay or Close: with the dialog still open, once the dialog is closed, and once the
// editor's own error box has been answered.
TEST(DesktopSessionGuiTest, TheFirstClickOnATableEditorActs) {
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers& boxes, vnet* asia, vnode* smoking) {
                  struct Case {
                      const char* what;
                      bool dialogClosed;
                      const char* refused;  // a cell's text the editor refuses with a box, or none
                      bool okay;            // else Close
                  };
                  const std::string caption = "smoking Table (in net asia)";
                  // Each refused text is of its own report number: the test's pumping skips the
                  // main loop's step that clears the shown reports, so, as within one step of the
                  // program, a number's third report here would show no box.
                  for (const Case& c : {Case{"the node dialog left open", false, nullptr, true},
                                        Case{"the node dialog closed", true, nullptr, false},
                                        Case{"the error box answered, Close", true, "abc", false},
                                        Case{"the error box answered, Okay", true, "500", true}}) {
                      SCOPED_TRACE(c.what);
                      doubleClick(asia, {smoking->center.x, smoking->bounds.top + 4});
                      ASSERT_TRUE(SettleUntil([] { return shownDialog() != nullptr; })) << "no node dialog";
                      QDialog* dialog = shownDialog();
                      QPushButton* table = buttonLabelled(dialog, "Table");
                      ASSERT_NE(table, nullptr);
                      personClicks(table, table->rect().center());
                      ASSERT_TRUE(SettleUntil([&] { return subWindowTitled(caption) != nullptr; })) << "no table editor";
                      SettleIdle();
                      if (c.dialogClosed) {
                          QPushButton* close = buttonLabelled(dialog, "Close");
                          ASSERT_NE(close, nullptr);
                          personClicks(close, close->rect().center());
                          ASSERT_TRUE(SettleUntil([] { return shownDialog() == nullptr; })) << "the dialog stayed";
                          SettleIdle();
                      }
                      ProbEditWindow_vn* w = tableEditorOf(asia);
                      ASSERT_NE(w, nullptr);
                      if (c.refused) {
                          const rect cell = ValueGridOf_vn(w)->CellTextRect(0, 0);
                          personClicks(canvasOf(w->dlog), QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
                          ASSERT_TRUE(SettleUntil([&] { return w->celledit != nullptr; })) << "no cell field";
                          auto* field = canvasOf(w->dlog)->findChild<QLineEdit*>();
                          ASSERT_NE(field, nullptr);
                          auto typeIn = [field](const std::string& text) {
                              postKey(field, Qt::Key_A, Qt::ControlModifier);
                              for (char typed : text) {
                                  const int key = std::isdigit(typed) ? Qt::Key_0 + (typed - '0') : Qt::Key_A + (typed - 'a');
                                  postKey(field, key, Qt::NoModifier, QString(typed));
                              }
                          };
                          typeIn(c.refused);
                          // A click on the next cell ends the edit, which the text refuses.
                          const size_t before = boxes.seen.size();
                          const rect next = ValueGridOf_vn(w)->CellTextRect(1, 0);
                          personClicks(canvasOf(w->dlog), QPoint((next.left + next.right) / 2, (next.top + next.bottom) / 2));
                          ASSERT_TRUE(SettleUntil([&] {
                              return boxes.seen.size() > before && !QApplication::activeModalWidget();
                          })) << "no error box";
                          SettleIdle();
                          ASSERT_TRUE(field->isVisible()) << "the refused text's field closed";
                          if (c.okay) typeIn("50");  // the person puts a number in its place before Okay
                      }
                      const size_t boxesBefore = boxes.seen.size();
                      personClicksItem(w->dlog, c.okay ? w->okay : w->close);
                      SettleIdle();
                      EXPECT_TRUE(SettleUntil([&] { return subWindowTitled(caption) == nullptr; }, 20000))
                          << "the first click on " << (c.okay ? "Okay" : "Close") << " did nothing";
                      // The refused text's box was seen once: Close drops the text without it.
                      EXPECT_EQ(boxes.seen.size(), boxesBefore) << boxes.seen.back();
                      if (ProbEditWindow_vn* left = tableEditorOf(asia)) CloseProbEdit_vn(left->ed, false);
                      SettleIdle();
                      if (QDialog* left = shownDialog()) {
                          QPushButton* close = buttonLabelled(left, "Close");
                          ASSERT_NE(close, nullptr);
                          close->click();
                          ASSERT_TRUE(SettleUntil([] { return shownDialog() == nullptr; }));
                      }
                      ASSERT_TRUE(SettleUntil([&] { return subWindowTitled(caption) == nullptr; }));
                  }
              }),
              0);
}

// Once the node dialog or a question box is gone, the keyboard is the net window's again,
// with no click to take it back: a person's Delete removes the selected node, and Ctrl+Z
// after a question brings it back.
TEST(DesktopSessionGuiTest, KeysReachTheNetAfterADialogOrABoxCloses) {
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers& boxes, vnet* asia, vnode* smoking) {
                  const int32_t nodes = asia->rlnet->nodes.count;
                  doubleClick(asia, {smoking->center.x, smoking->bounds.top + 4});
                  ASSERT_TRUE(SettleUntil([] { return shownDialog() != nullptr; })) << "no node dialog";
                  QPushButton* close = buttonLabelled(shownDialog(), "Close");
                  ASSERT_NE(close, nullptr);
                  personClicks(close, close->rect().center());
                  ASSERT_TRUE(SettleUntil([] { return shownDialog() == nullptr; })) << "the dialog stayed";
                  SettleIdle();
                  ASSERT_EQ(asia->selectnodes.count, 1);
                  // Each key waits in the program's queue for its main loop's step, which reads
                  // the accelerators.
                  ASSERT_TRUE(SystemKey(Qt::Key_Delete)) << "no window has the keyboard after the node dialog";
                  SettleIdle();
                  EXPECT_EQ(asia->rlnet->nodes.count, nodes - 1) << "Delete did not reach the net";
                  const size_t before = boxes.seen.size();
                  boxes.answer("re-arrange", "No");
                  choose(LAYOUT);
                  boxes.forgetAnswers();
                  ASSERT_EQ(boxes.seen.size(), before + 1) << "Layout asked nothing";
                  ASSERT_TRUE(SystemKey(Qt::Key_Z, Qt::ControlModifier)) << "no window has the keyboard after the box";
                  SettleIdle();
                  EXPECT_EQ(asia->rlnet->nodes.count, nodes) << "Ctrl+Z did not reach the net";
              }),
              0);
}

// Return in a table cell's field enters its value and ends the cell's edit; the editor
// stays open for the next cell, and keeps the keyboard: a second Return is Okay's.
TEST(DesktopSessionGuiTest, ReturnInATableCellEntersItsValue) {
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers& boxes, vnet* asia, vnode* smoking) {
                  click(asia, {smoking->center.x, smoking->bounds.top + 4});
                  choose(EDIT_TABLE);
                  ProbEditWindow_vn* w = tableEditorOf(asia);
                  ASSERT_NE(w, nullptr) << "no table editor";
                  const rect cell = ValueGridOf_vn(w)->CellTextRect(0, 0);
                  personClicks(canvasOf(w->dlog), QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
                  ASSERT_TRUE(SettleUntil([&] { return w->celledit != nullptr; })) << "no cell field";
                  // The window system gives the program's frame the keyboard, as a desktop
                  // gives it to the program a person works in.
                  frameWindow()->windowHandle()->requestActivate();
                  SettleIdle();
                  auto type = [](const std::string& digits) {
                      for (char typed : digits) ASSERT_TRUE(SystemKey(Qt::Key_0 + (typed - '0'), Qt::NoModifier, QString(typed)));
                      SettleIdle();
                  };
                  type("30");
                  ASSERT_TRUE(SystemKey(Qt::Key_Tab, Qt::NoModifier, "\t"));  // on to the row's second cell
                  SettleIdle();
                  type("70");
                  ASSERT_TRUE(SystemKey(Qt::Key_Return, Qt::NoModifier, "\r"));
                  SettleIdle();
                  EXPECT_EQ(w->celledit, nullptr) << "the cell is still being edited";
                  EXPECT_NEAR(w->ed->probs[0], 0.3, 1e-6) << "the typed value was not entered";
                  EXPECT_NEAR(w->ed->probs[1], 0.7, 1e-6) << "Tab did not go on to the next cell";
                  ASSERT_EQ(tableEditorOf(asia), w) << "Return closed the editor";
                  ASSERT_TRUE(SystemKey(Qt::Key_Return, Qt::NoModifier, "\r"));
                  SettleIdle();
                  EXPECT_EQ(tableEditorOf(asia), nullptr) << "the second Return did not reach the editor";
                  EXPECT_NEAR(smoking->RealNode()->rel.probs.table[0], 0.3, 1e-6) << "Okay did not give the node its table";
                  EXPECT_TRUE(boxes.seen.empty()) << boxes.seen.front();
                  if (ProbEditWindow_vn* left = tableEditorOf(asia)) CloseProbEdit_vn(left->ed, false);
                  SettleIdle();
              }),
              0);
}

// The node dialog's kind and discreteness popups show each of their entries whole, in the
// popup font: a continuous node reads "Continuous", not a cut word.
TEST(DesktopSessionGuiTest, TheNodeDialogsPopupsShowTheirEntriesWhole) {
    Shots shots;
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers& boxes, vnet* asia, vnode* smoking) {
                  bnode* node = smoking->RealNode();
                  ASSERT_EQ(ChangeNodeDiscrete_bn(node, false, true), 0);
                  doubleClick(asia, {smoking->center.x, smoking->bounds.top + 4});
                  ASSERT_TRUE(SettleUntil([] { return shownDialog() != nullptr; })) << "no node dialog";
                  shots.take("nodedialog-continuous");
                  int checked = 0;
                  for (dialogitem_fc* item : ActiveDialog_fc->items) {
                      if (item->itemtype != POPUP_DIALOG_ITEM || (item->OSItemNum != 540 && item->OSItemNum != 541)) continue;
                      const popup_fc* popup = PopupOf__fc(item);
                      ASSERT_NE(popup, nullptr);
                      QString entries = QString::fromStdString(popup->choices);
                      for (const QString& entry : entries.remove('&').split('\n')) {
                          std::string text = entry.toStdString();
                          popup_fc shown = *popup;
                          shown.shown = text.data();
                          const popuplayout_fc layout = PopupLayout__fc(&shown);
                          EXPECT_TRUE(layout.drawtext && layout.text == text) << text << " shows as '" << layout.text << "'";
                          ++checked;
                      }
                  }
                  EXPECT_EQ(checked, 6) << "the kind's four entries and the discreteness' two";
                  QPushButton* close = buttonLabelled(shownDialog(), "Close");
                  ASSERT_NE(close, nullptr);
                  boxes.answer("", "Discard");
                  close->click();
                  ASSERT_TRUE(SettleUntil([] { return shownDialog() == nullptr; }));
              }),
              0);
}

// Sixteen steps that add nodes and links, undone as far as the history keeps them and then
// all redone by their keys: every link is drawn again at once, as a whole repaint draws it.
TEST(DesktopSessionGuiTest, RedoingAllOfASessionsLinksDrawsThem) {
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  vnet* view = NewNetWindow();
                  ASSERT_NE(view, nullptr);
                  std::vector<coord> top, bottom;
                  for (int32_t k = 0; k < 4; ++k) {
                      top.push_back(PlaceNode(view, ("T" + std::to_string(k)).c_str(), 80 + 150 * k, 80)->center);
                      bottom.push_back(PlaceNode(view, ("B" + std::to_string(k)).c_str(), 80 + 150 * k, 280)->center);
                  }
                  SettleIdle();
                  std::vector<std::pair<coord, coord>> links;
                  for (int32_t k = 0; k < 4; ++k) links.push_back({top[k], bottom[k]});
                  for (int32_t k = 0; k < 3; ++k) links.push_back({top[k], bottom[k + 1]});
                  links.push_back({top[3], bottom[0]});
                  for (const auto& [from, to] : links) {
                      choose(ADD_LINK);
                      drag(view, from, to);
                  }
                  auto linksInNet = [view] {
                      int32_t count = 0;
                      for (int32_t k = 0; k < view->rlnet->nodes.count; ++k) count += view->rlnet->nodes.items[k]->preds.count;
                      return count;
                  };
                  ASSERT_EQ(linksInNet(), 8) << "the link tool did not draw every link";
                  QWidget* canvas = canvasOf(view->Window);
                  int32_t undone = 0;
                  for (; menuEnabled(UNDO) && undone < 40; ++undone) postKey(canvas, Qt::Key_Z, Qt::ControlModifier);
                  EXPECT_GE(undone, 5) << "the history kept fewer steps than its levels";
                  EXPECT_LT(linksInNet(), 8) << "no link was undone";
                  for (int32_t k = 0; k < undone; ++k) postKey(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                  EXPECT_EQ(view->rlnet->nodes.count, 8);
                  EXPECT_EQ(linksInNet(), 8) << "redo-all did not bring every link back";
                  shots.take("redo-all");
                  expectAsRepainted(view, "redoing all the steps undone");
              }),
              0);
}


namespace {

// A new state added to the node in its dialog, opened by a double click, and applied by OK.
void addStateInDialog(vnet* view, vnode* vnd) {
    doubleClick(view, {vnd->center.x, vnd->bounds.top + 4});
    ASSERT_TRUE(SettleUntil([] { return shownDialog() != nullptr; })) << "no node dialog";
    QPushButton* added = buttonLabelled(shownDialog(), "New");
    ASSERT_NE(added, nullptr);
    added->click();
    SettleIdle();
    buttonLabelled(shownDialog(), "OK")->click();
    ASSERT_TRUE(SettleUntil([] { return shownDialog() == nullptr; })) << "the dialog stayed";
}

}  // namespace

// A new state added in the node dialog empties the tables of the node and its children: the
// Messages window names them and says Undo brings them back, and Ctrl+Z does.
TEST(DesktopSessionGuiTest, ANewStateSaysWhichTablesItEmptied) {
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers& boxes, vnet* asia, vnode* smoking) {
                  bnode* cancer = nodeNamed(asia, "lung_cancer")->RealNode();
                  ASSERT_TRUE(cancer->rel.probs.IsAllocated());
                  ASSERT_NO_FATAL_FAILURE(addStateInDialog(asia, smoking));
                  ASSERT_EQ(smoking->RealNode()->var.numstates, 3);
                  EXPECT_FALSE(cancer->rel.probs.IsAllocated());
                  const std::string said = messagesText();
                  EXPECT_NE(said.find("emptied the tables of smoking, lung_cancer, bronchitis; Undo restores them"),
                            std::string::npos)
                      << said;
                  EXPECT_TRUE(boxes.seen.empty()) << boxes.seen.front();
                  postKey(canvasOf(asia->Window), Qt::Key_Z, Qt::ControlModifier);
                  SettleIdle();
                  EXPECT_EQ(smoking->RealNode()->var.numstates, 2);
                  EXPECT_TRUE(cancer->rel.probs.IsAllocated()) << "Undo did not restore the child's table";
              }),
              0);
}

// Beliefs that no longer hold are drawn as such at once: a new state on smoking of the
// compiled net empties its children's tables, and the window shows their beliefs as stale
// without waiting for a repaint of its own.
TEST(DesktopSessionGuiTest, ANewStateShowsTheBeliefsItMadeStaleAtOnce) {
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers&, vnet* asia, vnode* smoking) {
                  choose(COMPILE);
                  SettleIdle();
                  bnode* cancer = nodeNamed(asia, "lung_cancer")->RealNode();
                  ASSERT_TRUE(cancer->beliefvalid) << "the net was not compiled and updated";
                  ASSERT_NO_FATAL_FAILURE(addStateInDialog(asia, smoking));
                  SettleIdle();
                  ASSERT_FALSE(cancer->rel.probs.IsAllocated()) << "the child's table was kept";
                  EXPECT_FALSE(cancer->beliefvalid);
                  expectAsRepainted(asia, "a new state emptied the children's tables");
              }),
              0);
}

// Save As under a new name keeps the way forward: a move undone before it is redone after it
// by Ctrl+Shift+Z, and the net bears the new file's name.
TEST(DesktopSessionGuiTest, SaveAsKeepsTheStepsToRedo) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers&, vnet* asia, vnode* smoking) {
                  QWidget* canvas = canvasOf(asia->Window);
                  const coord was = smoking->center;
                  drag(asia, {was.x, smoking->bounds.top + 4}, {was.x + 40, smoking->bounds.top + 4});
                  const coord moved = smoking->center;
                  ASSERT_NE(moved.x, was.x) << "the drag did not move the node";
                  postKey(canvas, Qt::Key_Z, Qt::ControlModifier);
                  ASSERT_EQ(smoking->center.x, was.x) << "Ctrl+Z did not undo the move";
                  const QString file = folder.filePath("asia_kept.dne");
                  whenShown([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                            [file](QWidget* w) {
                                chooseFile(static_cast<QFileDialog*>(w), file);
                            });
                  choose(250);  // Save As
                  ASSERT_TRUE(QFileInfo::exists(file)) << "nothing was saved";
                  EXPECT_STREQ(asia->rlnet->name, "asia_kept");
                  EXPECT_TRUE(menuEnabled(302)) << "Redo is gone after Save As";
                  postKey(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                  EXPECT_EQ(smoking->center.x, moved.x) << "Ctrl+Shift+Z did not redo the move";
              }),
              0);
}


// Window > Close All asks every question before it closes a window: with one net compiled and
// holding a finding and another with an unsaved move, a Cancel at the second's save question
// leaves both nets, the first's compilation and finding, and the Messages window, as they were.
TEST(DesktopSessionGuiTest, CloseAllCancelledClosesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    for (const char* name : {"e1.dne", "e2.dne"})
        std::filesystem::copy_file(std::filesystem::path(TARVEK_NETS_DIR) / "asia.dne", folder / name);
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  openNet(folder / "e1.dne");
                  vnet* e1 = ActiveView();
                  ASSERT_NE(e1, nullptr);
                  choose(COMPILE);
                  ASSERT_GE(e1->rlnet->JuncStep, 1) << "e1 did not compile";
                  vnode* smoking = nodeNamed(e1, "smoking");
                  e1->CenterOn(smoking->center.x, smoking->center.y);
                  SettleIdle();
                  std::optional<coord> bar = barPoint(smoking, 0);
                  ASSERT_TRUE(bar) << "smoking shows no bars";
                  click(e1, *bar);
                  ASSERT_EQ(smoking->RealNode()->finding.state, 0) << "the click entered no finding";
                  choose(MESSAGES);
                  openNet(folder / "e2.dne");
                  vnet* e2 = ActiveView();
                  ASSERT_NE(e2, e1);
                  vnode* moved = nodeNamed(e2, "smoking");
                  e2->CenterOn(moved->center.x, moved->center.y);
                  SettleIdle();
                  drag(e2, {moved->center.x, moved->bounds.top + 4}, {moved->center.x + 40, moved->bounds.top + 4});
                  const size_t windows = platform::mdiChildren(hwndClient__fc).size();
                  ASSERT_EQ(windows, 3u);
                  std::vector<std::string> asked;
                  whenShown([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); },
                            [&asked](QWidget* w) {
                                asked.push_back(w->windowTitle().toStdString());
                                for (QLabel* label : w->findChildren<QLabel*>()) asked.back() += " " + label->text().toStdString();
                                if (QPushButton* cancel = buttonLabelled(w, "Cancel")) cancel->click();
                            });
                  choose(CLOSE_ALL);
                  ASSERT_EQ(asked.size(), 1u) << "no save question";
                  EXPECT_NE(asked[0].find("e2"), std::string::npos) << asked[0];
                  EXPECT_EQ(platform::mdiChildren(hwndClient__fc).size(), windows) << "Cancel closed windows";
                  ASSERT_EQ(NetsOfWindows_vn().size(), 2u);
                  EXPECT_GE(e1->rlnet->JuncStep, 1) << "the first net lost its compilation";
                  EXPECT_EQ(smoking->RealNode()->finding.state, 0) << "the first net lost its finding";
                  EXPECT_NE(MessagesWindow__fc, platform::WindowId{}) << "Messages closed";
              }),
              0);
}

// The places of every node of a view, in the net's order.
std::vector<std::pair<int32_t, int32_t>> placesOf(vnet* view) {
    std::vector<std::pair<int32_t, int32_t>> places;
    for (int32_t k = 1; k <= view->rlnet->nodes.count; ++k) places.emplace_back(NodeNo(view, k)->center.x, NodeNo(view, k)->center.y);
    return places;
}

// Layout > Align is a step of the history like a drag: with every node selected, Row and then
// Column line them up, Ctrl+Z twice puts each node back where it was, and Ctrl+Shift+Z twice
// lines them up again. Ctrl+Z with nothing to undo names the net, not its window's view.
TEST(DesktopSessionGuiTest, AlignedNodesGoBackOnUndo) {
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers& boxes, vnet* asia, vnode*) {
                  QWidget* canvas = canvasOf(asia->Window);
                  postKey(canvas, Qt::Key_Z, Qt::ControlModifier);
                  SettleIdle();
                  ASSERT_EQ(boxes.seen.size(), 1u) << "Ctrl+Z with no history said nothing";
                  EXPECT_NE(boxes.seen[0].find("for net 'asia'"), std::string::npos) << boxes.seen[0];
                  const auto before = placesOf(asia);
                  postKey(canvas, Qt::Key_A, Qt::ControlModifier);
                  SettleIdle();
                  ASSERT_EQ(asia->selectnodes.count, asia->nodes.count) << "Ctrl+A selected nothing";
                  choose(ALIGN_ROW);
                  const auto row = placesOf(asia);
                  ASSERT_NE(row, before) << "Row moved nothing";
                  EXPECT_TRUE(menuEnabled(UNDO)) << "the row left nothing to undo";
                  choose(ALIGN_ROW + 2);  // Column
                  const auto lined = placesOf(asia);
                  postKey(canvas, Qt::Key_Z, Qt::ControlModifier);
                  SettleIdle();
                  EXPECT_EQ(placesOf(asia), row) << "Ctrl+Z did not undo the column";
                  postKey(canvas, Qt::Key_Z, Qt::ControlModifier);
                  SettleIdle();
                  EXPECT_EQ(placesOf(asia), before) << "Ctrl+Z did not put the nodes back";
                  postKey(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                  postKey(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                  SettleIdle();
                  EXPECT_EQ(placesOf(asia), lined) << "Ctrl+Shift+Z did not line them up again";
                  EXPECT_EQ(boxes.seen.size(), 1u) << boxes.seen.back();
                  expectAsRepainted(asia, "the alignments undone and redone");
              }),
              0);
}

// The name a file dialog proposes, as its name field shows it.
QString proposedName(QFileDialog* dialog) {
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    return field ? field->text() : QString();
}

// A net read from a Hugin file is never saved over it in silence: Ctrl+S asks where, with the
// net file of its name beside it proposed, and the Hugin file stays as it was. Save As "x.net"
// is refused in a box that says why and asked again, never written as "x.net.dne".
TEST(DesktopSessionGuiTest, SavingANetReadFromAHuginFileShowsWhereItGoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    std::filesystem::copy_file(std::filesystem::path(TARVEK_NETS_DIR) / "asia.net", folder / "asia.net");
    auto contents = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string hugin = contents(folder / "asia.net");
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  openNet(folder / "asia.net");
                  vnet* view = ActiveView();
                  ASSERT_NE(view, nullptr);
                  vnode* moved = nodeNamed(view, "smoking");
                  ASSERT_NE(moved, nullptr);
                  view->CenterOn(moved->center.x, moved->center.y);
                  SettleIdle();
                  drag(view, {moved->center.x, moved->bounds.top + 4}, {moved->center.x + 40, moved->bounds.top + 4});
                  // Each file dialog answered in turn by the next of the answers, its proposal kept.
                  QStringList proposals;
                  std::vector<QString> answers;
                  QTimer poll;
                  QObject::connect(&poll, &QTimer::timeout, [&] {
                      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                      if (!dialog || dialog->property("answered").toBool()) return;
                      dialog->setProperty("answered", true);
                      proposals << proposedName(dialog);
                      const size_t k = static_cast<size_t>(proposals.size()) - 1;
                      chooseFile(dialog, k < answers.size() ? answers[k] : QString());
                  });
                  poll.start(20);
                  auto answerWith = [&](std::vector<QString> given) {
                      proposals.clear();
                      answers = std::move(given);
                  };
                  const QString dne = QString::fromStdString((folder / "asia.dne").string());
                  answerWith({dne});
                  postKey(canvasOf(view->Window), Qt::Key_S, Qt::ControlModifier);
                  ASSERT_EQ(proposals.size(), 1) << "Ctrl+S asked nothing";
                  EXPECT_TRUE(proposals[0].endsWith("asia.dne")) << proposals[0].toStdString();
                  EXPECT_TRUE(std::filesystem::exists(folder / "asia.dne")) << "nothing saved";
                  EXPECT_EQ(contents(folder / "asia.net"), hugin) << "the Hugin file was written over";
                  EXPECT_NE(messagesText().find(dne.toStdString()), std::string::npos) << messagesText();
                  EXPECT_EQ(platform::titleOf(view->Window->hwnd).find('*'), std::string::npos) << "still shown changed";
                  postKey(canvasOf(view->Window), Qt::Key_S, Qt::ControlModifier);
                  EXPECT_EQ(proposals.size(), 1) << "a second Ctrl+S asked again";
                  answerWith({});

                  answerWith({QString::fromStdString((folder / "x.net").string()), QString::fromStdString((folder / "x.dne").string())});
                  choose(250);  // Save As
                  ASSERT_EQ(proposals.size(), 2) << "the name ending in .net was not asked again";
                  EXPECT_TRUE(proposals[1].endsWith("x.dne")) << proposals[1].toStdString();
                  ASSERT_FALSE(boxes.seen.empty());
                  EXPECT_NE(boxes.seen.back().find("x.net"), std::string::npos) << boxes.seen.back();
                  EXPECT_FALSE(std::filesystem::exists(folder / "x.net.dne")) << "x.net.dne was written";
                  EXPECT_FALSE(std::filesystem::exists(folder / "x.net")) << "Hugin-named file was written";
                  EXPECT_TRUE(std::filesystem::exists(folder / "x.dne"));
              }),
              0);
}

// A new net's window, by File > New Network.
vnet* newNetByMenu() {
    choose(201);
    return ActiveView();
}

// A node made as a person makes one: its tool chosen in the menu, then a click on the net.
// NULL (with the failure reported) when the tool added none.
vnode* placeByTool(vnet* view, int32_t tool, coord at) {
    const int32_t before = view->nodes.count;
    choose(tool);
    click(view, at);
    EXPECT_EQ(view->nodes.count, before + 1) << "the tool " << tool << " added no node";
    return view->nodes.count == before + 1 ? NodeNo(view, view->nodes.count) : nullptr;
}

// The longest run of dark pixels along a row of the image inside `area`.
int longestDarkRun(const QImage& image, const QRect& area) {
    int longest = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(), run = 0; x <= r.right(); ++x) {
            run = QColor(image.pixel(x, y)).lightness() < 80 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return longest;
}

// A link that passes under a node's box is hidden by the box, not drawn through its name:
// three nature nodes in a row, the first linked to the third, the middle box shows no line
// across it, in the window as drawn and as a whole repaint draws it.
TEST(DesktopSessionGuiTest, ANodesBoxHidesTheLinksPassingUnderIt) {
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  vnet* view = newNetByMenu();
                  ASSERT_NE(view, nullptr);
                  std::vector<vnode*> made;
                  for (int32_t x : {80, 300, 520}) {
                      made.push_back(placeByTool(view, 1310, {x, 120}));
                      ASSERT_NE(made.back(), nullptr);
                  }
                  choose(ADD_LINK);
                  drag(view, made[0]->center, made[2]->center);
                  ASSERT_EQ(made[2]->RealNode()->preds.count, 1) << "the link tool added no link";
                  view->InvalidateAll();
                  SettleIdle();
                  shots.take("link-under-a-box");
                  const rect& box = made[1]->bounds;
                  const platform::Point a = clientPoint(view, {box.left, box.top}), b = clientPoint(view, {box.right, box.bottom});
                  const QRect inside(a.x + 3, a.y + 3, b.x - a.x - 6, b.y - a.y - 6);
                  ASSERT_GT(inside.width(), 8);
                  EXPECT_LT(longestDarkRun(SurfaceOf(view), inside), inside.width())
                      << "a line runs across the middle node's box";
                  expectAsRepainted(view, "drawing the link");
              }),
              0);
}

// File > Close shows Ctrl+F4 beside it, and Ctrl+F4 closes the net's window as Ctrl+W does.
TEST(DesktopSessionGuiTest, TheKeyFileCloseShowsClosesTheWindow) {
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers&, vnet* asia, vnode*) {
                  QAction* close = menuAction(CLOSE);
                  ASSERT_NE(close, nullptr);
                  const QString shown = close->text().section('\t', 1);
                  EXPECT_EQ(shown.toStdString(), "Ctrl+F4");
                  postKey(canvasOf(asia->Window), Qt::Key_F4, Qt::ControlModifier);
                  EXPECT_TRUE(SettleUntil([] { return NetsOfWindows_vn().empty(); }, 10000)) << "Ctrl+F4 closed nothing";
              }),
              0);
}

// ---- A person's keys on an X server with no window manager: boxes, prompts, fields, menus ----
//
// Only the window system says which window has the keyboard, so these run on a virtual X
// server (the test program running them there itself, below), where nothing but the program
// hands the keyboard from window to window.

namespace {

bool onXServer() { return QGuiApplication::platformName() == "xcb"; }

// A person at each modal window `is` picks out (a box, a prompt) as it comes up: once it is on
// the screen and the window system has settled, `act` types at it. Polled, so that it is
// found in the program's modal loop.
class AtEachModal {
  public:
    AtEachModal(std::function<bool(QWidget*)> is, std::function<void(QWidget*)> act)
        : is_(std::move(is)), act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->property("typedAt").toBool() || !is_(modal)) return;
            modal->setProperty("typedAt", true);
            ++met;
            QtWaitUntilExposed(modal, 20000);
            QtSettle(20000);
            act_(modal);
        });
        poll_.start(20);
    }
    int met = 0;

  private:
    std::function<bool(QWidget*)> is_;
    std::function<void(QWidget*)> act_;
    QTimer poll_;
};

bool isBox(QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }
bool isPrompt(QWidget* w) { return !isBox(w) && w->findChild<QLineEdit*>() != nullptr; }

// Typed as a person types it, at the window that has the keyboard: letters, digits and the
// marks of a file's path.
void typeText(const std::string& text) {
    for (char c : text) {
        int key = Qt::Key_A + (std::toupper(static_cast<unsigned char>(c)) - 'A');
        if (std::isdigit(static_cast<unsigned char>(c))) key = Qt::Key_0 + (c - '0');
        if (c == '/' || c == '.' || c == '-' || c == '_') key = c;  // the toolkit's codes of these are their characters
        SystemKey(key, Qt::NoModifier, QString(c));
    }
}

}  // namespace

namespace {

// The net as its file writes it, the line of its making and the beliefs left out: the
// beliefs are written only while the net is compiled, and redoing a table's change takes
// the compilation away as making it did.
std::string fileText(vnet* view) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("net.dne").toStdString();
    filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env_sy);
    EXPECT_EQ(WriteNetText_bn(view->rlnet, file), nullptr);
    freefilespec_ut(file);
    std::ifstream in(path);
    std::string text, line;
    while (std::getline(in, line))
        if (line.find("// File created by ") == std::string::npos && line.rfind("\tbelief = ", 0) != 0) text += line + "\n";
    return text;
}

}  // namespace

// Typing into a prompt replaces the value it shows: Grid Spacing's "6" and Zoom To's "100"
// become what is typed.
TEST(DesktopSessionGuiTest, OnScreenTypingIntoAPromptReplacesItsValue) {
    if (!onXServer()) GTEST_SKIP() << "on an X server only";
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;  // a range error would answer itself and the prompt ask again
                  boxes.start();
                  vnet* asia = nullptr;
                  vnode* smoking = nullptr;
                  ASSERT_NO_FATAL_FAILURE(openAsiaAtSmoking(asia, smoking));
                  struct Case {
                      int32_t command;
                      const char* typed;
                      std::function<double()> value;
                      double expected;
                  };
                  for (const Case& c : {Case{GRID_SPACING, "12", [asia] { return double(asia->gridspace[0]); }, 12},
                                        Case{ZOOM_TO, "150", [asia] { return asia->magnification; }, 1.5}}) {
                      SCOPED_TRACE(c.command);
                      std::vector<std::string> fields;
                      AtEachModal person(isPrompt, [&](QWidget* prompt) {
                          auto* field = prompt->findChild<QLineEdit*>();
                          typeText(c.typed);
                          fields.push_back(field->text().toStdString());
                          if (fields.size() == 1) shots.takeAsShown(c.command == GRID_SPACING ? "keys-grid-prompt" : "keys-zoom-prompt");
                          SystemKey(field->text() == c.typed ? Qt::Key_Return : Qt::Key_Escape);
                      });
                      choose(c.command);
                      ASSERT_TRUE(SettleUntil([] { return !QApplication::activeModalWidget(); }));
                      ASSERT_GE(fields.size(), 1u) << "no prompt";
                      for (const std::string& shown : fields) EXPECT_EQ(shown, c.typed) << "typing did not replace the value";
                      EXPECT_DOUBLE_EQ(c.value(), c.expected);
                      EXPECT_TRUE(boxes.seen.empty()) << boxes.seen.front();
                  }
              }),
              0);
}

namespace {

// The program's queue run through its main loop's step (a modeless dialog's keys, Tab among
// them, are read there) until `done` holds.
bool mainLoopUntil(const std::function<bool()>& done) { return SettleUntil(done); }

// asia opened at smoking and smoking's node dialog opened by a double click; the program
// idle. NULL (with the failure reported) when either did not come.
dialog_fc* openSmokingsDialog() {
    vnet* asia = nullptr;
    vnode* smoking = nullptr;
    openAsiaAtSmoking(asia, smoking);
    if (!asia || !smoking) return nullptr;
    doubleClick(asia, {smoking->center.x, smoking->bounds.top + 4});
    EXPECT_TRUE(SettleUntil([] { return shownDialog() != nullptr && ActiveDialog_fc != nullptr; })) << "no node dialog";
    SettleIdle();
    return ActiveDialog_fc;
}

// Tab pressed until the dialog's item `id` has the keyboard; false when it never came.
bool tabTo(dialog_fc* dialog, int32_t id) {
    for (int k = 0; k < 12; ++k) {
        if (platform::focusWindow() == platform::item(dialog->hwnd, id)) return true;
        if (!SystemKey(Qt::Key_Tab, Qt::NoModifier, "\t")) return false;
        SettleIdle();
    }
    return platform::focusWindow() == platform::item(dialog->hwnd, id);
}

void closeWithoutApplying(QDialog* dialog) {
    if (!dialog) return;
    QPushButton* close = buttonLabelled(dialog, "Close");
    ASSERT_NE(close, nullptr);
    close->click();
    ASSERT_TRUE(SettleUntil([] { return shownDialog() == nullptr; })) << "the node dialog stayed";
}

}  // namespace

// The node dialog's state name, entered by Tab, has its whole text selected; a name refused
// as Tab leaves it raises a box that has the keyboard, Return answers it, and the keyboard is
// the dialog's again, the name put back and selected.
TEST(DesktopSessionGuiTest, OnScreenAnErrorBoxRaisedByTabTakesTheKeys) {
    if (!onXServer()) GTEST_SKIP() << "on an X server only";
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  dialog_fc* dialog = openSmokingsDialog();
                  ASSERT_NE(dialog, nullptr);
                  ASSERT_TRUE(tabTo(dialog, STATE_NAME_ITEM)) << "Tab never reached the state's name";
                  auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                  ASSERT_NE(field, nullptr);
                  const QString name = field->text();
                  EXPECT_EQ(field->selectedText(), name) << "Tab into the field left its text unselected";
                  shots.take("keys-tab-state-name");
                  typeText("9");
                  SettleIdle();  // a control's keys reach it through the program's queue
                  EXPECT_EQ(field->text().toStdString(), "9") << "the typed 9 did not replace the name";
                  bool hadKeys = false, tookReturn = false;
                  AtEachModal person(isBox, [&](QWidget* box) {
                      hadKeys = QGuiApplication::focusWindow() == box->windowHandle();
                      shots.takeAsShown("keys-box-after-tab");
                      SystemKey(Qt::Key_Return, Qt::NoModifier, "\r");
                      tookReturn = !box->isVisible();
                      if (!tookReturn) static_cast<QMessageBox*>(box)->defaultButton()->click();  // the mouse, as before
                  });
                  ASSERT_TRUE(SystemKey(Qt::Key_Tab, Qt::NoModifier, "\t"));
                  ASSERT_TRUE(mainLoopUntil([&] { return person.met == 1 && !QApplication::activeModalWidget(); }))
                      << "no box";
                  SettleIdle();
                  EXPECT_TRUE(hadKeys) << "the box did not have the keyboard";
                  EXPECT_TRUE(tookReturn) << "Return did not answer the box";
                  EXPECT_EQ(QGuiApplication::focusWindow(), shownDialog()->windowHandle())
                      << "the keyboard did not go back to the node dialog";
                  EXPECT_EQ(field->text(), name) << "the refused name was not put back";
                  EXPECT_EQ(field->selectedText(), name);
                  shots.take("keys-box-answered");
                  closeWithoutApplying(shownDialog());
              }),
              0);
}

// The node dialog's Nature and Discrete drop-downs, tabbed to, show that they have the keys,
// and the mark goes with the keyboard.
TEST(DesktopSessionGuiTest, OnScreenTheNodeDialogsDropDownsShowTheFocus) {
    if (!onXServer()) GTEST_SKIP() << "on an X server only";
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  dialog_fc* dialog = openSmokingsDialog();
                  ASSERT_NE(dialog, nullptr);
                  QDialog* shown = shownDialog();
                  auto look = [&](int32_t id) {
                      const platform::Rect r = platform::frameOf(platform::item(dialog->hwnd, id));
                      return shown->grab(QRect(r.left, r.top, r.width(), r.height())).toImage();
                  };
                  const QImage natureUnfocused = look(KIND_POPUP), discreteUnfocused = look(DISCRETE_POPUP);
                  ASSERT_TRUE(tabTo(dialog, KIND_POPUP)) << "Tab never reached the Nature drop-down";
                  shots.take("keys-nature-focused");
                  EXPECT_NE(PixelDifferences(look(KIND_POPUP), natureUnfocused), "0 pixels") << "Nature shows no focus";
                  ASSERT_TRUE(tabTo(dialog, DISCRETE_POPUP)) << "Tab never reached the Discrete drop-down";
                  EXPECT_NE(PixelDifferences(look(DISCRETE_POPUP), discreteUnfocused), "0 pixels") << "Discrete shows no focus";
                  EXPECT_EQ(PixelDifferences(look(KIND_POPUP), natureUnfocused), "0 pixels") << "Nature kept its mark";
                  closeWithoutApplying(shown);
              }),
              0);
}

namespace {

// The node dialog's state drop-down, tabbed to, drops its list down at the keys a person
// uses for that: Down, Space, F4 and Alt+Down each open its menu.
TEST(DesktopSessionGuiTest, OnScreenTheNodeDialogsStateDropDownTakesKeys) {
    if (!onXServer()) GTEST_SKIP() << "on an X server only";
    EXPECT_EQ(RunTarvekWith([&] {
                  dialog_fc* dialog = openSmokingsDialog();
                  ASSERT_NE(dialog, nullptr);
                  ASSERT_TRUE(tabTo(dialog, STATE_POPUP)) << "Tab never reached the state drop-down";
                  int opened = 0;
                  QTimer poll;
                  QObject::connect(&poll, &QTimer::timeout, [&opened] {
                      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && menu->isVisible()) {
                          ++opened;
                          menu->close();
                      }
                  });
                  poll.start(20);
                  const std::pair<int, Qt::KeyboardModifiers> keys[] = {
                      {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Space, Qt::NoModifier},
                      {Qt::Key_F4, Qt::NoModifier}, {Qt::Key_Down, Qt::AltModifier}};
                  for (const auto& [key, mods] : keys) {
                      const int before = opened;
                      ASSERT_TRUE(tabTo(dialog, STATE_POPUP));
                      ASSERT_TRUE(SystemKey(key, mods, key == Qt::Key_Space ? " " : ""));
                      EXPECT_TRUE(SettleUntil([&] { return opened > before; }, 10000))
                          << "key " << key << " did not drop the list down";
                      SettleIdle();
                  }
                  closeWithoutApplying(shownDialog());
              }),
              0);
}

// Alt held down, a letter pressed and let go, Alt let go: to the window that has the keyboard,
// else, as the X server gives keys when no window has it, to the window under the pointer.
void altAndLetter(char letter) {
    QWindow* window = QGuiApplication::focusWindow();
    if (!window) window = QGuiApplication::topLevelAt(QCursor::pos());
    ASSERT_NE(window, nullptr) << "no window for the keys";
    const int key = Qt::Key_A + (std::toupper(letter) - 'A');
    const QString text(QChar(std::tolower(letter)));
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, {}, false, 1);
    qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::AltModifier, text, false, 1);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::AltModifier, text, false, 1);
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, {}, false, 1);
    QCoreApplication::processEvents();
}

// The menu a popup shows, by its title without the mnemonic mark; empty when none shows.
std::string shownMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu ? menu->title().remove('&').toStdString() : "";
}

}  // namespace

// Alt and a menu's letter open that menu, as soon as the program has started and in a net
// window: File and Window of the first menu bar, Network of a net's.
TEST(DesktopSessionGuiTest, OnScreenAltAndALetterOpenItsMenu) {
    if (!onXServer()) GTEST_SKIP() << "on an X server only";
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  SettleIdle();
                  for (auto [letter, menu] : {std::pair{'f', "File"}, std::pair{'w', "Window"}}) {
                      altAndLetter(letter);
                      EXPECT_TRUE(QtWaitUntil([menu = std::string(menu)] { return shownMenu() == menu; }, 5000))
                          << "Alt+" << letter << " opened '" << shownMenu() << "'";
                      if (letter == 'f') shots.takeAsShown("keys-alt-f");
                      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                      SettleIdle();
                  }
                  vnet* asia = openShared("asia.dne");
                  ASSERT_NE(asia, nullptr);
                  SettleIdle();
                  altAndLetter('n');
                  EXPECT_TRUE(QtWaitUntil([] { return shownMenu() == "Network"; }, 5000))
                      << "Alt+N opened '" << shownMenu() << "'";
                  shots.takeAsShown("keys-alt-n");
                  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
              }),
              0);
}

// A net opened by its path typed into the Open dialog, as a person types it (the dialog's
// completions showing as they type), leaves the keyboard with the program: Alt+N opens the
// net's Network menu.
TEST(DesktopSessionGuiTest, OnScreenANetOpenedByItsTypedPathLeavesTheKeysWithTheProgram) {
    if (!onXServer()) GTEST_SKIP() << "on an X server only";
    EXPECT_EQ(RunTarvekWith([&] {
                  SettleIdle();
                  const std::string path = (std::filesystem::path(TARVEK_NETS_DIR) / "asia.dne").lexically_normal().string();
                  AtEachModal person([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }, [&](QWidget*) {
                      typeText(path);
                      QtSettle(20000);  // the completions show
                      SystemKey(Qt::Key_Return, Qt::NoModifier, "\r");
                  });
                  choose(OPEN);
                  ASSERT_TRUE(SettleUntil([] { return ActiveView() != nullptr && !QApplication::activeModalWidget(); }))
                      << "the net did not open";
                  SettleIdle();
                  EXPECT_EQ(QGuiApplication::focusWindow(), frameWindow()->windowHandle()) << "the program lost the keyboard";
                  altAndLetter('n');
                  EXPECT_TRUE(QtWaitUntil([] { return shownMenu() == "Network"; }, 5000))
                      << "Alt+N opened '" << shownMenu() << "'";
                  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
              }),
              0);
}

// A compiled net, its window maximised, shows its whole drawing or scrolls to every part of
// it: asia's top and left nodes are in view, and what the window shows starts where its
// scroll bars say, so a drawing that fits is never left scrolled past its start. Run on a
// virtual X server with no window manager too.
TEST(DesktopSessionGuiTest, OnScreenAMaximisedCompiledNetShowsItsTopAndLeftNodes) {
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  vnet* asia = openShared("asia.dne");
                  ASSERT_NE(asia, nullptr);
                  choose(COMPILE);
                  ASSERT_GE(asia->rlnet->JuncStep, 1);
                  QMdiSubWindow* sub = subWindowOf(asia->Window);
                  ASSERT_NE(sub, nullptr);
                  sub->showMaximized();
                  ASSERT_TRUE(SettleUntil([&] { return sub->isMaximized(); }));
                  SettleIdle();
                  shots.take("maximised-compiled");
                  const window_fc* win = asia->Window;
                  const rect& shown = win->visible;
                  // Scrolled to its start, a window shows its drawing from the origin.
                  const int32_t left = static_cast<int32_t>(std::lround(win->scroll.x / win->zoom));
                  const int32_t top = static_cast<int32_t>(std::lround(win->scroll.y / win->zoom));
                  EXPECT_LE(std::abs(shown.left - left), 1) << "shows from x " << shown.left << ", scrolled " << win->scroll.x;
                  EXPECT_LE(std::abs(shown.top - top), 1) << "shows from y " << shown.top << ", scrolled " << win->scroll.y;
                  rect all{};
                  asia->NodesBounds(&all);
                  const bool fits = all.right <= shown.right - shown.left && all.bottom <= shown.bottom - shown.top;
                  for (int32_t k = 0; k < asia->nodes.count && fits; ++k) {
                      const vnode* vnd = asia->nodes.items[k];
                      EXPECT_TRUE(vnd->bounds.left >= shown.left && vnd->bounds.top >= shown.top &&
                                  vnd->bounds.right <= shown.right && vnd->bounds.bottom <= shown.bottom)
                          << vnd->RealNode()->var.name << " is cut off in a window that holds the whole drawing";
                  }
                  sub->showNormal();
                  ASSERT_TRUE(SettleUntil([&] { return !sub->isMaximized(); }));
                  SettleIdle();
                  expectAsRepainted(asia, "the window restored");
              }),
              0);
}

// The keys of boxes, prompts, fields and menus, and of the table editor, run on a virtual X
// server with no window manager.
TEST(DesktopSessionGuiTest, KeysOnAVirtualXServerWithNoWindowManager) {
    CheckShotsOfAnInnerRun("DesktopSessionGuiTest.OnScreen*:DesktopSessionGuiTest.TheFirstClickOnATableEditorActs:"
                           "DesktopSessionGuiTest.ReturnInATableCellEntersItsValue",
                           {"keys-tab-state-name", "keys-box-after-tab", "keys-box-answered", "keys-grid-prompt",
                            "keys-zoom-prompt", "keys-nature-focused", "keys-alt-f", "keys-alt-n",
                            "maximised-compiled"});
}

// A small influence diagram built from nothing as a modeller builds it (nodes of each kind
// by the tools, links by the link tool, a state added in the node dialog, tables made
// uniform and a utility typed into the table editor, nodes moved) and compiled, then undone
// as far as the history goes and redone again: the file written is the one written before,
// the kinds of the nodes' relations and the drawing's order included.
TEST(DesktopSessionGuiTest, UndoingAllAndRedoingAllGiveBackTheSameFile) {
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  vnet* view = newNetByMenu();
                  ASSERT_NE(view, nullptr);
                  QWidget* canvas = canvasOf(view->Window);
                  const std::vector<std::pair<int32_t, coord>> placed = {
                      {1310, {120, 90}}, {1310, {330, 90}}, {1320, {120, 260}}, {1330, {330, 260}}};
                  std::vector<vnode*> made;
                  for (const auto& [tool, at] : placed) {
                      made.push_back(placeByTool(view, tool, at));
                      ASSERT_NE(made.back(), nullptr);
                  }
                  vnode *a = made[0], *b = made[1], *d = made[2], *u = made[3];
                  for (auto [from, to] : {std::pair{a, b}, {a, d}, {d, u}}) {
                      choose(ADD_LINK);
                      drag(view, from->center, to->center);
                  }
                  for (vnode* child : {b, d, u}) ASSERT_EQ(child->RealNode()->preds.count, 1) << "the link tool did not add every link";
                  // A third state for the first node, in its dialog.
                  doubleClick(view, {a->center.x, a->bounds.top + 4});
                  ASSERT_TRUE(SettleUntil([] { return shownDialog() != nullptr; })) << "no node dialog";
                  buttonLabelled(shownDialog(), "New")->click();
                  SettleIdle();
                  buttonLabelled(shownDialog(), "OK")->click();
                  ASSERT_TRUE(SettleUntil([] { return shownDialog() == nullptr; })) << "the dialog stayed";
                  ASSERT_EQ(a->RealNode()->var.numstates, 3);
                  for (vnode* nature : {a, b}) {
                      click(view, {nature->center.x, nature->bounds.top + 4});
                      choose(3140);  // Uniform Probabilities
                      ASSERT_TRUE(nature->RealNode()->rel.probs.IsAllocated()) << nature->RealNode()->var.name;
                  }
                  // The utility's two cells typed into its table editor.
                  ASSERT_NO_FATAL_FAILURE(typeTable(view, u, {"30", "70"}));
                  // A late node with its parent and its table, so that the history undone
                  // holds a node's making too.
                  choose(1310);
                  click(view, {540, 260});
                  vnode* e = NodeNo(view, view->nodes.count);
                  ASSERT_EQ(e->center.x, 540) << "the nature tool added no node";
                  choose(ADD_LINK);
                  drag(view, d->center, e->center);
                  ASSERT_EQ(e->RealNode()->preds.count, 1) << "the link tool added no link";
                  click(view, {e->center.x, e->bounds.top + 4});
                  choose(3140);  // Uniform Probabilities
                  for (vnode* moved : {b, d}) drag(view, {moved->center.x, moved->bounds.top + 4}, {moved->center.x + 40, moved->bounds.top + 24});
                  choose(COMPILE);  // settles the kind of each node's relation, which the file writes
                  ASSERT_GE(view->rlnet->JuncStep, 1) << "the diagram did not compile: " << messagesText();
                  const std::string before = fileText(view);
                  int32_t undone = 0;
                  for (; menuEnabled(UNDO) && undone < 40; ++undone) postKey(canvas, Qt::Key_Z, Qt::ControlModifier);
                  EXPECT_GE(undone, 5) << "the history kept fewer steps than its levels";
                  for (int32_t k = 0; k < undone; ++k) postKey(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                  const std::string after = fileText(view);
                  shots.take("undone-redone");
                  EXPECT_EQ(after, before);
              }),
              0);
}

// Compiling a net drawn as label boxes draws its nodes as belief bars, grown: they make
// room, so that no two shown boxes overlap, and a click on a state of a box enters the
// finding into that box's node, not into one drawn over it (munin1 laid out on opening,
// whose spread would reach past the largest drawing, among them).
TEST(DesktopSessionGuiTest, NodesGrownByCompilingMakeRoom) {
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  struct Case { const char* file; const char* clicked; };
                  // munin1, the net whose boxes piled up most, is among the shared nets only.
                  for (const Case& net : {Case{"asia.dne", "dyspnoea"}, Case{"alarm.dne", "HR"}, Case{"pigs.dne", "p627253288"},
                                          Case{"munin1.dne", "R_APB_VOL_ACT"}}) {
                      SCOPED_TRACE(net.file);
                      if (!std::filesystem::exists(std::filesystem::path(TARVEK_NETS_DIR) / net.file)) continue;
                      vnet* view = openShared(net.file);
                      ASSERT_NE(view, nullptr);
                      ASSERT_NE(view->defdispform, BELIEFBARS_NODEDISP) << "the net opens drawn as belief bars";
                      choose(COMPILE);
                      ASSERT_EQ(view->defdispform, BELIEFBARS_NODEDISP);
                      shots.take((std::string("compiled-room-") + net.file).c_str());
                      auto overlap = [](const rect& a, const rect& b) {
                          return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                      };
                      // The window follows the spread: it still shows nodes, not empty paper.
                      SettleIdle();
                      bool someshown = false;
                      for (int32_t i = 1; i <= view->nodes.count && !someshown; ++i)
                          someshown = !NodeNo(view, i)->hidden && overlap(NodeNo(view, i)->bounds, view->Window->visible);
                      EXPECT_TRUE(someshown) << "the window shows no node after compiling";
                      for (int32_t i = 1; i <= view->nodes.count; ++i)
                          for (int32_t j = i + 1; j <= view->nodes.count; ++j) {
                              const vnode *a = NodeNo(view, i), *b = NodeNo(view, j);
                              if (a->hidden || b->hidden) continue;
                              EXPECT_FALSE(overlap(a->bounds, b->bounds))
                                  << a->RealNode()->var.name << " overlaps " << b->RealNode()->var.name;
                          }
                      vnode* clicked = nodeNamed(view, net.clicked);
                      ASSERT_NE(clicked, nullptr);
                      view->CenterOn(clicked->center.x, clicked->center.y);
                      SettleIdle();
                      // A press on the right half of the state's row enters it; the box is
                      // searched whole, for its rows may lie left of its middle. The state is
                      // the most probable, which the finding can't contradict.
                      const bnode* real = clicked->RealNode();
                      const intstate state = static_cast<intstate>(std::max_element(real->belief, real->belief + real->var.numstates) - real->belief);
                      std::optional<coord> at;
                      for (int32_t y = clicked->bounds.top; y < clicked->bounds.bottom && !at; ++y)
                          for (int32_t x = clicked->bounds.left; x < clicked->bounds.right && !at; ++x) {
                              bool meter = false, lefthalf = false;
                              if (clicked->StateAt(x, y, &meter, &lefthalf) == state && !lefthalf && !meter) at = coord{x, y};
                          }
                      ASSERT_TRUE(at) << net.clicked << " shows no bars";
                      click(view, *at);
                      for (int32_t k = 1; k <= view->nodes.count; ++k) {
                          const bnode* node = NodeNo(view, k)->RealNode();
                          EXPECT_EQ(node->finding.state, node == real ? state : UNDEF_STATE) << node->var.name;
                      }
                  }
              }),
              0);
}

namespace {

// Whether the segment from `a` to `b` passes through the inside of the rectangle.
bool segmentCrosses(const rect& box, coord a, coord b) {
    const int32_t steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (int32_t k = 0; k <= steps; ++k) {
        const int32_t x = a.x + (steps ? (b.x - a.x) * k / steps : 0), y = a.y + (steps ? (b.y - a.y) * k / steps : 0);
        if (x > box.left && x < box.right && y > box.top && y < box.bottom) return true;
    }
    return false;
}

}  // namespace

// A node copied from a net drawn as label boxes and pasted into one drawn as belief bars, in
// the open and at the drawing's top edge: the stub of the parent it left behind is drawn as
// a whole repaint draws it, reaches out from the node, and runs clear of its own label,
// which lies clear of the node.
TEST(DesktopSessionGuiTest, APastedNodesStubIsDrawnWhereItGoes) {
    Shots shots;
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers&, vnet* asia, vnode*) {
                  // The cancer node and its child, whose other parent stays behind.
                  vnode* cancer = nodeNamed(asia, "lung_cancer");
                  vnode* either = nodeNamed(asia, "tuberculos_or_cancer");
                  ASSERT_TRUE(cancer && either);
                  asia->CenterOn((cancer->center.x + either->center.x) / 2, (cancer->center.y + either->center.y) / 2);
                  SettleIdle();
                  click(asia, {cancer->center.x, cancer->bounds.top + 4});
                  // Shift held down over the click, as a person holds it.
                  QWidget* canvas = canvasOf(asia->Window);
                  postKeyEvent(canvas, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
                  SettleIdle();
                  click(asia, {either->center.x, either->bounds.top + 4});
                  postKeyEvent(canvas, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
                  SettleIdle();
                  ASSERT_EQ(asia->selectnodes.count, 2) << "Shift and a click did not add the node to the selection";
                  postKey(canvasOf(asia->Window), Qt::Key_C, Qt::ControlModifier);
                  choose(201);  // New Network
                  vnet* view = ActiveView();
                  ASSERT_NE(view, asia);
                  choose(850);  // Belief Bars
                  // Each stub of the node reaches out from it and runs clear of its label,
                  // which lies clear of the node.
                  auto expectStubsInTheOpen = [](vnode* pasted) {
                      for (int32_t i = 0; i < pasted->numlinks; ++i) {
                          const vnlink* stub = pasted->Link(i);
                          if (!pasted->IsDisconn(i) || !stub) continue;
                          const coord end = stub->path[0], onnode = stub->path[stub->numsegs];
                          EXPECT_GE(std::max(std::abs(end.x - onnode.x), std::abs(end.y - onnode.y)), 20)
                              << "a stub from " << onnode.x << "," << onnode.y << " to " << end.x << "," << end.y;
                          if (!stub->labelposn) continue;
                          const rect& label = stub->labelposn->box;
                          EXPECT_FALSE(segmentCrosses(label, end, onnode)) << "the stub runs through its label";
                          EXPECT_FALSE(label.left < pasted->bounds.right && pasted->bounds.left < label.right &&
                                       label.top < pasted->bounds.bottom && pasted->bounds.top < label.bottom)
                              << "the stub's label lies under its node";
                      }
                  };
                  auto pasteAt = [&](coord at, int32_t count) -> vnode* {
                      click(view, at);  // where the paste goes
                      const int32_t nodes = view->nodes.count;
                      postKey(canvasOf(view->Window), Qt::Key_V, Qt::ControlModifier);
                      EXPECT_EQ(view->nodes.count, nodes + count) << "nothing was pasted";
                      // The child, with the stub of the parent left behind.
                      for (int32_t k = nodes + 1; k <= view->nodes.count; ++k)
                          if (NodeNo(view, k)->RealNode()->preds.count == 2) return NodeNo(view, k);
                      return nullptr;
                  };
                  vnode* child = pasteAt({300, 200}, 2);
                  ASSERT_NE(child, nullptr);
                  expectStubsInTheOpen(child);
                  shots.take("pasted");
                  expectAsRepainted(view, "pasting");
                  // The child alone copied again and pasted at the drawing's top edge, with
                  // its two parents' stubs.
                  click(view, {child->center.x, child->bounds.top + 4});
                  ASSERT_EQ(view->selectnodes.count, 1);
                  postKey(canvasOf(view->Window), Qt::Key_C, Qt::ControlModifier);
                  vnode* top = pasteAt({500, 3}, 1);
                  ASSERT_NE(top, nullptr);
                  expectStubsInTheOpen(top);
                  shots.take("pasted-top");
                  expectAsRepainted(view, "pasting at the top edge");
              }),
              0);
}

namespace {

std::string fileContents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// File > Save as a person gives it, Ctrl+S, and the file's text then, without its creation
// line and its nodes' beliefs: beliefs are what the net last computed, and compiling is no
// step of the history.
std::string savedText(vnet* view, const std::filesystem::path& file) {
    std::filesystem::remove(file);
    postKey(canvasOf(view->Window), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(std::filesystem::exists(file)) << "Ctrl+S wrote no " << file;
    std::istringstream lines(WithoutCreationLine(fileContents(file)));
    std::string text;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("\tbelief = ", 0) != 0) text += line + "\n";
    return text;
}

// The middle of a link's first segment, where a press finds the link.
coord linkMiddle(const vnode* child, int32_t parent) {
    const vnlink* link = child->Link(parent);
    return {(link->path[0].x + link->path[1].x) / 2, (link->path[0].y + link->path[1].y) / 2};
}

// A node's name typed into its dialog, opened by a double click on its title, and OK.
void renameInDialog(vnet* view, vnode* vnd, const std::string& name) {
    doubleClick(view, {vnd->center.x, vnd->bounds.top + 4});
    ASSERT_TRUE(SettleUntil([] { return shownDialog() != nullptr; })) << "no node dialog";
    auto* field = qobject_cast<QLineEdit*>(widgetOfItem(shownDialog(), 530));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    postKey(field, Qt::Key_A, Qt::ControlModifier);
    for (char c : name) {
        const int key = std::isupper(static_cast<unsigned char>(c)) ? Qt::Key_A + (c - 'A') : Qt::Key_A + (c - 'a');
        postKey(field, key, std::isupper(static_cast<unsigned char>(c)) ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
    buttonLabelled(shownDialog(), "OK")->click();
    ASSERT_TRUE(SettleUntil([] { return shownDialog() == nullptr; })) << "the dialog stayed";
}

}  // namespace

// A modeller's session on a decision net with bent link paths, in two rounds. First: nodes
// of each kind added by the tools and linked, a table made uniform and one typed, nodes
// moved one and two at a time, a link bent, a node renamed, a node's kind changed with Ctrl
// held, the net compiled. Then: a node deleted and the deletion undone, a link added, a node
// deleted for good, nodes moved, a move undone, the net compiled again and a finding
// entered. After each round the net is saved, undone by Ctrl+Z until Undo greys and redone
// by Ctrl+Shift+Z until Redo greys, and saved again: the file is the one saved before, with
// the nodes' relation kinds, their drawing order and the links' paths.
TEST(DesktopSessionGuiTest, AModellersSessionUndoneAndRedoneSavesTheSameFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "treatment.dne";
    std::filesystem::copy_file(std::filesystem::path(TARVEK_FIXTURES_DIR) / "netfiles/treatment.dne", file);
    Shots shots;
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  openNet(file);
                  vnet* view = ActiveView();
                  ASSERT_NE(view, nullptr);
                  ASSERT_EQ(view->nodes.count, 4) << messagesText();
                  QWidget* canvas = canvasOf(view->Window);
                  vnode *disease = nodeNamed(view, "Disease"), *symptom = nodeNamed(view, "Symptom");
                  vnode *treat = nodeNamed(view, "Treat"), *value = nodeNamed(view, "Value");
                  ASSERT_TRUE(disease && symptom && treat && value);
                  auto title = [](const vnode* vnd) { return coord{vnd->center.x, vnd->bounds.top + 4}; };
                  auto link = [&](vnode* from, vnode* to) {
                      const int32_t parents = to->RealNode()->preds.count;
                      choose(ADD_LINK);
                      drag(view, from->center, to->center);
                      ASSERT_EQ(to->RealNode()->preds.count, parents + 1) << "the link tool added no link";
                  };
                  // Undone as far as the history goes and redone: the file saved then is
                  // the one saved before.
                  auto undoneAndRedone = [&](const char* round) {
                      SCOPED_TRACE(round);
                      const std::string before = savedText(view, file);
                      int32_t undone = 0;
                      for (; menuEnabled(UNDO) && undone < 60; ++undone) postKey(canvas, Qt::Key_Z, Qt::ControlModifier);
                      EXPECT_GE(undone, 5) << "the history kept fewer steps than its levels";
                      int32_t redone = 0;
                      for (; menuEnabled(302) && redone < 60; ++redone)
                          postKey(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                      EXPECT_EQ(redone, undone);
                      EXPECT_EQ(savedText(view, file), before);
                  };
                  // Nodes of each kind, linked; a table made uniform, one typed.
                  vnode* test = placeByTool(view, 1310, {570, 60});
                  ASSERT_NE(test, nullptr);
                  link(disease, test);
                  click(view, title(test));
                  choose(3140);  // Uniform Probabilities
                  ASSERT_TRUE(test->RealNode()->rel.probs.IsAllocated());
                  vnode* retest = placeByTool(view, 1320, {570, 230});
                  ASSERT_NE(retest, nullptr);
                  link(test, retest);
                  vnode* cost = placeByTool(view, 1330, {570, 380});
                  ASSERT_NE(cost, nullptr);
                  link(retest, cost);
                  link(treat, cost);
                  ASSERT_NO_FATAL_FAILURE(typeTable(view, cost, {"10", "40", "25", "5"}));
                  // Moves, one node and then two at once.
                  drag(view, title(symptom), {title(symptom).x - 30, title(symptom).y + 40});
                  click(view, title(disease));
                  postKeyEvent(canvas, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
                  SettleIdle();
                  click(view, title(value));
                  postKeyEvent(canvas, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
                  SettleIdle();
                  ASSERT_EQ(view->selectnodes.count, 2);
                  awaitSeparateClick();
                  drag(view, title(value), {title(value).x + 20, title(value).y + 30});
                  // The link from Symptom into Treat bent: selected by a click, its middle dragged.
                  const int32_t fromsymptom = ParentIndex_bn(treat->RealNode(), symptom->RealNode());
                  ASSERT_GE(fromsymptom, 0);
                  const coord middle = linkMiddle(treat, fromsymptom);
                  click(view, middle);
                  ASSERT_EQ(view->selectlinks.count, 1) << "the click did not select the link";
                  awaitSeparateClick();
                  drag(view, middle, {middle.x + 10, middle.y + 70});
                  EXPECT_GT(treat->Link(fromsymptom)->numsegs, 1) << "the drag did not bend the link";
                  // A rename, and a kind changed by the nature tool with Ctrl held.
                  ASSERT_NO_FATAL_FAILURE(renameInDialog(view, treat, "Therapy"));
                  ASSERT_STREQ(treat->RealNode()->var.name, "Therapy");
                  click(view, title(retest));
                  postKeyEvent(canvas, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
                  SettleIdle();
                  choose(1310);
                  postKeyEvent(canvas, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
                  SettleIdle();
                  EXPECT_EQ(retest->RealNode()->kind, NATURE_NODE) << "Ctrl and the nature tool kept the decision";
                  choose(3140);
                  // Compiled: the nodes grow into belief bars, and the steps undone next find
                  // them so.
                  choose(COMPILE);
                  ASSERT_GE(view->rlnet->JuncStep, 1) << "the net did not compile: " << messagesText();
                  undoneAndRedone("the first round");
                  shots.take("session-first-round");
                  // A node deleted and the deletion undone; another deleted for good; a finding.
                  click(view, title(symptom));
                  postKey(canvas, Qt::Key_Delete, Qt::NoModifier);
                  ASSERT_EQ(view->nodes.count, 6) << "Delete left the node";
                  postKey(canvas, Qt::Key_Z, Qt::ControlModifier);
                  ASSERT_EQ(view->nodes.count, 7) << "Ctrl+Z did not bring the node back";
                  symptom = nodeNamed(view, "Symptom");
                  ASSERT_NE(symptom, nullptr);
                  link(symptom, test);
                  click(view, title(value));
                  postKey(canvas, Qt::Key_Delete, Qt::NoModifier);
                  ASSERT_EQ(view->nodes.count, 6) << "Delete left the node";
                  for (vnode* vnd : {disease, symptom, test}) {
                      awaitSeparateClick();
                      drag(view, title(vnd), {title(vnd).x + 10, title(vnd).y + 10});
                  }
                  // A move undone at once: the node goes back under the nodes it was under.
                  const coord was = treat->center;
                  awaitSeparateClick();
                  drag(view, title(treat), {title(treat).x, title(treat).y + 20});
                  postKey(canvas, Qt::Key_Z, Qt::ControlModifier);
                  ASSERT_EQ(treat->center.y, was.y) << "Ctrl+Z did not undo the move";
                  if (menuEnabled(COMPILE)) choose(COMPILE);
                  std::optional<coord> bar = barPoint(symptom, 0);
                  ASSERT_TRUE(bar) << "Symptom shows no bars";
                  click(view, *bar);
                  ASSERT_EQ(symptom->RealNode()->finding.state, 0) << "the click entered no finding";
                  undoneAndRedone("the second round");
                  shots.take("session-second-round");
              }),
              0);
}

// A net file cut off inside a node's table opens with the nodes read whole before the cut,
// drawn where the file places them, and without the node the cut left half read; the read
// says where the file ends.
TEST(DesktopSessionGuiTest, AFileCutInATableOpensWithoutTheHalfReadNode) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string whole = fileContents(std::filesystem::path(TARVEK_FIXTURES_DIR) / "netfiles/treatment.dne");
    const std::string cutat = "functable = ((80, 20), (9";
    ASSERT_NE(whole.find(cutat), std::string::npos);
    const std::filesystem::path cut = std::filesystem::path(dir.path().toStdString()) / "treatment.dne";
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.find(cutat) + cutat.size());
    EXPECT_EQ(RunTarvekWith([&] {
                  BoxAnswers boxes;
                  boxes.start();
                  openNet(cut);
                  vnet* view = ActiveView();
                  ASSERT_NE(view, nullptr) << "no window for the net read before the cut";
                  std::vector<std::string> shown;
                  for (int32_t k = 1; k <= view->nodes.count; ++k) shown.push_back(NodeNo(view, k)->RealNode()->var.name);
                  std::sort(shown.begin(), shown.end());
                  EXPECT_EQ(shown, (std::vector<std::string>{"Disease", "Symptom", "Treat"}));
                  EXPECT_EQ(nodeNamed(view, "Treat")->center.x, 340) << "a node read whole lost its place";
                  std::string said = messagesText();
                  for (const std::string& box : boxes.seen) said += box + "\n";
                  EXPECT_NE(said.find("nexpected end of file in node 'Value'"), std::string::npos) << said;
              }),
              0);
}

// Window > Close All closes the windows and leaves the program running: its save question
// asks before closing; File > Exit's asks before quitting. Each is cancelled, and nothing
// closes.
TEST(DesktopSessionGuiTest, CloseAllAsksBeforeClosingAndExitBeforeQuitting) {
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers&, vnet* asia, vnode* smoking) {
                  drag(asia, {smoking->center.x, smoking->bounds.top + 4}, {smoking->center.x + 40, smoking->bounds.top + 4});
                  struct Case { int32_t command; const char* word; };
                  for (const Case& c : {Case{CLOSE_ALL, "closing"}, Case{295, "quitting"}}) {
                      SCOPED_TRACE(c.word);
                      std::string asked;
                      whenShown([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); },
                                [&asked](QWidget* w) {
                                    for (QLabel* label : w->findChildren<QLabel*>()) asked += label->text().toStdString();
                                    if (QPushButton* cancel = buttonLabelled(w, "Cancel")) cancel->click();
                                });
                      choose(c.command);
                      EXPECT_EQ(asked, std::string("Save changes to Tarvek document 'asia.dne' before ") + c.word + "?");
                      EXPECT_EQ(ActiveView(), asia) << "the net's window closed";
                  }
              }),
              0);
}

namespace {

// The toolbar's button of a command, by its tip.
QAction* toolButtonTipped(const char* tip) {
    auto* bar = frameWindow()->findChild<QToolBar*>();
    if (!bar) return nullptr;
    for (QAction* a : bar->actions())
        if (a->toolTip().startsWith(tip)) return a;
    return nullptr;
}

// The text of the Edit menu's Undo item, as opening the menu shows it.
std::string undoItemText() {
    QAction* undo = menuAction(UNDO);
    return undo ? undo->text().toStdString() : "";
}

}  // namespace

// Ctrl+R with a selected node that holds no finding would remove nothing: Remove Findings is
// greyed in the menu and on the toolbar, and the key leaves the net's findings and its
// history as they were. With the node holding the finding selected it removes the finding.
TEST(DesktopSessionGuiTest, RemoveFindingsIsGreyedWhenTheSelectionHoldsNone) {
    Shots shots;
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers& boxes, vnet* asia, vnode* smoking) {
                  choose(COMPILE);
                  std::optional<coord> bar = barPoint(smoking, 0);
                  ASSERT_TRUE(bar) << "smoking shows no bars";
                  click(asia, *bar);
                  ASSERT_EQ(smoking->RealNode()->finding.state, 0) << "the click entered no finding";
                  QWidget* canvas = canvasOf(asia->Window);
                  QAction* button = toolButtonTipped("Remove Case (Findings)");
                  ASSERT_NE(button, nullptr) << "no Remove Findings button";
                  // Nothing selected: every node's finding would go.
                  EXPECT_TRUE(menuEnabled(620));
                  vnode* bronchitis = nodeNamed(asia, "bronchitis");
                  ASSERT_NE(bronchitis, nullptr);
                  click(asia, {bronchitis->center.x, bronchitis->bounds.top + 4});
                  ASSERT_EQ(asia->selectnodes.count, 1);
                  ASSERT_EQ(asia->selectnodes.items[0], bronchitis);
                  EXPECT_FALSE(menuEnabled(620)) << "Remove Findings is offered for a node without findings";
                  SettleIdle();
                  EXPECT_FALSE(button->isEnabled()) << "the toolbar offers Remove Findings for a node without findings";
                  shots.take("remove-findings-greyed");
                  if (onXServer()) {  // the Network menu as a person opens it, its item greyed
                      altAndLetter('n');
                      EXPECT_TRUE(QtWaitUntil([] { return shownMenu() == "Network"; }, 5000)) << "Alt+N opened '" << shownMenu() << "'";
                      shots.takeAsShown("remove-findings-menu");
                      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                      SettleIdle();
                  }
                  const std::string undoText = undoItemText();
                  const size_t boxesBefore = boxes.seen.size();
                  postKey(canvas, Qt::Key_R, Qt::ControlModifier);
                  EXPECT_EQ(smoking->RealNode()->finding.state, 0) << "Ctrl+R on bronchitis removed smoking's finding";
                  EXPECT_EQ(undoItemText(), undoText) << "Ctrl+R left a step that undoes nothing";
                  EXPECT_EQ(boxes.seen.size(), boxesBefore);
                  click(asia, {smoking->center.x, smoking->bounds.top + 4});
                  EXPECT_TRUE(menuEnabled(620));
                  SettleIdle();
                  EXPECT_TRUE(button->isEnabled());
                  postKey(canvas, Qt::Key_R, Qt::ControlModifier);
                  EXPECT_EQ(smoking->RealNode()->finding.state, UNDEF_STATE) << "Ctrl+R on smoking kept its finding";
              }),
              0);
}

// The sensitivity report's summary names every node whole, however long, and its numbers
// stand in columns: asia's "tuberculos_or_cancer" is the longest name the summary lists.
TEST(DesktopSessionGuiTest, TheSensitivitySummaryShowsWholeNames) {
    Shots shots;
    EXPECT_EQ(runOnAsiaAtSmoking([&](BoxAnswers&, vnet* asia, vnode*) {
                  vnode* dyspnoea = nodeNamed(asia, "dyspnoea");
                  ASSERT_NE(dyspnoea, nullptr);
                  asia->CenterOn(dyspnoea->center.x, dyspnoea->center.y);
                  SettleIdle();
                  click(asia, {dyspnoea->center.x, dyspnoea->bounds.top + 4});
                  ASSERT_EQ(asia->selectnodes.count, 1);
                  const size_t before = messagesText().size();
                  choose(666);  // Sensitivity to Findings
                  const std::string said = messagesText().substr(before);
                  const size_t summary = said.find("due to a finding at another node:");
                  ASSERT_NE(summary, std::string::npos) << said;
                  // The rows after the two headings, each a name and then its numbers.
                  std::vector<std::string> rows;
                  for (size_t at = said.find('\n', summary) + 1; at < said.size();) {
                      const size_t end = said.find_first_of("\r\n", at);
                      rows.push_back(said.substr(at, end == std::string::npos ? std::string::npos : end - at));
                      if (end == std::string::npos) break;
                      at = said.find_first_not_of("\r\n", end);
                      if (rows.size() > 2 && rows.back().empty()) break;
                  }
                  std::erase_if(rows, [](const std::string& row) { return row.empty(); });
                  ASSERT_GE(rows.size(), 4u) << said;
                  // The first number's column, where the headings' first word after "Node" stands.
                  ASSERT_EQ(rows[0].rfind("Node", 0), 0u) << rows[0];
                  const size_t column = rows[0].find_first_not_of(' ', 4);
                  bool listed = false;
                  for (size_t k = 2; k < rows.size(); ++k) {
                      const std::string name = rows[k].substr(0, rows[k].find(' '));
                      listed = listed || name == "tuberculos_or_cancer";
                      EXPECT_EQ(rows[k].find_first_not_of(' ', name.size()), column) << "a row out of its column: " << rows[k];
                      EXPECT_GT(column, name.size()) << "no space after " << name;
                  }
                  EXPECT_TRUE(listed) << said;
                  shots.take("sensitivity-summary");
              }),
              0);
}

// What a person sees of the two on a virtual X server with no window manager: Remove Findings
// greyed on the toolbar and in the Network menu, and the sensitivity summary's whole names.
TEST(DesktopSessionGuiTest, GreyedRemoveFindingsAndWholeSummaryNamesOnAVirtualXServer) {
    CheckShotsOfAnInnerRun("DesktopSessionGuiTest.RemoveFindingsIsGreyedWhenTheSelectionHoldsNone:"
                           "DesktopSessionGuiTest.TheSensitivitySummaryShowsWholeNames",
                           {"remove-findings-greyed", "remove-findings-menu", "sensitivity-summary"});
}
