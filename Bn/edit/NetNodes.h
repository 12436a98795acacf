// Nodes and parent placeholders enter and leave a net only through these two edits, each
// one undo step: 5000 "add node(s)" and 5020 "remove node(s)". A step flips between the
// two codes at each apply; a removal step owns the node records while they are out of the
// net, and frees them only then, and puts them back at the places they held in the net.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"

struct bnet;
struct bnode;
struct rept;
struct undorec;

// Adds the nodes and placeholders (either list may be NULL) to the net. The arrays of both
// lists pass to the edit and the records are left empty. `placement` 0 makes no visual
// nodes, else it is a view layout mode with the position x, y. `linked`: the parents'
// child lists already hold the new nodes. `step` is given only when an undo step re-adds
// its nodes (then the lists are the step's own). Always returns none.
rept* AddNodesToNet_bn(bndlist* nodes, bndlist* stubs, bnet* net, int32_t placement, int32_t x,
                       int32_t y, bool linked, undorec* step);

// Takes the nodes and placeholders out of the net (their records stay alive while the
// step holds them). Refused, with the net unchanged, as -3204 (a child that stays, or a
// placeholder still used by a node that stays), -3205 (a node not in the net) and -3206
// (a placeholder not in it); the report is returned. The arrays of both lists pass to the
// edit when it is made and stay the caller's when it is refused. `step` as above.
rept* RemoveNodesFromNet_bn(bndlist* nodes, bndlist* stubs, bnet* net, undorec* step);

// Enters a record that is about to be listed in the net (outside these edits, as the net
// file reader lists what it reads) in the net's name table, making the table when the net
// has none.
void EnterNodeName_bn(bnet* net, bnode* node);

// The apply and release dispatchers of the structural codes 4260, 5000, 5020, 5600, 5700;
// false for any other code. Registered with the history by every edit that opens one.
bool UndoBasicOps2_bn(undorec* step);
bool FreeBasicOps2Undo_bn(undorec* step);
void RegisterBasicOps2_bn();

// ---- Shared by the structural edits and the dispatchers ----

// Opens a structural step for the net (the shared step when undo is off or no net), its
// saved-content slots empty whatever an earlier edit left in the shared step.
undorec* NewStructureStep_bn(int32_t code, bnet* net, bnode* node);
// The net's elimination order moves into the step (slot data3); the net has none after.
void TakeElimOrderIntoStep_bn(undorec* step, bnet* net);
// Exchanges the net's order with the step's, when the step holds one.
void SwapElimOrderWithStep_bn(undorec* step, bnet* net);
// Frees the order the step holds, if any.
void FreeStepElimOrder_bn(undorec* step);

// Apply (flipping the code) and release of steps 5000 and 5020.
void ApplyNodesStep_bn(undorec* step);
void FreeNodesStep_bn(undorec* step);
