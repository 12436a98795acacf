// The engine services table: the answers of a net model with nothing built on it until
// the engine registers its own. Nothing above the model exists then, so there is nothing
// to free, and a call that needs the engine cannot be reached (an internal error if it is).

#include "NetModel/EngineServices.h"

#include "Basic/Error.h"

namespace {

void noengine() { ASSERT_FAILED_SY("the engine has not registered its services"); }

void nothingof(bnet*) {}
void nocliques(clique* first) { ASSERT_SY(!first); }
void noindex(casefileindex* index) { ASSERT_SY(!index); }
void nobeliefs(bnode*) { noengine(); }
void norange(bnode*, double, bool) { noengine(); }

const engineservices_bn modelalone = {
    .FreeUndoHistory_bn = nothingof,
    .DetachAllSensitivities_bn = nothingof,
    .FreeCliques_bn = nocliques,
    .FreeCaseFileIndex_bn = noindex,
    .ComputePriorBeliefs_bn = nobeliefs,
    .ExtendNodeRange_bn = norange,
};

const engineservices_bn* current = &modelalone;

}  // namespace

const engineservices_bn& EngineServices_bn() { return *current; }

void RegisterEngineServices_bn(const engineservices_bn* table) { current = table ? table : &modelalone; }
