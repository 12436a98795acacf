// Node absorption: removing nodes from a belief or decision net one at a time while the
// joint distribution of the others and the expected utility stay as they were. Barren
// nodes are deleted, a nature node is summed out once its links to its children are
// reversed, a node with a finding is instantiated once its parents are reversed away, and
// a decision is maximised into its utility child, keeping its policy. Every absorption is
// one compound undo step (1600, holding 1610 per node and 1620 per decision).
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"

struct bnet;
struct bnode;
struct rept;

// The parents taken from a decision node by its maximisation, kept between calls.
extern bndlist DroppedParents_bn;
// Set: a decision's parents that its utility node lacks are dropped from it. Clear: they
// are added to the utility node instead, so the policy covers them all.
extern bool DropDecisionParents_bn;

// Module stop frees DroppedParents_bn; start does nothing.
void InitAbsorbModule_bn(bool start);

// Clears DropDecisionParents_bn for its lifetime and sets it again on every exit.
class KeepDecisionParents_bn {
  public:
    KeepDecisionParents_bn() { DropDecisionParents_bn = false; }
    ~KeepDecisionParents_bn() { DropDecisionParents_bn = true; }
    KeepDecisionParents_bn(const KeepDecisionParents_bn&) = delete;
    KeepDecisionParents_bn& operator=(const KeepDecisionParents_bn&) = delete;
};

// Absorbs the nodes of the list and frees its item array. NULL for success, "No action
// required" for an empty list, else the error that stopped it (shown at display level 3);
// what was absorbed before stays as one undoable step.
rept* AbsorbNodeList_bn(bndlist* nodes);
// Absorbs one node; an error comes back as "couldn't absorb node %s, because %s".
rept* AbsorbNode_bn(bnode* node);

// The cheapest node of the list to absorb now (its position to *position), NULL when none
// can be.
bnode* ChooseNodeToAbsorb_bn(const bndlist& nodes, int32_t* position);
// The cost of absorbing the node now: -1 when it can't be, 0 at once, INFINITY_DBL when it
// can't beat `best`.
double AbsorbCost_bn(bnode* node, double best);
// Of a nature node with a state finding: the product of its parents' state counts;
// INFINITY_DBL when a parent has a finding or parents, -1 when a link can't be reversed.
double FindingNodeCost_bn(bnode* node);

// Whether the decision can be maximised now: its children are barren (carry `B`) but for
// one utility node whose parents it has too, or it is isolated. `reason` (MAX_ERR_LEN
// bytes, may be NULL) receives why not.
bool CanAbsorbDecision_bn(bnode* decision, int64_t B, char* reason);
// 0 when every link to the node's children can be reversed, else 1 with the reason.
int32_t CanAbsorbNature_bn(bnode* node, char* reason);

// Maximises the decision into its utility child: the decision keeps its optimal policy as
// its function table, and stays as a node whose parents are all placeholders.
rept* MaximizeDecision_bn(bnode* decision, bnode* utility);

// The fixed answer no.
bool AlwaysFalse_bn();
