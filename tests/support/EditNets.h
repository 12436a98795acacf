// A test net whose edits keep undo steps, as in the program: undo is on and the engine's
// services are in force, since they free a net's undo steps with it (the net model alone
// knows none, and a test run on its own would leak them).
#pragma once

#include <memory>

#include "Bn/env/Engine.h"
#include "Bn/edit/Undo.h"
#include "NetModel/Net.h"
#include "support/EnvFixture.h"
#include "support/TestNets.h"

class EditNetFixture : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        RegisterEngine_bn();
        InitUndo_bn(true);
        testnet = std::make_unique<TestNet>(env);
        net = testnet->net;
    }
    void TearDown() override {
        testnet.reset();
        InitUndo_bn(false);
        EnvFixture::TearDown();
    }

    std::unique_ptr<TestNet> testnet;
    bnet* net = nullptr;
};
