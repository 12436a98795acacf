// The programming interface's finding functions, and the retractions the rest of the
// system shares. Every entry made here goes in add mode: it must agree with what the node
// already holds. Read-only results stay valid until the node's finding next changes.
#pragma once

#include <cstdint>

#include "Bn/model/Value.h"

struct bnet;
struct bndlist;
struct bnode;

// Finding codes besides the states.
constexpr int32_t LIKELIHOOD_FINDING_bn = -6;
constexpr int32_t NEGATIVE_FINDING_bn = -7;
constexpr int32_t NO_FINDING_bn = -8;

void EnterFinding_bn(bnode* node, intstate state);
void EnterFindingNot_bn(bnode* node, intstate state);
void EnterNodeValue_bn(bnode* node, double value);
void EnterNodeLikelihood_bn(bnode* node, const float* likelihood);
int32_t GetNodeFinding_bn(const bnode* node);
const float* GetNodeLikelihood_bn(const bnode* node);
double GetNodeValueEntered_bn(const bnode* node);
intstate GetNodeCalcState_bn(bnode* node);
double GetNodeCalcValue_bn(bnode* node);
void RetractNodeFindings_bn(bnode* node);
void RetractAllFindings_bn(bnet* net);

// ---- Shared operations ----

int32_t FindingCode_bn(const bnode* node);
// Retracts the findings of the listed nodes (constants skipped) as one undoable command.
void RetractListFindings_bn(const bndlist& list);
// The finding that the node is not in `state`.
void EnterNegativeFinding_bn(bnode* node, intstate state);
intstate CalcState_bn(bnode* node);
double CalcValue_bn(bnode* node);
