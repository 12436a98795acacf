// Time expansion of a dynamic net: a new ordinary net in which every node is copied once per
// step of its own persistence up to a total time, each copy taking as parents the copies
// current at its time less the link's delay (a parent placeholder where none was made yet).
// The delays and persistence times come from Bn/TimeDelays.h; dimension 0 is expanded.
#pragma once

#include <cstdint>

struct bnet;
struct vnet;

// The step of the expansion's layout and its number of slices: with persistences below the
// total time, the one at index count / 4 of them sorted, and floor(total / step) + 1
// slices; with none, step 0 and one slice. False after showing -2092 when the smallest of
// them is not positive. The net's persistence times must be current.
bool ExpansionTimeStep_bn(const bnet* net, double totaltime, double* step, int32_t* slices);

// The expanded net's file name: ".exp" before a final ".dne" or ".dnet" (either case) of
// the last path component, else at the end. A new text; NULL for NULL.
char* ExpandedFileName_bn(const char* filename);

// Expands the net over [0, totaltime] under the wait "Doing time expansion" into a new net
// named after it with "_exp", returned with empty undo and redo histories. NULL when it
// stops before making the net (-2092, or a total time that is negative or not finite).
// Running out of memory for the copies (-2093), a halt, a lookup past a parent's last copy
// and a thrown report end it early with what was built. With a view of the net, the new
// net gets a view made from it in which the slices stand side by side (vertical: one under
// another), `gap` apart; without one it gets none.
bnet* ExpandTime_bn(bnet* net, double totaltime, vnet* view, int32_t gapx, int32_t gapy,
                    bool vertical);
