// Items of face-drawn dialogs: making, removing, moving, hit tests, clicks, drawing and
// erasing, the focus among text edits, the text edits' texts and their key filter.
#include "Win_Face/DialogItems.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/CommandNumbers.h"
#include "Face/Fonts.h"
#include "Platform/Controls.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/DeviceFonts.h"
#include "Win_Face/DialogControls.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Popups.h"
#include "Win_Face/Primitives.h"
#include "Win_Face/RepaintMarks.h"

#include <algorithm>

using namespace platform;

// Makes, lists, draws, hits and frees the items of a dialog, and moves the focus among its text
// edits. A Make call lists a new item through NewDialogItem_fc, hangs an object of its kind on it
// and, if shown, erases its place so that a repaint draws it. Clicks and drawing find the item in
// the dialog's list and branch on its kind; the grid is reached through the installed calls. The
// list's order counts: earlier items win the hit test and are drawn last. Keys typed into a text
// edit pass TextEditKeyFilter_fc before the procedure kept here.
Procedure EditProc__fc = nullptr;

namespace {

// Only the pointer is kept, so the installed table must outlive its use. It is null until
// SetGridCalls_fc, and each use tests it first.
const gridcalls_fc* gridCalls = nullptr;
constexpr int32_t LONG_TEXT = 13; // longer texts get the caret at 0 rather than a selection

// Must follow every removal from or insertion into the list, because FocusNextTextEdit_fc starts
// its search from the stored index.
void renumber(dialog_fc* dlog) {
    for (size_t i = 0; i < dlog->items.size(); ++i) dlog->items[i]->index = static_cast<int32_t>(i);
}

bool shownIn(const dialogitem_fc* item) { return !item->owner->hidden && !item->hidden; }

rect grown(const rect& r, int32_t by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// Gives null for a missing item or another kind, and also for a text edit whose object is not set
// yet, so callers test the result.
textedit_fc* textEditOf(const dialogitem_fc* item) {
    ASSERT_OR_RETURN_SY(item && item->itemtype == TEXTEDIT_DIALOG_ITEM, nullptr);
    return static_cast<textedit_fc*>(item->object);
}

// Takes the item out of its dialog's list.
void unlist(dialogitem_fc* item) {
    // Removes the pointer only. The item and its object live on, and the owner stays set for later
    // erasing and freeing.
    std::erase(item->owner->items, item);
    renumber(item->owner);
}

// The object is an untyped pointer, so the item's kind chooses how it is freed. Clearing the
// pointer at the end makes a second call find nothing to free.
void freeObject(dialogitem_fc* item) {
    switch (item->itemtype) {
    case BUTTON_DIALOG_ITEM: delete static_cast<button_fc*>(item->object); break;
    case TEXTEDIT_DIALOG_ITEM: {
        auto* te = static_cast<textedit_fc*>(item->object);
        if (!te) break;
        // The control may already be gone, for instance together with its parent window. It is
        // destroyed before its font is freed, since it draws with that font.
        if (isWindow(te->edit)) destroyWindow(te->edit);
        FreeFont_fc(te->fo);
        delete te;
        break;
    }
    case POPUP_DIALOG_ITEM: FreePopup__fc(static_cast<popup_fc*>(item->object)); break;
    case GRID_DIALOG_ITEM:
        if (gridCalls && item->object) gridCalls->free(item->object);
        break;
    default: break;
    }
    item->object = nullptr;
}

// Buttons and grids give an empty id here; only a text edit or a popup can name a control of its
// own.
WindowId controlOfItem(const dialogitem_fc* item) {
    if (item->itemtype == TEXTEDIT_DIALOG_ITEM && item->object) return static_cast<textedit_fc*>(item->object)->edit;
    if (item->itemtype == POPUP_DIALOG_ITEM && item->object) return static_cast<popup_fc*>(item->object)->control;
    return {};
}

// An item made shown in a shown dialog clears its place and has it repainted.
void eraseWhenShown(dialogitem_fc* item, bool shown) {
    if (shown && !item->owner->hidden) EraseDialogItem_fc(item);
}

void forwardToDialog(WindowId hwnd, const Message& msg) {
    WindowId dialog = parentOf(hwnd);
    // A copy is readdressed to the parent, so the caller's message keeps its own window.
    Message m = msg;
    m.window = dialog;
    sendTo(dialog, m);
}

} // namespace

void SetGridCalls_fc(const gridcalls_fc* calls) { gridCalls = calls; }

dialogitem_fc* NewDialogItem_fc(int32_t kind, dialog_fc* dlog) {
    ASSERT_OR_RETURN_SY(dlog && TYPEOF(dlog) == DIALOG_TYPE, nullptr);
    auto* item = new dialogitem_fc;
    item->owner = dlog;
    item->itemtype = kind;
    // The size before the append is the place the item will get: with three items listed, the new
    // one has index 3.
    item->index = static_cast<int32_t>(dlog->items.size());
    dlog->items.push_back(item);
    return item;
}

dialogitem_fc* MakeButtonItem_fc(dialog_fc* dlog, const char* title, const rect* r, bool shown) {
    ASSERT_OR_RETURN_SY(dlog && !dlog->useOS && r, nullptr);
    dialogitem_fc* item = NewDialogItem_fc(BUTTON_DIALOG_ITEM, dlog);
    if (!item) return nullptr;
    item->object = new button_fc{BUTTON_DLGITEM_TYPE, title ? title : ""};
    item->activerect = *r;
    // Room for the outer frame DrawButton_fc draws around the active area: {10, 10, 90, 30} grows
    // to {8, 8, 92, 32}. Erasing and repainting go by this larger rectangle.
    item->drawnrect = grown(*r, 2);
    item->active = shown;
    item->hidden = !shown;
    eraseWhenShown(item, shown);
    return item;
}

dialogitem_fc* MakeTextEditItem_fc(dialog_fc* dlog, const char* text, void*, const rect* r, font* fo, bool shown) {
    ASSERT_OR_RETURN_SY(dlog && !dlog->useOS && r, nullptr);
    SetDrawWindow_fc(dlog);
    // The item owns its font and frees it at the end, so the shared default is copied rather than
    // used directly.
    if (!fo) fo = CopyFont_fc(TextEditFont__fc);
    dialogitem_fc* item = NewDialogItem_fc(TEXTEDIT_DIALOG_ITEM, dlog);
    if (!item) return nullptr;
    // Taken after the item was listed, so the first item of a dialog has number 1 while its index
    // is 0.
    item->OSItemNum = static_cast<int32_t>(dlog->items.size());
    item->activerect = *r;
    item->drawnrect = {r->left, r->top + 1, r->right, r->bottom};
    item->active = shown;
    item->hidden = !shown;
    Rect at{r->left, r->top + 2, r->right, r->bottom};
    WindowId edit = createControl(EDIT_CLASS, dlog->hwnd, item->OSItemNum, at,
                                  style::KeepSelection | style::AutoScrollH | style::AutoScrollV);
    if (!edit) {
        // Nothing of a half-made item stays: out of the list, then freed.
        unlist(item);
        // The font goes too, even one the caller passed in: after a failure the caller must not
        // use or free it.
        FreeFont_fc(fo);
        delete item;
        return nullptr;
    }
    item->object = new textedit_fc{TEXTEDIT_DLGITEM_TYPE, fo, edit};
    // From here the control's messages reach the filter first, which passes on what it does not
    // handle to the procedure returned here.
    EditProc__fc = replaceProcedure(edit, TextEditKeyFilter_fc);
    setFont(edit, SystemFontOf_fc(fo));
    edit::setMargins(edit, 0, 0);
    SetControlText_fc(edit, text);
    // The first text edit becomes the focus item. This only records it; the keyboard focus is not
    // moved here.
    if (!dlog->focusitem) dlog->focusitem = item;
    eraseWhenShown(item, shown);
    return item;
}

dialogitem_fc* MakeGridItem_fc(dialog_fc* dlog, const rect* r1, const rect* r2, bool shown) {
    ASSERT_OR_RETURN_SY(dlog && !dlog->useOS && r1 && r2, nullptr);
    // The grid is made before the item, so a failure leaves nothing in the list to take back.
    void* grid = gridCalls ? gridCalls->make(dlog, r1, r2) : nullptr;
    if (!grid) return nullptr;
    dialogitem_fc* item = NewDialogItem_fc(GRID_DIALOG_ITEM, dlog);
    item->object = grid;
    rect both = *r1;
    // The smallest rectangle around both parts: {0, 0, 50, 20} and {10, 20, 90, 80} give {0, 0,
    // 90, 80}.
    both.left = std::min(r1->left, r2->left), both.top = std::min(r1->top, r2->top);
    both.right = std::max(r1->right, r2->right), both.bottom = std::max(r1->bottom, r2->bottom);
    item->activerect = item->drawnrect = both;
    item->active = shown;
    item->hidden = !shown;
    eraseWhenShown(item, shown);
    return item;
}

void DisposeDialogItem_fc(dialogitem_fc* item, bool erasenow) {
    if (!item) return;
    dialog_fc* dlog = item->owner;
    // Default and focus are given up while the item is still listed, because the search for the
    // next text edit needs its index and the list.
    if (dlog->hasdefault && dlog->defaultitem == item) SetDefaultItem_fc(false, item, dlog);
    if (dlog->focusitem == item) {
        FocusNextTextEdit_fc(dlog);
        if (dlog->focusitem == item) { // it was the only text edit
            dlog->focusitem = nullptr;
            // An empty id takes the keyboard focus away, as no other text edit can receive it.
            setFocus({});
        }
    }
    // Unlisted before its place is erased or marked, so that a repaint no longer finds the item.
    // The item itself is still needed for its rectangle and is freed last.
    unlist(item);
    if (shownIn(item)) {
        if (erasenow) EraseDialogItem_fc(item);
        else InvalWindowRect_fc(&item->drawnrect, dlog);
    }
    FreeDialogItem_fc(item);
}

// Does not touch the dialog's list: a caller that keeps the dialog must unlist the item first, as
// DisposeDialogItem_fc does.
void FreeDialogItem_fc(dialogitem_fc* item) {
    if (!item) return;
    WindowId control = controlOfItem(item);
    if (control && focusWindow() == control && item->owner) setFocus(item->owner->hwnd);
    freeObject(item);
    delete item;
}

void MoveDialogItem_fc(dialogitem_fc* item, int32_t position) {
    if (!item) return;
    dialog_fc* dlog = item->owner;
    std::erase(dlog->items, item);
    // The place is counted after the item was taken out: moving A to 2 in A, B, C, D gives B, C,
    // A, D. Negative places mean the front, too large ones the end.
    size_t at = std::min(static_cast<size_t>(std::max(position, 0)), dlog->items.size());
    dlog->items.insert(dlog->items.begin() + static_cast<std::ptrdiff_t>(at), item);
    renumber(dlog);
    if (!dlog->hidden) EraseDialogItem_fc(item);
}

dialogitem_fc* DialogItemAt_fc(int32_t x, int32_t y, const dialog_fc* dlog) {
    if (!dlog || TYPEOF(dlog) != DIALOG_TYPE) return nullptr;
    for (dialogitem_fc* item : dlog->items) {
        const rect& r = item->activerect;
        // The first active item in list order wins where items overlap. The hidden flag is not
        // looked at, only active.
        if (item->active && x >= r.left && x < r.right && y >= r.top && y < r.bottom) return item;
    }
    return nullptr;
}

dialogitem_fc* DialogItemAtPoint_fc(const dialog_fc* dlog, int32_t x, int32_t y, void*) {
    return DialogItemAt_fc(x, y, dlog);
}

dialogitem_fc* FindOSItem_fc(int32_t number, const dialog_fc* dlog) {
    if (!dlog) return nullptr;
    for (dialogitem_fc* item : dlog->items)
        if (item->OSItemNum == number) return item;
    return nullptr;
}

void* DialogClick_fc(dialog_fc* dlog, int32_t x, int32_t y, bool shift) {
    ASSERT_OR_RETURN_SY(dlog && !dlog->useOS, nullptr);
    dialogitem_fc* item = DialogItemAt_fc(x, y, dlog);
    if (!item) return nullptr;
    bool handled = true;
    switch (item->itemtype) {
    case BUTTON_DIALOG_ITEM: handled = TrackButton_fc(item); break;
    case TEXTEDIT_DIALOG_ITEM: SetFocusItem_fc(item, dlog); break;
    case POPUP_DIALOG_ITEM: {
        popup_fc* pu = PopupOf__fc(item);
        // A popup that is not drawn by the face counts as handled without further work; a
        // face-drawn one answers through PopupClick_fc.
        handled = pu && (!pu->facedrawn || PopupClick_fc(item));
        break;
    }
    case GRID_DIALOG_ITEM: {
        int32_t answer = gridCalls ? gridCalls->click(item->object, x, y, shift, item) : 0;
        // A refusal needs an answer of its own, since null already means that nothing took the
        // click.
        if (answer < 0) return NADDR;
        handled = answer > 0;
        break;
    }
    default: break;
    }
    return handled ? item : nullptr;
}

void RedrawDialogItems_fc(dialog_fc* dlog, const rect* r) {
    if (!dlog || dlog->hidden || !r) return;
    // Goes backwards so that the first item, which the hit test prefers, is painted last and lies
    // on top.
    for (auto it = dlog->items.rbegin(); it != dlog->items.rend(); ++it)
        if ((*it)->drawnrect.intersects(*r)) DrawDialogItem_fc(*it, r);
}

void DrawDialogItem_fc(dialogitem_fc* item, const rect* r) {
    if (!item || !shownIn(item)) return;
    switch (item->itemtype) {
    case BUTTON_DIALOG_ITEM: DrawButton_fc(item); break;
    case POPUP_DIALOG_ITEM: DrawPopup_fc(item); break;
    case GRID_DIALOG_ITEM:
        if (gridCalls && item->object) gridCalls->draw(item->object, r);
        break;
    default: break; // text edits are drawn by their controls
    }
}

void EraseDialogItem_fc(dialogitem_fc* item) {
    if (!item) return;
    SetDrawWindow_fc(item->owner);
    PaintRect_fc(&item->drawnrect, EraseColor_fc);
    // The item is not drawn again here: the mark leads to a later repaint, which draws whatever is
    // still listed at this place.
    InvalWindowRect_fc(&item->drawnrect, item->owner);
}

dialogitem_fc* FocusItem_fc(const dialog_fc* dlog) { return dlog ? dlog->focusitem : nullptr; }

void SetFocusItem_fc(dialogitem_fc* item, dialog_fc* dlog) {
    // Nothing happens when the item is already the focus item, even if the keyboard focus is
    // elsewhere.
    if (!dlog || dlog->focusitem == item) return;
    // An item without a control, such as a button, gives an empty id, so the keyboard focus is
    // taken away.
    setFocus(item ? controlOfItem(item) : WindowId{});
    dlog->focusitem = item;
}

void FocusNextTextEdit_fc(dialog_fc* dlog) {
    ASSERT_OR_RETURN_SY(dlog && !dlog->useOS, );
    dialogitem_fc* focus = dlog->focusitem;
    ASSERT_OR_RETURN_SY(focus, );
    size_t n = dlog->items.size();
    // Wraps around the list and ends with the starting item itself: of three items with the focus
    // at 1 it tries 2, 0 and 1. A lone text edit therefore stays the focus item and only has its
    // text selected again.
    for (size_t step = 1; step <= n; ++step) {
        dialogitem_fc* next = dlog->items[(static_cast<size_t>(focus->index) + step) % n];
        if (next->itemtype != TEXTEDIT_DIALOG_ITEM) continue;
        SetFocusItem_fc(next, dlog);
        if (TextEditLength_fc(next) > LONG_TEXT) SetTextEditCaret_fc(next, 0, dlog);
        else SetTextEditSelection_fc(next, 0, MAX_EDIT_POSITION_fc);
        return;
    }
}

char* GetTextEditText_fc(dialogitem_fc* item) {
    textedit_fc* te = textEditOf(item);
    // Without a text edit an empty id is passed on, so the caller still gets a string to free.
    return GetControlText_fc(te ? te->edit : WindowId{});
}

int32_t TextEditLength_fc(dialogitem_fc* item) {
    textedit_fc* te = textEditOf(item);
    return te ? edit::length(te->edit) : 0;
}

void SetTextEditSelection_fc(dialogitem_fc* item, int32_t start, int32_t end) {
    textedit_fc* te = textEditOf(item);
    if (te) edit::select(te->edit, start, std::min(end, MAX_EDIT_POSITION_fc));
}

bool GetTextEditSelection_fc(dialogitem_fc* item, int32_t* start, int32_t* end) {
    textedit_fc* te = textEditOf(item);
    // On false the two outputs are left as they were.
    if (!te) return false;
    edit::Selection s = edit::selection(te->edit);
    *start = s.start;
    *end = s.end;
    return true;
}

void SetTextEditCaret_fc(dialogitem_fc* item, int32_t position, dialog_fc*) {
    textedit_fc* te = textEditOf(item);
    if (!te) return;
    // Moves the keyboard focus without recording a focus item, so FocusNextTextEdit_fc calls
    // SetFocusItem_fc before this.
    setFocus(te->edit);
    position = std::min(position, MAX_EDIT_POSITION_fc);
    edit::select(te->edit, position, position);
}

void TextEditClearCommand_fc(int32_t command, dialogitem_fc* item, void*) {
    if (command != cmd::Delete || !item || !item->active || item->itemtype != TEXTEDIT_DIALOG_ITEM) return;
    // Empties the whole text, not just the selection.
    if (textedit_fc* te = textEditOf(item)) SetControlText_fc(te->edit, "");
}

intptr_t TextEditKeyFilter_fc(WindowId hwnd, Message& msg) {
    if (msg.kind == Msg::KeyDown) {
        edit::Selection s = edit::selection(hwnd);
        int32_t length = edit::length(hwnd);
        switch (msg.as<KeyP>().key) {
        case key::Tab:
        case key::Enter:
        case key::Up:
        // These keys go to the dialog wherever the caret stands; returning 0 keeps them from the
        // edit control.
        case key::Down: forwardToDialog(hwnd, msg); return 0;
        case key::Left:
            // With five characters, a selection 0 to 5 collapses to a caret at 0, a caret already
            // at 0 sends the key to the dialog, and 0 to 3 is left to the control.
            if (s.start != 0) break;
            if (s.end == length) { // the whole text, or none: the caret goes to 0 and stays
                edit::select(hwnd, 0, 0);
                return 0;
            }
            if (s.end == 0) {
                forwardToDialog(hwnd, msg);
                return 0;
            }
            break;
        case key::Right:
            // Only a bare caret at the end leaves the item. A selection that reaches the end goes
            // to the control, while in an empty text the key goes to the dialog at once.
            if (s.start == length && s.end == length) {
                forwardToDialog(hwnd, msg);
                return 0;
            }
            break;
        default: break;
        }
    }
    return EditProc__fc ? EditProc__fc(hwnd, msg) : 0;
}
