// The control classes' procedures and the edit model they keep. Where a native widget takes a
// key itself, it reports the text and selection it ended with (Edited); otherwise the model
// here applies the key, so headless controls behave as the toolkit's do for the keys the
// face relies on.
#include "Platform/Controls.h"

#include "Platform/Clipboard.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"

#include <algorithm>
#include <map>
#include <strings.h>

namespace platform {

namespace {

// Keeps a text, selection, margins and font for the built-in controls in one record per window
// slot, and runs their classes' procedures. Keys reach editProc, which offers them to the backend
// first and otherwise edits the record through applyKey, setSelection and replace. Those change
// the record, call changed so the backend can show it, and then send the parent its notice.
// Reports from a native widget come in the other way, through noteEdited and noteFocused, which
// post their messages. Both directions share the one focused window, and forgetControl drops the
// record when a window goes.
struct ControlRec {
    uint32_t generation = 0;
    std::string text;
    edit::Selection sel;
    bool caretAtStart = false; // the caret is the selection's start (it was extended backwards)
    edit::Margins margins;
    int32_t tabs = 0;
    int32_t limit = 0;
    bool undoable = false;
    std::string undoText;
    edit::Selection undoSel;
    bool defaultLook = false;
    std::optional<FontSpec> font;
    edit::FirstVisible first;
};

// Records stay in place while others are added, so a pointer from recOf outlives the making of
// more controls. It does not outlive forgetControl for its slot.
std::map<uint32_t, ControlRec> controls; // by slot
WindowId focused;

bool isEdit(WindowId w) { return strcasecmp(classOf(w).c_str(), EDIT_CLASS) == 0; }

// Gives any live window its record, made on first use, and null for a window that is gone. Slots
// are used again, so the generation decides whether the record is this window's: if the slot's
// record says generation 1 and the window says 2, it is emptied before use, and no text, font or
// undo passes to the newcomer.
ControlRec* recOf(WindowId w) {
    if (!isWindow(w)) return nullptr;
    ControlRec& r = controls[w.slot];
    if (r.generation != w.generation) {
        r = ControlRec{};
        r.generation = w.generation;
    }
    return &r;
}

void changed(WindowId w) {
    if (platformStarted()) backend().controlChanged(w);
}

// Built apart from the sending because it travels two ways: tellParent sends it at once, while
// noteEdited posts it.
Message noticeMessage(WindowId control, int32_t code) {
    WindowId parent = parentOf(control);
    return Message{parent, Msg::Command, CommandP{idOf(control), code, control, Source::Control}, tickCount(), {}};
}

// The parent's procedure runs inside this call, so the record must be complete before it: a
// handler may read the text or the selection back.
void tellParent(WindowId control, int32_t code) { sendTo(parentOf(control), noticeMessage(control, code)); }

// True for a UTF-8 byte of the form 10xxxxxx, which carries on a character. In the two bytes C3
// A9, C3 starts the character and A9 continues it, so a position before A9 would split it.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// One character back or on from `at`, a CR LF pair counting as one.
int32_t stepBack(const std::string& t, int32_t at) {
    if (at <= 0) return 0;
    --at;
    while (at > 0 && continuation(t[size_t(at)])) --at;
    // In "a\r\nb" a step back from 3 lands on the LF at 2 and moves on to the CR at 1, so the
    // caret cannot stop inside a line end.
    if (at > 0 && t[size_t(at)] == '\n' && t[size_t(at) - 1] == '\r') --at;
    return at;
}
int32_t stepOn(const std::string& t, int32_t at) {
    int32_t n = int32_t(t.size());
    if (at >= n) return n;
    // The mirror of stepBack: in "a\r\nb" position 1 goes to 3 in one step.
    if (t[size_t(at)] == '\r' && at + 1 < n && t[size_t(at) + 1] == '\n') return at + 2;
    ++at;
    while (at < n && continuation(t[size_t(at)])) ++at;
    return at;
}

// Characters from the caret's line start to the caret; a CR before a line's end is no column.
int32_t caretColumn(const std::string& t, int32_t caret) {
    // The search starts one byte before the caret, so an LF at the caret itself belongs to the
    // next line. Caret 0 is kept out because 0 - 1 as size_t would search the whole text. In
    // "ab\r\ncd" with the caret at 5 the LF is found at 3, counting begins at 4, and the column is
    // 1.
    size_t lf = caret > 0 ? t.rfind('\n', size_t(caret) - 1) : std::string::npos;
    int32_t column = 0;
    for (size_t i = lf == std::string::npos ? 0 : lf + 1; i < size_t(caret); ++i)
        if (!continuation(t[i]) && t[i] != '\r') ++column;
    return column;
}

// The rows and columns of text the control shows, by the no-display metric of its font
// (em height h: lines h + h / 4 high, characters 3h / 5 wide); at least one of each.
std::pair<int32_t, int32_t> visibleCells(WindowId w, const ControlRec& r) {
    int32_t em = 12;
    // A negative height is the em height itself, a positive one the height of the whole line, of
    // which four fifths are taken: -16 and 20 both give 16.
    if (r.font && r.font->height < 0) em = -r.font->height;
    else if (r.font && r.font->height > 0) em = r.font->height * 4 / 5;
    // A height of 1 would give 1 * 4 / 5 = 0 and a division by zero below.
    em = std::max(em, 1);
    Rect f = frameOf(w);
    int32_t width = f.width() - r.margins.left - r.margins.right;
    // With the em of 12 a line is 15 high and a character 7 wide, so a control 100 wide and 30
    // high without margins shows 2 rows of 14 columns.
    return {std::max(1, f.height() / (em + em / 4)), std::max(1, width / std::max(1, em * 3 / 5))};
}

// From the anchor to the caret, in either order.
void setSelection(WindowId w, ControlRec& r, int32_t anchor, int32_t caret) {
    // A negative anchor becomes 0 but a negative caret becomes the text's end, which is how (0,
    // -1) selects everything. With 5 bytes of text, anchor 4 and caret 1 store the range 1 to 4
    // with caretAtStart set, keeping start <= end while remembering which end moves. The parent
    // gets no notice of a selection change.
    int32_t n = int32_t(r.text.size());
    anchor = std::clamp(anchor, 0, n);
    caret = caret < 0 ? n : std::min(caret, n);
    r.sel = {std::min(anchor, caret), std::max(anchor, caret)};
    r.caretAtStart = caret < anchor;
    changed(w);
}

void replace(WindowId w, ControlRec& r, const std::string& text, bool undoable) {
    std::string kept = text;
    // The selected bytes are about to go, so they count as free. With a limit of 10, 8 bytes of
    // text and 3 of them selected, room is 10 - (8 - 3) = 5. It turns negative when the text is
    // already over the limit, which setControlText and setLimit allow.
    int32_t room = r.limit > 0 ? r.limit - (int32_t(r.text.size()) - (r.sel.end - r.sel.start)) : int32_t(kept.size());
    bool full = room < int32_t(kept.size());
    if (full) {
        // Moves back to the start of a character so that none is cut in half: "a" followed by C3
        // A9 with room for 2 bytes would end after C3, and keeps just the "a".
        int32_t cut = std::max(room, 0);
        while (cut > 0 && continuation(kept[size_t(cut)])) --cut;
        kept.resize(size_t(cut));
    }
    // One level of undo, holding the whole text and selection from before the change. It must be
    // taken before the text is touched.
    if (undoable) {
        r.undoable = true;
        r.undoText = r.text;
        r.undoSel = r.sel;
    }
    // Worked out before the selection collapses. Inserting nothing over an empty selection, as
    // Backspace at the start of the text does, sends no EditChanged.
    bool differs = r.sel.start != r.sel.end || !kept.empty();
    r.text.replace(size_t(r.sel.start), size_t(r.sel.end - r.sel.start), kept);
    int32_t caret = r.sel.start + int32_t(kept.size());
    r.sel = {caret, caret};
    r.caretAtStart = false;
    changed(w);
    // The notices come last, when text, selection and backend agree, and EditFull goes before
    // EditChanged. A cut-down insertion sends both if some of it fitted.
    if (full) tellParent(w, notice::EditFull);
    if (differs) tellParent(w, notice::EditChanged);
}

// The keys the model itself applies: caret moves (Shift extends), Home, End, Backspace, Delete.
void applyKey(WindowId w, ControlRec& r, const KeyP& k) {
    bool extend = (k.mods & ShiftMod) != 0;
    // Finds which end of the selection stays and which moves. For 2 to 5 with caretAtStart the
    // caret is 2 and the anchor 5, so Shift+Left gives 1 to 5.
    int32_t anchor = r.caretAtStart ? r.sel.end : r.sel.start;
    int32_t caret = r.caretAtStart ? r.sel.start : r.sel.end, n = int32_t(r.text.size());
    auto moveTo = [&](int32_t at, bool collapseTo) {
        if (extend) return setSelection(w, r, anchor, at);
        if (r.sel.start != r.sel.end && collapseTo) return setSelection(w, r, at, at);
        setSelection(w, r, at, at);
    };
    switch (k.key) {
    case key::Left:
        // Without Shift an arrow first collapses the selection to its near end and does not step
        // any further.
        if (!extend && r.sel.start != r.sel.end) return setSelection(w, r, r.sel.start, r.sel.start);
        return moveTo(stepBack(r.text, caret), true);
    case key::Right:
        if (!extend && r.sel.start != r.sel.end) return setSelection(w, r, r.sel.end, r.sel.end);
        return moveTo(stepOn(r.text, caret), true);
    case key::Home: return moveTo(0, true);
    case key::End: return moveTo(n, true);
    case key::Backspace:
        // A bare caret is widened over the character before it, so one call to replace serves both
        // cases. The selection kept for undo then covers that character, and undo brings it back
        // selected. At position 0 stepBack gives 0 and nothing is removed.
        if (r.sel.start == r.sel.end) r.sel.start = stepBack(r.text, r.sel.start);
        return replace(w, r, "", true);
    case key::Delete:
        if (r.sel.start == r.sel.end) r.sel.end = stepOn(r.text, r.sel.end);
        return replace(w, r, "", true);
    case key::Enter:
        // CR LF, since steps, columns and line counts here rely on that line end. A single-line
        // edit ignores the key.
        if (styleOf(w) & style::MultiLine) replace(w, r, "\r\n", true);
        return;
    default: return;
    }
}

intptr_t editProc(WindowId w, Message& m) {
    ControlRec* r = recOf(w);
    if (!r) return 0;
    switch (m.kind) {
    case Msg::KeyDown:
    case Msg::Character:
        // When the backend takes the key, the native widget does the editing and its result comes
        // back through noteEdited. Applying the key here as well would edit twice.
        if (platformStarted() && backend().controlKey(w, m)) return 0;
        // Editing keys act on KeyDown and text on Character. Characters below 32 are dropped, so
        // Enter, which has already put in its line end on KeyDown, does not add a CR of its own.
        if (m.kind == Msg::KeyDown) applyKey(w, *r, m.as<KeyP>());
        else if (static_cast<unsigned char>(m.as<KeyP>().text) >= 32) replace(w, *r, std::string(1, m.as<KeyP>().text), true);
        return 0;
    case Msg::FocusIn: tellParent(w, notice::EditFocus); return 0;
    default: return 0;
    }
}

intptr_t buttonProc(WindowId w, Message& m) {
    if (m.kind == Msg::ButtonUp && m.as<MouseP>().button == MouseButton::Left) {
        // The frame gives just the size here, because the mouse position is in the button's own
        // client pixels. A release outside the button sends no Clicked.
        Rect f = frameOf(w);
        if (Rect{0, 0, f.width(), f.height()}.contains(m.as<MouseP>().client)) tellParent(w, notice::Clicked);
    }
    return 0;
}

intptr_t plainProc(WindowId, Message&) { return 0; }

} // namespace

void registerControlClasses() {
    if (isWindowClass(STATIC_CLASS)) return; // the last one made: all are there
    // Static has to stay last in this list, because the early return above takes its presence as
    // proof of the others; a new class goes before it. Names already registered are skipped one by
    // one.
    for (const WindowClass& c : {WindowClass{EDIT_CLASS, editProc, false, 0}, WindowClass{BUTTON_CLASS, buttonProc, false, 0},
                                 WindowClass{SCROLLBAR_CLASS, plainProc, false, 0},
                                 WindowClass{SIZEGRIP_CLASS, plainProc, false, 0}, WindowClass{STATIC_CLASS, plainProc, false, 0}})
        if (!isWindowClass(c.name)) registerWindowClass(c);
}

WindowId createControl(const std::string& className, WindowId parent, int32_t id, Rect frame, uint32_t styleBits,
                       const std::string& text) {
    CreateSpec spec{WindowKind::Child, className, text, parent, id, {}, 0, styleBits};
    Placement place;
    place.frame = frame;
    WindowId w = createWindow(spec, place);
    if (!w) return w;
    // The record is filled before the window is shown and reported, so the backend finds the text
    // and the default look when it asks. The window's title gets the text too, but for an edit
    // controlText reads the record.
    if (ControlRec* r = recOf(w)) {
        r->defaultLook = (styleBits & style::DefaultLook) != 0;
        if (isEdit(w)) r->text = text;
    }
    showWindow(w, ShowState::Normal);
    changed(w);
    return w;
}

void setControlText(WindowId control, const std::string& text) {
    ControlRec* r = recOf(control);
    if (!r) return;
    // For other classes the title is the text, and neither the record nor the parent is involved.
    if (!isEdit(control)) return setTitle(control, text);
    r->text = text;
    // Old positions, scroll and undo text belong to the text just replaced, so they are all reset.
    // The limit is not applied here, and EditChanged is sent even when the text is the same.
    r->sel = {0, 0};
    r->caretAtStart = false;
    r->undoable = false;
    r->first = {};
    changed(control);
    tellParent(control, notice::EditChanged);
}

std::string controlText(WindowId control) {
    if (!isWindow(control)) return {};
    if (!isEdit(control)) return titleOf(control);
    return recOf(control)->text;
}

void setFocus(WindowId window) {
    // Nothing to do when the window already has the focus or when none is asked for and none is
    // set. A focused window that has since gone fails the test, so the focus is cleared below.
    if (window == focused && (isWindow(window) || !window)) return;
    WindowId was = focused;
    // Set before the messages go out, so a procedure handling FocusOut already sees the new focus
    // in focusWindow.
    focused = isWindow(window) ? window : WindowId{};
    if (isWindow(was)) sendTo(was, Message{was, Msg::FocusOut, {}, tickCount(), {}});
    if (focused) sendTo(focused, Message{focused, Msg::FocusIn, {}, tickCount(), {}});
    // Reads the focus again, since either procedure may have moved it; the toolkit then gets the
    // window it ended on. Dialog fields use this to refuse a loss of focus.
    if (focused && platformStarted()) backend().focusItem(focused);
}

WindowId focusWindow() { return isWindow(focused) ? focused : WindowId{}; }

void setDefaultLook(WindowId button, bool on) {
    ControlRec* r = recOf(button);
    if (!r || r->defaultLook == on) return;
    r->defaultLook = on;
    changed(button);
}

bool hasDefaultLook(WindowId button) {
    ControlRec* r = recOf(button);
    return r && r->defaultLook;
}

void setFont(WindowId control, FontId font) {
    ControlRec* r = recOf(control);
    if (!r) return;
    r->font = fontSpec(font);
    changed(control);
}

std::optional<FontSpec> fontOf(WindowId control) {
    ControlRec* r = recOf(control);
    return r ? r->font : std::nullopt;
}

namespace edit {

Selection selection(WindowId control) {
    ControlRec* r = recOf(control);
    return r ? r->sel : Selection{};
}

// The start is the anchor and the end the caret, in either order: (5, 2) selects 2 to 5 with the
// caret at 2.
void select(WindowId control, int32_t start, int32_t end) {
    if (ControlRec* r = recOf(control)) setSelection(control, *r, start, end);
}

int32_t length(WindowId control) {
    ControlRec* r = recOf(control);
    return r ? int32_t(r->text.size()) : 0;
}

void replaceSelection(WindowId control, const std::string& text, bool undoable) {
    if (ControlRec* r = recOf(control)) replace(control, *r, text, undoable);
}

bool canUndo(WindowId control) {
    ControlRec* r = recOf(control);
    return r && r->undoable;
}

// Undo swaps the text with the one kept, so a second undo redoes.
void undo(WindowId control) {
    ControlRec* r = recOf(control);
    if (!r || !r->undoable) return;
    // Text and selection have to swap together, since the kept positions fit the kept text alone.
    // undoable stays set, and which end the caret was on is not kept, so it goes to the
    // selection's end.
    std::swap(r->text, r->undoText);
    std::swap(r->sel, r->undoSel);
    r->caretAtStart = false;
    changed(control);
    tellParent(control, notice::EditChanged);
}

void copy(WindowId control) {
    ControlRec* r = recOf(control);
    // With nothing selected the clipboard keeps what it has.
    if (!r || r->sel.start == r->sel.end) return;
    clipboard::putText(std::string_view(r->text).substr(size_t(r->sel.start), size_t(r->sel.end - r->sel.start)));
}

void cut(WindowId control) {
    ControlRec* r = recOf(control);
    if (!r || r->sel.start == r->sel.end) return;
    // Copying comes first, because replace removes the selected text and collapses the selection.
    copy(control);
    replace(control, *r, "", true);
}

void paste(WindowId control) {
    ControlRec* r = recOf(control);
    std::string text;
    if (!r || clipboard::getText(text) != ClipStatus::Ok) return;
    // The limit is applied inside replace, so a long paste is shortened and reported with
    // EditFull, unlike typing in a native widget, which noteEdited refuses whole.
    replace(control, *r, text, true);
}

void clear(WindowId control) {
    ControlRec* r = recOf(control);
    // Removes the selection, not the whole text; with none, the text kept for undo is left alone.
    if (!r || r->sel.start == r->sel.end) return;
    replace(control, *r, "", true);
}

void setMargins(WindowId control, int32_t left, int32_t right) {
    if (ControlRec* r = recOf(control)) {
        r->margins = {left, right};
        changed(control);
    }
}

Margins margins(WindowId control) {
    ControlRec* r = recOf(control);
    return r ? r->margins : Margins{};
}

void setTabStops(WindowId control, int32_t units) {
    if (ControlRec* r = recOf(control)) {
        r->tabs = units;
        changed(control);
    }
}

int32_t tabStops(WindowId control) {
    ControlRec* r = recOf(control);
    return r ? r->tabs : 0;
}

void setLimit(WindowId control, int32_t bytes) {
    // Text already longer than the new limit is not shortened. A negative number becomes 0, which
    // means no limit.
    if (ControlRec* r = recOf(control)) r->limit = std::max(bytes, 0);
}

void scrollToCaret(WindowId control) {
    ControlRec* r = recOf(control);
    if (!r || (platformStarted() && backend().scrollCaretIntoView(control))) return;
    int32_t caret = r->caretAtStart ? r->sel.start : r->sel.end;
    // The zero-based line is the number of LFs before the caret.
    int32_t line = int32_t(std::count(r->text.begin(), r->text.begin() + caret, '\n'));
    int32_t column = caretColumn(r->text, caret);
    auto [rows, columns] = visibleCells(control, *r);
    // The least move that shows the caret, each way.
    r->first.line = std::clamp(r->first.line, line - rows + 1, line);
    r->first.column = std::clamp(r->first.column, column - columns + 1, column);
    changed(control);
}

FirstVisible firstVisible(WindowId control) {
    ControlRec* r = recOf(control);
    return r ? r->first : FirstVisible{};
}

} // namespace edit

void forgetControl(WindowId window) {
    // Erases by slot alone, whatever the generation, so it must run before the slot's next window
    // gets a record.
    controls.erase(window.slot);
    if (focused == window) focused = {};
}

// What a native widget reports: the model follows it, and the parent learns of a change
// through the queue (no procedure runs inside a toolkit's handler).
void noteEdited(const RawInput& in) {
    ControlRec* r = recOf(in.window);
    if (!r) return;
    // Typing that would pass the limit is refused whole: the widget goes back to the model.
    if (in.textChanged && r->limit > 0 && in.edited.size() > size_t(r->limit) && in.edited.size() > r->text.size()) {
        // The record is left as it was and the backend told to show it again. A text over the
        // limit is still accepted if it is no longer than the one before: with a limit of 10 and
        // 14 bytes set by the program, deleting down to 13 passes and typing up to 15 is refused.
        changed(in.window);
        postTo(parentOf(in.window), noticeMessage(in.window, notice::EditFull));
        return;
    }
    if (in.textChanged) r->text = in.edited; // else only the selection moved
    int32_t n = int32_t(r->text.size());
    // The widget reports anchor and caret, in that order. They are sorted and held within the
    // text, so the record keeps start <= end even if the report does not fit it.
    r->sel = {std::clamp(std::min(in.selection[0], in.selection[1]), 0, n),
              std::clamp(std::max(in.selection[0], in.selection[1]), 0, n)};
    r->caretAtStart = in.selection[1] < in.selection[0];
    if (in.textChanged) postTo(parentOf(in.window), noticeMessage(in.window, notice::EditChanged));
}

void noteFocused(WindowId window) {
    // setFocus records the window before it calls focusItem, so a report of that same move ends
    // here and sends no second pair of messages.
    if (window == focused || !isWindow(window)) return;
    WindowId was = focused;
    focused = window;
    if (isWindow(was)) postTo(was, Message{was, Msg::FocusOut, {}, tickCount(), {}});
    postTo(window, Message{window, Msg::FocusIn, {}, tickCount(), {}});
}

bool edit::takesKey(const Message& key) {
    if (key.kind != Msg::KeyDown || !isEdit(key.window)) return false;
    const KeyP& k = key.as<KeyP>();
    // Alt combinations stay free for accelerators and mnemonics.
    if (k.mods & AltMod) return false;
    switch (k.key) {
    case 'A': case 'C': case 'V': case 'X': case 'Z': return (k.mods & CtrlMod) != 0;
    // These count with or without Shift and Ctrl, while the letters above need Ctrl, as they are
    // plain typing otherwise.
    case key::Delete: case key::Insert: case key::Backspace: case key::Home: case key::End: return true;
    default: return false;
    }
}

} // namespace platform
