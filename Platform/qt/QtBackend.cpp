// The Qt leaves: the application, the frame (a main window around an MDI area), its menu
// bar built from our menu model, waiting and waking, and raw input reported to the core.
// Qt shortcuts are never set: keys reach our accelerator tables through the pump.
#include "Platform/qt/QtBackend.h"

#include "Platform/Menu.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPalette>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace platform {

namespace {

uint8_t modsOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? ShiftMod : 0) | (m & Qt::ControlModifier ? CtrlMod : 0) |
           (m & Qt::AltModifier ? AltMod : 0);
}

// Qt's key values in our 0-255 numbering; 0 for keys we do not know.
KeyCode keyOf(int k, Qt::KeyboardModifiers mods) {
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return static_cast<KeyCode>(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<KeyCode>(key::F1 + (k - Qt::Key_F1));
    static const std::map<int, KeyCode> named = {
        {Qt::Key_Backspace, key::Backspace}, {Qt::Key_Tab, key::Tab},         {Qt::Key_Backtab, key::Tab},
        {Qt::Key_Return, key::Enter},        {Qt::Key_Enter, key::Enter},     {Qt::Key_Shift, key::Shift},
        {Qt::Key_Control, key::Ctrl},        {Qt::Key_Alt, key::Alt},         {Qt::Key_CapsLock, key::CapsLock},
        {Qt::Key_Escape, key::Esc},          {Qt::Key_Space, key::Space},     {Qt::Key_PageUp, key::PageUp},
        {Qt::Key_PageDown, key::PageDown},   {Qt::Key_End, key::End},         {Qt::Key_Home, key::Home},
        {Qt::Key_Left, key::Left},           {Qt::Key_Up, key::Up},           {Qt::Key_Right, key::Right},
        {Qt::Key_Down, key::Down},           {Qt::Key_Insert, key::Insert},   {Qt::Key_Delete, key::Delete},
        {Qt::Key_Help, key::Help},           {Qt::Key_ScrollLock, key::ScrollLock},
        {Qt::Key_Period, key::Period},       {Qt::Key_Greater, key::Period},  {Qt::Key_Comma, key::Comma},
        {Qt::Key_Less, key::Comma},          {Qt::Key_Cancel, key::Cancel},
    };
    if (k == Qt::Key_Pause) return mods & Qt::ControlModifier ? key::Cancel : key::Pause; // Ctrl+Break
    auto it = named.find(k);
    return it == named.end() ? 0 : it->second;
}

class FrameWindow : public QMainWindow {
  public:
    explicit FrameWindow(WindowId id) : id_(id) {
        area_ = new QMdiArea(this);
        // The application workspace: the style's mid tone, shaded toward its dark one.
        QLinearGradient shade(0, 0, 0, 1);
        shade.setCoordinateMode(QGradient::ObjectMode);
        shade.setColorAt(0, palette().color(QPalette::Mid));
        shade.setColorAt(1, palette().color(QPalette::Dark));
        area_->setBackground(QBrush(shade));
        setCentralWidget(area_);
    }
    WindowId id() const { return id_; }

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore(); // the core decides: CloseAsked is posted
        RawInput in;
        in.kind = RawKind::CloseBox;
        in.window = id_;
        reportInput(in);
    }
    void resizeEvent(QResizeEvent* event) override {
        QMainWindow::resizeEvent(event);
        RawInput in;
        in.kind = RawKind::Resize;
        in.window = id_;
        in.size = {area_->width(), area_->height()};
        reportInput(in);
    }

  private:
    WindowId id_;
    QMdiArea* area_;
};

class QtBackend : public Backend, public QObject {
  public:
    QtBackend(int& argc, char** argv) {
        if (!qApp) owned_ = std::make_unique<QApplication>(argc, argv);
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
        qApp->installEventFilter(this);
        clock_.start();
        waker_.setSingleShot(true);
        if (const char* shot = std::getenv("TARVEK_SHOT")) shotPath_ = shot;
    }
    ~QtBackend() override {
        qApp->removeEventFilter(this);
        for (auto& [slot, frame] : frames_) delete frame;
    }

    int64_t now() override { return clock_.elapsed(); }

    bool wait(int64_t timeout) override {
        if (timeout >= 0) waker_.start(static_cast<int>(std::min<int64_t>(timeout, 1 << 30)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        waker_.stop();
        return true;
    }

    void poll() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    void wake() override {
        if (auto* dispatcher = QAbstractEventDispatcher::instance(qApp->thread())) dispatcher->wakeUp();
    }

    void windowCreated(WindowId id, WindowKind kind, WindowId) override {
        if (kind != WindowKind::TopLevel) return;
        auto* frame = new FrameWindow(id);
        frame->setWindowTitle(QString::fromStdString(titleOf(id)));
        frame->resize(960, 720);
        frames_[id.slot] = frame;
        menuBarChanged(id);
    }

    void windowDestroyed(WindowId id) override {
        auto it = frames_.find(id.slot);
        if (it == frames_.end()) return;
        it->second->hide();
        it->second->deleteLater();
        frames_.erase(it);
    }

    void showWindow(WindowId id, ShowState state) override {
        FrameWindow* frame = frameOf(id);
        if (!frame) return;
        switch (state) {
        case ShowState::Hidden: frame->hide(); break;
        case ShowState::Minimised: frame->showMinimized(); break;
        case ShowState::Maximised: frame->showMaximized(); break;
        case ShowState::Normal: frame->showNormal(); break;
        }
    }

    void titleChanged(WindowId id) override {
        if (FrameWindow* frame = frameOf(id)) frame->setWindowTitle(QString::fromStdString(titleOf(id)));
    }

    void menuBarChanged(WindowId id) override {
        FrameWindow* frame = frameOf(id);
        if (!frame) return;
        QMenuBar* bar = frame->menuBar();
        bar->clear();
        MenuId menu = menuBarOf(id);
        for (int32_t pos = 0; pos < itemCount(menu); ++pos) addItem(bar, nullptr, id, menu, pos);
        builtGeneration_ = menuGeneration();
    }

    void beep(bool) override { QApplication::beep(); }
    Point cursor() override { return {QCursor::pos().x(), QCursor::pos().y()}; }

    void idle() override {
        if (builtGeneration_ != menuGeneration())
            for (auto& [slot, frame] : frames_) menuBarChanged(frame->id());
        if (!shotPath_.empty()) takeShotWhenShown();
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        FrameWindow* frame = frameContaining(object);
        if (!frame) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        RawInput in;
        in.kind = event->type() == QEvent::KeyPress ? RawKind::KeyPress : RawKind::KeyRelease;
        in.window = frame->id();
        in.key = keyOf(k->key(), k->modifiers());
        in.mods = modsOf(k->modifiers());
        QString text = k->text();
        if (text.size() == 1 && text[0].unicode() < 128 && text[0].isPrint()) in.text = static_cast<char>(text[0].unicode());
        in.screen = cursor();
        if (in.key) reportInput(in);
        return false;
    }

  private:
    FrameWindow* frameOf(WindowId id) {
        auto it = frames_.find(id.slot);
        return it != frames_.end() && it->second->id() == id ? it->second : nullptr;
    }

    FrameWindow* frameContaining(QObject* object) {
        for (QObject* o = object; o; o = o->parent())
            if (auto* frame = dynamic_cast<FrameWindow*>(o)) return frame;
        return nullptr;
    }

    // One item of our menu at `pos`, added to the bar or to `popup`.
    void addItem(QMenuBar* bar, QMenu* popup, WindowId frame, MenuId menu, int32_t pos) {
        const MenuItem* item = itemAt(menu, pos);
        QString text = QString::fromStdString(item->text);
        if (item->kind == MenuItem::Separator) {
            if (popup) popup->addSeparator();
            return;
        }
        if (item->kind == MenuItem::Popup) {
            QMenu* sub = popup ? popup->addMenu(text) : bar->addMenu(text);
            MenuId subId = item->sub;
            // The one message delivered inside a Qt handler: states are brought up to date
            // before the popup shows.
            QObject::connect(sub, &QMenu::aboutToShow, [frame, subId] {
                sendTo(frame, Message{frame, Msg::MenuOpening, MenuP{subId}, 0, {}});
            });
            for (int32_t i = 0; i < itemCount(subId); ++i) addItem(bar, sub, frame, subId, i);
            return;
        }
        QAction* action = popup ? popup->addAction(text) : bar->addAction(text);
        action->setData(item->command);
        action->setEnabled(item->enabled);
        action->setCheckable(item->checked);
        action->setChecked(item->checked);
        int32_t command = item->command;
        QObject::connect(action, &QAction::triggered, [frame, command] {
            RawInput in;
            in.kind = RawKind::MenuChoice;
            in.window = frame;
            in.command = command;
            reportInput(in);
        });
    }

    // Grabs the frame from the screen once it has been shown and painted, then quits.
    void takeShotWhenShown() {
        for (auto& [slot, frame] : frames_) {
            QWindow* window = frame->windowHandle();
            if (!frame->isVisible() || !window || !window->isExposed()) continue;
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QScreen* screen = window->screen();
            QPixmap shot = screen ? screen->grabWindow(frame->winId()) : QPixmap();
            if (shot.isNull()) shot = frame->grab();
            if (!shot.save(QString::fromStdString(shotPath_), "PNG"))
                std::fprintf(stderr, "Tarvek: couldn't write the screenshot '%s'\n", shotPath_.c_str());
            shotPath_.clear();
            requestQuit(0);
            return;
        }
    }

    std::unique_ptr<QApplication> owned_;
    QElapsedTimer clock_;
    QTimer waker_;
    std::map<uint32_t, FrameWindow*> frames_;
    uint64_t builtGeneration_ = 0;
    std::string shotPath_;
};

} // namespace

std::unique_ptr<Backend> makeQtBackend(int& argc, char** argv) { return std::make_unique<QtBackend>(argc, argv); }

} // namespace platform
