// The names the net file gives the codes of node records.

#include "NetModel/KindNames.h"

// Each table is read by position, so the order of the strings must follow the codes: entry 2 here
// is DECISION. The header fixes the sizes, so a string left out would compile and leave a null
// last entry.
const char* const NodeKindNames_bn[NUM_NODE_KIND_NAMES_bn] = {
    "NATURE", "CONSTANT", "DECISION", "UTILITY", "DISCONNECTED", "ADVERSARY", "UNKNOWN_KIND"};
const char* const DiscretenessNames_bn[NUM_DISCRETENESS_NAMES_bn] = {"CONTINUOUS", "DISCRETE",
                                                                     "UNKNOWN_DISCRETE"};
const char* const MeasureNames_bn[NUM_MEASURE_NAMES_bn] = {"NOMINAL",  "LOCAL", "ORDINAL",
                                                           "INTERVAL", "RATIO", "UNKNOWN_MEASURE"};
const char* const ChanceNames_bn[NUM_CHANCE_NAMES_bn] = {"INVERTABLE", "DETERMIN", "CHANCE",
                                                         "UNKNOWN_CHANCE"};
