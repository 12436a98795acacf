// Belief updating over a compiled net's junction tree: the update driver that raises the
// compile level to PROPAGATED_JS, entering findings into home cliques, Hugin propagation
// (every sepset keeps the marginal it last passed; a message is the ratio of the new
// marginal to that one) and reading beliefs and expected utilities from home cliques.
// The work queue lives in the net's inference block and is reused by every propagation.
#pragma once

#include "Bn/core/InferenceServices.h"

struct bnet;
struct bnode;
struct rept;
struct bndlist;
struct clique;
struct cliquelist;
struct Potential;
struct sumwork;
struct sepsetruns;

// Results of a propagation whose findings have probability 0, and of one that could not
// send a message.
constexpr int ZERO_FINDINGS_PROB_bn = -11;
constexpr int PROPAGATION_FAILED_bn = -2;

// Updating beliefs, and reading a node's beliefs or expected utilities through an update
// (the folders below the inference reach these through Bn/core/InferenceServices.h).
rept* AutoUpdateBeliefs_bn(bnet* net, bool update);
// An update that finds no findings with a probability short of 1 (0 included) goes on to
// hunt for conditions declared impossible that are not.
rept* UpdateBeliefs_bn(bnet* net, bool refreshviews, bool printprob, bool complain);
// The probability of the current findings, updating beliefs first when the net is not
// propagated; -1.0 when that update fails.
double FindingsProbability_bn(bnet* net);
const float* ComputeNodeBeliefs_bn(bnode* node);
const float* ComputeNodeExpectedUtils_bn(bnode* node);
// Multiplies a node's new finding into its home clique (level 4 and up).
void EnterFindingInClique_bn(bnode* node);

struct cliquequeue;
struct walkrecord;
struct zeroblocks;

// One propagation walk over a net's junction tree: all that collect and distribute keep
// besides the cliques themselves. The work queue lives in the net's inference block and is
// reused by every walk. A step that fails sets `failed` with its report in `error`, the
// walk's only error channel, and the walk stops there.
struct propagation {
    bnet* net = nullptr;
    cliquequeue* queue = nullptr;
    int phase = 1;  // 1: unchanged cliques collect; 2: all
    bool zeroprob = false;  // a collection ended at a table of total 0
    bool failed = false;
    rept* error = nullptr;  // the first failure's report
    // A recording walk notes its messages and normalisings as steps instead of doing
    // them, and stops after step `stopat` (-1: never), as the walk would that failed there.
    walkrecord* record = nullptr;
    int64_t stopat = -1;
    // Per clique, by its index: the blocks of its table known to be +0, as the messages that
    // wrote it found them (NULL: none kept; a table below the large-table size has no bits).
    // Only this walk's messages keep them; every walk starts knowing none.
    zeroblocks* zeros = nullptr;
    int32_t numcliques = 0;
};

// A message's product into a table of 1s left for the next message into the same clique,
// which then sets the table to both products in one pass: the ratio's cells (they stay in
// the sepset, which only messages through it touch), its factor and its runs against the
// destination's table. No product is pending while `cells` is NULL.
struct pendingproduct {
    const float* cells = nullptr;
    double factor = 1;
    const sepsetruns* runs = nullptr;
};

// A message opened: the neighbour's position among the source's, and whether the sepset's
// last message kept all its nodes (then an unchanged message stops the distribution).
struct openmessage {
    int32_t at = -1;
    bool keptnodes = false;
    // The runs of both tables against the sepset, when MessageByRunsAlone made them (a task
    // must not look for them: that reads the layout stamp the walking thread moves).
    const sepsetruns* sourceruns = nullptr;
    const sepsetruns* destruns = nullptr;
    // The opening cut nodes out of the source's table or the sepset's scratch.
    bool cut = false;
    // A fold, which the walk by recorded steps asks for: the destination's table is summed
    // onto its sepset with `foldto` in the same pass that multiplies it, for the message
    // from the destination to `foldto` that is the next step to touch the destination.
    clique* foldto = nullptr;
    // This message's sum was made so by the message before it, into the sepset's scratch.
    bool presummed = false;
    // The walk by recorded steps asks for products left to the next message into the
    // destination: with `leave`, this message may leave its product into a table of 1s in
    // `*pending`; a product pending there from the message before is made by this one, with
    // its own where it can.
    pendingproduct* pending = nullptr;
    bool leave = false;
};

// With decision nodes the net is propagated; otherwise every nature and decision node's
// beliefs are current.
bool NetBeliefsCurrent_bn(bnet* net);
// Brings the net to PROPAGATED_JS and computes its beliefs; NULL when done or already
// current, else the report (the level stays where the failing step left it).
rept* AdvanceJuncStep_bn(bnet* net, bool refreshviews, bool printprob, bool complain);
// Enters every nature and decision node's working finding (a state, or a likelihood
// without one) into its home clique.
void EnterAllFindings_bn(const bndlist& nodes);
// `probability` times the weights the nodes' findings keep (what a likelihood gave the
// state it became; the scale a likelihood was stored without): the probability of the
// findings from what tables filled afresh tell of it. Multiplied in extended precision, so
// that no part of the product leaves double's range where the whole does not.
double WeighFindings_bn(double probability, const bndlist& nodes);
// Multiplies the potential (when given) into the clique's table after cutting out newly
// instantiated nodes; the clique counts as changed.
void MultiplyIntoClique(clique* cliq, const Potential* pot);
// 1 when no clique changed, ZERO_FINDINGS_PROB_bn when the findings have probability 0,
// 0 otherwise; PROPAGATION_FAILED_bn when a message could not be sent, with `*error` the
// report that says why. The root (decision nets) waits for all its neighbours before it
// distributes.
int PropagateJuncTree_bn(bnet* net, clique* root, rept** error);
// One step of a clique in the walk's phase; false when the walk is to stop (the findings
// have probability 0, or the walk failed).
bool ProcessClique_bn(propagation& walk, clique* cliq);
// Sends the source clique's message to its neighbour: true when the neighbour changed;
// false when nothing was sent or nothing changed, or the walk failed.
bool SendCliqueMessage(propagation& walk, clique* source, clique* dest);
// A message in two parts. The opening may allocate and report (the sent flag, instantiated
// nodes dropped from the tables): false when nothing is to be sent, or the walk failed.
bool OpenCliqueMessage(propagation& walk, clique* source, clique* dest, openmessage* open);
// The arithmetic, as SendCliqueMessage tells; with `work`, the sum's own work areas (for
// a message that MessageByRunsAlone accepted, as large as it said). `folded` (when given)
// tells whether the fold the message asked for was made; on the thread that walks only.
bool FinishCliqueMessage(propagation& walk, clique* source, clique* dest, const openmessage& open,
                         const sumwork* work, bool* folded = nullptr);
// The product a message left pending, made into its destination as that message would have
// made it.
void MakePendingProduct_bn(const propagation& walk, clique* dest, pendingproduct& pending);
// The opened message walks its tables by runs all through, touching nothing but the two
// cliques, their sepset and its kept runs, and its sum's work areas: it may run as a task
// beside others, given work areas of `*sums` accumulators and `*offsets` offsets.
bool MessageByRunsAlone(bnet* net, clique* source, clique* dest, openmessage* open, int64_t* sums,
                        int64_t* offsets);
// The end of a collection: the clique normalised, P(e) multiplied by its total; false
// when that total is 0.
bool NormalizeCollectedClique_bn(propagation& walk, clique* cliq);
// Runs the walk's steps until the queue is empty in phase 2 or a step stops it.
void WalkJuncTree_bn(propagation& walk, cliquelist* cliques);
// Scales the clique's table to total 1 (decisions counted as chosen uniformly) and returns
// the total it had.
double NormalizeRootClique(clique* root);
// Beliefs of every nature node and expected utilities of every decision node; `total`
// gets the probability of the findings seen from the last home clique (0 stops).
rept* ComputeAllBeliefs_bn(bnet* net, const bndlist& nodes, double* total);
rept* BeliefsFromHomeClique(bnet* net, bnode* node, double* total);
