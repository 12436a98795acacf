// Joint probabilities and the most probable setting in the programming-interface frame.
// The states passed index the joint's cache table, so below the checking level that
// reports them they are still looked at, silently.
#include "Bn/api/ProbQueriesApi.h"

#include <vector>

#include "Basic/Product.h"
#include "Basic/SpecialVals.h"
#include "Basic/Types.h"
#include "Bn/api/ApiReports.h"
#include "Bn/evidence/Case.h"
#include "Bn/inference/JointProb.h"
#include "Bn/inference/MostProbable.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/CaseChecks.h"
#include "Bn/env/Environ.h"
#include "Bn/env/ListChecks.h"

namespace {

bool checkjointargs(const bndlist* nodes, const intstate* states) {
    if (!CheckNodeListPassed_pz(nodes, false, false)) return false;
    if (!states && nodes->count > 0)
        return refuseargument_pz(ERROR_SY(apireport::NullStates));
    return !checkingat_pz(RegularCheck) || CheckStateVector_bn(states, *nodes, false, false, false, nullptr);
}

// What the joint reads without any report: real nodes of one net, each with a state of its own.
bool jointargsusable(const bndlist& nodes, const intstate* states) {
    if (nodes.count < 0 || (nodes.count > 0 && (!nodes.items || !states))) return false;
    const bnet* net = nullptr;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        if (!node || TYPEOF(node) != BNODE_TYPE || !node->innet) return false;
        if (net && node->innet != net) return false;
        net = node->innet;
        if (states[i] < 0 || states[i] >= node->var.numstates) return false;
    }
    return true;
}

bool ismarker(double answer) {
    return answer == IMPOSS_FLT || answer == UNDEF_FLT;
}

bool checkmostprobableargs(const setting_bn* setting, int32_t nth) {
    if (!CheckSettingPassed_pz(setting, true, true, true)) return false;
    if (nth == 0 || !checkingat_pz(QuickCheck)) return true;
    return refuseargument_pz(ERROR_SY(apireport::NthMostProbable), PRODUCT_NAME_pz, nth);
}

}  // namespace

double GetJointProb_bn(const bndlist* nodes, const intstate* states) {
    return ApiCall_bn<double>(
        "GetJointProb_bn", FULL_FRAME, UNDEF_DBL,
        [&] { return checkjointargs(nodes, states) && jointargsusable(*nodes, states); },
        [&] {
            const double answer = GetJointProbCore_bn(*nodes, states);
            return ismarker(answer) ? UNDEF_DBL : answer;
        });
}

void MostProbableSetting_bn(setting_bn* setting, int32_t nth) {
    ApiCallVoid_bn(
        "MostProbableSetting_bn", FULL_FRAME, [&] { return checkmostprobableargs(setting, nth); },
        [&] {
            const bndlist& nodes = setting->nodes;
            std::vector<intstate> states(static_cast<size_t>(nodes.count > 0 ? nodes.count : 1));
            if (MostProbableStates_bn(nodes, states.data())) setting->icase.SetStates(states.data());
        });
}
