// Lowering the compile level and freeing the junction tree; stand-ins of the belief
// updating until its module lands (no clique table is ever built, so no update succeeds).

#include "Bn/InferenceServices.h"

#include "Basic/Error.h"
#include "Bn/Net.h"
#include "Bn/Node.h"
#include "Bn/NetFileServices.h"
#include "Bn/ProbUtils.h"
#include "Tarvek/Environ.h"

namespace {
const char* const SOURCE = "Bn/InferenceServices";
}  // namespace

// No net is ever compiled, so there is never anything to update.
rept* AutoUpdateBeliefs_bn(bnet* net, bool) {
    if (!net || !net->autoupdate) return nullptr;
    if (net->env && net->env->isappl) return nullptr;
    return noaction_sy;
}

rept* UpdateBeliefs_bn(bnet* net, bool, bool, bool complain) {
    if (!complain) return genfailure_sy;
    return showerror_sy(-2077, "can't update beliefs because network '%s' hasn't been recently compiled",
                        net && net->name ? net->name : "");
}

namespace {
const char* nodename(const bnode* node) { return node->var.name ? node->var.name : ""; }

const char* kindword(const bnode* node) {
    bool known = node->kind >= 0 && node->kind < NUM_NODE_KIND_WORDS_bn;
    return known ? NodeKindWords_bn[node->kind] : "UNKNOWN_KIND";
}

// Without a junction tree the update always fails, so callers read zeros.
const float* zerobeliefs(bnode* node) {
    UpdateBeliefs_bn(node->innet, true, false, true);
    return zerofloats_bn(node->var.numstates);
}
}  // namespace

const float* ComputeNodeBeliefs_bn(bnode* node) {
    if (node->kind != NATURE_NODE) {
        showerror_sy(-2364, "'%s' is a %s node, but can only get beliefs of a NATURE node",
                     nodename(node), kindword(node));
        return nullptr;
    }
    return zerobeliefs(node);
}

const float* ComputeNodeExpectedUtils_bn(bnode* node) {
    if (node->kind != DECISION_NODE) {
        showerror_sy(-2365, "'%s' is a %s node, but can only get expected utilities of a DECISION node",
                     nodename(node), kindword(node));
        return nullptr;
    }
    return zerobeliefs(node);
}

void FreeJunctionTree_bn(bnet* net) {
    // Home cliques would point into freed records.
    for (int32_t i = 0; i < net->nodes.count; ++i) net->nodes.items[i]->homecliq = nullptr;
    FreeCliques_bn(net->cliques);
    net->cliques = nullptr;
    net->JuncStep = NOT_COMPILED_JS;
}

void UncompileNet_bn(bnet* net) {
    if (net) FreeJunctionTree_bn(net);
}

void FreeCliqueTables_bn(bnet* net) {
    if (!net || net->JuncStep <= HAS_JUNC_TREE_JS) return;
    net->JuncStep = HAS_JUNC_TREE_JS;
}

void InvalidateCliqueTables_bn(bnet* net) {
    if (net && net->JuncStep > TABLES_ALLOC_JS) net->JuncStep = TABLES_ALLOC_JS;
}

void InvalidatePropagation_bn(bnet* net) {
    if (net && net->JuncStep > FINDINGS_ENTERED_JS) net->JuncStep = FINDINGS_ENTERED_JS;
}

void EnterFindingInClique_bn(bnode*) { assertfail_sy("bnd->homecliq", SOURCE, __LINE__); }

void ApplyReverseLinkUndo_bn(undorec* step) { ASSERT_SY(!step, SOURCE); }
void FreeReverseLinkUndo_bn(undorec* step) { ASSERT_SY(!step, SOURCE); }
