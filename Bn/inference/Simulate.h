// Simulating cases by forward sampling: each node of a parents-first order is drawn from
// its table or equation given its parents' current states and values, and a try that
// disagrees with a finding is rejected. Draws go into the nodes' `state39` and `curvalue`.
#pragma once

#include <cstdint>

struct bndlist;
struct bnode;
struct Potential;
struct clique;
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

// Junction-tree sampling: one configuration of the whole net drawn from the clique
// tables of an updated net, clique by clique; refused in most-probable-configuration mode
// (-2481), whose tables hold max-marginals. The nodes' state39 and curvalue take it.
rept* SampleCaseJT_bn(const bndlist& nodes);
// Draws one configuration of `sub`, some of the potential's nodes, with its other nodes at
// their current states: the cells of those configurations are walked in table order (last
// node fastest) until their running sum passes u times the walk's own total of them. The
// index of the configuration of `sub` (last node fastest), the cell's index in the whole
// table in `*cell` (may be NULL); -1 when the cells hold no mass or a marker, or another
// node has no current state.
int64_t DrawSubConfig(const Potential& pot, const bndlist& sub, double u, int64_t* cell);
// Draws the members of `cliq` not yet drawn given those drawn (stamped `drawn`) from its
// table; the walk's own total of matching cells is the target mass.
rept* SampleCliqueGiven_bn(clique* cliq, int64_t drawn);
// Each continuous non-constant node gets its real-value finding, else a random real inside
// the interval of its drawn state; discrete nodes the level of their state.
void SampleContinuousValues_bn(const bndlist& nodes);
// Junction-tree sampling of `numcases` cases into a file: NULL or the report that stopped it.
rept* SimulateCasesJT_bn(const bndlist& nodes, int64_t numcases, const char* filename, int64_t firstid,
                         double missing, bool append);
// Menu command 668 for the selected nodes.
void SimulateCasesCmd_bn(const bndlist& nodes);
