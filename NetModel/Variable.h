// The variable of a node or parent placeholder: name, discreteness, measure, states and
// levels. `levels` holds numstates values for a DISCRETE variable and numstates + 1
// thresholds (at least 2) otherwise; it may be NULL or one of the marker addresses.
// `states` may be a shared standard list; `units` may be the shared default record.
#pragma once

#include <cstdint>

#include "Basic/Memory.h"
#include "NetModel/Value.h"

enum DiscreteKind : int32_t { CONTINUOUS = 0, DISCRETE = 1, UNKNOWN_DISCRETE = 2 };

enum MeasureKind : int32_t {
    NOMINAL = 0,
    LOCAL = 1,
    ORDINAL = 2,
    INTERVAL = 3,
    RATIO = 4,
    UNKNOWN_MEASURE = 5,
};

// Answers of the value and name conversions besides the states and the state codes.
constexpr intstate NO_SUCH_STATE = -6;
constexpr intstate BELOW_RANGE_STATE = -11;
constexpr intstate ABOVE_RANGE_STATE = -12;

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
        return realblock_ut(levels);
    }
    int32_t NumLevels() const {
        if (discrete == DISCRETE) return numstates;
        return numstates + 1 < 2 ? 2 : numstates + 1;
    }

    // Frees what the record owns (nothing when borrowed) and leaves it without parts.
    void FreeVariable();
    // Makes this (raw or freed) record a copy of `from`; `newname` (taken over) or a copy
    // of from's name. States are copied by `mode` (see CopyStateNames_bn).
    void CopyVariable(const Variable& from, char* newname, int mode);
    // Overwrites a live record; each part is replaced only when from's differs.
    void AssignVariable(const Variable& from, char* newname);
    bool SameVariable(const Variable& other) const;

    void ValueRange(double* lowest, double* highest) const;
    double LowestValue() const;
    double HighestValue() const;
    bool ValueInState(intstate state, double value) const;
    // No levels, or a last level (index numstates) that is infinite either way.
    bool HasInfiniteTopLevel() const;

    const char* UnitsName() const;
    const char* UnitsShortName() const;

    // The state of a real value: -3 for UNDEF_DBL, -6 without levels or too far from every
    // level, -11 below and -12 above the thresholds. Quiet, or reporting each failure.
    intstate StateOfValue(double value) const;
    intstate StateOfValueChecked(double value) const;
};

// A copy of the levels over the level count; NULL and the markers as they are.
double* CopyLevels_bn(const Variable& var);
