// What a view keeps of its window while none exists: the drawing size and the page size
// (no printer answers, so the page stays as made), and the window calls that have nothing
// to open, title or redraw. The drawing's upper-left is always (0, 0).
#pragma once

#include "Net_Edit/model/ViewRecords.h"
