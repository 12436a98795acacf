// The view's entry points to a node's dialogs and the notices the net model gives them.
// The notices walk a copy of the view's dialog list, since closing one changes the list.

#include "Net_Edit/NodeDialogs.h"

#include <algorithm>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Types.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ViewServices.h"
#include "Face/CommandNumbers.h"
#include "Face/Messages.h"
#include "Net_Edit/NetEditReports.h"
#include "Net_Edit/NodeDialog.h"
#include "Net_Edit/ProbEditParts.h"
#include "Net_Edit/ProbEditWindow.h"
#include "ViewModel/NodeDialogEdits.h"
#include "ViewModel/ProbEditTable.h"
#include "ViewModel/ViewDialogs.h"
#include "ViewModel/ViewRecords.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"

namespace {


uint16_t typeofrecord(const void* record) { return *static_cast<const uint16_t*>(record); }

std::vector<void*> dialogsof(const vnet* view) {
    if (!view || view->numdialogs <= 0) return {};
    return std::vector<void*>(view->dialogs, view->dialogs + view->numdialogs);
}

bool listed(const vnet* view, const void* record) {
    return view && std::find(view->dialogs, view->dialogs + view->numdialogs, record) != view->dialogs + view->numdialogs;
}

bool isparentof(const bnode* parent, const bnode* child) {
    for (int32_t i = 0; child && i < child->preds.count; ++i)
        if (child->preds.items[i] == parent) return true;
    return false;
}

// Asks to apply what the dialog holds not applied, as before `before`: what was typed into
// the focus item counts as a change, and a text the copy refuses keeps the dialog as it is.
bool askapply(bnddialog* dlg, const char* before) {
    if (!NodeDialogFocus_vn(0, dlg, false)) return false;
    if (AskApplyNodeDialog_vn(dlg, before)) return true;
    if (dlg->dialog) ShowNodeDialog_vn(dlg); // applying may have made some of the changes
    return false;
}

// Before its parents change the node's own dialog is warned and closed.
bool closebeforelinks(bnddialog* dlg, bool ask) {
    if (ask && !askapply(dlg, "changing its parents")) return false;
    const bnode* node = dlg->node;
    showwarning_sy(WARNING_SY(neteditreport::DialogClosesForLinks),
                   node->var.name ? node->var.name : "");
    return CloseNodeDialog_vn(dlg, false);
}

// A node dialog whose node or net goes closes at once, with nothing asked; what it had not
// applied is dropped, and Messages says so, as for a table editor.
void dropdialog(bnddialog* dlg, const char* because) {
    if (NodeDialogChanged_vn(dlg)) {
        const bnode* node = dlg->node;
        const bnet* net = node ? node->innet : nullptr;
        ConsolePrintForced_fc("The changes not applied in the dialog of node '%s' of net '%s' were dropped, because %s.\n",
                              node && node->var.name ? node->var.name : "", net && net->name ? net->name : "",
                              because);
    }
    CloseNodeDialog_vn(dlg, false);
}

// The window's Close command, as the menu gives it (asking first where the window does).
void closecommand(void* record) {
    auto* win = static_cast<window_fc*>(NodeDialogWindow_vn(record));
    if (!win) return;
    event_fc ev;
    ClearEvent_fc(&ev);
    ev.kind = cmd::Close;
    ev.window = win;
    RunDialogEvent__fc(&ev);
}

// A table editor whose node or net is going closes at once, with nothing asked: it may not
// keep the node's view. What it had not applied is dropped, and Messages says so, also when
// a client's call, which shows the person nothing, is what freed the node.
void dropeditor(void* record, const char* because) {
    auto* ed = static_cast<ProbEdit*>(record);
    if (ed->changed) {
        const bnode* node = ed->node;
        const bnet* net = node ? node->innet : nullptr;
        ConsolePrintForced_fc("The changes not applied to the table of node '%s' of net '%s' were dropped, because %s.\n",
                              node && node->var.name ? node->var.name : "", net && net->name ? net->name : "",
                              because);
    }
    CloseProbEdit_vn(ed, false);
}

}  // namespace

// ---- Entry points for the view ----

bool BringForwardDialog_vn(vnode* vnd, int32_t which) {
    bnode* node = vnd ? vnd->RealNode() : nullptr;
    void* record = node ? FindViewDialog_vn(DialogViewOf_vn(node), node, which) : nullptr;
    if (!record) return false;
    const char* kind = which == NODE_DIALOG_vn ? "node" : "relation";
    if (!AskYesNo_fc(true, "Bring forward existing %s dialog for %s?", kind, node->var.name ? node->var.name : ""))
        return false;
    RaiseNodeDialog_vn(record);
    return true;
}

void OpenNodeDialogFor_vn(vnode* vnd) {
    if (!vnd || BringForwardDialog_vn(vnd, NODE_DIALOG_vn)) return;
    OpenNodeDialog_vn(vnd->RealNode());
}

void OpenTableEditorFor_vn(vnode* vnd) {
    if (!vnd || BringForwardDialog_vn(vnd, TABLE_EDITOR_vn)) return;
    OpenProbEdit_vn(vnd->RealNode());
}

// ---- The model's notices ----

bool NotifyNodeDialogWindows_vn(int32_t kind, vnode* vnd, bool begin, bool ask) {
    bnode* node = vnd ? vnd->RealNode() : nullptr;
    vnet* view = DialogViewOf_vn(node);
    for (void* record : dialogsof(view)) {
        if (!listed(view, record)) continue;  // closed meanwhile
        const bnode* of = NodeDialogNode_vn(record);
        if (typeofrecord(record) == BNDDIALOG_TYPE) {
            if (of == node && kind == DIALOG_LINKS_CHANGE && begin &&
                !closebeforelinks(static_cast<bnddialog*>(record), ask))
                return false;
            continue;
        }
        const bool told = of == node || (kind == DIALOG_STATES_CHANGE && isparentof(node, of));
        // Editors may ask before the change and act on it after.
        if (!told || (begin && !ask)) continue;
        if (!ProbEditNodeChanging_vn(static_cast<ProbEdit*>(record), kind, begin)) return false;
    }
    return true;
}

void CloseNodeDialogWindows_vn(vnode* vnd) {
    bnode* node = vnd ? vnd->RealNode() : nullptr;
    vnet* view = vnd ? vnd->net : nullptr;
    for (void* record : dialogsof(view)) {
        if (!listed(view, record) || NodeDialogNode_vn(record) != node) continue;
        // The node's visual node is going: nothing of its dialog can be applied any more.
        if (typeofrecord(record) == BNDDIALOG_TYPE) dropdialog(static_cast<bnddialog*>(record), "the node was deleted");
        else dropeditor(record, "the node was deleted");
    }
}

bool CloseViewDialogs_vn(vnet* view, bool ask) {
    for (void* record : dialogsof(view)) {
        if (!listed(view, record)) continue;
        if (ask) closecommand(record);
        else if (typeofrecord(record) == BNDDIALOG_TYPE) dropdialog(static_cast<bnddialog*>(record), "its net was closed");
        else dropeditor(record, "its net was closed");
        if (listed(view, record)) return false;
    }
    return true;
}

bool AskViewDialogs_vn(vnet* view) {
    for (void* record : dialogsof(view)) {
        if (!listed(view, record)) continue;
        if (typeofrecord(record) == BNDDIALOG_TYPE) {
            if (!askapply(static_cast<bnddialog*>(record), "closing")) return false;
            continue;
        }
        auto* ed = static_cast<ProbEdit*>(record);
        ProbEditWindow_vn* w = WindowOfProbEdit_vn(ed);
        if ((w && !ProbEditFocus_vn(nullptr, w)) || !AskApplyProbEdit_vn(ed, "closing")) return false;
    }
    return true;
}
