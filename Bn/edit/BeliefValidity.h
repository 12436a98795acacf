// Invalidating beliefs after findings and edits, the prior beliefs a node shows before any
// compilation, and the structure-change notice. Invalidation only ever clears flags: a
// node's flag is set again only by the junction tree, and the net's summary `beliefvalid`
// is 0 after any invalidation. A node that holds its own finding keeps its flag, except a
// decision node, whose beliefs depend on the compiled net.
#pragma once

#include "NetModel/BeliefFlags.h"

struct bndlist;
struct bnet;
struct bnode;

// Clears the node's flag and its net's summary; the node must be in a net.
void InvalidateNodeBelief_bn(bnode* node);
// InvalidateNodeBelief_bn on every node of the list.
void InvalidateBeliefs_bn(const bndlist& nodes);
// Invalidates the current beliefs of the listed nodes that don't hold their own finding
// (decision nodes always); when the net updates automatically, the changed nodes are
// redrawn in its views.
void InvalidateUnfoundBeliefs_bn(const bndlist& nodes);
// InvalidateUnfoundBeliefs_bn over all the net's nodes.
void InvalidateNetBeliefs_bn(bnet* net);

// After the findings of the listed nodes changed: the beliefs of the nodes d-connected to
// them (the listed nodes passing in both directions).
void InvalidateListBeliefsByFinding_bn(const bndlist& nodes);
void InvalidateBeliefsByFinding_bn(bnode* node);
// After a table or model edit of the listed nodes: the beliefs of the nodes d-connected
// to them as if reached from a parent.
void InvalidateListBeliefsByEdit_bn(const bndlist& nodes);
void InvalidateBeliefsByEdit_bn(bnode* node);

// Gives a nature or decision node a belief vector without compiling: a parentless node
// with a CPT takes its probabilities (undefined entries sharing what is left over; a
// counts table normalised), any other the uniform vector. Other kinds are left alone.
void ComputePriorBeliefs_bn(bnode* node);

// The net's structure or a constant's value changed: everything compiled from the old
// structure is thrown away and the net's beliefs invalidated. Returns the node.
bnode* NoteStructureChanged_bn(bnode* node);
