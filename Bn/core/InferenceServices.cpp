// Lowering the compile level and freeing the junction tree. Each lowering leaves the net
// with exactly what its new level promises: the tree from level 1, allocated clique tables
// from level 2; the joint-probability cache, read from propagated tables, goes with any fall.
#include "Bn/core/InferenceServices.h"

#include "Basic/Error.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/CliqueTables.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

void FreeJunctionTree_bn(bnet* net) {
    // Home cliques would point into freed records. Only a tree's nodes have them, so a net
    // without one (every structure change of an uncompiled net comes here) walks nothing.
    if (net->cliques)
        for (int32_t i = 0; i < net->nodes.count; ++i) net->nodes.items[i]->homecliq = nullptr;
    FreeCliques_bn(net->cliques);
    net->cliques = nullptr;
    net->JuncStep = NOT_COMPILED_JS;
    DropJointProbCache_bn(net);
}

void DropJointProbCache_bn(bnet* net) {
    if (net) net->jointprobs.FreePotTable();
}

void UncompileNet_bn(bnet* net) {
    if (net) FreeJunctionTree_bn(net);
}

void FreeCliqueTables_bn(bnet* net) {
    if (!net || net->JuncStep <= HAS_JUNC_TREE_JS) return;
    if (cliquelist* cliques = NetCliques_bn(net)) FreeCliquePots_bn(cliques);
    net->JuncStep = HAS_JUNC_TREE_JS;
    DropJointProbCache_bn(net);
}

void InvalidateCliqueTables_bn(bnet* net) {
    if (!net || net->JuncStep <= TABLES_ALLOC_JS) return;
    net->JuncStep = TABLES_ALLOC_JS;
    DropJointProbCache_bn(net);
}

void InvalidatePropagation_bn(bnet* net) {
    if (!net || net->JuncStep <= FINDINGS_ENTERED_JS) return;
    net->JuncStep = FINDINGS_ENTERED_JS;
    DropJointProbCache_bn(net);
}
