// Copying nodes together with their visual nodes, and the programming-interface functions
// over nodes' places in views (the engine's own view operations are Bn/edit/NodeViews.h).
// A copy into a net is whole or nothing: when it fails, the target net keeps its nodes,
// placeholders, child lists, time dimensions and drawing size.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"

struct bnet;
struct bnode;
struct vnet;

using nodelist_bn = bndlist;

// ---- Copying nodes with their views ----

// Naming modes are those of CopyNodeToNet_bn. Copies `nodes` (and first `others`, the
// placeholders a paste brings along, when given) into `net`; links to parents left behind
// in another net (or, with `relink`, outside the copied set) become new placeholders. With
// `replace` the copies become the net's whole contents and the result is empty; otherwise
// they are added as one undoable edit, moved by (dx, dy) in the net's first view. Returns
// the copies of `nodes` in input order (an owned array), empty on failure.
bndlist CopyNodesWithViews_bn(const bndlist& nodes, const bndlist* others, bnet* net,
                              int32_t namemode, bool relink, int32_t dx, int32_t dy, bool replace);

// Test hook: when set, runs just before the copies are added to their net, as part of the
// addition; a report it throws fails the addition.
extern void (*BeforeCopyAddition_bn)(bnet* net);

// Appends n entries; when the room is too small it becomes twice the new count.
void AppendNodes_bn(bndlist* list, bnode* const* entries, int32_t n);
// A new caller-owned list record that takes over the storage of `list`, left empty.
nodelist_bn* WrapNodeList_bn(bndlist* list);

// ---- Programming interface ----

// The node's centre in the net's diagram; `vis` must be NULL (-5570).
void GetNodeCenter_bn(const bnode* node, const vnet* vis, int32_t* x, int32_t* y);
// Places the node's centre; `vis` must be NULL (-5567) and x not negative (-5568).
void SetNodeCenter_bn(bnode* node, vnet* vis, int32_t x, int32_t y);
// Copies of the nodes in `net`: the i-th entry copies the i-th node, NULL where that was
// NULL or a placeholder. The caller frees the list with FreeNodeList_bn; NULL on failure.
nodelist_bn* DuplicateNodes_bn(const nodelist_bn* nodes, bnet* net);
