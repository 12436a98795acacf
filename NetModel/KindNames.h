// The names the net file gives node kinds, discreteness, measures and chance kinds,
// indexed by their codes; the last name of each stands for an unknown code.
#pragma once

#include <cstdint>

constexpr int32_t NUM_NODE_KIND_NAMES_bn = 7;
constexpr int32_t NUM_DISCRETENESS_NAMES_bn = 3;
constexpr int32_t NUM_MEASURE_NAMES_bn = 6;
constexpr int32_t NUM_CHANCE_NAMES_bn = 4;
extern const char* const NodeKindNames_bn[NUM_NODE_KIND_NAMES_bn];
extern const char* const DiscretenessNames_bn[NUM_DISCRETENESS_NAMES_bn];
extern const char* const MeasureNames_bn[NUM_MEASURE_NAMES_bn];
extern const char* const ChanceNames_bn[NUM_CHANCE_NAMES_bn];
