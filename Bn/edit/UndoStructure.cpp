// The apply and release dispatchers of the structural steps (nodes added or removed,
// parents changed or switched, link delays) and the elimination order those steps hold:
// a step that clears the net's order keeps it, in a record of its own, until released.

#include <new>
#include <utility>

#include "Basic/Memory.h"
#include "NetModel/Net.h"
#include "Bn/edit/NetNodes.h"
#include "Bn/edit/Parents.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"

void RegisterBasicOps2_bn() { RegisterUndoHandlers_bn(UndoBasicOps2_bn, FreeBasicOps2Undo_bn); }

bool UndoBasicOps2_bn(undorec* step) {
    if (!step) return false;
    switch (step->code) {
    case ADD_NODES_UNDO:
    case REMOVE_NODES_UNDO:
        ApplyNodesStep_bn(step);
        return true;
    case CHANGE_LINKS_UNDO:
        ApplyLinksStep_bn(step);
        return true;
    case SWITCH_PARENTS_UNDO:
        ApplySwitchStep_bn(step);
        return true;
    case LINK_DELAYS_UNDO:
        ApplyDelaysStep_bn(step);
        return true;
    default:
        return false;
    }
}

bool FreeBasicOps2Undo_bn(undorec* step) {
    if (!step) return false;
    switch (step->code) {
    case ADD_NODES_UNDO:
    case REMOVE_NODES_UNDO:
        FreeNodesStep_bn(step);
        return true;
    case CHANGE_LINKS_UNDO:
        FreeLinksStep_bn(step);
        return true;
    case SWITCH_PARENTS_UNDO:
        FreeSwitchStep_bn(step);
        return true;
    case LINK_DELAYS_UNDO:
        FreeDelaysStep_bn(step);
        return true;
    default:
        return false;
    }
}

undorec* NewStructureStep_bn(int32_t code, bnet* net, bnode* node) {
    RegisterBasicOps2_bn();
    undorec* step = NewUndoRecord_bn(code, net);
    step->bndmodf = node;
    step->num2 = step->index = 0;
    step->number = 0;
    step->data = step->data2 = step->data3 = nullptr;
    step->map = step->map2 = nullptr;
    step->list = step->list2 = bndlist();
    step->savedrel = nullptr;
    return step;
}

// ---- The elimination order a step holds ----

void TakeElimOrderIntoStep_bn(undorec* step, bnet* net) {
    if (!step || !net) return;
    bndlist* saved = new (newmem_ut(sizeof(bndlist))) bndlist();
    *saved = std::exchange(net->elimorder, bndlist());
    net->elimorder.count = -1;
    step->data3 = saved;
}

void SwapElimOrderWithStep_bn(undorec* step, bnet* net) {
    if (!step || !net || !step->data3) return;
    std::swap(net->elimorder, *static_cast<bndlist*>(step->data3));
}

void FreeStepElimOrder_bn(undorec* step) {
    bndlist* saved = static_cast<bndlist*>(step->data3);
    if (!saved) return;
    if (saved->count >= 0) saved->freearray();
    freemem_ut(saved);
    step->data3 = nullptr;
}
