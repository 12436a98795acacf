// What windows cannot do without of the drawing layer: filling a rectangle of the current
// context, marking a window's areas for repaint or as up to date (in its own logical units),
// and whether another window covers it.
#pragma once

#include "Basic/Coord.h"

struct brush;
struct window_fc;

// A filled rectangle of `ggrcon`; EraseColor_fc is white. On the screen right and bottom
// are drawn one less, unless a print job runs or a picture is drawn.
void PaintRect_fc(const rect* r, const brush* color);
void InvalWindowRect_fc(const rect* r, window_fc* win);
void ValidWindowRect_fc(const rect* r, window_fc* win);
bool IsWindowCovered_fc(const window_fc* win);
