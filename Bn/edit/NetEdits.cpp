// Net attribute edits. Each follows the edit pattern of the undo history: an unchanged value
// returns 1 at once, a refused one -1 with the net untouched; otherwise the old value moves
// into a new step, the new value is installed and the change is noted on the net.

#include "Bn/edit/NetEdits.h"

#include <climits>
#include <ctime>

#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/edit/EditReports.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/edit/ChangeStamps.h"
#include "NetModel/ElimOrderCheck.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"

namespace {

// Change kinds of the change notices.
constexpr int32_t ATTRIBUTE_CHANGE = 1;

constexpr int32_t NAME_STEP_WEIGHT = UNDO_STEP_WEIGHT_bn + 30;
constexpr int32_t ALL_NAME_CHECKS = 255;

// Notes the change on the net: stamps, who and when, statistics stale, and the automatic
// belief update.
void notechange(bnet* net, int32_t kind) { NoteNetChanged_bn(net, kind, 0); }

// Order matters, and so does the difference between no order (count -1) and an empty one (count
// 0): those two compare as different. Two lists without entries but with the same count are equal
// whatever their arrays hold.
bool sameorder(const bndlist& a, const bndlist& b) {
    if (a.count != b.count) return false;
    if (a.count <= 0 || a.items == b.items) return true;
    for (int32_t i = 0; i < a.count; ++i)
        if (a.items[i] != b.items[i]) return false;
    return true;
}

// Title and comment: "" is none, equal texts are unchanged.
int changenettext(bnet* net, char*& field, char* text, int32_t code) {
    // This comes before the comparison and the undo step, so a field changed through here holds
    // NULL and not an empty string.
    if (text && !*text) {
        freemem_ut(text);
        text = nullptr;
    }
    if (streql(text, field)) {
        freemem_ut(text);
        return 1;
    }
    // The step is opened only once the text is known to differ, so the early return leaves nothing
    // in the history to close.
    undorec* step = NewUndoRecord_bn(code, net);
    // The weight counts the old text, which the step is about to hold, not the new one.
    step->weight = static_cast<int32_t>(strsize_ut(field)) + UNDO_STEP_WEIGHT_bn;
    // The old pointer moves into the step without a copy, so it must be stored before the field is
    // overwritten.
    step->text = field;
    field = text;
    FinishUndoRecord_bn(step);
    notechange(net, ATTRIBUTE_CHANGE);
    return 0;
}

}  // namespace

namespace {

// 1 for the net's own name (then freed), -1 for a name refused with its report, else 0.
int checknetname(const bnet* net, char* name) {
    // Tested before the legality check, so giving a net the name it already has returns 1 without
    // that name being checked again.
    if (streql(name, net->name)) {
        freemem_ut(name);
        return 1;
    }
    char fault[NAME_MSG_LEN_SY];
    if (checkname(name, ALL_NAME_CHECKS, fault, false)) {
        showerror_sy(ERROR_SY(editreport::NetNameRefused),
                     net->name ? net->name : "", name ? name : "", fault);
        return -1;
    }
    return 0;
}

}  // namespace

int ChangeNetName_bn(bnet* net, char* name) {
    if (ASSERT_GIVES_UP_SY(net)) return -1;
    // Any nonzero result is already this function's answer, and the name has been dealt with:
    // freed for 1, left with the caller for -1.
    if (const int checked = checknetname(net, name); checked != 0) return checked;
    undorec* step = NewUndoRecord_bn(NET_NAME_UNDO, net);
    step->weight = NAME_STEP_WEIGHT;
    step->text = net->name;
    net->name = name;
    FinishUndoRecord_bn(step);
    notechange(net, ATTRIBUTE_CHANGE);
    return 0;
}

int NameNetAfterFile_bn(bnet* net, char* name) {
    if (ASSERT_GIVES_UP_SY(net)) return -1;
    if (const int checked = checknetname(net, name); checked != 0) return checked;
    // No step takes the old name here, so it is freed, whereas ChangeNetName_bn hands it to the
    // undo record.
    freemem_ut(net->name);
    net->name = name;
    notechange(net, ATTRIBUTE_CHANGE);
    return 0;
}

int ChangeNetAutoUpdate_bn(bnet* net, bool autoupdate) {
    if (ASSERT_GIVES_UP_SY(net)) return -1;
    if (net->autoupdate == autoupdate) return 1;
    undorec* step = NewUndoRecord_bn(NET_AUTOUPDATE_UNDO, net);
    step->weight = UNDO_STEP_WEIGHT_bn;
    step->number = net->autoupdate;
    net->autoupdate = autoupdate;
    FinishUndoRecord_bn(step);
    notechange(net, ATTRIBUTE_CHANGE);
    return 0;
}

// The caller sets the mode first, because the beliefs are renewed under the net's current
// settings. Both invalidations come before the prior beliefs are computed node by node, and the
// automatic update runs last with the net's own autoupdate flag.
void RenewNetBeliefs_bn(bnet* net) {
    InvalidateCliqueTables_bn(net);
    InvalidateNetBeliefs_bn(net);
    for (int32_t i = 0; i < net->nodes.num(); ++i) ComputePriorBeliefs_bn(net->nodes[i]);
    InferenceServices_bn().AutoUpdateBeliefs_bn(net, net->autoupdate);
}

int ChangeNetMPEMode_bn(bnet* net, bool mpemode) {
    if (ASSERT_GIVES_UP_SY(net)) return -1;
    if (net->mpemode == mpemode) return 1;
    // Only switching the mode on is refused; a net with decision nodes can still have it switched
    // off.
    if (mpemode && HasDecisionNodes_bn(net)) {
        showerror_sy(ERROR_SY(editreport::MostProbableWithDecisions),
                     net->name ? net->name : "");
        return -1;
    }
    undorec* step = NewUndoRecord_bn(NET_MPE_UNDO, net);
    step->weight = UNDO_STEP_WEIGHT_bn;
    step->number = net->mpemode;
    net->mpemode = mpemode;
    FinishUndoRecord_bn(step);
    RenewNetBeliefs_bn(net);
    return 0;
}

int ChangeNetElimOrder_bn(bnet* net, bndlist* order, bool countaschange) {
    if (ASSERT_GIVES_UP_SY(net)) return -1;
    // Passing the net's own list record must stop here, since the code below empties the caller's
    // record and would wipe the net's order with it.
    if (order == &net->elimorder) return 1;
    // Stands in for a NULL order, so the rest of the function can treat both cases through one
    // reference.
    bndlist none;
    none.count = -1;
    bndlist& neworder = order ? *order : none;
    // Every negative count becomes -1, because sameorder compares counts directly: -3 against a
    // stored -1 would otherwise look like a change.
    if (neworder.count < 0) neworder.count = -1;

    if (sameorder(neworder, net->elimorder)) {
        // The net's own array (passed as the same count and array) stays the net's.
        if (neworder.items != net->elimorder.items) freemem_ut(neworder.items);
        neworder = bndlist();
        return 1;
    }
    // An empty list (count 0) is checked too; only the removal of the order skips the check. A
    // fault below ERROR_SEV does not stop the edit.
    if (neworder.count >= 0) {
        rept* fault = CheckElimOrder_bn(neworder, net);
        if (fault && fault->severity >= ERROR_SEV) {
            remessage_sy(fault, DIALOG_BOX,
                         "couldn't set the elimination order of network '%s', because new "
                         "list %s",
                         net->name ? net->name : "", fault->text ? fault->text : "");
            return -1;
        }
    }

    undorec* step = NewUndoRecord_bn(NET_ELIMORDER_UNDO, net);
    // Computed in 64 bits and capped at INT32_MAX, since the step's weight is a 32-bit field. It
    // uses the capacity, not the count, because the step keeps the whole array: with 8-byte
    // pointers, a capacity of 100 adds 800 to the base weight.
    int64_t weight = static_cast<int64_t>(net->elimorder.capacity) *
                         static_cast<int64_t>(sizeof(bnode*)) + UNDO_STEP_WEIGHT_bn;
    step->weight = static_cast<int32_t>(weight < INT32_MAX ? weight : INT32_MAX);
    step->list = net->elimorder;
    net->elimorder = neworder;
    net->elimorder.lent = false;
    // Must run before the caller's record is emptied: for a NULL order, neworder is the local none
    // itself, and resetting it first would lose the -1.
    if (net->elimorder.count < 0) net->elimorder = none;
    // Leaves the array with one owner, the net.
    neworder = bndlist();
    FinishUndoRecord_bn(step);
    // Done even when countaschange is false: that flag governs only the change notice.
    UncompileNet_bn(net);
    if (countaschange) notechange(net, ATTRIBUTE_CHANGE);
    return 0;
}

int ChangeNetTitle_bn(bnet* net, char* title) {
    if (ASSERT_GIVES_UP_SY(net)) return -1;
    return changenettext(net, net->title, title, NET_TITLE_UNDO);
}

int ChangeNetComment_bn(bnet* net, char* comment) {
    if (ASSERT_GIVES_UP_SY(net)) return -1;
    return changenettext(net, net->comment, comment, NET_COMMENT_UNDO);
}

int ChangeNetUserField_bn(bnet* net, const char* name, const char* data, int32_t length) {
    if (ASSERT_GIVES_UP_SY(net && name)) return -1;
    if (ChangeUserField_bn(net->fields, net, nullptr, NET_USERFIELD_UNDO, name, data, length) < 0)
        return -1;
    notechange(net, ATTRIBUTE_CHANGE);
    return 0;
}

// The new value is not compared with the old, so storing identical data still makes a step.
int ChangeUserField_bn(userfields& fields, bnet* net, bnode* node, int32_t code, const char* name,
                       const char* data, int32_t length) {
    // The store keeps two zero bytes after the value, counted in a 32-bit length.
    if (data) ASSERT_OR_RETURN_SY(length >= 0 && length <= INT32_MAX - 2, -1);
    undorec* step = NewUndoRecord_bn(code, net);
    step->bndmodf = node;
    int64_t weight = UNDO_STEP_WEIGHT_bn;
    step->text = newstr_ut(name);
    // The place and the old value are read before SetUserField_bn, which may remove or replace the
    // field.
    step->index = fields.UserFieldIndex_bn(name);
    if (const userfield* old = fields.UserFieldNamed_bn(name)) {
        step->data = dupblock_ut(old->data, static_cast<size_t>(old->length));
        // The stored length includes the two closing zero bytes. A 5-byte value has length 7: all
        // 7 bytes are copied, while the step's number and weight count 5.
        step->number = old->length - 2;
        weight += step->number;
    }
    step->weight = static_cast<int32_t>(weight < INT32_MAX ? weight : INT32_MAX);
    fields.SetUserField_bn(name, data, length);
    FinishUndoRecord_bn(step);
    return 0;
}
