// Conversions between texts or real values and the state numbers of a node, the check
// that one node's variable can stand for another's, and a node's expected value. Besides
// the states they answer -3 (none), -4 (impossible), -6 (no match), -11 (below the range)
// and -12 (above it); they report only as their mode asks and never throw.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"
#include "NetModel/Value.h"

struct bnode;

// Room a caller gives CheckNodeVarsMatch_bn for its message.
constexpr int VARS_MATCH_MESG_LEN = 256;

intstate StateOfName_bn(const char* name, const bnode* node);
// For a value read from a case file: never -6; no match gives the state named "other"
// when the node has one, else -3.
intstate CaseValueToState_bn(const char* name, const bnode* node);
// Mode 0 quiet; above 0 reports a value the node can't take; 3 also a value outside the
// range, which modes 1 and 2 take by extending the range.
intstate ValueToState_bn(double value, bnode* node, int mode);
// 0, or -1 when an entry failed (that entry is stored as -3).
int ValuesToStates_bn(const double* values, const bndlist& nodes, intstate* states);
// On false, `message` (VARS_MATCH_MESG_LEN bytes, may be NULL) gets the reason with two
// "%s" left for the names of the node and of the required node.
bool CheckNodeVarsMatch_bn(const bnode* node, const bnode* required, char* message);
// UNDEF_DBL when it can't be computed; `deviation` may be NULL.
double ExpectedValue_bn(const bnode* node, double* deviation);
