// Link delays and persistence times of a dynamic net, evaluated from their equations in the
// net's equation context. Both are derived data: `delays` follows `delayeqns` and
// `persist` follows the persistence equations of the node and of its ancestors, and each
// is recomputed whole before it is used. Arrays hold one entry per parent and dimension
// (parent-major) or one per dimension, over at least one dimension.
#pragma once

#include <cstdint>

struct bnet;
struct bnode;

// With time dimensions: the equation context is filled, then the delays and the
// persistence times are evaluated. Nothing for a net without time dimensions.
void PrepareTimeLinks_bn(bnet* net);

// Every node's delays; true when some delay changed.
bool EvalNetDelays_bn(bnet* net);
// A node without delay equations loses its delays; one with them gets each link's delay
// evaluated. True when something changed (the node's views are laid out again).
bool EvalNodeDelays_bn(bnode* node);
// The delay of one link in one dimension from its equation: 0 without one; a value that
// is negative or not a number is refused (-2531) and the old delay stays; a zero delay on
// a self-loop is warned of (-2530) and stored. True when the stored delay changed.
bool EvalLinkDelay_bn(bnode* node, int32_t slot, int32_t dimension);

// Every node's persistence in each dimension: its own when its equation gives a positive
// value (other values are refused, -2236), else the smallest persistence or self-loop
// delay among its ancestors, else INFINITY_DBL. Nodes that get none keep no array.
void ComputePersistences_bn(bnet* net);
// Pushes the negated persistence `value` down from the node to its descendants in the
// dimension, stopping at nodes with a persistence of their own (positive entries) and at
// nodes that already hold a shorter one.
void SpreadPersistence_bn(bnode* node, double value, int32_t dimension);

// A copy made by time expansion drops the dimension's delays and delay equations, or its
// persistence and persistence equation; each array is freed once nothing is left in it.
void ClearCopyDelays_bn(bnode* node, int32_t dimension);
void ClearCopyPersistence_bn(bnode* node, int32_t dimension);
