// Making and deleting nodes and adding, deleting and switching links: the programming-
// interface functions, which check their arguments by the checking level and leave the
// work to the group operations below them (Bn/edit/NodeGroupOps.h, Bn/edit/NewNodes.h).
#pragma once

#include <cstdint>

struct bnet;
struct bnode;

// ---- Programming interface ----

// A new node of the net with `numstates` states (continuous for 0); NULL name: "N<k>".
bnode* NewNode_bn(const char* name, int32_t numstates, bnet* net);
// Deletes the node; its children keep parent placeholders in its place.
void DeleteNode_bn(bnode* node);
// Adds `parent` as the child's last parent; the new link's index, -1 when none was added.
int32_t AddLink_bn(bnode* parent, bnode* child);
// Deletes the child's link at `index`, cutting its tables at the parent's finding (or 0).
void DeleteLink_bn(int32_t index, bnode* child);
// Puts `newparent` in the child's slot `index`; NULL disconnects the link (placeholder).
void SwitchNodeParent_bn(int32_t index, bnode* child, bnode* newparent);
