// Programming-interface functions that reverse links and absorb nodes, each in the frame
// with its argument checks. A link the verdict refuses is refused at every checking level,
// as reversing it would break the nodes' lists and tables.
#pragma once

#include "NetModel/NodeList.h"

struct bnode;

using nodelist_bn = bndlist;

// Reverses the link parent -> child (-5543 with the reason when it can't be reversed).
void ReverseLink_bn(bnode* parent, bnode* child);
// Absorbs the nodes of the list (Bn/inference/Absorb) and frees the list, which must be
// the caller's own: a lent list, NULL or damaged entries, repeats and nodes of two nets are
// refused at every level, with nothing freed.
void AbsorbNodes_bn(nodelist_bn* nodes);
