// The view model's requests of a view's window: scroll to show a rectangle, or to keep a
// point in view. The net window installs the answers; with none installed no window exists
// and nothing scrolls.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"

struct vnet;

struct viewscrolls_vn {
    // Scrolls to show the rectangle (drawing coordinates) when it lies outside the visible
    // area; true when it scrolled.
    bool (*showrect)(vnet* view, const rect& box);
    // Scrolls to centre the point when it lies in the outer eighth of the visible area or
    // outside it; true when it scrolled.
    bool (*keepvisible)(vnet* view, int32_t x, int32_t y);
};

// NULL puts back the answers of no window.
void SetViewScrolls_vn(const viewscrolls_vn* scrolls);
bool ShowViewRect_vn(vnet* view, const rect& box);
bool KeepViewPointVisible_vn(vnet* view, int32_t x, int32_t y);
