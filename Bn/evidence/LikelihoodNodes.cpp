/*
 * Turns a likelihood vector into evidence held by an ordinary node. The vector is checked and
 * given a divisor before anything is built; a two-state child is then filled in while still
 * outside the net's node list, and added last. The parent's own finding is left as it is, so a
 * caller replacing that finding must clear it, as absorblikelihood does.
 */
#include "Bn/evidence/LikelihoodNodes.h"

#include <algorithm>
#include <cmath>

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeViews.h"
#include "Bn/evidence/FindingReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

namespace {
const char* const LIKELIHOOD_NODE_NAME = "likelihood_finding";
// Where the likelihood node goes from its parent's centre in the first view.
constexpr int32_t LIKELIHOOD_NODE_OFFSET = 60;

const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

// A likelihood refused as a likelihood finding is, under the node it was to be added for.
rept* refuselikelihood(rept* reason, const bnode* node) {
    return remessage_sy(reason, DIALOG_BOX, "can't add likelihood finding node for node '%s', because %s",
                        nameof(node), reason->text ? reason->text : "");
}

// The refusal of a likelihood vector no node can carry, or NULL; `scale` gets the divisor
// that brings its entries within 0..1.
rept* checklikelihood(const bnode* node, const float* v, double* scale) {
    const int32_t numstates = node->var.numstates;
    double largest = 0;
    for (int32_t i = 0; i < numstates; ++i) {
        // A NaN fails both comparisons, so only the isfinite test catches it.
        if (!std::isfinite(v[i]) || v[i] < 0 || v[i] >= INFINITY_FLT)
            return refuselikelihood(
                makeerror_sy(ERROR_SY(findingreport::NegativeLikelihood), static_cast<double>(v[i]), i), node);
        largest = std::max(largest, static_cast<double>(v[i]));
    }
    // With all zeros, state 0 of the new node would be impossible whatever the parent's state.
    if (largest == 0) return refuselikelihood(makeerror_sy(ERROR_SY(findingreport::AllZeroes)), node);
    *scale = largest > 1 ? largest : 1;
    return nullptr;
}
}  // namespace

rept* AddLikelihoodNode_bn(bnode* node, const float* v, bnode** out) {
    if (ASSERT_GIVES_UP_SY(node && v && node->innet && node->var.numstates > 0)) return intfailure_sy;
    double scale = 1;
    if (rept* refusal = checklikelihood(node, v, &scale)) return refusal;
    bnet* net = node->innet;

    bnode* added = NewBNode_bn(nullptr, UniqueNodeName_bn(LIKELIHOOD_NODE_NAME, net, 6));
    added->kind = NATURE_NODE;
    added->var.discrete = DISCRETE;
    added->var.numstates = 2;
    added->innet = net;
    added->preds_self.items[0] = node;
    added->preds_self.add(added);
    // Both lists share one array, parent first; the count of 1 keeps the node itself out of its
    // parents.
    added->preds.items = added->preds_self.items;
    added->preds.count = added->preds.capacity = 1;
    added->rel.SetRelationLists(&added->preds, &added->preds_self);

    Potential& probs = added->rel.probs;
    probs.SetPotNodes(added->preds_self);
    if (rept* fault = probs.MakeFullTable()) {
        DeleteBNode_bn(added);
        return fault;
    }
    for (int32_t i = 0; i < node->var.numstates; ++i) {
        // One divisor for all entries keeps their ratios, which carry the evidence: (2, 1, 0.5)
        // has scale 2 and gives rows (1, 0), (0.5, 0.5), (0.25, 0.75).
        const float p = static_cast<float>(v[i] / scale);
        probs.table[2 * i] = p;
        probs.table[2 * i + 1] = 1 - p;
    }
    added->rel.probscurrent = true;
    added->rel.probsokay = 1;
    // State 0 is the column holding p, so observing it weights parent state i by its scaled
    // likelihood.
    added->finding.state = 0;
    added->finding.value = added->var.HasReadableLevels() ? added->var.levels[0] : UNDEF_DBL;

    int32_t x = 0, y = 0;
    if (net->visnet && net->visnet->count > 0) {
        NodeCenterInView_vn(node, nullptr, &x, &y);
        x += LIKELIHOOD_NODE_OFFSET;
        y += LIKELIHOOD_NODE_OFFSET;
    }
    rept* fault = AddNodeToNet_bn(added, net, x, y, false);
    // A report milder than ERROR_SEV counts as success: the node is handed out and NULL returned.
    if (fault && fault->severity >= ERROR_SEV) return fault;
    if (out) *out = added;
    return nullptr;
}
