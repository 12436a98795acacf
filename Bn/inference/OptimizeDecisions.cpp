// Decision optimisation and no-forgetting links. The policies are copied aside between the
// absorption and its undo, then installed directly: the change is noted on each decision
// (so the net reads as modified) but is not itself undoable.
#include "Bn/inference/OptimizeDecisions.h"

#include <utility>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/inference/Absorb.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/InferenceReports.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ViewServices.h"
#include "Face/Messages.h"
#include "Bn/core/EnvironSettings.h"

namespace {

// Finds each decision's best policy by absorbing the net, copying the results and taking the
// absorption back. Control runs through checks that refuse an unsuitable net, then absorption,
// copying, undo and installation; the copies are the only thing that carries the policies across
// the undo. The second half finds the links that no-forgetting asks for, and one search serves the
// check made before optimising, the error report and the adding of the links. That search uses the
// nodes' two label fields as marks, with new label values for each use.
bool iserror(const rept* report) { return report && report->severity >= ERROR_SEV; }

// A decision's policy, set aside while the absorption is undone.
struct policy {
    bnode* decision;
    // Owned by this record until installpolicies hands it to the decision and leaves NULL here.
    intstate* table;
};

// The net's nodes but its constant nodes, in net order.
void nodestoabsorb(const bnet* net, bndlist* out) {
    out->reserve(net->nodes.count);
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (net->nodes.items[i]->kind != CONSTANT_NODE) out->add(net->nodes.items[i]);
}

// The one utility node, else the error.
rept* findutility(const bndlist& nodes, bnode** utility) {
    *utility = nullptr;
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (node->kind != UTILITY_NODE) continue;
        if (*utility)
            return showerror_sy(ERROR_SY(inferencereport::TwoUtilityNodes), (*utility)->var.name,
                                node->var.name);
        *utility = node;
    }
    return *utility ? nullptr : showerror_sy(ERROR_SY(inferencereport::NoUtilityNode));
}

bool hasdecision(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i)
        if (nodes.items[i]->kind == DECISION_NODE) return true;
    return false;
}

rept* checkbeforeabsorbing(bnet* net, const bndlist& nodes, bnode** utility) {
    if (rept* fault = findutility(nodes, utility)) return fault;
    UpdateHasDecisions_bn(net);
    // Reports below error severity are passed over here, whereas the other checks stop on whatever
    // report they get.
    if (rept* fault = CheckNetForCompile_bn(nodes, 0); iserror(fault))
        return remessage_sy(fault, DIALOG_BOX, "can't optimize net '%s', because %s", net->name, fault->text);
    if (!hasdecision(nodes)) return showerror_sy(ERROR_SY(inferencereport::NoDecisionNodes));
    if (rept* fault = CheckNoForgetLinks_bn(net)) return fault;
    // The absorption is taken back through the undo history, so at least one step must be kept
    // there.
    if (NumUndos_bn < 1) {
        ASSERT_FAILED_SY("NumUndos_bn >= 1");
        return intfailure_sy;
    }
    return nullptr;
}

// Copies of the policies the absorption left; the latest error when one could not be made.
rept* setaside(bnet* net, std::vector<policy>* policies) {
    rept* result = nullptr;
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        // A decision left without a function table gets no entry, so the installation later passes
        // it by.
        if (node->kind != DECISION_NODE || !realblock_ut(node->rel.functable)) continue;
        intstate* table = CopyFuncStateTable_bn(node);
        if (table)
            policies->push_back({node, table});
        else
            result = lasterror_sy(net->env);
    }
    // One failed copy doesn't stop the loop: the policies that were copied are still installed,
    // and the caller returns this error at the end.
    return result;
}

void installpolicies(std::vector<policy>& policies) {
    for (policy& p : policies) {
        rel& relation = p.decision->rel;
        if (realblock_ut(relation.functable)) freemem_ut(relation.functable);
        // Taking the pointer out of the record keeps freepolicies from freeing a table the
        // decision now owns.
        relation.functable = std::exchange(p.table, nullptr);
        relation.chance = UNKNOWN_CHANCE;
        NoteNodeChanged_bn(p.decision, NOTE_TABLE, 0);
    }
}

void freepolicies(std::vector<policy>& policies) {
    for (policy& p : policies) freemem_ut(p.table);
}

// The missing links into the decisions of one connected part (parents-first).
void missinginpart(const bndlist& part, int64_t known, bndlist* parents, bndlist* decisions) {
    // The nodes known so far: the earlier decisions and their parents, each once. With A -> D1 ->
    // D2, K is empty at D1 and then holds A and D1; D2 has only D1 as parent, so A -> D2 is noted.
    bndlist K;
    for (int32_t i = 0; i < part.count; ++i) {
        bnode* d = part.items[i];
        if (d->kind != DECISION_NODE) continue;
        // Two marks work side by side: `label2` tells the parents of this one decision, under a
        // new value each time, while `label` tells membership of K for the whole search.
        const int64_t ofd = label2_all(d->preds, NewUniqueLabel_bn());
        for (int32_t k = 0; k < K.count; ++k)
            if (K.items[k]->label2 != ofd) {
                parents->add(K.items[k]);
                decisions->add(d);
            }
        for (int32_t p = 0; p < d->preds.count; ++p) {
            bnode* parent = d->preds.items[p];
            if (parent->label == known) continue;
            parent->label = known;
            K.add(parent);
        }
        // Parents come first, so a decision can't already be known as a parent of an earlier one.
        if (d->label == known) ASSERT_FAILED_SY("decn->label() != inknows");
        d->label = known;
        K.add(d);
    }
    K.freearray();
}

}  // namespace

rept* OptimizeDecisions_bn(const bndlist& nodes) {
    if (nodes.count <= 0) return noaction_sy;
    bnet* net = nodes.items[0]->innet;
    bndlist copy;
    nodestoabsorb(net, &copy);
    bnode* utility = nullptr;
    if (rept* fault = checkbeforeabsorbing(net, copy, &utility)) {
        copy.freearray();
        return fault;
    }
    rept* result = nullptr;
    {
        // Lives only for the absorption and is gone before the undo.
        KeepDecisionParents_bn keep;
        result = AbsorbNodeList_bn(&copy);
    }
    if (iserror(result)) return result;

    std::vector<policy> policies;
    result = setaside(net, &policies);
    // Read before the undo, which brings back the utility node's earlier table.
    const double expected = realblock_ut(utility->rel.realfunctable) ? utility->rel.realfunctable[0] : UNDEF_DBL;
    UndoLast_bn(net, 0, false);
    DropFirstRedo_bn(net);
    // Must follow the undo, which would otherwise take the new tables away with the absorption.
    installpolicies(policies);
    freepolicies(policies);
    ConsolePrintf_fc("Expected utility = %g\n", expected);
    ViewServices_bn().DecisionsOptimized_vn(net);
    return result;
}

rept* FindMissingNoForgetLinks_bn(bnet* net, bndlist* parents, bndlist* decisions) {
    if (!parents || !decisions) {
        ASSERT_FAILED_SY("preds && succs");
        return intfailure_sy;
    }
    parents->clear();
    decisions->clear();
    FindSubnets_bn(net);
    OrderSubnets_bn(net);
    // A parents-first order exists only without directed cycles, so this comes before the parts
    // are walked; both lists are then still empty.
    if (net->numcycles > 0) return showerror_sy(ERROR_SY(inferencereport::DirectedLoop));
    const int64_t known = NewUniqueLabel_bn();
    for (int32_t i = 0; i < net->numsubnets; ++i) missinginpart(net->subnets[i], known, parents, decisions);
    return nullptr;
}

rept* CheckNoForgetLinks_bn(bnet* net) {
    bndlist parents, decisions;
    rept* result = FindMissingNoForgetLinks_bn(net, &parents, &decisions);
    // A single missing link is named; for several, the report gives their number and names the
    // first pair.
    if (!result && parents.count == 1)
        result = showerror_sy(ERROR_SY(inferencereport::MissingNoForgettingLink), parents.items[0]->var.name,
                              decisions.items[0]->var.name);
    else if (!result && parents.count > 1)
        result = showerror_sy(ERROR_SY(inferencereport::MissingNoForgettingLinks), parents.count,
                              parents.items[0]->var.name, decisions.items[0]->var.name);
    parents.freearray();
    decisions.freearray();
    return result;
}

rept* AddNoForgetLinks_bn(bnet* net) {
    undorec* compound = BeginCompoundUndo_bn(net, ADD_NO_FORGET_LINKS_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    bndlist parents, decisions;
    rept* result = FindMissingNoForgetLinks_bn(net, &parents, &decisions);
    // The whole list is found before the first link is added. One pass is enough: a new parent was
    // already in the known set, so it asks for no further links, and it precedes its decision in
    // the order, so it closes no cycle.
    for (int32_t i = 0; !result && i < parents.count; ++i) AddParent_bn(parents.items[i], decisions.items[i]);
    parents.freearray();
    decisions.freearray();
    return result;
}
