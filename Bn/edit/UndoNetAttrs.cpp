// Apply and release of the steps of net attribute edits and of the plain exchanges of node
// and net fields, and the view steps that node edits chain onto their steps. Applying a
// step exchanges its saved contents with the current ones and allocates nothing; releasing
// frees what the step owns and leaves its slots empty (the shared step is used again).

#include <utility>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "Bn/edit/NetEdits.h"
#include "NetModel/Node.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/ViewServices.h"

namespace {

// Exchanges a number field with the step's 64-bit slot, casting both ways so one slot serves
// flags, kinds and counts alike. With the field true and 0 saved, the field becomes false and 1 is
// saved; the next call puts both back, which is how one step serves undo and redo.
template <typename T> void swapnumber(T& field, int64_t& saved) {
    int64_t current = static_cast<int64_t>(field);
    field = static_cast<T>(saved);
    saved = current;
}

void freetext(char*& text) {
    freemem_ut(text);
    text = nullptr;
}

// Must name the same codes as the switch in applynodeop: a code listed here alone would be
// reported as applied with nothing exchanged.
bool isnodeop(int32_t code) {
    return code == NODE_MEASURE_UNDO || code == NODE_LOCKED_UNDO || code == NODE_USER_POINTER_UNDO;
}

// Exchanges one plain field of the node. No view step is replayed and no belief renewed, unlike
// the net edits below that touch inference.
void applynodeop(undorec* step) {
    bnode* node = step->bndmodf;
    if (ASSERT_GIVES_UP_SY(node)) return;
    switch (step->code) {
    case NODE_MEASURE_UNDO:
        swapnumber(node->var.measure, step->number);
        return;
    case NODE_LOCKED_UNDO:
        swapnumber(node->locked, step->number);
        return;
    case NODE_USER_POINTER_UNDO:
        std::swap(node->userdata, step->ref);
        return;
    }
}

// Kept in step with the cases of applynetop and of FreeBasicOps1Undo_bn; a code missing from the
// latter would go unanswered at release.
bool isnetop(int32_t code) {
    switch (code) {
    case NET_NAME_UNDO:
    case NET_AUTOUPDATE_UNDO:
    case NET_MPE_UNDO:
    case NET_ELIMORDER_UNDO:
    case NET_TITLE_UNDO:
    case NET_COMMENT_UNDO:
    case NET_AUTHOR_UNDO:
    case NET_LOCKED_UNDO:
    case NET_USERFIELD_UNDO:
    case NET_USER_POINTER_UNDO:
        return true;
    default:
        return false;
    }
}

void applynetop(undorec* step) {
    bnet* net = step->net;
    if (ASSERT_GIVES_UP_SY(net)) return;
    switch (step->code) {
    case NET_NAME_UNDO:
        // Ownership moves with the pointer: the net takes over the saved text and the step now
        // owns the replaced one, so nothing is copied or freed.
        std::swap(net->name, step->text);
        return;
    case NET_AUTOUPDATE_UNDO:
        swapnumber(net->autoupdate, step->number);
        return;
    case NET_MPE_UNDO:
        swapnumber(net->mpemode, step->number);
        // Comes after the exchange, so the beliefs are renewed with the restored mode already in
        // the net.
        RenewNetBeliefs_bn(net);
        return;
    case NET_ELIMORDER_UNDO:
        std::swap(net->elimorder, step->list);
        // The new order is in place before the net is uncompiled.
        UncompileNet_bn(net);
        return;
    case NET_TITLE_UNDO:
        std::swap(net->title, step->text);
        return;
    case NET_COMMENT_UNDO:
        std::swap(net->comment, step->text);
        return;
    case NET_AUTHOR_UNDO:
        // Author texts travel in `shared` because release frees `text` but only forgets `shared`.
        std::swap(net->author, step->shared);
        return;
    case NET_LOCKED_UNDO:
        swapnumber(net->locked, step->number);
        return;
    case NET_USERFIELD_UNDO:
        // The exchange works on four slots of the step; of these, release frees the text and the
        // data block.
        net->fields.ExchangeUserField_bn(step->text, step->data, step->number, step->index);
        return;
    case NET_USER_POINTER_UNDO:
        std::swap(net->userdata, step->ref);
        return;
    }
}

}  // namespace

// True means the code belongs here, even when the node or net was missing and nothing was
// exchanged, so the step is not offered to further handlers.
bool UndoBasicOps1_bn(undorec* step) {
    if (!step) return false;
    if (isnodeop(step->code)) {
        applynodeop(step);
        return true;
    }
    if (isnetop(step->code)) {
        applynetop(step);
        return true;
    }
    return false;
}

// Frees whatever the last apply left in the step: the old contents after an edit or redo, the
// edit's own after an undo. The net's current contents are never touched.
bool FreeBasicOps1Undo_bn(undorec* step) {
    if (!step) return false;
    switch (step->code) {
    case NODE_MEASURE_UNDO:
    case NODE_LOCKED_UNDO:
    case NODE_USER_POINTER_UNDO:
    case NET_AUTOUPDATE_UNDO:
    case NET_MPE_UNDO:
    case NET_LOCKED_UNDO:
    case NET_USER_POINTER_UNDO:
        // The user pointer is not owned, so it is only forgotten; the saved numbers need no
        // release.
        step->ref = nullptr;
        return true;
    case NET_AUTHOR_UNDO:
        step->shared = nullptr;  // author texts are shared
        return true;
    case NET_NAME_UNDO:
    case NET_TITLE_UNDO:
    case NET_COMMENT_UNDO:
        freetext(step->text);
        return true;
    case NET_ELIMORDER_UNDO:
        // Only a list with a count of 0 or more has its array freed; one with a negative count is
        // simply overwritten with an empty list.
        if (step->list.count >= 0) step->list.freearray();
        step->list = bndlist();
        return true;
    case NET_USERFIELD_UNDO:
        freetext(step->text);
        freemem_ut(step->data);
        step->data = nullptr;
        return true;
    default:
        return false;
    }
}

// ---- View steps of node edits ----

namespace {
int32_t numvnodes(const bnode* node) { return ViewServices_bn().NumVNodes_vn(node); }
vnode* nthvnode(const bnode* node, int32_t i) { return ViewServices_bn().NthVNode_vn(node, i); }

void addviewstep(viewsteps_bn& steps, vnundorec* viewstep) {
    if (!viewstep) return;
    if (steps.count == steps.capacity) {
        // Capacity grows 0, 4, 12, 28, and is recorded only once the larger array is in hand.
        int32_t capacity = 2 * steps.capacity + 4;
        steps.items = static_cast<vnundorec**>(
            renewmem_ut(steps.items, static_cast<size_t>(capacity) * sizeof(vnundorec*)));
        steps.capacity = capacity;
    }
    steps.items[steps.count++] = viewstep;
}

void reverseviewsteps(viewsteps_bn& steps) {
    // An empty chain starts with j at -1 and a single step with i equal to j, so neither enters
    // the loop.
    for (int32_t i = 0, j = steps.count - 1; i < j; ++i, --j)
        std::swap(steps.items[i], steps.items[j]);
}
}  // namespace

void TellNodeViews_bn(bnode* node, undorec* step, int32_t changes) {
    if (!node) return;
    for (int32_t i = 0; i < numvnodes(node); ++i) {
        vnundorec* viewstep = nullptr;
        // Without a step a null holder is passed: the views are still told of the change but
        // nothing is recorded.
        ViewServices_bn().UndoStepVNodeReshaped_vn(nthvnode(node, i), step ? &viewstep : nullptr, changes);
        if (step && viewstep) addviewstep(step->viewsteps, viewstep);
    }
}

// For a fresh edit on an empty chain, a node with two visual nodes appends two view steps and
// leaves *at at 2. Run again from *at 0, the same two are started again in place. The step must
// not be null.
void BeginNodeLinkViews_bn(bnode* node, undorec* step, const int32_t* oldtonew,
                           const int32_t* newtoold, int32_t* at, bool backwards) {
    const int32_t n = numvnodes(node);
    for (int32_t k = 0; k < n; ++k, ++*at) {
        vnundorec* viewstep = *at < step->viewsteps.count ? step->viewsteps.items[*at] : nullptr;
        // Backwards, three visual nodes are told as 2, 1, 0 while *at still moves forward, which
        // is why the chain itself has to be reversed beforehand.
        ViewServices_bn().UndoStepLinksBegin_vn(nthvnode(node, backwards ? n - 1 - k : k), oldtonew, newtoold,
                                                &viewstep);
        // A view step already in the chain is written back to its slot, since the call received
        // the address of a local copy.
        if (*at < step->viewsteps.count)
            step->viewsteps.items[*at] = viewstep;
        else
            addviewstep(step->viewsteps, viewstep);
    }
}

// Needs *at set back to where the matching begin started, and the same `backwards`, so that each
// visual node meets the view step it began with. It appends nothing and stops at the chain's end.
void EndNodeLinkViews_bn(bnode* node, undorec* step, const int32_t* oldtonew,
                         const int32_t* newtoold, int32_t* at, bool backwards) {
    const int32_t n = numvnodes(node);
    for (int32_t k = 0; k < n && *at < step->viewsteps.count; ++k, ++*at)
        ViewServices_bn().UndoStepLinksEnd_vn(nthvnode(node, backwards ? n - 1 - k : k), oldtonew, newtoold,
                                              &step->viewsteps.items[*at]);
}

void ReverseViewSteps_bn(undorec* step) {
    if (step) reverseviewsteps(step->viewsteps);
}

void AddViewStep_bn(undorec* step, vnundorec* viewstep) {
    if (step) addviewstep(step->viewsteps, viewstep);
}

// The view steps go back to the view module first, then the array holding them. The chain is left
// empty, so a second call finds nothing to free.
void FreeViewSteps_bn(undorec* step) {
    if (!step) return;
    for (int32_t i = 0; i < step->viewsteps.count; ++i)
        ViewServices_bn().FreeVNUndoRecord_vn(step->viewsteps.items[i]);
    freemem_ut(step->viewsteps.items);
    step->viewsteps = viewsteps_bn();
}

void ReplayViewSteps_bn(undorec* step, ViewReplay_bn how) {
    if (!step) return;
    // The reversal stays in the chain, so no direction flag is needed: steps recorded A, B, C
    // replay as C, B, A at the first apply and as A, B, C at the next. This relies on one call per
    // apply.
    reverseviewsteps(step->viewsteps);
    const viewservices_bn& views = ViewServices_bn();
    for (int32_t i = 0; i < step->viewsteps.count; ++i) {
        vnundorec*& viewstep = step->viewsteps.items[i];
        switch (how) {
        case RESHAPE_REPLAY: views.ReplayVNodeReshaped_vn(viewstep); break;
        case PUT_BACK_REPLAY: views.UndoStepVNodeAdded_vn(nullptr, &viewstep); break;
        case TAKE_OUT_REPLAY: views.UndoStepVNodesRemoved_vn(nullptr, &viewstep); break;
        }
    }
}

// Does not reverse the chain, so both halves visit the view steps in the same order. Null stands
// in for the visual node that BeginNodeLinkViews_bn and EndNodeLinkViews_bn name, leaving the view
// step to carry the replay.
void ReplayLinkViewSteps_bn(undorec* step, bool begin) {
    const viewservices_bn& views = ViewServices_bn();
    for (int32_t i = 0; i < step->viewsteps.count; ++i) {
        vnundorec*& viewstep = step->viewsteps.items[i];
        if (begin)
            views.UndoStepLinksBegin_vn(nullptr, step->map, step->map2, &viewstep);
        else
            views.UndoStepLinksEnd_vn(nullptr, step->map, step->map2, &viewstep);
    }
}

// Works as the link replay does, but hands over only the step's first map. The step is not tested
// for null here either.
void ReplaySwitchViewSteps_bn(undorec* step, bool begin) {
    const viewservices_bn& views = ViewServices_bn();
    for (int32_t i = 0; i < step->viewsteps.count; ++i) {
        vnundorec*& viewstep = step->viewsteps.items[i];
        if (begin)
            views.UndoStepParentsBegin_vn(nullptr, step->map, &viewstep);
        else
            views.UndoStepParentsEnd_vn(nullptr, step->map, &viewstep, nullptr);
    }
}
