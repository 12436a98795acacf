// Connectivity and order of a net's graph: connected parts, parents-first order of every
// part, undirected loops and directed cycles, and the net statistics built on them. Every
// walk keeps its own stack and never recurses, stamps the nodes it visits with fresh visit
// labels and never clears them; parent placeholders are never entered.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"

struct bnet;
struct bnode;

// The number of independent undirected loops among the nodes of the list: links minus
// nodes plus connected parts, a self-link counting 1 and a pair of opposite links 0.
int32_t CountLoops_bn(const bndlist& nodes);

// Grows a list holding start nodes into the whole connected part around them, breadth
// first, labelling every node listed with `label`; the walk ends early at a node carrying
// `stoplabel`, the list then ending with it. The list is never grown: an append that would
// not fit stops the walk with an internal error.
void CollectConnected_bn(bndlist* list, int64_t label, int64_t stoplabel);

// Writes into `out` the nodes of the list grouped part by part (each part as
// CollectConnected_bn lists it, parts in the order of their first node in the list); a
// node reached through links from outside the list joins its part. `*parts` receives a
// new array of `*numparts` views into out's array (NULL for none); the caller frees it.
void FindConnectedParts_bn(const bndlist& nodes, int64_t label, bndlist* out, bndlist** parts,
                           int32_t* numparts);

// Groups the net's nodes by connected part (`subnets`, `numsubnets`, each node's
// `subnetnum`); nothing to do for an order known to be acyclic. Call OrderSubnets_bn next.
void FindSubnets_bn(bnet* net);
// Orders every part parents-first (links with a delay not counting) when `dagstate` asks
// for it, and sets `numcycles`, `dagstate` and each node's number.
void OrderSubnets_bn(bnet* net);

// Writes the nodes of `source` into `dest` parents-first, following undelayed links only;
// ancestors outside the source are walked but not written. `dest` is emptied first and
// must have room for the source's nodes: it is never grown. Returns the number of
// directed cycles met.
int32_t OrderNodesDAG_bn(const bndlist& source, bndlist* dest);
// The same over the nodes of the list whose first label is `mark`, following only links
// between such nodes, delayed ones included; `dest` is emptied first and grows as needed.
int32_t OrderMarkedNodes_bn(const bndlist& nodes, bndlist* dest, int64_t mark);
// Counts the directed cycles met walking up from the nodes of the list, links with a
// delay counting only `withdelays`. With `stopatfirst` the walk ends at the first cycle,
// returning 1 and its closing link: the child and the parent through which it closes
// (either out may be NULL).
int32_t CountDirectedCycles_bn(const bndlist& nodes, bool withdelays, bool stopatfirst,
                               bnode** child, bnode** parent);

// Recomputes every statistic of the net and marks them valid. `checkfirst` asks for the
// net record to be checked and repaired first.
void UpdateNetStats_bn(bnet* net, bool checkfirst);
