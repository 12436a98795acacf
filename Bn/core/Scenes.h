// The nodes' scene: one state per node of a list, held in each node's `state39`. Vectors
// hold at least list.num() entries.
#pragma once

#include "NetModel/NodeList.h"
#include "NetModel/Value.h"

void ZeroCurrentStates_bn(const bndlist& list);
// state39 = the finding's state, or 0 where that is negative.
void CurrentStatesFromFindings_bn(const bndlist& list);
void SetCurrentStates_bn(const intstate* states, const bndlist& list);
void GetCurrentStates_bn(intstate* states, const bndlist& list);

// A scene vector must hold an entry per node; only a missing one can be told: true (an
// internal error) when it is missing.
bool SceneVectorGivesUp_bn(const intstate* states, const bndlist& list);
