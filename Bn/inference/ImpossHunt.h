// The hunt for conditions declared impossible (a CPT row of zeros or of Xs) that are in
// fact possible: every such row made uniform, the probability of the findings compared,
// the change narrowed to one node and one parent configuration, and that condition
// reported. Each saved CPT goes back on every exit, a failed recompute, a thrown report or
// a halt included, so the net's tables and findings are as before.
#pragma once

struct bndlist;
struct bnet;

// The hunt with every node of the net allowed as the culprit.
void FindImpossErrorsInNet_bn(bnet* net);
// The hunt with the nodes of the list allowed, in the net of its first node; nothing for an
// empty list.
void FindImpossErrorsInNodes_bn(const bndlist& nodes);
// Reports -2487 (nothing wrong), -2488 (a culprit outside the nodes allowed) or -2489 (the
// node and its condition). A hunt started while one runs does nothing.
void FindImpossErrors_bn(const bndlist& nodes, bnet* net);
