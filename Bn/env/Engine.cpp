// The engine's answers to what the net model asks of it, and the inference's to what the
// engine's lower folders ask of it: each entry is the operation of that name.

#include "Bn/env/Engine.h"

#include "Basic/ServiceTables.h"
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
    FILLED_BY_NAME(FreeUndoHistory_bn),
    FILLED_BY_NAME(DetachAllSensitivities_bn),
    FILLED_BY_NAME(FreeCliques_bn),
    FILLED_BY_NAME(FreeCaseFileIndex_bn),
    FILLED_BY_NAME(ComputePriorBeliefs_bn),
    FILLED_BY_NAME(ExtendNodeRange_bn),
};

const inferenceservices_bn inference = {
    FILLED_BY_NAME(AutoUpdateBeliefs_bn),
    FILLED_BY_NAME(UpdateBeliefs_bn),
    FILLED_BY_NAME(FindingsProbability_bn),
    FILLED_BY_NAME(ComputeNodeBeliefs_bn),
    FILLED_BY_NAME(ComputeNodeExpectedUtils_bn),
    FILLED_BY_NAME(EnterFindingInClique_bn),
    FILLED_BY_NAME(CompileJunctionTree_bn),
    FILLED_BY_NAME(NetCliques_bn),
    FILLED_BY_NAME(FreeCliquePots_bn),
    FILLED_BY_NAME(DetachSensitivitiesOf_bn),
};

}  // namespace

void RegisterEngine_bn() {
    RegisterEngineServices_bn(&table);
    RegisterInferenceServices_bn(&inference);
}
