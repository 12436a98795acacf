// The value record of a node's finding, its calculated value and each entry of a setting:
// a real value, a state and an owned likelihood vector. The record owns its likelihood
// unless it holds one of the marker addresses, which are shared and never freed.
#pragma once

#include <cstdint>

#include "Basic/SpecialVals.h"

struct Variable;

using intstate = int32_t;

// State codes besides the states 0 .. numstates-1.
constexpr intstate UNDEF_STATE = -3;
constexpr intstate IMPOSS_STATE = -4;
constexpr intstate EVERY_STATE = -5;

struct Value {
    double value = UNDEF_DBL;
    intstate state = UNDEF_STATE;
    float* likelihood = nullptr;  // numstates floats, or none
    // Of a state finding: what the likelihood it was entered from gave its state (1 for a
    // plain state), which the probability of the findings keeps on every road.
    double weight = 1.0;

    Value() = default;
    ~Value();
    // A copy would free the same likelihood twice.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    // Makes raw storage a record without value, state or likelihood (nothing is freed).
    void init();
    // Frees the likelihood (markers are only dropped) and leaves none.
    void freelikelihood();

    intstate GetState() const { return state; }

    // Records a state (-3 none) and/or a value (UNDEF_DBL none) of `var`, keeping them
    // consistent: 0 consistent, 1 the value conflicts with the value held, 2 the state
    // conflicts with the state held or with the likelihood (the record is then cleared
    // when the conflict came from a derived state).
    int MergeStateAndValue(intstate state, double value, const Variable& var);

    // True when the likelihood holds 0 for the state.
    bool ExcludesState(intstate st) const;
};
