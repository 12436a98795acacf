// The Qt mirror of the forms: the model stays the authority and the widgets are brought up
// to date after every event (refresh). A child form's canvas paints its lightweight
// controls and frames in twips scaled to pixels and turns presses into clicks or automatic
// drags; scroll bars, lists, combo boxes and rich text boxes are native widgets on it, cut
// to the client areas of their containers.
#include "Platform/forms/qt/QtForms.h"
#include "Platform/forms/qt/QtFormsAccess.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegion>
#include <QRubberBand>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace platform::forms {

namespace {

constexpr double kTwips = kTwipsPerPixel;

// Rounds to the nearest pixel, halves away from zero: 20 twips give 1 pixel, 23 give 2. Positions
// and sizes are rounded separately.
int Px(float twips) { return static_cast<int>(std::lround(twips / kTwips)); }

// Red sits in the low byte, so 0x0000FF is pure red here, the reverse of the usual RRGGBB order.
QColor Colour(ColorValue v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

QFont QtFont(const Font& font) {
    QFont q(font.name == "MS Sans Serif" ? QStringLiteral("Liberation Sans") : QString::fromStdString(font.name));
    // Points become pixels at a fixed 96 per inch, whatever the screen reports, so text keeps its
    // proportion to the twip layout: 8.25 points give 11 pixels.
    q.setPixelSize(static_cast<int>(std::lround(font.size * 96.0 / 72.0)));
    q.setBold(font.bold);
    return q;
}

// Message texts break their lines at CR, LF or CR LF.
QString BoxText(const std::string& text) {
    QString q = QString::fromStdString(text);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QChar('\r'), QChar('\n'));
    return q;
}

// Adds up the positions of the containers out to the form, whose client area starts at (0, 0) of
// the canvas. A border moves the client area in by one pixel: in a bordered box at Left 300, a
// borderless child at Left 150 has its origin at 20 + 1 + 10 = 31.
QPoint ClientOrigin(const Control* c) {
    if (!c) return {0, 0};
    QPoint o = ClientOrigin(c->container()) + QPoint(Px(c->Left), Px(c->Top));
    return c->BorderStyle ? o + QPoint(1, 1) : o;
}

// The outer rectangle in canvas pixels, border included. Painting, hit tests and native widgets
// share it, so what is drawn and what reacts to the mouse stay in step.
QRect RectOf(const Control& c) {
    QPoint o = ClientOrigin(c.container());
    return QRect(o.x() + Px(c.Left), o.y() + Px(c.Top), Px(c.Width), Px(c.Height));
}

QRect ClientRect(const Control& c) {
    QRect r = RectOf(c);
    return c.BorderStyle ? r.adjusted(1, 1, -1, -1) : r;
}

bool IsNative(Kind kind) {
    return kind == Kind::ScrollBar || kind == Kind::ListBox || kind == Kind::ComboBox || kind == Kind::RichTextBox;
}

bool IsContainer(const Control& c) { return c.kind() == Kind::PictureBox || c.kind() == Kind::Frame; }

// Whether a sibling covers `below`, a control on the way from a native up to the form: a
// native covers whatever the canvas paints, and of two painted containers the later in
// z-order is on top. Natives among themselves are stacked by Qt.
bool Covers(const Control& sibling, const Control& below) {
    if (IsNative(sibling.kind())) return !IsNative(below.kind());
    // Labels, images and buttons cover nothing here. With equal z-order neither container covers
    // the other.
    return IsContainer(sibling) && IsContainer(below) && sibling.zorder() > below.zorder();
}

// The part of the canvas where a native shows: inside the client area of each of its
// containers, nested, and not under what covers them (a viewport's scroll bars over its
// canvas, a frame dropped on another). Natives are widgets of the canvas, so they are cut
// to it by a mask.
QRegion VisibleRegion(const Form& form, const Control& c, const QRect& canvas) {
    QRegion seen = RectOf(c).intersected(canvas);
    // The walk goes outward from the control itself. At each level the siblings on top are cut
    // away, and from the first container on its client area limits the result too, so a list 200
    // pixels wide in a box with 150 to its right edge keeps 150.
    for (const Control* on = &c; on; on = on->container()) {
        if (on != &c) seen &= ClientRect(*on);
        for (const Control* sibling : form.controls())
            if (sibling != on && sibling->container() == on->container() && sibling->shown() && Covers(*sibling, *on))
                seen -= RectOf(*sibling);
    }
    return seen;
}

// The children of a container (nullptr: the form) in drawing order: lightweight controls
// first, each layer by z-order.
std::vector<Control*> InDrawingOrder(const Form& form, const Control* container) {
    std::vector<Control*> children;
    // Testing Visible alone is enough, because painting and hit tests start at the form and do not
    // descend into a container that is left out here.
    for (Control* c : form.controls())
        if (c->container() == container && c->Visible) children.push_back(c);
    // Stable, so siblings with the same z-order stay in the order they were made. Hit tests walk
    // this same order backwards.
    std::stable_sort(children.begin(), children.end(), [](const Control* a, const Control* b) {
        if (isWindowed(*a) != isWindowed(*b)) return !isWindowed(*a);
        return a->zorder() < b->zorder();
    });
    return children;
}

// A control counts as inside itself; null, which stands for the form, is inside nothing.
bool Inside(const Control* c, const Control* ancestor) {
    for (; c; c = c->container())
        if (c == ancestor) return true;
    return false;
}

class QtToolkitImpl;

// ---- The canvas of a child form

class FormCanvas : public QWidget {
  public:
    FormCanvas(QtToolkitImpl& kit, Form& form) : kit_(kit), form_(form) {
        // Tells Qt not to erase the background first. This holds as long as paintEvent fills the
        // whole rectangle before it draws anything else.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Moves arrive only while a button is held, which is all that the drag band needs.
        setMouseTracking(false);
    }
    Form& form() { return form_; }
    void syncNatives();
    // Gives the form the canvas's new size (its Resize follows).
    void takeSize();
    // The widgets are children of the canvas, which deletes them with itself; syncNatives deletes
    // those whose control has left the form.
    std::map<const Control*, QWidget*> natives;
    // Starts true so that the first takeSize hands the form its real size even if no resize event
    // came.
    bool sizeChanged = true;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void paintChildren(QPainter& p, const Control* container, const QRect& clip);
    void paintControl(QPainter& p, const Control& c, const QRect& clip);
    Control* controlAt(const Control* container, QPoint pos, const Control* skip, bool containersOnly);
    QWidget* makeNative(Control& c);

    QtToolkitImpl& kit_;
    Form& form_;
    // The control under the last left press, null outside a press. The band exists only while a
    // control with DragMode 1 is being dragged, and the offset keeps the grabbed point under the
    // pointer.
    Control* pressed_ = nullptr;
    QPoint grabOffset_;
    std::unique_ptr<QRubberBand> band_;
};

// A child's window that leaves closing to the model: a close by the user is refused and passed to
// the callback, and the window goes away only when syncChildren finds the form gone from the list.
class SubWindow : public QMdiSubWindow {
  public:
    explicit SubWindow(std::function<void()> onClose) : onClose_(std::move(onClose)) {}
    // Set just before syncChildren removes the window, so that a close during removal is not
    // reported to the model as the user's.
    bool closingByModel = false;

  protected:
    void closeEvent(QCloseEvent* e) override {
        if (closingByModel) return QMdiSubWindow::closeEvent(e);
        e->ignore();
        onClose_();
    }

  private:
    std::function<void()> onClose_;
};

// The main window refuses every close and reports it instead; the program ends through quit, not
// through the window disappearing.
class MainWindow : public QMainWindow {
  public:
    std::function<void()> onClose;

  protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (onClose) onClose();
    }
};

// ---- The toolkit

class QtToolkitImpl : public QtToolkit {
  public:
    // QApplication keeps a reference to argc and the argv pointer, so both must outlive the
    // toolkit.
    QtToolkitImpl(int& argc, char** argv) {
        // An application object that already exists is used as it is and left alive at the end;
        // only one may exist in a process.
        if (!qApp) owned_ = std::make_unique<QApplication>(argc, argv);
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        pdfFolder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        if (pdfFolder_.empty()) pdfFolder_ = QDir::homePath().toStdString();
        useToolkit(this);
    }
    // The model is detached first so that it no longer reaches a toolkit being torn down. The map
    // holds plain pointers; the windows themselves die with the main window, and all of that
    // happens before the application object goes.
    ~QtToolkitImpl() override {
        useToolkit(nullptr);
        subs_.clear();
        window_.reset();
    }

    // Toolkit
    BoxAnswer msgBox(const std::string& text, BoxButtons buttons, BoxIcon icon, const std::string& title) override {
        QMessageBox box(BoxIconOf(icon), title.empty() ? QCoreApplication::applicationName() : QString::fromStdString(title),
                        BoxText(text),
                        buttons == BoxButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                        window_.get());
        // Anything but Cancel counts as OK, so dismissing a box that has only an OK button also
        // answers OK.
        return box.exec() == QMessageBox::Cancel ? BoxAnswer::Cancel : BoxAnswer::Ok;
    }
    std::optional<std::string> showOpen(const OpenRequest& request) override {
        QFileDialog dialog(window_.get(), QString::fromStdString(request.title), QString::fromStdString(request.initDir));
        // Qt's own dialog is asked for, so it looks and behaves the same on every desktop.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(NameFilters(request.filter));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().first().toStdString();
    }
    float textWidth(const Font& font, const std::string& text) override {
        // Measured with the font the canvas paints with, so the width agrees with the drawn text;
        // 40 pixels come back as 600 twips.
        return static_cast<float>(QFontMetricsF(QtFont(font)).horizontalAdvance(QString::fromStdString(text)) * kTwips);
    }
    float screenWidth() override { return static_cast<float>(QGuiApplication::primaryScreen()->geometry().width() * kTwips); }
    float screenHeight() override { return static_cast<float>(QGuiApplication::primaryScreen()->geometry().height() * kTwips); }
    bool printForm(Form& form, const std::string& documentName) override;
    void refresh() override;
    bool arrange(MdiForm& main, int style) override;

    // QtToolkit
    void addPictures(const std::vector<std::pair<std::string, std::string>>& pictures) override {
        for (const auto& [name, bytes] : pictures) {
            QPixmap pixmap;
            // Data that cannot be decoded leaves a null pixmap under the name, which draws
            // nothing. A name given twice keeps the later picture.
            pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()), "PNG");
            pictures_[name] = pixmap;
        }
    }
    void show(MdiForm& main) override;
    int exec() override { return QApplication::exec(); }
    void quit(int code) override { QCoreApplication::exit(code); }
    bool grabMainWindow(const std::string& path) override {
        if (!window_) return false;
        QPixmap shot;
        // Under X11 the screen itself is copied, which takes in the window's frame. Elsewhere, or
        // when that copy fails, the widget renders itself without the frame.
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
            QRect frame = window_->frameGeometry();
            shot = window_->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        }
        if (shot.isNull()) shot = window_->grab();
        return shot.save(QString::fromStdString(path), "PNG");
    }
    void setPdfFolder(const std::string& folder) override { pdfFolder_ = folder; }
    void atFirstIdle(std::function<void()> work) override {
        // A zero timer fires once the event loop runs, so the work may be handed over before
        // exec().
        QTimer::singleShot(0, qApp, [this, work = std::move(work)]() mutable { whenExposed(std::move(work), 2400); });
    }
    // Waits (at most `tries` × 25 ms, a minute: a loaded machine maps windows late) for the
    // window to be exposed before running `work`.
    void whenExposed(std::function<void()> work, int tries) {
        QWindow* handle = window_ ? window_->windowHandle() : nullptr;
        // With no window there is nothing to wait for and the work runs at once; it also runs when
        // the tries are used up, so it is delayed but not dropped.
        if (tries > 0 && handle && !handle->isExposed()) {
            QTimer::singleShot(25, qApp, [this, work = std::move(work), tries]() mutable { whenExposed(std::move(work), tries - 1); });
            return;
        }
        // Lets pending paint and layout events finish, so the work sees a drawn window.
        QCoreApplication::processEvents();
        work();
    }

    const QPixmap* picture(const std::string& name) const {
        auto it = pictures_.find(name);
        return it == pictures_.end() ? nullptr : &it->second;
    }
    MdiForm* main() const { return main_; }
    QMainWindow* window() const { return window_.get(); }
    // Null until a refresh has made the child's window, and again after the child was unloaded.
    FormCanvas* canvasOf(const Form& form) const {
        auto it = subs_.find(&form);
        return it == subs_.end() ? nullptr : it->second.canvas;
    }
    QToolButton* toolButton(int index) const {
        auto it = toolButtons_.find(index);
        return it == toolButtons_.end() ? nullptr : it->second;
    }
    // True while refresh is pushing the model into the widgets. Signal handlers check it to tell
    // their own updates from the user's actions.
    bool syncing() const { return syncing_ > 0; }

  private:
    // Neither pointer owns: the MDI area is the window's parent and the window the canvas's, so
    // deleting the window frees both.
    struct Sub {
        SubWindow* window = nullptr;
        FormCanvas* canvas = nullptr;
    };
    static QMessageBox::Icon BoxIconOf(BoxIcon icon) {
        switch (icon) {
        case BoxIcon::Critical: return QMessageBox::Critical;
        case BoxIcon::Question: return QMessageBox::Question;
        case BoxIcon::Exclamation: return QMessageBox::Warning;
        case BoxIcon::Information: return QMessageBox::Information;
        case BoxIcon::None: break;
        }
        return QMessageBox::NoIcon;
    }
    // "Label|*.a;*.b|Label|*" as Qt's "Label (*.a *.b)" filters.
    static QStringList NameFilters(const std::string& filter) {
        QStringList parts = QString::fromStdString(filter).split(QChar('|'));
        QStringList filters;
        // Labels and patterns are taken in pairs; a last label without a pattern is dropped.
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QChar(';'), QChar(' ')) + QChar(')');
        return filters;
    }
    void buildMenus();
    void buildToolbar();
    void syncChildren();
    void syncBars();
    bool render(FormCanvas& canvas, const std::string& documentName);

    // Declared first so that it is destroyed last: the widgets and pixmaps below need a living
    // application object.
    std::unique_ptr<QApplication> owned_;
    std::unique_ptr<MainWindow> window_;
    QMdiArea* area_ = nullptr;
    MdiForm* main_ = nullptr;
    std::map<std::string, QPixmap> pictures_;
    std::map<const Form*, Sub> subs_;
    // Keyed by the model's 1-based position. Separators and placeholders have no entry, so the
    // keys can have gaps.
    std::map<int, QToolButton*> toolButtons_;
    std::map<std::string, QAction*> actions_;
    std::string pdfFolder_;
    // Above zero during a refresh; a call that arrives meanwhile only sets refreshAgain_, and the
    // running refresh makes another pass.
    int syncing_ = 0;
    bool refreshAgain_ = false;
};

// ---- Painting

void FormCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Colour(form_.BackColor));
    paintChildren(p, nullptr, rect());
}

void FormCanvas::paintChildren(QPainter& p, const Control* container, const QRect& clip) {
    for (Control* c : InDrawingOrder(form_, container)) {
        paintControl(p, *c, clip);
        // The clip shrinks at each level, so a control is cut by all of its containers and not
        // just the nearest one.
        if (IsContainer(*c)) paintChildren(p, c, clip.intersected(ClientRect(*c)));
    }
}

void FormCanvas::paintControl(QPainter& p, const Control& c, const QRect& clip) {
    // Returning before save() keeps save and restore paired. The restore at the end undoes the
    // clip, pen, font and render hints for the next control.
    if (clip.isEmpty()) return;
    p.save();
    p.setClipRect(clip);
    QRect r = RectOf(c);
    switch (c.kind()) {
    case Kind::PictureBox:
        p.fillRect(r, Colour(c.BackColor));
        // A one-pixel outline covers one pixel more than the rectangle's width and height, so it
        // is shrunk by one to stay inside the control.
        if (c.BorderStyle) p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    case Kind::Frame: {
        p.setFont(QtFont(c.font));
        QFontMetrics fm(p.font());
        p.fillRect(r, Colour(c.BackColor));
        p.setPen(QColor(160, 160, 160));
        // The top edge is lowered by half the text height so that it runs through the middle of
        // the caption: with text 14 pixels high it lies 7 pixels down. The fill behind the caption
        // then breaks the line.
        p.drawRect(r.adjusted(0, fm.height() / 2, -1, -1));
        QString caption = QString::fromStdString(c.Caption());
        QRect text(r.x() + 8, r.y(), fm.horizontalAdvance(caption) + 4, fm.height());
        p.fillRect(text, Colour(c.BackColor));
        p.setPen(Colour(c.ForeColor));
        p.drawText(text, Qt::AlignCenter, caption);
        break;
    }
    case Kind::Image:
        // A name that is not among the added pictures draws nothing.
        if (const QPixmap* pixmap = kit_.picture(c.Picture)) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            if (c.Stretch)
                p.drawPixmap(r, *pixmap);
            else
                p.drawPixmap(r.topLeft(), *pixmap);
        }
        break;
    case Kind::Label: {
        if (!c.Transparent) p.fillRect(r, Colour(c.BackColor));
        if (c.BorderStyle) {
            p.setPen(Colour(c.ForeColor));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        p.setFont(QtFont(c.font));
        p.setPen(Colour(c.ForeColor));
        // Text is centred vertically in every case; Alignment decides only the horizontal side,
        // and values other than 2 go left.
        p.drawText(r, (c.Alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
                   QString::fromStdString(c.Caption()));
        break;
    }
    case Kind::Line: {
        // A line ignores its Left and Top: its ends count from the container's client origin. They
        // stay fractional, so slanted lines are not bent by rounding.
        QPoint o = ClientOrigin(c.container());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Colour(c.BorderColor), c.BorderWidth));
        p.drawLine(QPointF(o.x() + c.X1 / kTwips, o.y() + c.Y1 / kTwips), QPointF(o.x() + c.X2 / kTwips, o.y() + c.Y2 / kTwips));
        break;
    }
    case Kind::CommandButton: {
        // Buttons are painted, not native, so they keep their z-order among the other painted
        // controls. Light edges at the top and left and dark ones at the bottom and right make
        // them look raised.
        p.fillRect(r, c.Style == 1 ? Colour(c.BackColor) : palette().button().color());
        p.setPen(Qt::white);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(QColor(90, 90, 90));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setFont(QtFont(c.font));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, QString::fromStdString(c.Caption()));
        break;
    }
    // Native kinds come through here too, since they are in the drawing order; their widgets draw
    // themselves.
    default: break;
    }
    p.restore();
}

// ---- Clicks and drags

Control* FormCanvas::controlAt(const Control* container, QPoint pos, const Control* skip, bool containersOnly) {
    std::vector<Control*> children = InDrawingOrder(form_, container);
    // Backwards through the drawing order, so the topmost hit wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Control* c = *it;
        // Natives are passed over because their widgets receive the mouse themselves. Leaving out
        // `skip` also leaves out everything inside it, as the search does not descend into it.
        if (c == skip || c->kind() == Kind::Line || IsNative(c->kind()) || !RectOf(*c).contains(pos)) continue;
        if (containersOnly && !IsContainer(*c)) continue;
        if (IsContainer(*c)) {
            // The first container hit settles the search: the answer is something inside it or the
            // container itself, not a sibling that lies beneath it.
            Control* inner = controlAt(c, pos, skip, containersOnly);
            return inner ? inner : c;
        }
        return c;
    }
    return nullptr;
}

void FormCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = controlAt(nullptr, e->position().toPoint(), nullptr, false);
    // Other controls wait for the release, which decides whether it was a click.
    if (!pressed_ || pressed_->DragMode != 1) return;
    QRect r = RectOf(*pressed_);
    grabOffset_ = e->position().toPoint() - r.topLeft();
    band_ = std::make_unique<QRubberBand>(QRubberBand::Rectangle, this);
    band_->setGeometry(r);
    band_->show();
}

void FormCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (band_) band_->move(e->position().toPoint() - grabOffset_);
}

void FormCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressed_) return;
    Control* source = pressed_;
    // Cleared before any handler runs: a handler may open a message box with its own event loop,
    // and a release arriving then must find nothing pressed.
    pressed_ = nullptr;
    QPoint pos = e->position().toPoint();
    if (band_) {
        // The band goes first, so it is not left on the screen while the drop handler runs.
        band_.reset();
        // The drop goes to the innermost container under the pointer, the source aside.
        Control* over = controlAt(nullptr, pos, source, true);
        while (over && Inside(over, source))
            over = over->container();
        // A release over the bare form, outside every container, drops nothing.
        if (over) {
            QPoint o = ClientOrigin(over);
            // The drop point is relative to the client area of `over`: at pixel 120 with the
            // origin at 21, x is 99 × 15 = 1485 twips.
            form_.dragDrop(*source, *over, static_cast<float>((pos.x() - o.x()) * kTwips),
                           static_cast<float>((pos.y() - o.y()) * kTwips));
        }
    } else if (controlAt(nullptr, pos, nullptr, false) == source) {
        // A click needs press and release on the same control; sliding off before the release
        // cancels it.
        form_.click(*source);
    }
    // The handlers may have changed anything in the model, so all the widgets are brought up to
    // date afterwards.
    kit_.refresh();
}

void FormCanvas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    sizeChanged = true;
    kit_.refresh(); // inside a refresh, the refresh goes round again and takes the size
}

void FormCanvas::takeSize() {
    if (!sizeChanged) return;
    // Cleared before the form's Resize runs, so a further size change caused by the handler is
    // noted and not lost.
    sizeChanged = false;
    // The form's size includes its frame, so border and caption are added to the canvas: 400 by
    // 300 pixels become 6120 by 4905 twips.
    form_.resize(static_cast<float>(width() * kTwips + 2 * kFormBorder),
                 static_cast<float>(height() * kTwips + kFormCaption + kFormBorder));
}

// ---- Native controls

QWidget* FormCanvas::makeNative(Control& c) {
    switch (c.kind()) {
    case Kind::ScrollBar: {
        auto* bar = new QScrollBar(c.Horizontal ? Qt::Horizontal : Qt::Vertical, this);
        connect(bar, &QScrollBar::valueChanged, bar, [this, &c](int value) {
            // syncNatives sets range and value itself, and this signal fires for that too. Without
            // the check a value clamped on the way would be written back into the model.
            if (kit_.syncing()) return;
            c.setValue(value);
            kit_.refresh();
        });
        return bar;
    }
    case Kind::ComboBox: {
        auto* combo = new QComboBox(this);
        // `activated` fires only for a choice by the user, not for setCurrentIndex, so no syncing
        // check is needed here.
        connect(combo, &QComboBox::activated, combo, [this, &c](int index) {
            c.choose(index);
            kit_.refresh();
        });
        return combo;
    }
    case Kind::ListBox: {
        auto* list = new QListWidget(this);
        connect(list, &QListWidget::itemClicked, list, [this, &c, list](QListWidgetItem* item) {
            c.choose(list->row(item));
            kit_.refresh();
        });
        return list;
    }
    case Kind::RichTextBox: {
        auto* text = new QTextEdit(this);
        text->setReadOnly(true);
        // The model's generation is unsigned, so -1 matches none of its values and the first sync
        // copies the text.
        text->setProperty("generation", -1);
        return text;
    }
    default: return nullptr;
    }
}

// The rich text's characters with their marks; CR LF (and a lone CR) end a line.
void MirrorRichText(QTextEdit& edit, const RichText& rich) {
    edit.clear();
    QTextCursor cursor(edit.document());
    QString all = QString::fromStdString(rich.Text());
    for (const RichText::Span& span : rich.spans()) {
        QString text = QString::fromStdString(rich.textOf(span.start, span.length));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (text.endsWith(QChar('\r'))) text.chop(1), text.append(QChar('\n'));
        // A mark change can split a CR LF pair. The CR ending the first run has already become a
        // line end, so the LF opening the next is dropped: runs "a\r" and "\nb" give two lines,
        // not three.
        if (text.startsWith(QChar('\n')) && span.start > 0 && rich.textOf(span.start - 1, 1) == "\r") text.remove(0, 1);
        text.replace(QChar('\r'), QChar('\n'));
        QTextCharFormat format;
        format.setFontWeight(span.bold ? QFont::Bold : QFont::Normal);
        format.setForeground(Colour(span.color));
        cursor.insertText(text, format);
    }
}

void FormCanvas::syncNatives() {
    const std::vector<Control*>& live = form_.controls();
    for (auto it = natives.begin(); it != natives.end();) {
        // The address is only compared, not followed, since the control may already be destroyed.
        // Deleting the widget also drops the signal connections that hold a reference to that
        // control.
        if (std::find(live.begin(), live.end(), it->first) == live.end()) {
            delete it->second;
            it = natives.erase(it);
        } else {
            ++it;
        }
    }
    for (Control* c : live) {
        if (!IsNative(c->kind())) continue;
        QWidget*& widget = natives[c];
        if (!widget) widget = makeNative(*c);
        QRect r = RectOf(*c);
        // Worked out again on each refresh, because moving, hiding or restacking another control
        // can change what shows of this one.
        QRegion seen = VisibleRegion(form_, *c, rect());
        widget->setGeometry(r);
        // Qt takes an empty mask to mean no mask at all, so a native that is wholly covered or cut
        // off has to be hidden instead.
        widget->setVisible(c->shown() && !seen.isEmpty());
        // A mask is in the widget's own coordinates, hence the shift by its corner. A fully
        // visible native gets the empty region, which removes an earlier mask.
        QRegion mask = seen == QRegion(r) ? QRegion() : seen.translated(-r.topLeft());
        if (widget->mask() != mask) widget->setMask(mask);
        if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
            // Qt wants the lower bound first, while the model may hold Min above Max. The range
            // must come before the value, which Qt clamps to it.
            bar->setRange(std::min(c->Min, c->Max), std::max(c->Min, c->Max));
            bar->setValue(c->Value());
            bar->setPageStep(std::max(1, c->LargeChange));
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QStringList items;
            for (int i = 0; i < c->ListCount(); ++i)
                items << QString::fromStdString(c->List(i));
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            // Refilled only when the texts differ; refilling on every refresh would disturb a list
            // the user has open.
            if (shown != items) {
                combo->clear();
                combo->addItems(items);
            }
            // Set after the refill, which moves Qt's own index. A ListIndex of -1 shows no item as
            // chosen.
            combo->setCurrentIndex(c->ListIndex);
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            QStringList items;
            for (int i = 0; i < c->ListCount(); ++i)
                items << QString::fromStdString(c->List(i));
            QStringList shown;
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            // The same comparison keeps the scroll position and the highlighted row through
            // refreshes that leave the items alone.
            if (shown != items) {
                list->clear();
                list->addItems(items);
            }
            list->setFont(QtFont(c->font));
        } else if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
            // Rebuilding the document is costly and loses the scroll position, so it happens only
            // when the text or a mark has changed.
            if (edit->property("generation").toLongLong() != static_cast<qlonglong>(c->rich.generation())) {
                MirrorRichText(*edit, c->rich);
                edit->setProperty("generation", static_cast<qlonglong>(c->rich.generation()));
            }
        }
    }
}

// ---- The main window

void QtToolkitImpl::show(MdiForm& main) {
    // Only the address is kept, so the main form must live as long as its window is shown.
    main_ = &main;
    window_ = std::make_unique<MainWindow>();
    window_->onClose = [this] {
        if (main_->onUnload) main_->onUnload();
        refresh();
    };
    window_->setWindowTitle(QString::fromStdString(main.Caption));
    area_ = new QMdiArea(window_.get());
    area_->setBackground(Colour(main.BackColor));
    window_->setCentralWidget(area_);
    QObject::connect(area_, &QMdiArea::subWindowActivated, area_, [this](QMdiSubWindow* sub) {
        // Qt also reports activations that syncChildren causes, and sends null when no child is
        // active; neither is a choice by the user.
        if (syncing() || !sub) return;
        for (auto& [form, s] : subs_)
            if (s.window == sub && main_->activeForm() != form) {
                main_->activate(*const_cast<Form*>(form));
                refresh();
                // Leaves at once, because the refresh may have erased entries of the map this loop
                // is walking.
                return;
            }
    });
    buildMenus();
    buildToolbar();
    // This is the size the window returns to when a maximised one is restored.
    window_->resize(1024, 768);
    if (main.WindowState == 2)
        window_->showMaximized();
    else
        window_->show();
    // Makes the windows of children that were shown in the model before the main window existed.
    refresh();
}

void QtToolkitImpl::buildMenus() {
    QMenuBar* bar = window_->menuBar();
    for (MenuItem& top : main_->menus) {
        QMenu* menu = bar->addMenu(QString::fromStdString(top.caption));
        for (MenuItem& item : top.items) {
            if (item.caption == "-") {
                menu->addSeparator();
            } else if (item.windowList) {
                QMenu* list = menu->addMenu(QString::fromStdString(item.caption));
                // Filled anew each time it opens, so titles, the tick on the active child and the
                // captured form pointers match the current list of children.
                QObject::connect(list, &QMenu::aboutToShow, list, [this, list] {
                    list->clear();
                    int n = 0;
                    for (Form* child : main_->children()) {
                        QAction* a = list->addAction(QString::number(++n) + QChar(' ') + QString::fromStdString(child->Caption));
                        a->setCheckable(true);
                        a->setChecked(child == main_->activeForm());
                        QObject::connect(a, &QAction::triggered, a, [this, child] {
                            main_->activate(*child);
                            refresh();
                        });
                    }
                });
            } else {
                QAction* action = menu->addAction(QString::fromStdString(item.caption));
                action->setCheckable(item.checked);
                actions_[item.name] = action;
                // The action keeps the name and looks the item up when clicked, so it does not
                // depend on the item's address in the menu vectors.
                std::string name = item.name;
                QObject::connect(action, &QAction::triggered, action, [this, name] {
                    main_->clickMenu(name);
                    refresh();
                });
            }
        }
    }
}

void QtToolkitImpl::buildToolbar() {
    QToolBar* bar = window_->addToolBar(QStringLiteral("Toolbar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar& model = main_->toolbar;
    for (int i = 1; i <= model.count(); ++i) {
        ToolButton& b = model.Buttons(i);
        // Both kinds become a separator and are left out of toolButtons_, while the counter goes
        // on, so later buttons keep their model positions.
        if (b.Style == ButtonStyle::Placeholder || b.Style == ButtonStyle::Separator) {
            bar->addSeparator();
            continue;
        }
        auto* button = new QToolButton(bar);
        button->setText(QString::fromStdString(b.Caption));
        button->setToolTip(QString::fromStdString(b.ToolTipText));
        button->setCheckable(b.Style != ButtonStyle::Default);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Icons are looked up once, here, so the pictures have to be added before show().
        if (const QPixmap* icon = picture("tool-" + b.Key + ".png")) button->setIcon(QIcon(*icon));
        QObject::connect(button, &QToolButton::clicked, button, [this, i] {
            main_->toolbar.click(i);
            refresh();
        });
        bar->addWidget(button);
        toolButtons_[i] = button;
    }
}

void QtToolkitImpl::refresh() {
    if (!main_ || !window_) return;
    // Qt can deliver events, such as a canvas resize, while the widgets are being updated. Such a
    // nested call just asks for another pass, so the loops below are not entered twice.
    if (syncing_ > 0) {
        refreshAgain_ = true;
        return;
    }
    ++syncing_;
    // Repeats until a full pass asks for nothing more. A new child usually shows why: showing its
    // window resizes the canvas, and the next pass gives that size to the form.
    do {
        refreshAgain_ = false;
        syncChildren();
        syncBars();
    } while (refreshAgain_);
    --syncing_;
}

void QtToolkitImpl::syncChildren() {
    const std::vector<Form*>& children = main_->children();
    // Windows of unloaded children go first, before anything below could use a form that has left
    // the list.
    for (auto it = subs_.begin(); it != subs_.end();) {
        if (std::find(children.begin(), children.end(), it->first) == children.end()) {
            it->second.window->closingByModel = true;
            // Takes the window out of the area without deleting it; the delete that follows frees
            // its canvas and native widgets as well.
            area_->removeSubWindow(it->second.window);
            delete it->second.window;
            it = subs_.erase(it);
        } else {
            ++it;
        }
    }
    for (Form* form : children) {
        Sub& sub = subs_[form];
        if (!sub.window) {
            sub.window = new SubWindow([this, form] {
                // The model decides: its close handler may keep the child. The refresh removes the
                // window only if the child has left the list.
                main_->closeChild(*form);
                refresh();
            });
            sub.canvas = new FormCanvas(*this, *form);
            sub.window->setWidget(sub.canvas);
            // Closing must not free the window, because the map still points to it and deletes it
            // itself.
            sub.window->setAttribute(Qt::WA_DeleteOnClose, false);
            area_->addSubWindow(sub.window);
            // At least one pixel each way, as a form whose size is still zero would give an empty
            // or negative canvas.
            sub.canvas->resize(std::max(1, Px(form->ScaleWidth())), std::max(1, Px(form->ScaleHeight())));
            if (form->WindowState == 2)
                sub.window->showMaximized();
            else
                sub.window->show();
        }
        sub.window->setWindowTitle(QString::fromStdString(form->Caption));
        // The size comes first: the form's Resize handler may move its controls, and syncNatives
        // then places the widgets where they ended up.
        sub.canvas->takeSize();
        sub.canvas->syncNatives();
        sub.canvas->update();
    }
    if (Form* active = main_->activeForm()) {
        auto it = subs_.find(active);
        // Asked only when it differs, so a refresh does not activate the same window again. The
        // signal it raises is ignored, as syncing() is true.
        if (it != subs_.end() && area_->activeSubWindow() != it->second.window) area_->setActiveSubWindow(it->second.window);
    }
}

void QtToolkitImpl::syncBars() {
    Toolbar& model = main_->toolbar;
    for (auto& [index, button] : toolButtons_) {
        QSignalBlocker block(button);
        // The model has the last word: clicking a pressed group button makes Qt release it, and
        // this presses it again when its Value is still 1.
        button->setChecked(model.Buttons(index).Value == 1);
    }
    for (auto& [name, action] : actions_)
        if (MenuItem* item = main_->menuItem(name)) {
            // An item is checkable only while it is checked, so unchecked items show no empty box.
            // It must be checkable before it can be checked.
            action->setCheckable(item->checked);
            action->setChecked(item->checked);
            action->setEnabled(item->enabled);
        }
}

bool QtToolkitImpl::arrange(MdiForm& main, int style) {
    // For another main form, or before show(), the answer false leaves the arranging to the model.
    if (&main != main_ || !area_) return false;
    QList<QMdiSubWindow*> subs = area_->subWindowList();
    int n = static_cast<int>(subs.size());
    if (style == 0) area_->cascadeSubWindows();
    if ((style == 1 || style == 2) && n > 0) {
        QSize size = area_->viewport()->size();
        for (int i = 0; i < n; ++i) {
            // A maximised or minimised child would not keep a tile's geometry, so it is restored
            // first.
            subs[i]->showNormal();
            if (style == 1)
                subs[i]->setGeometry(0, i * size.height() / n, size.width(), size.height() / n);
            else
                subs[i]->setGeometry(i * size.width() / n, 0, size.width() / n, size.height());
        }
    }
    // The moved windows resized their canvases; this pass hands the new sizes to the forms.
    refresh();
    return true;
}

// ---- Printing

bool QtToolkitImpl::printForm(Form& form, const std::string& documentName) {
    FormCanvas* canvas = canvasOf(form);
    // A form without a window has no image to print and gives false.
    return canvas && render(*canvas, documentName);
}

bool QtToolkitImpl::render(FormCanvas& canvas, const std::string& documentName) {
    // The grab takes the canvas at its screen size together with the native widgets on it, but
    // without the window's frame.
    QImage image = canvas.grab().toImage();
    auto draw = [&image](QPaintDevice& device, QRect page) {
        QPainter p(&device);
        // The largest size that fits the page with the proportions kept: an image of 800 by 600 on
        // a page of 1200 by 1600 becomes 1200 by 900, at the top left.
        QSize fitted = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(page.topLeft(), fitted), image);
        // The result of end() becomes the result of the whole print.
        return p.end();
    };
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
        QPrinter device(printer, QPrinter::HighResolution);
        device.setDocName(QString::fromStdString(documentName));
        // Only the size of the printable area is used, because the painter's origin already lies
        // at its corner.
        return draw(device, QRect(QPoint(0, 0), device.pageLayout().paintRectPixels(device.resolution()).size()));
    }
    // No printer: a PDF in the folder for them, never over an existing file.
    QDir folder(QString::fromStdString(pdfFolder_));
    QString base = QString::fromStdString(documentName.empty() ? std::string("K_ROD") : documentName);
    for (int n = 1; n < 1000; ++n) {
        // The names tried are base.pdf, base-2.pdf and so on up to base-999.pdf.
        QString name = base + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".pdf");
        QFile file(folder.filePath(name));
        // NewOnly makes checking and creating one step, so a file that appears in between is not
        // overwritten. If the open fails and no such file exists, as with a missing folder,
        // another number would not help and printing fails.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) continue;
            return false;
        }
        QPdfWriter pdf(&file);
        pdf.setResolution(150);
        pdf.setTitle(base);
        return draw(pdf, QRect(QPoint(0, 0), pdf.pageLayout().paintRectPixels(pdf.resolution()).size()));
    }
    // Reached when all 999 names are taken.
    return false;
}

} // namespace

std::unique_ptr<QtToolkit> QtToolkit::make(int& argc, char** argv) { return std::make_unique<QtToolkitImpl>(argc, argv); }

namespace qtaccess {

// The casts in these functions are unchecked: the toolkit passed must be one that QtToolkit::make
// returned.
QMainWindow* mainWindow(QtToolkit& toolkit) { return static_cast<QtToolkitImpl&>(toolkit).window(); }
QWidget* canvasOf(QtToolkit& toolkit, const Form& form) { return static_cast<QtToolkitImpl&>(toolkit).canvasOf(form); }
QWidget* widgetOf(QtToolkit& toolkit, const Control& control) {
    FormCanvas* canvas = static_cast<QtToolkitImpl&>(toolkit).canvasOf(control.form());
    // Null for a form whose window is not made yet; a painted control has no widget and gives null
    // below.
    if (!canvas) return nullptr;
    auto it = canvas->natives.find(&control);
    return it == canvas->natives.end() ? nullptr : it->second;
}
QToolButton* toolButton(QtToolkit& toolkit, int index) { return static_cast<QtToolkitImpl&>(toolkit).toolButton(index); }
// In canvas pixels, by the same calculation as painting and hit tests, so a point inside it lands
// on the control unless something covers it.
QRect rectOf(const Control& control) { return RectOf(control); }

} // namespace qtaccess

} // namespace platform::forms
