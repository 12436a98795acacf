// The scripted editing run played in the program on the Qt backend: menu choices trigger
// the menu bar's actions, keys and mouse gestures are toolkit events posted to the net
// window's canvas a little time apart (the drags poll the toolkit meanwhile), the node menu
// is a QMenu answered by choosing its entry and the file dialogs are Qt's own, answered
// with the run's file. After the run, presses that change the selection leave the window
// as a whole repaint draws it. Run again on a virtual X server, the same run ends in
// screenshots: the nodes selected, a link selected, and the node menu open over a node.

#include "ViewModel/ViewRecords.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/qt/QtSurface.h"
#include "App/Documents.h"
#include "Win_Face/FaceEvents.h"
#include "support/EditingScript.h"
#include "support/InnerShotRun.h"
#include "support/qt/SurfacePixels.h"
#include "support/ProgramRun.h"
#include "support/qt/FileDialogAnswers.h"
#include "support/qt/ProgramSteps.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace editingscript;

QMainWindow* frameWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(w); frame && frame->isVisible()) return frame;
    return nullptr;
}

QWidget* canvasOf(vnet* view) {
    platform::qt::Surface* surface = view && view->Window ? platform::qt::surfaceOf(view->Window->hwnd) : nullptr;
    return surface ? surface->widget() : nullptr;
}

// Runs `answer` on the first widget of type W that `find` gives, polling every 20 ms.
template <class W>
void whenShown(std::function<QWidget*()> find, std::function<void(W*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, find, answer] {
        if (auto* w = qobject_cast<W*>(find())) {
            poll->stop();
            poll->deleteLater();
            answer(w);
        }
    });
    poll->start(20);
}

QAction* entryOf(QMenu* menu, const std::string& text) {
    for (QAction* action : menu->actions())
        if (action->text().toStdString() == text) return action;
    return nullptr;
}

Qt::KeyboardModifiers qtmods(uint8_t mods) {
    Qt::KeyboardModifiers m;
    if (mods & platform::ShiftMod) m |= Qt::ShiftModifier;
    if (mods & platform::CtrlMod) m |= Qt::ControlModifier;
    return m;
}

int qtkey(platform::KeyCode code) {
    if (code >= platform::key::F1 && code <= platform::key::F12) return Qt::Key_F1 + (code - platform::key::F1);
    return code;  // letters
}

class QtPlayer {
  public:
    explicit QtPlayer(std::filesystem::path folder) { run.folder = std::move(folder); }

    void play(const Step& step) {
        // The clock judges double clicks: a step's first click is never one with the last.
        LetTimePass(platform::doubleClickTime() + 100);
        answer(step.answer);
        switch (step.input) {
        case Input::Menu: choose(step.command); break;
        case Input::Key: press(step.key, step.mods); break;
        case Input::Mouse: gesture(step.mouse); break;
        }
        Settle();
    }

    // The popup's answer, when a step wants more than choosing an entry.
    std::function<void(QMenu*)> onpopup;
    RunState run;

  private:
    void answer(const Answer& a) {
        switch (a.kind) {
        case AnswerKind::None: return;
        case AnswerKind::Popup:
            whenShown<QMenu>([] { return QApplication::activePopupWidget(); },
                             [this, text = a.text](QMenu* menu) {
                                 if (onpopup) return onpopup(menu);
                                 QAction* entry = entryOf(menu, text);
                                 EXPECT_NE(entry, nullptr) << "no entry " << text;
                                 if (entry) entry->trigger();
                                 menu->close();
                             });
            return;
        case AnswerKind::SaveFile:
        case AnswerKind::OpenFile:
            whenShown<QFileDialog>([] { return QApplication::activeModalWidget(); },
                                   [path = (run.folder / a.text).string()](QFileDialog* dialog) {
                                       chooseFile(dialog, QString::fromStdString(path));
                                   });
            return;
        }
    }

    // The menu bar's action for the command, its menus brought up to date as opening them would.
    void choose(int32_t command) {
        QMainWindow* frame = frameWindow();
        ASSERT_NE(frame, nullptr);
        for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
        QAction* found = nullptr;
        for (QAction* action : frame->menuBar()->findChildren<QAction*>())
            if (action->data().isValid() && action->data().toInt() == command && !action->menu()) found = action;
        ASSERT_NE(found, nullptr) << "no menu item " << command;
        EXPECT_TRUE(found->isEnabled()) << "the menu item is disabled";
        found->trigger();
    }

    QWidget* keytarget() {
        QWidget* canvas = canvasOf(ActiveView());
        return canvas ? canvas : frameWindow();
    }

    quint64 keytime = 0;
    void postkey(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers mods) {
        QString text;
        if (key >= 'A' && key <= 'Z' && !(mods & Qt::ControlModifier)) text = QChar(key);
        auto* event = new QKeyEvent(type, key, mods, text);
        event->setTimestamp(++keytime);  // each a new event, as the toolkit stamps them
        QCoreApplication::postEvent(to, event);
    }

    // The modifiers go down first and come up last, as fingers do.
    void press(platform::KeyCode code, uint8_t mods) {
        QPointer<QWidget> to = keytarget();
        ASSERT_NE(to, nullptr);
        Qt::KeyboardModifiers held;
        if (mods & platform::ShiftMod) postkey(to, QEvent::KeyPress, Qt::Key_Shift, held |= Qt::ShiftModifier);
        if (mods & platform::CtrlMod) postkey(to, QEvent::KeyPress, Qt::Key_Control, held |= Qt::ControlModifier);
        postkey(to, QEvent::KeyPress, qtkey(code), qtmods(mods));
        postkey(to, QEvent::KeyRelease, qtkey(code), qtmods(mods));
        deliverkeys();  // the command runs while the modifiers are still held
        if (!to) to = keytarget(); // the command closed the window: the keys come up where the keyboard went
        ASSERT_NE(to, nullptr);
        if (mods & platform::CtrlMod) postkey(to, QEvent::KeyRelease, Qt::Key_Control, held &= ~Qt::ControlModifier);
        if (mods & platform::ShiftMod) postkey(to, QEvent::KeyRelease, Qt::Key_Shift, held &= ~Qt::ShiftModifier);
        deliverkeys();
    }

    // The keys reach our queue while the toolkit runs, and the program's pump (not the
    // platform's own) takes them, so that they meet the accelerators first: until three
    // rounds in a row bring nothing.
    static void deliverkeys() {
        for (int quiet = 0; quiet < 3;) {
            platform::waitForInput(2);
            platform::Message m;
            bool came = false;
            while (platform::peekQueue(m, {}, platform::Msg::Created, platform::Msg::Call, false)) {
                PumpMessage_fc();
                came = true;
            }
            quiet = came ? 0 : quiet + 1;
        }
    }

    // Each input 40 ms after the one before, from a timer that runs inside the program's
    // own loops while a drag or the link tool follows the mouse.
    void gesture(const std::vector<MouseInput>& inputs) {
        vnet* view = ActiveView();
        QWidget* canvas = canvasOf(view);
        ASSERT_NE(canvas, nullptr);
        std::vector<std::function<void()>> posts;
        Qt::MouseButtons held;
        for (const MouseInput& in : inputs) {
            const platform::Point client = ClientPointOf(view, in.at);
            const QPointF local(client.x, client.y);
            const Qt::MouseButton button = in.right ? Qt::RightButton : Qt::LeftButton;
            QEvent::Type type = QEvent::MouseMove;
            Qt::MouseButton changed = Qt::NoButton;
            if (in.kind == MouseKind::Press) type = QEvent::MouseButtonPress, held |= button, changed = button;
            if (in.kind == MouseKind::Release) type = QEvent::MouseButtonRelease, held &= ~button, changed = button;
            posts.push_back([canvas, type, local, changed, buttons = held] {
                QCoreApplication::postEvent(canvas, new QMouseEvent(type, local, canvas->mapToGlobal(local), changed,
                                                                    buttons, Qt::NoModifier));
            });
        }
        size_t next = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (next < posts.size()) posts[next++]();
        });
        timer.start(40);
        SettleUntil([&] { return next >= posts.size(); });
        timer.stop();
        EXPECT_EQ(next, posts.size()) << "the gesture did not end";
    }
};

// ---- The selection marks after the run, and its screenshots on a virtual X server ----

// The frame on the screen (the whole screen with `everything`, popups included), once it is
// exposed and the program idle.
bool grab(const QString& path, bool everything) {
    auto exposed = [] {
        QMainWindow* frame = frameWindow();
        return frame && frame->windowHandle() && frame->windowHandle()->isExposed();
    };
    if (!SettleUntil(exposed)) return false;
    Settle();
    QMainWindow* frame = frameWindow();
    QScreen* screen = frame->windowHandle()->screen();
    if (!screen) return false;
    QPixmap shot = everything ? screen->grabWindow(0) : screen->grabWindow(frame->winId());
    return shot.save(path, "PNG");
}

// What the presses left on the window's surface is what a whole repaint draws: no mark of
// a node or link that left the selection stays inverted.
void expectSurfaceAsRepainted(vnet* view) {
    auto pixels = [view] { return platform::qt::surfaceOf(view->Window->hwnd)->image().copy(); };
    const QImage before = pixels();
    view->InvalidateAll();
    Settle();
    const QImage after = pixels();
    ASSERT_EQ(before.size(), after.size());
    int differ = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) differ += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels differ from a whole repaint";
}

// Every node selected, then a press on the link 1 -> 2; with `shots` naming the first
// screenshot, each state is shot, and then the node menu open over node 3.
void selectAndShoot(QtPlayer& player, const char* shots) {
    vnet* view = ActiveView();
    ASSERT_NE(view, nullptr);
    const QString nodes = shots ? QString::fromLocal8Bit(shots) : QString();
    const QString folder = QFileInfo(nodes).absolutePath();
    player.play(Key("Ctrl+A", platform::KeyCode('A'), platform::CtrlMod));
    EXPECT_EQ(view->selectnodes.count, 3);
    Settle();
    if (shots) {
        EXPECT_TRUE(grab(nodes, false));
    }
    expectSurfaceAsRepainted(view);
    // The middle of the link's first segment, as a press there finds it.
    const vnlink* link = NodeNo(view, 2)->Link(0);
    const coord mid{(link->path[0].x + link->path[1].x) / 2, (link->path[0].y + link->path[1].y) / 2};
    const coord two = NodeNo(view, 2)->center;
    player.play(Mouse("press on the link", Click({2, mid.x - two.x, mid.y - two.y})));
    EXPECT_EQ(view->selectlinks.count, 1);
    EXPECT_TRUE(view->selectnodes.empty());
    Settle();
    if (shots) {
        EXPECT_TRUE(grab(folder + "/link.png", false));
    }
    expectSurfaceAsRepainted(view);
    if (!shots) return;
    // The node menu over node 3, shot while it is open and then dismissed.
    player.onpopup = [folder](QMenu* menu) {
        EXPECT_TRUE(SettleUntil([menu] { return menu->windowHandle() && menu->windowHandle()->isExposed(); }))
            << "the popup is not on the screen";
        EXPECT_TRUE(grab(folder + "/popup.png", true));
        const QRect r = menu->geometry();
        QFile where(folder + "/popup.txt");
        if (where.open(QIODevice::WriteOnly))
            where.write(QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toUtf8());
        menu->close();
    };
    player.play(Mouse("right press on node 3", Click({3, 0, 0}, true), {}, Answer{AnswerKind::Popup, ""}));
    player.onpopup = nullptr;
}

void editingrun(const std::filesystem::path& folder) {
    QtPlayer player(folder);
    for (const Step& step : EditingRunScript()) {
        SCOPED_TRACE(step.name);
        player.play(step);
        if (step.check) step.check(player.run);
        if (testing::Test::HasFatalFailure()) return;
    }
    selectAndShoot(player, std::getenv("TARVEK_EDITRUN_SHOTS"));
}

TEST(EditingRunGuiTest, TheScriptedRunOnTheQtBackend) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    EXPECT_EQ(RunTarvekWith([folder] { editingrun(folder); }), 0);
}

TEST(EditingRunGuiTest, TheRunsScreenshotsOnAVirtualXServer) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::getenv("TARVEK_EDITRUN_SHOTS")) GTEST_SKIP() << "the inner run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage nodes = RunInnerShot(xvfb, "EditingRunGuiTest.TheScriptedRunOnTheQtBackend", "TARVEK_EDITRUN_SHOTS", dir);
    ASSERT_FALSE(nodes.isNull());
    const QString kept = QString(TARVEK_SHOT_KEPT).chopped(4);
    for (const char* name : {"nodes", "link", "popup"}) {
        SCOPED_TRACE(name);
        QImage image = std::string(name) == "nodes" ? nodes : QImage(dir.filePath(QString(name) + ".png"));
        ASSERT_FALSE(image.isNull());
        image.save(kept + "-" + name + ".png");
        EXPECT_GE(image.width(), 640);
        EXPECT_GE(image.height(), 480);
        // The net window at the client's upper left: boxes of bars, texts, links and marks.
        EXPECT_GT(DarkPixelsIn(image, QRect(0, 60, 700, 360)), 1000);
    }
    QFile where(dir.filePath("popup.txt"));
    ASSERT_TRUE(where.open(QIODevice::ReadOnly));
    const QStringList r = QString::fromUtf8(where.readAll()).split(' ');
    ASSERT_EQ(r.size(), 4);
    const QRect menu(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
    EXPECT_GT(menu.height(), 60) << "Likelihood, Unknown, a separator and two states";
    EXPECT_GT(DarkPixelsIn(QImage(dir.filePath("popup.png")), menu), 150) << "the menu's text";
}

}  // namespace
