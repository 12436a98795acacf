// Stand-ins of the inference services: nothing is ever compiled.

#include "Bn/InferenceServices.h"

#include "Basic/Error.h"

namespace {
const char* const SOURCE = "Bn/InferenceServices";
}  // namespace

void FreeJunctionTree_bn(bnet*) {}
void UncompileNet_bn(bnet*) {}
void FreeCliqueTables_bn(bnet*) {}
void InvalidateCliqueTables_bn(bnet*) {}
void InvalidatePropagation_bn(bnet*) {}

void EnterFindingInClique_bn(bnode*) { assertfail_sy("bnd->homecliq", SOURCE, __LINE__); }

void FreeCliques_bn(clique* cliques) { ASSERT_SY(!cliques, SOURCE); }

void FreeCliqueIds_bn(bool) {}

void ApplyReverseLinkUndo_bn(undorec* step) { ASSERT_SY(!step, SOURCE); }
void FreeReverseLinkUndo_bn(undorec* step) { ASSERT_SY(!step, SOURCE); }
