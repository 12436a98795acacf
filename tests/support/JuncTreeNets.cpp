#include "support/JuncTreeNets.h"

#include <cstring>

#include "Basic/Memory.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/DConnect.h"
#include "Bn/inference/InferenceServices.h"
#include "Bn/inference/JuncTree.h"
#include "Bn/model/NodeQueries.h"

void GiveRandomCPT(bnode* node, std::mt19937& random) {
    std::uniform_real_distribution<float> cell(0.05f, 1.0f);
    Potential& cpt = node->rel.probs;
    cpt.SetPotNodes(node->preds_self);
    cpt.AllocPotTable();
    const int n = node->var.numstates;
    for (int row = 0; row < cpt.size; row += n) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += cpt.table[row + i] = cell(random);
        for (int i = 0; i < n; ++i) cpt.table[row + i] = static_cast<float>(cpt.table[row + i] / sum);
    }
    node->rel.probsokay = -1;
}

void GiveCPT(bnode* node, const std::vector<float>& cells) {
    Potential& cpt = node->rel.probs;
    cpt.SetPotNodes(node->preds_self);
    cpt.AllocPotTable();
    for (int i = 0; i < cpt.size; ++i) cpt.table[i] = cells.at(static_cast<size_t>(i));
    node->rel.probsokay = -1;
}

void GiveUtilities(bnode* node, const std::vector<float>& reals) {
    freemem_ut(node->rel.realfunctable);
    node->rel.realfunctable = newarray_ut<float>(reals.size());
    std::memcpy(node->rel.realfunctable, reals.data(), reals.size() * sizeof(float));
}

void SetStateFinding(bnode* node, int state) {
    ClearFinding(node);
    node->finding.state = state;
}

void SetLikelihoodFinding(bnode* node, const std::vector<float>& likelihood) {
    ClearFinding(node);
    node->finding.likelihood = newarray_ut<float>(likelihood.size());
    std::memcpy(node->finding.likelihood, likelihood.data(), likelihood.size() * sizeof(float));
}

void SetNegativeFinding(bnode* node, int state) {
    std::vector<float> likelihood(static_cast<size_t>(node->var.numstates), 1.0f);
    likelihood[static_cast<size_t>(state)] = 0;
    SetLikelihoodFinding(node, likelihood);
}

void ClearFinding(bnode* node) {
    node->finding.freelikelihood();
    node->finding.state = UNDEF_STATE;
    node->finding.value = UNDEF_DBL;
}

void MakeJunctionTree(bnet* net, const std::vector<bnode*>& order) {
    UncompileNet_bn(net);
    bndlist variables, utilities, elimination, ordered;
    for (int i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        if (node->kind == UTILITY_NODE) utilities.add(node);
        if (node->kind == NATURE_NODE || node->kind == DECISION_NODE) variables.add(node);
    }
    if (order.empty())
        for (int i = variables.count - 1; i >= 0; --i) elimination.add(variables.items[i]);
    else
        for (bnode* node : order) elimination.add(node);
    UpdateHasDecisions_bn(net);
    BuildNeighbourSets_bn(net->nodes, false);
    FillInElimOrder_bn(elimination);
    MaxCardinalitySearch_bn(variables, true);
    for (int i = 0; i < variables.count; ++i) ordered.add(nullptr);
    for (int i = 0; i < variables.count; ++i) ordered.items[variables.items[i]->index67] = variables.items[i];
    cliquelist* cliques = BuildCliques_bn(ordered);
    if (HasDecisionNodes_bn(net)) SortCliques_bn(cliques);
    BuildJoinTree_bn(cliques);
    AssignHomeCliques_bn(variables, utilities, cliques);
    SetNetCliques_bn(net, cliques);
    net->JuncStep = HAS_JUNC_TREE_JS;
    variables.freearray();
    utilities.freearray();
    elimination.freearray();
    ordered.freearray();
}
