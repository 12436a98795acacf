// The primitives over the platform's drawing. Each one that needs pens or brushes of its own
// makes them in a Tools scope, which puts the context's pen, brush and raster op back and
// deletes what it made, whatever way the primitive ends.
#include "Win_Face/Primitives.h"

#include "Face/Colors.h"
#include "Platform/Region.h"
#include "Win_Face/DeviceFonts.h"
#include "Win_Face/DevicePens.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace platform;

namespace {

// Draws lines, shapes, bitmaps, text and page breaks, working in the context of `ggrcon` except
// for bitmaps, which go to a context given by the caller. Outlines and most fills pass a small
// drawing function to `frame` or `paint`, which set up pen and brush around it. Inverted areas are
// built as regions in device coordinates, while inverted lines and dotted rectangles use a raster
// op. The methods that draw a line to a point start at the context's pen position, so a move or an
// earlier line has to come first.
ContextId currentdc() { return ggrcon ? ggrcon->hdc : ContextId{}; }

// Lines of a picture drawn on NT land one pixel up and left of where the screen has them.
int32_t linefix(int32_t v) { return OnWindowsNT__fc && ggrcon && ggrcon->drawingPicture ? v - 1 : v; }
// While a picture records on NT, (10, 20) becomes (9, 19); elsewhere it is unchanged. Line ends go
// through here, but rectangles from `prect` do not.
Point fixed(int32_t x, int32_t y) { return {linefix(x), linefix(y)}; }

// Filled rectangles on an NT screen end one pixel early.
bool fillsshort() { return OnWindowsNT__fc && ggrcon && !ggrcon->NowPrinting && !ggrcon->drawingPicture; }

Rect prect(const rect* r) { return {r->left, r->top, r->right, r->bottom}; }

class Tools {
  public:
    Tools() : dc_(currentdc()), pen_(currentPen(dc_)), brush_(currentBrush(dc_)), op_(rasterOp(dc_)) {}
    ~Tools() {
        // The old pen and brush go back first, because a pen or brush still selected in a context
        // must not be deleted.
        use(dc_, pen_);
        use(dc_, brush_);
        setRasterOp(dc_, op_);
        for (PenId p : pens_) release(p);
        for (BrushId b : brushes_) release(b);
    }
    // A copy would release the same pens and brushes a second time.
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;
    void pen(const PenSpec& spec) {
        // Each pen made is kept in the list even when another replaces it, and all are released
        // together when the scope ends.
        pens_.push_back(makePen(spec));
        use(dc_, pens_.back());
    }
    void nopen() { use(dc_, nullPen()); }
    void brush(Color color) {
        brushes_.push_back(makeBrush(color));
        use(dc_, brushes_.back());
    }
    void nobrush() { use(dc_, nullBrush()); }
    void op(RasterOp op) { setRasterOp(dc_, op); }
    ContextId dc() const { return dc_; }

  private:
    // Must stay the first member: members are initialised in the order they are declared, and the
    // next three are read from this context.
    ContextId dc_;
    PenId pen_;
    BrushId brush_;
    RasterOp op_;
    std::vector<PenId> pens_;
    std::vector<BrushId> brushes_;
};

PenSpec geometric(Color color, int32_t width, PenCap cap, PenJoin join, bool inside) {
    PenSpec spec;
    spec.geometric = true;
    spec.color = color;
    spec.width = width;
    spec.cap = cap;
    spec.join = join;
    spec.insideFrame = inside;
    return spec;
}

PenSpec framepen(const brush* color) {
    return geometric(SystemColor_fc(color), CurrentPenWidth_fc(), PenCap::Square, PenJoin::Miter, true);
}
// The width is 0 whatever the current pen width is, so the edge of a filled shape does not thicken
// with the pen.
PenSpec filledgepen(const brush* color) {
    return geometric(SystemColor_fc(color), 0, PenCap::Round, PenJoin::Round, true);
}
// Flat caps end the line at its end points instead of reaching beyond them by half the width.
PenSpec linepen(Color color, int32_t width, bool dotted = false) {
    PenSpec spec = geometric(color, width, PenCap::Flat, PenJoin::Miter, false);
    if (dotted) spec.style = PenStyle::Dotted;
    return spec;
}
PenSpec ovalpen(const brush* color) {
    return geometric(SystemColor_fc(color), CurrentPenWidth_fc(), PenCap::Round, PenJoin::Round, true);
}
// Also used for hexagon outlines, where the mitred joins give pointed corners; for an arc the flat
// caps matter.
PenSpec arcpen(const brush* color) {
    return geometric(SystemColor_fc(color), CurrentPenWidth_fc(), PenCap::Flat, PenJoin::Miter, true);
}

// Outlines a shape with a pen of its kind and no fill.
template <class Draw>
void frame(const brush* color, const PenSpec& spec, Draw draw) {
    if (!color || !ggrcon) return;
    Tools tools;
    tools.pen(spec);
    tools.nobrush();
    draw(tools.dc());
}

// Fills a shape with the colour, its edge drawn in the same colour.
template <class Draw>
void paint(const brush* color, Draw draw) {
    if (!color || !ggrcon) return;
    Tools tools;
    tools.pen(filledgepen(color));
    tools.brush(SystemColor_fc(color));
    draw(tools.dc());
}

void invertregion(const Region& device) {
    if (ggrcon) invert(ggrcon->hdc, device);
}

std::vector<Point> points(const coord* corners, size_t n, bool correct = false) {
    std::vector<Point> out;
    for (size_t i = 0; i < n; ++i) out.push_back(correct ? fixed(corners[i].x, corners[i].y) : Point{corners[i].x, corners[i].y});
    return out;
}

// The head of an arrow and the bar across a line share their measures.
struct Head {
    int32_t length = 0, halfwidth = 0;
    coord along{}, across{}, shift{};
};

// The size grows with the pen width `w` but is capped by the line, measured as |dx| + |dy|. For dx
// 40, dy 0, extralength 2, extrawidth 3 and w 1, the half width is min(4, 10) = 4 and the length
// min(6, 20) = 6. A line measuring under 4 gets a half width of 0, meaning no head.
Head headof(int32_t dx, int32_t dy, int32_t extralength, int32_t extrawidth, int32_t w) {
    const int32_t l = std::abs(dx) + std::abs(dy);
    Head h;
    h.halfwidth = std::min(extrawidth + w, l / 4);
    h.length = std::min(extralength + 4 * w, l / 2);
    // The vectors are still zero here, so callers must test both measures before using them.
    if (h.halfwidth == 0 || h.length == 0) return h;
    scalevector(&h.along, dx, dy, h.length);
    // (-dy, dx) is the line's direction turned by a right angle.
    scalevector(&h.across, -dy, dx, h.halfwidth);
    scalevector(&h.shift, -dy, dx, w / 2);
    // Made positive so that the shift of half a pen width has the same direction on both axes
    // whichever way the line runs.
    h.shift = {std::abs(h.shift.x), std::abs(h.shift.y)};
    return h;
}

// A point 1024 units from the centre in the direction of `angle`, in radians. Only the direction
// matters to an arc or pie; the distance keeps rounding small. As y grows downwards, the sine is
// subtracted: angle 0 gives (cx + 1024, cy), and a quarter turn gives (cx, cy - 1024).
Point radial(const rect* r, double angle) {
    int32_t cx = (r->left + r->right) / 2, cy = (r->top + r->bottom) / 2;
    return {cx + static_cast<int32_t>(std::cos(angle) * 1024), cy - static_cast<int32_t>(std::sin(angle) * 1024)};
}

// One text shared by all callers, set by `SetTextFitEllipsis_fc` and read by `DrawTextFit_fc`; it
// is made on first use.
std::string& ellipsis() {
    static std::string text = "...";
    return text;
}

}  // namespace

// --- Pen position and lines ---

void MoveTo_fc(int32_t x, int32_t y) { moveTo(currentdc(), fixed(x, y)); }

void Move_fc(int32_t dx, int32_t dy) {
    Point p = penPosition(currentdc());
    // The position read back already includes any shift made by `fixed`; applying it again would
    // move the pen one further with each call.
    moveTo(currentdc(), {p.x + dx, p.y + dy});
}

void GetPenPosition_fc(coord* out) {
    if (!out) return;
    Point p = penPosition(currentdc());
    *out = coord{p.x, p.y};
}

void LineTo_fc(int32_t x, int32_t y) { lineTo(currentdc(), fixed(x, y)); }

void DrawLine_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveTo_fc(x1, y1);
    LineTo_fc(x2, y2);
}

void DrawColorLineTo_fc(int32_t x, int32_t y, const brush* color) {
    if (!color || !ggrcon) return;
    Tools tools;
    tools.pen(linepen(SystemColor_fc(color), CurrentPenWidth_fc()));
    // `Tools` does not put the pen position back, so it stays at the end of the line and the next
    // line can continue from there.
    lineTo(tools.dc(), fixed(x, y));
}

void DrawColorLine_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const brush* color) {
    MoveTo_fc(x1, y1);
    DrawColorLineTo_fc(x2, y2, color);
}

// The pixels under the current pen are flipped, so drawing the same line from the same start again
// removes it. The last two parameters are ignored.
void InvertLineTo_fc(int32_t x, int32_t y, int32_t, int32_t) {
    if (!ggrcon) return;
    Tools tools;
    tools.op(RasterOp::Invert);
    lineTo(tools.dc(), fixed(x, y));
}

void DottedLineTo_fc(int32_t x, int32_t y) {
    if (!ggrcon) return;
    Tools tools;
    tools.pen(linepen(SystemColor_fc(OnWindowsNT__fc ? BlackColor_fc : BlueGrayColor_fc), 1, true));
    lineTo(tools.dc(), fixed(x, y));
}

void DrawArrow_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t extralength, int32_t extrawidth,
                  const brush* color, bool dotted) {
    if (!color || !ggrcon) return;
    const int32_t dx = x2 - x1, dy = y2 - y1, w = CurrentPenWidth_fc();
    Tools tools;
    tools.brush(SystemColor_fc(color));
    tools.pen(linepen(SystemColor_fc(color), w, dotted));
    Point from = fixed(x1, y1), to = fixed(x2, y2);
    if (dx == 0 && dy == 0) return;
    moveTo(tools.dc(), from);
    Head h = headof(dx, dy, extralength, extrawidth, w);
    if (h.halfwidth == 0 || h.length == 0) {
        lineTo(tools.dc(), to);
        return;
    }
    // The shaft stops where the head begins, so that a wide pen does not show beside the tip.
    Point base{to.x - h.along.x, to.y - h.along.y};
    lineTo(tools.dc(), base);
    const Point s{h.shift.x, h.shift.y};
    // The two back corners lie on either side of the base, and the third is the tip. With the tip
    // at (100, 50), along (6, 0), across (0, 4) and no shift, they are (94, 54), (94, 46) and
    // (100, 50).
    const Point triangle[] = {{base.x + s.x + h.across.x, base.y + s.y + h.across.y},
                              {base.x + s.x - h.across.x, base.y + s.y - h.across.y},
                              {to.x + s.x, to.y + s.y}};
    polygon(tools.dc(), triangle);
}

// The bar crosses the line at a head's length from its first point. Its size follows the current
// pen width, though it is itself drawn with a pen 1 wide. A line too short for a head gets no bar.
void DrawCrossBar_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t extralength, int32_t extrawidth) {
    if (!ggrcon) return;
    const int32_t w = CurrentPenWidth_fc();
    Head h = headof(x2 - x1, y2 - y1, extralength, extrawidth, w);
    if (h.halfwidth == 0 || h.length == 0) return;
    Point start = fixed(x1, y1);
    Point c{start.x + h.along.x - h.shift.x, start.y + h.along.y - h.shift.y};
    Tools tools;
    tools.pen(linepen(CurrentPenColor_fc(), 1));
    moveTo(tools.dc(), {c.x + h.across.x, c.y + h.across.y});
    lineTo(tools.dc(), {c.x - h.across.x, c.y - h.across.y});
}

// --- Areas ---

void FrameRect_fc(const rect* r, const brush* color) {
    if (r) frame(color, framepen(color), [r](ContextId dc) { rectangle(dc, prect(r)); });
}

void PaintRect_fc(const rect* r, const brush* color) {
    if (!r || !color || !ggrcon) return;
    Rect area = prect(r);
    // On an NT screen {10, 10, 50, 30} is filled as {10, 10, 49, 29}; when printing or recording a
    // picture it stays whole.
    if (fillsshort()) area.right -= 1, area.bottom -= 1;
    fill(ggrcon->hdc, area, SystemColor_fc(color));
}

void InvertRect_fc(const rect* r, const brush*) { InvertRectArea_fc(r); }

void InvertRectArea_fc(const rect* r) {
    // Regions are in device coordinates, so the logical rectangle is converted first.
    if (r && ggrcon) invertregion(Region::rect(deviceRect(ggrcon->hdc, prect(r))));
}

void InvertDottedRect_fc(const rect* r, const brush*) {
    if (!r || !ggrcon) return;
    Tools tools;
    PenSpec spec;
    spec.style = PenStyle::Dotted;
    spec.width = CurrentPenWidth_fc();
    spec.color = CurrentPenColor_fc();
    tools.pen(spec);
    tools.nobrush();
    // Under this raster op the pixels are flipped rather than coloured, so a second call with the
    // same rectangle and pen restores them.
    tools.op(RasterOp::Invert);
    rectangle(tools.dc(), prect(r));
}

void FrameRoundRect_fc(const rect* r, int32_t cornerwidth, int32_t cornerheight, const brush* color) {
    if (r)
        frame(color, framepen(color),
              [&](ContextId dc) { roundRect(dc, prect(r), {cornerwidth, cornerheight}); });
}

void PaintRoundRect_fc(const rect* r, int32_t cornerwidth, int32_t cornerheight, const brush* color) {
    if (!r) return;
    Rect area = prect(r);
    if (fillsshort()) area.right -= 1, area.bottom -= 1;
    paint(color, [&](ContextId dc) { roundRect(dc, area, {cornerwidth, cornerheight}); });
}

void InvertRoundRect_fc(const rect* r, int32_t cornerwidth, int32_t cornerheight, const brush*) {
    InvertRoundRectArea_fc(r, cornerwidth, cornerheight);
}

void InvertRoundRectArea_fc(const rect* r, int32_t cornerwidth, int32_t cornerheight) {
    if (!r || !ggrcon) return;
    ContextId dc = ggrcon->hdc;
    Rect box = deviceRect(dc, {r->left, r->top, r->right + 1, r->bottom + 1});
    // The mapping may turn an axis round and make a converted length negative, hence the absolute
    // corner sizes.
    invertregion(Region::roundRect(box, {std::abs(toDeviceX(dc, cornerwidth)), std::abs(toDeviceY(dc, cornerheight))}));
}

void FrameOval_fc(const rect* r, const brush* color) {
    if (r) frame(color, ovalpen(color), [r](ContextId dc) { ellipse(dc, prect(r)); });
}

void PaintOval_fc(const rect* r, const brush* color) {
    if (r) paint(color, [r](ContextId dc) { ellipse(dc, prect(r)); });
}

void InvertOval_fc(const rect* r, const brush*, const brush*) { InvertOvalArea_fc(r); }

void InvertOvalArea_fc(const rect* r) {
    if (r && ggrcon) invertregion(Region::ellipse(deviceRect(ggrcon->hdc, prect(r))));
}

void FrameArc_fc(double angle1, double angle2, const rect* r, const brush* color) {
    if (!r) return;
    const int32_t w = CurrentPenWidth_fc();
    frame(color, arcpen(color), [&](ContextId dc) {
        // The pen width is taken off the right and bottom, but the angles are still measured from
        // the centre of the whole rectangle.
        arc(dc, {r->left, r->top, r->right - w, r->bottom - w}, radial(r, angle1), radial(r, angle2));
    });
}

void PaintPie_fc(double angle1, double angle2, const rect* r, const brush* color) {
    if (!r || !color || !ggrcon) return;
    Tools tools;
    // Without a pen the slice has no outline that would widen it.
    tools.nopen();
    tools.brush(SystemColor_fc(color));
    pie(tools.dc(), prect(r), radial(r, angle1), radial(r, angle2));
}

void FrameHexagon_fc(const rect* r, int32_t inset, const brush* color) {
    if (!r) return;
    coord corners[6];
    // The pen width is passed on so that the right and bottom corners move in to leave room for
    // the outline.
    HexagonPoints_fc(corners, r, inset, CurrentPenWidth_fc());
    frame(color, arcpen(color), [&](ContextId dc) { polygon(dc, points(corners, 6)); });
}

void PaintHexagon_fc(const rect* r, int32_t inset, const brush* color) {
    if (!r) return;
    coord corners[6];
    FilledHexagonPoints_fc(corners, r, inset);
    paint(color, [&](ContextId dc) { polygon(dc, points(corners, 6)); });
}

void InvertHexagon_fc(const rect* r, int32_t inset, const brush*) { InvertHexagonArea_fc(r, inset); }

void InvertHexagonArea_fc(const rect* r, int32_t inset) {
    if (!r || !ggrcon) return;
    coord corners[6];
    HexagonPoints_fc(corners, r, inset, 0);
    std::vector<Point> device = points(corners, 6);
    // The corners are worked out in logical units and converted one by one, as the region needs
    // device points.
    for (Point& p : device) p = toDevice(ggrcon->hdc, p);
    invertregion(Region::polygon(device));
}

// Corners run from the top left along the top, right, bottom and left. For {0, 0, 100, 60}, inset
// 20 and w 2 they are (20, 0), (78, 0), (98, 29), (78, 58), (20, 58) and (0, 29). The inset is
// capped at half the width, so that the top and bottom edges cannot cross over.
void HexagonPoints_fc(coord out[6], const rect* r, int32_t inset, int32_t w) {
    const int32_t right = r->right - w, bottom = r->bottom - w;
    inset = std::min(inset, (right - r->left) / 2);
    const int32_t m = r->top + (bottom - r->top) / 2;
    out[0] = {r->left + inset, r->top};
    out[1] = {right - inset, r->top};
    out[2] = {right, m};
    out[3] = {right - inset, bottom};
    out[4] = {r->left + inset, bottom};
    out[5] = {r->left, m};
}

// The right and bottom corners lie one unit inside the rectangle. For {0, 0, 100, 60} and inset 20
// they are (20, 0), (79, 0), (99, 30), (79, 59), (20, 59) and (0, 30).
void FilledHexagonPoints_fc(coord out[6], const rect* r, int32_t inset) {
    inset = std::min(inset, (r->right - r->left) / 2);
    const int32_t m = r->top + (r->bottom - r->top) / 2;
    out[0] = {r->left + inset, r->top};
    out[1] = {r->right - inset - 1, r->top};
    out[2] = {r->right - 1, m};
    out[3] = {r->right - 1 - inset, r->bottom - 1};
    out[4] = {r->left + inset, r->bottom - 1};
    out[5] = {r->left, m};
}

void DrawBitmap_fc(ContextId dc, BitmapId bitmap, int32_t x, int32_t y) {
    if (!isContext(dc) || !bitmap) return;
    ContextId memory = makeMemoryContext(dc);
    use(memory, bitmap);
    // Both contexts need the same mapping, since the logical size of the target has to mean the
    // same in the source.
    setMapping(memory, mappingOf(dc));
    Size size = bitmapSize(bitmap);
    Rect to{x, y, x + toLogicalX(dc, size.width), y + toLogicalY(dc, size.height)};
    copyBits(dc, to, memory, toLogical(memory, {0, 0}));
    // The bitmap is taken out before its context is deleted; it still belongs to the caller.
    use(memory, BitmapId{});
    deleteContext(memory);
}

// --- Text ---

void DrawTextLines_fc(const char* text) {
    if (!text || !ggrcon) return;
    const ContextId dc = ggrcon->hdc;
    const Point start = penPosition(dc);
    int32_t y = start.y, step = -1;
    for (const char* line = text;;) {
        const size_t length = std::strcspn(line, "\r\n");
        DrawChars_fc(line, static_cast<int32_t>(length));
        // A break at the very end adds no line: "A\nB\n" draws A and B and stops.
        if (!line[length] || !line[length + 1]) return;
        // The line height is worked out once, and only when there is a second line. The metrics
        // are 16.16 fixed point, added before the fraction is dropped: 10.5 + 2.5 + 1 gives 14.
        if (step < 0) {
            fontmetrics_fc m;
            GetFontMetrics_fc(&m);
            step = (m.ascent + m.descent + m.leading) >> 16;
        }
        y += step;
        moveTo(dc, {start.x, y});
        line += length + 1;
    }
}

// Gives -1 when the whole text is drawn, else the number of characters drawn before the ellipsis.
// That is 0 too when even the ellipsis is too wide, and then nothing is drawn. The pen must start
// at the left of the `width` available.
int32_t DrawTextFit_fc(const char* text, int32_t width, int32_t align) {
    if (!text || !ggrcon) return 0;
    const std::string& end = ellipsis();
    int32_t w = TextWidth_fc(text), result = -1;
    if (w > width) {
        w = TextWidth_fc(end.c_str());
        if (w > width) return 0;
        // For a width of 100 and an ellipsis of 12, the text may take 87. If the characters that
        // fit take 80, `w` becomes 92 and centring moves the pen by 4.
        result = CharsThatFit_fc(text, width - w - 1);
        w += CharsWidth_fc(text, result);
    }
    if (align == 2) Move_fc((width - w) / 2, 0);
    else if (align == 1) Move_fc(width - w, 0);
    if (result == -1) {
        DrawChars_fc(text, static_cast<int32_t>(std::strlen(text)));
        return -1;
    }
    DrawChars_fc(text, result);
    DrawChars_fc(end.c_str(), static_cast<int32_t>(end.size()));
    return result;
}

// The old text is returned so that the caller can put it back later; NULL sets the three dots
// again.
std::string SetTextFitEllipsis_fc(const char* text) {
    std::string old = ellipsis();
    ellipsis() = text ? text : "...";
    return old;
}

// --- Page breaks ---

void DrawPageBreak_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const brush* color) {
    MoveTo_fc(x1, y1);
    // With less than 2 colour bits the line is dotted and `color` is not used; otherwise a NULL
    // colour means pale blue.
    if (ColorBits__fc < 2) DottedLineTo_fc(x2, y2);
    else DrawColorLineTo_fc(x2, y2, color ? color : PaleBlueColor_fc);
}

void ErasePageBreak_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double zoom, rect* out) {
    // A zoom of 0 or below would widen without end: the drawing space bounds it.
    const int32_t e = zoom >= 1  ? 2
                      : zoom > 0 ? static_cast<int32_t>(std::min(2 / zoom, double(MAX_DRAWING_COORD)))
                                 : MAX_DRAWING_COORD;
    // The margin on the right and bottom grows as the zoom shrinks. At zoom 0.25 it is 8, so a
    // break from (50, 80) to (200, 80) erases {49, 79, 208, 88}. The left and top never go below
    // 0.
    rect area{std::max(0, x1 - 1), std::max(0, y1 - 1), x2 + e, y2 + e};
    PaintRect_fc(&area, EraseColor_fc);
    if (out) *out = area;
}
