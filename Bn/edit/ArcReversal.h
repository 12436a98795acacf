// Reversing one link A -> B while keeping the joint distribution: both nodes end with the
// union of their parents, B's table is the sum over A of the product of the two tables
// and A's table that product divided by B's. Each reversal is one undo step (1455) that
// holds both nodes' families, relations, delays and the child lists it changed, so that
// applying it exchanges them whole; the net is uncompiled after every reversal and apply.
#pragma once

#include <cstdint>

struct bnode;
struct undorec;

// ---- One reversal ----

// Reverses A -> B. `prune` removes the parents the new tables do not depend on; `drop`
// leaves A without a table (A is about to be removed). When B has no valid CPT but a
// complete real function table (a utility or other real-valued function), B's new
// function is its old one averaged over A, and A's new CPT its old one spread over its
// new parents. 0 done; -2 out of memory, nothing changed and nothing reported (the caller
// reports); -1 after an internal error, nothing changed.
int32_t ReverseLinkCore_bn(bnode* A, bnode* B, bool prune, bool drop);

// Undo and redo of step 1455: exchanges the stored state with the current one.
void ApplyReverseLinkUndo_bn(undorec* step);
// Frees what a 1455 step holds.
void FreeReverseLinkUndo_bn(undorec* step);
