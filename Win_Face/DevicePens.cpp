// Pens with their counts and system pens. A context's pen is its `curpen`; the system pen
// selected into its platform context always follows it.
#include "Win_Face/DevicePens.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/WinFaceReports.h"

// Keeps pens as counted records, each holding a system pen and a colour, and selects them into
// `ggrcon`. NewPen_fc makes a record with count 0, and SetPen_fc moves one count from the old pen
// to the new while selecting its system pen. FreePen_fc needs that count back at 0, so another pen
// must be selected first; DestroyPen_fc frees whatever the count.
pen* DefaultPen__fc = nullptr;

namespace {

bool ispen(const pen* po) { return po && TYPEOF(po) == PEN_TYPE; }
bool ispermanent(const pen* po) { return (po->type & PERMANENT_TYPE_BIT) != 0; }

platform::PenId systempen(const brush* color, int32_t width) {
    platform::PenSpec spec;
    spec.geometric = true;
    spec.cap = platform::PenCap::Flat;
    spec.join = platform::PenJoin::Miter;
    spec.width = width;
    spec.color = SystemColor_fc(color);
    return platform::makePen(spec);
}

void freepen(pen* po) {
    platform::release(po->system);
    FreeColor_fc(po->color);
    freemem_ut(po);
}

// Compares components, so two separate brushes of equal red, green and blue match; a null matches
// only another null.
bool samecolor(const brush* a, const brush* b) {
    if (!a || !b) return a == b;
    return a->red == b->red && a->green == b->green && a->blue == b->blue;
}

}  // namespace

pen* NewPen_fc(const brush* color, int32_t width, const pen* templ) {
    // Width -1 and a null colour mean "as the template": with a template of width 3, -1 gives 3,
    // and without one it gives 1.
    if (width == -1) width = templ ? templ->width : 1;
    if (!color) color = templ ? templ->color : BlackColor_fc;
    if (color == EraseColor_fc) color = WhiteColor_fc;
    auto* po = static_cast<pen*>(newmem_ut(sizeof(pen)));
    po->type = PEN_TYPE;
    po->refcount = 0;
    po->color = CopyColor_fc(color);
    po->width = width;
    po->system = systempen(po->color, width);
    return po;
}

pen* SetPenColorWidth_fc(const brush* color, int32_t width) {
    pen* current = GetPen_fc();
    const brush* now = current ? current->color : BlackColor_fc;
    int32_t nowwidth = current ? current->width : 1;
    if (!color) color = now;
    if (width == -1) width = nowwidth;
    // Null tells the caller that no pen was made. Erase colour counts as white, as NewPen_fc
    // stores it: on a white pen of width 2, asking for erase colour and -1 changes nothing.
    if (width == nowwidth && samecolor(color == EraseColor_fc ? WhiteColor_fc : color, now)) return nullptr;
    pen* made = NewPen_fc(color, width, current);
    SetPen_fc(made);
    return made;
}

void FreePen_fc(pen* po) {
    if (!po) return;
    ASSERT_OR_RETURN_SY(TYPEOF(po) == PEN_TYPE);
    if (ispermanent(po)) return;
    ASSERT_OR_RETURN_SY(po->refcount == 0);
    freepen(po);
}

void DestroyPen_fc(pen* po) {
    if (!po) return;
    ASSERT_OR_RETURN_SY(TYPEOF(po) == PEN_TYPE);
    po->type &= static_cast<uint16_t>(~PERMANENT_TYPE_BIT);
    po->refcount = 0;
    // Only `ggrcon` lets go of the pen, so it must not be current in another context.
    if (ggrcon && ggrcon->curpen == po) ggrcon->curpen = nullptr;
    freepen(po);
}

pen* SetPen_fc(pen* po) {
    if (!ggrcon) return nullptr;
    if (!po) po = DefaultPen__fc;
    pen* old = ggrcon->curpen;
    // Selecting the current pen again adds no count.
    if (!po || po == old) return old;
    ASSERT_OR_RETURN_SY(ispen(po), old);
    if (old) {
        --old->refcount;
        ASSERT_SY(old->refcount >= 0);
    }
    ++po->refcount;
    ggrcon->curpen = po;
    platform::PenId previous = platform::use(ggrcon->hdc, po->system);
    // The platform should hand back the old record's system pen; any other means the two fell out
    // of step.
    if (old && platform::isContext(ggrcon->hdc) && previous != old->system)
        showerror_sy(ERROR_SY(winfacereport::LowOnGraphics));
    return old;
}

pen* GetPen_fc() {
    if (!ggrcon) return nullptr;
    pen* po = ggrcon->curpen;
    ASSERT_SY(!po || po->refcount > 0);
    return po;
}

int32_t CurrentPenWidth_fc() {
    pen* po = ggrcon ? ggrcon->curpen : nullptr;
    // Falls back to width 1, the same default as NewPen_fc.
    return po ? po->width : 1;
}

platform::Color CurrentPenColor_fc() {
    pen* po = ggrcon ? ggrcon->curpen : nullptr;
    return po ? SystemColor_fc(po->color) : platform::Color{0, 0, 0};
}
