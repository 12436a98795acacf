// What propagation does differently in nets with decision or utility nodes: marginalising
// a clique onto a sepset in elimination order (chance nodes summed out, decisions averaged
// for probabilities and maximised for utilities), the utility message sent beside each
// probability message, and decision nodes' expected utilities and optimal policies.
#pragma once

struct bnet;
struct bnode;
struct clique;
struct Potential;
struct rept;

// target = the order-respecting marginal of `source` (over the clique's uninstantiated
// members) onto the sepset's; -2367 (target untouched) when scratch tables can't be had.
rept* MarginalizeToSepset_bn(bnet* net, clique* cliq, const Potential& source, clique* sepset,
                             Potential& target, bool utilitymode);
// Passes the clique's utility message across the sepset to the neighbour, leaving the
// difference in the sepset's scratch utility table: NULL, or the report (out of memory) when
// a table can't be had.
rept* SendUtilityMessage(bnet* net, clique* cliq, clique* neighbour, clique* sepset);
// Fills the decision node's expected-utility vector from its home clique and writes its
// optimal policy when its parents are exactly the members after it; -2368 without memory.
rept* ExpectedUtilsFromClique_bn(bnet* net, clique* home, bnode* decision);
