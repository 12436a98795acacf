// The graph questions the d-separation searches ask of a net's records: adjacency, the
// ancestral set of two sets and the arc list of the links inside a set. Every upward
// search keeps visited marks, so it ends on a file whose parents form a cycle.
#pragma once

#include <array>

#include "viewer/model/NetRecords.h"
#include "viewer/model/NodeSet.h"

// One link in an arc list, with the labelling search's state on it.
struct ArcEntry {
    int Head = 0;    // the child node of the link
    int Tail = 0;    // the parent node of the link
    int Dir = 0;     // 0 unset; 1 the arrowhead is at the node of interest, 2 the tail is
    int FromEnd = 0; // 0 unset; the end the search came from: 1 Head, 2 Tail
    int Label = 0;   // 0 unlabelled; k reached in round k
};

struct ArcList {
    std::array<ArcEntry, kMaxArcs + 1> Entries{}; // entries 1 .. Count
    int Count = 0;

    ArcEntry& entry(int i) { return Entries[i]; }
    const ArcEntry& entry(int i) const { return Entries[i]; }
};

bool IsChildOf(int v, const NodeRec& R);
bool IsParentOf(int v, const NodeRec& R);
// R = the ancestors of the items of A and then of B, breadth first, parents in their line's
// order, each listed where first found; then the items of A and B not already in R.
void AncestralSet(const NodeArray& nodes, const NodeSet& A, const NodeSet& B, NodeSet& R);
// Lists every link whose parent and child are both in S, parent by parent in S's order;
// never past kMaxArcs entries. The search fields of the entries are left as they were.
void BuildArcList(const NodeArray& nodes, ArcList& list, const NodeSet& S);
