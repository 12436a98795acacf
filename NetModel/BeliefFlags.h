// Whether beliefs are current: each node's flag, and its net's summary `beliefvalid` (1 all
// nature and decision nodes current, 0 some not, -1 undecided). A decision node's beliefs
// are current exactly when its net is propagated; its own flag is never consulted.
#pragma once

struct bnet;
struct bnode;

// The junction tree has set the node's beliefs: its flag is set and the net's summary
// becomes undecided.
void SetBeliefValid_bn(bnode* node);
// The node is in a net that is propagated.
bool IsNetCompiled_bn(const bnode* node);
// Settles the net's summary by walking its nature and decision nodes; true when all are
// current.
bool AreNetBeliefsValid_bn(bnet* net);
