// Programming-interface functions that reverse links and absorb nodes. The checks that
// keep memory whole (NULL, type codes, a link that can't be reversed) refuse at every
// checking level, silently at NoCheck.
#include "Bn/api/ReversalApi.h"

#include "Basic/FreeNotices.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Bn/edit/ArcReversal.h"
#include "Bn/edit/ReverseLinks.h"
#include "Bn/inference/Absorb.h"
#include "Bn/model/Node.h"
#include "Tarvek/ApiChecks.h"
#include "Tarvek/ApiFrame.h"
#include "Tarvek/ListChecks.h"
#include "Tarvek/NetChecks.h"

namespace {

bool reversible(bnode* parent, bnode* child) {
    char reason[MAX_ERR_LEN] = "";
    if (LinkReversalVerdict_bn(parent, child, reason) == 0) return true;
    return refuseargument_pz(-5543, "can't reverse link from node '%s' to node '%s' because %s", parent->var.name,
                             child->var.name, reason);
}

// The entry checks that keep memory whole, made at the levels below RegularCheck (where
// the list's full check makes them): every entry a live node, all of one net, none twice.
bool entriessound(const nodelist_bn* nodes) {
    for (int32_t i = 0; i < nodes->count; ++i) {
        const bnode* node = nodes->items[i];
        if (!node) return refuseargument_pz(-5120, "node list passed contains a NULL (entry %d)", i);
        if (TYPEOF(node) != BNODE_TYPE)
            return refuseargument_pz(-5145, "node list passed contains a damaged or deleted node (entry %d)", i);
        if (node->innet != nodes->items[0]->innet)
            return refuseargument_pz(-5121, "node list passed contains nodes from 2 different nets");
    }
    if (nodes->has_repeats()) return refuseargument_pz(-5122, "node list passed contains a duplicate");
    return true;
}

bool absorbablelist(const nodelist_bn* nodes) {
    if (!nodes || !CheckNodeListPassed_pz(nodes, false, false)) return false;
    if (nodes->lent)
        return refuseargument_pz(-5348, "can't change an item of this >-bnodes, because it is a constant list");
    if (nodes->count < 0)
        return refuseargument_pz(-5119, "node list passed has a negative number of nodes (%d)", nodes->count);
    return checkingat_pz(RegularCheck) || entriessound(nodes);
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

void AbsorbNodes_bn(nodelist_bn* nodes) {
    ApiCallVoid_bn("AbsorbNodes_bn", FULL_FRAME, [&] { return absorbablelist(nodes); },
                   [&] {
                       AbsorbNodeList_bn(nodes);
                       NoteRecordFreed_sy(nodes);
                       nodes->~nodelist_bn();
                       freemem_ut(nodes);
                   });
}
