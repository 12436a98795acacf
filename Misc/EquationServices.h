// What the net model uses of the equation library. The library itself is Misc/Equation.h;
// parsed probability equations are Misc/ProbFunc.h; node equations and the net's context
// of constant values are Bn/NodeEquations.h.
#pragma once

#include <cstdint>

#include "Bn/model/NodeEquations.h"
#include "Misc/Equation.h"
#include "Misc/ProbFunc.h"

// The net model's name for dropping zero delays.
inline void TidyDelayEqns_pz(exprn** eqns, int32_t count) { DropZeroDelays_pz(eqns, count); }

