// The check of a view: its own fields against their legal ranges, its prototypes, one
// visual node per node of its net, and (deep) its visual nodes with their links, placing
// those found without a position. Reports are numbered under the check context
// "VISUAL net"; repair replaces bad values, and a check without repair changes nothing.
#pragma once

#include <cstdint>

struct vnet;

// True when the check added no error (severity 5 or more). With `silent`, messages that
// only say a part is missing are left out and the part is made as in repair mode.
bool CheckVNet_vn(vnet* view, bool show, bool repair, bool silent, bool deep);

// Test hook: the number the next repaired nameless view is named after ("Fix%ld").
void SetViewFixCounter_vn(int64_t next);
