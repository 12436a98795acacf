// The programming interface's freeing of a whole net: the net checked by the level in
// force (a deleted or damaged net refused at every level), then freed with its views.
#pragma once

struct bnet;

// Frees the net (light frame; -5143 for a deleted one).
void FreeNet_bn(bnet* net);
// Frees a live net the program itself holds, without the checks of a client's argument:
// at the complete checking level FreeNet_bn keeps a net its check finds fault with, but
// what the program made it must always be able to free.
void FreeHeldNet_bn(bnet* net);
