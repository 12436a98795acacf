// Stand-ins for the starts of the text net file reader and writer and the services of the
// net files; the net file modules replace them. Only the writer's keyword tables exist:
// the checks print the words of kinds, discreteness, measures and relation kinds.
#pragma once

#include <cstdint>

struct bnet;
struct casefileindex;

constexpr int32_t NUM_NODE_KIND_WORDS_bn = 7;
constexpr int32_t NUM_DISCRETE_WORDS_bn = 3;
constexpr int32_t NUM_MEASURE_WORDS_bn = 6;
constexpr int32_t NUM_CHANCE_WORDS_bn = 4;

// Keyword tables of the net file, indexed by code.
extern const char* const NodeKindWords_bn[NUM_NODE_KIND_WORDS_bn];
extern const char* const DiscreteWords_bn[NUM_DISCRETE_WORDS_bn];
extern const char* const MeasureWords_bn[NUM_MEASURE_WORDS_bn];
extern const char* const ChanceWords_bn[NUM_CHANCE_WORDS_bn];

void InitParseModule_bn(bool start);
void InitPrintModule_bn();
void InitVisualParseModule_bn(bool start);
void InitVisualFieldNames_vn();
void InitVisualPrintModule_vn();

// Frees the net: it comes with the net records.
void FreeNetWithViews_bn(bnet* net);
// No case-file index exists yet.
void FreeCaseFileIndex_bn(casefileindex* index);
