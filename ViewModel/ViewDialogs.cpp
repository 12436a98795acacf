// The dialog list of a view, kept in the order the dialogs opened.

#include "ViewModel/ViewDialogs.h"

#include <algorithm>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Messages.h"
#include "ViewModel/NodeDialogEdits.h"
#include "ViewModel/ProbEditTable.h"
#include "ViewModel/ViewModelReports.h"
#include "ViewModel/ViewRecords.h"

namespace {
// Keeps the open dialog records of a net's nodes as plain pointers in a view's array, and answers
// which record belongs to which node. Every read goes through the 16-bit tag at the start of a
// record, which decides the struct it is cast to; a null record has tag 0. Adding and removing
// change only the array and its count, so the records stay their owner's to free.
uint16_t typeof(const void* record) { return record ? *static_cast<const uint16_t*>(record) : 0; }
}  // namespace

vnet* DialogViewOf_vn(const bnode* node) {
    const bnet* net = node ? node->innet : nullptr;
    if (!net || !net->visnet || net->visnet->count <= 0) return nullptr;
    return net->visnet->items[0];
}

bnode* NodeDialogNode_vn(const void* record) {
    switch (typeof(record)) {
    case BNDDIALOG_TYPE: return static_cast<const bnddialog*>(record)->node;
    case PROBEDIT_TYPE: return static_cast<const ProbEdit*>(record)->node;
    default: return nullptr;
    }
}

void* NodeDialogWindow_vn(const void* record) {
    switch (typeof(record)) {
    case BNDDIALOG_TYPE: return static_cast<const bnddialog*>(record)->dialog;
    case PROBEDIT_TYPE: return static_cast<const ProbEdit*>(record)->dialog;
    default: return nullptr;
    }
}

void AddViewDialog_vn(vnet* view, void* record) {
    if (!view || !record) return;
    // The array has no spare capacity: each add resizes it to the count plus one.
    view->dialogs = static_cast<void**>(renewmem_ut(view->dialogs, sizeof(void*) * (view->numdialogs + 1)));
    view->dialogs[view->numdialogs++] = record;
}

bool RemoveViewDialog_vn(vnet* view, const void* record) {
    if (!view || !record) return false;
    void** end = view->dialogs + view->numdialogs;
    void** found = std::find(view->dialogs, end, record);
    if (found == end) return false;
    // Closing the gap keeps the opening order. The array is not shrunk here; the next add resizes
    // it from the lowered count.
    std::copy(found + 1, end, found);
    --view->numdialogs;
    return true;
}

void* FindViewDialog_vn(const vnet* view, const bnode* node, int32_t type) {
    if (!view) return nullptr;
    for (int32_t i = 0; i < view->numdialogs; ++i) {
        void* record = view->dialogs[i];
        if (typeof(record) == type && NodeDialogNode_vn(record) == node) return record;
    }
    return nullptr;
}

bool NetHasViewDialog_vn(const bnet* net, int32_t type) {
    if (!net || !net->visnet) return false;
    // This looks through every view of the net, not just the first one that DialogViewOf_vn gives.
    for (int32_t v = 0; v < net->visnet->count; ++v) {
        const vnet* view = net->visnet->items[v];
        for (int32_t i = 0; i < view->numdialogs; ++i)
            if (typeof(view->dialogs[i]) == type) return true;
    }
    return false;
}

bool RefuseUnaskedApply_vn(const bnode* node, const char* holder, const char* before) {
    // When someone can be asked, nothing is reported and the caller goes on to its own question.
    if (QuestionsAsked_fc()) return false;
    showerror_sy(ERROR_SY(viewmodelreport::ChangesNotApplied),
                 node && node->var.name ? node->var.name : "", holder, before);
    return true;
}
