// The Qt leaves: the application, the frame (a main window around an MDI area), its menu
// bar built from our menu model, waiting and waking, and raw input reported to the core.
// Qt shortcuts are never set: keys reach our accelerator tables through the pump.
#include "Platform/qt/QtBackend.h"

#include "Platform/CommonDialogs.h"
#include "Platform/Dialog.h"
#include "Platform/Menu.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"

#include <QAbstractEventDispatcher>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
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

// The window of ours a widget shows, kept as a property so that keys find their dialog.
const char* const WINDOW_PROPERTY = "tarvekWindow";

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

    void openBox(const BoxSpec& spec, BoxAnswer& answer, ModalScope& scope) override {
        auto* box = new QMessageBox(iconOf(spec.icon), QString::fromStdString(spec.caption),
                                    QString::fromStdString(spec.text), QMessageBox::NoButton, ownerWidget(spec.owner));
        box->setWindowModality(Qt::ApplicationModal);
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
        box->open();
    }

    void dialogOpened(WindowId dialog, const DialogSpec& spec, ModalScope&) override {
        auto* d = new TemplateDialog(dialog, ownerWidget(parentOf(dialog)));
        d->setWindowTitle(QString::fromStdString(titleOf(dialog)));
        d->setWindowModality(Qt::ApplicationModal);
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
            items_[id.slot] = w;
            itemTextSet(id, itemText(dialog, s.id));
        }
        dialogs_[dialog.slot] = d;
        d->show();
        if (WindowId f = focusedItem(dialog)) focusItem(f);
    }

    void dialogClosing(WindowId dialog) override {
        auto it = dialogs_.find(dialog.slot);
        if (it == dialogs_.end()) return;
        for (QObject* child : it->second->children())
            for (auto i = items_.begin(); i != items_.end();)
                i = i->second == child ? items_.erase(i) : std::next(i);
        it->second->hide();
        it->second->deleteLater();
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

    void focusItem(WindowId id) override {
        auto it = items_.find(id.slot);
        if (it != items_.end()) it->second->setFocus(Qt::TabFocusReason);
    }

    void openFileDialog(const FileAsk& ask, FileAnswer& answer, ModalScope& scope) override {
        auto* d = new QFileDialog(ownerWidget(ask.owner), QString::fromStdString(ask.title),
                                  QString::fromStdString(ask.folder));
        d->setOption(QFileDialog::DontUseNativeDialog);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setWindowModality(Qt::ApplicationModal);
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
        d->open();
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
        d->setWindowModality(Qt::ApplicationModal);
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
        d->open();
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

    void idle() override {
        if (builtGeneration_ != menuGeneration())
            for (auto& [slot, frame] : frames_) menuBarChanged(frame->id());
        if (!shotPath_.empty()) takeShotWhenShown();
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        FrameWindow* frame = frameContaining(object);
        WindowId window = frame ? frame->id() : taggedWindow(object);
        if (!window) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        // A key a child ignores travels on to its parents as the same event: report it once.
        if (k == lastKey_ && k->timestamp() == lastKeyTime_ && k->type() == lastKeyType_) return false;
        lastKey_ = k;
        lastKeyTime_ = k->timestamp();
        lastKeyType_ = k->type();
        RawInput in;
        in.kind = event->type() == QEvent::KeyPress ? RawKind::KeyPress : RawKind::KeyRelease;
        in.window = window;
        in.key = keyOf(k->key(), k->modifiers());
        in.mods = modsOf(k->modifiers());
        QString text = k->text();
        if (text.size() == 1 && text[0].unicode() < 128 && text[0].isPrint()) in.text = static_cast<char>(text[0].unicode());
        in.screen = cursor();
        if (in.key) reportInput(in);
        return false;
    }

  private:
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
    std::map<uint32_t, QDialog*> dialogs_;
    const QKeyEvent* lastKey_ = nullptr;
    quint64 lastKeyTime_ = 0;
    QEvent::Type lastKeyType_ = QEvent::None;
    std::map<uint32_t, QWidget*> items_;
    uint64_t builtGeneration_ = 0;
    std::string shotPath_;
};

} // namespace

std::unique_ptr<Backend> makeQtBackend(int& argc, char** argv) { return std::make_unique<QtBackend>(argc, argv); }

} // namespace platform
