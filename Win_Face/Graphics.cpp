// The contexts and the current one, the drawing mode and the windowed graphics start.
#include "Win_Face/Graphics.h"

#include "Basic/Error.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Platform/Draw.h"
#include "Win_Face/DevicePens.h"
#include "Win_Face/FaceWindows.h"

// Tracks the context that drawing goes to, and makes, maps and frees contexts. SetDrawWindow_fc
// sets `ggrcon` and DrawWindow__fc as a pair, and drawing mode changes then act on whatever
// `ggrcon` points to. At the graphics start the client window's context is chosen if none is
// current, before the colour depth is read and the default pen selected.
grc* ggrcon = nullptr;
window_fc* DrawWindow__fc = nullptr;
int32_t ColorBits__fc = 24;

grc* NewGrc_fc(window_fc* win) {
    auto* context = new grc;
    context->window = win;
    if (!win) return context;
    ASSERT_SY(win->hwnd);
    context->hdc = platform::windowContext(win->hwnd);
    ASSERT_SY(context->hdc);
    return context;
}

void FreeObject_fc(grc* context) {
    if (!context) return;
    ForgetCurrentGrc_fc(context);
    delete context;
}

// Both globals are cleared together: with DrawWindow__fc left set, SetDrawWindow_fc for the same
// window would return early and leave `ggrcon` NULL.
void ForgetCurrentGrc_fc(const grc* context) {
    if (ggrcon != context) return;
    ggrcon = nullptr;
    DrawWindow__fc = nullptr;
}

void SetDrawWindow_fc(window_fc* win) {
    if (!win) win = ClientWindow_fc;
    // The early return also keeps a picture's context current while DrawWindow__fc still names the
    // window.
    if (!win || win == DrawWindow__fc) return;
    DrawWindow__fc = win;
    ggrcon = win->grc;
    ASSERT_SY(!win->updateinfo.hdc || (ggrcon && ggrcon->hdc == win->updateinfo.hdc));
}

// Starts from the present mapping so that the viewport origin, which holds the scrolling,
// survives. With dw 150 and lw 100, logical 10 lies 15 pixels from that origin.
void SetZoomMapping_fc(grc* context, int32_t dw, int32_t dh, int32_t lw, int32_t lh) {
    if (!context) return;
    platform::Mapping m = platform::mappingOf(context->hdc);
    m.mode = platform::MapMode::Anisotropic;
    m.windowOrigin = {0, 0};
    m.windowExtent = {lw == 0 ? 1 : lw, lh == 0 ? 1 : lh};
    m.viewportExtent = {lw == 0 ? 1 : dw, lh == 0 ? 1 : dh};
    platform::setMapping(context->hdc, m);
}

int32_t SetDrawMode_fc(int32_t mode) {
    using platform::RasterOp;
    if (!ggrcon) return COPY_DRAW_MODE;
    RasterOp op = mode == MERGE_DRAW_MODE ? RasterOp::Or : mode == INVERT_DRAW_MODE ? RasterOp::Invert : RasterOp::Copy;
    RasterOp old = platform::setRasterOp(ggrcon->hdc, op);
    return old == RasterOp::Or ? MERGE_DRAW_MODE : old == RasterOp::Invert ? INVERT_DRAW_MODE : COPY_DRAW_MODE;
}

platform::Color SystemColor_fc(const brush* color) {
    if (!color || color == EraseColor_fc) return {255, 255, 255};
    return {color->red, color->green, color->blue};
}

void InitWinGraphics_fc(bool start) {
    if (!start) {
        // Detaches the pen from the current context first, so that the context keeps no pointer to
        // a destroyed pen.
        if (ggrcon && ggrcon->curpen == DefaultPen__fc) {
            ggrcon->curpen = nullptr;
            if (DefaultPen__fc) DefaultPen__fc->refcount = 0;
        }
        DestroyPen_fc(DefaultPen__fc);
        DefaultPen__fc = nullptr;
        return;
    }
    UseColor__fc = true;
    if (!ggrcon) SetDrawWindow_fc(nullptr); // the MDI client's context
    ColorBits__fc = platform::deviceInfo(ggrcon ? ggrcon->hdc : platform::ContextId{}).colorBits;
    typesizes_sy[PEN_TYPE] = static_cast<int32_t>(sizeof(pen));
    // A repeated start refreshes the colour depth but keeps the existing pen.
    if (DefaultPen__fc) return;
    DefaultPen__fc = NewPen_fc(BlackColor_fc, 1, nullptr);
    DefaultPen__fc->type |= PERMANENT_TYPE_BIT;
    SetPen_fc(DefaultPen__fc);
}
