// What a visual node asks of the net model: its parents, children and links, through the
// net's directed links in a net view and through the compile's undirected graphs in a graph
// view, where each edge is drawn once from its earlier end to its later one.

#include "ViewModel/VNAccess.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewScreen.h"

namespace {

// A node without a view counts as not being in a graph view, so callers fall through to the net's
// directed links.
bool graphview(const vnode* vnd) { return vnd->net && vnd->net->graphkind != NET_GRAPH; }

// The node's neighbours in the view's graph; none when the set was not built.
const bndlist* neighbourset(const vnode* vnd) {
    // Every graph kind other than the Markov one reads the elimination neighbours. The node needs
    // both its view and its `real` node here.
    const bndlist& set = vnd->net->graphkind == MARKOV_GRAPH ? vnd->real->neighbors : vnd->real->elimneighbors;
    // A negative count marks a set that was not built; zero is a built set without neighbours,
    // which is returned as such.
    return set.count < 0 ? nullptr : &set;
}

// The comparison is strict, so equal positions give false. Both scans below drop equal positions
// themselves, or such a neighbour would pass for a successor.
bool earlier(const bnode* neighbour, const bnode* node) { return neighbour->elimposn < node->elimposn; }

// Counts the neighbours on one side of the node. For a node at position 4 with neighbours at 5, 2,
// 9 and 1, `before` gives 2 (those at 2 and 1), and without it also 2 (5 and 9).
int32_t countneighbours(const vnode* vnd, bool before) {
    const bndlist* set = neighbourset(vnd);
    int32_t count = 0;
    for (int32_t j = 0; set && j < set->count; ++j)
        if (set->items[j] && set->items[j] != vnd->real && earlier(set->items[j], vnd->real) == before &&
            set->items[j]->elimposn != vnd->real->elimposn)
            ++count;
    return count;
}

// Finds the neighbour with index i on one side, in the set's order and not by position: with
// neighbours at 5, 2, 9 and 1 around a node at 4, predecessor 0 is the one at 2 and predecessor 1
// the one at 1. Its tests must stay the same as those of countneighbours, or indexes below the
// count could find nothing. A negative or too large i gives null.
const bnode* nthneighbour(const vnode* vnd, int32_t i, bool before) {
    const bndlist* set = neighbourset(vnd);
    int32_t count = 0;
    for (int32_t j = 0; set && j < set->count; ++j) {
        const bnode* other = set->items[j];
        if (!other || other == vnd->real || other->elimposn == vnd->real->elimposn) continue;
        if (earlier(other, vnd->real) != before) continue;
        // Only neighbours that passed the tests advance the count, so i skips the ones left out.
        if (count++ == i) return other;
    }
    return nullptr;
}

}  // namespace

// ---- Graph views ----

int32_t GraphNumPreds_vn(const vnode* vnd) { return countneighbours(vnd, true); }
int32_t GraphNumSuccs_vn(const vnode* vnd) { return countneighbours(vnd, false); }

vnode* GraphPred_vn(const vnode* vnd, int32_t i) {
    const bnode* other = nthneighbour(vnd, i, true);
    return other ? VNodeInView_vn(other, vnd->net) : nullptr;
}

vnode* GraphSucc_vn(const vnode* vnd, int32_t i) {
    const bnode* other = nthneighbour(vnd, i, false);
    return other ? VNodeInView_vn(other, vnd->net) : nullptr;
}

// On entry `*count` is the room in the buffer, on return the number of indexes written. The search
// stops at the first match, so it writes at most one.
int32_t* GraphPredIndexesOf_vn(const vnode* vnd, const vnode* other, int32_t* buffer, int32_t* count) {
    if (*count < 1) {
        ASSERT_FAILED_SY("*numv >= 1");
        *count = 0;
        return buffer;
    }
    // Each step below scans the neighbour set again, so the cost grows with the square of its
    // size.
    const int32_t num = GraphNumPreds_vn(vnd);
    for (int32_t k = 0; k < num; ++k)
        if (GraphPred_vn(vnd, k) == other) {
            buffer[0] = k;
            *count = 1;
            return buffer;
        }
    *count = 0;
    return buffer;
}

bool GraphIsDisconn_vn(const vnode* vnd, int32_t i) {
    const bnode* other = nthneighbour(vnd, i, true);
    return other && other->IsStub();
}

// ---- Visual nodes ----

int32_t vnode::NumPreds() const {
    // This test comes first because the graph functions read `real` without checking it.
    if (!real) return 0;
    return graphview(this) ? GraphNumPreds_vn(this) : real->preds.count;
}

int32_t vnode::NumSuccs() const {
    if (!real) return 0;
    return graphview(this) ? GraphNumSuccs_vn(this) : real->succs.count;
}

vnode* vnode::Pred(int32_t i) const {
    if (graphview(this)) return GraphPred_vn(this, i);
    if (!real || i < 0 || i >= real->preds.count) return nullptr;
    const bnode* pred = real->preds.items[i];
    // A stub is accepted as well as a node, since a disconnected link keeps its place among the
    // parents with a stub at its end.
    if (!pred || (TYPEOF(pred) != BNODE_TYPE && TYPEOF(pred) != STUB_TYPE)) {
        ASSERT_FAILED_SY("TYPEOF(pred)==BNODE_TYPE || TYPEOF(pred)==STUB_TYPE");
        return nullptr;
    }
    return VNodeInView_vn(pred, net);
}

vnode* vnode::Succ(int32_t i) const {
    if (graphview(this)) return GraphSucc_vn(this, i);
    if (!real || i < 0 || i >= real->succs.count) return nullptr;
    return VNodeInView_vn(real->succs.items[i], net);
}

int32_t* vnode::PredIndexesOf(const vnode* other, int32_t* buffer, int32_t* count) const {
    if (graphview(this)) return GraphPredIndexesOf_vn(this, other, buffer, count);
    // The count is zeroed before leaving, so a caller never takes the buffer's room for a number
    // of matches.
    if (!real || !other || !other->real) {
        *count = 0;
        return buffer;
    }
    return ParentIndexesOf_bn(real, other->real, buffer, count);
}

bool vnode::IsDisconn(int32_t i) const {
    if (graphview(this)) return GraphIsDisconn_vn(this, i);
    if (!real || i < 0 || i >= real->preds.count) return false;
    const bnode* pred = real->preds.items[i];
    return pred && TYPEOF(pred) == STUB_TYPE;
}

const char* vnode::LinkName(int32_t i) const {
    // Edges of a graph view have no input names, and a node may have no `inputs` array at all;
    // both give null, as does an index out of range.
    if (graphview(this) || !real || !real->rel.inputs || i < 0 || i >= real->preds.count) return nullptr;
    return real->rel.inputs[i];
}

// 1 stands for a link directed from parent to child, 0 for an undirected edge.
int32_t vnode::LinkDirection(int32_t) const { return graphview(this) ? 0 : 1; }

bool vnode::LinkHasDelay(int32_t i) const {
    if (graphview(this) || !real || i < 0 || i >= real->preds.count) return false;
    return LinkHasDelay_bn(real, i);
}

// Delay bars are drawn only on paper and in pictures.
bool vnode::LinkDelayBar(int32_t i) const { return LinkHasDelay(i) && TheViewScreen_vn().DrawingOutput(); }

const char* vnode::NodeName() const { return real ? real->var.name : nullptr; }

// ---- Views ----

const char* vnet::FileName() const {
    const bnet* bnn = GetRealNet();
    return bnn ? bnn->filename : nullptr;
}

// Typed description text counts before it reaches the net.
bool vnet::NetModified() const {
    const bnet* bnn = GetRealNet();
    if (bnn && bnn->IsModified()) return true;
    // Reached when the net is unmodified or absent, so an open description editor alone can make
    // the view count as modified. The screen is asked only while `CommentEditor` is set.
    return CommentEditor && TheViewScreen_vn().DescriptionChanged(this);
}
