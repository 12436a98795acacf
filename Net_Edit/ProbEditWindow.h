// The table editor's window: opening one for a node (at the row of a configuration of its
// parents), and whether a net has one open.
#pragma once

#include <cstdint>

struct bnet;
struct bnode;

// Opens an editor for the node; none without user interaction, when its table cannot be
// edited, or when loading fails.
void OpenProbEdit_vn(bnode* node);
void OpenProbEditAtRow_vn(bnode* node, const int32_t* parentstates);
bool NetHasProbEdit_vn(const bnet* net);
