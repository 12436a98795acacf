// Group operations on nodes and links that the editor, the file readers, the remote
// interpreter and the programming interface share. Each group operation is one compound
// undo step, closed on every exit; the single edits inside it keep the net whole, so a
// compound step holds exactly what was done when one of them refuses. Nothing here checks
// its arguments: the programming interface's entry points do (Bn/api/NodeApi.h).
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"

struct bnode;
struct bnet;
struct exprn;
struct vnlink;
struct LinkList;

// Whether a link from `parent` to `child` may be made: both in the same net, else the
// error report editreport::LinkAcrossNets and false.
bool SameNetForLink_bn(const bnode* parent, const bnode* child);

// Compound step 5010: the links to children outside the list are disconnected, then the
// nodes leave the net.
void DeleteNodes_bn(const bndlist& nodes);
void DeleteSingleNode_bn(bnode* node);
// Removes a node without children (one that has some is an internal error).
void DeleteChildlessNode_bn(bnode* node);
// Cuts the node out of its children's tables, then removes it.
void DeleteNodeAndLinks_bn(bnode* node);

// Appends the parents to the child's parent list (cycles and double links warned, added).
void AddParents_bn(const bndlist& parents, bnode* child);
void AddParent_bn(bnode* parent, bnode* child);
// Drops from `list` (in place) the child's present parents, then adds the rest.
void AddNewParents_bn(bndlist* list, bnode* child);
// Compound step 5610: drops from `list` (in place) the parent's present children, then
// links the parent to each remaining node.
void AddChildren_bn(bnode* parent, bndlist* list);

void DeleteLinkAt_bn(int32_t index, bnode* child);
// Compound step 5630 over links grouped by child, slots ascending.
void DeleteLinks_bn(const LinkList& links);
// Removes the listed nodes from the child's parents, cutting its tables at their findings.
void RemoveParents_bn(bnode* child, const bndlist& list);
void RemoveParent_bn(bnode* child, bnode* parent);

// Compound step 5710: each listed link gets a parent placeholder for its parent.
void DisconnectLinks_bn(const LinkList& links);
void DisconnectAllParents_bn(bnode* node);
// Compound step 5720.
void DisconnectNodesParents_bn(const bndlist& nodes);

// Puts `newparent` (NULL: a placeholder) in the child's slot, with the link path `drawing`
// (taken over) when given.
void SwitchParent_bn(bnode* child, int32_t index, bnode* newparent, vnlink* drawing);

// Compound step 1460: each listed link gets its own copy of the delay equation in time
// dimension `dimension` (only 0 is supported).
void SetLinksDelay_bn(const exprn* equation, const LinkList& links, int32_t dimension,
                      bnet* net);
