// Filled rectangles and repaint marks through the window's own context.
#include "Win_Face/RepaintMarks.h"

#include "Face/Colors.h"
#include "Platform/Draw.h"
#include "Platform/Window.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"

#include <algorithm>

using namespace platform;

namespace {

Rect deviceRect(const window_fc* win, const rect* r) {
    if (!win->grc) return {r->left, r->top, r->right, r->bottom};
    Point a = toDevice(win->grc->hdc, {r->left, r->top}), b = toDevice(win->grc->hdc, {r->right, r->bottom});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

void PaintRect_fc(const rect* r, const brush* color) {
    if (!r || !color || !ggrcon) return;
    rect area = *r;
    if (OnWindowsNT__fc && !ggrcon->NowPrinting && !ggrcon->drawingPicture) {
        area.right -= 1;
        area.bottom -= 1;
    }
    Color c = color == EraseColor_fc ? Color{255, 255, 255} : Color{color->red, color->green, color->blue};
    fill(ggrcon->hdc, Rect{area.left, area.top, area.right, area.bottom}, c);
}

void InvalWindowRect_fc(const rect* r, window_fc* win) {
    if (r && win && win->hwnd) markForRepaint(win->hwnd, deviceRect(win, r), false);
}

void ValidWindowRect_fc(const rect* r, window_fc* win) {
    if (r && win && win->hwnd) markUpToDate(win->hwnd, deviceRect(win, r));
}

bool IsWindowCovered_fc(const window_fc* win) { return win && win->hwnd && isWindowCovered(win->hwnd); }
