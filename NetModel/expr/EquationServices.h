// What the net model uses of the equation library. The library itself is
// NetModel/expr/Equation.h; parsed probability equations are NetModel/expr/ProbFunc.h. Node
// equations and the net's context of constant values are above the model, in
// Bn/equations/NodeEquations.h.
#pragma once

#include <cstdint>

#include "NetModel/expr/Equation.h"
#include "NetModel/expr/ProbFunc.h"

// The net model's name for dropping zero delays.
inline void TidyDelayEqns_pz(exprn** eqns, int32_t count) { DropZeroDelays_pz(eqns, count); }

