// Until node dialogs and table editors have windows a view holds none and opens none.

#include "Net_Edit/NodeDialogs.h"

bool BringForwardDialog_vn(vnode*, int32_t) { return false; }

void OpenNodeDialogFor_vn(vnode*) {}

void OpenTableEditorFor_vn(vnode*) {}
