// Zooming and scrolling a window: the scroll origin moves in whole pixels within
// [0, client × (document − visible) / visible] on each axis, the contents move with it, and
// the visible area follows as the logical rectangle of the client.
#pragma once

#include "Basic/Coord.h"

#include <cstdint>

struct window_fc;

// Centred on (x, y), or on the current centre when x is -1.
void SetZoom_fc(window_fc* win, double zoom, int32_t x, int32_t y);
void ScrollTo_fc(int32_t x, int32_t y, window_fc* win);
// (dx, dy) in pixels; true when the origin moved.
bool ScrollBy_fc(int32_t dx, int32_t dy, window_fc* win);
void ScrollToOrigin_fc(window_fc* win);
void ScrollToEnd_fc(window_fc* win);
void CenterOn_fc(int32_t x, int32_t y, window_fc* win);
// True when it scrolled: a point outside the visible area less an eighth on each side is
// centred.
bool ScrollPointIntoView_fc(int32_t x, int32_t y, window_fc* win);
// True when it scrolled: centred on an axis where the rectangle fits, else to its edge.
bool ScrollRectIntoView_fc(const rect* r, window_fc* win);
// While dragging: a point outside the visible area scrolls by its overshoot plus a step.
bool AutoScrollWindow_fc(int32_t x, int32_t y, window_fc* win, bool clip);
// The pixel offset of a page or line event (kinds 32-39); a page keeps one step of the last.
void ScrollStep_fc(coord* out, int32_t kind, const window_fc* win);
void SetScrollBars_fc(window_fc* win);
void SetScrollPositions_fc(window_fc* win);
