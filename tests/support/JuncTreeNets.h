// Nets with tables for tests of updating: random CPTs, findings of each kind, and a junction
// tree made from the net's own records (moral graph, an elimination order, cliques, join
// tree, home cliques) without the compile driver's checks.
#pragma once

#include <random>
#include <vector>

#include "NetModel/Net.h"
#include "NetModel/Node.h"

class GraphNet;

// Gives the node a CPT over its family with random rows (entries in [0.05, 1), normalised).
void GiveRandomCPT(bnode* node, std::mt19937& random);
// Gives the node a CPT over its family holding `cells` in table order.
void GiveCPT(bnode* node, const std::vector<float>& cells);
// Gives a utility node its real function table, one entry per parent configuration.
void GiveUtilities(bnode* node, const std::vector<float>& reals);

// Findings, entered into the node's record only (the working copy is the update's business).
void SetStateFinding(bnode* node, int state);
void SetLikelihoodFinding(bnode* node, const std::vector<float>& likelihood);
// The node is known not to be in `state`.
void SetNegativeFinding(bnode* node, int state);
void ClearFinding(bnode* node);
// Multiplies the node's finding into its home clique as the net model does for a new
// finding: the working copy takes the finding first.
void EnterRecordedFindingInClique(bnode* node);

// Builds the junction tree of the net along `order` (nature and decision nodes; empty: the
// net's order backwards) and sets level HAS_JUNC_TREE_JS.
void MakeJunctionTree(bnet* net, const std::vector<bnode*>& order = {});

// A random DAG of `numnodes` nodes of 2 or 3 states with parents among earlier nodes (at
// most 3 each) and random CPTs.
void BuildRandomNet(GraphNet& graph, std::mt19937& random, int numnodes);
// Random findings of each kind (state, negative, likelihood) on about a third of the nodes,
// in the records only; returns the nodes.
std::vector<bnode*> EnterRandomFindings(bnet* net, std::mt19937& random);
