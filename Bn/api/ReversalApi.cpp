// Programming-interface functions that reverse links and absorb nodes. The checks that
// keep memory whole (NULL, type codes, a link that can't be reversed) refuse at every
// checking level, silently at NoCheck.
#include "Bn/api/ReversalApi.h"

#include "Basic/Error.h"
#include "Bn/edit/ArcReversal.h"
#include "Bn/edit/ReverseLinks.h"
#include "Bn/model/Node.h"
#include "Tarvek/ApiChecks.h"
#include "Tarvek/ApiFrame.h"
#include "Tarvek/NetChecks.h"

namespace {

bool reversible(bnode* parent, bnode* child) {
    char reason[MAX_ERR_LEN] = "";
    if (LinkReversalVerdict_bn(parent, child, reason) == 0) return true;
    return refuseargument_pz(-5543, "can't reverse link from node '%s' to node '%s' because %s", parent->var.name,
                             child->var.name, reason);
}

}  // namespace

void ReverseLink_bn(bnode* parent, bnode* child) {
    ApiCallVoid_bn(
        "ReverseLink_bn", FULL_FRAME,
        [&] {
            return CheckNodePassed_pz(parent, REAL_NODE_ONLY) && CheckNodePassed_pz(child, REAL_NODE_ONLY) &&
                   reversible(parent, child);
        },
        [&] {
            if (ReverseLinkCore_bn(parent, child, false, false) == -2)
                nomemory_sy(-2143, 0, "to reverse link from '%s' to '%s'", parent->var.name, child->var.name);
        });
}
