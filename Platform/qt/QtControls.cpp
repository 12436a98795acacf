// Control widgets: line edits, multi-line edits, push buttons, scroll bars, size grips,
// labels, and the plain mouse-taking widget of a program's own class (which paints nothing:
// what it shows is drawn on its dialog's surface beneath it). A multi-line edit holds the
// model's text with every line end as one break; changes either way pass as the differing
// middle only, so line ends and bytes the user did not touch stay as they were.
#include "Platform/qt/QtControls.h"

#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "Platform/backend/Backend.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <strings.h>
#include <utility>
#include <vector>

namespace platform::qtcontrols {

namespace {

const char* const CONTROL_PROPERTY = "tarvekControl";

struct KeptKey {
    KeyCode code;
    std::unique_ptr<QKeyEvent> event;
};
// By the control's slot, in the order pressed. A key the control's procedure never passes on
// stays behind and is dropped when a later one is given back.
std::map<uint32_t, std::deque<KeptKey>> keptKeys;
bool replaying = false;
bool syncing = false;
bool reporting = false; // a widget is telling the core what the user did

bool classIs(WindowId w, const char* name) { return strcasecmp(classOf(w).c_str(), name) == 0; }

void tag(QWidget* widget, WindowId id) {
    widget->setProperty(CONTROL_PROPERTY, QVariant::fromValue<qulonglong>(qulonglong(id.slot) << 32 | id.generation));
}

uint8_t modsOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? ShiftMod : 0) | (m & Qt::ControlModifier ? CtrlMod : 0) |
           (m & Qt::AltModifier ? AltMod : 0);
}

int32_t bytesBefore(const QString& text, int index) { return int32_t(text.left(index).toUtf8().size()); }
int indexOfBytes(const QString& text, int32_t bytes) {
    QByteArray utf8 = text.toUtf8();
    return QString::fromUtf8(utf8.left(bytes)).size();
}

// Input reported while the core may answer it by changing the control again: the widget
// follows that change once its own handler has ended.
void reportFromWidget(const RawInput& in) {
    reporting = true;
    reportInput(in);
    reporting = false;
}

void reportEdited(WindowId id, QLineEdit* edit, bool textChanged) {
    if (syncing) return;
    RawInput in;
    in.kind = RawKind::Edited;
    in.window = id;
    QString text = edit->text();
    in.edited = text.toStdString();
    int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
    in.selection[0] = bytesBefore(text, start);
    in.selection[1] = bytesBefore(text, end);
    in.textChanged = textChanged;
    reportFromWidget(in);
}

// A label's text as shown: "&x" marks x as its mnemonic, "&&" is one '&'.
QString withoutMnemonic(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return QString::fromStdString(shown);
}

void reportFocus(WindowId id) {
    if (syncing) return;
    RawInput in;
    in.kind = RawKind::FocusChanged;
    in.window = id;
    reportInput(in);
}

class LineEdit : public QLineEdit {
  public:
    LineEdit(WindowId id, QWidget* parent) : QLineEdit(parent), id_(id) {
        setFrame((styleOf(id) & style::Border) != 0);
        QObject::connect(this, &QLineEdit::textChanged, [this] { reportEdited(id_, this, true); });
        QObject::connect(this, &QLineEdit::cursorPositionChanged, [this] { reportEdited(id_, this, false); });
        QObject::connect(this, &QLineEdit::selectionChanged, [this] { reportEdited(id_, this, false); });
    }

  protected:
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        reportFocus(id_);
    }

  private:
    WindowId id_;
};

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The model's text as the widget holds it: each line end (CR LF, LF or a lone CR) one break,
// each character as it decodes (a byte that does not decode one replacement character), and
// for each unit of it the byte of the model's text where its character starts (one more
// entry for the end).
struct Shown {
    QString text;
    std::vector<int32_t> byteAt{0};

    explicit Shown(const std::string& bytes) {
        byteAt.clear();
        size_t n = bytes.size();
        byteAt.reserve(n + 1);
        // No byte makes more units than it has bytes, so the text is written in place: a long
        // text (the Messages window's, mapped again on every line added) is mapped fast.
        text.resize(qsizetype(n));
        QChar* out = text.data();
        qsizetype units = 0;
        for (size_t i = 0; i < n;) {
            auto c = static_cast<unsigned char>(bytes[i]);
            if (c < 0x80 && c != '\r' && c != '\n') { // one unit of its own
                out[units++] = QChar(char16_t(c));
                byteAt.push_back(int32_t(i));
                ++i;
                continue;
            }
            size_t len = 1;
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') len = 2;
            else if (c >= 0xc0)
                while (len < (c >= 0xf0 ? 4u : c >= 0xe0 ? 3u : 2u) && i + len < n && continuation(bytes[i + len])) ++len;
            QString piece = c == '\r' || c == '\n' ? QString(QChar('\n')) : QString::fromUtf8(bytes.data() + i, qsizetype(len));
            byteAt.insert(byteAt.end(), size_t(piece.size()), int32_t(i));
            for (QChar unit : piece) out[units++] = unit;
            i += len;
        }
        text.resize(units);
        byteAt.push_back(int32_t(n));
    }
    int unitOf(int32_t byte) const {
        return int(std::lower_bound(byteAt.begin(), byteAt.end(), byte) - byteAt.begin());
    }
    // Units [from, to) become `piece`, the map of the bytes from `at` on; the bytes after them
    // move by `moved`.
    void splice(int from, int to, const Shown& piece, int32_t at, int32_t moved) {
        text.replace(from, to - from, piece.text);
        std::vector<int32_t> after(byteAt.begin() + to, byteAt.end());
        byteAt.resize(size_t(from));
        for (size_t u = 0; u + 1 < piece.byteAt.size(); ++u) byteAt.push_back(piece.byteAt[u] + at);
        for (int32_t b : after) byteAt.push_back(b + moved);
    }
};

// A byte that begins a character which no byte before it takes in: not part of a UTF-8
// sequence and not the LF of a CR LF pair.
bool standsAlone(char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\n'; }

// Where two model texts differ: bytes [from, wasTo) of `was` became [from, nowTo) of `now`.
// Both ends lie where a character starts that decodes alike in both texts, with nothing
// before it taken into it, so that the bytes around them map to the same units either way.
struct Splice {
    size_t from = 0, wasTo = 0, nowTo = 0;
};
Splice spliceOf(const std::string& was, const std::string& now) {
    const size_t most = std::min(was.size(), now.size()), block = 64;
    const char *a = was.data(), *b = now.data();
    // Compared a block at a time: the texts are long and mostly alike.
    size_t from = 0;
    while (from + block <= most && std::memcmp(a + from, b + from, block) == 0) from += block;
    while (from < most && a[from] == b[from]) ++from;
    auto boundary = [&](size_t at) {
        return at == 0 || ((at >= was.size() || standsAlone(a[at])) && (at >= now.size() || standsAlone(b[at])));
    };
    while (!boundary(from)) --from;
    // Alike at the end, not reaching into the start's part.
    const size_t room = most - from;
    const char *wasEnd = a + was.size(), *nowEnd = b + now.size();
    size_t same = 0;
    while (same + block <= room && std::memcmp(wasEnd - same - block, nowEnd - same - block, block) == 0) same += block;
    while (same < room && wasEnd[-1 - ptrdiff_t(same)] == nowEnd[-1 - ptrdiff_t(same)]) ++same;
    while (same > 0 && !standsAlone(wasEnd[-ptrdiff_t(same)])) --same;
    return {from, was.size() - same, now.size() - same};
}

// Where two texts differ: `prefix` units alike at the start, `suffix` at the end, never
// splitting a character of two units.
struct Difference {
    int prefix = 0, suffix = 0;
};
Difference differenceOf(const QString& was, const QString& now) {
    Difference d;
    int most = int(std::min(was.size(), now.size()));
    while (d.prefix < most && was[d.prefix] == now[d.prefix]) ++d.prefix;
    if (d.prefix > 0 && was[d.prefix - 1].isHighSurrogate()) --d.prefix;
    while (d.suffix < most - d.prefix && was[was.size() - 1 - d.suffix] == now[now.size() - 1 - d.suffix]) ++d.suffix;
    if (d.suffix > 0 && was[was.size() - d.suffix].isLowSurrogate()) --d.suffix;
    return d;
}

// Text the user typed, as the model keeps it: each break a CR LF.
std::string typedBytes(const QString& text) {
    std::string out;
    for (char c : text.toStdString()) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

QFont controlFont(const FontSpec& spec) {
    QFont font(QString::fromStdString(spec.family));
    int em = spec.height < 0 ? -spec.height : spec.height > 0 ? spec.height * 4 / 5 : 12;
    font.setPixelSize(std::max(1, em));
    font.setWeight(spec.weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    return font;
}

class PlainEdit : public QPlainTextEdit {
  public:
    PlainEdit(WindowId id, QWidget* parent) : QPlainTextEdit(parent), id_(id), shown_(bytes_) {
        uint32_t bits = styleOf(id);
        if (!(bits & style::Border)) setFrameStyle(QFrame::NoFrame);
        setLineWrapMode((bits & style::AutoScrollH) ? NoWrap : WidgetWidth);
        setUndoRedoEnabled(false); // the model keeps the one level of undo
        settle_.setSingleShot(true);
        settle_.setInterval(0);
        QObject::connect(&settle_, &QTimer::timeout, this, [this] { ensureCursorVisible(); });
        // Whichever Qt signals first reports the change; the others find only the selection.
        QObject::connect(this, &QPlainTextEdit::textChanged, [this] { report(); });
        QObject::connect(this, &QPlainTextEdit::cursorPositionChanged, [this] { report(); });
        QObject::connect(this, &QPlainTextEdit::selectionChanged, [this] { report(); });
    }

    // The widget takes the model's text (only the part that differs) and selection. The work
    // is that of the change, not of the whole text: the Messages window takes every line the
    // program prints, each as a change of its own.
    void follow() {
        // A widget not shown takes it all up when it is.
        if (!isVisible()) {
            stale_ = true;
            return;
        }
        stale_ = false;
        // The widget holds the text last mapped, as every change the user makes is reported;
        // should it not (its length tells), it is compared whole.
        bool inStep = document()->characterCount() - 1 == shown_.text.size();
        std::string model = controlText(id_);
        if (model != bytes_) {
            Splice s = spliceOf(bytes_, model);
            int from = shown_.unitOf(int32_t(s.from)), to = shown_.unitOf(int32_t(s.wasTo));
            Shown piece(model.substr(s.from, s.nowTo - s.from));
            shown_.splice(from, to, piece, int32_t(s.from), int32_t(model.size()) - int32_t(bytes_.size()));
            bytes_ = std::move(model);
            if (inStep) {
                QTextCursor c(document());
                c.setPosition(from);
                c.setPosition(to, QTextCursor::KeepAnchor);
                c.insertText(piece.text);
            }
        }
        if (!inStep) {
            QString now = widgetText();
            Difference d = differenceOf(now, shown_.text);
            QTextCursor c(document());
            c.setPosition(d.prefix);
            c.setPosition(int(now.size()) - d.suffix, QTextCursor::KeepAnchor);
            c.insertText(shown_.text.mid(d.prefix, shown_.text.size() - d.prefix - d.suffix));
        }
        // The widget's caret is set only when it is elsewhere: setting it lays out the text
        // from the top of the view down to it.
        edit::Selection s = edit::selection(id_);
        int anchor = shown_.unitOf(s.start), position = shown_.unitOf(s.end);
        QTextCursor was = textCursor();
        if (was.anchor() != anchor || was.position() != position) {
            QTextCursor c = textCursor();
            c.setPosition(anchor);
            c.setPosition(position, QTextCursor::KeepAnchor);
            setTextCursor(c);
        }
        edit::Margins m = edit::margins(id_);
        document()->setDocumentMargin(std::max(m.left, m.right));
        if (int32_t units = edit::tabStops(id_))
            setTabStopDistance(QFontMetricsF(QApplication::font()).averageCharWidth() * units / 4);
    }

    bool stale() const { return stale_; }

    // Brings the caret into view, once more when the layout has settled (scroll bars that come
    // with the text narrow it); a widget not shown does it when it is shown.
    void showCaret() {
        if (!isVisible()) {
            caretWanted_ = true;
            return;
        }
        ensureCursorVisible();
        if (!settle_.isActive()) settle_.start();
    }

  protected:
    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        reportFocus(id_);
    }
    void showEvent(QShowEvent* e) override {
        QPlainTextEdit::showEvent(e);
        if (stale_) {
            QSignalBlocker quiet(this);
            bool was = std::exchange(syncing, true);
            follow();
            syncing = was;
        }
        if (std::exchange(caretWanted_, false)) showCaret();
    }

  private:
    QString widgetText() const {
        // A break is a paragraph's end, or a line separator (Shift+Enter).
        QString text = document()->toRawText();
        text.replace(QChar::ParagraphSeparator, QChar('\n'));
        text.replace(QChar::LineSeparator, QChar('\n'));
        return text;
    }

    void report() {
        if (syncing || stale_) return; // a widget behind the model has nothing of the user's to tell
        RawInput in;
        in.kind = RawKind::Edited;
        in.window = id_;
        QString now = widgetText();
        in.textChanged = now != shown_.text;
        if (in.textChanged) {
            Difference d = differenceOf(shown_.text, now);
            int32_t from = shown_.byteAt[size_t(d.prefix)];
            int32_t to = shown_.byteAt[size_t(shown_.text.size() - d.suffix)];
            bytes_.replace(size_t(from), size_t(to - from), typedBytes(now.mid(d.prefix, now.size() - d.prefix - d.suffix)));
            shown_ = Shown(bytes_);
        }
        in.edited = bytes_;
        QTextCursor c = textCursor();
        in.selection[0] = shown_.byteAt[size_t(std::clamp(c.anchor(), 0, int(shown_.text.size())))];
        in.selection[1] = shown_.byteAt[size_t(std::clamp(c.position(), 0, int(shown_.text.size())))];
        reportFromWidget(in);
    }

    WindowId id_;
    std::string bytes_; // the model's text the widget holds, as the model has it
    Shown shown_;       // and as the widget has it
    bool stale_ = false;       // the model changed while the widget was not shown
    bool caretWanted_ = false; // the caret is to be brought into view when the widget is shown
    QTimer settle_;
};

class PushButton : public QPushButton {
  public:
    PushButton(WindowId id, QWidget* parent) : QPushButton(parent), id_(id) {
        setAutoDefault(false);
        QObject::connect(this, &QPushButton::clicked, [this] {
            RawInput in;
            in.kind = RawKind::Clicked;
            in.window = id_;
            in.command = idOf(id_);
            reportInput(in);
        });
    }

  protected:
    void focusInEvent(QFocusEvent* e) override {
        QPushButton::focusInEvent(e);
        reportFocus(id_);
    }

  private:
    WindowId id_;
};

// The application's style, but a scroll bar whose range is one position draws its arrows
// and track without the thumb.
class IdleBarStyle : public QProxyStyle {
  public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar || bar->minimum != bar->maximum) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionSlider idle(*bar);
        idle.subControls &= ~SC_ScrollBarSlider;
        QProxyStyle::drawComplexControl(control, &idle, painter, widget);
    }
};

// The core decides where a bar's thumb goes: an action is reported and the bar put back.
class ScrollBar : public QScrollBar {
  public:
    ScrollBar(WindowId id, QWidget* parent)
        : QScrollBar((styleOf(id) & style::Vertical) ? Qt::Vertical : Qt::Horizontal, parent), id_(id) {
        showNoThumbWhenIdle(this);
        QObject::connect(this, &QScrollBar::actionTriggered, [this](int action) { acted(action); });
        QObject::connect(this, &QScrollBar::sliderReleased,
                         [this] { report(ScrollCode::ThumbReleased, sliderPosition()), sync(id_, this); });
    }

  private:
    Bar bar() const { return orientation() == Qt::Vertical ? Bar::Vertical : Bar::Horizontal; }
    void report(ScrollCode code, int32_t thumb) {
        RawInput in;
        in.kind = RawKind::Scroll;
        in.window = parentOf(id_);
        in.scroll = ScrollP{bar(), code, thumb, id_};
        reportInput(in);
    }
    void acted(int action) {
        switch (action) {
        case SliderSingleStepAdd: report(ScrollCode::LineOn, 0); break;
        case SliderSingleStepSub: report(ScrollCode::LineBack, 0); break;
        case SliderPageStepAdd: report(ScrollCode::PageOn, 0); break;
        case SliderPageStepSub: report(ScrollCode::PageBack, 0); break;
        case SliderToMinimum: report(ScrollCode::ToStart, 0); break;
        case SliderToMaximum: report(ScrollCode::ToEnd, 0); break;
        case SliderMove: report(ScrollCode::ThumbMoving, sliderPosition()); return;
        default: return;
        }
        setSliderPosition(scrollInfo(id_, bar()).position);
    }
    WindowId id_;
};

// A control of the program's own class: the mouse and the focus are reported, and only the
// focus mark painted (what it shows is drawn on its dialog's surface beneath it), so that a
// drop-down tabbed to shows that it has the keys.
class PlainControl : public QWidget {
  public:
    PlainControl(WindowId id, QWidget* parent) : QWidget(parent), id_(id) {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy((styleOf(id) & style::TabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    }

  protected:
    void mousePressEvent(QMouseEvent* e) override { report(RawKind::ButtonPress, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { report(RawKind::ButtonPress, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { report(RawKind::ButtonRelease, e); }
    void focusInEvent(QFocusEvent*) override {
        update();
        reportFocus(id_);
    }
    void focusOutEvent(QFocusEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QStylePainter painter(this);
        QStyleOptionFocusRect mark;
        mark.initFrom(this);
        mark.state |= QStyle::State_KeyboardFocusChange; // the dialog moves the focus, not the toolkit
        mark.rect = rect().adjusted(1, 1, -1, -1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, mark);
    }

  private:
    void report(RawKind kind, QMouseEvent* e) {
        RawInput in;
        in.kind = kind;
        in.window = id_;
        in.button = e->button() == Qt::RightButton ? MouseButton::Right
                    : e->button() == Qt::MiddleButton ? MouseButton::Middle
                                                      : MouseButton::Left;
        in.point = {int32_t(e->position().x()), int32_t(e->position().y())};
        in.screen = {int32_t(e->globalPosition().x()), int32_t(e->globalPosition().y())};
        in.mods = modsOf(e->modifiers());
        reportInput(in);
    }
    WindowId id_;
};

} // namespace

void showNoThumbWhenIdle(QScrollBar* bar) {
    // One style for every bar; it goes with the application, after the bars.
    static QPointer<IdleBarStyle> style;
    if (!style) {
        style = new IdleBarStyle;
        style->setParent(qApp);
    }
    bar->setStyle(style);
}

QWidget* make(WindowId id, QWidget* parent) {
    QWidget* w = nullptr;
    if (classIs(id, EDIT_CLASS) && (styleOf(id) & style::MultiLine)) w = new PlainEdit(id, parent);
    else if (classIs(id, EDIT_CLASS)) w = new LineEdit(id, parent);
    else if (classIs(id, BUTTON_CLASS)) w = new PushButton(id, parent);
    else if (classIs(id, SCROLLBAR_CLASS)) w = new ScrollBar(id, parent);
    else if (classIs(id, SIZEGRIP_CLASS)) w = new QSizeGrip(parent);
    else if (classIs(id, STATIC_CLASS)) {
        auto* label = new QLabel(parent);
        if (styleOf(id) & style::Border) label->setFrameShape(QFrame::StyledPanel); // a frame around items
        w = label;
    }
    else w = new PlainControl(id, parent);
    tag(w, id);
    Rect f = frameOf(id);
    w->setGeometry(f.left, f.top, f.width(), f.height());
    sync(id, w);
    return w;
}

void sync(WindowId id, QWidget* widget) {
    if (reporting) {
        // Not inside the widget's own handler: once it has ended.
        QTimer::singleShot(0, widget, [id, w = QPointer<QWidget>(widget)] {
            if (w && controlOf(w) == id) sync(id, w);
        });
        return;
    }
    syncing = true;
    if (std::optional<FontSpec> font = fontOf(id)) widget->setFont(controlFont(*font));
    if (auto* plain = dynamic_cast<PlainEdit*>(widget)) {
        QSignalBlocker quiet(plain);
        plain->follow();
    } else if (auto* edit = dynamic_cast<QLineEdit*>(widget)) {
        QSignalBlocker quiet(edit);
        QString text = QString::fromStdString(controlText(id));
        if (edit->text() != text) edit->setText(text);
        edit::Selection s = edit::selection(id);
        int start = indexOfBytes(text, s.start), end = indexOfBytes(text, s.end);
        if (start == end) edit->setCursorPosition(start);
        else edit->setSelection(start, end - start);
        edit::Margins m = edit::margins(id);
        edit->setTextMargins(m.left, 0, m.right, 0);
    } else if (auto* button = dynamic_cast<QPushButton*>(widget)) {
        button->setText(QString::fromStdString(controlText(id)));
        button->setDefault(hasDefaultLook(id));
    } else if (auto* bar = dynamic_cast<QScrollBar*>(widget)) {
        Bar which = bar->orientation() == Qt::Vertical ? Bar::Vertical : Bar::Horizontal;
        ScrollInfo info = scrollInfo(id, which);
        QSignalBlocker quiet(bar);
        bar->setRange(info.min, std::max(info.min, info.max - std::max(info.page - 1, 0)));
        bar->setPageStep(std::max(1, info.page));
        bar->setSliderPosition(info.position);
        bar->setValue(info.position);
        bar->setEnabled(scrollBarEnabled(id, which));
    } else if (auto* label = dynamic_cast<QLabel*>(widget)) {
        label->setText(withoutMnemonic(controlText(id)));
    }
    syncing = false;
}

WindowId controlOf(const QObject* object) {
    QVariant v = object ? object->property(CONTROL_PROPERTY) : QVariant();
    if (!v.isValid()) return {};
    qulonglong packed = v.toULongLong();
    return WindowId{uint32_t(packed >> 32), uint32_t(packed & 0xffffffffu)};
}

bool takeKey(QObject* object, QKeyEvent* event, KeyCode code) {
    WindowId id = controlOf(object);
    if (!id || replaying || !classIs(id, EDIT_CLASS)) return false;
    if (event->type() == QEvent::KeyPress)
        keptKeys[id.slot].push_back({code, std::make_unique<QKeyEvent>(event->type(), event->key(), event->modifiers(),
                                                                       event->text(), event->isAutoRepeat())});
    return true;
}

bool replayKey(WindowId id, QWidget* widget, const Message& key) {
    static std::map<uint32_t, bool> pressReplayed;
    if (key.kind == Msg::Character) return pressReplayed[id.slot]; // the press typed it
    auto& kept = keptKeys[id.slot];
    pressReplayed[id.slot] = false;
    // A widget behind the model (not shown) would apply the key to text the model no longer
    // has: the procedure applies it to the model instead.
    if (auto* plain = dynamic_cast<PlainEdit*>(widget); plain && plain->stale()) return false;
    while (!kept.empty()) {
        KeptKey k = std::move(kept.front());
        kept.pop_front();
        if (k.code != key.as<KeyP>().key) continue;
        replaying = true;
        QCoreApplication::sendEvent(widget, k.event.get());
        replaying = false;
        return pressReplayed[id.slot] = true;
    }
    return false;
}

bool replayingKey() { return replaying; }

bool showCaret(QWidget* widget) {
    if (auto* plain = dynamic_cast<PlainEdit*>(widget)) plain->showCaret();
    return widget != nullptr; // a line edit keeps its caret in view itself
}

void forget(WindowId id) { keptKeys.erase(id.slot); }

Size baseUnits(const char* family, int32_t points) {
    QFont font(QString::fromUtf8(family));
    font.setPointSize(points);
    QFontMetrics metrics(font);
    return {metrics.averageCharWidth(), metrics.height()};
}

} // namespace platform::qtcontrols
