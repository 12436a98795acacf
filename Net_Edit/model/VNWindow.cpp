// The drawing size of a view and its window calls without a window.

#include "Net_Edit/model/VNWindow.h"

#include <algorithm>

#include "Net_Edit/model/ViewScreen.h"

void vnet::SetDrawingSize(int32_t width, int32_t height) {
    width = std::clamp(width, 0, MAX_DRAWING_COORD);
    height = std::clamp(height, 0, MAX_DRAWING_COORD);
    if (drawingbnds.right == width && drawingbnds.bottom == height) return;
    drawingbnds = rect{0, 0, width, height};
    TheViewScreen_vn().DrawingSizeChanged(this);
}

void vnet::EnlargeDrawingSize(int32_t width, int32_t height) {
    SetDrawingSize(std::max(drawingbnds.right, width), std::max(drawingbnds.bottom, height));
}

// The page size comes from the printer the view screen asks; without one it stays.
void vnet::RefreshPageSize() { TheViewScreen_vn().RefreshPageSize(this); }

void vnet::OpenWindow() { TheViewScreen_vn().OpenWindow(this); }
void vnet::UpdateTitle() { TheViewScreen_vn().RenewTitle(this); }
void vnet::Redraw() { TheViewScreen_vn().InvalidateAll(this); }
