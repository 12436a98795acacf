// Undoable edits of a node's relation: its CPT whole, as an array or row by row, its
// function tables and experience whole or entry by entry, learning one case, preparing
// CPTs for revising from cases, and its equation. Reports are returned: none when done,
// the standard "No action required" when nothing changed, else the refusal (shown at
// level 3 unless said otherwise), with the node unchanged and no step opened. Tables
// passed in are taken over, refused ones included.
#pragma once

#include <cstdint>

#include "NetModel/Value.h"

struct Potential;
struct bndlist;
struct bnode;
struct eqncontext;
struct pfunc;
struct rept;

// ---- Whole tables (checked only with `check` and a table) ----

// The potential's contents pass to the node (its record is left empty). `current`: the
// cells are probabilities, else counts.
rept* SetNodeCPT_bn(bnode* node, Potential* pot, bool current, bool check);
// One row of node states per parent configuration, or NULL for none.
rept* SetNodeCPTArray_bn(bnode* node, float* table, bool current, bool check);
rept* SetNodeFuncStates_bn(bnode* node, intstate* table, bool check);
rept* SetNodeFuncReals_bn(bnode* node, float* table, bool check);
rept* SetNodeExperienceTable_bn(bnode* node, float* table, bool check);
rept* DeleteNodeTables_bn(bnode* node);

// ---- Rows and entries: one state per parent in parent order, WILDCARD_STATE meaning
//      every state of that parent ----

constexpr intstate WILDCARD_STATE = -5;

// A row with wildcards is written as a whole-CPT step and an experience step.
rept* SetNodeCPTRow_bn(bnode* node, const intstate* parentstates, const float* row,
                       bool current, bool check);
rept* SetNodeExperienceAt_bn(bnode* node, const intstate* parentstates, double value,
                             bool check);
rept* SetNodeFuncStateAt_bn(bnode* node, const intstate* parentstates, intstate state,
                            bool check);
rept* SetNodeFuncRealAt_bn(bnode* node, const intstate* parentstates, double value,
                           bool check);

// ---- Learning and revising ----

// Adds one case (states of the parents, then the node) with weight `degree` (negative
// unlearns) to the CPT, made in counts first. -1 when the relation can't be prepared, else
// the result of the count update (0, COUNT_BELOW_ZERO when more would be unlearned than
// learned, or COUNT_BEYOND_TABLE).
int LearnCaseIntoCPT_bn(bnode* node, const intstate* familystates, double degree);
// Prepares the node's CPT for revising: counts, the old CPT and experience in a step.
rept* PrepareCPTForRevising_bn(bnode* node, bool ask);
// The same for every node of the list, as one compound step; the list keeps only the nodes
// that were prepared. After a cancel the user may cancel the whole operation, which
// empties the list.
void PrepareCPTsForRevising_bn(bndlist* nodes, bool ask);
// Notes a table change of each node, for callers that changed tables in bulk.
void NotifyTablesChanged_bn(const bndlist& nodes);

// ---- Equation ----

// Sets the equation from `text`, parsed against the node in `context` and bound; blank
// text removes the equation. The text is always taken over: kept as the equation or freed,
// so no caller has a failure path of its own. `wording` set words a parse error as
// "..., in equation of node X".
rept* ChangeNodeEquation_bn(bnode* node, char* text, eqncontext* context, bool wording);
// Installs the text and its parsed form: bound first, so a failed binding leaves the old
// equation and its map as they were. The text and the parsed form are always taken over.
rept* ChangeNodeEquationParsed_bn(bnode* node, char* text, pfunc* parsed);

// The saved relation of a step: tables only, freed with FreeSavedRelation_bn.
struct rel;
rel* NewSavedRelation_bn();
void FreeSavedRelation_bn(rel* saved);

// What every table change and its undo end with: sampling bounds dropped, clique tables
// freed, beliefs invalidated, views redrawn (reshaped with `reshape`), prior beliefs of a
// nature node recomputed, views told, and (with `note`) the change noted.
void EndTableChange_bn(bnode* node, bool reshape, bool note);
