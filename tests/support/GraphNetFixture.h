// The whole system started, and a net of the test's own made from the records (see
// GraphNet), freed before the system closes.
#pragma once

#include <memory>

#include "support/EnvFixture.h"
#include "support/GraphNets.h"

class GraphNetFixture : public StartedEnvFixture {
  protected:
    void SetUp() override {
        StartedEnvFixture::SetUp();
        graph = std::make_unique<GraphNet>(env);
        net = graph->net;
    }
    void TearDown() override {
        graph.reset();
        StartedEnvFixture::TearDown();
    }

    std::unique_ptr<GraphNet> graph;
    bnet* net = nullptr;
};
