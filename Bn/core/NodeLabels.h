// Node labels as a view shows them: made from the node's name and title by the view's
// labelling, cleaned of non-printable characters on request, and numbered by elimination
// order in a triangulated-graph view; and sorting node lists by those labels. Pure text: the
// view model passes its labelling and graph kind, the engine's callers the view.
#pragma once

#include <cstdint>

#include "NetModel/ViewServices.h"

struct bndlist;
struct bnode;
struct vnet;

// Graph kind of the triangulated graph, whose labels carry the elimination position.
constexpr int32_t TRIANGULATED_GRAPH_vn = 2;
// Room a caller gives for a label.
constexpr int32_t NODE_LABEL_BUF_LEN_vn = 304;

// The label by the labelling and graph kind given: one of the node's own strings, or `buf`
// (at least NODE_LABEL_BUF_LEN_vn characters).
const char* NodeLabelText_vn(const bnode* node, int32_t labeling, int32_t graphkind, bool clean,
                             char* buf);
// The label as the view shows it, by its labelling and graph kind (no view: the default
// labelling, by title).
const char* VNodeLabel_vn(const bnode* node, const vnet* view, bool clean, char* buf);
// Sorts the list in place by the cleaned labels the view shows, byte by byte as unsigned
// characters; equal labels keep no defined order.
void SortNodesByLabel_vn(bndlist* list, const vnet* view);
