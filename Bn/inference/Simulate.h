// Simulating cases by forward sampling: each node of a parents-first order is drawn from
// its table or equation given its parents' current states and values, and a try that
// disagrees with a finding is rejected. Draws go into the nodes' `state39` and `curvalue`.
#pragma once

#include <cstdint>

struct bndlist;
struct bnode;
struct rept;

// Draws a state from a probability vector of `count` entries: the first state at which a
// uniform draw minus the entries falls below 0; a shortfall (rounding) takes the last state
// with positive probability. -1 when no entry is positive or one is undefined.
int32_t DrawState_bn(const float* probs, int32_t count);

// The nodes forward sampling must draw for `nodes`, parents first, each stamped with the
// returned label (in `*stamp`). NULL, or -2098 (a directed cycle) or -2099 (a delayed
// link) reported and returned.
rept* ForwardSamplingOrder_bn(const bndlist& nodes, bndlist* order, int64_t* stamp);
// Draws one node: 0 accepted, -13 rejected by its finding, -12 no relation, -11 impossible
// parent conditions (-2102 reported), -1 failure.
int32_t SampleNodeForward_bn(bnode* node, int64_t stamp, double** values);
// Draws one accepted case of the order within `tries` tries: 0, -13 when every try was
// rejected, or the failing node's result (-2139 reported for a missing relation).
int32_t ForwardSampleCase_bn(const bndlist& order, int64_t stamp, int64_t tries);
// Forward sampling of `numcases` cases of `nodes` into a case file. 0, -1 after a failure,
// 1 for an empty list.
int32_t SimulateCasesForward_bn(const bndlist& nodes, int64_t numcases, const char* filename, int64_t firstid,
                                double missing, bool append);

// Programming interface: one case drawn and entered as findings of `nodes`. 0 or -1.
int32_t RandomCase_bn(const bndlist* nodes, int32_t method, double maxtries);
