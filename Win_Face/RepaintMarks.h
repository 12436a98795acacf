// Marking a window's areas for repaint or as up to date, in its own logical units (its
// context turns them into client pixels), and whether another window covers it.
#pragma once

#include "Basic/Coord.h"

#include <cstdint>

struct window_fc;

// Marks the rectangle for repaint, without erasing the background.
void InvalWindowRect_fc(const rect* r, window_fc* win);
void ValidWindowRect_fc(const rect* r, window_fc* win);
// A rounded rectangle or the hexagon box (pen width 0) of the rectangle, up to date. Corner
// sizes and the inset scale by the ratio of device to logical size when the two differ.
void ValidWindowRoundRect_fc(const rect* r, int32_t cornerwidth, int32_t cornerheight, window_fc* win);
void ValidWindowHexagon_fc(const rect* r, int32_t inset, window_fc* win);
bool IsWindowCovered_fc(const window_fc* win);
