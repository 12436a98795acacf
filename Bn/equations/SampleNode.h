// Drawing a node's value from its equation given its parents' values: a deterministic
// equation is evaluated, a discrete node's probabilities are drawn from, and a continuous
// node's density is sampled by rejection against its SampleBounds, a table of density
// bounds kept in the node (`samplebounds`) and freed by every edit that could change its
// densities. Bounds only grow while drawing; they are never markers' values or infinite.
#pragma once

#include <cstddef>
#include <cstdint>

#include "NetModel/SliceVector.h"

struct bndlist;
struct bnode;
struct eqncontext;
struct pfunc;

// One float per configuration of preds_self (last member fastest): first the upper bound
// of the node's density in that cell (IMPOSS_FLT where none is known), second the running
// sum over the node's states of bound x interval width within each parent configuration.
struct SampleBounds : twoarrayrecord {
    size_t count = 0;

    float* bounds() const { return static_cast<float*>(first); }
    float* cumulative() const { return static_cast<float*>(second); }
};

// values: a block from the allocator holding one double per slot of preds_self (a
// discrete parent's state number, a continuous one's value); the node's own slot is
// overwritten with each candidate. 0 and *out drawn; -1 on failure (no structure, an
// internal error, an abort, or a draw that would not end without anyone to stop it); -11
// when the equation makes the parents' condition impossible or gives no probability.
// A deterministic equation answers EvalNodeFunction_bn's code.
int SampleNodeValue_bn(bnode* node, eqncontext* context, double* values, double* out);
// Builds the node's structure (-2119, -2118, -2451 shown and NULL, nothing left behind).
SampleBounds* BuildSampleBounds_bn(bnode* node);
// Raise each cell's bound to the density at the grid points around it, and to 1.1 times
// the largest density the simplex finds inside it (a halt keeps what was found).
void FillBoundsAtPoints_bn(const pfunc* parsed, const int32_t* argmap, eqncontext* context, const bndlist& preds_self,
                           float* bounds);
void FillBoundsByMax_bn(const pfunc* parsed, const int32_t* argmap, eqncontext* context, const bndlist& preds_self,
                        float* bounds);
// The density at a point of preds_self, through the settings FillBoundsByMax_bn made; 0
// where the equation gives a marker or no finite density.
double BoundsObjective_bn(const double* point);
