// Finding operations the programming interface, the editor and the case tools share.
// Unchecked: the programming interface's finding functions (Bn/api/FindingsApi.h) check
// their arguments before they come here.
#pragma once

#include <cstdint>

#include "NetModel/Value.h"

struct bndlist;
struct bnet;
struct bnode;

// Finding codes besides the states.
constexpr int32_t LIKELIHOOD_FINDING_bn = -6;
constexpr int32_t NEGATIVE_FINDING_bn = -7;
constexpr int32_t NO_FINDING_bn = -8;

int32_t FindingCode_bn(const bnode* node);
// Retracts the findings of the listed nodes (constants skipped) as one undoable command.
void RetractListFindings_bn(const bndlist& list);
// Ends a run of cases through the net: the columns' findings, which the run entered without
// undo, go the same way, and the tables and beliefs made under them with them.
void EndCaseRun_bn(bnet* net, const bndlist& columns);
// The finding that the node is not in `state`.
void EnterNegativeFinding_bn(bnode* node, intstate state);
intstate CalcState_bn(bnode* node);
double CalcValue_bn(bnode* node);
