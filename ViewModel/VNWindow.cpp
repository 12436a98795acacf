// The drawing size of a view and its window calls without a window.

#include "ViewModel/VNWindow.h"

#include <algorithm>

#include "ViewModel/ViewScreen.h"

namespace {

// A node is never larger than its drawing, so a node held to the old drawing's width or
// height takes its own size again within the new one, and a node larger than the new one
// is held to it. Its size is then what a read of the saved view gives it.
void fitnodesizes(vnet* view, const rect& old) {
    const rect& drawing = view->drawingbnds;
    for (int32_t i = 0; i < view->nodes.count; ++i) {
        vnode* vnd = view->nodes.items[i];
        if (vnd->size.x < 0 || vnd->size.y < 0) continue;
        const bool held = !vnd->sizegiven && (vnd->size.x >= old.right || vnd->size.y >= old.bottom);
        const bool over = vnd->size.x > drawing.right || vnd->size.y > drawing.bottom;
        if (!held && !over) continue;
        const coord size = vnd->size, center = vnd->center;
        if (vnd->sizegiven)
            vnd->size = coord{std::min(size.x, drawing.right), std::min(size.y, drawing.bottom)};
        else
            vnd->ComputeSize();
        // A node not yet placed gets its bounds when it is placed.
        if (center.x < 0 || center.y < 0) continue;
        vnd->ComputeBounds();
        if (vnd->size.x != size.x || vnd->size.y != size.y || vnd->center.x != center.x || vnd->center.y != center.y)
            vnd->RefitLinks(false);
    }
}

}  // namespace

void vnet::SetDrawingSize(int32_t width, int32_t height) {
    width = std::clamp(width, 0, MAX_DRAWING_COORD);
    height = std::clamp(height, 0, MAX_DRAWING_COORD);
    if (drawingbnds.right == width && drawingbnds.bottom == height) return;
    const rect old = drawingbnds;
    drawingbnds = rect{0, 0, width, height};
    fitnodesizes(this, old);
    // A spacing wider than the new drawing allows is one its saved view could not read back.
    gridspace[0] = std::min(gridspace[0], MaxGridSpacing_vn(width));
    gridspace[1] = std::min(gridspace[1], MaxGridSpacing_vn(height));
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

// ---- Pages ----

void vnet::PageCount(const rect& box, int32_t* across, int32_t* down) const {
    const int32_t pw = pagesize.x > 0 ? pagesize.x : 1, ph = pagesize.y > 0 ? pagesize.y : 1;
    *across = (box.right - box.left + pw - 1) / pw;
    *down = (box.bottom - box.top + ph - 1) / ph;
}

coord vnet::PageOrigin(int32_t n, const rect& box) const {
    int32_t across = 0, down = 0;
    PageCount(box, &across, &down);
    if (down <= 0) down = 1;
    return coord{((n - 1) / down) * pagesize.x + box.left, ((n - 1) % down) * pagesize.y + box.top};
}

// ---- Go Back ----

namespace {
constexpr int32_t GOBACK_DISTANCE = 100;
}

void vnet::NoteGoBackPoint(int32_t x, int32_t y) {
    const coord& newest = gobackring[gobacknewest];
    if (coorddist(x, y, newest.x, newest.y) <= GOBACK_DISTANCE) return;
    gobacknewest = (gobacknewest + 1) % GOBACK_RING_SIZE;
    gobackring[gobacknewest] = coord{x, y};
    gobackcursor = gobacknewest;
}

coord vnet::StepGoBack() {
    gobackcursor = (gobackcursor + GOBACK_RING_SIZE - 1) % GOBACK_RING_SIZE;
    return gobackring[gobackcursor];
}
