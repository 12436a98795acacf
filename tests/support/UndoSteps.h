// Counting undo steps: a net's undo or redo list, or the children of a compound step, each
// step leading to the next older one.
#pragma once

#include <cstdint>

#include "Bn/Undo.h"

inline int32_t CountSteps(const undorec* step) {
    int32_t count = 0;
    for (; step; step = step->next)
        ++count;
    return count;
}
