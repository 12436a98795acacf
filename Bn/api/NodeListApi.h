// Node lists in the programming interface (`nodelist_bn`): make, add, remove, length, read
// and set an entry, duplicate and free. Lists made here belong to the caller; the lists a
// net or node lends (marked `lent`) are read but never changed or freed through here.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"

struct environ_pz;

using nodelist_bn = bndlist;

// The index that stands for the end of a list.
constexpr int32_t END_OF_LIST_bn = 2147483647;

// A list of `length` NULL entries; NULL on failure.
nodelist_bn* NewNodeList_bn(int32_t length, environ_pz* env);
// Inserts the node (or NULL) before entry `index`; END_OF_LIST_bn or the count appends.
void AddNodeToList_bn(bnode* node, nodelist_bn* nodes, int32_t index);
// Removes and returns entry `index` (END_OF_LIST_bn: the last); NULL on failure or for an
// empty list.
bnode* RemoveNthNode_bn(nodelist_bn* nodes, int32_t index);
// The count; 0 for NULL, -1 on failure.
int32_t LengthNodeList_bn(const nodelist_bn* nodes);
bnode* NthNode_bn(const nodelist_bn* nodes, int32_t index);
void SetNthNode_bn(nodelist_bn* nodes, int32_t index, bnode* node);
// A new list with the same entries; NULL for NULL or on failure.
nodelist_bn* DupNodeList_bn(const nodelist_bn* nodes);
void FreeNodeList_bn(nodelist_bn* nodes);

// Marks a net's or node's own list as lent and hands it out; getters return lists this way.
const nodelist_bn* LendNodeList_bn(bndlist* list);
