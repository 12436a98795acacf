/*
 * Answers questions about the links between node records: who is whose parent or child, which
 * nodes lie above a given set, and which links run inside a set. AncestralSet and BuildArcList
 * both empty their output first, and the set from the one can be handed to the other to confine a
 * search to those nodes.
 */
#include "viewer/model/NetGraph.h"

namespace {

// Indexes the raw array from 0, whereas parent() and child() count from 1.
bool HasLinkTo(int v, const std::array<LinkRef, kMaxLinks>& links, int count) {
    for (int i = 0; i < count; ++i)
        if (links[i].Node == v) return true;
    return false;
}

// Adds to R the ancestors of v, breadth first from v.
void AddAncestors(const NodeArray& nodes, int v, NodeSet& R) {
    NodeSet queue = SingleNodeSet(v);
    std::array<bool, kMaxNodes + 1> queued{};
    queued[v] = true;
    while (queue.Count > 0) {
        int c = queue.item(1);
        RemoveNode(c, queue);
        const NodeRec& node = nodes[c];
        for (int d = 1; d <= node.ParentCount; ++d) {
            int p = node.parent(d).Node;
            if (!queued[p]) {
                queued[p] = true;
                AddNode(p, queue);
            }
            // Outside the test above, so a parent already queued still gets into R.
            AddNode(p, R);
        }
    }
}

} // namespace

bool IsChildOf(int v, const NodeRec& R) {
    return HasLinkTo(v, R.Children, R.ChildCount);
}
bool IsParentOf(int v, const NodeRec& R) {
    return HasLinkTo(v, R.Parents, R.ParentCount);
}

void AncestralSet(const NodeArray& nodes, const NodeSet& A, const NodeSet& B, NodeSet& R) {
    R.Count = 0;
    NodeSet T;
    UnionSets(T, A, B);
    for (int i = 1; i <= T.Count; ++i)
        AddAncestors(nodes, T.item(i), R);
    // Adds the starting nodes themselves, which the walk upward doesn't supply.
    UnionSets(R, A, B);
}

void BuildArcList(const NodeArray& nodes, ArcList& list, const NodeSet& S) {
    list.Count = 0;
    for (int i = 1; i <= S.Count; ++i) {
        const NodeRec& v = nodes[S.item(i)];
        for (int f = 1; f <= v.ChildCount; ++f) {
            int c = v.child(f).Node;
            // A link needs both ends in S. Once kMaxArcs entries are in, further links are left
            // out, which keeps the index within the list.
            if (!IsMember(c, S) || list.Count == kMaxArcs) continue;
            ArcEntry& entry = list.entry(++list.Count);
            entry.Tail = S.item(i);
            entry.Head = c;
        }
    }
}
