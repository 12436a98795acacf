/*
 * Moves a scene between the nodes' state39 fields and a plain vector, matched by list position.
 * Both vector copies run the same missing-vector check before they touch anything. Null list
 * entries are skipped, so their vector slots are neither read nor written.
 */
#include "Bn/core/Scenes.h"

#include "Basic/Error.h"
#include "NetModel/Node.h"

bool SceneVectorGivesUp_bn(const intstate* states, const bndlist& list) {
    // An empty list passes even with a null vector, since no entry will be visited.
    if (list.count <= 0 || states) return false;
    ASSERT_FAILED_SY("xsizeofd (sts) >= bnds.num() * sizeof (intstate)");
    return true;
}

void ZeroCurrentStates_bn(const bndlist& list) {
    for (int32_t i = 0; i < list.num(); ++i)
        if (list[i]) list[i]->state39 = 0;
}

void CurrentStatesFromFindings_bn(const bndlist& list) {
    for (int32_t i = 0; i < list.num(); ++i)
        if (bnode* node = list[i])
            node->state39 = node->finding.state >= 0 ? node->finding.state : 0;
}

void SetCurrentStates_bn(const intstate* states, const bndlist& list) {
    if (SceneVectorGivesUp_bn(states, list)) return;
    for (int32_t i = 0; i < list.num(); ++i)
        if (list[i]) list[i]->state39 = states[i];
}

void GetCurrentStates_bn(intstate* states, const bndlist& list) {
    if (SceneVectorGivesUp_bn(states, list)) return;
    for (int32_t i = 0; i < list.num(); ++i)
        if (list[i]) states[i] = list[i]->state39;
}
