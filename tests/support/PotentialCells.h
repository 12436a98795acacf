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

// The cells as the values they stand for: each stored cell times the factor (none for a
// potential without a table).
inline std::vector<double> ValuesOf(const Potential& pot) {
    std::vector<double> values;
    for (int i = 0; i < pot.size && pot.table; ++i) values.push_back(pot.table[i] * pot.factor);
    return values;
}

// Each value within 1e-5 of the one expected, named by its cell when not.
inline void ExpectValuesNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << "cell " << i;
}
