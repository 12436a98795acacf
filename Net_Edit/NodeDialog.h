// The node properties dialog's window: template 440 made for a record of the headless
// rules (ViewModel/NodeDialogEdits), its items showing the record's texts, the focus
// moving between items with the item left stored first, and the events, keys and popups
// that edit the private copy. The record's `dialog` is the window while the dialog is open;
// the record is listed in the dialogs of its net's first view until it closes.
#pragma once

#include <cstdint>

struct bnddialog;
struct bnode;
struct event_fc;

// Opens the dialog for the node; none when no window could be made.
bnddialog* OpenNodeDialog_vn(bnode* node);
// Moves the focus to `item`, storing the item that had it first: false (the focus staying)
// when storing failed. With `caret` the caret goes to the start of the new item.
bool NodeDialogFocus_vn(int32_t item, bnddialog* dlg, bool caret);
// 0, or 2 when a close the event asked for was cancelled.
int32_t HandleNodeDialogEvent_vn(event_fc* ev, bnddialog* dlg);
// Whether the dialog handles the command (then it is enabled).
bool NodeDialogMenuState_vn(int32_t command);
// Closes the dialog, asking to apply its changes first when asked; false when cancelled
// (or when applying failed). The record is freed.
bool CloseNodeDialog_vn(bnddialog* dlg, bool ask);
// Brings the window of a node dialog or table editor to the front.
void RaiseNodeDialog_vn(void* record);
// Called with every record as it closes (the program forgets it as a document).
void SetNodeDialogClosingHook_vn(void (*hook)(const void* record));

// ---- For the dialog's modules ----

// Shows the record's state in the window: popups, state items, texts.
void ShowNodeDialog_vn(bnddialog* dlg);
// Shows the state popup, the state items and the texts after the states changed.
void ShowNodeDialogStates_vn(bnddialog* dlg);
// Shows the second popup and the chosen field's text.
void ShowNodeDialogField_vn(bnddialog* dlg);
// Reads the item's text from the window and stores it into the copy; the window shows the
// record afterwards (a refused text put back).
bool StoreNodeDialogWindowItem_vn(bnddialog* dlg, int32_t item);
// Gives the keyboard focus to the item with its whole text selected.
void SelectNodeDialogItem_vn(bnddialog* dlg, int32_t item);
// Applies the copy to the node and shows the result; true when every change was made.
bool ApplyNodeDialogWindow_vn(bnddialog* dlg);
// Puts the procedure that passes the state keys to the dialog in front of the state items.
void TakeNodeDialogKeys_vn(bnddialog* dlg);
