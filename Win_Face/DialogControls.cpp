// Controls by number, control texts and the grid's scroll bars.
#include "Win_Face/DialogControls.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Face/CommandNumbers.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Window.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/WinFaceReports.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace platform;

namespace {

// Finds the controls of a dialog by number to show, hide, fill, read or edit them, and runs
// scroll-bar controls. The numbered calls turn number and dialog into a window id through
// controlOf; the text calls then go through SetControlText_fc and GetControlText_fc, which also
// convert the line ends. A scroll bar is handled by the id NewScrollBar_fc gave: it starts at size
// 0, so MoveScrollBar_fc must place it and SetScrollBarRange_fc give it a range. The counter is
// the only state kept here, shared by the bars of all dialogs.
int32_t scrollBarCounter = 0; // the control number of the next scroll bar

WindowId controlOf(int32_t number, const dialog_fc* dlog) {
    return dlog && dlog->hwnd ? item(dlog->hwnd, number) : WindowId{};
}

// At most `bytes` of the text, cut before a character that would not fit whole.
std::string cutWhole(const char* text, size_t bytes) {
    // A byte of the form 10xxxxxx continues a UTF-8 character. With 19 ASCII letters and a
    // two-byte character, a limit of 20 falls inside that character, so n steps back to 19.
    size_t n = std::min(std::strlen(text), bytes);
    while (n > 0 && n < std::strlen(text) && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
    return std::string(text, n);
}

Bar barOf(WindowId bar) { return (styleOf(bar) & style::Vertical) ? Bar::Vertical : Bar::Horizontal; }

} // namespace

void HideOSItem_fc(int32_t number, dialog_fc* dlog) {
    WindowId c = controlOf(number, dlog);
    if (!c) return;
    showWindow(c, ShowState::Hidden);
    enableWindow(c, false);
}

void ShowOSItem_fc(int32_t number, dialog_fc* dlog) {
    WindowId c = controlOf(number, dlog);
    if (!c) return;
    showWindow(c, ShowState::Normal);
    enableWindow(c, true);
}

void SetOSItemText_fc(int32_t number, const char* text, dialog_fc* dlog) {
    if (WindowId c = controlOf(number, dlog)) SetControlText_fc(c, text);
}

char* GetOSItemText_fc(int32_t number, dialog_fc* dlog) { return GetControlText_fc(controlOf(number, dlog)); }

void SelectOSItemText_fc(int32_t number, dialog_fc* dlog) { edit::select(controlOf(number, dlog), 0, -1); }

void SetOSItemCaret_fc(int32_t number, int32_t position, dialog_fc* dlog) {
    WindowId c = controlOf(number, dlog);
    if (!c) return;
    // The focus goes first, then equal start and end make an empty selection, which is a caret.
    // Only the upper end of the position is capped.
    setFocus(c);
    position = std::min(position, MAX_EDIT_POSITION_fc);
    edit::select(c, position, position);
}

void SetOSItemTabStops_fc(int32_t n, int32_t number, dialog_fc* dlog) { edit::setTabStops(controlOf(number, dlog), 4 * n); }

void SetOSItemLeftMargin_fc(int32_t pixels, int32_t number, dialog_fc* dlog) {
    WindowId c = controlOf(number, dlog);
    // Both margins are set in one call, so the right one is read and handed back unchanged.
    edit::setMargins(c, pixels, edit::margins(c).right);
}

bool OSItemEditCommand_fc(int32_t command, int32_t number, dialog_fc* dlog) {
    WindowId c = controlOf(number, dlog);
    // True means the number is an edit command, not that a control was found for it.
    switch (command) {
    case cmd::Undo: edit::undo(c); return true;
    case cmd::Cut: edit::cut(c); return true;
    case cmd::Copy: edit::copy(c); return true;
    case cmd::Paste: edit::paste(c); return true;
    case cmd::Delete: edit::clear(c); return true;
    case cmd::SelectAll: edit::select(c, 0, -1); return true;
    default: return false;
    }
}

void SetControlText_fc(WindowId control, const char* text) {
    if (!text) text = "";
    // In the worst case every character is an LF and the text doubles; one more byte is for the
    // terminator.
    size_t length = std::strlen(text);
    // The room the CR LF text may need, asked of memory as the control's own copy would be.
    void* room = trynewmem_ut(2 * length + 1);
    if (!room) {
        NOMEMORY_SY(winfacereport::NoMemoryToShowText, 0, cutWhole(text, 20).c_str());
        return;
    }
    freemem_ut(room);
    std::string crlf;
    crlf.reserve(2 * length);
    // Each LF gets a CR without a look at the character before it, so callers pass texts with bare
    // LF.
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') crlf += '\r';
        crlf += *p;
    }
    setControlText(control, crlf);
}

// Only a CR directly before an LF is dropped; a lone CR stays in the text.
char* GetControlText_fc(WindowId control) {
    std::string text = controlText(control);
    std::string lf;
    lf.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
    char* copy = static_cast<char*>(trynewmem_ut(lf.size() + 1));
    if (!copy) {
        NOMEMORY_SY(winfacereport::NoMemoryToEnterText, 0);
        return newstr_ut("");
    }
    std::memcpy(copy, lf.c_str(), lf.size() + 1);
    return copy;
}

WindowId NewScrollBar_fc(dialog_fc* dlog, int32_t direction) {
    ASSERT_OR_RETURN_SY(dlog && dlog->hwnd, WindowId{});
    uint32_t bits = direction == VERTICAL_BAR ? style::Vertical : 0;
    return createControl(SCROLLBAR_CLASS, dlog->hwnd, scrollBarCounter++, {0, 0, 0, 0}, bits);
}

void MoveScrollBar_fc(WindowId bar, dialog_fc*, const rect* r) {
    if (!isWindow(bar) || !r) return;
    placeWindow(bar, {r->left, r->top, r->right, r->bottom});
    markForRepaint(bar);
}

void SetScrollBarRange_fc(WindowId bar, int32_t position, int32_t page, int32_t total) {
    // With total 60000, page 40 and position 30000 the bar gets 30000, 20 and 15000. One step of
    // the bar then stands for two rows, and positions read from it are in the scaled range too.
    if (total > MAX_SCROLL_RANGE_fc) {
        // 64 bits: a page or position times 30000 overflows 32 bits past 71582 rows.
        page = static_cast<int32_t>(int64_t(page) * MAX_SCROLL_RANGE_fc / total);
        position = static_cast<int32_t>(int64_t(position) * MAX_SCROLL_RANGE_fc / total);
        total = MAX_SCROLL_RANGE_fc;
    }
    // The upper end is itself a position, hence total - 1: 100 rows give 0 to 99.
    setScrollInfo(bar, barOf(bar), {0, total - 1, page, position, true});
    markForRepaint(bar);
}

void DestroyScrollBar_fc(WindowId bar) {
    if (isWindow(bar)) destroyWindow(bar);
}
