// Zoom, scrolling and the scroll bars of window records.
#include "Win_Face/Scrolling.h"

#include "Basic/Error.h"
#include "Platform/Draw.h"
#include "Platform/Message.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/Clipping.h"
#include "Win_Face/DevicePens.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"

#include <algorithm>

using namespace platform;

namespace {

// Keeps three views of a window's position in step: the scroll origin in pixels, the visible
// rectangle in document units, and the mapping of the window's drawing context. Requests in
// document units pass through ScrollTo_fc, which turns them into a pixel distance. That distance,
// like those given directly in pixels, ends in ScrollBy_fc, which limits it, moves the picture,
// sets the mapping and reads the visible rectangle back from it. A change of zoom first resets all
// three to the document's origin, then scrolls to the wanted centre the same way.
int32_t visibleWidth(const window_fc* win) { return win->visible.right - win->visible.left; }
int32_t visibleHeight(const window_fc* win) { return win->visible.bottom - win->visible.top; }

void setViewportOrigin(window_fc* win) {
    if (!win->grc) return;
    Mapping m = mappingOf(win->grc->hdc);
    m.windowOrigin = {0, 0};
    m.viewportOrigin = {-win->scroll.x, -win->scroll.y};
    setMapping(win->grc->hdc, m);
}

// The largest scroll origin in pixels: client 800, document 1000 and visible 400 give 800 * 600 /
// 400 = 1200. A document smaller than the view gives 0. The caller must rule out a visible size of
// 0, as ScrollBy_fc does.
int32_t range(int32_t client, int32_t doc, int32_t visible) {
    return std::max<int32_t>(0, static_cast<int32_t>(int64_t(client) * (doc - visible) / visible));
}

} // namespace

void SetZoom_fc(window_fc* win, double zoom, int32_t x, int32_t y) {
    if (!win || zoom <= 0) return;
    if (x == -1) {
        // The old centre must be read here, before the visible rectangle is reset below.
        x = (win->visible.left + win->visible.right) / 2;
        y = (win->visible.top + win->visible.bottom) / 2;
    }
    win->visible.left = win->visible.top = 0;
    // ScrollTo_fc subtracts the current scroll origin, so it must be zero, with the mapping to
    // match, before CenterOn_fc runs.
    win->scroll = {0, 0};
    win->zoom = zoom;
    win->visible.right = static_cast<int32_t>(win->client.x / zoom);
    win->visible.bottom = static_cast<int32_t>(win->client.y / zoom);
    SetZoomMapping_fc(win->grc, win->client.x, win->client.y, win->visible.right, win->visible.bottom);
    setViewportOrigin(win);
    CenterOn_fc(x, y, win);
    ClearVisibleArea_fc(win);
    // ScrollBy_fc updates positions alone, and not even those when the origin stays at 0; the new
    // visible size needs the bars set in full.
    SetScrollBars_fc(win);
}

void ScrollTo_fc(int32_t x, int32_t y, window_fc* win) {
    if (!win) return;
    int32_t vw = visibleWidth(win), vh = visibleHeight(win);
    // With client 800 and visible width 400, x = 100 lies at pixel 200; less a current origin of
    // 150, the move is 50.
    int32_t dx = vw == 0 ? 0 : static_cast<int32_t>(int64_t(x) * win->client.x / std::max(1, vw)) - win->scroll.x;
    int32_t dy = vh == 0 ? 0 : static_cast<int32_t>(int64_t(y) * win->client.y / std::max(1, vh)) - win->scroll.y;
    ScrollBy_fc(dx, dy, win);
}

bool ScrollBy_fc(int32_t dx, int32_t dy, window_fc* win) {
    if (!win) return false;
    int32_t vw = visibleWidth(win), vh = visibleHeight(win);
    if (vw <= 0 || vh <= 0) return false;
    int32_t nx = std::clamp(win->scroll.x + dx, 0, range(win->client.x, win->doc.x, vw));
    int32_t ny = std::clamp(win->scroll.y + dy, 0, range(win->client.y, win->doc.y, vh));
    if (nx == win->scroll.x && ny == win->scroll.y) return false;
    // The picture moves against the origin: from 100 to 130 it shifts by -30. The old origin is
    // needed here, so it is stored afterwards.
    if (win->hwnd) scrollContents(win->hwnd, win->scroll.x - nx, win->scroll.y - ny, true);
    win->scroll = {nx, ny};
    setViewportOrigin(win);
    Point topLeft = win->grc ? toLogical(win->grc->hdc, {0, 0}) : Point{nx, ny};
    // The corner comes from the mapping, so it agrees with what is drawn; reusing the old width
    // and height keeps rounding from changing the size with each scroll.
    win->visible = rect{topLeft.x, topLeft.y, topLeft.x + vw, topLeft.y + vh};
    SetScrollPositions_fc(win);
    return true;
}

void ScrollToOrigin_fc(window_fc* win) { ScrollTo_fc(0, 0, win); }

void ScrollToEnd_fc(window_fc* win) {
    if (win) ScrollTo_fc(win->doc.x - visibleWidth(win), win->doc.y - visibleHeight(win), win);
}

void CenterOn_fc(int32_t x, int32_t y, window_fc* win) {
    if (win) ScrollTo_fc(x - visibleWidth(win) / 2, y - visibleHeight(win) / 2, win);
}

bool ScrollPointIntoView_fc(int32_t x, int32_t y, window_fc* win) {
    if (!win) return false;
    int32_t mx = visibleWidth(win) / 8, my = visibleHeight(win) / 8;
    if (x >= win->visible.left + mx && x < win->visible.right - mx && y >= win->visible.top + my &&
        y < win->visible.bottom - my)
        return false;
    CenterOn_fc(x, y, win);
    return true;
}

bool ScrollRectIntoView_fc(const rect* r, window_fc* win) {
    if (!win || !r || r->within(win->visible)) return false;
    int32_t vw = visibleWidth(win), vh = visibleHeight(win);
    int32_t rw = r->right - r->left, rh = r->bottom - r->top;
    int32_t x = rw <= vw ? r->left + rw / 2 - vw / 2 : r->left;
    int32_t y = rh <= vh ? r->top + rh / 2 - vh / 2 : r->top;
    ScrollTo_fc(x, y, win);
    return true;
}

bool AutoScrollWindow_fc(int32_t x, int32_t y, window_fc* win, bool clip) {
    if (!win) return false;
    coord out{0, 0};
    win->visible.outside(&out, x, y);
    if (out.x == 0 && out.y == 0) return false;
    // The overshoot is in document units and the step in pixels: -10 at zoom 2 with step 16 gives
    // -36. An axis without overshoot stays still.
    auto grow = [](int32_t offset, double ratio, int32_t step) {
        if (offset == 0) return 0;
        auto px = static_cast<int32_t>(offset * ratio);
        return offset > 0 ? px + step : px - step;
    };
    const rect before = win->visible;
    if (!ScrollBy_fc(grow(out.x, win->zoom, win->step.x), grow(out.y, win->zoom, win->step.y), win)) return false;
    // The uncovered band is painted now, in the default pen, not in the drag's; the drag's
    // context and pen are then as they were.
    grc* dragcontext = ggrcon;
    pen* dragpen = SetPen_fc(nullptr);
    if (win->hwnd) sendTo(win->hwnd, Message{win->hwnd, Msg::Repaint, {}, 0, {}});
    ggrcon = dragcontext;
    SetPen_fc(dragpen);
    // The drag's drawing goes on only where the old picture still stands.
    if (clip) {
        // Old and new areas overlap in what was already drawn: 0 to 400 scrolled to 50 to 450
        // leaves 50 to 400.
        rect kept = before;
        kept.clip(win->visible);
        ClipRect_fc(&kept);
    }
    return true;
}

void ScrollStep_fc(coord* out, int32_t kind, const window_fc* win) {
    *out = coord{0, 0};
    if (!win) return;
    const int32_t sx = win->step.x, sy = win->step.y, cw = win->client.x, ch = win->client.y;
    switch (kind) {
    case PAGE_UP_fc: *out = {0, sy - ch}; break;
    case PAGE_DOWN_fc: *out = {0, ch - sy}; break;
    case PAGE_LEFT_fc: *out = {sx - cw, 0}; break;
    case PAGE_RIGHT_fc: *out = {cw - sx, 0}; break;
    case LINE_UP_fc: *out = {0, -sy}; break;
    case LINE_DOWN_fc: *out = {0, sy}; break;
    case LINE_LEFT_fc: *out = {-sx, 0}; break;
    case LINE_RIGHT_fc: *out = {sx, 0}; break;
    default: ASSERT_FAILED_SY("scroll step of a kind that does not scroll");
    }
}

void SetScrollBars_fc(window_fc* win) {
    if (!win || !win->hwnd) return;
    if (win->hbar)
        setScrollInfo(win->hwnd, Bar::Horizontal, {0, win->doc.x - 1, visibleWidth(win), win->visible.left, true});
    if (win->vbar)
        setScrollInfo(win->hwnd, Bar::Vertical, {0, win->doc.y - 1, visibleHeight(win), win->visible.top, true});
}

void SetScrollPositions_fc(window_fc* win) {
    if (!win || !win->hwnd) return;
    for (Bar bar : {Bar::Horizontal, Bar::Vertical}) {
        if (bar == Bar::Horizontal ? !win->hbar : !win->vbar) continue;
        // The bar's present values are read first, so that its range and page stay as
        // SetScrollBars_fc set them.
        ScrollInfo info = scrollInfo(win->hwnd, bar);
        info.position = bar == Bar::Horizontal ? win->visible.left : win->visible.top;
        setScrollInfo(win->hwnd, bar, info);
    }
}
