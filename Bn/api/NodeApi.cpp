// The prototype nodes new nodes are copied from, making a node in a net, and the
// programming-interface functions that make and delete nodes and links. The prototypes
// live from the module start to its stop and belong to no net; the interface functions
// check their arguments by the checking level and leave the work to the group operations.

#include "Bn/api/NodeApi.h"

#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/model/Net.h"
#include "Bn/edit/NetNodes.h"
#include "Bn/model/Node.h"
#include "Bn/model/NodeQueries.h"
#include "Bn/model/StateNames.h"
#include "Tarvek/ApiChecks.h"
#include "Tarvek/ApiFrame.h"
#include "Tarvek/ListChecks.h"
#include "Tarvek/NetChecks.h"

namespace {

bnode* protodiscrete = nullptr;
bnode* protocontinuous = nullptr;

bnode* newprototype(int32_t discreteness) {
    bnode* node = NewBNode_bn(nullptr, nullptr);
    node->kind = NATURE_NODE;
    node->var.discrete = discreteness;
    node->var.numstates = 0;
    return node;
}

void freeprototype(bnode*& node) {
    if (node) DeleteBNode_bn(node);
    node = nullptr;
}

// The new node takes its changer from the environment and joins the net at x, y.
bnode* addnewnode(bnode* node, bnet* net, int32_t x, int32_t y) {
    node->whochanged = CurrentUserName_bn();
    AddNodeToNet_bn(node, net, x, y, false);
    return node;
}

const char* nameof(const bnet* net) { return net->name ? net->name : ""; }

bool checknewnode(const char* name, int32_t numstates, const bnet* net) {
    if (!CheckNetPassed_pz(net)) return false;
    if (name) {
        if (checkingat_pz(QuickCheck) && !CheckNamePassed_pz(name)) return false;
        if (checkingat_pz(RegularCheck) && FindNodeNamed_bn(name, net))
            return refuseargument_pz(-5512, "name '%s' is already used by another node in net '%s'",
                                     name, nameof(net));
    }
    // A negative count would size the node's tables, and one past what the readers accept
    // would have its names, beliefs and findings allocate gigabytes: refused at every level.
    if (numstates < 0)
        return refuseargument_pz(-5513, "argument 'num_states' is negative (=%d), adding node to net '%s'",
                                 numstates, nameof(net));
    if (numstates > MAX_READ_STATES_bn)
        return refuseargument_pz(-5587,
                                 "argument 'num_states' is too large (=%d, but maximum is %d), adding node to net '%s'",
                                 numstates, MAX_READ_STATES_bn, nameof(net));
    return true;
}
}  // namespace

// ---- Prototype nodes ----

void InitNodePrototypes_bn(bool start) {
    freeprototype(protodiscrete);
    freeprototype(protocontinuous);
    if (!start) return;
    protodiscrete = newprototype(DISCRETE);
    protocontinuous = newprototype(CONTINUOUS);
}

const bnode* ProtoDiscreteNode_bn() { return protodiscrete; }
const bnode* ProtoContinuousNode_bn() { return protocontinuous; }

// ---- Making nodes in a net ----

rept* AddNodeToNet_bn(bnode* node, bnet* net, int32_t x, int32_t y, bool linked) {
    bndlist nodes, stubs;
    bndlist& list = TYPEOF(node) == STUB_TYPE ? stubs : nodes;
    list.alloc(1);
    list.items[list.count++] = node;
    return AddNodesToNet_bn(&nodes, &stubs, net, 1, x, y, linked, nullptr);
}

bnode* NewNodeInNet_bn(const char* name, int32_t numstates, bnet* net) {
    if (ASSERT_GIVES_UP_SY(net && numstates >= 0)) return nullptr;
    char* nodename = name ? newstr_ut(name) : UniqueNodeName_bn("N", net, 2);
    bnode* node = NewBNode_bn(ProtoDiscreteNode_bn(), nodename);
    node->var.discrete = numstates != 0 ? DISCRETE : CONTINUOUS;
    node->var.numstates = numstates;
    return addnewnode(node, net, 0, 0);
}

bnode* NewNodeLike_bn(bnet* net, const bnode* prototype, const char* base, int32_t x, int32_t y) {
    if (ASSERT_GIVES_UP_SY(net)) return nullptr;
    char* nodename = UniqueNodeName_bn(base ? base : "Node", net, 0);
    bnode* node = NewBNode_bn(prototype, nodename);
    if (!prototype) {
        node->kind = NATURE_NODE;
        node->var.discrete = DISCRETE;
        node->var.numstates = 2;
    }
    return addnewnode(node, net, x, y);
}

// ---- Programming interface ----

bnode* NewNode_bn(const char* name, int32_t numstates, bnet* net) {
    return ApiCall_bn<bnode*>(
        "NewNode_bn", FULL_FRAME, nullptr, [&] { return checknewnode(name, numstates, net); },
        [&] { return NewNodeInNet_bn(name, numstates, net); });
}

void DeleteNode_bn(bnode* node) {
    ApiCallVoid_bn(
        "DeleteNode_bn", LIGHT_FRAME, [&] { return CheckNodePassed_pz(node); },
        [&] { DeleteSingleNode_bn(node); });
}

int32_t AddLink_bn(bnode* parent, bnode* child) {
    return ApiCall_bn<int32_t>(
        "AddLink_bn", FULL_FRAME, -1,
        [&] { return CheckNodePassed_pz(parent) && CheckNodePassed_pz(child); },
        [&] {
            // A link not added (refused, or cancelled) has no index.
            const int32_t before = child->preds.count;
            AddParent_bn(parent, child);
            return child->preds.count > before ? child->preds.count - 1 : -1;
        });
}

void DeleteLink_bn(int32_t index, bnode* child) {
    ApiCallVoid_bn(
        "DeleteLink_bn", LIGHT_FRAME,
        [&] { return CheckNodePassed_pz(child) && CheckParentIndexPassed_pz(index, child); },
        [&] { DeleteLinkAt_bn(index, child); });
}

void SwitchNodeParent_bn(int32_t index, bnode* child, bnode* newparent) {
    ApiCallVoid_bn(
        "SwitchNodeParent_bn", FULL_FRAME,
        [&] {
            return CheckNodePassed_pz(child) && CheckParentIndexPassed_pz(index, child) &&
                   (!newparent || CheckNodePassed_pz(newparent));
        },
        [&] { SwitchParent_bn(child, index, newparent, nullptr); });
}
