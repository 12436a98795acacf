// Recording, closing, playing and freeing pictures over the platform's display lists.
#include "Win_Face/Pictures.h"

#include "Basic/Error.h"
#include "Face/Fonts.h"
#include "Win_Face/DeviceFonts.h"
#include "Win_Face/DevicePens.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"

#include <climits>
#include <cmath>

namespace {

// Rounded half up, within the int range.
bool roundedInt(double d, int32_t* out) {
    // Halves go upward for negative values too: 2.5 gives 3 and -2.5 gives -2.
    double r = std::floor(d + 0.5);
    // Checked before the cast, because converting a double outside the int range is undefined. On
    // failure `*out` is left unchanged.
    if (ASSERT_GIVES_UP_SY(r >= INT_MIN) || ASSERT_GIVES_UP_SY(r <= INT_MAX)) return false;
    *out = static_cast<int32_t>(r);
    return true;
}

// The default play size: 600000 hundredths of a millimetre in device pixels of the current
// device, the multiplication first, in 64 bits so that no resolution overflows it.
rect defaultArea(platform::ContextId context) {
    platform::DeviceInfo d = platform::deviceInfo(context);
    auto side = [](int64_t res, int32_t dpi) {
        // Device width in whole millimetres, rounded, and at least 1 because the next line divides
        // by it. For 1920 pixels at 96 dpi: (487680 + 480) / 960 = 508, and then 1920 * 600000 /
        // 508 / 100 = 22677 pixels.
        int64_t millimetres = std::max<int64_t>(1, (res * 254 + dpi * 5) / (int64_t(dpi) * 10)); // HORZSIZE
        return static_cast<int32_t>(std::min<int64_t>(INT_MAX, res * 600000 / millimetres / 100));
    };
    int32_t w = side(std::max(1, d.size.width), std::max(1, d.dpiX));
    int32_t h = side(std::max(1, d.size.height), std::max(1, d.dpiY));
    // Both corners are converted back to logical units, so the area covers w by h device pixels
    // under whatever mapping the context has.
    platform::Point a = platform::toLogical(context, {0, 0}), b = platform::toLogical(context, {w, h});
    return rect{a.x, a.y, b.x, b.y};
}

} // namespace

dcoord_fc ScalePoint_fc(dcoord_fc factors, double x, double y) { return {x * factors.x, y * factors.y}; }

// Scales each edge on its own: right 170 becomes 120 and bottom 110 becomes 72. False when an edge
// leaves the int range; the edges before it are already stored then.
bool PictureFrame_fc(const rect* area, rect* frame) {
    if (!area) {
        *frame = rect{0, 0, 600000, 600000};
        return true;
    }
    // Hundredths of a millimetre per screen pixel.
    const dcoord_fc factors{12.0 / 17.0, 36.0 / 55.0};
    dcoord_fc a = ScalePoint_fc(factors, area->left, area->top);
    dcoord_fc b = ScalePoint_fc(factors, area->right, area->bottom);
    return roundedInt(a.x, &frame->left) && roundedInt(a.y, &frame->top) && roundedInt(b.x, &frame->right) &&
           roundedInt(b.y, &frame->bottom);
}

// Both failure returns come before any global or window is changed, so after NULL the caller's
// drawing target is as it was. On success the picture's context is current until ClosePicture_fc.
picture_fc* OpenPicture_fc(const rect* area, window_fc* win) {
    auto* pict = new picture_fc;
    if (!PictureFrame_fc(area, &pict->frame)) {
        delete pict;
        return nullptr;
    }
    platform::ContextId reference = ggrcon ? ggrcon->hdc : platform::ContextId{};
    std::optional<platform::Rect> device;
    if (area) device = platform::deviceRect(reference, {area->left, area->top, area->right, area->bottom});
    grc* context = NewGrc_fc(nullptr);
    context->hdc = platform::beginPicture(reference, device);
    if (!context->hdc) {
        FreeObject_fc(context);
        delete pict;
        return nullptr;
    }
    pict->context = context;
    pict->previous = ggrcon;
    pict->previousdrawwindow = DrawWindow__fc;
    ggrcon = context;
    SetPen_fc(nullptr);
    if (win) {
        pict->window = win;
        pict->windowprevious = win->grc;
        // With the window's own context swapped, choosing another window and then this one again
        // still leads into the picture.
        win->grc = context;
    }
    return pict;
}

void ClosePicture_fc(picture_fc* pict) {
    if (!pict || ASSERT_GIVES_UP_SY(!pict->metafile)) return;
    pict->metafile = platform::endPicture(pict->context->hdc);
    pict->context->hdc = platform::ContextId{};
    // Restored only while the picture is still current; a window chosen during the recording stays
    // chosen.
    if (ggrcon == pict->context) {
        ggrcon = pict->previous;
        DrawWindow__fc = pict->previousdrawwindow;
    }
    if (pict->window && pict->window->grc == pict->context) pict->window->grc = pict->windowprevious;
    // Comes after the restoring above, so neither `ggrcon` nor the window is left pointing to the
    // freed context.
    FreeDeviceGrc_fc(pict->context);
    pict->context = nullptr;
}

void FreeDeviceGrc_fc(grc* context) {
    if (!context) return;
    // The context counts as a user of its pen and font, and FreeObject_fc does not release those
    // counts.
    if (context->curpen) --context->curpen->refcount;
    if (context->curfont) --context->curfont->refcount;
    context->curpen = nullptr;
    context->curfont = nullptr;
    // Saves the current pair across the freeing, or clears it when the freed context is the
    // current one.
    grc* keep = ggrcon == context ? nullptr : ggrcon;
    window_fc* keepwindow = ggrcon == context ? nullptr : DrawWindow__fc;
    FreeObject_fc(context);
    ggrcon = keep;
    DrawWindow__fc = keepwindow;
}

void KillPicture_fc(picture_fc* pict) {
    if (!pict) return;
    // A picture still recording is closed first, which restores the previous drawing target and
    // frees its context.
    if (!pict->metafile) ClosePicture_fc(pict);
    platform::deletePicture(pict->metafile);
    delete pict;
}

void DrawPicture_fc(picture_fc* pict, const rect* area) {
    // Playing needs a closed picture and a current context; otherwise nothing is drawn.
    if (!pict || ASSERT_GIVES_UP_SY(pict->metafile) || !ggrcon) return;
    rect to = area ? *area : defaultArea(ggrcon->hdc);
    platform::playPicture(ggrcon->hdc, pict->metafile, {to.left, to.top, to.right, to.bottom});
}
