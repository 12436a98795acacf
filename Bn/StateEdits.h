// Undoable edits of a node's states: discreteness, the number of states, reordering along
// state maps, state names and titles, and levels. Each edit either changes nothing (a
// refusal opens no step) or moves what it replaces into one step, so undo and redo
// exchange it back; tables that no longer fit the states move into the step with it.
#pragma once

#include <cstdint>

#include "Bn/Value.h"

struct bnode;
struct rept;
struct undorec;

// Results of the edits that answer with a number.
constexpr int STATE_EDIT_UNCHANGED_bn = 1;
constexpr int STATE_EDIT_DONE_bn = 0;
constexpr int STATE_EDIT_REFUSED_bn = -1;

// ---- Discreteness, number of states, reordering ----

// DISCRETE or CONTINUOUS. A node without levels becoming continuous gets zero thresholds
// with `makelevels`, else loses its states.
int ChangeNodeDiscrete_bn(bnode* node, int32_t discrete, bool makelevels);
// Every array is optional and taken over; one holding only the undefined value counts as
// none. `statemap` (old numstates entries) carries the finding to its new state. The
// node's and its children's tables move into the step.
int ChangeNodeStates_bn(bnode* node, int32_t numstates, char** names, double* levels,
                        float* cpt, float* experience, intstate* functable, int32_t* statemap);
// `oldtonew` (old numstates entries) and `newtoold` (newcount entries, or NULL to derive
// it) are taken over. NULL when done or when the maps change nothing; else the report.
rept* ReorderStates_bn(bnode* node, int32_t* oldtonew, int32_t* newtoold, int32_t newcount);

// ---- Names, titles and levels ----

// Names and texts are taken over. `skip` leaves name tests out, as for CheckStateName_bn.
int ChangeStateNames_bn(bnode* node, char** names);
int ChangeStateName_bn(bnode* node, intstate state, char* name, int32_t skip);
int ChangeStateTitles_bn(bnode* node, char** titles);
int ChangeStateTitle_bn(bnode* node, intstate state, char* title);
// An array of only UNDEF_DBL removes the levels.
int ChangeNodeLevels_bn(bnode* node, double* levels);
int ChangeNodeLevel_bn(bnode* node, double value, int32_t index);

// ---- Undo of these edits ----

bool UndoStateEdits_bn(undorec* step);
bool FreeStateEditsUndo_bn(undorec* step);
