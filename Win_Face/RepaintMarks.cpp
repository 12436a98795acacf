// Repaint marks through the window's own context.
#include "Win_Face/RepaintMarks.h"

#include "Platform/Draw.h"
#include "Platform/Window.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Primitives.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace platform;

namespace {

// Turns rectangles from a window's logical units into device pixels and has the platform mark them
// for repaint or as up to date. A window without a context has its coordinates taken as pixels
// already. Rounded and hexagon shapes are rebuilt in pixels, with their corner sizes and inset
// scaled to match. A null rectangle, or a window without a `hwnd`, is ignored.
Rect deviceRect(const window_fc* win, const rect* r) {
    if (!win->grc) return {r->left, r->top, r->right, r->bottom};
    return platform::deviceRect(win->grc->hdc, {r->left, r->top, r->right, r->bottom});
}

// A logical size along one axis scaled as the window's device rectangle is to the logical
// one, in integers; unchanged when the two are the same.
int32_t scaled(int32_t size, int32_t device, int32_t logical) {
    // Also keeps a rectangle of no size from dividing by zero. An inset of 10 in a width of 200
    // drawn 300 pixels wide becomes 10 * 300 / 200 = 15.
    if (device == logical || logical == 0) return size;
    return static_cast<int32_t>(int64_t{size} * device / logical);
}

} // namespace

void InvalWindowRect_fc(const rect* r, window_fc* win) {
    if (r && win && win->hwnd) markForRepaint(win->hwnd, deviceRect(win, r), false);
}

void ValidWindowRect_fc(const rect* r, window_fc* win) {
    if (r && win && win->hwnd) markUpToDate(win->hwnd, deviceRect(win, r));
}

void ValidWindowRoundRect_fc(const rect* r, int32_t cornerwidth, int32_t cornerheight, window_fc* win) {
    if (!r || !win || !win->hwnd) return;
    Rect d = deviceRect(win, r);
    int32_t w = scaled(cornerwidth, d.width(), r->right - r->left);
    int32_t h = scaled(cornerheight, d.height(), r->bottom - r->top);
    Region area = Region::roundRect(d, {w, h});
    if (!area.empty()) markUpToDate(win->hwnd, area);
}

void ValidWindowHexagon_fc(const rect* r, int32_t inset, window_fc* win) {
    if (!r || !win || !win->hwnd) return;
    Rect d = deviceRect(win, r);
    rect device{d.left, d.top, d.right, d.bottom};
    coord corners[6];
    // Given the device rectangle, the corners come out in pixels; the inset runs along x, so it
    // scales by the widths.
    HexagonPoints_fc(corners, &device, scaled(inset, d.width(), r->right - r->left), 0);
    std::vector<Point> points;
    for (const coord& c : corners) points.push_back({c.x, c.y});
    markUpToDate(win->hwnd, Region::polygon(points));
}

bool IsWindowCovered_fc(const window_fc* win) { return win && win->hwnd && isWindowCovered(win->hwnd); }
