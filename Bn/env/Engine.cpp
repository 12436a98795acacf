// The engine's answers to what the net model asks of it, and the inference's to what the
// engine's lower folders ask of it: each entry is the operation of that name.

#include "Bn/env/Engine.h"

#include "Bn/core/InferenceServices.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/edit/StateMaps.h"
#include "Bn/edit/Undo.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/CliqueTables.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/Sensitivity.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/EngineServices.h"

namespace {

const engineservices_bn table = {
    FreeUndoHistory_bn, DetachAllSensitivities_bn, FreeCliques_bn, FreeCaseFileIndex_bn,
    ComputePriorBeliefs_bn, ExtendNodeRange_bn,
};

const inferenceservices_bn inference = {
    AutoUpdateBeliefs_bn, UpdateBeliefs_bn, FindingsProbability_bn, ComputeNodeBeliefs_bn,
    ComputeNodeExpectedUtils_bn, EnterFindingInClique_bn,
    CompileJunctionTree_bn, NetCliques_bn, FreeCliquePots_bn,
    DetachSensitivitiesOf_bn,
};

}  // namespace

void RegisterEngine_bn() {
    RegisterEngineServices_bn(&table);
    RegisterInferenceServices_bn(&inference);
}
