// Potentials holding given cells, for tests of tables, and their cells read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NetModel/Node.h"
#include "NetModel/Potential.h"

// Makes `pot` an owning potential over the list holding `cells` and `factor`.
inline void FillCells(Potential& pot, const bndlist& list, const std::vector<float>& cells,
                      double factor = 1.0) {
    pot.FreePot();
    pot.InitPotOverNodes(list);
    ASSERT_EQ(pot.MakeFullTable(), nullptr);
    ASSERT_EQ(static_cast<size_t>(pot.size), cells.size());
    std::memcpy(pot.table, cells.data(), cells.size() * sizeof(float));
    pot.factor = factor;
}

// The stored cells, without the factor.
inline std::vector<float> CellsOf(const Potential& pot) {
    return std::vector<float>(pot.table, pot.table + pot.size);
}
