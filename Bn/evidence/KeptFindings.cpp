// Findings kept for a scope and put back at its end, whatever the findings in between.
#include "Bn/evidence/KeptFindings.h"

#include "Bn/edit/BeliefValidity.h"
#include "NetModel/Net.h"

KeptFindings_bn::KeptFindings_bn(bnet* net) {
    InitCase_bn(&captured_, &net->nodes, true);
}

KeptFindings_bn::~KeptFindings_bn() {
    try {
        // The beliefs speak for the findings of the scope: an entry checked against them
        // would be refused as inconsistent and end the walk.
        InvalidateBeliefs_bn(*captured_.nodes);
        // Replace mode: a node that had no finding loses the one it was given.
        EnterCaseFindings_bn(captured_, false);
    } catch (...) {
        // An entry that could not go back has been reported where it failed.
    }
    FreeCaseValueArray_bn(&captured_);
}

const Value* KeptFindings_bn::KeptFindingOf(const bnode* node) const {
    const int32_t at = captured_.Find(node);
    return at >= 0 ? &captured_.entries[at] : nullptr;
}
