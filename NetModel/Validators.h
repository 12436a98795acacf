// Validators of single values of nets and nodes: net, node, state and link names, CPTs,
// function tables of states and of reals, and levels arrays. Each either returns the name
// problem bits and writes the reason into the caller's buffer, or returns an error report
// that is recorded in the current message group but not shown (NULL when all is well);
// showing, re-texting or throwing it is the caller's choice. With repair, what can be
// mended is mended in place and the report's fix state says so.
#pragma once

#include <cstddef>
#include <cstdint>

#include "NetModel/NodeList.h"
#include "NetModel/Value.h"

struct bnet;
struct bnode;
struct rel;
struct Potential;
struct rept;

// Room of the reason buffers the validators write into (NULL is allowed instead).
constexpr size_t NAME_REASON_LEN_bn = 160;

// ---- Names ----

// Any problem of checkname is -1450 with the reason. With repair the name is mended in
// place; a missing (NULL or UNDEF_PTR) or empty name becomes "FixNet<n>", n counting from 1
// through the process. The slot's old text is freed when replaced.
rept* CheckNetName_bn(char** nameslot, const bnet* net, bool repair);
// checkname's bits; 0x40 (with the reason "'<name>' is the name of another node") when
// another node of the node's net has the name.
int32_t CheckNodeName_bn(char* name, const bnode* node, char* buffer, bool repair);
// -1466 with the reason. With repair a missing or empty name becomes a name made from
// "Fix" that no node of the node's net has.
rept* CheckNodeNameField_bn(char** nameslot, bnode* node, bool repair);

// checknames with every test but the missing array (a NULL array passes).
int32_t CheckStateNames_bn(char** names, int32_t count, char* buffer, bool repair);
// checknames with every test but the missing array and the missing name: link names may
// be absent, one by one or all together.
int32_t CheckLinkNames_bn(char** names, int32_t count, char* buffer, bool repair);
// -1451 with the reason. With repair an undefined array becomes an array of count names
// and every missing name becomes the default name of its state ("state<n>").
rept* CheckStateNamesField_bn(char*** namesslot, int32_t count, bnode* node, bool repair);
// -1452 with the reason, for the relation's link names. With repair (which needs the
// node) an undefined array becomes the relation's own array of count names, and every
// missing name becomes the printed input name of its parent, blanks turned into '_'.
rept* CheckLinkNamesField_bn(rel* relation, int32_t count, bnode* node, bool repair);

// A name for state `state` of the node: checkname without repair, leaving out the tests in
// `skip`; 0x40 ("is not unique") when another state of the node has the same name (case
// counts). -1 for a state outside the node's states.
int32_t CheckStateName_bn(char* name, const bnode* node, intstate state, int32_t skip,
                          char* buffer);
// The same for the link name of parent slot `predn`, against the names of the other slots
// when the relation has link names. -1 for a slot outside the node's parents.
int32_t CheckLinkName_bn(char* name, const bnode* node, int32_t predn, int32_t skip,
                         char* buffer);

// ---- Tables ----
// Each returns the first error report made, or else the last report made (NULL when
// every entry passed). A missing table (NULL or a marker address) is a report too.

// The CPT over `family` (the parents, then the node; last node fastest), one row of the
// node's states per parent configuration. `current` false means counts: sums and entries
// above 1 are not faults then. Each bad row is -1442 (named) or -1474. With repair or
// quietrepair the rows are mended (quietrepair also renormalises sums near 1).
// *hasundefs (when given) tells whether a row held an undefined entry.
rept* CheckProbTable_bn(float* table, const bndlist& family, bool current, bool named,
                        bool repair, bool quietrepair, bool ignorezerosums,
                        bool ignorenegatives, bool* hasundefs);
// The potential's table checked as the CPT of its last node given the others.
rept* CheckPotProbs(Potential& pot, bool current, bool named, bool repair, bool quietrepair,
                    bool ignorezerosums, bool ignorenegatives, bool* hasundefs);
// A state per parent configuration of the node: -4 .. numstates - 1 (-1463 below, -1464
// above). With repair a bad entry becomes 0.
rept* CheckFuncStates_bn(intstate* table, const bnode* node, bool named, bool repair);
// A real per parent configuration of a continuous node (-1476 for another node; with
// repair the node's own real table is then freed). With levels, an entry outside their
// range is -1477 (named) or -1478; with repair the range is widened to it.
rept* CheckFuncReals_bn(float* table, bnode* node, bool named, bool repair);

// ---- Levels ----

// Levels of a variable of `numstates` states: numstates entries for a DISCRETE variable,
// else numstates + 1 (2 when numstates is 0). `count` is the array's length; -1 takes the
// length of the allocator block that holds the levels (a variable's own array), so a
// short array is -1468 and never read past its end. Then -1479 an infinite discrete level,
// -1453/-1454/-1469 an undefined one, and -1422 levels out of order (unless the measure is
// NOMINAL or LOCAL; equal neighbours pass).
rept* CheckLevels_bn(const double* levels, int32_t count, int32_t numstates, int32_t discrete,
                     int32_t measure);
