// Drawing contexts: each window has one (made on first use), which maps logical units to
// the window's client pixels. Mapping is worked out here, in integers, so that every
// backend draws the same pixels; a backend only fills device rectangles of a surface.
#pragma once

#include "Platform/Basics.h"

#include <cstdint>

namespace platform {

enum class MapMode : uint8_t { Pixels, Isotropic, Anisotropic };

// device = (logical - windowOrigin) * viewportExtent / windowExtent + viewportOrigin
struct Mapping {
    MapMode mode = MapMode::Pixels;
    Point windowOrigin, viewportOrigin;
    Size windowExtent{1, 1}, viewportExtent{1, 1};
};

// The window's own context; none for no window.
ContextId windowContext(WindowId window);
WindowId windowOfContext(ContextId context);
void setMapping(ContextId context, Mapping mapping);
Mapping mappingOf(ContextId context);
// Rounded to the nearest pixel or unit, halves away from zero.
Point toDevice(ContextId context, Point logical);
Point toLogical(ContextId context, Point device);
// Fills a logical rectangle (right and bottom excluded) with a colour.
void fill(ContextId context, Rect logical, Color color);

} // namespace platform

namespace platform {
// Forgets every context (the platform's stop) or a destroyed window's.
void resetContexts();
void forgetWindowContext(WindowId window);
} // namespace platform
