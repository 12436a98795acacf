// The most probable configuration of a compiled net's nodes given its findings, found in
// the net's MPE mode (propagation passes max-marginals, each scaled to largest 1) with ties
// broken by entering the best states as findings one node at a time; and the report of that
// configuration printed after an update in MPE mode. Findings, automatic updating and the
// mode changed on the way are put back on every exit.
#pragma once

#include "NetModel/Value.h"

struct bndlist;
struct bnet;

// The most probable state of each node of `nodes`, which must be the net's own node list
// (else -2350); a node without beliefs (a constant) takes its finding's state, or
// UNDEF_STATE. True when every state was found (nothing to do for an empty list); on false
// `states` may hold some of them.
bool MostProbableStates_bn(const bndlist& nodes, intstate* states);
// The best of n values (the first largest) and the second (the largest of the others);
// whether they tie, within a relative 2e-6. Fewer than 2 values: state 0, no second
// (UNDEF_STATE), no tie.
bool BestStateOf_bn(const float* values, int32_t n, intstate* best, intstate* second);
// Prints the probability of the configuration the max-marginals give, or that several
// configurations are possible; nothing when some node's beliefs give none.
void ReportMostProbableConfig_bn(bnet* net);
