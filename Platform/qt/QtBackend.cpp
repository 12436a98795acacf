// The Qt leaves: the application, the frame (a main window around an MDI area), its menu
// bar built from our menu model, waiting and waking, and raw input reported to the core.
// Qt shortcuts are never set: keys reach our accelerator tables through the pump.
#include "Platform/qt/QtBackend.h"
#include "Platform/qt/QtSurface.h"

#include "Platform/Controls.h"
#include "Platform/qt/QtControls.h"
#include "Platform/qt/QtModals.h"
#include "Platform/qt/QtPrinters.h"

#include "Platform/Clipboard.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Toolbar.h"
#include "Platform/Dialog.h"
#include "Platform/Menu.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QSessionManager>
#include <QStyleHints>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <cmath>

#include <QBuffer>
#include <QFontDatabase>
#include <QSvgGenerator>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyleOption>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPalette>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

namespace platform {

namespace {

// The menus and actions of a menu bar rebuilt, whose handlers may still be on the stack.
// Our pump runs no Qt event loop, so what deleteLater gives up would never be freed: every
// bar rebuilt (each save's new title relists the Window menu) kept its old menus. Sending
// every deferred deletion from inside a pump turn freed objects whose handlers were still
// running, Qt's own among them; these are ours alone, freed when the pump is back at the
// top: no procedure being delivered, no modal loop, no menu showing.
std::vector<QPointer<QObject>> givenUp;

void giveUp(QObject* object) { givenUp.emplace_back(object); }

// Windows, dialogs and controls closed go to deleteLater, as Qt has them go; with no Qt event
// loop to carry that out, the pump sends each one's deletion itself once back at the top (a
// net window closed by a client's call kept its drawing for good, 0.6 MB a net, and every
// dialog answered stayed). Qt sends it only at the nesting the window was closed at.
std::vector<QPointer<QObject>> closedWindows;

void closeLater(QObject* window) {
    window->deleteLater();
    closedWindows.emplace_back(window);
}

void deleteWhatWasGivenUp() {
    if ((givenUp.empty() && closedWindows.empty()) || deliveryDepth() > 0 || insideModalLoop() ||
        QApplication::activePopupWidget())
        return;
    std::vector<QPointer<QObject>> gone;
    gone.swap(givenUp);
    for (QPointer<QObject>& object : gone) delete object.data();
    std::vector<QPointer<QObject>> closed;
    closed.swap(closedWindows);
    for (QPointer<QObject>& window : closed)
        if (window) QCoreApplication::sendPostedEvents(window.data(), QEvent::DeferredDelete);
}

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

// A top-level window of ours that the window system activated tells the core so.
void reportActivation(const QEvent* e, WindowId id) {
    if (e->type() != QEvent::WindowActivate) return;
    RawInput in;
    in.kind = RawKind::Activated;
    in.window = id;
    reportInput(in);
}

class FrameWindow : public QMainWindow {
  public:
    explicit FrameWindow(WindowId id) : id_(id) {
        area_ = new QMdiArea(this);
        // The application workspace is one flat colour: a part of it painted again after a
        // window closes or moves matches the rest.
        area_->setBackground(palette().brush(QPalette::Dark));
        setCentralWidget(area_);
    }
    WindowId id() const { return id_; }
    QMdiArea* area() const { return area_; }
    QToolBar* toolbar = nullptr;

    // The frame's client as the core lays it out: the toolbar's band above the MDI area.
    void reportSize() {
        RawInput in;
        in.kind = RawKind::Resize;
        in.window = id_;
        int32_t band = toolbar && toolbar->isVisible() ? toolbarHeight(toolbarOfFrame(id_)) : 0;
        in.size = {area_->width(), area_->height() + band};
        reportInput(in);
    }

  protected:
    // Coming back to the frame from a dialog or another program is an activation the core
    // hands on to the active document.
    bool event(QEvent* e) override {
        reportActivation(e, id_);
        return QMainWindow::event(e);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore(); // the core decides: CloseAsked is posted
        RawInput in;
        in.kind = RawKind::CloseBox;
        in.window = id_;
        reportInput(in);
    }
    void resizeEvent(QResizeEvent* event) override {
        QMainWindow::resizeEvent(event);
        reportSize();
    }

  private:
    WindowId id_;
    QMdiArea* area_;
};

// Far outside any screen a toolkit point is kept at a size that sums of points cannot overflow.
Point pointOf(const QPointF& p) {
    constexpr double FAR = 1 << 28;
    return {int32_t(std::clamp(p.x(), -FAR, FAR)), int32_t(std::clamp(p.y(), -FAR, FAR))};
}

MouseButton buttonOf(Qt::MouseButton b) {
    return b == Qt::RightButton ? MouseButton::Right : b == Qt::MiddleButton ? MouseButton::Middle : MouseButton::Left;
}

void tagWidget(QWidget* widget, WindowId id);

// A document window's drawing surface: the face draws into the image at any time, the widget
// only copies it to the screen. Mouse input and sizes are reported raw.
class Canvas : public QWidget {
  public:
    explicit Canvas(WindowId id) : id_(id), surface_(this) {
        setMouseTracking(true);
        // A document window's keys (Enter, the arrows) are its own: a click or its
        // activation gives the canvas the keyboard, and Tab never moves Qt's focus.
        setFocusPolicy(Qt::ClickFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        qt::registerSurface(id, &surface_);
    }
    ~Canvas() override { qt::unregisterSurface(id_); }
    QImage& image() { return surface_.image(); }
    void fillRect(const Rect& r, const Color& c) {
        surface_.cover(r.right, r.bottom); // the face may draw before the widget was first laid out
        surface_.painter().fillRect(QRect(r.left, r.top, r.width(), r.height()), QColor(c.red, c.green, c.blue));
        update(r.left, r.top, r.width(), r.height());
    }
    void scrollImage(int32_t dx, int32_t dy) {
        QImage& image = surface_.image();
        QImage moved(image.size(), image.format());
        moved.setDevicePixelRatio(image.devicePixelRatio());
        moved.fill(Qt::white);
        QPainter painter(&moved);
        painter.drawImage(dx, dy, image);
        painter.end();
        image = moved;
        update();
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        QImage& image = surface_.image();
        QRect r = event->rect();
        painter.drawImage(r, image, QRect(r.topLeft() * surface_.ratio(), r.size() * surface_.ratio()));
    }
    void resizeEvent(QResizeEvent*) override {
        surface_.cover(width(), height());
        RawInput in;
        in.kind = RawKind::Resize;
        in.window = id_;
        in.size = {width(), height()};
        reportInput(in);
    }
    void mousePressEvent(QMouseEvent* e) override { report(RawKind::ButtonPress, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { report(RawKind::ButtonRelease, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { report(RawKind::ButtonPress, e); }
    void mouseMoveEvent(QMouseEvent* e) override { report(RawKind::MouseMove, e); }
    void keyPressEvent(QKeyEvent*) override {}
    bool focusNextPrevChild(bool) override { return false; }

  private:
    void report(RawKind kind, QMouseEvent* e) {
        RawInput in;
        in.kind = kind;
        in.window = id_;
        in.button = buttonOf(e->button());
        in.point = pointOf(e->position());
        in.screen = pointOf(e->globalPosition());
        in.mods = static_cast<uint8_t>((e->modifiers() & Qt::ShiftModifier ? ShiftMod : 0) |
                                       (e->modifiers() & Qt::ControlModifier ? CtrlMod : 0) |
                                       (e->modifiers() & Qt::AltModifier ? AltMod : 0));
        reportInput(in);
    }
    WindowId id_;
    qt::Surface surface_;
};

// A document window: a sub-window of the MDI area holding the canvas and its two bars. Its
// close box asks the core; moves and sizes the user makes are reported as placements.
class ChildWindow : public QMdiSubWindow {
  public:
    explicit ChildWindow(WindowId id) : id_(id) {
        auto* body = new QWidget;
        auto* grid = new QGridLayout(body);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        canvas = new Canvas(id);
        bars[0] = new QScrollBar(Qt::Horizontal);
        bars[1] = new QScrollBar(Qt::Vertical);
        for (QScrollBar* bar : bars) qtcontrols::showNoThumbWhenIdle(bar);
        grid->addWidget(canvas, 0, 0);
        grid->addWidget(bars[1], 0, 1);
        grid->addWidget(bars[0], 1, 0);
        setWidget(body);
        setAttribute(Qt::WA_DeleteOnClose, false);
        // Keys typed in the window reach its procedure, not the frame's.
        tagWidget(this, id);
        QObject::connect(this, &QMdiSubWindow::aboutToActivate, canvas, [this] { canvas->setFocus(Qt::ActiveWindowFocusReason); });
        for (int b = 0; b < 2; ++b) {
            bars[b]->setVisible(hasScrollBar(id, b == 0 ? Bar::Horizontal : Bar::Vertical));
            Bar bar = b == 0 ? Bar::Horizontal : Bar::Vertical;
            QScrollBar* sb = bars[b];
            QObject::connect(sb, &QScrollBar::actionTriggered, [this, bar, sb](int action) { scrolled(bar, sb, action); });
            QObject::connect(sb, &QScrollBar::sliderReleased, [this, bar, sb] {
                reportScroll(bar, ScrollCode::ThumbReleased, sb->sliderPosition());
                restore(bar);
            });
        }
    }
    WindowId id() const { return id_; }
    Canvas* canvas;
    QScrollBar* bars[2];
    bool placing = false; // the core moves it: no placement to report

    // The bar as the core has it.
    void restore(Bar bar) {
        QScrollBar* sb = bars[bar == Bar::Horizontal ? 0 : 1];
        ScrollInfo info = scrollInfo(id_, bar);
        QSignalBlocker quiet(sb);
        sb->setRange(info.min, std::max(info.min, info.max - std::max(info.page - 1, 0)));
        sb->setPageStep(std::max(1, info.page));
        sb->setSliderPosition(info.position);
        sb->setValue(info.position);
        sb->setEnabled(scrollBarEnabled(id_, bar));
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        RawInput in;
        in.kind = RawKind::CloseBox;
        in.window = id_;
        reportInput(in);
    }
    void moveEvent(QMoveEvent* e) override {
        QMdiSubWindow::moveEvent(e);
        reportPlaced();
    }
    void resizeEvent(QResizeEvent* e) override {
        QMdiSubWindow::resizeEvent(e);
        reportPlaced();
    }

  private:
    void reportPlaced() {
        if (placing || isMinimized() || isMaximized()) return;
        RawInput in;
        in.kind = RawKind::Placed;
        in.window = id_;
        QRect g = geometry();
        in.frame = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        reportInput(in);
    }
    void reportScroll(Bar bar, ScrollCode code, int32_t thumb) {
        RawInput in;
        in.kind = RawKind::Scroll;
        in.window = id_;
        in.scroll = ScrollP{bar, code, thumb, {}};
        reportInput(in);
    }
    // Qt has moved the slider already; the core decides where it goes, so it goes back.
    void scrolled(Bar bar, QScrollBar* sb, int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: reportScroll(bar, ScrollCode::LineOn, 0); break;
        case QAbstractSlider::SliderSingleStepSub: reportScroll(bar, ScrollCode::LineBack, 0); break;
        case QAbstractSlider::SliderPageStepAdd: reportScroll(bar, ScrollCode::PageOn, 0); break;
        case QAbstractSlider::SliderPageStepSub: reportScroll(bar, ScrollCode::PageBack, 0); break;
        case QAbstractSlider::SliderToMinimum: reportScroll(bar, ScrollCode::ToStart, 0); break;
        case QAbstractSlider::SliderToMaximum: reportScroll(bar, ScrollCode::ToEnd, 0); break;
        case QAbstractSlider::SliderMove: reportScroll(bar, ScrollCode::ThumbMoving, sb->sliderPosition()); return;
        default: return;
        }
        sb->setSliderPosition(scrollInfo(id_, bar).position);
    }
    WindowId id_;
};

// The window of ours a widget shows, kept as a property so that keys find their dialog.
const char* const WINDOW_PROPERTY = "tarvekWindow";

// Takes every action off a menu bar or toolbar and frees what the bar made for them: the
// bars' own clear() only takes the actions off, leaving them (and a bar's menus) its
// children, so every rebuild kept the whole old set until the frame closed. Freed later,
// since the action being triggered may be among them.
constexpr const char* TOOLBAR_LAYOUT_PROPERTY = "tarvekLayout";

void clearBar(QWidget* bar) {
    const QList<QAction*> old = bar->actions();
    for (QAction* action : old) {
        bar->removeAction(action);
        if (QMenu* menu = action->menu(); menu && menu->parent() == bar) giveUp(menu);
        else if (action->parent() == bar) giveUp(action);
    }
}

void tagWidget(QWidget* widget, WindowId id) {
    widget->setProperty(WINDOW_PROPERTY, QVariant::fromValue<qulonglong>(qulonglong(id.slot) << 32 | id.generation));
}

WindowId taggedWindow(QObject* object) {
    for (QObject* o = object; o; o = o->parent()) {
        QVariant v = o->property(WINDOW_PROPERTY);
        if (v.isValid()) {
            qulonglong packed = v.toULongLong();
            return WindowId{uint32_t(packed >> 32), uint32_t(packed & 0xffffffffu)};
        }
    }
    return {};
}

// A template dialog: its keys and its close box are ours, and Tab never moves Qt's focus.
class TemplateDialog : public QDialog {
  public:
    TemplateDialog(WindowId id, QWidget* parent) : QDialog(parent), id_(id) { tagWidget(this, id); }

  protected:
    bool event(QEvent* e) override {
        reportActivation(e, id_);
        return QDialog::event(e);
    }
    void keyPressEvent(QKeyEvent*) override {}
    bool focusNextPrevChild(bool) override { return false; }
    void reject() override { report(); }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        report();
    }

  private:
    void report() {
        RawInput in;
        in.kind = RawKind::CloseBox;
        in.window = id_;
        reportInput(in);
    }
    WindowId id_;
};

QMessageBox::Icon iconOf(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

class QtBackend : public Backend, public QObject {
  public:
    QtBackend(int& argc, char** argv) {
        // Whole pixel ratios keep inverted pixels exact; set before the application exists.
        if (!qApp) QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
        if (!qApp) owned_ = std::make_unique<QApplication>(argc, argv);
        qt::useFontSubstitutions();
        qApp->installEventFilter(this);
#ifndef QT_NO_SESSIONMANAGER
        // The desktop's logout reaches the program's frame, whose documents may keep it from
        // ending; the session manager wants the answer before this handler returns.
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, this, [](QSessionManager& manager) {
            const bool interacting = manager.allowsInteraction();
            if (!sessionMayEnd()) manager.cancel();
            if (interacting) manager.release();
        });
#endif
        clock_.start();
        waker_.setSingleShot(true);
        if (const char* shot = std::getenv("TARVEK_SHOT")) shotPath_ = shot;
        measureScreen();
    }

    // The style's measures of document windows, so that the core's first client sizes are
    // close to what the sub-windows will report.
    static void measureScreen() {
        Screen metrics;
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            QRect a = s->availableGeometry();
            metrics.workArea = {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
        }
        QStyle* style = QApplication::style();
        int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        int title = style->pixelMetric(QStyle::PM_TitleBarHeight);
        int bar = style->pixelMetric(QStyle::PM_ScrollBarExtent);
        metrics.dpi = 96;
        metrics.scrollBarExtent = bar;
        metrics.menuBarHeight = QFontMetrics(QApplication::font()).height() + 6;
        metrics.clientInset = {frame, title + frame};
        metrics.frameExtra = {frame + bar, frame + bar};
        QPalette palette = QApplication::palette();
        auto color = [&](QPalette::ColorRole role) {
            QColor c = palette.color(role);
            return Color{uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())};
        };
        metrics.buttonFace = color(QPalette::Button);
        metrics.buttonHighlight = color(QPalette::Light);
        metrics.buttonDarkShadow = color(QPalette::Shadow);
        setScreen(metrics);
    }
    ~QtBackend() override {
        qt::releaseBitmaps();
        qt::releaseFonts();
        qApp->removeEventFilter(this);
        for (auto& [slot, frame] : frames_) delete frame;
    }

    int64_t now() override { return clock_.elapsed(); }

    bool wait(int64_t timeout) override {
        deleteWhatWasGivenUp();
        if (timeout >= 0) waker_.start(static_cast<int>(std::min<int64_t>(timeout, 1 << 30)));
        const int outer = std::exchange(pumpLevel_, qApp->thread()->loopLevel());
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        pumpLevel_ = outer;
        waker_.stop();
        return true;
    }

    // A long operation polls without ever idling: the menu bar follows the model here too,
    // so its menus (the Window list of the document that came forward) stay whole while it
    // runs. Not while a menu shows, whose actions a rebuild would take away.
    void poll() override {
        deleteWhatWasGivenUp();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (builtGeneration_ != menuGeneration() && !QApplication::activePopupWidget())
            for (auto& [slot, frame] : frames_) menuBarChanged(frame->id());
    }

    // A message posted while one of Qt's own loops runs inside our pump's wait (a Qt
    // dialog's question, such as the file dialog's "already exists", shown with its own
    // exec) would wait until the person answers it: the bus calls among them are delivered
    // from that loop, answered at once like every call in our own loops.
    void wake() override {
        if (auto* dispatcher = QAbstractEventDispatcher::instance(qApp->thread())) dispatcher->wakeUp();
        if (QThread::currentThread() != qApp->thread() || pumpLevel_ < 0 || callsDue_) return;
        if (qApp->thread()->loopLevel() <= pumpLevel_) return;
        callsDue_ = true;
        QTimer::singleShot(0, &waker_, [this] {
            callsDue_ = false;
            if (pumpLevel_ >= 0 && qApp->thread()->loopLevel() > pumpLevel_) deliverPostedCalls();
        });
    }

    void windowCreated(WindowId id, WindowKind kind, WindowId parent) override {
        if (kind == WindowKind::Child) return makeControl(id, parent);
        if (kind == WindowKind::MdiChild) return makeChild(id, parent);
        if (kind != WindowKind::TopLevel) return;
        auto* frame = new FrameWindow(id);
        QObject::connect(frame->area(), &QMdiArea::subWindowActivated, [this](QMdiSubWindow* sub) {
            auto* child = dynamic_cast<ChildWindow*>(sub);
            if (!child || removing_ || !childOf(child->id()) || activeChild(parentOf(child->id())) == child->id()) return;
            RawInput in;
            in.kind = RawKind::ChildActivated;
            in.window = child->id();
            reportInput(in);
        });
        frame->setWindowTitle(QString::fromStdString(titleOf(id)));
        frame->resize(960, 720);
        frames_[id.slot] = frame;
        menuBarChanged(id);
    }

    void windowDestroyed(WindowId id) override {
        if (forgetControlOrModeless(id)) return;
        if (ChildWindow* child = childOf(id)) {
            children_.erase(id.slot);
            // Out of the area at once: a sub-window only hidden until its deletion is still
            // one of the area's, which shows it again when it restores, maximises or
            // activates the next one, as a window that answers nothing. The core picks the
            // document that comes forward; it fills the area as this one did.
            QMdiArea* area = child->mdiArea();
            maximiseNext_ = area && area->activeSubWindow() == child && child->isMaximized();
            removing_ = true;
            if (area) area->removeSubWindow(child);
            removing_ = false;
            child->hide();
            closeLater(child);
            return;
        }
        auto it = frames_.find(id.slot);
        if (it == frames_.end()) return;
        it->second->hide();
        closeLater(it->second);
        frames_.erase(it);
    }

    void showWindow(WindowId id, ShowState state) override {
        if (QWidget* w = controlOrModeless(id)) return w->setVisible(state != ShowState::Hidden);
        if (ChildWindow* child = childOf(id)) {
            child->placing = true;
            switch (state) {
            case ShowState::Hidden: child->hide(); break;
            case ShowState::Minimised: child->showMinimized(); break;
            case ShowState::Maximised: child->showMaximized(); break;
            case ShowState::Normal: child->showNormal(); break;
            }
            child->placing = false;
            return;
        }
        FrameWindow* frame = frameOf(id);
        if (!frame) return;
        switch (state) {
        case ShowState::Hidden: frame->hide(); return;
        case ShowState::Minimised: frame->showMinimized(); return;
        case ShowState::Maximised: frame->showMaximized(); break;
        case ShowState::Normal: frame->showNormal(); break;
        }
        // The frame a person is to work in takes the keyboard, as a window manager gives it
        // a new window: with none, the toolkit knew no window as active, and its menu bar's
        // Alt+letter keys, which it answers only in the active window, opened nothing.
        frame->activateWindow();
    }

    void titleChanged(WindowId id) override {
        if (QWidget* w = controlOrModeless(id)) {
            if (controlOf(id)) qtcontrols::sync(id, w);
            else w->setWindowTitle(QString::fromStdString(titleOf(id)));
        }
        if (FrameWindow* frame = frameOf(id)) frame->setWindowTitle(QString::fromStdString(titleOf(id)));
        if (ChildWindow* child = childOf(id)) child->setWindowTitle(QString::fromStdString(titleOf(id)));
    }

    void windowPlaced(WindowId id) override {
        if (QWidget* w = controlOrModeless(id)) {
            Rect f = platform::frameOf(id);
            if (controlOf(id)) w->setGeometry(f.left, f.top, f.width(), f.height());
            else w->resize(f.width(), f.height());
            return;
        }
        ChildWindow* child = childOf(id);
        if (!child || child->isMaximized()) return;
        Rect f = platform::frameOf(id);
        child->placing = true;
        child->setGeometry(f.left, f.top, f.width(), f.height());
        child->placing = false;
    }

    // Cascaded windows keep a size a person works in (the toolkit's own cascade gives each
    // its size hint, which for a document is next to nothing): the area less the steps, and
    // never less than two thirds of it, as the core's own cascade makes them. They step down
    // from the one at the back, so the title of each one behind shows above the next, and
    // the one in front stays in front.
    static void cascade(QMdiArea* area) {
        QList<QMdiSubWindow*> stepped;
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder))
            if (sub->isVisible() && !sub->isMinimized()) stepped.push_back(sub);
        if (stepped.isEmpty()) return;
        QStyleOptionTitleBar title;
        title.initFrom(stepped.front());
        const int step = std::max(stepped.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, stepped.front()), 16);
        const QSize room = area->viewport()->size();
        const int last = int(stepped.size()) - 1;
        const QSize size(std::max(room.width() - last * step, room.width() * 2 / 3),
                         std::max(room.height() - last * step, room.height() * 2 / 3));
        for (int k = 0; k <= last; ++k) {
            QMdiSubWindow* sub = stepped[k];
            if (sub->isMaximized()) sub->showNormal();
            sub->setGeometry(k * step, k * step, size.width(), size.height());
            sub->raise();
        }
    }

    bool arrange(WindowId client, Arrangement how) override {
        QMdiArea* area = areaOf(client);
        if (!area || how == Arrangement::Icons) return false; // Qt has no icon row: the core places them
        how == Arrangement::Tile ? area->tileSubWindows() : cascade(area);
        for (auto& [slot, child] : children_) {
            QRect g = child->geometry();
            notePlaced(child->id(), {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
        }
        return true;
    }

    void childActivated(WindowId id) override {
        ChildWindow* child = childOf(id);
        if (!child) return;
        if (QMdiArea* area = child->mdiArea(); area && area->activeSubWindow() != child) area->setActiveSubWindow(child);
        if (std::exchange(maximiseNext_, false) && !child->isMaximized()) child->showMaximized();
    }

    void scrollBarChanged(WindowId id, Bar bar) override {
        if (QWidget* w = controlOf(id)) qtcontrols::sync(id, w);
        if (ChildWindow* child = childOf(id)) child->restore(bar);
    }

    void contentsScrolled(WindowId id, int32_t dx, int32_t dy) override {
        if (ChildWindow* child = childOf(id)) child->canvas->scrollImage(dx, dy);
    }

    void filled(WindowId id, Rect device, Color color) override {
        if (ChildWindow* child = childOf(id)) child->canvas->fillRect(device, color);
    }

    void draw(const DrawOp& op) override { qt::drawOp(op); }
    TextMetrics fontMetrics(const FontSpec& font, int32_t em) override { return qt::fontMetrics(font, em); }
    int32_t textWidth(const FontSpec& font, int32_t em, std::string_view text) override {
        return qt::textWidth(font, em, text);
    }
    int32_t colorBits() override { return 32; }
    void bitmapReleased(BitmapId bitmap) override { qt::bitmapReleased(bitmap); }

    void cursorShown(WindowId id, int32_t number, const ImageSpec* image) override {
        QCursor cursor(number == 1 ? Qt::IBeamCursor : number == 3 ? Qt::WaitCursor : Qt::ArrowCursor);
        if (image) {
            QPixmap pixmap;
            if (pixmap.loadFromData(reinterpret_cast<const uchar*>(image->png.data()), int(image->png.size()), "PNG"))
                cursor = QCursor(pixmap, image->hotSpot.x, image->hotSpot.y);
        }
        if (ChildWindow* child = childOf(id)) child->canvas->setCursor(cursor);
    }

    ClipStatus clipboardPut(const std::string& text, std::string* why) override {
        QClipboard* board = QGuiApplication::clipboard();
        if (!board) {
            if (why) *why = "there is no clipboard";
            return ClipStatus::Failed;
        }
        auto* data = new QMimeData;
        QByteArray bytes(text.data(), qsizetype(text.size()));
        data->setData("text/plain;charset=utf-8", bytes);
        data->setText(QString::fromUtf8(bytes));
        board->setMimeData(data);
        return ClipStatus::Ok;
    }

    ClipStatus clipboardPutPicture(const std::string& svg, const std::string& png, std::string* why) override {
        QClipboard* board = QGuiApplication::clipboard();
        if (!board) {
            if (why) *why = "there is no clipboard";
            return ClipStatus::Failed;
        }
        auto* data = new QMimeData;
        data->setData("image/svg+xml", QByteArray(svg.data(), qsizetype(svg.size())));
        QImage image;
        if (image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG")) data->setImageData(image);
        board->setMimeData(data);
        return ClipStatus::Ok;
    }

    ClipStatus clipboardGet(std::string& bytes, std::string* why) override {
        QClipboard* board = QGuiApplication::clipboard();
        const QMimeData* data = board ? board->mimeData() : nullptr;
        if (!board) {
            if (why) *why = "there is no clipboard";
            return ClipStatus::Failed;
        }
        if (!data) return ClipStatus::NoText;
        for (const char* type : {"text/plain;charset=utf-8", "text/plain"}) {
            if (!data->hasFormat(type)) continue;
            QByteArray raw = data->data(type);
            bytes.assign(raw.constData(), size_t(raw.size())); // exactly its bytes, whatever they end with
            return ClipStatus::Ok;
        }
        if (!data->hasText()) return ClipStatus::NoText;
        bytes = data->text().toStdString();
        return ClipStatus::Ok;
    }

    bool clipboardHasText() override {
        QClipboard* board = QGuiApplication::clipboard();
        const QMimeData* data = board ? board->mimeData() : nullptr;
        return data && (data->hasText() || data->hasFormat("text/plain;charset=utf-8"));
    }

    void openPopup(MenuId menu, Point screen, WindowId owner, bool rightButtonToo, int32_t& chosen,
                   ModalScope& scope) override {
        (void)rightButtonToo; // a QMenu takes either button
        auto* popup = new QMenu(ownerWidget(owner));
        popup->setAttribute(Qt::WA_DeleteOnClose);
        for (int32_t pos = 0; pos < itemCount(menu); ++pos) {
            const MenuItem* item = itemAt(menu, pos);
            if (item->kind == MenuItem::Separator) {
                popup->addSeparator();
                continue;
            }
            QAction* action = popup->addAction(QString::fromStdString(item->text));
            action->setEnabled(item->enabled);
            action->setCheckable(item->checked);
            action->setChecked(item->checked);
            int32_t command = item->command;
            int32_t* out = &chosen;
            QObject::connect(action, &QAction::triggered, [out, command] { *out = command; });
        }
        ModalScope* end = &scope;
        // The menu hides before its action triggers: the scope ends once both have run.
        QObject::connect(popup, &QMenu::aboutToHide, [this, end] {
            shownPopup_ = nullptr;
            QTimer::singleShot(0, [end] { end->end(0); });
        });
        shownPopup_ = popup;
        shownPopupMenu_ = menu;
        shownPopupGeneration_ = menuGeneration();
        popup->popup(QPoint(screen.x, screen.y));
    }

    // The shown popup's items follow its menu: a call run inside its loop may change what
    // they show.
    void followShownPopup() {
        if (!shownPopup_ || shownPopupGeneration_ == menuGeneration()) return;
        refreshActions(shownPopup_, shownPopupMenu_);
        shownPopupGeneration_ = menuGeneration();
    }

    void toolbarChanged(ToolbarId toolbar) override {
        for (auto& [slot, frame] : frames_) {
            if (toolbarOfFrame(frame->id()) != toolbar && frame->toolbar == nullptr) continue;
            rebuildToolbar(frame);
        }
    }

    void openCustomize(CustomizeState& state, ModalScope& scope) override;

    void tipChanged(TipId tip) override {
        const TipState* t = tipOf(tip);
        if (!t || !t->shownAt || t->text.empty()) return;
        ChildWindow* child = childOf(t->owner);
        if (!child) return;
        QPoint at = child->canvas->mapToGlobal(QPoint(t->shownAt->x, t->shownAt->y));
        QRect area(t->rect.left, t->rect.top, t->rect.width(), t->rect.height());
        QToolTip::showText(at, QString::fromStdString(t->text), child->canvas, area, t->showMs);
    }

    void menuBarChanged(WindowId id) override {
        FrameWindow* frame = frameOf(id);
        if (!frame) return;
        QMenuBar* bar = frame->menuBar();
        clearBar(bar);
        MenuId menu = menuBarOf(id);
        for (int32_t pos = 0; pos < itemCount(menu); ++pos) addItem(bar, nullptr, id, menu, pos);
        builtGeneration_ = menuGeneration();
    }

    void beep(bool) override { QApplication::beep(); }

    void openBox(const BoxSpec& spec, BoxAnswer& answer, ModalScope& scope) override {
        auto* box = new QMessageBox(iconOf(spec.icon), QString::fromStdString(spec.caption),
                                    QString::fromStdString(spec.text), QMessageBox::NoButton, ownerWidget(spec.owner));
        box->setAttribute(Qt::WA_DeleteOnClose);
        std::vector<std::pair<QPushButton*, BoxAnswer>> buttons;
        auto add = [&](QMessageBox::StandardButton b, BoxAnswer a) { buttons.push_back({box->addButton(b), a}); };
        switch (spec.buttons) {
        case BoxButtons::Ok: add(QMessageBox::Ok, BoxAnswer::Ok); break;
        case BoxButtons::OkCancel:
            add(QMessageBox::Ok, BoxAnswer::Ok);
            add(QMessageBox::Cancel, BoxAnswer::Cancel);
            break;
        case BoxButtons::YesNo:
            add(QMessageBox::Yes, BoxAnswer::Yes);
            add(QMessageBox::No, BoxAnswer::No);
            break;
        case BoxButtons::YesNoCancel:
            add(QMessageBox::Yes, BoxAnswer::Yes);
            add(QMessageBox::No, BoxAnswer::No);
            add(QMessageBox::Cancel, BoxAnswer::Cancel);
            break;
        }
        size_t first = static_cast<size_t>(spec.defaultButton) < buttons.size() ? spec.defaultButton : 0;
        box->setDefaultButton(buttons[first].first);
        // Esc and the close box give the last button (Cancel or No; OK alone).
        box->setEscapeButton(buttons.back().first);
        BoxAnswer* out = &answer;
        ModalScope* end = &scope;
        QObject::connect(box, &QMessageBox::finished, [box, buttons, out, end](int) {
            *out = buttons.back().second;
            for (auto& [button, a] : buttons)
                if (box->clickedButton() == button) *out = a;
            end->end(static_cast<int32_t>(*out));
        });
        qtmodals::showModal(box);
    }

    void dialogOpened(WindowId dialog, const DialogSpec& spec, ModalScope&) override {
        auto* d = new TemplateDialog(dialog, ownerWidget(parentOf(dialog)));
        d->setWindowTitle(QString::fromStdString(titleOf(dialog)));
        QFont font(QString::fromStdString(spec.font == "MS Sans Serif" ? "Liberation Sans" : spec.font));
        font.setPointSize(spec.points);
        d->setFont(font);
        QFontMetrics metrics(font);
        double ux = metrics.averageCharWidth() / 4.0, uy = metrics.height() / 8.0;
        auto place = [&](QWidget* w, const DialogItemSpec& s) {
            w->setGeometry(int(s.x * ux), int(s.y * uy), int(s.width * ux), int(s.height * uy));
        };
        d->setFixedSize(int(spec.width * ux), int(spec.height * uy));
        for (const DialogItemSpec& s : spec.items) {
            WindowId id = item(dialog, s.id);
            QWidget* w = makeItem(d, dialog, s, id);
            place(w, s);
            tagWidget(w, dialog);
            // The program's text, asked before the widget is known: asked after, it would be
            // the new widget's own empty text, and a prompt would lose its present value.
            const std::string text = itemText(dialog, s.id);
            items_[id.slot] = w;
            itemTextSet(id, text);
        }
        dialogs_[dialog.slot] = d;
        if (!closeBoxEnabled(dialog)) showCloseBox(d, false);
        qtmodals::showModal(d);
        if (WindowId f = focusedItem(dialog)) focusItem(f);
    }

    void dialogClosing(WindowId dialog) override {
        auto it = dialogs_.find(dialog.slot);
        if (it == dialogs_.end()) return;
        for (QObject* child : it->second->children())
            for (auto i = items_.begin(); i != items_.end();)
                i = i->second == child ? items_.erase(i) : std::next(i);
        it->second->hide();
        closeLater(it->second);
        dialogs_.erase(it);
    }

    void itemTextSet(WindowId id, const std::string& text) override {
        auto it = items_.find(id.slot);
        if (it == items_.end()) return;
        QString t = QString::fromStdString(text);
        if (auto* label = qobject_cast<QLabel*>(it->second)) {
            if (label->pixmap().isNull()) label->setText(t);
        } else if (auto* edit = qobject_cast<QLineEdit*>(it->second)) {
            edit->setText(t);
        } else if (auto* button = qobject_cast<QPushButton*>(it->second)) {
            button->setText(t);
        } else if (auto* group = qobject_cast<QGroupBox*>(it->second)) {
            group->setTitle(t);
        }
    }

    bool itemTextTyped(WindowId id, std::string& text) override {
        auto it = items_.find(id.slot);
        auto* edit = it == items_.end() ? nullptr : qobject_cast<QLineEdit*>(it->second);
        if (!edit) return false;
        text = edit->text().toStdString();
        return true;
    }

    // A modal dialog's field the dialog gives the focus (when it opens, or by Tab) has its
    // whole text selected, so that what is typed replaces it: the toolkit selects it only
    // when the focus comes by Tab to a window that is active already.
    void focusItem(WindowId id) override {
        if (QWidget* w = controlOf(id)) return w->setFocus(Qt::OtherFocusReason);
        auto it = items_.find(id.slot);
        if (it == items_.end()) return;
        it->second->setFocus(Qt::TabFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(it->second)) edit->selectAll();
    }

    void windowActivated(WindowId id) override {
        if (QWidget* w = controlOrModeless(id); w && !controlOf(id)) {
            w->raise();
            w->activateWindow();
        }
    }

    void controlChanged(WindowId id) override {
        if (QWidget* w = controlOf(id)) qtcontrols::sync(id, w);
    }

    bool controlKey(WindowId id, const Message& key) override {
        QWidget* w = controlOf(id);
        return w && qtcontrols::replayKey(id, w, key);
    }

    bool scrollCaretIntoView(WindowId id) override { return qtcontrols::showCaret(controlOf(id)); }

    void closeBoxChanged(WindowId dialog) override {
        auto modal = dialogs_.find(dialog.slot);
        if (modal != dialogs_.end()) return showCloseBox(modal->second, closeBoxEnabled(dialog));
        auto modeless = modeless_.find(dialog.slot);
        if (modeless != modeless_.end() && modeless->second.id == dialog)
            showCloseBox(modeless->second.dialog, closeBoxEnabled(dialog));
    }

    // The title bar keeps its title; the close button comes and goes (a shown window is
    // shown again, as changing its flags hides it).
    static void showCloseBox(QWidget* dialog, bool on) {
        if (dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint) == on) return;
        bool shown = dialog->isVisible();
        dialog->setWindowFlags(dialog->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        dialog->setWindowFlag(Qt::WindowCloseButtonHint, on);
        if (shown) dialog->show();
    }

    // A modeless template: a dialog of ours over the frame, with a surface beneath its controls.
    void modelessOpening(WindowId dialog, const DialogSpec&) override {
        auto* d = new TemplateDialog(dialog, ownerWidget(parentOf(dialog)));
        d->setWindowTitle(QString::fromStdString(titleOf(dialog)));
        d->setModal(false);
        Rect f = platform::frameOf(dialog);
        d->resize(f.width(), f.height());
        auto* canvas = new Canvas(dialog);
        canvas->setParent(d);
        canvas->setGeometry(0, 0, f.width(), f.height());
        canvas->fillRect({0, 0, f.width(), f.height()}, screen().buttonFace); // a dialog's background
        modeless_[dialog.slot] = {dialog, d, canvas};
    }

    Size dialogBaseUnits(const std::string& font, int32_t points) override {
        return qtcontrols::baseUnits(font == "MS Sans Serif" ? "Liberation Sans" : font.c_str(), points);
    }

    void openFileDialog(const FileAsk& ask, FileAnswer& answer, ModalScope& scope) override {
        auto* d = new QFileDialog(ownerWidget(ask.owner), QString::fromStdString(ask.title),
                                  QString::fromStdString(ask.folder));
        d->setOption(QFileDialog::DontUseNativeDialog);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setAcceptMode(ask.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d->setFileMode(ask.save || ask.offerCreate ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (ask.save && !ask.confirmOverwrite) d->setOption(QFileDialog::DontConfirmOverwrite);
        QStringList filters;
        for (const FileFilter& f : ask.filters) filters << QString::fromStdString(filterLabel(f));
        if (!filters.isEmpty()) d->setNameFilters(filters);
        if (!ask.defaultExtension.empty()) d->setDefaultSuffix(QString::fromStdString(ask.defaultExtension));
        if (!ask.name.empty()) d->selectFile(QString::fromStdString(ask.name));
        FileAnswer* out = &answer;
        ModalScope* end = &scope;
        QObject::connect(d, &QFileDialog::finished, [d, out, end](int result) {
            QStringList chosen = d->selectedFiles();
            out->chosen = result == QDialog::Accepted && !chosen.isEmpty();
            if (out->chosen) out->path = chosen.first().toStdString();
            end->end(0);
        });
        qtmodals::showModal(d);
    }

    FontChoice fixedFont() override {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        double points = f.pointSizeF() > 0 ? f.pointSizeF() : 9;
        return FontChoice{f.family().toStdString(), int32_t(points * 10 + 0.5), f.bold(), f.italic(), false};
    }

    void openFontDialog(FontChoice& font, bool& chosen, ModalScope& scope) override {
        QFont start(QString::fromStdString(font.family));
        if (font.tenths > 0) start.setPointSizeF(font.tenths / 10.0);
        start.setBold(font.bold);
        start.setItalic(font.italic);
        start.setUnderline(font.underline);
        auto* d = new QFontDialog(start, ownerWidget(hwndOfFrame()));
        d->setOption(QFontDialog::DontUseNativeDialog);
        d->setOption(QFontDialog::ScalableFonts);
        d->setAttribute(Qt::WA_DeleteOnClose);
        FontChoice* out = &font;
        bool* yes = &chosen;
        ModalScope* end = &scope;
        QObject::connect(d, &QFontDialog::finished, [d, out, yes, end](int result) {
            *yes = result == QDialog::Accepted;
            if (*yes) {
                QFont f = d->selectedFont();
                *out = FontChoice{f.family().toStdString(), int32_t(f.pointSizeF() * 10 + 0.5), f.bold(), f.italic(),
                                  f.underline()};
            }
            end->end(0);
        });
        qtmodals::showModal(d);
    }

    void setWaitCursor(bool on) override {
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    }

    bool openAddress(const std::string& url) override { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }

    std::optional<int64_t> startProgram(const std::string& path, const std::vector<std::string>& args) override {
        QProcess process;
        process.setProgram(QString::fromStdString(path));
        QStringList list;
        for (const std::string& a : args) list << QString::fromStdString(a);
        process.setArguments(list);
        qint64 pid = 0;
        if (!process.startDetached(&pid)) return std::nullopt;
        return pid;
    }
    Point cursor() override { return {QCursor::pos().x(), QCursor::pos().y()}; }
    // A window system knows the keyboard; without one (offscreen) the toolkit only repeats
    // the modifiers of the last event it handled, and no key counts as held.
    std::optional<uint8_t> modifiersHeld() override {
        if (QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal") return NoMods;
        return modsOf(QGuiApplication::queryKeyboardModifiers());
    }
    int64_t doubleClickInterval() override { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

    std::optional<Point> screenPoint(WindowId id, Point client) override {
        QWidget* area = nullptr;
        if (ChildWindow* child = childOf(id)) area = child->canvas;
        else if (auto it = modeless_.find(id.slot); it != modeless_.end() && it->second.id == id) area = it->second.canvas;
        else if (auto d = dialogs_.find(id.slot); d != dialogs_.end()) area = d->second;
        else area = controlOf(id);
        if (!area) return std::nullopt;
        const QPoint at = area->mapToGlobal(QPoint(client.x, client.y));
        return Point{at.x(), at.y()};
    }

    void idle() override {
        followShownPopup();
        if (builtGeneration_ != menuGeneration())
            for (auto& [slot, frame] : frames_) menuBarChanged(frame->id());
        if (!shotPath_.empty()) takeShotWhenShown();
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        noteHeldInput(event);
        if (event->type() == QEvent::Hide) qtmodals::returnKeyboard(object);
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        if (qtcontrols::replayingKey()) return false; // a key a control's procedure gave back
        auto* k = static_cast<QKeyEvent*>(event);
        KeyCode code = keyOf(k->key(), k->modifiers());
        // A control's keys go to the control (an edit's are taken from Qt and given back by its
        // procedure); a dialog's to the dialog; the rest to the frame.
        WindowId control = qtcontrols::controlOf(object);
        bool taken = control && code && qtcontrols::takeKey(object, k, code);
        WindowId window = control ? control : taggedWindow(object);
        if (!window) {
            FrameWindow* frame = frameContaining(object);
            window = frame ? frame->id() : WindowId{};
        }
        if (!window) {
            // A file or print dialog's keys are its own, but what the keyboard holds is
            // everyone's: a Ctrl released there is no longer held when a net window asks.
            RawInput held;
            held.kind = event->type() == QEvent::KeyPress ? RawKind::KeyPress : RawKind::KeyRelease;
            held.key = code;
            if (code && !k->isAutoRepeat()) reportHeldOnly(held);
            return false;
        }
        // A key a child ignores travels on to its parents as the same event: report it once.
        // Two keys of one millisecond may come in one place of memory: the key tells them apart.
        if (!taken && k == lastKey_ && k->timestamp() == lastKeyTime_ && k->type() == lastKeyType_ &&
            k->key() == lastKeyCode_)
            return false;
        lastKey_ = k;
        lastKeyTime_ = k->timestamp();
        lastKeyType_ = k->type();
        lastKeyCode_ = k->key();
        RawInput in;
        in.kind = event->type() == QEvent::KeyPress ? RawKind::KeyPress : RawKind::KeyRelease;
        in.window = window;
        in.key = code;
        in.mods = modsOf(k->modifiers());
        QString text = k->text();
        if (text.size() == 1 && text[0].unicode() < 128 && text[0].isPrint()) in.text = static_cast<char>(text[0].unicode());
        in.screen = cursor();
        if (in.key) reportInput(in);
        return taken;
    }

  private:
    // Buttons pressed over any widget (a native control such as the Messages text, a box)
    // count for the held state, which the halt polls read; and once the program loses the
    // keyboard and mouse to another, nothing it saw go down is known to be held.
    static void noteHeldInput(QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(event);
            RawInput held;
            held.kind = event->type() == QEvent::MouseButtonRelease ? RawKind::ButtonRelease : RawKind::ButtonPress;
            held.button = buttonOf(m->button());
            held.mods = modsOf(m->modifiers());
            reportHeldOnly(held);
            break;
        }
        case QEvent::ApplicationDeactivate: forgetHeldInput(); break;
        default: break;
        }
    }

    struct Modeless {
        WindowId id;
        TemplateDialog* dialog;
        Canvas* canvas;
    };

    QWidget* controlOf(WindowId id) {
        auto it = controls_.find(id.slot);
        return it != controls_.end() && qtcontrols::controlOf(it->second) == id ? it->second : nullptr;
    }

    QWidget* controlOrModeless(WindowId id) {
        if (QWidget* w = controlOf(id)) return w;
        auto it = modeless_.find(id.slot);
        return it != modeless_.end() && it->second.id == id ? it->second.dialog : nullptr;
    }

    // The widget a child window's widget goes into: a document window's or a modeless
    // dialog's surface, or another control.
    QWidget* hostOf(WindowId parent) {
        if (ChildWindow* child = childOf(parent)) return child->canvas;
        auto it = modeless_.find(parent.slot);
        if (it != modeless_.end() && it->second.id == parent) return it->second.canvas;
        return controlOf(parent);
    }

    void makeControl(WindowId id, WindowId parent) {
        QWidget* host = hostOf(parent);
        if (!host) return; // the modal dialogs make their items' widgets themselves
        QWidget* w = qtcontrols::make(id, host);
        w->hide();
        controls_[id.slot] = w;
    }

    bool forgetControlOrModeless(WindowId id) {
        if (QWidget* w = controlOf(id)) {
            qtcontrols::forget(id);
            controls_.erase(id.slot);
            // A control that goes with the keyboard leaves it with the window it was in (a
            // table cell's field, its value entered, with the editor, whose Return is then
            // Okay's); hidden, the toolkit would hand it to the next widget of the frame,
            // another document's.
            if (w->hasFocus() && w->parentWidget()) w->parentWidget()->setFocus(Qt::OtherFocusReason);
            w->hide();
            closeLater(w);
            return true;
        }
        auto it = modeless_.find(id.slot);
        if (it == modeless_.end() || it->second.id != id) return false;
        it->second.dialog->hide();
        closeLater(it->second.dialog);
        modeless_.erase(it);
        return true;
    }

    void makeChild(WindowId id, WindowId client) {
        QMdiArea* area = areaOf(client);
        if (!area) return;
        auto* child = new ChildWindow(id);
        child->setWindowTitle(QString::fromStdString(titleOf(id)));
        children_[id.slot] = child;
        child->placing = true;
        area->addSubWindow(child);
        Rect f = platform::frameOf(id);
        if (!f.empty()) child->setGeometry(f.left, f.top, f.width(), f.height());
        child->placing = false;
        child->hide();
    }

    ChildWindow* childOf(WindowId id) {
        auto it = children_.find(id.slot);
        return it != children_.end() && it->second->id() == id ? it->second : nullptr;
    }

    QMdiArea* areaOf(WindowId client) {
        FrameWindow* frame = frameOf(parentOf(client));
        return frame ? frame->area() : nullptr;
    }

    // The toolbar's buttons as the core has them: images cut from their strips, states, tips.
    void rebuildToolbar(FrameWindow* frame) {
        ToolbarId toolbar = toolbarOfFrame(frame->id());
        if (!isToolbar(toolbar)) {
            if (frame->toolbar) frame->toolbar->hide();
            return;
        }
        if (!frame->toolbar) {
            frame->toolbar = new QToolBar(frame);
            frame->toolbar->setMovable(false);
            frame->toolbar->setIconSize(QSize(TOOL_IMAGE_SIZE, TOOL_IMAGE_SIZE));
            frame->addToolBar(Qt::TopToolBarArea, frame->toolbar);
        }
        QToolBar* bar = frame->toolbar;
        std::vector<ToolImage> images = imagesOf(toolbar);
        const std::vector<ToolButton> buttons = buttonsOf(toolbar);
        // A change of states alone (as every edit may make) keeps the buttons it has.
        const QString layout = toolbarLayout(images, buttons);
        if (bar->property(TOOLBAR_LAYOUT_PROPERTY).toString() == layout && bar->actions().size() == qsizetype(buttons.size())) {
            const QList<QAction*> actions = bar->actions();
            for (size_t i = 0; i < buttons.size(); ++i) {
                if (buttons[i].style == ToolStyle::Separator) continue;
                actions[qsizetype(i)]->setEnabled(buttons[i].enabled);
                actions[qsizetype(i)]->setCheckable(buttons[i].style == ToolStyle::Check || buttons[i].checked);
                actions[qsizetype(i)]->setChecked(buttons[i].checked);
            }
            bar->show();
            return;
        }
        clearBar(bar);
        bar->setProperty(TOOLBAR_LAYOUT_PROPERTY, layout);
        WindowId frameId = frame->id();
        for (const ToolButton& b : buttons) {
            if (b.style == ToolStyle::Separator) {
                bar->addSeparator();
                continue;
            }
            QAction* action = bar->addAction(QIcon(toolImage(images, b.image)), QString::fromStdString(b.tip));
            action->setToolTip(QString::fromStdString(b.tip));
            action->setEnabled(b.enabled);
            action->setCheckable(b.style == ToolStyle::Check || b.checked);
            action->setChecked(b.checked);
            int32_t command = b.command;
            QObject::connect(action, &QAction::triggered, [frameId, command] {
                RawInput in;
                in.kind = RawKind::ToolChoice;
                in.window = frameId;
                in.command = command;
                reportInput(in);
            });
        }
        bar->show();
    }

    // What the bar's buttons show, apart from their states.
    static QString toolbarLayout(const std::vector<ToolImage>& images, const std::vector<ToolButton>& buttons) {
        QString layout = QString::number(images.size());
        for (const ToolImage& image : images) layout += QString(";%1.%2").arg(image.bitmap).arg(image.cell);
        for (const ToolButton& b : buttons)
            layout += QString("|%1,%2,%3,").arg(int(b.style)).arg(b.command).arg(b.image) + QString::fromStdString(b.tip);
        return layout;
    }

    QPixmap toolImage(const std::vector<ToolImage>& images, int32_t index) {
        if (index < 0 || index >= int32_t(images.size())) return QPixmap();
        const ToolImage& image = images[size_t(index)];
        auto key = std::pair{image.bitmap, 0};
        auto it = strips_.find(key);
        if (it == strips_.end()) {
            QPixmap strip;
            if (const ImageSpec* spec = currentResources().image(image.bitmap))
                strip.loadFromData(reinterpret_cast<const uchar*>(spec->png.data()), int(spec->png.size()), "PNG");
            it = strips_.emplace(key, strip).first;
        }
        return it->second.copy(image.cell * TOOL_IMAGE_SIZE, 0, TOOL_IMAGE_SIZE, TOOL_IMAGE_SIZE);
    }

    WindowId hwndOfFrame() { return frames_.empty() ? WindowId{} : frames_.begin()->second->id(); }

    // The widget an ask is owned by: a dialog of ours or a frame; else the first frame.
    QWidget* ownerWidget(WindowId owner) {
        for (WindowId w = owner; w; w = parentOf(w)) {
            auto d = dialogs_.find(w.slot);
            if (d != dialogs_.end()) return d->second;
            if (FrameWindow* f = frameOf(w)) return f;
        }
        return frames_.empty() ? nullptr : frames_.begin()->second;
    }

    QWidget* makeItem(QDialog* d, WindowId dialog, const DialogItemSpec& s, WindowId id) {
        switch (s.kind) {
        case DialogItemSpec::Control: {
            QWidget* w = qtcontrols::make(id, d);
            controls_[id.slot] = w;
            return w;
        }
        case DialogItemSpec::Edit: return new QLineEdit(d);
        case DialogItemSpec::Button: {
            auto* b = new QPushButton(QString::fromStdString(s.text), d);
            b->setAutoDefault(false);
            b->setDefault(s.id == defaultButton(dialog));
            b->setFocusPolicy(Qt::StrongFocus);
            QObject::connect(b, &QPushButton::clicked, [id, s] {
                RawInput in;
                in.kind = RawKind::Clicked;
                in.window = id;
                in.command = s.id;
                reportInput(in);
            });
            return b;
        }
        case DialogItemSpec::Icon: {
            auto* l = new QLabel(d);
            const ImageSpec* image = currentResources().image(std::atoi(s.text.c_str()));
            QPixmap pixmap;
            if (image) pixmap.loadFromData(reinterpret_cast<const uchar*>(image->png.data()), int(image->png.size()), "PNG");
            l->setPixmap(pixmap);
            return l;
        }
        case DialogItemSpec::Frame: {
            auto* f = new QFrame(d);
            f->setFrameStyle(QFrame::Box | QFrame::Sunken);
            f->lower();
            return f;
        }
        case DialogItemSpec::Text: break;
        }
        auto* l = new QLabel(d);
        l->setWordWrap(true);
        l->setAlignment((s.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        return l;
    }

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
            QObject::connect(sub, &QMenu::aboutToShow, [this, frame, subId, sub] {
                uint64_t before = menuGeneration();
                sendTo(frame, Message{frame, Msg::MenuOpening, MenuP{subId}, 0, {}});
                refreshActions(sub, subId);
                // Only this popup's states changed: the bar stays as it is while it shows.
                if (builtGeneration_ == before) builtGeneration_ = menuGeneration();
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

    // The popup's actions as the model has them now (items and actions in the same order).
    static void refreshActions(QMenu* menu, MenuId id) {
        QList<QAction*> actions = menu->actions();
        for (int32_t pos = 0; pos < itemCount(id) && pos < actions.size(); ++pos) {
            const MenuItem* item = itemAt(id, pos);
            if (item->kind != MenuItem::Command) continue;
            QAction* a = actions[pos];
            a->setText(QString::fromStdString(item->text));
            a->setEnabled(item->enabled);
            a->setCheckable(item->checked || a->isCheckable());
            a->setChecked(item->checked);
        }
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
    int pumpLevel_ = -1;    // Qt's loop level where our pump waits; -1 when it does not
    bool callsDue_ = false; // a delivery of the calls is on its way in one of Qt's own loops
    std::map<uint32_t, FrameWindow*> frames_;
    std::map<uint32_t, ChildWindow*> children_;
    std::map<std::pair<int32_t, int32_t>, QPixmap> strips_;
    std::map<uint32_t, QDialog*> dialogs_;
    const QKeyEvent* lastKey_ = nullptr;
    quint64 lastKeyTime_ = 0;
    QEvent::Type lastKeyType_ = QEvent::None;
    int lastKeyCode_ = 0;
    std::map<uint32_t, QWidget*> items_;
    std::map<uint32_t, QWidget*> controls_;
    std::map<uint32_t, Modeless> modeless_;
    uint64_t builtGeneration_ = 0;
    QPointer<QMenu> shownPopup_; // the popup menu open now, made from shownPopupMenu_
    MenuId shownPopupMenu_;
    uint64_t shownPopupGeneration_ = 0;
    bool removing_ = false;      // a sub-window leaves its area: the area's own choice of the next is not the core's
    bool maximiseNext_ = false;  // the active sub-window that left was maximised
    std::string shotPath_;
    std::unique_ptr<PrintDevices> printers_ = makeQtPrinters([this](WindowId w) { return ownerWidget(w); });

  public:
    PrintDevices* printDevices() override { return printers_.get(); }

    // SVG with a view box in millimetres; PNG on white at the frame's size.
    std::string exportPicture(const std::vector<DrawOp>& ops, Rect frame, int32_t dpi, bool svg) override {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QSize size(std::max(1, frame.width()), std::max(1, frame.height()));
        auto paintAll = [&](QPainter& p) {
            p.translate(-frame.left, -frame.top);
            for (const DrawOp& op : ops) qt::paintOp(p, op);
        };
        if (svg) {
            QSvgGenerator generator;
            generator.setOutputDevice(&buffer);
            generator.setResolution(dpi);
            generator.setSize(size);
            generator.setViewBox(QRect(QPoint(0, 0), size));
            QPainter p(&generator);
            paintAll(p);
        } else {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
            image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
            {
                QPainter p(&image);
                paintAll(p);
            }
            image.save(&buffer, "PNG");
        }
        return buffer.data().toStdString();
    }
};

// Our customisation dialog: the buttons on offer and those on the bar, with Add, Remove,
// Up, Down, Reset, Help and Close; every change goes through the core's steps.
void QtBackend::openCustomize(CustomizeState& state, ModalScope& scope) {
    FrameWindow* frame = frameOf(frameOfToolbar(state.toolbar));
    auto* d = new QDialog(frame);
    d->setWindowTitle("Customize Toolbar");
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* offered = new QListWidget;
    auto* current = new QListWidget;
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* text) {
        auto* b = new QPushButton(text);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* add = button("&Add ->");
    QPushButton* remove = button("<- &Remove");
    QPushButton* up = button("Move &Up");
    QPushButton* down = button("Move &Down");
    QPushButton* reset = button("R&eset");
    QPushButton* help = button("&Help");
    QPushButton* close = button("&Close");
    buttons->addStretch();
    auto* row = new QHBoxLayout(d);
    row->addWidget(offered);
    row->addWidget(current);
    row->addLayout(buttons);
    CustomizeState* st = &state;
    for (const std::string& text : state.texts)
        offered->addItem(QString::fromStdString(text.empty() ? std::string("Separator") : text));
    auto refill = [st, current] {
        int keep = current->currentRow();
        current->clear();
        for (const ToolButton& b : buttonsOf(st->toolbar))
            current->addItem(QString::fromStdString(b.style == ToolStyle::Separator ? std::string("Separator") : b.tip));
        current->setCurrentRow(std::min(keep, current->count() - 1));
    };
    refill();
    QObject::connect(add, &QPushButton::clicked, [st, offered, current, refill] {
        if (offered->currentRow() < 0) return;
        customizeInsert(*st, size_t(offered->currentRow()), size_t(std::max(0, current->currentRow())));
        refill();
    });
    QObject::connect(remove, &QPushButton::clicked, [st, current, refill] {
        if (current->currentRow() >= 0) customizeRemove(*st, size_t(current->currentRow()));
        refill();
    });
    QObject::connect(up, &QPushButton::clicked, [st, current, refill] {
        int at = current->currentRow();
        if (at >= 0 && customizeMove(*st, size_t(at), -1)) current->setCurrentRow(at - 1);
        refill();
    });
    QObject::connect(down, &QPushButton::clicked, [st, current, refill] {
        int at = current->currentRow();
        if (at >= 0 && customizeMove(*st, size_t(at), 1)) current->setCurrentRow(at + 1);
        refill();
    });
    QObject::connect(reset, &QPushButton::clicked, [st, refill] {
        customizeReset(*st);
        refill();
    });
    QObject::connect(help, &QPushButton::clicked, [st] { customizeHelp(*st); });
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::accept);
    ModalScope* end = &scope;
    QObject::connect(d, &QDialog::finished, [end](int) { end->end(0); });
    qtmodals::showModal(d);
}

} // namespace

std::unique_ptr<Backend> makeQtBackend(int& argc, char** argv) { return std::make_unique<QtBackend>(argc, argv); }

} // namespace platform
