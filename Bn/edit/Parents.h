// The edits of a node's incoming links, each one undo step: 5600 "change link(s)" gives a
// node a new parent list, 5700 "switch parent(s)" replaces parents position by position,
// 4260 "change node delays" sets the delay equations of its links. After each, the
// parents' child lists hold the node once per distinct real parent, the CPT stays laid
// over preds_self, and the delay arrays hold parents x dimensions entries.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"

struct bnet;
struct bnode;
struct exprn;
struct undorec;
struct vnlink;

// Modes of the cycle and double-link checks.
enum LinkCheckMode_bn : int32_t { NO_LINK_CHECK = 0, WARN_LINK_CHECK = 1, REFUSE_LINK_CHECK = 2 };

// Gives the node the parents of `newparents`, whose array passes to the node (the record is
// left empty). `map` (optional, a block of the old parent count, passed to the edit) gives
// each old parent's position in the new list or -1. `droptables`: the CPT is laid over the
// new parents without the old experience and function tables. `keepcompiled` leaves the
// compilation and elimination order alone. 0 done, 1 unchanged, -1 refused, -3999
// cancelled, or the negative number of the relation's error (the node then as it was).
int32_t ChangeNodeParents_bn(bnode* node, bndlist* newparents, int32_t* map, bool droptables,
                             int32_t cyclemode, int32_t doublemode, bool keepcompiled);

// Replaces the parents position by position: an entry that is the same node, or NULL for a
// placeholder, leaves the position alone; NULL for a real parent disconnects it (a
// placeholder with its variable takes its place). The array of `newparents` and the link
// paths (one per position, may be NULL) always pass to the edit. 0 done, 1 nothing
// switched, or a negative code.
int32_t ReplaceParents_bn(bnode* node, bndlist* newparents, int32_t cyclemode, int32_t doublemode,
                          vnlink** paths);

// Raises the net's delay dimensions from 0 to 1; equal is nothing, anything else an
// internal error.
void SetNetNumDimns_bn(bnet* net, int32_t count);

// Sets the delay equations of the node's links: `delayeqns` (parents x dimensions entries,
// a block of at least that size, taken over) or NULL for no delays; an entry UNDEF_PTR
// keeps that link's equation and delay. 0 done, 1 unchanged, -1 refused (a refused array,
// of the wrong size or dimensions, stays the caller's).
int32_t ChangeLinkDelays_bn(bnode* node, exprn** delayeqns, int32_t numdimns);

// Apply and release of steps 5600, 5700 and 4260 (through the structural dispatchers).
void ApplyLinksStep_bn(undorec* step);
void FreeLinksStep_bn(undorec* step);
void ApplySwitchStep_bn(undorec* step);
void FreeSwitchStep_bn(undorec* step);
void ApplyDelaysStep_bn(undorec* step);
void FreeDelaysStep_bn(undorec* step);
