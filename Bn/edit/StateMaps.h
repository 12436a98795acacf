// State maps and the edits built on them: a map from n old states to m new ones is an
// int32_t array (a block carrying its size) whose entry i is the new index of old state i,
// -1 when dropped; an inverse holds the old state of each new one, -1 none, -2 several.
// Also the widening of a continuous node's range and the table resets of node lists.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"
#include "NetModel/Value.h"

struct bnode;
struct rept;

// A new state at `index` (0 .. numstates), named when `name` is given (taken over); a
// discrete node with levels gets `value` as its level.
rept* InsertState_bn(bnode* node, intstate index, char* name, double value);
// Drops the state at `index` (0 .. numstates - 1).
rept* DeleteState_bn(bnode* node, intstate index);

// Fill `map` (n entries) for an insertion or a deletion at `index`.
void InsertStateMap_bn(int32_t index, int32_t* map, int32_t n);
void DeleteStateMap_bn(int32_t index, int32_t* map, int32_t n);
// A new inverse of m entries of a map of n entries.
int32_t* InvertStateMap_bn(const int32_t* map, int32_t n, int32_t m);
// `first` takes n states to m, `second` those m to k; the inverses may be NULL. Writes the
// composed map (n entries) and its inverse (k entries) into the caller's blocks.
void ComposeStateMaps_bn(const int32_t* first, int32_t n, const int32_t* firstinverse, int32_t m,
                         const int32_t* second, const int32_t* secondinverse, int32_t k,
                         int32_t* composed, int32_t* composedinverse);

// Widens a continuous node's range to take `value`; `warn` shows a notice first.
void ExtendNodeRange_bn(bnode* node, double value, bool warn);

// One compound step each: the tables of every node removed, or made uniform.
void DeleteNodeListTables_bn(const bndlist& nodes);
void SetUniformTables_bn(const bndlist& nodes);
rept* SetUniformTable_bn(bnode* node);
// The CPT row of one parent configuration, making a CPT first when the node has none.
rept* SetNodeProbsRow_bn(bnode* node, const intstate* parentstates, const float* probs,
                         bool probabilities, bool check);
