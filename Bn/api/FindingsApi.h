// The programming interface's finding functions; the operations they share with the rest
// of the system, and the finding codes they answer, are Bn/evidence/FindingOps.h. Every
// entry made here goes in add mode: it must agree with what the node already holds.
// Read-only results stay valid until the node's finding next changes.
#pragma once

#include <cstdint>

#include "Bn/evidence/FindingOps.h"
#include "NetModel/Value.h"

struct bnet;
struct bnode;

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
