// Undo and redo of finding steps: a step holds the node's previous finding (its likelihood
// owned by the step) and the net's count, and applying it exchanges both with the current
// ones. The plain steps 620 and 270 inside a "Remove Findings" command and a case read
// into the net hold the net's current case number.
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/evidence/Findings.h"
#include "NetModel/Net.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"

namespace {

bool isfindingstep(int32_t code) {
    return code == STATE_FINDING_UNDO_bn || code == VALUE_FINDING_UNDO_bn || code == LIKELIHOOD_FINDING_UNDO_bn;
}

}  // namespace

bool UndoBasicOps3_bn(undorec* step) {
    if (isfindingstep(step->code)) {
        SwapFindingStep_bn(step);
        return true;
    }
    switch (step->code) {
    case REMOVE_FINDINGS_CMD_bn:
    case READ_CASE_CMD_bn:
        if (!step->compound && !ASSERT_GIVES_UP_SY(step->net)) {
            const int64_t saved = step->number;
            step->number = step->net->caseposn;
            step->net->caseposn = static_cast<int32_t>(saved);
        }
        return true;
    case CASE_ENTRY_UNDO_bn:
        if (step->poly) static_cast<polyundo*>(step)->Apply();
        return true;
    default:
        return false;
    }
}

void FreeFindingUndo_bn(undorec* step) {
    void* likelihood = step->data;
    step->data = nullptr;
    if (realblock_ut(likelihood)) freemem_ut(likelihood);
    freemem_ut(step->data2);  // the previous weight, when not 1
    step->data2 = nullptr;
}

bool FreeBasicOps3Undo_bn(undorec* step) {
    if (isfindingstep(step->code)) {
        FreeFindingUndo_bn(step);
        return true;
    }
    // 620 and 270 hold nothing; a whole-case step is released by its destructor.
    return step->code == REMOVE_FINDINGS_CMD_bn || step->code == READ_CASE_CMD_bn ||
           step->code == CASE_ENTRY_UNDO_bn;
}

void RegisterFindingUndo_bn() { RegisterUndoHandlers_bn(UndoBasicOps3_bn, FreeBasicOps3Undo_bn); }

void RecordCasePositionUndo_bn(bnet* net, int32_t code) {
    RegisterFindingUndo_bn();
    undorec* position = NewUndoRecord_bn(code, net);
    position->number = net->caseposn;
    FinishUndoRecord_bn(position);
}
