// Elimination orders over a net's nature and decision nodes: the one-pass greedy order that
// keeps decisions in their information order, the anytime search that improves on it, and
// the costs that compare orders. Every order made is a permutation of the nodes given; the
// nodes' fill lists are left empty once an order or a cost is done.
#pragma once

#include <cstdint>

#include "Basic/Ticks.h"
#include "NetModel/NodeList.h"

struct rept;

// A new order over the nodes (its array is the caller's): a copy for fewer than two nodes,
// the search's best order with `optimize`, else the greedy order; the nodes in their
// given order when that fails.
bndlist FindElimOrder_bn(const bndlist& nodes, bool optimize);
// The greedy order and its cost through the outs (the order's array is the caller's).
// NULL on success; -2296 when memory ran low (no order, cost 0). A halt returns the order
// completed with the nodes not yet placed, warning -2295 when progress is shown.
rept* GreedyElimOrder_bn(const bndlist& nodes, bndlist* order, double* cost, bool showprogress);
// Improves on the greedy order by random moves until the user halts or, for at most 100
// nodes, n! iterations have run; the best order goes to `order` when no error ended it.
// `iterations` (optional) receives the number of iterations run.
rept* SearchElimOrder_bn(const bndlist& nodes, bndlist* order, int64_t* iterations = nullptr);
// Total table size of the maximal cliques the order produces, without building them.
double OrderTableSize_bn(const bndlist& order);
// Compiled size of the order: clique and sepset tables (sepsets only with `jointree`),
// plus 120 a clique with `overhead`; 0 when the cliques can't be found.
double ScoreElimOrder_bn(const bndlist& order, bool jointree, bool overhead);
// Moves `seglen` entries from `segstart` so that they start at `segdest`, the others
// keeping their order; `scratch` is the working list whose array is exchanged with the
// order's.
void MoveNodeSegment_bn(bndlist* order, int32_t segstart, int32_t seglen, int32_t segdest,
                        bndlist* scratch);
// Prints the memory and time that an order of this cost needs.
void ReportOrderCost_bn(double cost, double secondsperstep = secondsperstep_ut());

// Whether the user asked to halt: the face's halt poll (CheckUserBreak_fc), which also
// answers true while the abort state stops the command; tests put their own check in its
// place (NULL restores it).
void SetUserBreakCheck_bn(bool (*check)());
bool UserBreak_bn();
