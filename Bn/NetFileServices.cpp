// Stand-ins of the net file services: empty starts and the writer's keyword tables.

#include "Bn/NetFileServices.h"

#include "Basic/Error.h"

namespace {
// Maps the codes of node kind, discreteness, measure and relation kind to net file keywords, next
// to module starts that do nothing and a FreeCaseFileIndex_bn that accepts only null.
const char* const SOURCE = "Bn/NetFileServices";
}  // namespace

// A word's position is its code: DISCONNECT_NODE is 4 and finds "DISCONNECTED". Reordering would
// change both what is printed and what the readers accept.
const char* const NodeKindWords_bn[NUM_NODE_KIND_WORDS_bn] = {
    "NATURE", "CONSTANT", "DECISION", "UTILITY", "DISCONNECTED", "ADVERSARY", "UNKNOWN_KIND"};
const char* const DiscreteWords_bn[NUM_DISCRETE_WORDS_bn] = {"CONTINUOUS", "DISCRETE",
                                                             "UNKNOWN_DISCRETE"};
const char* const MeasureWords_bn[NUM_MEASURE_WORDS_bn] = {"NOMINAL",  "LOCAL", "ORDINAL",
                                                           "INTERVAL", "RATIO", "UNKNOWN_MEASURE"};
const char* const ChanceWords_bn[NUM_CHANCE_WORDS_bn] = {"INVERTABLE", "DETERMIN", "CHANCE",
                                                         "UNKNOWN_CHANCE"};

void InitPrintModule_bn() {}
void InitVisualParseModule_bn(bool) {}
void InitVisualFieldNames_vn() {}
void InitVisualPrintModule_vn() {}

void FreeCaseFileIndex_bn(casefileindex* index) { ASSERT_SY(!index, SOURCE); }
