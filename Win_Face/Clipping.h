// Region records and the clipping of the current context. A region record holds a
// rectangle and, optionally, a system region; without one the region is just the rectangle.
// Both are in device pixels of the context, as clipping uses them. The drawing space
// {0, 0, 16383, 16383} stands for no clipping and for the whole window.
#pragma once

#include "Basic/Coord.h"
#include "Platform/Region.h"

#include <memory>

struct window_fc;

struct region_fc {
    rect r;
    std::unique_ptr<platform::Region> system;
};

// Rectangle (0, 0, 0, 0), no system region.
region_fc* NewRegion_fc();
// Drops the system region and keeps the rectangle.
void RectRegion_fc(const rect* r, region_fc* rgn);
// The system region's bounds, else the rectangle.
void RegionBounds_fc(const region_fc* rgn, rect* out);
// NULL does nothing; a marker address is an internal error and is not freed.
void FreeRegion_fc(region_fc* rgn);
// Clips `ggrcon` to the logical rectangle.
void ClipRect_fc(const rect* r);
// Clips `ggrcon` to the record's system region, or its rectangle.
void SetClip_fc(const region_fc* rgn);
// The clipping of `ggrcon` into the record; with none, no system region and the drawing
// space as rectangle.
void GetClip_fc(region_fc* rgn);
// While the window repaints, the bounds of what it repaints (device pixels); otherwise the
// drawing space.
void UpdateRegionOf_fc(const window_fc* win, region_fc* rgn);
