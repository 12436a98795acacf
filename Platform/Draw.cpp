// Contexts in a slot table with generations, bound to their windows.
#include "Platform/Draw.h"

#include "Platform/Platform.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

struct ContextRec {
    uint32_t generation = 0;
    bool alive = false;
    WindowId window;
    Mapping mapping;
};

std::vector<ContextRec> contexts(1);

ContextRec* rec(ContextId id) {
    if (id.slot == 0 || id.slot >= contexts.size()) return nullptr;
    ContextRec& c = contexts[id.slot];
    return c.alive && c.generation == id.generation ? &c : nullptr;
}

// a * b / c rounded half away from zero, as the system's multiply-divide.
int32_t mulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return 0;
    int64_t p = a * b;
    int64_t q = (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
    return static_cast<int32_t>((p < 0) != (c < 0) ? -q : q);
}

// The extents a mapping really uses: pixels map one to one, and an isotropic mapping
// shrinks the larger ratio's viewport so that units are square.
void extentsOf(const Mapping& m, Size& window, Size& viewport) {
    window = m.windowExtent;
    viewport = m.viewportExtent;
    if (m.mode == MapMode::Pixels || window.width == 0 || window.height == 0) {
        window = viewport = {1, 1};
        return;
    }
    if (m.mode != MapMode::Isotropic) return;
    double xr = std::abs(double(viewport.width) / window.width), yr = std::abs(double(viewport.height) / window.height);
    if (xr > yr) viewport.width = mulDiv(viewport.width, int64_t(yr * 1e6), int64_t(xr * 1e6));
    else if (yr > xr) viewport.height = mulDiv(viewport.height, int64_t(xr * 1e6), int64_t(yr * 1e6));
}

} // namespace

ContextId windowContext(WindowId window) {
    if (!window) return {};
    for (uint32_t i = 1; i < contexts.size(); ++i)
        if (contexts[i].alive && contexts[i].window == window) return {i, contexts[i].generation};
    uint32_t i = 1;
    while (i < contexts.size() && contexts[i].alive) ++i;
    if (i == contexts.size()) contexts.emplace_back();
    ContextRec& c = contexts[i];
    c = ContextRec{c.generation + 1, true, window, {}};
    return {i, c.generation};
}

WindowId windowOfContext(ContextId context) { return rec(context) ? rec(context)->window : WindowId{}; }

void setMapping(ContextId context, Mapping mapping) {
    if (ContextRec* c = rec(context)) c->mapping = mapping;
}

Mapping mappingOf(ContextId context) { return rec(context) ? rec(context)->mapping : Mapping{}; }

Point toDevice(ContextId context, Point p) {
    Mapping m = mappingOf(context);
    Size window, viewport;
    extentsOf(m, window, viewport);
    return {mulDiv(p.x - m.windowOrigin.x, viewport.width, window.width) + m.viewportOrigin.x,
            mulDiv(p.y - m.windowOrigin.y, viewport.height, window.height) + m.viewportOrigin.y};
}

Point toLogical(ContextId context, Point p) {
    Mapping m = mappingOf(context);
    Size window, viewport;
    extentsOf(m, window, viewport);
    return {mulDiv(p.x - m.viewportOrigin.x, window.width, viewport.width) + m.windowOrigin.x,
            mulDiv(p.y - m.viewportOrigin.y, window.height, viewport.height) + m.windowOrigin.y};
}

void fill(ContextId context, Rect logical, Color color) {
    ContextRec* c = rec(context);
    if (!c) return;
    Point a = toDevice(context, {logical.left, logical.top}), b = toDevice(context, {logical.right, logical.bottom});
    Rect device{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (!device.empty() && platformStarted()) backend().filled(c->window, device, color);
}

void forgetWindowContext(WindowId window) {
    for (ContextRec& c : contexts)
        if (c.alive && c.window == window) c.alive = false;
}

void resetContexts() {
    for (ContextRec& c : contexts) c.alive = false;
}

} // namespace platform
