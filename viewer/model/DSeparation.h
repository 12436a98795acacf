// D-separation on a net's records: the ancestor flags of the known nodes, the labelling
// search over an arc list that finds every node d-separated from X by Z, and the separating
// sets of a pair of nodes (simple, parents of the pair, minimal, isolating). The search
// follows each link at most once in each direction, so every active trail is found.
#pragma once

#include <array>
#include <string>

#include "viewer/model/NetGraph.h"
#include "viewer/model/NetRecords.h"
#include "viewer/model/NodeSet.h"
#include "viewer/model/ViewerState.h"

// Indexed by node number: true for a node in Z or with a descendant in Z.
using AncestorFlags = std::array<bool, kMaxNodes + 1>;

// For each node of S: true when it is in Z or a descendant of it within S is; nothing is
// written when Z is empty.
void MarkAncestorsOfZ(const NodeArray& nodes, AncestorFlags& flags, const NodeSet& Z,
                      const NodeSet& S);
// True when the search, standing on the node e1 reached, may go on along e2.
bool IsLegalPair(const ArcEntry& e1, const ArcEntry& e2, const AncestorFlags& flags,
                 const NodeSet& Z);
// Adds to Y, in S's order, every node of S that is neither in Z nor reached from X by an
// active trail over the links of `list` (X counts as reached).
void FindAllYs(const NodeSet& X, NodeSet& Y, const NodeSet& Z, const NodeSet& S, ArcList& list,
               const AncestorFlags& flags);

// A separating set of non-adjacent X and Y made of the parents of one of them (empty when
// they have no common ancestor and neither is an ancestor of the other).
void SimpleSeparatingSet(const NodeArray& nodes, NodeSet& out, int X, int Y);
// Adds the parents of X and then of Y to Q, then removes X and Y from Q.
void ParentsOfPair(const NodeArray& nodes, NodeSet& Q, int X, int Y);
// False when X and Y are adjacent (R untouched); else true with R a separating set from
// which no single member can be dropped.
bool MinimalSeparatingSet(const NodeArray& nodes, int X, int Y, NodeSet& R);
// Adds the parents of x, its children and the other parents of its children to R, then
// removes x: the set that isolates x from the rest of the net.
void IsolatingSet(const NodeArray& nodes, int x, NodeSet& R);
// The first of nodes 1 .. NumOfNodes whose label equals the text with its blanks trimmed;
// 0 when none.
int NodeByLabel(ViewerState& state, const NetWindow& window, const std::string& text);
// True when X and Y are linked either way.
bool AreAdjacent(const NodeArray& nodes, int X, int Y);
// The nodes of S d-separated from X by Z over the links inside S.
NodeSet SeparatedFrom(const NodeArray& nodes, int X, const NodeSet& Z, const NodeSet& S,
                      ArcList& list);
