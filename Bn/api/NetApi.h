// The programming interface's freeing of a whole net: the net checked by the level in
// force (a deleted or damaged net refused at every level), then freed with its views.
#pragma once

struct bnet;

// Frees the net (light frame; -5143 for a deleted one).
void FreeNet_bn(bnet* net);
