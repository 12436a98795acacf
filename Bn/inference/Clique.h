// Cliques and sepsets of a junction tree, the clique list of a net and the clique-number
// pool. A clique's neighbour, sepset and sent-flag arrays run in parallel; each sepset is
// shared by the two cliques it joins and destroyed once, from the neighbour with the lower
// clique number. A compiled net's `cliques` points to its first clique, which owns the
// net's clique list (`tree`); every other clique and every sepset has `tree` NULL.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"
#include "NetModel/Potential.h"

struct bnet;
struct clique;

// Runs at most in the kept walk between a clique's table and a sepset's; tables with more
// alternations are walked the general way.
constexpr int32_t MAX_SEPSET_RUNS = 16;

// A clique's table against one of its sepsets' (whose nodes stand in the clique's in the
// same order): the clique's nodes in runs, each run all in the sepset or all outside it,
// so that messages walk both tables without setting up a walk. Kept with the sepset for
// each of its two cliques, and remade when either table's node list has changed.
// Laid out so that a walk of up to six runs reads only the record's first 128 bytes.
struct sepsetruns {
    const clique* owner = nullptr;
    uint64_t layout = 0;  // the table layout it was made for (0: never made)
    bnode* const* cliquenodes = nullptr;
    bnode* const* sepsetnodes = nullptr;
    int64_t cells = 0, sepsetcells = 0;  // the two tables' sizes the runs make
    int32_t numcliquenodes = 0;
    int32_t numsepsetnodes = 0;
    int32_t numruns = -1;  // -1: the tables can't be walked by runs
    bool shared[MAX_SEPSET_RUNS] = {};
    int64_t sizes[MAX_SEPSET_RUNS] = {};
};

// A clique's probability table as its CPTs alone make it, kept from one refill for the
// next: a refill under the same CPTs and the same observed states of the members copies it
// instead of multiplying the CPTs in again. `key` holds what the cells were made from, so
// the cells are only taken when every input matches bit for bit.
struct cptproduct {
    float* cells = nullptr;
    int64_t size = -1;  // cells kept; -1: nothing kept
    double factor = 1.0;
    unsigned char* key = nullptr;
    size_t keybytes = 0;
    // While a refill runs: how far the key has been checked or written, and what the
    // clique does (TAKE_CP copies, KEEP_CP multiplies and keeps, NONE_CP neither).
    size_t cursor = 0;
    int8_t use = 0;

    cptproduct() = default;
    ~cptproduct();
    cptproduct(const cptproduct&) = delete;
    cptproduct& operator=(const cptproduct&) = delete;
    void release();
};

using Clique = clique;

// A growable array of clique references; full arrays grow to twice their capacity plus 32.
struct cliquelist {
    clique** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    int32_t num() const { return count; }
    bool empty() const { return count <= 0; }
    clique*& operator[](int32_t i) { return items[i]; }
    clique* operator[](int32_t i) const { return items[i]; }

    void add(clique* cliq);
    // Shrinks the array to the count when more than `slack` entries stand empty.
    void trim(int32_t slack);
    void freearray();
};

// What a clique is doing in belief propagation. A built junction tree leaves its cliques
// UNCHANGED_CS; reset tables and entered findings make them CHANGED_CS, and so does a message
// received while collecting; a walk moves them on through COLLECTED_CS and DISTRIBUTING_CS to
// FINISHED_CS. A decision net's root is ROOT_WAITS_CS until all its neighbours have collected.
// VISITED_CS marks cliques during the junction tree's own walks, which end UNCHANGED_CS.
enum CliqueState_bn : int32_t {
    ROOT_WAITS_CS = 0,
    UNCHANGED_CS = 1,
    CHANGED_CS = 2,
    COLLECTED_CS = 3,
    DISTRIBUTING_CS = 4,
    FINISHED_CS = 5,
    VISITED_CS = 6,
};

struct clique {
    // The fields every message reads come first, so that a message touches few cache lines
    // of each clique and sepset.
    int32_t index = -1;  // position in the net's clique list; -1 for a sepset
    CliqueState_bn state = UNCHANGED_CS;
    bool onlist = false;      // in the propagation work queue
    // The probability table stands for 1 in every cell (factor 1) without its cells being
    // written: the first message into it writes them all. WriteOnes_bn makes it real.
    bool ones = false;
    bool awaitscpt = false;  // while filling: the table is left for its first CPT to write
    // Marked `ones`, the table awaits a fold of its CPTs the refill left pending (its number
    // among the refill's folds; -1: none). WriteOnes_bn makes it.
    int32_t pendingfold = -1;
    cliquelist neighs;
    clique** sepsets = nullptr;  // parallel to neighs
    uint8_t* sent = nullptr;  // message-sent flags, parallel to neighs
    // The table scope within which each potential (probs, scratch, utils, scratchutils)
    // was last brought over the uninstantiated members.
    uint64_t freein[4] = {0, 0, 0, 0};
    sepsetruns* runs = nullptr;  // sepsets only: two, made on first use
    Potential probs;         // over the uninstantiated members; table made by the tables module
    Potential scratch;       // sepsets only
    bndlist membs;           // sorted by elimination position, ascending
    double tablesize = 1.0;  // configurations of all members, capped; fixed at construction
    int32_t sepsetcapacity = 0;
    int32_t sentcapacity = 0;
    Potential utils;         // nets with decision or utility nodes only
    Potential scratchutils;  // sepsets only
    int32_t number = 0;      // from the clique-number pool
    // The findings version and table layout under which a refill last found the allocated
    // potentials over the uninstantiated members (0: never), so that a refill under the
    // same ones need not look at the members again.
    uint64_t freefindings = 0;
    uint64_t freelayout = 0;
    // The sums of the probability table onto each uninstantiated member, and the belief
    // pass they were made for.
    double* marginals = nullptr;
    uint64_t marginalsof = 0;
    // On the exact road: the lifts of the products into the table since it was filled,
    // multiplied together (ExactProducts.h).
    double productlift = 1.0;
    // The largest entries of the likelihoods multiplied into the table since the last walk
    // or filling, multiplied together: what the findings entered weigh apart from their
    // probability.
    double likelihoodscale = 1.0;
    cptproduct initial;  // nets without decisions only; freed with the clique tables
    cliquelist* tree = nullptr;  // the net's clique list, owned by its first clique
    // First clique only: the most a cell of the propagated tables may be off, relative to
    // their total. A filling leaves it at float's smallest steps, made larger on the usual
    // road by the inverse of the findings' probability; each finding added to propagated
    // tables makes it larger by the inverse of its own (the update's reckoning).
    double cellerror = 0;

    // A clique over a copy of `members` taking the next number of the pool.
    clique(const bndlist& members, int32_t index);
    // Frees its arrays, potentials and members and returns its number to the pool; the
    // sepsets it shares are not touched (FreeCliqueList_bn destroys those).
    ~clique();
    clique(const clique&) = delete;
    clique& operator=(const clique&) = delete;

    // The sepset shared with neighbour i.
    clique* SepsetWith(int32_t i) const { return sepsets[i]; }
};

// The uninstantiated members of a clique: the node list of its probability table.
inline const bndlist& GetVarNodes(const clique* cliq) { return cliq->probs.nodes; }

// The net's clique list, or NULL when it has no junction tree (or one without cliques).
cliquelist* NetCliques_bn(const bnet* net);
// Hands the list over to the net (its first clique keeps it); an empty list is freed.
// Any junction tree the net had must be freed first.
void SetNetCliques_bn(bnet* net, cliquelist* list);
// A new empty clique list.
cliquelist* NewCliqueList_bn();

// Destroys every clique and sepset of the list and empties it (the array is freed).
void FreeCliqueList_bn(cliquelist* list);
// FreeCliqueList_bn and the list record of NewCliqueList_bn; nothing for NULL.
void DeleteCliqueList_bn(cliquelist* list);
// Destroys the junction tree whose first clique is given, with the clique list it owns;
// nothing for NULL.
void FreeCliques_bn(clique* first);
// Start/stop routine of the clique-number pool: at stop the released numbers are dropped
// and numbering starts again at 0; the table threads stop and the messages' kept work
// memory is freed with them.
void FreeCliqueIds_bn(bool start);
