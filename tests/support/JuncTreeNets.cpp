/*
 * Gives nodes tables, utilities and findings, and runs the steps of building a junction tree one
 * by one. The CPT functions read the family from preds_self, so links must be complete before
 * them. The finding functions clear the old finding and write the record;
 * EnterRecordedFindingInClique then carries it to the working copy and the clique, which needs the
 * tree from MakeJunctionTree. The random builders draw from the caller's generator.
 */
#include "support/JuncTreeNets.h"

#include <cstring>
#include <string>

#include "Basic/Memory.h"
#include "Bn/inference/Clique.h"
#include "Bn/core/DConnect.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/evidence/Case.h"
#include "Bn/inference/JuncTree.h"
#include "Bn/inference/Propagate.h"
#include "NetModel/NodeQueries.h"
#include "support/GraphNets.h"

void GiveRandomCPT(bnode* node, std::mt19937& random) {
    // The lower bound keeps cells above zero, so no row sums to zero and no state is impossible.
    // Draws of 0.2 and 0.6 become 0.25 and 0.75.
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
    // Too few cells throw from at() instead of reading past the end; surplus cells are ignored.
    for (int i = 0; i < cpt.size; ++i) cpt.table[i] = cells.at(static_cast<size_t>(i));
    node->rel.probsokay = -1;
}

void GiveUtilities(bnode* node, const std::vector<float>& reals) {
    // The previous table is released first, so utilities can be given again to the same node.
    freemem_ut(node->rel.realfunctable);
    node->rel.realfunctable = newarray_ut<float>(reals.size());
    std::memcpy(node->rel.realfunctable, reals.data(), reals.size() * sizeof(float));
}

void SetStateFinding(bnode* node, int state) {
    // Clearing first keeps an old likelihood from staying beside the new state.
    ClearFinding(node);
    node->finding.state = state;
}

void SetLikelihoodFinding(bnode* node, const std::vector<float>& likelihood) {
    ClearFinding(node);
    // The node gets its own copy, so the caller's vector may go away afterwards.
    node->finding.likelihood = newarray_ut<float>(likelihood.size());
    std::memcpy(node->finding.likelihood, likelihood.data(), likelihood.size() * sizeof(float));
}

void SetNegativeFinding(bnode* node, int state) {
    // With 3 states, ruling out state 1 gives the likelihood (1, 0, 1).
    std::vector<float> likelihood(static_cast<size_t>(node->var.numstates), 1.0f);
    likelihood[static_cast<size_t>(state)] = 0;
    SetLikelihoodFinding(node, likelihood);
}

void ClearFinding(bnode* node) {
    node->finding.freelikelihood();
    node->finding.state = UNDEF_STATE;
    node->finding.value = UNDEF_DBL;
}

void EnterRecordedFindingInClique(bnode* node) {
    CopyValueRecord_bn(&node->calcval, node->finding, node->var.numstates);
    EnterFindingInClique_bn(node);
}

void MakeJunctionTree(bnet* net, const std::vector<bnode*>& order) {
    UncompileNet_bn(net);
    bndlist variables, utilities, elimination, ordered;
    for (int i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        // Utility nodes stay out of the elimination and the numbering; they are only passed on
        // when home cliques are assigned. Nodes of other kinds enter neither list.
        if (node->kind == UTILITY_NODE) utilities.add(node);
        if (node->kind == NATURE_NODE || node->kind == DECISION_NODE) variables.add(node);
    }
    if (order.empty())
        for (int i = variables.count - 1; i >= 0; --i) elimination.add(variables.items[i]);
    else
        for (bnode* node : order) elimination.add(node);
    UpdateHasDecisions_bn(net);
    // The order of these steps matters: fill-in adds links to the neighbour sets just built, and
    // the maximum cardinality search then numbers the filled-in graph, from which the cliques are
    // read.
    BuildNeighbourSets_bn(net->nodes, false);
    FillInElimOrder_bn(elimination);
    MaxCardinalitySearch_bn(variables, true);
    // Null entries give the list its full length first, so that each variable can be put straight
    // into the slot of its number. The numbers must therefore be 0 to count - 1 without repeats.
    for (int i = 0; i < variables.count; ++i) ordered.add(nullptr);
    for (int i = 0; i < variables.count; ++i) ordered.items[variables.items[i]->index67] = variables.items[i];
    cliquelist* cliques = BuildCliques_bn(ordered);
    if (HasDecisionNodes_bn(net)) SortCliques_bn(cliques);
    BuildJoinTree_bn(cliques);
    AssignHomeCliques_bn(variables, utilities, cliques);
    // The cliques are handed to the net here, so the cleanup below covers just the four working
    // lists, whose nodes belong to the net.
    SetNetCliques_bn(net, cliques);
    net->JuncStep = HAS_JUNC_TREE_JS;
    variables.freearray();
    utilities.freearray();
    elimination.freearray();
    ordered.freearray();
}

// A random DAG of `numnodes` nodes of 2 or 3 states, parents among earlier nodes.
void BuildRandomNet(GraphNet& graph, std::mt19937& random, int numnodes) {
    std::uniform_int_distribution<int> states(2, 3);
    std::uniform_real_distribution<double> chance(0, 1);
    std::vector<bnode*> nodes;
    for (int i = 0; i < numnodes; ++i) {
        bnode* node = graph.Node(("N" + std::to_string(i)).c_str(), NATURE_NODE, states(random));
        int numparents = 0;
        // Tries the nearest earlier nodes first and stops at three parents. Parents always come
        // from lower indices, so no cycle can arise.
        for (int j = i - 1; j >= 0 && numparents < 3; --j)
            if (chance(random) < 0.35) {
                graph.Link(nodes[static_cast<size_t>(j)], node);
                ++numparents;
            }
        nodes.push_back(node);
    }
    for (bnode* node : nodes) GiveRandomCPT(node, random);
}

// Random findings of each kind on about a third of the nodes; returns the nodes.
std::vector<bnode*> EnterRandomFindings(bnet* net, std::mt19937& random) {
    std::vector<bnode*> found;
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_real_distribution<float> weight(0.1f, 1.0f);
    for (int i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        const double kind = chance(random);
        const int n = node->var.numstates;
        const int state = std::uniform_int_distribution<int>(0, n - 1)(random);
        // One draw picks the kind: below 0.15 a state, up to 0.25 a state ruled out, up to 0.35 a
        // likelihood, else no finding. A draw of 0.3 gives a likelihood.
        if (kind < 0.15) {
            SetStateFinding(node, state);
        } else if (kind < 0.25) {
            SetNegativeFinding(node, state);
        } else if (kind < 0.35) {
            std::vector<float> likelihood(static_cast<size_t>(n));
            // Weights start at 0.1, so a likelihood finding rules out no state.
            for (float& l : likelihood) l = weight(random);
            SetLikelihoodFinding(node, likelihood);
        } else {
            continue;
        }
        found.push_back(node);
    }
    return found;
}
