// Undo steps in tests: counting a net's undo or redo list, or the children of a compound
// step (each step leads to the next older one), and the undo-redo round trip an edit's
// snapshots are checked against.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "Basic/Ticks.h"
#include "NetModel/Net.h"
#include "Bn/edit/Undo.h"

inline int32_t CountSteps(const undorec* step) {
    int32_t count = 0;
    for (; step; step = step->next)
        ++count;
    return count;
}

// Undoes and redoes the newest step twice: after each undo `take()` gives `before` again,
// after each redo `after`.
template <typename Take, typename Snapshot>
void ExpectUndoRedoTwice(bnet* net, const Take& take, const Snapshot& before, const Snapshot& after) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
        EXPECT_EQ(take(), before);
        ASSERT_TRUE(RedoLast_bn(net, maxtik_ut));
        EXPECT_EQ(take(), after);
    }
}
