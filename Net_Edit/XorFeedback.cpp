// Drag feedback through one picture. The picture records with the window's own mapping and
// pen, so its device pixels are those the window would have drawn; it is played in place,
// and the raster ops it recorded (invert, XOR) are played as recorded.

#include "Net_Edit/XorFeedback.h"

#include "ViewModel/ViewRecords.h"
#include "Platform/Draw.h"
#include "Platform/Picture.h"
#include "Win_Face/DevicePens.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Pictures.h"

namespace {

void (*hiddenhook)(vnet*) = nullptr;

// The view's window made the drawing target; its context, none without a window.
grc* windowcontext(vnet* view) {
    if (!view || !view->Window || !view->Window->grc) return nullptr;
    SetDrawWindow_fc(view->Window);
    return ggrcon == view->Window->grc ? ggrcon : nullptr;
}

// What `draw` draws into the view's window, recorded instead of drawn; none when no
// picture could be made.
picture_fc* record(vnet* view, grc* window, const std::function<void()>& draw) {
    pen* windowpen = window->curpen;
    picture_fc* pict = OpenPicture_fc(nullptr, view->Window);
    if (!pict) return nullptr;
    platform::setMapping(pict->context->hdc, platform::mappingOf(window->hdc));
    if (windowpen) SetPen_fc(windowpen);
    draw();
    ClosePicture_fc(pict);
    SetDrawWindow_fc(view->Window);
    return pict;
}

void play(grc* window, const picture_fc* pict) { platform::playPictureInPlace(window->hdc, pict->metafile); }

}  // namespace

void XorFeedback_vn::Show(const std::function<void()>& draw) {
    Hide();
    grc* window = windowcontext(view_);
    if (!window) return;
    shown_ = record(view_, window, draw);
    if (shown_) play(window, shown_);
}

void XorFeedback_vn::Hide() {
    if (!shown_) return;
    picture_fc* pict = shown_;
    shown_ = nullptr;
    // A window gone meanwhile took the drawing with it.
    if (grc* window = windowcontext(view_)) play(window, pict);
    KillPicture_fc(pict);
    if (hiddenhook) hiddenhook(view_);
}

void SetXorFeedbackHiddenHook_vn(void (*hook)(vnet* view)) { hiddenhook = hook; }
