// Sensitivity of a query node to findings at other nodes: the measurer record (`sensv`,
// type 47) with the tables its request flags ask for, the computation by exact updating
// (each query state entered in turn) cached against the net's findings-change stamp, and
// its getters. A measurer stands on its net's list while attached; removing its query node
// or one of its finding nodes, or freeing the net, detaches it, and a detached measurer
// answers every getter with an error and is only freed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Basic/SpecialVals.h"
#include "Basic/Ticks.h"
#include "Basic/Types.h"
#include "NetModel/NodeList.h"
#include "NetModel/Value.h"

struct bnet;
struct bnode;

// Request flags.
enum SensvFlags_bn : int32_t {
    BELIEF_SENSV = 1,       // belief changes of each query state
    ENTROPY_SENSV = 2,      // mutual information (entropy reduction)
    REAL_SENSV = 4,         // changes of the query's expected real value
    NODEVAR_SENSV = 8,      // variance of the query's beliefs
    VARIANCE_SENSV = 0x100, // variances of the belief changes and of the real mean
    RANGE_SENSV = 0x200,    // smallest and largest beliefs and real means
};

// Per finding node j, n_j doubles in one block: entry k of node j at offsets[j] + k.
struct sensvpernode {
    double* values = nullptr;
    size_t* offsets = nullptr;  // K + 1 entries
};

// A table that the flags did not ask for is NULL. nQ x K tables hold entry [i + j nQ].
struct sensv {
    uint16_t type = SENSV_TYPE;  // 1 once destroyed
    bnode* query = nullptr;
    int32_t numquery = 0;  // Q's states when the tables were made
    bndlist findings;  // own copy of the list given, nature and decision nodes only
    int32_t flags = 0;
    bnet* net = nullptr;  // NULL once detached
    tik stamp = 0;        // the net's findings-change stamp when the results were made
    char* queryname = nullptr;  // own copy, for reports after the query node has gone
    bool detached = false;
    bool realon = false;  // the last computation made the real results

    char* dconnected = nullptr;  // K bytes: 1 when finding node j is d-connected to Q
    double* querybeliefs = nullptr;  // nQ, scratch
    sensvpernode findingbeliefs;     // P_j(k) before any query state is entered
    sensvpernode realmeans;          // REAL: E[v | F_j = k]
    double* minbeliefs = nullptr;    // BELIEF and RANGE: nQ x K
    double* maxbeliefs = nullptr;
    double* beliefchangevars = nullptr;  // BELIEF and VARIANCE: nQ x K
    double* beliefvars = nullptr;        // NODEVAR: K
    double* minrealmeans = nullptr;      // REAL and RANGE: K
    double* maxrealmeans = nullptr;
    double* realmeanvars = nullptr;      // REAL and VARIANCE: K
    double* mutualinfos = nullptr;       // ENTROPY: K
    double* currentbeliefs = nullptr;    // nQ: Q's beliefs under the current findings
    double realmean = UNDEF_DBL;
    // Computed on first request after each computation.
    double realvariance = UNDEF_DBL;
    double entropy = UNDEF_DBL;
    double maxbeliefvariance = UNDEF_DBL;
};

// ---- Construction and destruction ----

// Makes the measurer in `sv`'s raw storage over a copy of `nodes`; every error (-2362,
// -2375, -2330, -2331, -2333) is shown and thrown, and then nothing of the measurer is left
// to free. The warning -2332 lets it be made.
void InitSensv_bn(sensv* sv, bnode* query, const bndlist& nodes, int32_t flags);
// Destroys a measurer (detached or not): its tables, its place on its net's list; tag 1.
void FreeSensv_bn(sensv* sv);
// InitSensv_bn in storage of its own; the storage is freed again when it throws.
sensv* NewSensv_bn(bnode* query, const bndlist& nodes, int32_t flags);
// FreeSensv_bn and the storage.
void DeleteSensv_bn(sensv* sv);

// ---- Computing ----

// Recomputes when the net's findings-change stamp differs from the measurer's; the net's
// findings, modes, undo history and change stamps are as before on every exit. Throws the
// computation's error, "Action aborted by user" for a halt.
void ComputeSens_bn(sensv* sv);

// The wait that receives the computation's progress, or NULL (progress then does nothing).
void SetSensitivityWait_bn(struct wait_fc* wait);

// The net's measurers whose query node or one of whose finding nodes carries `label`
// (nodes about to leave the net) are detached; at the net's destruction all of them are,
// and the net's list is freed.
void DetachSensitivitiesOf_bn(bnet* net, int64_t label);
void DetachAllSensitivities_bn(bnet* net);

// ---- Getters: each throws its error report ----

double GetMutualInfoSens_bn(sensv* sv, const bnode* node);
double GetBeliefVarianceSens_bn(sensv* sv, const bnode* node);
double GetRealVarianceSens_bn(sensv* sv, const bnode* node);
// Belief changes of query state `state`; each output that is not NULL is filled.
void GetBeliefSens_bn(sensv* sv, const bnode* node, intstate state, double* variance, double* minimum,
                      double* maximum, double* current);
// Changes of the query's real mean; each output that is not NULL is filled.
void GetRealSens_bn(sensv* sv, const bnode* node, double* variance, double* minimum, double* maximum,
                    double* current);
// The query's real variance, entropy and largest belief variance under the findings.
double GetRealVariance_bn(sensv* sv);
double GetEntropy_bn(sensv* sv);
double GetBeliefVariance_bn(sensv* sv);
// Whether a finding at the node can change nothing (d-separated, or measure exactly 0).
bool SensIsNil_bn(sensv* sv, const bnode* node);
// Sorts the list by decreasing measure (real-mean variance, else mutual information, else
// belief variance, as `flags` and the tables allow); nodes outside the measurer count 0.
void SortBySens_bn(sensv* sv, bndlist* list, int32_t flags);

// The value of a query state: its level, or the midpoint of its interval.
double SensStateValue_bn(const bnode* query, intstate state);
