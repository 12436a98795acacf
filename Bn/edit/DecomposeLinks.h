// Decomposing a nature node X over some of its parents B: one new node per configuration
// b of B, whose parents are X's other parents and whose CPT is X's with B fixed at b;
// X becomes the deterministic multiplexer over the new nodes and B, which selects the new
// node of B's configuration. The joint distribution of the original nodes stays the same.
// The operation cannot be undone: the net's undo history is empty afterwards.
#pragma once

#include <cstdint>

struct LinkList;
struct bnode;

// `pairs` are (node, parent slot) grouped by node with slots ascending (as SortLinks_bn
// leaves selected links): DecomposeNodeOverParents_bn for each node with its slots.
void DecomposeNodesOverLinks_bn(const LinkList& pairs);
// Decomposes a nature node with states over the parents at the `count` strictly
// increasing slots; any other request is refused as a failed assertion before any change.
// A new node's table that cannot be made ends it with -2207, X and the net as they were.
void DecomposeNodeOverParents_bn(bnode* node, const int32_t* parentindexes, int32_t count);
