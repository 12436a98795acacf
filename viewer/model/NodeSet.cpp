/*
 * Sets are scanned linearly over their first Count items. The union, difference and single-node
 * builders all append through AddNode, which looks for the number first, so they drop duplicates
 * and stop at a full set, whereas CopySet and FillAllNodes write the items directly.
 */
#include "viewer/model/NodeSet.h"

#include <algorithm>

bool IsMember(int v, const NodeSet& S) {
    return std::find(S.Items.begin(), S.Items.begin() + S.Count, v) != S.Items.begin() + S.Count;
}

void AddNode(int v, NodeSet& S) {
    if (IsMember(v, S) || S.Count >= kMaxNodes) return;
    S.Items[S.Count++] = v;
}

void RemoveNode(int v, NodeSet& S) {
    auto end = S.Items.begin() + S.Count;
    auto at = std::find(S.Items.begin(), end, v);
    if (at == end) return;
    // Closes the gap so that insertion order survives: taking 7 out of 4, 7, 9 leaves 4, 9 with
    // Count 2.
    std::copy(at + 1, end, at);
    S.Items[--S.Count] = 0;
}

void UnionSets(NodeSet& T, const NodeSet& A, const NodeSet& B) {
    for (int i = 0; i < A.Count; ++i)
        AddNode(A.Items[i], T);
    for (int i = 0; i < B.Count; ++i)
        AddNode(B.Items[i], T);
}

void DifferenceSets(NodeSet& T, const NodeSet& A, const NodeSet& B) {
    for (int i = 0; i < A.Count; ++i)
        if (!IsMember(A.Items[i], B)) AddNode(A.Items[i], T);
}

bool SetsIntersect(const NodeSet& A, const NodeSet& B) {
    for (int i = 0; i < A.Count; ++i)
        if (IsMember(A.Items[i], B)) return true;
    return false;
}

void CopySet(const NodeSet& source, NodeSet& destination) {
    std::copy(source.Items.begin(), source.Items.begin() + source.Count, destination.Items.begin());
    destination.Count = source.Count;
}

void ClearSet(NodeSet& S) {
    S = EmptySet;
}

void FillAllNodes(NodeSet& S, int n) {
    // Keeps the writes inside Items; a negative n gives the empty set.
    n = std::clamp(n, 0, kMaxNodes);
    for (int i = 1; i <= n; ++i)
        S.Items[i - 1] = i;
    S.Count = n;
}

NodeSet SingleNodeSet(int v) {
    NodeSet S;
    AddNode(v, S);
    return S;
}
