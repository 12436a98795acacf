// The variable of a node or parent placeholder: name, discreteness, measure, states and
// levels. `levels` holds numstates values for a DISCRETE variable and numstates + 1
// thresholds (at least 2) otherwise; it may be NULL or one of the marker addresses.
#pragma once

#include <cstdint>

#include "Basic/Memory.h"

enum DiscreteKind : int32_t { CONTINUOUS = 0, DISCRETE = 1, UNKNOWN_DISCRETE = 2 };

enum MeasureKind : int32_t {
    NOMINAL = 0,
    LOCAL = 1,
    ORDINAL = 2,
    INTERVAL = 3,
    RATIO = 4,
    UNKNOWN_MEASURE = 5,
};

struct units;

struct Variable {
    char* name = nullptr;
    bool borrowed = false;  // a view of another record's parts: frees nothing
    int32_t discrete = UNKNOWN_DISCRETE;
    int32_t measure = UNKNOWN_MEASURE;
    int32_t numstates = 0;   // 0 for a continuous variable not discretised
    char** states = nullptr;
    char** statetitles = nullptr;
    double* levels = nullptr;
    struct units* units = nullptr;

    bool IsContinuous() const { return discrete == CONTINUOUS; }
    bool ActsDiscrete() const { return numstates != 0; }
    bool HasLevels() const { return levels != nullptr; }
    bool ProvidesRealVal() const { return IsContinuous() || HasLevels(); }
    // Levels that can be read: present and not a marker.
    bool HasReadableLevels() const {
        return levels && static_cast<void*>(levels) != NADDR && static_cast<void*>(levels) != UNDEF_PTR;
    }
    int32_t NumLevels() const {
        if (discrete == DISCRETE) return numstates;
        return numstates + 1 < 2 ? 2 : numstates + 1;
    }
};
