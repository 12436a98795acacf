// The drawing size of a view and its window calls without a window.

#include "Net_Edit/model/VNWindow.h"

#include <algorithm>

void vnet::SetDrawingSize(int32_t width, int32_t height) {
    width = std::clamp(width, 0, MAX_DRAWING_COORD);
    height = std::clamp(height, 0, MAX_DRAWING_COORD);
    if (drawingbnds.right == width && drawingbnds.bottom == height) return;
    drawingbnds = rect{0, 0, width, height};
}

void vnet::EnlargeDrawingSize(int32_t width, int32_t height) {
    SetDrawingSize(std::max(drawingbnds.right, width), std::max(drawingbnds.bottom, height));
}

// No printer answers the page-size question without a window system: the page stays.
void vnet::RefreshPageSize() {}

// No window can be made: the view stays without one.
void vnet::OpenWindow() {}
void vnet::UpdateTitle() {}
void vnet::Redraw() {}
