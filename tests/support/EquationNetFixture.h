// A fixture of one empty net for tests of equations and what is made from them: discrete
// nodes, continuous ones (discretized when thresholds are given), and children whose
// relation is an equation over the parents named. The net goes with the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/ApiFixture.h"

class EquationNetFixture : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        net = NewBNet_bn(nullptr, newstr_ut("Net"), env);
        ShowMessages(false);
    }
    void TearDown() override {
        if (net) FreeNetWithViews_bn(net);
        net = nullptr;
        ApiFixture::TearDown();
    }

    bnode* Node(const char* name, int32_t numstates = 2) { return NewNodeInNet_bn(name, numstates, net); }
    bnode* Continuous(const char* name, const std::vector<double>& thresholds = {}) {
        bnode* node = NewNodeInNet_bn(name, 0, net);
        if (thresholds.empty()) return node;
        node->var.numstates = static_cast<int32_t>(thresholds.size()) - 1;
        node->var.levels = newarray_ut<double>(thresholds.size());
        for (size_t i = 0; i < thresholds.size(); ++i) node->var.levels[i] = thresholds[i];
        return node;
    }
    // The node with the parents appended and its equation set; the equation must parse.
    bnode* Child(bnode* node, const std::vector<bnode*>& parents, const char* equation) {
        for (bnode* p : parents) AddParent_bn(p, node);
        SetNodeEquation_bn(node, equation);
        EXPECT_NE(node->rel.pfunc, nullptr) << equation;
        return node;
    }

    bnet* net = nullptr;
};
