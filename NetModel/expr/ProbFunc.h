// Parsed probability equations (`pfunc`) and the registry of built-in distributions: their
// records in the root equation context, one entry per distribution in a fixed order, and
// the evaluation of an equation at a point or of a distribution over an interval. A
// `pfunc` owns its function record; results written into tables use the float markers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "NetModel/expr/Equation.h"

struct pfunc {
    bool determin;        // a function of the parents rather than a probability
    bool capitalP;        // written with "P" rather than "p"
    int32_t numoutvars;   // variables before the conditioning bar
    int32_t numcdfvars;   // leading variables marked cumulative with "<"
    eqnfcn* fcn;          // owned; arguments are the variables named, the node's own first
};

void InitPFunc(pfunc* pf);
// Copies the flags and counts and duplicates `from`'s function deeply; `to` holds no
// function of its own on entry.
void CopyPFunc(pfunc* to, const pfunc* from);
// A new record (the caller frees it with FreePFunc); NULL for NULL.
pfunc* DupPFunc(const pfunc* pf);
// Releases the function; the record itself stays the caller's.
void FreePFuncFcn(pfunc* pf);
// Releases the function and the record itself, as made by DupPFunc or a parse; NULL is
// nothing to free.
void FreePFunc(pfunc* pf);

// Sets every entry of a growable list to one value.
template <typename T> void setall(std::vector<T>& list, const T& value) {
    std::fill(list.begin(), list.end(), value);
}

// Registers a distribution in the root context: a built-in record whose argument and
// result kinds are real, `value` its routine and `cumulative` its interval routine (may be
// empty). The discrete form makes argument 0 an integer.
eqnfcn* RegisterDistribution_pz(const char* name, int32_t numargs, eqnroutine value, eqnroutine cumulative);
eqnfcn* RegisterDiscreteDist_pz(const char* name, int32_t numargs, eqnroutine value, eqnroutine cumulative);
void SetArgKind_pz(eqnfcn* fcn, int32_t index, int32_t kind);
// Registers the 25 distributions in their order and sets the distribution globals (the
// library's start calls it once the root holds the other built-ins).
void RegisterDistributions_pz();

// The equation at one point: inputs are its function's argument values (the node's own
// value first). A probability equation's error value becomes IMPOSS_FLT's value; a
// negative probability is shown (-2114) and becomes UNDEF_FLT's value.
void EvalProbEqnRow_pz(const pfunc* pf, eqncontext* context, const double* inputs, double* result);
// The probability the distribution called by the equation puts between low and high
// (either order). A failure is shown (-2354) and written as IMPOSS_FLT's value.
void CallDistribution_pz(const pfunc* pf, eqncontext* context, const double* inputs, double low, double high,
                         double* result);
// The interval probability of a NoisySumTableDist call over its evaluated arguments (one
// per argument of the call): the chance that the sum of one value per active group lies
// in [low, high). A group whose count is not whole and non-negative, or runs past the
// arguments, gives ERROR_DBL.
void EvalNoisySumTable_pz(const funcexprn* call, const double* args, double low, double high, double* result);
// _BernoulliDist (x, probability) over the node's own variable, or over `_not` of it when
// negate is set; takes over `probability`.
exprn* MakeBernoulliEqn_pz(exprn* probability, bool negate);
