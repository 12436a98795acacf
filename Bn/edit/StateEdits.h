// Undoable edits of a node's states: discreteness, the number of states, reordering along
// state maps, state names and titles, and levels. Each edit either changes nothing (a
// refusal opens no step) or moves what it replaces into one step, so undo and redo
// exchange it back; tables that no longer fit the states move into the step with it.
#pragma once

#include <cstdint>

#include "NetModel/Relation.h"
#include "NetModel/Value.h"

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

// ---- Steps of these edits ----

// A relation's tables as a step holds them (the CPT's table with its size and factor).
struct savedtables_bn {
    float* cpt = nullptr;
    int64_t cptsize = 0;
    double factor = 1.0;
    float* experience = nullptr;
    intstate* functable = nullptr;
    float* realtable = nullptr;
    bool probscurrent = true;
    int32_t probsokay = -1;
    int32_t chance = UNKNOWN_CHANCE;  // the kind of relation the tables were settled as
    bool withreal = false;  // the real function table was taken too
};

// Which parts of a node a step holds; applying exchanges exactly those.
enum StatesUndoParts_bn : int32_t {
    HOLDS_DISCRETE = 0x1,    // discreteness and measure
    HOLDS_COUNT = 0x2,       // the state count
    HOLDS_NAMES = 0x4,       // the state names
    HOLDS_TITLES = 0x8,      // the state titles
    HOLDS_LEVELS = 0x10,
    HOLDS_FINDING = 0x20,    // the finding's value and state
    HOLDS_LIKELIHOOD = 0x40, // the finding's likelihood vector
    HOLDS_BELIEFS = 0x80,    // the belief and expected-utility vectors
    HOLDS_RELATION = 0x100,  // the node's own tables
    HOLDS_STATETABLE = 0x200,  // only the state function table
    HOLDS_REALTABLE = 0x400,   // only the real function table
    HOLDS_CHILDREN = 0x800,    // the children's tables
    HOLDS_MAPS = 0x1000,       // the two state maps of a reorder
};

// The contents of a step of these edits (the step's `data`). `numstates` is always the
// count the held names, titles and vectors are laid out over.
struct statesundo_bn {
    int32_t parts = 0;
    int32_t discrete = 0;
    int32_t measure = 0;
    int32_t numstates = 0;
    char** states = nullptr;
    char** titles = nullptr;
    double* levels = nullptr;
    double findvalue = UNDEF_DBL;
    intstate findstate = UNDEF_STATE;
    float* likelihood = nullptr;
    float* belief = nullptr;
    float* exputils = nullptr;
    savedtables_bn own;
    savedtables_bn* children = nullptr;  // one per child, in the order of the child list
    int32_t numchildren = 0;
    int32_t* oldtonew = nullptr;
    int32_t* newtoold = nullptr;
};

// Opens a step of `code` for the node with an empty contents record (with a slot for each
// child); the record is the step's `data`.
statesundo_bn* OpenStatesUndo_bn(int32_t code, bnode* node, undorec** stepout);
// Exchanges the parts the record holds with the node's.
void ExchangeStatesUndo_bn(bnode* node, statesundo_bn* saved);
// Moves the node's own tables into `saved` (the real table only `withreal`), leaving the
// node without them; the table records remember the sizes they were laid out over.
void TakeNodeTables_bn(bnode* node, savedtables_bn* saved, bool withreal);
// Moves every child's tables into the record's slots (HOLDS_CHILDREN); the step counts
// them in `num`.
void TakeChildrenTables_bn(bnode* node, statesundo_bn* saved, undorec* step);

bool UndoStateEdits_bn(undorec* step);
bool FreeStateEditsUndo_bn(undorec* step);
