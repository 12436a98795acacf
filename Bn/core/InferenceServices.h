// The four operations by which edits of a net lower its compile level (JuncStep_bn,
// NetModel/Net.h), with freeing the junction tree. The level only falls here: the compile
// raises it to 1 and belief updating on to 5.
//
// Also what the inference offers the folders below it (the equations, the edits, the
// evidence and the files), as a table that the engine fills at the environment's start
// (RegisterEngine_bn, Bn/env/Engine.h) with the inference's own operations of the same
// names (Bn/inference/Propagate.h, Sensitivity.h, Compile.h, Clique.h, CliqueTables.h).
// A lower folder calls each through InferenceServices_bn(), e.g.
// InferenceServices_bn().AutoUpdateBeliefs_bn(net, true). Until the table is filled it
// holds the answers of an engine without inference: no net is compiled, so there is
// nothing to update, enter or free, and a call that needs a compiled net cannot be reached
// (an internal error if it is).
#pragma once

#include <cstdint>

struct bnet;
struct bnode;
struct cliquelist;
struct rept;

struct inferenceservices_bn {
    // ---- Belief updating (Bn/inference/Propagate) ----
    // Updating beliefs, and reading a node's beliefs or expected utilities through an
    // update.
    rept* (*AutoUpdateBeliefs_bn)(bnet* net, bool update);
    rept* (*UpdateBeliefs_bn)(bnet* net, bool refreshviews, bool printprob, bool complain);
    // The probability of the current findings; -1.0 when the update it needs fails.
    double (*FindingsProbability_bn)(bnet* net);
    const float* (*ComputeNodeBeliefs_bn)(bnode* node);
    const float* (*ComputeNodeExpectedUtils_bn)(bnode* node);
    // Multiplies a node's new finding into its home clique (level 4 and up).
    void (*EnterFindingInClique_bn)(bnode* node);

    // ---- The junction tree (Bn/inference/Compile, Clique, CliqueTables) ----
    rept* (*CompileJunctionTree_bn)(bnet* net, bool optimize, bool strict, bool report);
    cliquelist* (*NetCliques_bn)(const bnet* net);
    void (*FreeCliquePots_bn)(cliquelist* cliques);

    // ---- Sensitivity measurers (Bn/inference/Sensitivity) ----
    // Those of the net whose query node or one of whose finding nodes carries `label`
    // (nodes about to leave the net) are detached.
    void (*DetachSensitivitiesOf_bn)(bnet* net, int64_t label);
};

// The table in force.
const inferenceservices_bn& InferenceServices_bn();
// Puts the inference's table in force; none puts back the answers of an engine without it.
void RegisterInferenceServices_bn(const inferenceservices_bn* table);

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
