// A net of the test's own made from the records (see GraphNet) over a fixture `Base`,
// freed before `Base` closes the system; GraphNetFixture over the whole system started.
#pragma once

#include <memory>

#include "support/StartedEnvFixture.h"
#include "support/GraphNets.h"

template <typename Base> class GraphNetOn : public Base {
  protected:
    void SetUp() override {
        Base::SetUp();
        graph = std::make_unique<GraphNet>(this->env);
        net = graph->net;
    }
    void TearDown() override {
        graph.reset();
        Base::TearDown();
    }

    std::unique_ptr<GraphNet> graph;
    bnet* net = nullptr;
};

using GraphNetFixture = GraphNetOn<StartedEnvFixture>;
