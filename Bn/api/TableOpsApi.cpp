// Table operations in the programming-interface frame. A degree outside 0..1 would make
// negative counts that read as markers, so it is refused at every checking level.

#include "Bn/api/TableOpsApi.h"

#include "Basic/Error.h"
#include "Bn/api/ApiReports.h"
#include "NetModel/Node.h"
#include "Bn/edit/TableOps.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/NetChecks.h"

void FadeProbs_bn(bnode* node, double degree) {
    ApiCallVoid_bn(
        "FadeProbs_bn", FULL_FRAME,
        [&] {
            if (!CheckNodePassed_pz(node)) return false;
            if (0 <= degree && degree <= 1) return true;
            return refuseargument_pz(ERROR_SY(apireport::FadeDegreeOutOfBounds), degree);
        },
        [&] {
            if (!node->rel.probs.IsAllocated()) {
                showerror_sy(ERROR_SY(apireport::NoProbTable), node->var.name ? node->var.name : "");
                return;
            }
            bndlist one;
            one.set(&node, 1, 1);
            FadeCounts_bn(one, degree);
        });
}
