// Dynamic nets for tests of link delays, persistence and time expansion: a net with one time
// dimension whose nodes are made and linked through the net's own edits, and whose delay
// and persistence equations are numbers put in place as the net file reader puts them (a
// zero delay stays an equation). The net and its nodes go with the object. Their tests share
// a fixture that reads the reports each step made.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/Parents.h"
#include "NetModel/expr/Equation.h"
#include "support/StartedEnvFixture.h"
#include "support/TestNets.h"

class DynamicNet {
  public:
    explicit DynamicNet(environ_pz* env, const char* name = "Dynamic") : owner_(env, name), net(owner_.net) {
        SetNetNumDimns_bn(net, 1);
    }

    bnode* Node(const char* name, int32_t numstates = 2) { return NewNodeInNet_bn(name, numstates, net); }
    // Two-state nodes, one for each name, made in the order named.
    template <typename... Names> std::array<bnode*, sizeof...(Names)> Nodes(Names... names) {
        return {Node(names)...};
    }
    // A two-state node whose one parent is itself, through a link of the given delay.
    bnode* SelfLooped(const char* name, double delay) {
        bnode* node = Node(name);
        Link(node, node);
        Delays(node, {delay});
        return node;
    }
    // Appends the parent to the child's parents (a self-loop or a second link is warned of).
    static void Link(bnode* parent, bnode* child) { AddParent_bn(parent, child); }

    // Stands for a slot without a delay equation.
    static constexpr double NONE = -1e300;

    // One delay equation per parent slot, or NONE.
    static void Delays(bnode* child, std::initializer_list<double> delays) {
        std::vector<double> values(delays);
        exprn** eqns = static_cast<exprn**>(newzeromem_ut(values.size(), sizeof(exprn*)));
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] != NONE) eqns[i] = NewNumExprn_pz(values[i]);
        FreeDelayEqns_pz(child->delayeqns, child->preds.count);
        child->delayeqns = eqns;
    }
    // The node's persistence equation in the one dimension.
    static void Persistence(bnode* node, double value) {
        FreeDelayEqns_pz(node->persisteqns, 1);
        node->persisteqns = static_cast<exprn**>(newzeromem_ut(1, sizeof(exprn*)));
        node->persisteqns[0] = NewNumExprn_pz(value);
    }

  private:
    TestNet owner_;

  public:
    bnet* net;
};

// The started system, with a reader of the reports made since it was last asked.
class DynamicNetFixture : public StartedEnvFixture {
  protected:
    std::vector<int32_t> newreports() {
        std::vector<int32_t> numbers;
        const rept* group = env->rootgroup;
        for (; seen_ < group->nummembers; ++seen_) numbers.push_back(group->members[seen_]->number);
        return numbers;
    }

  private:
    int32_t seen_ = 0;
};
