// Pictures of a net view on the clipboard. A picture records drawing units at the view's
// resolution on the screen's device, whatever the window's zoom and scrolling, and its
// frame is the drawn rectangle, 10 units wider on each side, in hundredths of a millimetre.

#include "Net_Edit/NetPictures.h"

#include <cmath>

#include "Basic/Error.h"
#include "Face/Clipboard.h"
#include "Net_Edit/NetEditReports.h"
#include "Net_Edit/NetPrinting.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Draw.h"
#include "Platform/Platform.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Pictures.h"

namespace {

constexpr int32_t PICTURE_MARGIN = 10;
constexpr double HUNDREDTHS_MM_PER_INCH = 2540.0;

// The current context and drawing window, given back at the end of a picture whatever
// the picture's opening and closing made of them.
class CurrentDrawing {
  public:
    CurrentDrawing() : context_(ggrcon), window_(DrawWindow__fc) {}
    ~CurrentDrawing() {
        ggrcon = context_;
        DrawWindow__fc = window_;
    }
    CurrentDrawing(const CurrentDrawing&) = delete;
    CurrentDrawing& operator=(const CurrentDrawing&) = delete;

  private:
    grc* context_;
    window_fc* window_;
};

int32_t scaled(int32_t v, double factor) { return static_cast<int32_t>(std::lround(v * factor)); }

rect scaledrect(const rect& r, double factor) {
    return rect{scaled(r.left, factor), scaled(r.top, factor), scaled(r.right, factor), scaled(r.bottom, factor)};
}

// What the picture shows: the listed nodes with their links from one another and from
// placeholders (the nodes marked with `label`), or the whole view.
rect picturearea(vnet* view, const vnodelist* listed, int32_t label) {
    rect box{};
    if (!listed) {
        view->NodesBounds(&box);
        return box;
    }
    MarkVNodes_vn(listed, label);
    box = VNodesBounds_vn(listed, false);
    AddAttachedLinksBounds_vn(listed, &box);
    return box;
}

// A picture of `area` (drawing units) redirecting the view's window; the screen's device
// is its reference, so the view's own mapping, not the window's, places what is drawn.
picture_fc* openpicture(vnet* view, const rect& area) {
    const int32_t dpi = platform::deviceInfo(platform::ContextId{}).dpiX;
    const double units = view->resolution > 0 ? view->resolution : 72.0;
    ggrcon = nullptr;
    DrawWindow__fc = nullptr;
    const rect device = scaledrect(area, dpi / units);
    picture_fc* pict = OpenPicture_fc(&device, view->Window);
    if (!pict) return nullptr;
    platform::Mapping m;
    m.mode = platform::MapMode::Anisotropic;
    m.windowExtent = {scaled(100, units), scaled(100, units)};
    m.viewportExtent = {100 * dpi, 100 * dpi};
    platform::setMapping(pict->context->hdc, m);
    pict->frame = scaledrect(area, HUNDREDTHS_MM_PER_INCH / units);
    return pict;
}

void drawlisted(vnet* view, const vnodelist* listed, int32_t label) {
    if (!view->hidelinks)
        for (int32_t i = 0; i < listed->count; ++i)
            listed->items[i]->DrawLinksFromMarked(label, nullptr);
    for (int32_t i = 0; i < listed->count; ++i)
        listed->items[i]->Draw(false, false, nullptr);
}

}  // namespace

void CopyPicture_vn(vnet* view, const vnodelist* vnodes) {
    if (ASSERT_GIVES_UP_SY(view)) return;
    OutputWindow_vn window(view);
    const vnodelist* listed = vnodes && vnodes->count > 0 ? vnodes : nullptr;
    const int32_t label = listed ? NewVNLabel_vn() : 0;
    rect area = picturearea(view, listed, label);
    if (area.right <= area.left || area.bottom <= area.top) {
        notice_sy(NOTICE_SY(neteditreport::NothingToCopy));
        return;
    }
    area = rect{area.left - PICTURE_MARGIN, area.top - PICTURE_MARGIN, area.right + PICTURE_MARGIN,
                area.bottom + PICTURE_MARGIN};
    picture_fc* pict = nullptr;
    {
        CurrentDrawing current;
        pict = openpicture(view, area);
        if (!pict) return;
        ggrcon->drawingPicture = 1;
        if (listed) {
            drawlisted(view, listed, label);
        } else {
            view->Draw(nullptr);
        }
        ggrcon->drawingPicture = 0;
        ClosePicture_fc(pict);
    }
    // The clipboard owns a picture it took; one it refused stays ours.
    const platform::PictureId recorded = pict->metafile;
    CopyPicture_fc(pict);
    if (platform::isPicture(recorded)) KillPicture_fc(pict);
}
