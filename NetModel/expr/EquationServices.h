// What the net model uses of the equation library. The library itself is
// Misc/expr/Equation.h; parsed probability equations are Misc/expr/ProbFunc.h. Node
// equations and the net's context of constant values are above the model, in
// Misc/NodeEquations.h.
#pragma once

#include <cstdint>

#include "Misc/expr/Equation.h"
#include "Misc/expr/ProbFunc.h"

// The net model's name for dropping zero delays.
inline void TidyDelayEqns_pz(exprn** eqns, int32_t count) { DropZeroDelays_pz(eqns, count); }

