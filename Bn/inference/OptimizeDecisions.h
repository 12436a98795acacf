// Decision optimisation: the whole net is absorbed, which leaves each decision's optimal
// policy in its function table and the maximum expected utility in the utility node; the
// absorption is then undone (leaving no trace in the history) and each decision keeps its
// policy. Also the no-forgetting links: within each connected part, the earlier decisions
// and all their parents must be parents of every later decision.
#pragma once

struct bndlist;
struct bnet;
struct rept;

// Optimises the net of the first node; prints "Expected utility = %g". NULL on success.
rept* OptimizeDecisions_bn(const bndlist& nodes);
// -2263 (one) or -2264 (several) when no-forgetting links are missing; NULL when none.
rept* CheckNoForgetLinks_bn(bnet* net);
// The missing links, parents[i] -> decisions[i] (both lists emptied first; the caller
// frees their arrays); -2265 for a net with a directed cycle.
rept* FindMissingNoForgetLinks_bn(bnet* net, bndlist* parents, bndlist* decisions);
// Adds the missing links, as one compound undo step 640.
rept* AddNoForgetLinks_bn(bnet* net);
