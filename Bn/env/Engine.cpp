// The engine's answers to what the net model asks of it: each entry is the engine's own
// operation of that name.

#include "Bn/env/Engine.h"

#include "Bn/edit/StateMaps.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/inference/Clique.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/EngineServices.h"

namespace {

const engineservices_bn table = {
    FreeUndoHistory_bn, DetachAllSensitivities_bn, FreeCliques_bn, FreeCaseFileIndex_bn,
    ComputePriorBeliefs_bn, ExtendNodeRange_bn,
};

}  // namespace

void RegisterEngine_bn() { RegisterEngineServices_bn(&table); }
