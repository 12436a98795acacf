// What findings are given as: vectors of reals in memory the node takes over, read back
// as a vector, and levels for a node found by value.
#pragma once

#include <cstdint>
#include <vector>

#include "Basic/Memory.h"
#include "NetModel/Node.h"

inline float* NewVector(std::vector<float> entries) {
    float* vector = newarray_ut<float>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        vector[i] = entries[i];
    return vector;
}

// The first `n` entries, none for a missing vector.
inline std::vector<float> Entries(const float* vector, int32_t n) {
    if (!vector) return {};
    return {vector, vector + n};
}

// Gives the node levels (taken over by its variable).
inline void GiveLevels(bnode* node, std::vector<double> levels) {
    node->var.levels = newarray_ut<double>(levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        node->var.levels[i] = levels[i];
}
