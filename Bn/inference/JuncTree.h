// Triangulation of a net's moral graph along an elimination order, maximal cliques, their
// join tree with one sepset per tree edge, home cliques, size sums and the junction-tree
// report. Every step works on the nodes' compile fields (fill lists, elimination
// positions, search numbers) and leaves each node's fill list holding its neighbours in
// the triangulated graph.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Bn/inference/Clique.h"
#include "NetModel/NodeList.h"

struct rept;

// Fills each node's fill list with its neighbours in the graph the order triangulates
// (starting from the moral graph's neighbour sets) and sets elimination positions.
void FillInElimOrder_bn(const bndlist& order);
// Numbers the nodes in index67 by maximum cardinality search over the fill lists (or the
// neighbour sets). NULL when done, `noaction_sy` for an empty list, -2297 without memory.
rept* MaxCardinalitySearch_bn(const bndlist& nodes, bool usefill);
// The maximal cliques of the triangulated graph, for a list ordered by index67; a new
// list of unlinked cliques, in increasing index67 of their defining nodes.
cliquelist* BuildCliques_bn(const bndlist& ordered);
// Orders the cliques of a net with decisions so that cliques eliminated later come first.
void SortCliques_bn(cliquelist* cliques);
// Renumbers `index` by position and links every clique but the first to an earlier one.
void BuildJoinTree_bn(cliquelist* cliques);
// Makes the cliques neighbours, joined by a new sepset over `separator`.
void LinkCliques(clique* cliq, clique* earlier, const bndlist& separator);
// Sets each node's home clique. Each decision node's parents become the members of its
// home clique eliminated after it, undoably, keeping the junction tree.
void AssignHomeCliques_bn(const bndlist& nodes, const bndlist& utilnodes, cliquelist* cliques);
// The clique of smallest table size holding all the nodes (the first among equals), or NULL.
clique* SmallestCliqueWith_bn(const bndlist& nodes, const cliquelist* cliques);
// Clique table sizes plus sepset table sizes; the sepset part also goes to `sepsetsum`.
double SumCliqueSizes_bn(const cliquelist* cliques, double* sepsetsum);
// The same over each clique's and sepset's uninstantiated members.
double SumFreeCliqueSizes_bn(const cliquelist* cliques);
// Writes the junction-tree report into `buffer` and returns its length; with no buffer,
// writes nothing and returns the room it needs (terminating NUL included).
size_t ReportJunctionTree_bn(const cliquelist* cliques, char* buffer);
