// The view's way to a node's dialogs: bringing an open node dialog or table editor
// forward, or opening one.
#pragma once

#include <cstdint>

struct vnode;

// Which dialog of a node: its properties dialog or its table editor.
enum NodeDialogKind_vn : int32_t { NODE_DIALOG_vn = 40, TABLE_EDITOR_vn = 41 };

// When the view holds a dialog of that kind for the node, asks whether to bring it
// forward and does on yes: true then; false on no or when there is none.
bool BringForwardDialog_vn(vnode* vnd, int32_t which);
void OpenNodeDialogFor_vn(vnode* vnd);
void OpenTableEditorFor_vn(vnode* vnd);
