// The node dialog's events: closing, the focus moving between items, button and popup hits,
// typing and the state keys, help, and the commands the dialog handles itself (Close, the
// edit commands on the focus item) or passes to its net's first view (Save, Save As).

#include <cstring>
#include <string>
#include <variant>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "NetModel/Holds.h"
#include "NetModel/Node.h"
#include "Face/CommandNumbers.h"
#include "Face/Questions.h"
#include "Net_Edit/NetWindow.h"
#include "Net_Edit/NodeDialog.h"
#include "Net_Edit/NodeDialogs.h"
#include "ViewModel/NodeDialogEdits.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewDialogs.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Message.h"
#include "Win_Face/DialogControls.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/Help.h"
#include "Win_Face/Popups.h"

namespace {

constexpr int32_t NODE_DIALOG_HELP = 110;
constexpr size_t FIELD_NAME_ANSWER = 31;  // 30 characters

// Guards the "New Field ..." question against a second one from inside it.
bool askingfield = false;

dialog_fc* windowof(const bnddialog* dlg) { return static_cast<dialog_fc*>(dlg->dialog); }

bool isbutton(int32_t item) {
    return (item >= OK_ITEM_vn && item <= TABLE_ITEM_vn) || item == DELETE_STATE_ITEM_vn ||
           item == NEW_STATE_ITEM_vn;
}

bool ispopup(int32_t item) { return (item >= KIND_POPUP_vn && item <= SECOND_POPUP_vn) || item == STATE_POPUP_vn; }

// The key of a key message the event came from; none for a control's notice.
const platform::KeyP* keyof(const event_fc* ev) {
    const bool key = ev->msg.kind == platform::Msg::KeyDown || ev->msg.kind == platform::Msg::SysKeyDown;
    return key ? std::get_if<platform::KeyP>(&ev->msg.params) : nullptr;
}

// ---- State editing ----

void afterstateedit(bnddialog* dlg, bool tostatename) {
    ShowNodeDialogStates_vn(dlg);
    if (!tostatename) return;
    NodeDialogFocus_vn(STATE_NAME_ITEM_vn, dlg, false);
    SelectNodeDialogItem_vn(dlg, STATE_NAME_ITEM_vn);
}

void newstate(bnddialog* dlg, bool after) { afterstateedit(dlg, InsertDialogState_vn(dlg, after)); }

void deletestate(bnddialog* dlg) {
    DeleteDialogState_vn(dlg);
    afterstateedit(dlg, false);
}

void choosestate(bnddialog* dlg, int32_t entry) {
    dlg->selstate = entry - 1;
    afterstateedit(dlg, true);
}

// ---- Popups ----

void choosefield(bnddialog* dlg, int32_t entry) {
    ChooseDialogField_vn(dlg, entry);
    ShowNodeDialogField_vn(dlg);
    NodeDialogFocus_vn(FIELD_ITEM_vn, dlg, true);
}

void asknewfield(bnddialog* dlg) {
    if (askingfield) return;
    askingfield = true;
    char name[FIELD_NAME_ANSWER] = "";
    bool cancelled = false;
    AskText_fc(name, sizeof name, 2, &cancelled, "%s", "Enter name of new field");
    askingfield = false;
    if (!cancelled) ChooseUserField_vn(dlg, name);
}

void choosesecond(bnddialog* dlg, int32_t entry) {
    if (dlg->field == USER_FIELD_vn) {
        const std::vector<std::string> lines = SecondPopupLines_vn(dlg);
        if (entry == 1) asknewfield(dlg);
        else if (entry >= 3 && entry <= static_cast<int32_t>(lines.size())) ChooseUserField_vn(dlg, lines[entry - 1].c_str());
    } else {
        dlg->parent = entry - 1;
        dlg->items[FIELD_ITEM_vn] = NodeDialogFieldText_vn(dlg);
    }
    ShowNodeDialogField_vn(dlg);
    NodeDialogFocus_vn(FIELD_ITEM_vn, dlg, true);
}

void popuphit(bnddialog* dlg, int32_t item, event_fc* ev) {
    const int32_t entry = OSPopupClick_fc(windowof(dlg), ev);
    if (entry <= 0) return;
    switch (item) {
    case KIND_POPUP_vn:
        SetDialogKind_vn(dlg, entry);
        ShowNodeDialog_vn(dlg);
        break;
    case DISCRETE_POPUP_vn:
        SetDialogDiscrete_vn(dlg, entry);
        ShowNodeDialog_vn(dlg);
        break;
    case FIELD_POPUP_vn: choosefield(dlg, entry); break;
    case SECOND_POPUP_vn: choosesecond(dlg, entry); break;
    case STATE_POPUP_vn: choosestate(dlg, entry); break;
    default: break;
    }
}

// ---- Hits ----

// True when the dialog is to close.
bool buttonhit(bnddialog* dlg, int32_t item) {
    switch (item) {
    case OK_ITEM_vn: return ApplyNodeDialogWindow_vn(dlg);
    case CLOSE_ITEM_vn: return true;
    case APPLY_ITEM_vn: ApplyNodeDialogWindow_vn(dlg); return false;
    case LOAD_ITEM_vn:
        FillNodeDialog_vn(dlg, true);
        ShowNodeDialog_vn(dlg);
        return false;
    case HELP_ITEM_vn: ShowHelp_fc(NODE_DIALOG_HELP); return false;
    case TABLE_ITEM_vn: OpenTableEditorFor_vn(VNodeInView_vn(dlg->node, DialogViewOf_vn(dlg->node))); return false;
    case DELETE_STATE_ITEM_vn: deletestate(dlg); return false;
    case NEW_STATE_ITEM_vn: newstate(dlg, true); return false;
    default: return false;
    }
}

bool itemhit(bnddialog* dlg, int32_t item, event_fc* ev) {
    if (item != LOAD_ITEM_vn && !NodeDialogFocus_vn(item, dlg, false) && item != CLOSE_ITEM_vn) return false;
    if (ispopup(item)) {
        popuphit(dlg, item, ev);
        return false;
    }
    return buttonhit(dlg, item);
}

// ---- Keys ----

// Up, Down, Alt+Up, Alt+Down and Alt+Backspace in the state items, after storing the item.
void statekey(bnddialog* dlg, int32_t item, const platform::KeyP& k) {
    if (item != STATE_NAME_ITEM_vn && item != LEVEL_ITEM_vn && item != UPPER_LEVEL_ITEM_vn) return;
    const bool alt = (k.mods & platform::AltMod) != 0;
    if (!StoreNodeDialogWindowItem_vn(dlg, item)) return;
    if (alt && k.key == platform::key::Backspace) return deletestate(dlg);
    const bool down = k.key == platform::key::Down;
    if (alt) return newstate(dlg, down);
    MoveDialogState_vn(dlg, down ? 1 : -1);
    afterstateedit(dlg, true);
}

// A change of an item's text: the equation completed as it is typed, a view-only item
// refusing it.
void textchanged(bnddialog* dlg, int32_t item) {
    dialog_fc* win = windowof(dlg);
    if (!RefuseViewOnlyKey_vn(dlg, item)) return ShowNodeDialogField_vn(dlg);
    if (item != FIELD_ITEM_vn || dlg->field != EQUATION_FIELD_vn) return;
    char* typed = GetOSItemText_fc(item, win);
    std::string text = typed ? typed : "";
    freemem_ut(typed);
    int32_t caret = 0;
    if (!CompleteEquationText_vn(dlg, &text, &caret)) return;
    dlg->busy = true;
    SetOSItemText_fc(item, text.c_str(), win);
    dlg->busy = false;
    SetOSItemCaret_fc(item, caret, win);
}

void keyevent(bnddialog* dlg, event_fc* ev) {
    const int32_t item = ev->controlid;
    if (!item || !NodeDialogFocus_vn(item, dlg, false)) return;
    if (const platform::KeyP* k = keyof(ev)) return statekey(dlg, item, *k);
    textchanged(dlg, item);
}

// ---- Commands ----

void editcommand(bnddialog* dlg, int32_t command) {
    if (command != cmd::Copy && !RefuseViewOnlyKey_vn(dlg, dlg->focusitem)) return ShowNodeDialogField_vn(dlg);
    OSItemEditCommand_fc(command, dlg->focusitem, windowof(dlg));
}

void toview(bnddialog* dlg, event_fc* ev) {
    vnet* view = DialogViewOf_vn(dlg->node);
    if (!view) return;
    event_fc viewev = *ev;
    viewev.window = view->Window;
    HandleViewEvent_vn(view, &viewev);
}

// Runs the event; true when it asked to close.
bool run(bnddialog* dlg, event_fc* ev) {
    switch (ev->kind) {
    case CLOSE_WINDOW_fc:
    case cmd::Close: return NodeDialogFocus_vn(0, dlg, false);
    case GIVE_FOCUS_fc:
        if (!dlg->busy && ev->controlid != LOAD_ITEM_vn)
            NodeDialogFocus_vn(ev->controlid, dlg, false);
        return false;
    case MOUSE_DOWN_fc: return isbutton(ev->controlid) || ispopup(ev->controlid) ? itemhit(dlg, ev->controlid, ev) : false;
    case KEY_DOWN_fc:
        if (!dlg->busy) keyevent(dlg, ev);
        return false;
    case cmd::Undo:
        // The program's accelerators take Alt+Backspace before the item sees it.
        if (ev->alt) statekey(dlg, dlg->focusitem, platform::KeyP{platform::key::Backspace, platform::AltMod});
        return false;
    case cmd::ContextHelp: ShowHelp_fc(NODE_DIALOG_HELP); return false;
    case cmd::Save:
    case cmd::SaveAs: toview(dlg, ev); return false;
    case cmd::Cut:
    case cmd::Copy:
    case cmd::Paste: editcommand(dlg, ev->kind); return false;
    default:
        // Enter posts the default button's command, a hit without its control.
        return isbutton(ev->kind) && ev->controlid == ev->kind ? itemhit(dlg, ev->kind, ev) : false;
    }
}

}  // namespace

int32_t HandleNodeDialogEvent_vn(event_fc* ev, bnddialog* dlg) {
    if (!ev || !dlg || !dlg->dialog) return 0;
    // A box the event raises (a refusal, the question on closing) is about the node: no
    // client frees it, and so the dialog, while the box waits.
    Hold_bn hold(dlg->node, Holder_bn::Question);
    const bool closing = run(dlg, ev);
    if (dlg->selstate >= dlg->privbnd->var.numstates) dlg->selstate = dlg->privbnd->var.numstates - 1;
    if (closing && !CloseNodeDialog_vn(dlg, true)) return 2;
    return 0;
}

bool NodeDialogMenuState_vn(int32_t command) {
    switch (command) {
    case cmd::Close:
    case cmd::Save:
    case cmd::SaveAs:
    case cmd::Cut:
    case cmd::Copy:
    case cmd::Paste: return true;
    default: return false;
    }
}
