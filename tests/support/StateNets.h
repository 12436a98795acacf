// The net the state-edit tests change, with undo on: A (3 states x, y, z with values 1, 2,
// 4 and a CPT) and B (2 states) are the parents of C (2 states, with a CPT). Also the
// state maps and level lists those tests hand over and read back.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "Basic/Memory.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/Undo.h"
#include "support/EditNets.h"
#include "support/StateSnapshot.h"
#include "support/TestNets.h"

// A state map in memory of the system's own, as the edits take it.
inline int32_t* MapOf(std::initializer_list<int32_t> entries) {
    auto* map = static_cast<int32_t*>(newmem_ut(entries.size() * sizeof(int32_t)));
    int i = 0;
    for (int32_t e : entries)
        map[i++] = e;
    return map;
}

inline std::vector<double> levelsof(const bnode* node) {
    return std::vector<double>(node->var.levels, node->var.levels + node->var.NumLevels());
}

class StateNetFixture : public EditNetFixture {
  protected:
    void SetUp() override {
        EditNetFixture::SetUp();
        a = testnet->Node("A", 3);
        b = testnet->Node("B", 2);
        c = testnet->Node("C", 2);
        TestNet::Links({a, b}, c);
        a->var.states = statesnapshot::NamesOf({"x", "y", "z"});
        statesnapshot::GiveLevels(a, {1, 2, 4});
        statesnapshot::GiveCountingCPT(a);
        statesnapshot::GiveCountingCPT(c);
    }

    bnode *a = nullptr, *b = nullptr, *c = nullptr;
};
