// The net record: a net owns its nodes, parent placeholders and defining nodes, their
// names (the name table maps each to its node), its undo history and what compiling and
// updating keep. Also unique node names, the 64-bit unique labels traversals stamp on
// nodes, and the registry of static name arrays that link names share instead of owning.
// A destroyed net keeps the type tag 1 so that the argument checks see a deleted net.
#pragma once

#include <cstdint>

#include "Basic/Memory.h"
#include "Basic/Ticks.h"
#include "Basic/Types.h"
#include "NetModel/NodeGroups.h"
#include "NetModel/NodeList.h"
#include "NetModel/UserFields.h"
#include "NetModel/Potential.h"

struct bnet;
struct bnode;
struct casefileindex;
struct clique;
struct environ_pz;
struct eqncontext;
struct filespec;
struct namingruns_bn;
struct readstate_bn;
struct sensv;
struct symtab_sy;
struct undorec;
struct vnet;

// The views of a net; the views themselves belong to their windows.
struct vnetlist {
    vnet** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// The sensitivity measurers attached to a net; the measurers belong to their makers.
struct sensvlist_bn {
    sensv** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// What parent switching leaves behind: a record with one block of its own.
struct linkswitch_bn {
    void* block = nullptr;
};

struct linkswitches_bn {
    linkswitch_bn** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// Working potentials of updating and decisions.
constexpr int NUM_WORK_POTS_bn = 5;

// Order states of the node list.
enum DagState_bn : int32_t { DAG_TO_COMPUTE = 0, DAG_WITH_CYCLES = 1, DAG_ACYCLIC = 2 };

// Compile levels of a net (`JuncStep`): raised by the compile and belief updating, lowered
// by edits (Bn/core/InferenceServices.h).
enum JuncStep_bn : int32_t {
    NOT_COMPILED_JS = 0,
    HAS_JUNC_TREE_JS = 1,
    TABLES_ALLOC_JS = 2,
    TABLES_FILLED_JS = 3,
    FINDINGS_ENTERED_JS = 4,
    PROPAGATED_JS = 5,
};

struct bnet {
    uint16_t type = BNET_TYPE;  // 1 once destroyed
    char* name = nullptr;
    bndlist nodes;  // the real nodes, in the net's order
    bndlist stubs;  // the parent placeholders
    char* title = nullptr;
    char* comment = nullptr;
    const char* author = nullptr;      // shared with copies, never freed here
    const char* whochanged = nullptr;  // likewise
    int64_t whenchanged = 0;           // seconds since the epoch
    int32_t locked = 0;
    int32_t numdimensions = 0;  // time dimensions of link delays
    struct eqncontext* eqncontext = nullptr;
    bool conxvalid = true;
    bool autoupdate = true;
    linkswitches_bn linkswitches;
    void* userdata = nullptr;      // the caller's, never touched
    userfields fields;
    bool mpemode = false;
    bndlist definenodes;
    grouplist_bn groups;  // owned, in creation order
    sensvlist_bn sensitivities;  // the array is owned, the measurers are not
    vnetlist* visnet = nullptr;
    environ_pz* env = nullptr;
    bool caseundo = true;  // a whole case entered with undo mode -1 records a step
    bool compileflag = false;
    bool statsvalid = false;
    bndlist* subnets = nullptr;  // views of `nodes`, one per connected part
    int32_t numsubnets = 0;

    // Statistics: -1 until computed.
    int32_t numcycles = -1;
    int32_t numnaturenodes = -1;
    int32_t numdecnnodes = -1;
    int32_t numutilnodes = -1;
    int32_t numconstnodes = -1;
    int32_t numlinks = -1;      // between real nodes
    int32_t numstublinks = -1;  // from parent placeholders
    int32_t numdelaylinks = -1;
    int32_t numloops = -1;
    int32_t nozeroprobs = -1;  // 1 when no nature node's CPT holds a zero cell
    double numcptentries = -1.0;
    double numdecnconds = -1.0;
    int32_t numevidnodes = -1;
    int32_t numlikelihoodnodes = -1;
    int32_t hasdecnutil = -1;  // whether decision or utility nodes are there

    int32_t dagstate = DAG_TO_COMPUTE;
    int32_t JuncStep = 0;
    double findingsprob = UNDEF_DBL;  // probability of the findings, kept by updating
    // The joint-probability cache: the joint of the last node list asked for (normalised,
    // over the list in the caller's order) and a copy of that list. Every completed update
    // frees the table, so a table here always answers for the current beliefs.
    Potential jointprobs;
    bndlist jointnodes;
    Potential workpots[NUM_WORK_POTS_bn];
    int32_t* workints = nullptr;
    void* inferblock = nullptr;  // owned
    int32_t inferwords[4] = {0, 0, 0, 0};

    filespec* casefile = nullptr;
    int32_t caseposn = -2;
    casefileindex* caseindex = nullptr;
    bool autoupdatemode = true;
    readstate_bn* readstate = nullptr;  // owned block
    symtab_sy* nametable = nullptr;     // made when the first node is added
    bndlist auxnodes;
    bndlist elimorder;  // count -1: none
    clique* cliques = nullptr;
    undorec* undos = nullptr;
    undorec* redos = nullptr;
    int32_t sublevel = 0;
    // Where the numbering of default names starts; a hint that naming may move on.
    mutable int64_t nodecounter = 1;   // next number tried for "Node"
    mutable int64_t paramcounter = 1;  // next number tried for "Param"
    // Owned: per name, the numbers that made it a name of the table when last numbered.
    mutable namingruns_bn* namingruns = nullptr;
    char* filename = nullptr;
    tik savedstamp = 0;
    tik curstamp = 0;
    tik secondstamp = 0;
    int32_t beliefvalid = -1;  // 1 all nature and decision nodes current, 0 not, -1 undecided
    // The file name was made up, not chosen (a net read from a foreign file): a file of
    // that name may be another net's, so the first plain save asks where to save.
    bool filenameunconfirmed = false;

    bool IsModified() const { return savedstamp != curstamp; }
};

// ---- Construction and destruction ----

// Constructs a net in `net`'s raw storage; the name is taken over. With a model,
// `whenchanged` is the time of creation.
void InitBNet_bn(bnet* net, const bnet* model, char* name, environ_pz* env);
// Destroys a net with everything it owns; the caller releases the storage.
void FreeBNet_bn(bnet* net);
// A new net record in storage of its own (InitBNet_bn).
bnet* NewBNet_bn(const bnet* model, char* name, environ_pz* env);

// The time dimensions the delay, persistence and position arrays of a node are laid out
// over: its net's, at least one (one without a net).
inline int32_t NetLayoutDims_bn(const bnet* net) {
    return layoutdims_ut(net ? net->numdimensions : 0);
}
// Frees every node of the list and its array (views of the nodes unlinked when asked).
void FreeBNodes_bn(bndlist* list, bool unlinkviews);
// Frees the placeholders no node or defining node of the net has as a parent.
void PurgeUnmarkedNodes_bn(bnet* net);

// ---- Unique labels ----

int64_t NewUniqueLabel_bn();
// Test hook: the next label handed out.
void SetUniqueLabelCounter_bn(int64_t next);

// ---- Unique node names ----

// A new node name unused in the net, at most MAX_NAME_LEN_SY characters: method 0 the
// model when free, else as 1; 1 the next free letter (one-letter models), else numbered;
// 2 numbered from 1; 5 numbered after the model's trailing digits; 6 the model when free,
// else as 5; 9 (no net) the model and a process-wide number. A new text.
char* UniqueNodeName_bn(const char* model, const bnet* net, int32_t method);
// Appends to the name in `buffer` (MAX_NAME_LEN_SY + 1 bytes) the first number from
// `start` that makes it unused in the net, shortening the name where the number would not
// fit; returns the number.
int64_t UniqueNodeNumber_bn(char* buffer, int64_t start, const bnet* net);

// ---- Static name arrays ----

// Start (register the arrays) and stop (empty the registry, reset node serial numbers).
void InitBNUtils_bn(bool start);
bool IsStaticNameArray_bn(char* const* names);
// "Arg0" .. "Arg20": names of links without a parent name.
char* const* DefaultArgNames_bn();
// A registered array whose first `count` names equal the array's replaces it (the array is
// freed); NULL for an array of only NULL names; otherwise the array itself.
char** UseStaticNames_bn(char** names, int32_t count);
// A private copy of a registered array, else the array itself.
char** PrivateStaticNames_bn(char** names, int32_t count);
// Frees the names and the array unless registered; true for a registered one.
bool FreeNameArray_bn(char** names, int32_t count);
// Mode 0 shares a registered array and copies others; 1 copies a registered array and
// takes others over; 2 copies always. NULL and UNDEF_PTR: as they are in mode 0, else a
// zeroed array of `count` entries (NULL for none).
char** CopyOrShareArray_bn(char** names, int32_t count, int32_t mode);
