// Pure functions on tables laid out over node lists (the last node, the child, varying
// fastest): the ratio measures of how much a parent changes a CPT row, the test that a
// parent link makes no difference, and the CPT of a function table.
#pragma once

#include "NetModel/NodeList.h"
#include "NetModel/Value.h"

// Odds ratio of the larger to the smaller of two probabilities: INFINITY_DBL when only one
// of them is negligible (or certain), 1 when both are.
double OddsRatio_bn(double a, double b);
// Ratio of the larger to the smaller: INFINITY_DBL when only the smaller is negligible.
double ProbRatio_bn(double a, double b);

// True when the node at index `i` of the family changes no row of the table beyond the
// ratio 1.00002 (the odds ratio with `odds`, else the probability ratio).
bool TableLinkHasNoEffect_bn(const bndlist& family, int i, const float* table, bool odds);

// Fills the CPT over the family from one state per parent configuration: a state gives
// a unit row, IMPOSS_STATE a row of zeros, UNDEF_STATE and any state of the child's count
// or more a row of UNDEF_FLT; other negative states count as state 0.
void FuncTableToCPT_bn(const intstate* states, const bndlist& family, float* table);
// One state per row of a CPT over the family: a cell of exactly 1 gives its state, a row
// of zeros IMPOSS_STATE, UNDEF_FLT UNDEF_STATE and IMPOSS_FLT IMPOSS_STATE. True when every
// row got a state; a row that is not a unit row makes it false unless `best`, which then
// takes the first of its largest cells.
bool CPTToFuncTable_bn(const float* table, const bndlist& family, intstate* states, bool best);
