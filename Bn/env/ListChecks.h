// Argument checks of node lists and of vectors of states: the contents check of a list
// (entries, nets, repeats), the check of one state per node of a list, and the common
// checks of a node-list argument and of a vector of parent states by checking level.
#pragma once

#include <cstdint>

#include "NetModel/Value.h"
#include "Bn/env/ApiFrame.h"

struct bndlist;
struct bnode;

// Below RegularCheck true at once. Else: a negative count -5119; a NULL entry -5120 unless
// allowed; a damaged or deleted node -5145; nodes of two nets -5121 (the earlier node's net
// named first); a node standing twice -5122 unless allowed; at CompleteCheck the full check
// of each node. Stamps the nodes with a fresh visit label.
bool CheckNodeList_bn(const bndlist* list, CheckingLevel level, bool nullsallowed,
                      bool duplicatesallowed);
// The entry tests of CheckNodeList_bn (count, NULLs, damaged nodes, two nets, repeats) at
// any level, reported from QuickCheck up: for a function that reads the entries at the
// levels below RegularCheck too.
bool CheckNodeListEntries_pz(const bndlist* list, bool nullsallowed, bool duplicatesallowed);

// One entry per node of `nodes`: each node must have states, and each entry be one of them
// or one of the codes allowed (-3 undefined, -4 impossible, -5 every state). With `child`
// the reports speak of the parents of that node (-5123, -5125 … -5131, -5136), else of the
// nodes passed (-5124, -5126 … -5132, -5137).
bool CheckStateVector_bn(const intstate* states, const bndlist& nodes, bool undefallowed,
                         bool impossallowed, bool everyallowed, const bnode* child);

// A node-list argument: NULL -5110 and a list of a link environment's nodes -5151 (from
// QuickCheck; NULL refused at every level), then from RegularCheck CheckNodeList_bn with
// NULL entries and repeats allowed unless the caller refuses them.
bool CheckNodeListPassed_pz(const bndlist* list, bool nullsallowed = true, bool duplicatesallowed = true);

// A parent index of `node` (an input or a link into it): outside its parents -5109, refused
// at every level, as using it reaches outside the parent list (silently below QuickCheck).
bool CheckParentIndexPassed_pz(int32_t index, const bnode* node);
// A vector of parent states for `node`: NULL while the node has parents -5112 (refused at
// every level), then from RegularCheck CheckStateVector_bn over its parents.
bool CheckParentStatesPassed_pz(const intstate* states, const bnode* node, bool undefallowed,
                                bool impossallowed, bool everyallowed);
