// Condition texts: a variable taking a state ("A=high", "+Rain", "2<=X<5"), lists of them
// for parent configurations, "P(x|a,b)" expressions, and the text of a shown belief.
// Every text is appended to a growable buffer, so names from files never overrun a field.
#pragma once

#include <cstdint>

#include "NetModel/Value.h"

struct CharBuf;
struct bnode;

// The condition that the variable takes the state, under `name` (the node's own name, or
// "Var" without a node and name).
void PrintVarCondition_bn(const bnode* node, const char* name, intstate state, CharBuf* out);
void PrintNodeCondition_bn(const bnode* node, intstate state, CharBuf* out);

// One condition per parent slot of the node (under the slot's input name), comma separated.
void ConditionText_bn(const intstate* states, const bnode* node, CharBuf* out);
// P(node = state | parents = parentstates).
void NodeProbText_bn(const bnode* node, intstate state, const intstate* parentstates,
                     CharBuf* out);

// x written with the belief format in digits + 1 characters, or "" while the node's beliefs
// are not current or an ancestor decision is still undecided.
void BeliefText_bn(double x, bnode* node, int32_t digits, CharBuf* out);
