/*
 * Answers which nodes a set Z separates from X, and builds separating sets on top of that answer.
 * MarkAncestorsOfZ prepares the flags that tell whether a node where two arrows meet lets a trail
 * through. FindAllYs then spreads labels outward from X, level by level, with IsLegalPair judging
 * each step, and what it neither reaches nor finds in Z is the result. SeparatedFrom wraps both
 * steps for a single X, and MinimalSeparatingSet calls it repeatedly to test whether a member can
 * be dropped. The arc list passed in is working storage: its labels are rewritten by each search.
 */
#include "viewer/model/DSeparation.h"

#include "viewer/model/ViewerText.h"

// ---- Ancestor flags

namespace {

// True when Z holds v or a node below v inside S.
bool ReachesZ(const NodeArray& nodes, int v, const NodeSet& Z, const NodeSet& S) {
    // Breadth first down the child links, starting with v itself, so a v in Z answers true at
    // once. `queued` outlasts a node's stay in the queue; without it a node with several parents
    // could be expanded again.
    NodeSet queue = SingleNodeSet(v);
    std::array<bool, kMaxNodes + 1> queued{};
    queued[v] = true;
    while (queue.Count > 0) {
        int c = queue.item(1);
        if (IsMember(c, Z)) return true;
        RemoveNode(c, queue);
        const NodeRec& node = nodes[c];
        for (int f = 1; f <= node.ChildCount; ++f) {
            int child = node.child(f).Node;
            if (IsMember(child, S) && !queued[child]) {
                queued[child] = true;
                AddNode(child, queue);
            }
        }
    }
    return false;
}

} // namespace

void MarkAncestorsOfZ(const NodeArray& nodes, AncestorFlags& flags, const NodeSet& Z,
                      const NodeSet& S) {
    // The flags stay as the caller made them, so they must come in zeroed.
    if (Z.Count == 0) return;
    for (int i = 1; i <= S.Count; ++i)
        flags[S.item(i)] = ReachesZ(nodes, S.item(i), Z, S);
}

// ---- The labelling search

namespace {

// End 1 is the head and any other value the tail, the coding that Dir and FromEnd use.
int EndOf(const ArcEntry& e, int end) {
    return end == 1 ? e.Head : e.Tail;
}

// The search runs over the two ways along each link of the list: way 2a - 2 goes from
// link a's tail to its head, way 2a - 1 from its head to its tail. Each way is labelled at
// most once, so a link followed one way can still be followed the other.
struct Ways {
    std::array<ArcEntry, 2 * kMaxArcs> way{};
    int count = 0;
};

// Records the step as travelled: Dir is the end arrived at and FromEnd the end left behind.
void Reach(ArcEntry& way, int level, bool towardHead, NodeSet& reached) {
    way.Label = level;
    way.Dir = towardHead ? 1 : 2;
    way.FromEnd = towardHead ? 2 : 1;
    AddNode(towardHead ? way.Head : way.Tail, reached);
}

// Starts level 1 on links touching X. A link with both ends in X is started from its head only;
// nothing is lost, since the tail's other links start here on their own.
void LabelFromX(Ways& ways, const NodeSet& X, NodeSet& reached) {
    for (int w = 0; w < ways.count; w += 2) {
        if (IsMember(ways.way[w].Head, X))
            Reach(ways.way[w + 1], 1, false, reached);
        else if (IsMember(ways.way[w].Tail, X))
            Reach(ways.way[w], 1, true, reached);
    }
}

// One round: every way labelled `level` is followed by each unlabelled way leaving the
// node it reached, when the pair is legal. True when a way was labelled.
bool LabelRound(Ways& ways, int level, const AncestorFlags& flags, const NodeSet& Z,
                NodeSet& reached) {
    bool labelled = false;
    for (int i = 0; i < ways.count; ++i) {
        const ArcEntry& from = ways.way[i];
        // Ways labelled during this round carry level + 1, so they wait for the next round
        // whatever their place in the array.
        if (from.Label != level) continue;
        int v = EndOf(from, from.Dir);
        for (int j = 0; j < ways.count; ++j) {
            ArcEntry& next = ways.way[j];
            bool towardHead = j % 2 == 0;
            // Even ways leave from the tail and odd ones from the head, so this keeps just the
            // unlabelled ways that start at v.
            if (next.Label != 0 || (towardHead ? next.Tail : next.Head) != v) continue;
            // Standing at v: the arrowhead of a way toward the head is away from v.
            next.Dir = towardHead ? 2 : 1;
            next.FromEnd = towardHead ? 1 : 2;
            // For this test Dir names next's end at v and FromEnd its far end, the reverse of
            // travel; Reach then turns them round. On A -> B <- C, coming from A, both Dirs are 1
            // at B, so the step to C needs B's flag.
            if (!IsLegalPair(from, next, flags, Z)) continue;
            Reach(next, level + 1, towardHead, reached);
            labelled = true;
        }
    }
    return labelled;
}

// Leaves on each link of the list the state of its earlier-labelled way.
void KeepEarlierWays(const Ways& ways, ArcList& list) {
    for (int a = 1; a <= list.Count; ++a) {
        const ArcEntry& toHead = ways.way[2 * a - 2];
        const ArcEntry& toTail = ways.way[2 * a - 1];
        // A tie goes to the way toward the head. Labels 3 toward the head and 2 toward the tail
        // keep the second.
        bool headFirst = toTail.Label == 0 || (toHead.Label != 0 && toHead.Label <= toTail.Label);
        const ArcEntry& kept = headFirst ? toHead : toTail;
        ArcEntry& entry = list.entry(a);
        entry.Label = kept.Label;
        // An unlabelled way may still hold the ends set for a refused test, so they are cleared
        // here.
        entry.Dir = kept.Label ? kept.Dir : 0;
        entry.FromEnd = kept.Label ? kept.FromEnd : 0;
    }
}

} // namespace

// Going straight back to the node just left is refused. Where both arrowheads meet at v, the trail
// passes only if v or a descendant is in Z; at any other v it passes only if v is outside Z.
bool IsLegalPair(const ArcEntry& e1, const ArcEntry& e2, const AncestorFlags& flags,
                 const NodeSet& Z) {
    int u = EndOf(e1, e1.FromEnd);
    int w = EndOf(e2, e2.FromEnd);
    int v = EndOf(e1, e1.Dir);
    if (u == w) return false;
    if (e1.Dir == 1 && e2.Dir == 1) return flags[v];
    return !IsMember(v, Z);
}

void FindAllYs(const NodeSet& X, NodeSet& Y, const NodeSet& Z, const NodeSet& S, ArcList& list,
               const AncestorFlags& flags) {
    Ways ways;
    for (int a = 1; a <= list.Count; ++a) {
        ArcEntry& entry = list.entry(a);
        entry.Label = entry.Dir = entry.FromEnd = 0;
        ways.way[ways.count++] = ArcEntry{entry.Head, entry.Tail, 0, 0, 0};
        ways.way[ways.count++] = ArcEntry{entry.Head, entry.Tail, 0, 0, 0};
    }
    NodeSet reached;
    CopySet(X, reached);
    LabelFromX(ways, X, reached);
    // Ends with the first round that labels nothing, which must come because a way is labelled at
    // most once. On A -> B -> C from A, level 2 reaches C; with B in Z that step is refused and C
    // ends up in Y.
    for (int level = 1; LabelRound(ways, level, flags, Z, reached); ++level) {
    }
    KeepEarlierWays(ways, list);
    NodeSet blocked;
    UnionSets(blocked, reached, Z);
    DifferenceSets(Y, S, blocked);
}

// The flags are made afresh for each Z, while the same list can serve call after call because
// FindAllYs clears its labels.
NodeSet SeparatedFrom(const NodeArray& nodes, int X, const NodeSet& Z, const NodeSet& S,
                      ArcList& list) {
    AncestorFlags flags{};
    MarkAncestorsOfZ(nodes, flags, Z, S);
    NodeSet result;
    FindAllYs(SingleNodeSet(X), result, Z, S, list, flags);
    return result;
}

// ---- Separating sets

namespace {

NodeSet ParentsOf(const NodeRec& node) {
    NodeSet parents;
    for (int d = 1; d <= node.ParentCount; ++d)
        AddNode(node.parent(d).Node, parents);
    return parents;
}

NodeSet AncestorsOf(const NodeArray& nodes, int v) {
    NodeSet ancestors;
    AncestralSet(nodes, SingleNodeSet(v), EmptySet, ancestors);
    // AncestralSet includes the node it starts from, which must not count as its own ancestor.
    RemoveNode(v, ancestors);
    return ancestors;
}

} // namespace

bool AreAdjacent(const NodeArray& nodes, int X, int Y) {
    return IsParentOf(X, nodes[Y]) || IsChildOf(X, nodes[Y]);
}

// Expects X and Y not to be linked. If one is an ancestor of the other, the parents of the lower
// node are taken: X -> M -> Y gives {M}. If neither is but they share ancestors, either node's
// parents would do, and the node with fewer ancestors is chosen, X on a tie.
void SimpleSeparatingSet(const NodeArray& nodes, NodeSet& out, int X, int Y) {
    NodeSet AX = AncestorsOf(nodes, X);
    NodeSet AY = AncestorsOf(nodes, Y);
    NodeSet PX = ParentsOf(nodes[X]);
    NodeSet PY = ParentsOf(nodes[Y]);
    if (IsMember(X, AY))
        out = PY;
    else if (IsMember(Y, AX))
        out = PX;
    else if (!SetsIntersect(AX, AY))
        out = EmptySet;
    else if (AY.Count < AX.Count)
        out = PY;
    else
        out = PX;
}

void ParentsOfPair(const NodeArray& nodes, NodeSet& Q, int X, int Y) {
    UnionSets(Q, ParentsOf(nodes[X]), ParentsOf(nodes[Y]));
    RemoveNode(X, Q);
    RemoveNode(Y, Q);
}

bool MinimalSeparatingSet(const NodeArray& nodes, int X, int Y, NodeSet& R) {
    if (AreAdjacent(nodes, X, Y)) return false;
    NodeSet An;
    AncestralSet(nodes, SingleNodeSet(X), SingleNodeSet(Y), An);
    ArcList L;
    BuildArcList(nodes, L, An);
    NodeSet T;
    SimpleSeparatingSet(nodes, T, X, Y);
    R = T;
    // Walks T because R changes on the way. Each member is taken out and put back if Y is then no
    // longer separated. One pass is enough: within the fixed An, a node needed now stays needed
    // when R shrinks further.
    for (int i = 1; i <= T.Count; ++i) {
        int t = T.item(i);
        RemoveNode(t, R);
        if (!IsMember(Y, SeparatedFrom(nodes, X, R, An, L))) AddNode(t, R); // t is needed
    }
    return true;
}

void IsolatingSet(const NodeArray& nodes, int x, NodeSet& R) {
    const NodeRec& node = nodes[x];
    UnionSets(R, ParentsOf(node), EmptySet);
    for (int f = 1; f <= node.ChildCount; ++f)
        AddNode(node.child(f).Node, R);
    for (int f = 1; f <= node.ChildCount; ++f)
        UnionSets(R, ParentsOf(nodes[node.child(f).Node]), EmptySet);
    // x comes in as a parent of its own children. With parent P, child C and C's other parent Q,
    // the result is {P, C, Q}.
    RemoveNode(x, R);
}

int NodeByLabel(ViewerState& state, const NetWindow& window, const std::string& text) {
    const NodeArray& nodes = NetOf(state, window).Nodes;
    std::string label = TrimBlanks(text);
    for (int i = 1; i <= window.NumOfNodes && i <= kMaxNodes; ++i)
        if (nodes[i].Label == label) return i;
    return 0;
}
