// The contexts and the current one.
#include "Win_Face/Graphics.h"

#include "Basic/Error.h"
#include "Platform/Draw.h"
#include "Win_Face/FaceWindows.h"

grc* ggrcon = nullptr;
window_fc* DrawWindow__fc = nullptr;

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

void ForgetCurrentGrc_fc(const grc* context) {
    if (ggrcon != context) return;
    ggrcon = nullptr;
    DrawWindow__fc = nullptr;
}

void SetDrawWindow_fc(window_fc* win) {
    if (!win) win = ClientWindow_fc;
    if (!win || win == DrawWindow__fc) return;
    DrawWindow__fc = win;
    ggrcon = win->grc;
    ASSERT_SY(!win->updateinfo.hdc || (ggrcon && ggrcon->hdc == win->updateinfo.hdc));
}

void SetZoomMapping_fc(grc* context, int32_t dw, int32_t dh, int32_t lw, int32_t lh) {
    if (!context) return;
    platform::Mapping m = platform::mappingOf(context->hdc);
    m.mode = platform::MapMode::Anisotropic;
    m.windowOrigin = {0, 0};
    m.windowExtent = {lw == 0 ? 1 : lw, lh == 0 ? 1 : lh};
    m.viewportExtent = {lw == 0 ? 1 : dw, lh == 0 ? 1 : dh};
    platform::setMapping(context->hdc, m);
}
