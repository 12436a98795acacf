// Programming-interface functions that reverse links and absorb nodes. The checks that
// keep memory whole (NULL, type codes, a link that can't be reversed) refuse at every
// checking level, silently at NoCheck.
#include "Bn/api/ReversalApi.h"

#include "Basic/FreeNotices.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Bn/api/ApiReports.h"
#include "Bn/edit/ArcReversal.h"
#include "Bn/edit/EditReports.h"
#include "Bn/edit/ReverseLinks.h"
#include "Bn/inference/Absorb.h"
#include "NetModel/Node.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/ListChecks.h"
#include "Bn/env/NetChecks.h"
#include "Bn/env/TarvekReports.h"
#include "NetModel/Holds.h"

namespace {

bool reversible(bnode* parent, bnode* child) {
    char reason[MAX_ERR_LEN] = "";
    if (LinkReversalVerdict_bn(parent, child, reason) == 0) return true;
    return refuseargument_pz(ERROR_SY(apireport::LinkNotReversible), parent->var.name, child->var.name, reason);
}

// Absorbing deletes each node of the list after it has changed the links and tables around
// it: a node that a menu or a question holds refuses the whole list before anything changes.
bool noneheld(const nodelist_bn* nodes) {
    for (int32_t i = 0; i < nodes->count; ++i)
        if (RefuseDeletingHeldNode_bn(nodes->items[i])) return false;
    return true;
}

// Absorbing reads every entry, so below RegularCheck (where the list's full check makes
// them) the entry checks still run: every entry a live node, all of one net, none twice.
bool absorbablelist(const nodelist_bn* nodes) {
    if (!nodes || !CheckNodeListPassed_pz(nodes, false, false)) return false;
    if (nodes->lent) return refuseargument_pz(ERROR_SY(tarvekreport::ConstantListRemove));
    return (checkingat_pz(RegularCheck) || CheckNodeListEntries_pz(nodes, false, false)) && noneheld(nodes);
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
                NOMEMORY_SY(editreport::ReversalOfLinkMemory, 0, parent->var.name, child->var.name);
        });
}

void AbsorbNodes_bn(nodelist_bn* nodes) {
    ApiCallVoid_bn("AbsorbNodes_bn", FULL_FRAME, [&] { return absorbablelist(nodes); },
                   [&] {
                       AbsorbNodeList_bn(nodes);
                       NoteRecordFreed_sy(nodes);
                       nodes->~nodelist_bn();
                       freemem_ut(nodes);
                   });
}
