// Pure operations on the tables of deterministic nodes (their real function tables and
// states). Function tables hold one entry per parent configuration; -3 / UNDEF_FLT mark
// undefined cells and -4 / IMPOSS_FLT impossible ones.
#pragma once

#include <cstdint>

#include "NetModel/Value.h"

struct bnode;

// Gives the node a state function table made from its CPT (the CPT stays): 0 when it has
// one already or now; -1 without a CPT, or (without force) when the relation is not
// deterministic or a row is not 0/1; -2 when the table can't be made. With force a row
// that is not 0/1 takes its most probable state; an all-zero row gives -4.
int FuncTableFromCPT_bn(bnode* node, bool force);
// A function table of either kind, else a parsed (again) deterministic equation.
bool HasDeterministicRelation_bn(bnode* node);

// Each state becomes the float of its level (IMPOSS_FLT for -4, UNDEF_FLT for -3). 0, or
// -1 after an internal error when the node has no levels.
int RealsFromFuncStates_bn(const intstate* states, const bnode* node, float* reals);
