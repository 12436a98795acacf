// The programming interface's writing of a whole net to a file: the save of a net file
// inside the interface's frame, with its argument checks.
#pragma once

struct bnet;
struct filespec;

// Writes the net to the file its file spec names (into it when it is tied to an open file), as
// a save does: the net then names that file and counts as unmodified.
void WriteNet_bn(bnet* net, filespec* file);
