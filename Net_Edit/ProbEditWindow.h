// The table editor's window: opening one for a node (at the row of a configuration of its
// parents), and whether a net has one open.
#pragma once

#include <cstdint>

struct bnet;
struct bnode;
struct ProbEdit;

// Opens an editor for the node; none without user interaction, when its table cannot be
// edited, or when loading fails.
void OpenProbEdit_vn(bnode* node);
void OpenProbEditAtRow_vn(bnode* node, const int32_t* parentstates);
bool NetHasProbEdit_vn(const bnet* net);
// The editor's node is about to change its parents (0), states (1) or discreteness (2):
// with `ask`, whether to apply first (false on Cancel); without, it reloads or closes.
bool ProbEditNodeChanging_vn(ProbEdit* editor, int32_t change, bool ask);
