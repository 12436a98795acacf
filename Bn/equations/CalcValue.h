// Calculated values of nodes: a node's `calcval` holds its entered finding, or the value
// its parents' calculated values give through its function tables. A calculated value
// never overrides an entered one; a disagreement is reported and the node keeps its own.
#pragma once

struct bnet;
struct bnode;

// Copies the finding into calcval; when that leaves the value unknown, calculates the
// parents first (in order, stopping at the first unknown one) and then the node. A parent
// met again on the way up (a directed cycle) counts as unknown. True when the calculated
// state or value is known.
bool CalcNodeValue_bn(bnode* node);
// Calculates the node's value from its parents' calculated values and merges it into
// calcval, reporting -2437 / -2438 on a conflict with an entered finding, and warning
// -2436 when a continuous node's equation value lies outside the state its table gives.
void CheckNodeCalcValue_bn(bnode* node, bool reparse);
// Every node of the net but the decision nodes calculated from its parents' calculated
// values (CheckNodeCalcValue_bn, equations parsed again), in net order, until the user
// has halted.
void CalcNetDeterministic_bn(bnet* net);
