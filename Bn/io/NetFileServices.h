// Stand-ins for the starts of the text net file reader and writer and the services of the
// net files; the net file modules replace them. The value-name tables live with the value
// texts; the checks print the words of kinds, discreteness, measures and relation kinds.
#pragma once

#include <cstdint>

#include "Bn/io/NetTexts.h"

struct bnet;
struct casefileindex;

// The value-name tables under the names their first callers used.
constexpr int32_t NUM_NODE_KIND_WORDS_bn = NUM_NODE_KIND_NAMES_bn;
constexpr int32_t NUM_DISCRETE_WORDS_bn = NUM_DISCRETENESS_NAMES_bn;
constexpr int32_t NUM_MEASURE_WORDS_bn = NUM_MEASURE_NAMES_bn;
constexpr int32_t NUM_CHANCE_WORDS_bn = NUM_CHANCE_NAMES_bn;
inline const char* const (&NodeKindWords_bn)[NUM_NODE_KIND_WORDS_bn] = NodeKindNames_bn;
inline const char* const (&DiscreteWords_bn)[NUM_DISCRETE_WORDS_bn] = DiscretenessNames_bn;
inline const char* const (&MeasureWords_bn)[NUM_MEASURE_WORDS_bn] = MeasureNames_bn;
inline const char* const (&ChanceWords_bn)[NUM_CHANCE_WORDS_bn] = ChanceNames_bn;

void InitParseModule_bn(bool start);
void InitVisualParseModule_bn(bool start);
void InitVisualFieldNames_vn();
void InitVisualPrintModule_vn();

// Frees the net: it comes with the net records.
void FreeNetWithViews_bn(bnet* net);
// No case-file index exists yet.
void FreeCaseFileIndex_bn(casefileindex* index);
