// Relation sets over the nodes of a net: each node's neighbours in the moral graph (as the
// compile needs them), and the nodes d-connected to a set of nodes under the findings
// entered (the Bayes-ball search). Both stamp the nodes with fresh visit labels.
#pragma once

#include "NetModel/NodeList.h"

// Rebuilds the neighbour set of every node of the list: its neighbours in the moral graph
// leaving out constant nodes, the parents of decision and utility nodes, decision
// children and, with `unobservedonly`, nodes with a state finding. Each set is trimmed to
// its count when more than 2 entries stand empty.
void BuildNeighbourSets_bn(const bndlist& nodes, bool unobservedonly);

// `out` becomes the nodes d-connected to the start nodes under the current findings, in
// the order the search reaches them (start nodes included). With `fromparent` the start
// nodes count as reached from a parent; without `listobserved` observed nodes are left out.
void FindDConnected_bn(const bndlist& start, bndlist* out, bool fromparent, bool listobserved);
// The same, except that the start nodes are listed first, in order, and each passes the
// ball in both directions whatever its finding.
void FindDConnectedBoth_bn(const bndlist& start, bndlist* out, bool fromparent, bool listobserved);
