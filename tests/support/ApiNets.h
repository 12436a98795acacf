// The interface fixture with a net of the test's own named "Home", freed before the
// system closes, and the one Undo the interface's edits are taken back by.
#pragma once

#include <memory>

#include "Bn/edit/Undo.h"
#include "support/ApiFixture.h"
#include "support/GraphNets.h"

class ApiNetFixture : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        graph = std::make_unique<GraphNet>(env, "Home");
    }
    void TearDown() override {
        graph.reset();
        ApiFixture::TearDown();
    }

    bool Undo() { return UndoLast_bn(graph->net, zerotik_ut, false); }

    std::unique_ptr<GraphNet> graph;
};

// Home holding A (3 states), the parent of B (2 states).
class ApiParentChildFixture : public ApiNetFixture {
  protected:
    void SetUp() override {
        ApiNetFixture::SetUp();
        a = graph->Node("A", NATURE_NODE, 3);
        b = graph->Node("B");
        graph->Link(a, b);
    }

    bnode* a = nullptr;
    bnode* b = nullptr;
};
