// The node properties dialog's window: opening, showing the record, the focus and storing,
// applying, closing and raising. The window shows what the record holds; a text typed into
// an item reaches the record when the item is stored (leaving it, Enter, a button).

#include "Net_Edit/NodeDialog.h"

#include <cstdio>
#include <string>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Bn/api/Getters.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "ViewModel/NodeDialogEdits.h"
#include "ViewModel/ViewDialogs.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Window.h"
#include "Win_Face/DialogControls.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/Popups.h"

namespace {

// Entries count from 1 in this order, which kindentry must match: Decision is entry 2. A chosen
// entry goes to SetDialogKind_vn as that number, so reordering the text alone would set the wrong
// kind.
constexpr const char* KIND_CHOICES = "&Nature\n&Decision\n&Utility\n&Constant";
constexpr const char* DISCRETE_CHOICES = "&Discrete\n&Continuous";
// The entry number serves directly as `dlg->field`, both when shown and when chosen, so the order
// here must agree with the field constants.
constexpr const char* FIELD_CHOICES =
    "&Description\n&Equation\n&Input Name\nDela&y\n&States\nState &Titles\n&Ranges\n&Author\n&When Changed\n&User Defined";
// Labels of the items, shown or hidden with them.
enum : int32_t { VALUE_LABEL = 565, RANGE_LABEL = 566, RANGE_DASH = 567, PARENT_LABEL = 568, FIELD_LABEL = 569 };
// A state popup of more states than this is not shown.
constexpr int32_t MAX_STATE_POPUP_LINES = 200;
// The text items, in the order the window shows them.
constexpr int32_t TEXT_ITEMS[] = {NAME_ITEM_vn,  TITLE_ITEM_vn,       STATE_NAME_ITEM_vn,
                                  LEVEL_ITEM_vn, UPPER_LEVEL_ITEM_vn, FIELD_ITEM_vn};

// Null until SetNodeDialogClosingHook_vn sets it; CloseNodeDialog_vn then skips the call.
void (*closinghook)(const void*) = nullptr;

dialog_fc* windowof(const bnddialog* dlg) { return static_cast<dialog_fc*>(dlg->dialog); }

// The record is busy while the window's texts are set: the edits' change notices are ours.
struct Busy {
    explicit Busy(bnddialog* d) : dlg(d), was(d->busy) { dlg->busy = true; }
    // Puts back the earlier value instead of false, so a guard inside another does not end the
    // outer one's busy time.
    ~Busy() { dlg->busy = was; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    bnddialog* dlg;
    bool was;
};

// Entry of KIND_CHOICES for a node kind; a kind other than the three named shows as entry 1,
// Nature.
int32_t kindentry(int32_t kind) {
    switch (kind) {
    case DECISION_NODE: return 2;
    case UTILITY_NODE: return 3;
    case CONSTANT_NODE: return 4;
    default: return 1;
    }
}

// Builds the popup text form, with a newline between lines and none at the end: "a" and "b" give
// "a\nb", and an empty list gives an empty text.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

void showitem(dialog_fc* win, int32_t item, bool shown) {
    shown ? ShowOSItem_fc(item, win) : HideOSItem_fc(item, win);
}

// Overwrites every text item from `dlg->items`, so text typed but not yet copied there is lost;
// StoreNodeDialogWindowItem_vn therefore reads its item before anything is shown again.
void showtexts(bnddialog* dlg) {
    Busy busy(dlg);
    for (int32_t item : TEXT_ITEMS)
        SetOSItemText_fc(item, dlg->items[item].c_str(), windowof(dlg));
}

void showstatepopup(bnddialog* dlg) {
    dialog_fc* win = windowof(dlg);
    const bnode* copy = dlg->privbnd;
    const int32_t n = copy->var.numstates;
    // 200 states still get a popup, 201 do not. The popup is also hidden when no state is selected
    // or there are none.
    if (n > MAX_STATE_POPUP_LINES || dlg->selstate < 0 || n <= 0) return HideOSPopupItem_fc(win, STATE_POPUP_vn);
    std::vector<std::string> labels;
    char buffer[STATE_LABEL_BUF_bn];
    for (int32_t s = 0; s < n; ++s)
        labels.emplace_back(StateLabel_bn(s, copy, buffer));
    // `selstate` counts from 0 and popup entries from 1: state 2 is shown as entry 3, and
    // choosestate subtracts the one again.
    MakeOSPopupItem_fc(win, STATE_POPUP_vn, 0, joined(labels).c_str(), dlg->selstate + 1);
}

void showrangeitems(bnddialog* dlg) {
    dialog_fc* win = windowof(dlg);
    const bool continuous = dlg->privbnd->var.IsContinuous();
    showitem(win, VALUE_LABEL, !continuous);
    showitem(win, RANGE_LABEL, continuous);
    showitem(win, RANGE_DASH, continuous);
    showitem(win, UPPER_LEVEL_ITEM_vn, continuous);
}

// One popup serves two purposes: the user fields when the User Defined field is chosen, otherwise
// the parents. Each has its own label, so the other one's is hidden first, and both are hidden
// with the popup when there are no lines.
void showsecondpopup(bnddialog* dlg) {
    dialog_fc* win = windowof(dlg);
    const std::vector<std::string> lines = SecondPopupLines_vn(dlg);
    const bool users = dlg->field == USER_FIELD_vn;
    HideOSItem_fc(users ? PARENT_LABEL : FIELD_LABEL, win);
    if (lines.empty()) {
        HideOSItem_fc(users ? FIELD_LABEL : PARENT_LABEL, win);
        return HideOSPopupItem_fc(win, SECOND_POPUP_vn);
    }
    int32_t chosen = dlg->parent + 1;
    if (users) {
        chosen = 1;
        // The first two lines are not field names to match, just as choosesecond takes names only
        // from entry 3 on. A match at lines[2] gives entry 3; without a match, or with no
        // `userfield`, entry 1 stays chosen.
        for (size_t i = 2; dlg->userfield && i < lines.size(); ++i)
            if (lines[i] == dlg->userfield) chosen = static_cast<int32_t>(i) + 1;
    }
    MakeOSPopupItem_fc(win, SECOND_POPUP_vn, users ? FIELD_LABEL : PARENT_LABEL, joined(lines).c_str(), chosen);
}

// Takes the names from the real node, not the private copy, so a name edited in the dialog reaches
// the caption only after applying. A node named Rain in net Weather gives "Rain (node of
// Weather)"; a missing name leaves its place empty, and a long caption is cut to the buffer.
void renewcaption(bnddialog* dlg) {
    char caption[MAX_ERR_LEN];
    const bnode* node = dlg->node;
    const char* netname = node->innet ? GetNetName_bn(node->innet) : nullptr;
    snprintf(caption, sizeof caption, "%s (node of %s)", node->var.name ? node->var.name : "",
             netname ? netname : "");
    SetDialogTitle_fc(windowof(dlg), caption);
}

// Where storing or applying asked for the caret.
void placecaret(bnddialog* dlg) {
    if (dlg->caretitem < 0) return;
    SetOSItemCaret_fc(dlg->caretitem, dlg->caretpos < 0 ? 0 : dlg->caretpos, windowof(dlg));
    // Clears the request so that it is honoured once; a negative `caretitem` means none is
    // waiting.
    dlg->caretitem = dlg->caretpos = -1;
}

}  // namespace

// ---- Showing ----

void ShowNodeDialogStates_vn(bnddialog* dlg) {
    ShowStateItems_vn(dlg);
    showstatepopup(dlg);
    showrangeitems(dlg);
    showtexts(dlg);
}

void ShowNodeDialogField_vn(bnddialog* dlg) {
    SetOSPopupChoice_fc(windowof(dlg), FIELD_POPUP_vn, dlg->field);
    showsecondpopup(dlg);
    showtexts(dlg);
}

// The closing ShowNodeDialogStates_vn call writes all the text items, not just those of the
// states, so the name, title and field texts need no step of their own here.
void ShowNodeDialog_vn(bnddialog* dlg) {
    dialog_fc* win = windowof(dlg);
    SetOSPopupChoice_fc(win, KIND_POPUP_vn, kindentry(dlg->privbnd->kind));
    SetOSPopupChoice_fc(win, DISCRETE_POPUP_vn, dlg->privbnd->var.IsContinuous() ? 2 : 1);
    SetOSPopupChoice_fc(win, FIELD_POPUP_vn, dlg->field);
    showsecondpopup(dlg);
    ShowNodeDialogStates_vn(dlg);
}

void SelectNodeDialogItem_vn(bnddialog* dlg, int32_t item) {
    dialog_fc* win = windowof(dlg);
    platform::setFocus(platform::item(win->hwnd, item));
    SelectOSItemText_fc(item, win);
}

// ---- Opening ----

namespace {

// These three popups have fixed lines, so they are made once and later only their choice changes.
// The state and second popups are made anew at each showing because their lines vary.
void makepopups(bnddialog* dlg) {
    dialog_fc* win = windowof(dlg);
    MakeOSPopupItem_fc(win, KIND_POPUP_vn, 0, KIND_CHOICES, kindentry(dlg->privbnd->kind));
    MakeOSPopupItem_fc(win, DISCRETE_POPUP_vn, 0, DISCRETE_CHOICES, dlg->privbnd->var.IsContinuous() ? 2 : 1);
    MakeOSPopupItem_fc(win, FIELD_POPUP_vn, 0, FIELD_CHOICES, dlg->field);
}

// Multi-line items: tab stops every 4 characters and a margin of 4 pixels.
void setuptextitems(bnddialog* dlg) {
    for (int32_t item : {TITLE_ITEM_vn, FIELD_ITEM_vn}) {
        SetOSItemTabStops_fc(4, item, windowof(dlg));
        SetOSItemLeftMargin_fc(4, item, windowof(dlg));
    }
}

}  // namespace

bnddialog* OpenNodeDialog_vn(bnode* node) {
    if (!node) return nullptr;
    bnddialog* dlg = NewNodeDialogRecord_vn(node);
    dialog_fc* win = nullptr;
    NewDialog_fc(&win, 440, dlg, nullptr, nullptr, true, nullptr, false);
    if (!win) {
        // The record is not yet in the view's dialog list here, so freeing it is enough.
        FreeNodeDialogRecord_vn(dlg);
        return nullptr;
    }
    // Must precede the steps below, which reach the window through `dlg->dialog`.
    dlg->dialog = win;
    AddViewDialog_vn(DialogViewOf_vn(node), dlg);
    renewcaption(dlg);
    SetOSDefaultButton_fc(true, OK_ITEM_vn, win);
    makepopups(dlg);
    setuptextitems(dlg);
    TakeNodeDialogKeys_vn(dlg);
    ShowNodeDialog_vn(dlg);
    // Set before the window is shown and focused, so that a focus notice for the name item finds
    // it already current and stores nothing.
    dlg->focusitem = NAME_ITEM_vn;
    ShowDialog_fc(win);
    SelectNodeDialogItem_vn(dlg, NAME_ITEM_vn);
    return dlg;
}

// ---- The focus and storing ----

bool StoreNodeDialogWindowItem_vn(bnddialog* dlg, int32_t item) {
    char* text = GetOSItemText_fc(item, windowof(dlg));
    // A null text is stored as an empty one; the text read from the window belongs to this method,
    // which frees it.
    dlg->items[item] = text ? text : "";
    freemem_ut(text);
    const bool stored = StoreNodeDialogItem_vn(dlg, item);
    // Storing States or Ranges remakes the states; a refused text is put back.
    ShowNodeDialogStates_vn(dlg);
    return stored;
}

bool NodeDialogFocus_vn(int32_t item, bnddialog* dlg, bool caret) {
    dialog_fc* win = windowof(dlg);
    const int32_t left = dlg->focusitem;
    // Only a real move away from an input item stores it. Callers pass item 0 to store whatever
    // has the focus without entering another item, as before closing.
    if (item != left && NodeDialogItemClass_vn(dlg, left) != NOT_INPUT_CLASS_vn &&
        !StoreNodeDialogWindowItem_vn(dlg, left)) {
        // When storing asked for a caret position in the refused item, the caret goes there;
        // otherwise its whole text is selected.
        if (dlg->caretitem == left) placecaret(dlg);
        else SelectNodeDialogItem_vn(dlg, left);
        return false;
    }
    const int32_t itemclass = NodeDialogItemClass_vn(dlg, item);
    if (itemclass != NOT_INPUT_CLASS_vn) {
        if (caret) SetOSItemCaret_fc(item, 0, win);
        // Enter makes a new line in multi-line text.
        SetOSDefaultButton_fc(itemclass != TEXT_CLASS_vn, OK_ITEM_vn, win);
    }
    // Reached only when storing succeeded, so after a refusal the old item stays current and the
    // next move tries to store it again.
    dlg->focusitem = item;
    return true;
}

// ---- Applying ----

bool ApplyNodeDialogWindow_vn(bnddialog* dlg) {
    const bool applied = ApplyNodeDialog_vn(dlg, dlg->node);
    renewcaption(dlg);
    ShowNodeDialog_vn(dlg);
    placecaret(dlg);
    return applied;
}

// ---- Closing and raising ----

void SetNodeDialogClosingHook_vn(void (*hook)(const void*)) { closinghook = hook; }

// True means the record is freed and the caller may not touch `dlg` again. Without `ask`, changes
// not applied are dropped.
bool CloseNodeDialog_vn(bnddialog* dlg, bool ask) {
    if (!dlg) return true;
    if (ask && !AskApplyNodeDialog_vn(dlg, "closing")) {
        // Applying may have made some of the changes.
        if (dlg->dialog) ShowNodeDialog_vn(dlg);
        return false;
    }
    // The record leaves the view's list first, while its node can still be read from it. The hook
    // then gets a record that is still whole, and the record is freed only after its window is
    // gone.
    RemoveViewDialog_vn(DialogViewOf_vn(dlg->node), dlg);
    if (closinghook) closinghook(dlg);
    DisposeDialog_fc(windowof(dlg));
    dlg->dialog = nullptr;
    FreeNodeDialogRecord_vn(dlg);
    return true;
}

void RaiseNodeDialog_vn(void* record) {
    // A record without a window is left alone.
    if (auto* win = static_cast<window_fc*>(NodeDialogWindow_vn(record))) BringWindowToFront_fc(win);
}
