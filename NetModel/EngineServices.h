// What the net model asks of the rest of the engine above it, as a table that the engine
// fills at the environment's start (RegisterEngine_bn, Bn/env/Engine.h). Until it does, the
// table holds the answers of a model with nothing built on it: a net has no undo history,
// measurers, junction tree or case-file index to free, and a call that needs the engine
// cannot be reached (an internal error if it is). The net model calls each operation by
// its name through EngineServices_bn(), e.g. EngineServices_bn().FreeUndoHistory_bn(net).
#pragma once

struct bnet;
struct bnode;
struct casefileindex;
struct clique;

struct engineservices_bn {
    // ---- Freeing what a net holds of the higher floors ----
    // The net's undo and redo lists (Bn/edit/Undo).
    void (*FreeUndoHistory_bn)(bnet* net);
    // Detaches every sensitivity measurer of the net and frees the net's list of them.
    void (*DetachAllSensitivities_bn)(bnet* net);
    // The cliques and sepsets of a junction tree, from its first clique (NULL: none).
    void (*FreeCliques_bn)(clique* first);
    // What a net's case-file index holds; the holder frees the block. NULL is ignored.
    void (*FreeCaseFileIndex_bn)(casefileindex* index);

    // ---- Repairs and edits the model's own operations call for ----
    // A belief vector for a nature or decision node without compiling (Bn/evidence).
    void (*ComputePriorBeliefs_bn)(bnode* node);
    // Widens a continuous node's range to take `value`; `warn` shows a notice first.
    void (*ExtendNodeRange_bn)(bnode* node, double value, bool warn);
};

// The table in force.
const engineservices_bn& EngineServices_bn();
// Puts the engine's table in force; none puts back the answers of a model alone.
void RegisterEngineServices_bn(const engineservices_bn* table);
