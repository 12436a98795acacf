// Stand-ins for the compile, junction tree and belief updating; the inference module
// replaces them. No net has a junction tree: every net stays NOT_COMPILED_JS, so freeing
// and lowering find nothing to do, and nothing ever owns a clique or a reversal step.
#pragma once

#include <cstdint>

#include "Bn/Clique.h"

struct bnet;
struct bnode;
struct clique;
struct rept;
struct undorec;

// Compile levels of a net.
enum JuncStep_bn : int32_t {
    NOT_COMPILED_JS = 0,
    HAS_JUNC_TREE_JS = 1,
    TABLES_ALLOC_JS = 2,
    TABLES_FILLED_JS = 3,
    FINDINGS_ENTERED_JS = 4,
    PROPAGATED_JS = 5,
};

// Read a net or node: their answers come with the net and node records.
rept* AutoUpdateBeliefs_bn(bnet* net, bool update);
rept* UpdateBeliefs_bn(bnet* net, bool refreshviews, bool printprob, bool complain);
const float* ComputeNodeBeliefs_bn(bnode* node);
const float* ComputeNodeExpectedUtils_bn(bnode* node);

void FreeJunctionTree_bn(bnet* net);
void UncompileNet_bn(bnet* net);
void FreeCliqueTables_bn(bnet* net);
void InvalidateCliqueTables_bn(bnet* net);
void InvalidatePropagation_bn(bnet* net);
// Needs the node's home clique, which no node has: an internal error if reached.
void EnterFindingInClique_bn(bnode* node);

// The steps of code 1455 come only from arc reversal: an internal error if reached.
void ApplyReverseLinkUndo_bn(undorec* step);
void FreeReverseLinkUndo_bn(undorec* step);
