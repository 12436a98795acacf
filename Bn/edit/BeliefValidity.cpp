// Invalidating beliefs, prior beliefs and the structure-change notice.

#include "Bn/edit/BeliefValidity.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/core/DConnect.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/SliceVector.h"
#include "Bn/edit/TimeDelays.h"
#include "NetModel/ViewServices.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/EquationServices.h"

namespace {

// The node's finding decides its beliefs on its own.
bool holdsownfinding(const bnode* node) {
    // Only a state of 0 or more settles a discrete node; a negative one leaves its beliefs to the
    // net. Other nodes are settled by a value that isn't UNDEF_DBL.
    if (node->var.discrete == DISCRETE) return node->finding.state >= 0;
    return node->finding.value != UNDEF_DBL;
}

bool beliefscurrent(const bnode* node) {
    // A decision node's own flag isn't consulted, so while the net stays compiled it counts as
    // current even after its flag was cleared.
    return node->kind == DECISION_NODE ? IsNetCompiled_bn(node) : node->beliefvalid;
}

// The CPT's probabilities as they stand: each entry's true value, UNDEF_FLT kept, the
// entries left undefined sharing what the defined ones leave of 1.
void beliefsfromprobs(const Potential& cpt, float* belief, int32_t numstates) {
    for (int32_t i = 0; i < numstates; ++i) {
        const float cell = cpt.table[i];
        // UNDEF_FLT is passed on unscaled: multiplied by a factor other than 1 it could no longer
        // be recognised as the marker when the gaps are filled.
        belief[i] = cell == UNDEF_FLT ? UNDEF_FLT : static_cast<float>(cell * cpt.factor);
    }
    FillUndefProbs_bn(belief, numstates);
}

// A counts CPT: the counts divided by their sum, uniform when nothing was counted. Entries
// that are not counts (undefined or markers) count as none.
void beliefsfromcounts(const Potential& cpt, float* belief, int32_t numstates) {
    // Counts 3, 1, 0 sum to 4 and give 0.75, 0.25, 0. The table's factor is left out because it
    // would cancel in the division.
    double sum = 0;
    for (int32_t i = 0; i < numstates; ++i)
        if (cpt.table[i] > 0) sum += cpt.table[i];
    for (int32_t i = 0; i < numstates; ++i) {
        if (sum <= 0)
            belief[i] = 1.0f / static_cast<float>(numstates);
        else
            belief[i] = cpt.table[i] > 0 ? static_cast<float>(cpt.table[i] / sum) : 0.0f;
    }
}

void invalidatedconnected(const bndlist& nodes, bool fromfinding) {
    if (nodes.empty()) return;
    bndlist reached;
    if (fromfinding)
        FindDConnectedBoth_bn(nodes, &reached, false, false);
    else
        FindDConnected_bn(nodes, &reached, true, false);
    InvalidateUnfoundBeliefs_bn(reached);
    // The search result belongs to this function; only the array is released, the nodes stay with
    // their net.
    reached.freearray();
}

// The list points at the caller's own variable instead of an allocated array. It is valid only
// while that variable lives, and must be neither freed nor grown.
bndlist singlelist(bnode*& node) {
    bndlist list;
    list.items = &node;
    list.count = list.capacity = 1;
    return list;
}

} // namespace

void InvalidateNodeBelief_bn(bnode* node) {
    if (ASSERT_GIVES_UP_SY(node && node->innet)) return;
    node->beliefvalid = false;
    node->innet->beliefvalid = 0;
}

void InvalidateBeliefs_bn(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.num(); ++i)
        InvalidateNodeBelief_bn(nodes[i]);
}

void InvalidateUnfoundBeliefs_bn(const bndlist& nodes) {
    if (nodes.empty()) return;
    // The first node's net stands for the whole list, so the nodes must share one net.
    const bnet* net = nodes[0]->innet;
    bndlist changed;
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* node = nodes[i];
        if (holdsownfinding(node) && node->kind != DECISION_NODE) continue;
        // Nodes already stale are left out, which keeps them from being redrawn again.
        if (!beliefscurrent(node)) continue;
        changed.add(node);
        InvalidateNodeBelief_bn(node);
    }
    // Redrawing waits until the loop has cleared every flag, so the views get one request for the
    // whole batch and none when nothing changed.
    if (net && net->autoupdatemode && !changed.empty()) ViewServices_bn().RedrawNodeValues_vn(&changed);
    changed.freearray();
}

void InvalidateNetBeliefs_bn(bnet* net) {
    InvalidateUnfoundBeliefs_bn(net->nodes);
}

void InvalidateListBeliefsByFinding_bn(const bndlist& nodes) {
    invalidatedconnected(nodes, true);
}

void InvalidateBeliefsByFinding_bn(bnode* node) {
    InvalidateListBeliefsByFinding_bn(singlelist(node));
}

void InvalidateListBeliefsByEdit_bn(const bndlist& nodes) {
    invalidatedconnected(nodes, false);
}

void InvalidateBeliefsByEdit_bn(bnode* node) {
    InvalidateListBeliefsByEdit_bn(singlelist(node));
}

// Leaves beliefvalid as it was, so these stand-alone values are not marked as results of
// inference.
void ComputePriorBeliefs_bn(bnode* node) {
    if (node->kind != NATURE_NODE && node->kind != DECISION_NODE) return;
    const int32_t numstates = node->var.numstates;
    if (numstates <= 0) return;
    // An existing vector is overwritten in place, so it must already have room for numstates
    // entries.
    if (!node->belief) node->belief = newarray_ut<float>(static_cast<size_t>(numstates));
    const Potential& cpt = node->rel.probs;
    // Without parents the CPT is a single row, and the size test keeps the reads of its first
    // numstates cells within the table.
    const bool fromcpt = node->preds.empty() && cpt.table && cpt.size >= numstates;
    if (fromcpt && node->rel.probscurrent) {
        beliefsfromprobs(cpt, node->belief, numstates);
    } else if (fromcpt) {
        beliefsfromcounts(cpt, node->belief, numstates);
    } else {
        for (int32_t i = 0; i < numstates; ++i)
            node->belief[i] = 1.0f / static_cast<float>(numstates);
    }
}

bnode* NoteStructureChanged_bn(bnode* node) {
    bnet* net = node ? node->innet : nullptr;
    // A null node, or one outside a net, is handed back with nothing done.
    if (!net) return node;
    // Constant values feed the equations.
    net->conxvalid = false;
    FillEqnContext_bn(net);
    PrepareTimeLinks_bn(net);
    // The equations rebuild the sampling bounds on demand.
    for (int32_t i = 0; i < net->nodes.num(); ++i) {
        bnode* each = net->nodes[i];
        FreeTwoArrayRecord_bn(each->samplebounds);
        each->samplebounds = nullptr;
    }
    FreeJunctionTree_bn(net);
    InvalidateNetBeliefs_bn(net);
    // Comes last because this notice ends by requesting an automatic update, which must not start
    // while the old junction tree and belief flags are still in place.
    NoteNodeChanged_bn(node, NOTE_KIND, 0);
    return node;
}
