// Barren nodes: a node is barren when it is not a utility node, holds no finding, is drawn
// in no belief form and every child of it is barren; absorbing the others never needs it.
// Marking gives the barren nodes a visit label B (fresh, so no mark is ever cleared); the
// searches never recurse, so chains of any length are marked.
#pragma once

#include <cstdint>

struct bndlist;
struct bnet;
struct bnode;

// Not a utility node, no finding of any kind, not drawn in a belief form: a node that is
// barren once all its children are.
bool CanBeBarren_bn(const bnode* node);

// Depth-first from the candidates of the work list (used as the stack; its array is freed
// at the end): the barren ones get B, those found not barren N.
void MarkBarren_bn(bndlist* work, int64_t B, int64_t N);
// Over a list in parents-first order, from its end: a candidate whose children all carry B
// gets B. Returns B.
int64_t MarkBarrenOrdered_bn(const bndlist& ordered, int64_t B);
// The barren nodes of the whole net get B (ordered walk when the net is known acyclic and
// ordered, else the search). Returns B.
int64_t MarkBarrenInNet_bn(bnet* net, int64_t B);
// A new list, the caller's, of the net's barren nodes.
bndlist* BarrenNodesOfNet_bn(bnet* net);
// Keeps in `dropped` the nodes that are barren, and appends (and labels B) each parent of
// them that has become barren as they did.
void MarkDroppedBarren_bn(bndlist* dropped, int64_t B);
