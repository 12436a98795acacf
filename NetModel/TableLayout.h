// Table layout over node lists: a table over (n0, .., nk) is a flat row-major array with
// the last node fastest, NumProduct cells, one cell for an empty list. Also the odometers
// over the configurations of a list (last node fastest; a step returns true when it wraps
// back to the first configuration), with interval and threshold points of continuous nodes.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"
#include "NetModel/Value.h"

// Largest product NumConfigsReal_bn reports.
constexpr double MAX_NUM_CONFIGS_REAL = 1.7976931348623156e305;

// ---- Sizes and indices ----

// Product of the state counts (1 for an empty list, 0 when a node has none); -1 after
// reporting when it would reach INT_MAX, which every table maker refuses.
int NumProduct(const bndlist& bnds);
inline int NumConfigs_bn(const bndlist& bnds) {
    return NumProduct(bnds);
}
// The same in double, capped at MAX_NUM_CONFIGS_REAL.
double NumConfigsReal_bn(const bndlist& bnds);
// The stride of node `ofbndn` in a table over bnds; 1 after reporting a bad position.
int NumProductAfter_bn(int ofbndn, const bndlist& bnds);

// Linear index of a configuration; the states are not range-checked.
int ConfigIndex_bn(const bndlist& bnds, const intstate* states);
// Splits an index into states. False for a negative index or one too large (the states
// written by then stay); an empty list accepts only 0.
bool IndexToConfig_bn(int index, const bndlist& bnds, intstate* states);
// The same into the nodes' state39.
bool SetCurrentConfig_bn(int index, const bndlist& bnds);
// Index of the nodes' state39, or of the states of their calcval; -1 when one is negative
// or (after a report) at or above its node's count.
int CurrentConfigIndex_bn(const bndlist& bnds);
int CalcValConfigIndex_bn(const bndlist& bnds);

// ---- Odometers ----

// A zeroed state vector, one per node; the caller frees it (freemem_ut).
intstate* NewConfigStates_bn(const bndlist& bnds);
bool NextConfig_bn(intstate* states, const bndlist& bnds);
// How many trailing positions the next NextConfig_bn changes; num + 1 when it wraps.
int ConfigCarryLength_bn(const intstate* states, const bndlist& bnds);
// NextConfig_bn over the nodes' state39; true at once for an empty list.
bool NextCurrentConfig_bn(const bndlist& bnds);
// Position i runs from first[i] to last[i] inclusive.
bool NextConfigInRanges_bn(int* values, const int* first, const int* last, int n);

// Configurations with each node's value interval: a discrete node's state number on both
// sides, a continuous node in state s [levels[s], levels[s+1]]. Start allocates the two
// bound vectors and returns the zeroed states; the caller frees all three.
intstate* StartIntervalConfig_bn(const bndlist& bnds, double** lower, double** upper);
bool NextIntervalConfig_bn(intstate* states, double* lower, double* upper, const bndlist& bnds);
// Grid points: a discrete node's index runs over its states and its value is the index; a
// continuous node's index runs over its numstates + 1 thresholds, valued levels[index].
int* StartPointConfig_bn(const bndlist& bnds, double** values);
bool NextPointConfig_bn(int* indices, double* values, const bndlist& bnds);
// Per node the states on either side of the point; returns the number of nodes.
int ThresholdStates_bn(const int* indices, const bndlist& bnds, intstate* below, intstate* above);
