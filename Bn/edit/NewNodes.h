// The prototype nodes new nodes are copied from, and making a node in a net as one
// undoable addition. Nothing here checks its arguments: NewNode_bn (Bn/api/NodeApi.h) is
// the checked entry point.
#pragma once

#include <cstdint>

struct bnet;
struct bnode;
struct rept;

// ---- Prototype nodes ----

// Start: makes the two prototypes; stop: frees them.
void InitNodePrototypes_bn(bool start);
// A bare discrete nature node without states, and a continuous one (no net, no parents).
const bnode* ProtoDiscreteNode_bn();
const bnode* ProtoContinuousNode_bn();

// ---- Making nodes in a net ----

// A new node of the net with `numstates` states (continuous for 0) at 0, 0; NULL name:
// "N<k>". The name is not checked for use.
bnode* NewNodeInNet_bn(const char* name, int32_t numstates, bnet* net);
// A copy of `prototype` (a discrete 2-state nature node when NULL) named after `base`
// ("Node" when NULL) and unique in the net, added at x, y.
bnode* NewNodeLike_bn(bnet* net, const bnode* prototype, const char* base, int32_t x,
                      int32_t y);
// Adds a node (or placeholder) to the net as one undoable edit at x, y; what the
// addition returns.
rept* AddNodeToNet_bn(bnode* node, bnet* net, int32_t x, int32_t y, bool linked);
