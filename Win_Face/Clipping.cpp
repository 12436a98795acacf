// Region records and the clipping of `ggrcon`, in the context's device pixels.
#include "Win_Face/Clipping.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Platform/Draw.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"

using platform::Region;

namespace {

// Turns region records into platform regions and back, in device pixels, so that a context's
// clipping can be read, kept and set again. A record's system region wins over its rectangle
// wherever both exist. Setting or reading the clipping works on `ggrcon` and does nothing without
// one.
Region regionof(const region_fc& rgn) {
    if (rgn.system) return *rgn.system;
    return Region::rect({rgn.r.left, rgn.r.top, rgn.r.right, rgn.r.bottom});
}

}  // namespace

region_fc* NewRegion_fc() { return new region_fc{emptyrect, nullptr}; }

void RectRegion_fc(const rect* r, region_fc* rgn) {
    if (!r || !rgn) return;
    // A system region left here would still win in `regionof` and RegionBounds_fc, hiding the new
    // rectangle.
    rgn->system.reset();
    rgn->r = *r;
}

void RegionBounds_fc(const region_fc* rgn, rect* out) {
    if (!rgn || !out) return;
    if (!rgn->system) {
        *out = rgn->r;
        return;
    }
    platform::Rect b = rgn->system->bounds();
    *out = rect{b.left, b.top, b.right, b.bottom};
}

void FreeRegion_fc(region_fc* rgn) {
    ASSERT_OR_RETURN_SY(rgn != NADDR && rgn != UNDEF_PTR);
    delete rgn;
}

void ClipRect_fc(const rect* r) {
    if (!r || !ggrcon) return;
    // The logical rectangle is converted through the context first; SetClip_fc skips this because
    // records already hold device pixels.
    Region clip = Region::rect(platform::deviceRect(ggrcon->hdc, {r->left, r->top, r->right, r->bottom}));
    platform::clipTo(ggrcon->hdc, &clip);
}

void SetClip_fc(const region_fc* rgn) {
    if (!rgn || !ggrcon) return;
    Region clip = regionof(*rgn);
    platform::clipTo(ggrcon->hdc, &clip);
}

void GetClip_fc(region_fc* rgn) {
    if (!rgn || !ggrcon) return;
    std::optional<Region> clip = platform::clip(ggrcon->hdc);
    if (!clip) {
        rgn->system.reset();
        rgn->r = fullrect;
        return;
    }
    // `r` keeps its earlier value here, so read the extent through RegionBounds_fc, not from the
    // field.
    rgn->system = std::make_unique<Region>(*clip);
}

void UpdateRegionOf_fc(const window_fc* win, region_fc* rgn) {
    if (!rgn) return;
    if (!win || !win->updateinfo.hdc) {
        RectRegion_fc(&fullrect, rgn);
        return;
    }
    const platform::Rect& p = win->updateinfo.paint;
    rect paint{p.left, p.top, p.right, p.bottom};
    RectRegion_fc(&paint, rgn);
}
