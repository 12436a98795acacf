// What the net model uses of the equation library. The library itself is Misc/Equation.h;
// parsed probability equations are Misc/ProbFunc.h. Node equations come with a later
// module, so parsing and binding them are still stand-ins that give -2195.
#pragma once

#include <cstdint>

#include "Misc/Equation.h"
#include "Misc/ProbFunc.h"

struct bnet;
struct bnode;
struct pfunc;
struct rept;

void FillEqnContext_bn(bnet* net);
rept* ParseNodeEquation_bn(bnode* node, const char* text, int32_t options, pfunc** parsed);
rept* BindEquationArgs_bn(pfunc* parsed, bnode* node);

// The net model's name for dropping zero delays.
inline void TidyDelayEqns_pz(exprn** eqns, int32_t count) { DropZeroDelays_pz(eqns, count); }

// Reads a node's tables: it comes with the node records.
void BuildSampleBounds_bn(bnode* node);
