// The prototype nodes new nodes are copied from, and making a node in a net. The
// prototypes live from the module start to its stop and belong to no net.

#include "Bn/edit/NewNodes.h"

#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/edit/NetNodes.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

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
