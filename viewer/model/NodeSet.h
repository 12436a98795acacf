// The viewer's one set type: up to 50 node numbers (or window slots, or positions) in
// insertion order. Built with AddNode a set never holds a number twice; items past Count
// carry no meaning. Sets are plain values filled in place; nothing allocates.
#pragma once

#include <array>

constexpr int kMaxNodes = 50; // nodes of a net, and so the room of a set

struct NodeSet {
    std::array<int, kMaxNodes> Items{}; // Items[0] is the first item
    int Count = 0;

    int item(int position) const { return Items[position - 1]; } // 1-based, as the callers count
};

inline constexpr NodeSet EmptySet{};

bool IsMember(int v, const NodeSet& S);
// Appends v unless it is a member; a full set takes nothing more.
void AddNode(int v, NodeSet& S);
// Removes v's first occurrence, moving the later items one place to the front.
void RemoveNode(int v, NodeSet& S);
// AddNode into T of every item of A, then of B; T is not cleared first.
void UnionSets(NodeSet& T, const NodeSet& A, const NodeSet& B);
// AddNode into T of every item of A that is not in B, in A's order; T is not cleared first.
void DifferenceSets(NodeSet& T, const NodeSet& A, const NodeSet& B);
bool SetsIntersect(const NodeSet& A, const NodeSet& B);
// Copies the source's items and count; later positions of the destination keep theirs.
void CopySet(const NodeSet& source, NodeSet& destination);
void ClearSet(NodeSet& S);
// S = 1 .. n.
void FillAllNodes(NodeSet& S, int n);
// The set holding only v.
NodeSet SingleNodeSet(int v);
