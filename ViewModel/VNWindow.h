// What a view keeps of its window: the drawing size, and the window calls (open, title,
// repaint, page size) that go through the view screen, which does nothing while no window
// exists. The drawing's upper-left is always (0, 0).
#pragma once

#include <algorithm>
#include <cstdint>

#include "ViewModel/ViewRecords.h"

// Grid spacings lie between the smallest that snapping can divide by and half the drawing's
// extent along their axis (at least the smallest, for a drawing too small for any grid).
constexpr double MIN_GRID_SPACING_vn = 0.01;
inline double MaxGridSpacing_vn(int32_t extent) { return std::max(MIN_GRID_SPACING_vn, extent / 2.0); }
