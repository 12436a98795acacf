// Marking barren nodes with visit labels. The depth-first search keeps its stack in the
// work list and a verdict V: a node whose expansion is finished takes V, which turns to N
// as soon as anything below the expansion's root is found not barren.
#include "Bn/inference/Barren.h"

#include <new>

#include "Basic/Memory.h"
#include "Bn/edit/NodeViews.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"

namespace {

bool hasfinding(const bnode* node) {
    return node->finding.state >= 0 || node->finding.value != UNDEF_DBL || node->finding.likelihood;
}

bool childrenbarren(const bnode* node, int64_t B) {
    for (int32_t i = 0; i < node->succs.count; ++i)
        if (node->succs.items[i]->label != B) return false;
    return true;
}

// Pushes X's children that are not settled, last to first; false (V to N) at a child
// already known not barren.
bool pushchildren(bndlist* work, const bnode* X, int64_t B, int64_t N, int64_t T) {
    for (int32_t i = X->succs.count - 1; i >= 0; --i) {
        bnode* child = X->succs.items[i];
        if (child->label == N) return false;
        if (child->label != B && child->label != T) work->add(child);
    }
    return true;
}

}  // namespace

bool CanBeBarren_bn(const bnode* node) {
    return node->kind != UTILITY_NODE && !hasfinding(node) && !NodeShowsBeliefs_vn(node);
}

void MarkBarren_bn(bndlist* work, int64_t B, int64_t N) {
    const int64_t T = NewUniqueLabel_bn();
    int64_t V = NewUniqueLabel_bn();  // a value no node carries
    int32_t low = work->count;
    while (work->count > 0) {
        const int32_t t = --work->count;
        bnode* X = work->items[t];
        if (t < low) low = t;
        if (X->label == T) {
            X->label = V;
        } else if (X->label == B) {
        } else if (X->label == N) {
            V = N;
        } else if (V != N || t <= low) {
            if (!CanBeBarren_bn(X)) {
                X->label = N;
                V = N;
                continue;
            }
            if (work->count == low) V = B;  // X is one of the starting candidates
            work->add(X);
            X->label = T;
            if (!pushchildren(work, X, B, N, T)) V = N;
        }
    }
    work->freearray();
}

int64_t MarkBarrenOrdered_bn(const bndlist& ordered, int64_t B) {
    for (int32_t i = ordered.count - 1; i >= 0; --i) {
        bnode* node = ordered.items[i];
        if (CanBeBarren_bn(node) && childrenbarren(node, B)) node->label = B;
    }
    return B;
}

int64_t MarkBarrenInNet_bn(bnet* net, int64_t B) {
    if (net->dagstate == DAG_ACYCLIC) return MarkBarrenOrdered_bn(net->nodes, B);
    bndlist work;
    work.copy(net->nodes);
    MarkBarren_bn(&work, B, NewUniqueLabel_bn());
    return B;
}

bndlist* BarrenNodesOfNet_bn(bnet* net) {
    const int64_t B = MarkBarrenInNet_bn(net, NewUniqueLabel_bn());
    bndlist* barren = new (newmem_ut(sizeof(bndlist))) bndlist();
    LabelledNodes_bn(barren, B, net->nodes);
    return barren;
}

void MarkDroppedBarren_bn(bndlist* dropped, int64_t B) {
    if (dropped->count <= 0) return;
    bndlist work;
    work.copy(*dropped);
    MarkBarren_bn(&work, B, NewUniqueLabel_bn());
    KeepLabelled_bn(B, dropped);
    const int32_t examined = dropped->count;
    for (int32_t k = 0; k < examined; ++k) {
        const bnode* node = dropped->items[k];
        for (int32_t p = 0; p < node->preds.count; ++p) {
            bnode* parent = node->preds.items[p];
            if (parent->label == B || parent->IsStub() || !CanBeBarren_bn(parent) || !childrenbarren(parent, B))
                continue;
            parent->label = B;
            dropped->add(parent);
        }
    }
    if (dropped->capacity > dropped->count + 2) dropped->trim(2);
}
