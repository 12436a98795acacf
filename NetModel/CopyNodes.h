// Copies of node records made for a net: one node with its optional parts, a list of nodes
// with the links among the copies re-pointed, and the link delays and persistence of a
// node carried between nets of different time dimensions. A copy is never put in any list
// of its net: adding it is the caller's business.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"

struct bnet;
struct bnode;
struct ptrmap;

// Name modes: 0 or 1 the source's name; 2 a new number after the name's trailing digits;
// 3 and more the source's name when free in the net, else numbered (4 also drops the
// comment).
enum CopyNameMode_bn : int32_t {
    KEEP_NAME_COPY = 0,
    RENUMBER_NAME_COPY = 2,
    FREE_NAME_COPY = 3,
    FREE_NAME_NO_COMMENT_COPY = 4,
};

// A new node record for `net` (which may be NULL), or NULL for a NULL node. The six flags
// choose the optional parts; for a placeholder all are off. `relation` needs `parents`.
bnode* CopyNodeToNet_bn(const bnode* node, bnet* net, int32_t namemode, bool beliefs,
                        bool relation, bool parents, bool children, bool equations, bool views,
                        int32_t statenamemode);

// `result` becomes copies of the nodes, in order, with every link among them pointing at
// the copies; parents outside the list stay the source nodes. Returns `result`.
bndlist* CopyNodesIntoNet_bn(bndlist* result, const bndlist& nodes, bnet* net, int32_t namemode);

// Copies with every part, each recorded in `map` (source -> copy); links still point at
// the sources. The copies are also appended to the net's auxnodes; mode 2 empties that list
// and frees its array afterwards. Returns `result`.
bndlist* CopyNodesWithMap_bn(bndlist* result, const bndlist& nodes, bnet* net, int32_t namemode,
                             ptrmap* map, int32_t mode);

// The link delays (and, with `equations`, the delay equations) of `src`, laid over the
// copy's net's dimensions: the first min(b, c) dimensions copied, the rest 0 or none.
void CopyLinkDelays_bn(const bnode* src, bnode* dest, bool equations);
// The persistence times (INFINITY_DBL beyond the source's dimensions) and equations.
void CopyPersistence_bn(const bnode* src, bnode* dest, bool equations);
