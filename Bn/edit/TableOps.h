// Operations on the tables of nodes that are more than one edit: whether a parent link
// makes any difference to a CPT and removing the links that make none; softening,
// hardening and fading CPTs (by command or by count); random tables; the probability of
// the nodes' current configuration; the text of a family configuration; and a likelihood
// finding turned into an added two-state child whose finding carries the same evidence.
// Every change goes through undoable edits, each operation as one step.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"

struct LinkList;
struct bnode;
struct rept;

// The three revisions of AdjustProbsCommand_bn.
enum AdjustProbsKind_bn : int32_t { FADE_PROBS = 0, SOFTEN_PROBS = 1, HARDEN_PROBS = 2 };

// ---- Link effect ----

// True when the parent at `slot` changes no row of the node's CPT beyond the odds ratio
// 1.00002; false without a CPT table. A CPT in counts is made current and its factor
// folded into the cells first (same values).
bool LinkHasNoEffect_bn(bnode* node, int32_t slot);
// Removes, node by node, every parent slot without effect (only that slot, so a second
// link from the same parent stays), as one compound step 8000.
void RemoveLinksWithoutEffect_bn(const bndlist& nodes);
// Appends {node, slot} for each link without effect into each node that does not carry
// `label`, then gives the node the label; label 2 examines every node and labels none.
void CollectIneffectiveLinks_bn(LinkList* links, const bndlist& nodes, int64_t label);

// ---- Softening, hardening and fading ----

// The nodes' CPTs are prepared for revising (counts with their experience, one compound
// step 4223; the nodes that can't be prepared drop out), then every count c that is not a
// marker becomes c + x d (a stored cell below 2e-6 then 0), with d the default experience
// of the node's state count. Nothing for an empty list or x = 0.
void ShiftCounts_bn(const bndlist& nodes, double x);
// The same with c becoming (1 - degree) c + degree d. Nothing for degree 0.
void FadeCounts_bn(const bndlist& nodes, double degree);
// The interactive fade, soften or harden of the nature nodes of the list, whose array is
// freed. Asks for a missing experience and for the degree; the whole command is one
// compound step 4223, taken back whole when the user cancels or a report ends it.
void AdjustProbsCommand_bn(bndlist* nodes, int32_t kind);

// ---- Random tables ----

// Each node that is discrete or has levels, and has states, gets a random function table
// when its relation acts functionally, else a random CPT: one compound step 3150.
void RandomizeTables_bn(const bndlist& nodes);
// A CPT whose every row is a random probability vector (step 4220).
void RandomizeCPT_bn(bnode* node);
// A uniformly drawn state per parent configuration (step 4232).
void RandomizeFuncTable_bn(bnode* node);

// ---- Configurations ----

// The product over the nodes that are not constant nodes of their CPT cell at the
// family's current states (state39), as true values. UNDEF_FLT for a node without a CPT
// table or with a negative current state in its family; a marker cell is the answer.
double ProbOfConfig_bn(const bndlist& nodes);
// A new text ("P(X=x|A=a,...)") of the configuration `index` of the node's family; -1
// gives "?+" and -2 "??". NULL for an index beyond the family's configurations. The
// caller frees the text.
char* ParentConfigText_bn(int32_t index, const bnode* node);
