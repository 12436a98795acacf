// Programming-interface setters of one attribute of a net or a node: each checks its
// arguments in the frame by the checking level, in a fixed order, and then makes the
// change through the undoable edit, so that any change made here can be undone, each call
// by one Undo (a table made first is grouped with the entry's edit in one compound step).
// None answers a value; a failure is the report it leaves pending, and nothing changes then.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"
#include "NetModel/Value.h"

struct bnet;
struct bnode;

// The parent states of a function that addresses a node's tables by them: NULL only for a
// node without parents (-5112), each entry a state of its parent or, with `everyallowed`,
// -5 (-5123 .. -5136). Refused at every level, silently at NoCheck.
bool CheckTableParentStates_bn(const intstate* states, const bnode* node, bool everyallowed);

void SetNetName_bn(bnet* net, const char* name);
void SetNetAutoUpdate_bn(bnet* net, int32_t autoupdate);
void SetNetElimOrder_bn(bnet* net, const bndlist* order);
void SetNetTitle_bn(bnet* net, const char* title);
void SetNetComment_bn(bnet* net, const char* comment);
void SetNetUserField_bn(bnet* net, const char* name, const void* data, int32_t length, int32_t kind);

void SetNodeName_bn(bnode* node, const char* name);
void SetNodeKind_bn(bnode* node, int32_t kind);
void SetNodeStateName_bn(bnode* node, intstate state, const char* name);
void SetNodeStateTitle_bn(bnode* node, intstate state, const char* title);
void SetNodeInputName_bn(bnode* node, int32_t index, const char* name);
void SetNodeProbs_bn(bnode* node, const intstate* parentstates, const float* probs);
void SetNodeExperience_bn(bnode* node, const intstate* parentstates, double experience);
void SetNodeFuncState_bn(bnode* node, const intstate* parentstates, intstate state);
void SetNodeFuncReal_bn(bnode* node, const intstate* parentstates, double value);
void DeleteNodeRelation_bn(bnode* node);
void SetNodeTitle_bn(bnode* node, const char* title);
void SetNodeComment_bn(bnode* node, const char* comment);
void SetNodeUserField_bn(bnode* node, const char* name, const void* data, int32_t length,
                         int32_t kind);
