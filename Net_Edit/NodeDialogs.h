// The view's way to a node's dialogs: bringing an open node dialog or table editor
// forward, or opening one; and what the net model's notices do to the open ones.
#pragma once

#include <cstdint>

struct vnet;
struct vnode;

// Which dialog of a node: its properties dialog or its table editor.
enum NodeDialogKind_vn : int32_t { NODE_DIALOG_vn = 40, TABLE_EDITOR_vn = 41 };

// When the view holds a dialog of that kind for the node, asks whether to bring it
// forward and does on yes: true then; false on no or when there is none.
bool BringForwardDialog_vn(vnode* vnd, int32_t which);
void OpenNodeDialogFor_vn(vnode* vnd);
void OpenTableEditorFor_vn(vnode* vnd);

// ---- The model's notices, through the net windows' view screen ----

// Before (begin) or after a change of the node's parents (0), states (1) or discreteness
// (2): before a change of parents the node's own dialog is warned and closed (asking to
// apply first when `ask`); the node's table editors (for states also its children's) may
// ask to apply before, and reload after. False when a dialog or editor stayed (cancelled).
bool NotifyNodeDialogWindows_vn(int32_t kind, vnode* vnd, bool begin, bool ask);
// Closes every dialog and editor of the visual node's node in its view, without asking.
void CloseNodeDialogWindows_vn(vnode* vnd);
// Closes every dialog and editor the view keeps, asking first when `ask` (node dialogs close
// without asking otherwise); false when one stayed.
bool CloseViewDialogs_vn(vnet* view, bool ask);
// Asks each of the view's dialogs and editors about its changes not applied, applying them
// or not as answered, and closes none. False on a Cancel.
bool AskViewDialogs_vn(vnet* view);
