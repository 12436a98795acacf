// Lowering the compile level and freeing the junction tree. Each lowering leaves the net
// with exactly what its new level promises: the tree from level 1, allocated clique tables
// from level 2; the joint-probability cache, read from propagated tables, goes with any fall.
#include "Bn/core/InferenceServices.h"

#include "Basic/Error.h"
#include "NetModel/EngineServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

namespace {

void noinference() { ASSERT_FAILED_SY("the inference has not registered its services"); }

// Without the inference no net is compiled: an automatic update has nothing to do.
rept* noautoupdate(bnet* net, bool) {
    if (net && net->JuncStep != NOT_COMPILED_JS) noinference();
    return noaction_sy;
}
rept* noupdate(bnet*, bool, bool, bool) {
    noinference();
    return intfailure_sy;
}
double noprobability(bnet*) {
    noinference();
    return -1.0;
}
const float* nobeliefs(bnode*) {
    noinference();
    return nullptr;
}
void nohomeclique(bnode* node) { ASSERT_SY(!node || !node->homecliq); }
rept* nocompile(bnet*, bool, bool, bool) {
    noinference();
    return intfailure_sy;
}
cliquelist* nocliques(const bnet*) { return nullptr; }
void nopots(cliquelist* cliques) { ASSERT_SY(!cliques); }
void nomeasurers(bnet*, int64_t) {}

const inferenceservices_bn noinferencetable = {
    .AutoUpdateBeliefs_bn = noautoupdate,
    .UpdateBeliefs_bn = noupdate,
    .FindingsProbability_bn = noprobability,
    .ComputeNodeBeliefs_bn = nobeliefs,
    .ComputeNodeExpectedUtils_bn = nobeliefs,
    .EnterFindingInClique_bn = nohomeclique,
    .CompileJunctionTree_bn = nocompile,
    .NetCliques_bn = nocliques,
    .FreeCliquePots_bn = nopots,
    .DetachSensitivitiesOf_bn = nomeasurers,
};

const inferenceservices_bn* current = &noinferencetable;

}  // namespace

const inferenceservices_bn& InferenceServices_bn() { return *current; }

void RegisterInferenceServices_bn(const inferenceservices_bn* table) {
    current = table ? table : &noinferencetable;
}

void FreeJunctionTree_bn(bnet* net) {
    // Home cliques would point into freed records. Only a tree's nodes have them, so a net
    // without one (every structure change of an uncompiled net comes here) walks nothing.
    if (net->cliques)
        for (int32_t i = 0; i < net->nodes.count; ++i) net->nodes.items[i]->homecliq = nullptr;
    EngineServices_bn().FreeCliques_bn(net->cliques);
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
    const inferenceservices_bn& inference = InferenceServices_bn();
    if (cliquelist* cliques = inference.NetCliques_bn(net)) inference.FreeCliquePots_bn(cliques);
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
