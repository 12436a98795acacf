// The node record: one variable of a net with its parents, children, relation, findings,
// beliefs and documentation; a parent placeholder (STUB_TYPE) is the same record standing
// for a parent outside the net and keeps only its variable. preds_self always ends with
// the node itself and preds is a view of its array with one entry fewer; every live node
// holds a serial number no other live node holds.
#pragma once

#include <cstdint>

#include "Basic/Types.h"
#include "NetModel/NodeGroups.h"
#include "NetModel/NodeList.h"
#include "NetModel/Relation.h"
#include "NetModel/SliceVector.h"
#include "NetModel/UserFields.h"
#include "NetModel/Value.h"
#include "NetModel/Variable.h"

struct bnet;
struct clique;
struct definerec;
struct exprn;
struct vnodelist;

enum NodeKind : int32_t {
    NATURE_NODE = 0,
    CONSTANT_NODE = 1,
    DECISION_NODE = 2,
    UTILITY_NODE = 3,
    DISCONNECT_NODE = 4,
    ADVERSARY_NODE = 5,
    UNKNOWN_KIND = 6,
};

// The positions a node takes in one list while it stands there several times.
struct scratchpositions_bn {
    int32_t* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

struct bnode {
    uint16_t type = BNODE_TYPE;  // BNODE_TYPE or STUB_TYPE; 1 once destroyed
    int32_t kind = UNKNOWN_KIND;
    Variable var;

    // Documentation. author and whochanged are shared with copies and never freed here.
    char* title = nullptr;
    char* comment = nullptr;
    const char* author = nullptr;
    const char* whochanged = nullptr;
    int64_t whenchanged = 0;  // seconds since the epoch
    int32_t locked = 0;

    bndlist preds_self;  // the parents, then the node itself
    bndlist preds;       // view of preds_self's array without its last entry
    bndlist succs;
    struct rel rel;  // bound to preds and preds_self

    // Time: one entry per parent and dimension (parent-major), or one per dimension.
    exprn** delayeqns = nullptr;
    exprn** persisteqns = nullptr;
    double* delays = nullptr;  // may be NADDR
    double* persist = nullptr;   // may be NADDR
    double* position = nullptr;  // may be NADDR

    void* userdata = nullptr;        // the caller's, never touched
    userfields fields;
    int32_t subnetnum = 0;
    bool isdef = false;     // a defining node
    vnodelist* vns = nullptr;

    Value finding;
    Value calcval;
    float* belief = nullptr;   // one per state, owned
    // Beside the findings and beliefs, which every update reads with them.
    clique* homecliq = nullptr;
    bool beliefvalid = false;
    bnet* innet = nullptr;  // for a placeholder, the net of the child that uses it
    float* exputils = nullptr;  // expected utilities of a decision node, owned

    intstate state39 = 0;     // the current state in walks over tables and scenes
    double curvalue = UNDEF_DBL;  // the current real value in those walks

    bndlist definenodes;
    grouplist_bn groups;          // the node groups it belongs to; the array is owned
    definerec* define = nullptr;  // owned block of a defining node
    bndlist neighbors;            // moral-graph neighbours; count -1 until built
    bndlist elimneighbors;        // working list of the elimination search; count -1 until built
    // Compile scratch: elimneighbors serves as the fill list (triangulated-graph
    // neighbours); elimposn is the node's place in the order last filled in.
    int32_t elimposn = 0;
    bnode* follow = nullptr;     // fill-in: the node this one's fill edges pass on to
    int32_t followindex = 0;     // fill-in: the last position that visited this node
    int32_t searchcell = -1;     // maximum cardinality search: the node's cell
    int32_t cliquescratch = 0;   // largest madj size minus 1 among its later neighbours
    int32_t ordergroup = 0;      // decision ordering group of the elimination order
    twoarrayrecord* samplebounds = nullptr;  // owned, rebuilt on demand
    bnode* reachedfrom = nullptr;
    int32_t travflags = 0;  // flags of the d-connection search

    // Working words of inference, decisions, sensitivity and case processing.
    int32_t number = 0;   // scratch number of NumberNetNodes_bn
    int32_t index67 = 0;  // scratch position in a list
    scratchpositions_bn positions67;
    int32_t work1 = 0;
    int32_t work2 = 0;
    float* parenttable = nullptr;  // one entry per parent configuration, owned
    float* familytable = nullptr;  // one entry per configuration of parents and node, owned
    float* workvector = nullptr;   // owned

    int32_t serial = -1;  // creation order among live nodes
    int64_t label = 1;   // the last unique label that marked the node
    int64_t label2 = 1;  // second label, for traversals that must leave `label` alone

    bool IsStub() const { return TYPEOF(this) == STUB_TYPE; }
};

// ---- Construction and destruction ----

// Constructs a node in `node`'s raw storage: the kind, variable, net and documentation
// references come from `model` when given (the name is taken over, not copied).
void InitBNode_bn(bnode* node, const bnode* model, char* name);
// Destroys a node or placeholder that is no longer in any list of its net; the caller
// releases the storage.
void FreeBNode_bn(bnode* node);
// A new node record in storage of its own (InitBNode_bn); the name is taken over.
bnode* NewBNode_bn(const bnode* model, char* name);
// FreeBNode_bn and the storage.
void DeleteBNode_bn(bnode* node);

// ---- Serial numbers ----

// The serial number a new node takes: the most recently released one, else the next.
int32_t TakeNodeSerial_bn();
void ReleaseNodeSerial_bn(int32_t serial);
// Environment close: the counter starts again at 0 and the free list is emptied.
void ResetNodeSerials_bn();

// ---- The parent list ----

// Appends `parent` to the node's parents as a change of the record alone (no undo step, no
// notice, no table resized): `preds_self` gets the parent before the node itself, `preds`
// stays its view without the node, and the relation's table is over the new family. The
// parent's child list is the caller's to keep.
void AppendParent_bn(bnode* node, bnode* parent);

// ---- Parent placeholders ----

// A placeholder without net (kind DISCONNECT_NODE); the name is taken over.
bnode* NewStubNode_bn(char* name);
// A placeholder for the real node `parent` in `net`, named Param1, Param2 …; with
// `registered`, added to the net's placeholders and its name table.
bnode* NewParentStub_bn(const bnode* parent, bnet* net, bool registered);
// Puts a placeholder for the parent at `index` in its place; the link keeps a name.
bnode* MakeParentStub_bn(bnode* node, int32_t index, bool registered);
// The default name of the link from parent `index`, unique among the node's link names
// and at most MAX_NAME_LEN_SY characters. A new text.
char* DefaultInputName_bn(const bnode* node, int32_t index);

// The name parent link `index` is shown under: its link name, else the parent's name (with
// "_" and its delay orders when the parent fills several delayed slots and that fits in 29
// characters), else "Arg<index>". `buffer` (MAX_NAME_LEN_SY + 1 bytes) may hold the text.
const char* PrintInputName_bn(int32_t index, const bnode* node, char* buffer);

// ---- Full tables over the parent configurations ----

// The experience of a table row without one of its own: the process-wide default (1.0)
// when not negative, else its magnitude spread over the states.
double DefaultExperience_bn(int32_t numstates);

// Fill value that leaves a new table unfilled.
constexpr int32_t NO_FILL_bn = -12;

// New tables of one entry per parent configuration of the relation, each entry `fill`
// (unless NO_FILL_bn); NULL after an out-of-memory report when the table can't be made.
float* NewFullExperienceTable_bn(const struct rel* relation, float fill);
intstate* NewFullFuncTable_bn(const struct rel* relation, intstate fill);
float* NewFullRealTable_bn(const struct rel* relation, float fill);

// Copies of the node's tables, NULL when it has none or after an out-of-memory report.
float* CopyExperienceTable_bn(const bnode* node);
intstate* CopyFuncStateTable_bn(const bnode* node);
float* CopyFuncRealTable_bn(const bnode* node);
