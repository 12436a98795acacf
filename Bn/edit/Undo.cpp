// The undo history: opening, grouping, pruning, discarding, undo, redo, apply and release
// of steps. Steps on the undo list are newest first and those on the redo list last undone
// first; the shared step is never listed and never freed here. Pruning keeps the steps at
// top level within NumUndos_bn levels of weight and empties the redo list.

#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"

#include <algorithm>
#include <new>

#include "Basic/Error.h"
#include "Basic/Types.h"
#include "Bn/edit/ArcReversal.h"
#include "Bn/edit/EditReports.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ViewServices.h"
#include "Face/CommandNames.h"
#include "Face/Messages.h"

namespace {

// Further registrations are refused once this many pairs are held.
constexpr int32_t MAX_HANDLERS = 16;

// The two callbacks of one family of steps. Each returns true when it recognised the step, and the
// search stops at the first that does, so registration order decides between overlapping handlers.
struct handlerpair {
    UndoApply_bn apply;
    UndoFree_bn free;
};
handlerpair handlers[MAX_HANDLERS];
int32_t numhandlers = 0;

// Labelled afresh for every edit made while undo is off or without a net.
undorec sharedstep;

int32_t numviews(const bnet* net) { return net->visnet ? net->visnet->count : 0; }
vnet* nthview(const bnet* net, int32_t i) { return net->visnet->items[i]; }

void updateviewtitles(bnet* net) {
    for (int32_t i = 0; i < numviews(net); ++i)
        ViewServices_bn().UpdateTitle_vn(nthview(net, i));
}

void freeviewsteps(viewsteps_bn& steps) {
    for (int32_t i = 0; i < steps.count; ++i)
        ViewServices_bn().FreeVNUndoRecord_vn(steps.items[i]);
    freemem_ut(steps.items);
    steps = viewsteps_bn();
}

// The block of a step, once what it holds is released; a polymorphic step releases what it
// holds in its destructor.
void freeblock(undorec* step) {
    // The shared step has static storage, so its block must never reach the allocator.
    if (step == &sharedstep) return;
    if (step->poly)
        delete static_cast<polyundo*>(step);
    else
        freemem_ut(step);
}

// Frees a chain of steps linked by `next`.
void freechain(undorec* step) {
    while (step) {
        // The link is read first because freeing the step takes its `next` along.
        undorec* next = step->next;
        FreeUndoRecord_bn(step);
        step = next;
    }
}

undorec* reversechain(undorec* step) {
    undorec* reversed = nullptr;
    while (step) {
        undorec* next = step->next;
        step->next = reversed;
        reversed = step;
        step = next;
    }
    return reversed;
}

// Frees the oldest steps once the newer ones fill the levels; the redo list goes always.
void pruneundos(bnet* net) {
    if (NumUndos_bn <= 0) {
        TrimUndoList_bn(net, maxtik_ut);
        return;
    }
    // Widened to 64 bits so the product can't overflow. With 5 levels, five full-weight steps
    // reach the limit exactly and stay; a sixth exceeds it and goes with everything older.
    const int64_t limit = int64_t{NumUndos_bn} * UNDO_LEVEL_WEIGHT_bn;
    int64_t sum = 0;
    for (undorec* step = net->undos; step; step = step->next) {
        // Clamping makes one step cost at most one level, and a negative weight counts as nothing.
        sum += std::clamp(step->weight, 0, UNDO_LEVEL_WEIGHT_bn);
        if (sum > limit) {
            TrimUndoList_bn(net, step->stamp);
            return;
        }
    }
    TrimUndoList_bn(net, zerotik_ut);
}

// What opening a plain or polymorphic step does once the step exists.
void openstep(undorec* step, int32_t code, bnet* net) {
    newtik_ut(&step->stamp);
    step->netstamp = net->curstamp;
    step->whochanged = net->whochanged;
    step->whenchanged = net->whenchanged;
    // Steps opened inside a compound one don't prune, since that could free the compound step or
    // siblings still to be gathered. Pruning comes before linking, so the new step is neither
    // counted nor dropped.
    if (net->sublevel == 0) pruneundos(net);
    step->next = net->undos;
    net->undos = step;
    step->net = net;
    step->code = step->opencode = code;
}

// Takes the step out of the list it heads or stands in; false when it is not there.
bool unlink(undorec** list, const undorec* step) {
    // Walking the links rather than the steps lets the head be removed like any other element.
    for (undorec** link = list; *link; link = &(*link)->next) {
        if (*link != step) continue;
        *link = step->next;
        return true;
    }
    return false;
}

// Serves undo and redo alike: registered handlers are asked first, then the step's own Apply, then
// link reversal.
void applyplain(undorec* step) {
    bool answered = false;
    for (int32_t i = 0; i < numhandlers && !answered; ++i)
        answered = handlers[i].apply(step);
    if (!answered && step->poly) {
        static_cast<polyundo*>(step)->Apply();
        answered = true;
    }
    if (!answered && step->code == REVERSE_LINK_UNDO) {
        ApplyReverseLinkUndo_bn(step);
        answered = true;
    }
    ASSERT_SY(answered);

    bnet* net = step->net;
    if (!net) return;
    // Swapping leaves the replaced value in the step for the opposite direction. If the net is at
    // stamp 7 and the step saved 4, undo gives net 4 and step 7, and redo swaps them back.
    std::swap(net->curstamp, step->netstamp);
    updateviewtitles(net);
    std::swap(net->whochanged, step->whochanged);
    std::swap(net->whenchanged, step->whenchanged);
    InferenceServices_bn().AutoUpdateBeliefs_bn(net, true);
}

}  // namespace

int32_t NumUndos_bn = 0;

// ---- Module start ----

void InitUndo_bn(bool start) {
    sharedstep = undorec();
    if (start) {
        RegisterUndoHandlers_bn(UndoBasicOps1_bn, FreeBasicOps1Undo_bn);
        NumUndos_bn = 5;
        newtik_ut(&sharedstep.stamp);
    } else {
        NumUndos_bn = 0;
    }
}

void RegisterUndoHandlers_bn(UndoApply_bn apply, UndoFree_bn free) {
    // Registering the same pair again changes nothing; both functions must match to count as the
    // same.
    for (int32_t i = 0; i < numhandlers; ++i)
        if (handlers[i].apply == apply && handlers[i].free == free) return;
    if (ASSERT_GIVES_UP_SY(numhandlers < MAX_HANDLERS)) return;
    handlers[numhandlers++] = handlerpair{apply, free};
}

// ---- Opening and closing steps ----

undorec* NewUndoRecord_bn(int32_t code, bnet* net) {
    // Callers get a record to fill even when nothing is kept. It is on no list, and the next such
    // call overwrites its fields.
    if (NumUndos_bn == 0 || !net) {
        sharedstep.net = net;
        sharedstep.code = sharedstep.opencode = code;
        sharedstep.weight = UNDO_LEVEL_WEIGHT_bn;
        sharedstep.bndmodf = nullptr;
        sharedstep.viewsteps = viewsteps_bn();
        return &sharedstep;
    }
    undorec* step = new (newmem_ut(sizeof(undorec))) undorec();
    openstep(step, code, net);
    return step;
}

void FinishUndoRecord_bn(undorec* step) {
    // No list owns the shared step, so what the edit hung on it is released here. A listed step is
    // left alone for undo.
    if (step == &sharedstep) FreeUndoRecord_bn(step);
}

polyundo::polyundo(int32_t code, bnet* net) {
    poly = true;
    if (net)
        openstep(this, code, net);
    else
        this->code = this->opencode = code;
}

polyundo::~polyundo() = default;

// Must pair with the operator delete below: plain and polymorphic steps both live in blocks from
// newmem_ut.
void* polyundo::operator new(size_t size) { return newmem_ut(size); }
void polyundo::operator delete(void* block) { freemem_ut(block); }

undorec* BeginCompoundUndo_bn(bnet* net, int32_t code) {
    if (NumUndos_bn == 0 || !net) return nullptr;
    undorec* step = NewUndoRecord_bn(code, net);
    step->compound = true;
    // Raised after the step is opened, so the compound step itself still prunes at top level while
    // those opened after it don't.
    ++net->sublevel;
    return step;
}

// Gathers the steps opened since the compound one into its children, keeping them newest first. A
// null step, as Begin returns with undo off, passes straight through.
undorec* EndCompoundUndo_bn(undorec* step) {
    if (!step || NumUndos_bn == 0) return step;
    bnet* bnn = step->net;
    if (ASSERT_GIVES_UP_SY(bnn)) return step;

    // The steps above the compound one, newest first, end where it stands.
    undorec* unstart = step;
    undorec* un = bnn->undos;
    undorec* lastchild = nullptr;
    while (un && un != unstart) {
        lastchild = un;
        un = un->next;
    }
    if (un != unstart) {
        ASSERT_SY(un == unstart);
        return step;
    }
    if (lastchild) {
        // With undos C, B, S, A and S closing, C and B become S's children ahead of those it
        // already had, and the list becomes S, A.
        lastchild->next = step->children;
        step->children = bnn->undos;
        bnn->undos = step;
    }
    if (bnn->sublevel > 0)
        --bnn->sublevel;
    else
        ASSERT_SY(bnn->sublevel > 0);
    return step;
}

EndCompoundUndoGuard_bn::~EndCompoundUndoGuard_bn() {
    // The holder is read at scope exit, so a caller that has closed the step itself can null it to
    // prevent a second close.
    if (*holder_) EndCompoundUndo_bn(*holder_);
    *holder_ = nullptr;
}

// Unlinks the step without applying it. Unlike FreeUndoRecord_bn, it calls no free handler and
// doesn't visit children.
void DiscardUndoRecord_bn(undorec* step) {
    if (!step || !step->net || NumUndos_bn == 0 || step == &sharedstep) return;
    if (ASSERT_GIVES_UP_SY(unlink(&step->net->undos, step))) return;
    freeviewsteps(step->viewsteps);
    freeblock(step);
}

// Takes back the net's stamp and the views' steps but doesn't apply the record, so the edit's own
// data is not reversed here.
void DropLastUndo_bn(bnet* net) {
    if (!net || !net->undos) return;
    undorec* step = net->undos;
    net->undos = step->next;
    step->next = nullptr;
    std::swap(net->curstamp, step->netstamp);
    updateviewtitles(net);
    for (int32_t i = 0; i < numviews(net); ++i)
        ViewServices_bn().UndoViewSince_vn(nthview(net, i), step->stamp);
    FreeUndoRecord_bn(step);
}

bool ClearUndoHistory_bn(int32_t ask, bnet* net) {
    if (!net) return true;
    bool hashistory = net->undos || net->redos;
    if (ask && NumUndos_bn > 0 && hashistory &&
        !AskYesNo_fc(true, "Can't undo this operation.  Proceed?"))
        return false;
    TrimUndoList_bn(net, maxtik_ut);
    return true;
}

void TrimUndoList_bn(bnet* net, tik stamp) {
    if (!net) return;
    undorec** link = &net->undos;
    // Relies on newest-first order: the first step not newer than `stamp` starts the tail to free.
    // Passing maxtik_ut therefore empties the list.
    while (*link && (*link)->stamp > stamp)
        link = &(*link)->next;
    undorec* older = *link;
    *link = nullptr;
    freechain(older);

    // Redo steps go whatever their stamp.
    undorec* redos = net->redos;
    net->redos = nullptr;
    freechain(redos);

    for (int32_t i = 0; i < numviews(net); ++i)
        ViewServices_bn().TrimViewUndo_vn(nthview(net, i), stamp);
}

void DropFirstRedo_bn(bnet* net) {
    if (!net || !net->redos) return;
    undorec* step = net->redos;
    net->redos = step->next;
    step->next = nullptr;
    FreeUndoRecord_bn(step);
}

void FreeUndoHistory_bn(bnet* net) {
    if (!net) return;
    undorec* undos = net->undos;
    undorec* redos = net->redos;
    net->undos = net->redos = nullptr;
    net->sublevel = 0;
    freechain(undos);
    freechain(redos);
}

// ---- Undo, redo, apply and release ----

int32_t UndoStepCommand_bn(const undorec* step) {
    if (!step) return 0;
    return step->opencode != 0 ? step->opencode : step->code;
}

bool UndoLast_bn(bnet* net, tik stamp, bool print) {
    if (!net || !net->undos) return false;
    undorec* step = net->undos;
    // The bound is exclusive: with stamp 3, a step stamped 5 is undone but one stamped 3 stays.
    if (step->stamp <= stamp) return false;
    // The step is on neither list while it is applied, and joins the redo list only afterwards.
    net->undos = step->next;
    for (int32_t i = 0; i < numviews(net); ++i)
        ViewServices_bn().UndoViewSince_vn(nthview(net, i), step->stamp);
    if (print) {
        char buf[COMMAND_NAME_BUF_LEN_fc];
        ConsolePrintf_fc("Undoing %s.\n", CommandName_fc(UndoStepCommand_bn(step), buf));
    }
    ApplyUndoRecord_bn(step);
    step->next = net->redos;
    net->redos = step;
    return true;
}

bool RedoLast_bn(bnet* net, tik stamp) {
    if (!net || !net->redos) return false;
    undorec* step = net->redos;
    if (step->stamp >= stamp) return false;
    net->redos = step->next;
    for (int32_t i = 0; i < numviews(net); ++i)
        ViewServices_bn().RedoViewUntil_vn(nthview(net, i), step->stamp);
    char buf[COMMAND_NAME_BUF_LEN_fc];
    ConsolePrintf_fc("Redoing %s.\n", CommandName_fc(UndoStepCommand_bn(step), buf));
    ApplyUndoRecord_bn(step);
    step->next = net->undos;
    net->undos = step;
    return true;
}

void ApplyUndoRecord_bn(undorec* step) {
    if (!step) return;
    if (step->bndmodf && TYPEOF(step->bndmodf) != BNODE_TYPE) {
        showerror_sy(ERROR_SY(editreport::GarbledUndo), step->code);
        return;
    }
    if (!step->compound) {
        applyplain(step);
        return;
    }
    // Only the children are applied; their swaps also carry the net's stamp, so the compound
    // step's own saved stamp is not used.
    for (undorec* child = step->children; child; child = child->next)
        ApplyUndoRecord_bn(child);
    // Children C, B are undone in that order and then stored as B, C, so redo replays them oldest
    // first. The next undo finds them newest first again.
    step->children = reversechain(step->children);
}

void FreeUndoRecord_bn(undorec* step) {
    if (!step) return;
    undorec* children = step->children;
    step->children = nullptr;
    freechain(children);
    freeviewsteps(step->viewsteps);
    bool answered = false;
    for (int32_t i = 0; i < numhandlers && !answered; ++i)
        answered = handlers[i].free(step);
    // A compound step may carry this code too, but it holds only children, which are already freed
    // above.
    if (!answered && step->code == REVERSE_LINK_UNDO && !step->compound)
        FreeReverseLinkUndo_bn(step);
    freeblock(step);
}
