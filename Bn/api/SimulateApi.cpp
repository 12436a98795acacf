/*
 * Draws one random case for a list of nodes and enters it as their findings, inside the
 * interface's call frame. The argument checks run first, then method 0 is resolved to 1 or 2.
 * Method 1 brings the beliefs up to date and samples from the junction tree; method 2 works out a
 * sampling order and tries forward up to a limit. Both routes end by entering the sampled values,
 * and a failure on the way returns -1 before that step.
 */
#include "Bn/api/SimulateApi.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/ListChecks.h"
#include "Bn/evidence/WholeCase.h"
#include "Bn/inference/InferenceReports.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/Simulate.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeList.h"

namespace {

bool checkmethod(int32_t method) {
    if (!checkingat_pz(QuickCheck) || (method >= 0 && method <= 2)) return true;
    return refuseargument_pz(ERROR_SY(inferencereport::BadSamplingMethod), "Tarvek",
                             static_cast<int>(method));
}

bool checkmaxtries(double maxtries) {
    if (!checkingat_pz(QuickCheck) || (maxtries >= 1 && maxtries <= double(INT_MAX))) return true;
    return refuseargument_pz(ERROR_SY(inferencereport::BadMaxTries),
                             maxtries);
}

int32_t forwardcase(const bndlist& nodes, double maxtries) {
    bndlist order;
    int64_t stamp = 0;
    if (rept* fault = ForwardSamplingOrder_bn(nodes, &order, &stamp)) {
        showerror_sy(ERROR_SY(inferencereport::CantSimulateArgument), fault->text ? fault->text : "");
        order.freearray();
        return -1;
    }
    // The limit is floored and capped before the cast, since converting a double beyond the
    // integer's range is undefined. 2.7 gives 2 tries; 0.5 or NaN, which get here when checking is
    // off, give 1.
    const double capped = std::min(std::floor(maxtries), double(INT_MAX));
    const int32_t result = ForwardSampleCase_bn(order, stamp, capped >= 1 ? int64_t(capped) : 1);
    order.freearray();
    if (result < 0) return -1;
    EnterSampledValues_bn(nodes, true, nullptr, nullptr);
    return 0;
}

int32_t jtcase(const bndlist& nodes, bnet* net) {
    rept* fault = UpdateBeliefs_bn(net, false, false, true);
    // A report below error severity does not stop the draw.
    if (fault && fault->severity >= ERROR_SEV) return -1;
    if (SampleCaseJT_bn(nodes)) return -1;
    EnterSampledValues_bn(nodes, true, nullptr, nullptr);
    return 0;
}

}  // namespace

int32_t RandomCase_bn(const bndlist* nodes, int32_t method, double maxtries) {
    return ApiCall_bn<int32_t>(
        "RandomCase_bn", FULL_FRAME, -1,
        [&] { return CheckNodeListPassed_pz(nodes) && checkmethod(method); },
        [&]() -> int32_t {
            if (nodes->empty()) return 0;
            bnet* net = nodes->firstnet();
            if (!net) return -1;
            // Most-probable-configuration mode keeps max-marginals: sample forward then.
            if (method == 0) method = net->JuncStep >= HAS_JUNC_TREE_JS && !net->mpemode ? 1 : 2;
            if (method == 1) return jtcase(*nodes, net);
            // The limit is checked here and not with the other arguments because the junction-tree
            // route does not use it.
            if (!checkmaxtries(maxtries)) return -1;
            return forwardcase(*nodes, maxtries);
        });
}
