// Decomposing Noisy-Or nodes: a node whose equation is a Noisy-Or over n > 2 parents
// becomes a chain of two-parent Noisy-Or nodes that together give the same table, which
// keeps the tables small when a node has many causes.
#pragma once

#include <cstdint>

struct bndlist;
struct bnode;
struct rept;

// Decomposes each node in order until one fails (above severity 4) or the user asks to
// halt; returns the last report. An empty list is "No action required".
rept* DecomposeNodes_bn(const bndlist& nodes);
// Decomposes one Noisy-Or node with parents p0 .. p(n-1): new nodes X_1s .. X_(n-2)s, each
// the Noisy-Or of the one before (p0 for the first) and the next parent, and X itself the
// Noisy-Or of the last new node and p(n-1) with X's leak. 2 parents or fewer: "No action
// required"; a node whose equation is no Noisy-Or over its parents: -2291, unchanged.
rept* DecomposeNode_bn(bnode* node);
