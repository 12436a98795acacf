// Entering a finding by pressing a state of a node's belief drawer. Shift rules the state
// out (a two-state node gets its other state instead); pressing the state that already is
// the finding retracts it; a press on the left half of a meter acts as a Shift press.

#include <cstdint>
#include <vector>

#include "Bn/evidence/Findings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Net_Edit/MousePresses.h"
#include "Net_Edit/MouseTracking.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/ViewRecords.h"

namespace {

// Every state possible but `ruledout`. From a bar the finding is checked against the node's
// present one and combined with it; from a meter it replaces it.
void ruleout(bnode* node, intstate ruledout, bool checked) {
    std::vector<float> likelihood(static_cast<size_t>(node->var.numstates), 1.0f);
    likelihood[static_cast<size_t>(ruledout)] = 0.0f;
    EnterLikelihoodCopy_bn(node, likelihood.data(), checked);
}

}  // namespace

bool BeliefPress_vn(vnode* vnd, int32_t x, int32_t y) {
    const bnet* net = vnd->net ? vnd->net->GetRealNet() : nullptr;
    bnode* node = vnd->RealNode();
    if (!net || !node || net->JuncStep < 1) return false;
    bool meter = false, lefthalf = false;
    intstate state = vnd->StateAt(x, y, &meter, &lefthalf);
    if (state == UNDEF_STATE || state < 0 || state >= node->var.numstates) return false;
    MarksDown_vn marks(vnd->net);
    bool shift = ShiftHeld_vn() || lefthalf;
    if (shift && node->var.numstates == 2) {
        state = 1 - state;
        shift = false;
    }
    if (shift) {
        ruleout(node, state, !meter);
        return true;
    }
    if (node->finding.state == state) state = UNDEF_STATE;
    EnterStateFinding_bn(node, state, false);
    return true;
}
