// Findings of single nodes: entering a state, a real value or a likelihood vector, in add
// or replace mode, and their undo. A node's finding is exactly one of none, a state, a
// value (with the state it falls in, when the node has levels) or a likelihood vector with
// entries 0 or more and not all 0; every check runs before anything changes.
#pragma once

#include <cstdint>

#include "NetModel/Value.h"

struct bnet;
struct bnode;
struct rept;
struct undorec;

// Each entry returns none on success, noaction_sy when nothing had to change, or an error
// report (re-worded with the node's name). `add` set: the new finding must agree with the
// node's present one; clear: it replaces it.

// State -3 retracts (replace mode only).
rept* EnterStateFinding_bn(bnode* node, intstate state, bool add);
// A state finding of the given weight: what a likelihood vector that leaves only that
// state possible gives it, kept in the probability of the findings. Added, the weight
// multiplies what the node's present finding gives the state.
rept* EnterWeightedStateFinding_bn(bnode* node, intstate state, double weight, bool add);
// UNDEF_DBL retracts (replace mode only).
rept* EnterValueFinding_bn(bnode* node, double value, bool add);
// Takes the vector of numstates floats over, whatever the outcome; NULL retracts in
// replace mode.
rept* EnterLikelihoodFinding_bn(bnode* node, float* likelihood, bool add);
// The same for a vector the caller keeps (the node's own vector included).
rept* EnterLikelihoodCopy_bn(bnode* node, const float* likelihood, bool add);
// Retracts the node's finding without checks (recorded as a step of its own).
void ClearNodeFindings_bn(bnode* node);

// The common tail of a single-node entry and of its undo: calculated value, junction
// tree, views, beliefs, automatic update.
// `oldweight` is the old finding's weight.
rept* NoteFindingChanged_bn(bnode* node, intstate oldstate, const float* oldlikelihood, double oldweight);

// Exchanges a finding step's saved finding and count with the node's, then the common tail.
void SwapFindingStep_bn(undorec* step);

// Undo handlers of finding steps (4410, 4415, 4417, 620, 5730).
bool UndoBasicOps3_bn(undorec* step);
void FreeFindingUndo_bn(undorec* step);
bool FreeBasicOps3Undo_bn(undorec* step);
// Registers the pair with the undo history (again changes nothing).
void RegisterFindingUndo_bn();
// Inside an open compound step of `code` ("Remove Findings", a case read): a plain step of
// the same code holding the net's case number, which the compound step, applying only its
// children, would not restore.
void RecordCasePositionUndo_bn(bnet* net, int32_t code);

// A new copy of n floats; NULL and the marker addresses are returned as they are.
float* CopyLikelihood_bn(const float* likelihood, int32_t n);
