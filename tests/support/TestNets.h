// Small nets for tests and benchmarks: a net owned by the builder, nodes made with a kind and
// a state count, links made through the node record's own parent-list call (with the
// parent's child list kept in step), and parent placeholders. Everything is freed with the
// net, unless it is released to the caller.
#pragma once

#include <initializer_list>
#include <utility>

#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Node.h"

class TestNet {
  public:
    explicit TestNet(environ_pz* env, const char* name = "Net")
        : net(NewBNet_bn(nullptr, newstr_ut(name), env)) {}
    ~TestNet() {
        if (net) FreeNetWithViews_bn(net);
    }
    // The net passes to the caller, who frees it.
    bnet* Release() { return std::exchange(net, nullptr); }
    TestNet(const TestNet&) = delete;
    TestNet& operator=(const TestNet&) = delete;

    // A node of the net, discrete with `numstates` states (none for 0).
    bnode* Node(const char* name, int numstates = 2, int kind = NATURE_NODE) {
        bnode* node = NewBNode_bn(nullptr, newstr_ut(name));
        node->kind = kind;
        node->var.discrete = numstates > 0 ? DISCRETE : CONTINUOUS;
        node->var.numstates = numstates;
        node->innet = net;
        net->nodes.add(node);
        return node;
    }

    // A registered placeholder named `name` standing for no node of the net.
    bnode* Stub(const char* name, int numstates = 2) {
        bnode* stub = NewStubNode_bn(newstr_ut(name));
        stub->var.discrete = DISCRETE;
        stub->var.numstates = numstates;
        stub->innet = net;
        net->stubs.add(stub);
        return stub;
    }

    // Appends `parent` to the child's parents.
    static void Link(bnode* parent, bnode* child) {
        AppendParent_bn(child, parent);
        if (!parent->IsStub()) parent->succs.add(child);
    }
    static void Links(std::initializer_list<bnode*> parents, bnode* child) {
        for (bnode* parent : parents)
            Link(parent, child);
    }

    bnet* net;
};
