// The four operations by which edits of a net lower its compile level (JuncStep_bn,
// NetModel/Net.h), with freeing the junction tree. The level only falls here: the compile
// raises it to 1 and belief updating on to 5. Also what the belief updating
// (Bn/inference/Propagate) offers the edits and the evidence.
#pragma once

#include <cstdint>

#include "Bn/inference/Clique.h"
#include "NetModel/Net.h"

struct bnet;
struct bnode;
struct clique;
struct rept;

// Updating beliefs, and reading a node's beliefs or expected utilities through an update.
rept* AutoUpdateBeliefs_bn(bnet* net, bool update);
// An update that finds no findings with a probability short of 1 (0 included) goes on to
// hunt for conditions declared impossible that are not.
rept* UpdateBeliefs_bn(bnet* net, bool refreshviews, bool printprob, bool complain);
// The probability of the current findings, updating beliefs first when the net is not
// propagated; -1.0 when that update fails.
double FindingsProbability_bn(bnet* net);
const float* ComputeNodeBeliefs_bn(bnode* node);
const float* ComputeNodeExpectedUtils_bn(bnode* node);

// Frees the cliques and sepsets and clears the home cliques: level 0.
void FreeJunctionTree_bn(bnet* net);
// The four lowerings; each does nothing for NULL or a net already at or below its level.
// Structural edits: level 0.
void UncompileNet_bn(bnet* net);
// Table edits: the clique tables are freed, level 1.
void FreeCliqueTables_bn(bnet* net);
// Changed findings: level 2, the tables kept for refilling.
void InvalidateCliqueTables_bn(bnet* net);
// A finding multiplied into its home clique: level 4.
void InvalidatePropagation_bn(bnet* net);
// Frees the joint-probability cache's table (Bn/inference/JointProb): the beliefs it was
// read from have changed.
void DropJointProbCache_bn(bnet* net);
// Multiplies a node's new finding into its home clique (level 4 and up).
void EnterFindingInClique_bn(bnode* node);

// Sensitivity measurers (Bn/inference/Sensitivity): those of the net whose query node or
// one of whose finding nodes carries `label` (nodes about to leave the net) are detached;
// at the net's destruction all of them are, and the net's list is freed.
void DetachSensitivitiesOf_bn(bnet* net, int64_t label);
void DetachAllSensitivities_bn(bnet* net);

