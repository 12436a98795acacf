// Causal-independence equations of a node: the Noisy-Or and NoisyMaxTable texts written
// from parameters, their parameter tables, and the Noisy-Or parameters read back from a
// node's parsed equation.
//
// A NoisyMaxTable parameter table holds (1 + n_1 + ... + n_k) rows of numstates doubles
// for parents of n_1 .. n_k states: row 0 the leak, then one row for each state of the
// first parent, each state of the second, and so on. Noisy-Or parameters are one double
// per slot of preds_self: 0 the leak, i + 1 the probability of parent i.
#pragma once

#include <cstddef>

struct CharBuf;
struct bnode;
struct rept;

// Appends "P (x | a, b) = " and a line break, then "NoisyOrDist (x, leak," with one line
// "   a, p," per parent, its last comma made ")" and the final line break kept.
void FormatNoisyOrEqn_pz(const bnode* node, const double* params, CharBuf* buf);
// Appends the NoisyMaxTableDist call (with the head when asked): a block per parent, one
// padded row of probabilities per parent state with its condition "a == state", then the
// leak block whose condition is "true". With skipdefaults a parent row whose first
// probability is exactly 1 is left out; the leak row never is, since the list must end
// with the block that carries the leak.
void FormatNoisyMaxTableEqn_pz(const bnode* node, const double* table, CharBuf* buf, bool withhead,
                               bool skipdefaults);
// Set the node's Noisy-Or or NoisyMaxTable equation from the parameters, parsed and bound
// in its net's context, then remove its tables (the equation first, so that a refused
// equation leaves the node's tables as they were). NULL, or the report of the refusal.
rept* SetNoisyOrEqn_pz(bnode* node, const double* params);
rept* SetNoisyMaxTableEqn_pz(bnode* node, const double* table, bool skipdefaults);

// The bound of the NoisyMaxTable text of the node, in bytes.
size_t NoisyMaxTextSize_pz(const bnode* node);

// (1 + the sum of the parents' state counts) x the node's state count.
size_t NumCIParams_pz(const bnode* node);
// Every row 1 for the first state, 0 for the others.
void SetDefaultCIParams_pz(const bnode* node, double* table);

// True when the node's parsed equation is NoisyOrDist (x, leak, c1, p1, ...) whose first
// condition is the node's own variable and whose other conditions are its parents (plain,
// or under `_not`) with number probabilities. params (one per slot of preds_self) then
// holds the leak at 0 and at 1 + a parent's slot its probability: 0 for a parent the
// equation leaves out, 1 - (1 - p)(1 - p') for one it names twice.
bool ExtractNoisyOrParams_pz(const bnode* node, double* params);
