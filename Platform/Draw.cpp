// Contexts and drawing objects in slot tables with generations; each drawing call becomes
// one DrawOp in device pixels for the backend. A context's pen position is kept in logical
// units; text moves it by its device width taken back to logical units.
#include "Platform/Draw.h"

#include "Platform/Platform.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Objects of one kind. A stock object is never released; a selected one is released only
// when no context holds it any more.
template <class Id, class T>
class Table {
  public:
    // A released slot keeps its generation. An id matches while its slot is alive and both
    // generations agree, so an old id finds nothing after its slot is taken again.
    struct Slot {
        uint32_t generation = 0;
        bool alive = false;
        bool stock = false;
        int32_t selected = 0;
        T value{};
    };
    // The lowest free slot is used again, found without a walk over the live ones: a
    // layout makes fonts by the thousand.
    Id add(T value, bool stock = false) {
        // Used when no slot is free: the new slot goes at the end, and its index is the old size.
        // Slot 0 is never handed out, because the vector starts with one slot and `free_` never
        // receives 0.
        uint32_t i = static_cast<uint32_t>(slots_.size());
        if (free_.empty()) {
            slots_.emplace_back();
        } else {
            i = free_.top();
            free_.pop();
        }
        Slot& s = slots_[i];
        // The right side reads the old generation before the slot is overwritten. If slot 3 was
        // released at generation 1, the next object there gets {3, 2}, and a leftover {3, 1} no
        // longer resolves. The selection count starts again from 0.
        s = Slot{s.generation + 1, true, stock, 0, std::move(value)};
        return {i, s.generation};
    }
    // The one place an id is checked; `get`, `remove` and `selected` all go through it. It gives
    // null for slot 0, an index past the end, a released slot or an older generation. The pointer
    // is good until the next `add`, which may move the slots.
    Slot* slot(Id id) {
        if (id.slot == 0 || id.slot >= slots_.size()) return nullptr;
        Slot& s = slots_[id.slot];
        return s.alive && s.generation == id.generation ? &s : nullptr;
    }
    const T* get(Id id) {
        Slot* s = slot(id);
        return s ? &s->value : nullptr;
    }
    // False means nothing changed: the id is unknown, the object is stock, or a context still
    // holds it. Otherwise the value is reset at once, which frees what it owns, and the generation
    // stays for the next `add` to raise.
    bool remove(Id id) {
        Slot* s = slot(id);
        if (!s || s->stock || s->selected > 0) return false;
        s->alive = false;
        s->value = T{};
        free_.push(id.slot);
        return true;
    }
    // The selection counts follow `use`.
    void selected(Id id, int32_t change) {
        if (Slot* s = slot(id)) s->selected += change;
    }
    // Releases everything, stock and selected objects included, without looking at the counts. The
    // slots themselves stay, so that their generations go on rising and ids from before the clear
    // do not match objects made after it.
    void clear() {
        for (Slot& s : slots_) s.alive = false, s.value = T{};
        free_ = {};
        for (uint32_t i = 1; i < slots_.size(); ++i) free_.push(i);
    }

  private:
    std::vector<Slot> slots_{1};
    // `std::greater` turns the queue into a min-heap, so `top` is the lowest free index.
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> free_;
};

struct BitmapRec {
    Size size;
    int32_t image = 0; // resource bitmap number; 0 for a made bitmap
};

struct ContextRec {
    uint32_t generation = 0;
    bool alive = false;
    WindowId window;    // a window's context
    bool memory = false; // or a memory context
    Mapping mapping;
    PenId pen;
    BrushId brush;
    FontId font;
    BitmapId bitmap;
    RasterOp op = RasterOp::Copy;
    Color textColor;
    Point position;
    // Both this and `limit` are in device pixels. No value means no restriction, which is
    // different from an empty region.
    std::optional<Region> clip;
    std::optional<Rect> limit;
    // A recording context keeps what it draws, on the device it reports.
    bool recording = false;
    std::vector<DrawOp> recorded;
    DeviceInfo device;
};

// Slot 0 is a placeholder, so that a zero id means no context. Growing this vector moves the
// records: a ContextRec pointer or reference must not be kept across `addContext`.
std::vector<ContextRec> contexts(1);
Table<PenId, PenSpec> pens;
Table<BrushId, std::optional<Color>> brushes;
Table<FontId, FontSpec> fonts;
Table<BitmapId, BitmapRec> bitmaps;

struct Stock {
    PenId nullPen, blackPen;
    BrushId nullBrush, whiteBrush;
    FontId systemFont;
};
std::optional<Stock> stock;

// The stock objects are made on first use and again after `resetContexts`, which empties the
// tables they live in. The null brush is a brush without a colour, which is why the brush table
// holds optionals.
const Stock& stockObjects() {
    if (!stock) {
        PenSpec none;
        none.style = PenStyle::Null;
        stock = Stock{pens.add(none, true), pens.add(PenSpec{}, true), brushes.add(std::nullopt, true),
                      brushes.add(Color{255, 255, 255}, true), fonts.add(FontSpec{"Arial", 12, 400, false, false}, true)};
    }
    return *stock;
}

ContextRec* rec(ContextId id) {
    if (id.slot == 0 || id.slot >= contexts.size()) return nullptr;
    ContextRec& c = contexts[id.slot];
    return c.alive && c.generation == id.generation ? &c : nullptr;
}

// Takes the first dead slot, or a new one at the end, and fills it with the defaults: black pen,
// white brush, system font, no bitmap. The reference is taken after the vector may have grown. The
// whole record is replaced, so nothing of the slot's former context survives except its
// generation, raised by one.
ContextId addContext(WindowId window, bool memory) {
    uint32_t i = 1;
    while (i < contexts.size() && contexts[i].alive) ++i;
    if (i == contexts.size()) contexts.emplace_back();
    ContextRec& c = contexts[i];
    const Stock& s = stockObjects();
    c = ContextRec{c.generation + 1, true, window, memory, {}, s.blackPen, s.whiteBrush, s.systemFont, {},
                   RasterOp::Copy, {}, {}, std::nullopt, std::nullopt, false, {}, {}};
    // These counts pair with the decrements in `dropContext`. Every way of ending a single context
    // must go through that function, or the objects it held could never be released.
    pens.selected(c.pen, 1);
    brushes.selected(c.brush, 1);
    fonts.selected(c.font, 1);
    return {i, c.generation};
}

// Gives back the selections so that the objects can be released. A context without a bitmap passes
// a zero id here, which the table ignores. The generation stays, and `addContext` raises it when
// the slot is used again.
void dropContext(ContextRec& c) {
    pens.selected(c.pen, -1);
    brushes.selected(c.brush, -1);
    fonts.selected(c.font, -1);
    bitmaps.selected(c.bitmap, -1);
    c.alive = false;
    c.clip.reset();
}

// a * b / c rounded half away from zero, as the system's multiply-divide.
int32_t mulDiv(int64_t a, int64_t b, int64_t c) {
    // A zero divisor gives 0 instead of a fault. The work is done on magnitudes and the sign put
    // back at the end, so 7 * 1 / 2 gives (7 + 1) / 2 = 4 and -7 * 1 / 2 gives -4. Plain integer
    // division would give 3 and -3.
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
    // A zero extent falls back to one to one as well, since either extent serves as a divisor in
    // one of the two directions. The origins are not touched here and still apply in `toDevice`
    // and `toLogical`.
    if (m.mode == MapMode::Pixels || window.width == 0 || window.height == 0 || viewport.width == 0 ||
        viewport.height == 0) {
        window = viewport = {1, 1};
        return;
    }
    if (m.mode != MapMode::Isotropic) return;
    double xr = std::abs(double(viewport.width) / window.width), yr = std::abs(double(viewport.height) / window.height);
    // The ratios go in as millionths because `mulDiv` takes integers. With a window of 100 x 100
    // and a viewport of 200 x 100 the ratios are 2 and 1, and the viewport width becomes 200 *
    // 1000000 / 2000000 = 100. A negative extent keeps its sign, so a flipped axis stays flipped.
    if (xr > yr) viewport.width = mulDiv(viewport.width, int64_t(yr * 1e6), int64_t(xr * 1e6));
    else if (yr > xr) viewport.height = mulDiv(viewport.height, int64_t(xr * 1e6), int64_t(yr * 1e6));
}

// Extents of the context's mapping: x (window, viewport), y (window, viewport).
struct Scale {
    Size window, viewport;
};
Scale scaleOf(ContextId context) {
    Scale s;
    extentsOf(mappingOf(context), s.window, s.viewport);
    return s;
}

// The em height in pixels of a font in a context.
int32_t emPixels(ContextId context, const FontSpec& font) {
    // A height of 0 asks for a default, 12 pixels whatever the mapping. A negative height is the
    // em height itself. A positive one is the height of the whole cell, of which the em is taken
    // as four fifths: 20 pixels of cell give an em of 16.
    if (font.height == 0) return 12;
    int32_t pixels = std::abs(toDeviceY(context, font.height));
    return font.height < 0 ? pixels : pixels * 4 / 5;
}

FontSpec deviceFont(ContextId context, const ContextRec& c) {
    const FontSpec* f = fonts.get(c.font);
    FontSpec out = f ? *f : FontSpec{"Arial", 12, 400, false, false};
    // From here on the height is the em in device pixels, stored negative. The measuring functions
    // rely on this when they pass `-font.height`, so they must be given fonts that came through
    // here.
    out.height = -emPixels(context, out);
    return out;
}

PenSpec devicePen(ContextId context, const ContextRec& c) {
    const PenSpec* p = pens.get(c.pen);
    PenSpec out = p ? *p : PenSpec{};
    // A pen with a width is never scaled away: it stays at least one pixel wide however small the
    // mapping makes it. Width 0 is passed on as 0.
    if (out.width > 0) out.width = std::max(1, std::abs(toDeviceX(context, out.width)));
    return out;
}

// The clip and the painting limit are kept apart and joined for each operation, so either can
// change without losing the other. No value comes back when neither is set.
std::optional<Region> effectiveClip(const ContextRec& c) {
    if (!c.limit) return c.clip;
    Region limit = Region::rect(*c.limit);
    return c.clip ? c.clip->intersected(limit) : limit;
}

// The operation with everything the context draws with.
DrawOp opOf(ContextId context, ContextRec& c, DrawKind kind) {
    DrawOp op;
    op.kind = kind;
    op.context = context;
    op.window = c.memory ? WindowId{} : c.window;
    op.bitmap = c.memory ? c.bitmap : BitmapId{};
    op.pen = devicePen(context, c);
    if (const std::optional<Color>* b = brushes.get(c.brush)) op.brush = *b;
    op.font = deviceFont(context, c);
    op.color = c.textColor;
    op.op = c.op;
    op.clip = effectiveClip(c);
    return op;
}

void send(const DrawOp& op) {
    // Recording is checked first: a recording context has neither window nor bitmap, and it must
    // work without a started platform. For other contexts, an operation without a target is
    // dropped, as when a memory context has no bitmap selected.
    if (ContextRec* c = rec(op.context); c && c->recording) return c->recorded.push_back(op);
    if (platformStarted() && (op.window || op.bitmap)) backend().draw(op);
}

// The common path of the box shapes and the polygon. The corner is a size, so it is scaled without
// the origins, while the points are places and go through the full mapping. For an arc or a pie
// the points are its `from` and `to`; a polygon has all its geometry in them.
void shape(ContextId context, DrawKind kind, Rect box, Size corner = {}, std::vector<Point> points = {}) {
    ContextRec* c = rec(context);
    if (!c) return;
    DrawOp op = opOf(context, *c, kind);
    op.box = deviceRect(context, box);
    op.corner = {std::abs(toDeviceX(context, corner.width)), std::abs(toDeviceY(context, corner.height))};
    for (Point& p : points) p = toDevice(context, p);
    op.points = std::move(points);
    send(op);
}

// Running counts: `texts` of the text operations made, `measures` of the measurements that the
// kept measures could not answer. `resetContexts` leaves them as they are.
DrawTally tally;

// Measures are kept: a font's metrics and the widths of the texts measured in it, for each
// description and size. Labels, state names and numbers recur from node to node and from
// drawing to drawing; a width is measured once while the font stays, and a text fitted to a
// width is drawn with the width it was fitted by.
using FontKey = std::tuple<std::string, int32_t, int32_t, bool, bool>;
struct KeptFontMeasures {
    std::optional<TextMetrics> metrics;
    std::unordered_map<std::string, int32_t> widths;
};
struct KeptMeasures {
    std::map<FontKey, KeptFontMeasures> fonts;
    // The widths kept over all fonts together. It must change along with the `widths` maps, since
    // the limit is checked against it.
    size_t widthCount = 0;
    bool fromBackend = false; // measured by a started backend, else by the no-display metric
    void clear() { *this = KeptMeasures{}; }
};
// Past this many widths kept they are forgotten and measured afresh: a long session's texts
// (numbers above all) would otherwise grow the store without end.
constexpr size_t MOST_WIDTHS_KEPT = 50000;
KeptMeasures measuresKept;

// The kept measures of a font, forgotten when what measures them changed.
KeptFontMeasures& keptMeasures(const FontSpec& font) {
    // Widths from the backend and from the no-display metric must not mix, so the first
    // measurement after the platform starts or stops empties the store.
    if (measuresKept.fromBackend != platformStarted()) {
        measuresKept.clear();
        measuresKept.fromBackend = platformStarted();
    }
    // The key holds everything that tells two fonts apart here. A new font property that alters
    // the measures must join it, or two fonts would share widths. The height is in device pixels,
    // so fonts of different logical heights share an entry when they come out the same on the
    // device. The returned reference stays good while other fonts are added, as map nodes do not
    // move.
    return measuresKept.fonts[FontKey{font.family, font.height, font.weight, font.italic, font.underline}];
}

TextMetrics deviceMetrics(const FontSpec& font) {
    KeptFontMeasures& kept = keptMeasures(font);
    if (!kept.metrics) {
        ++tally.measures;
        kept.metrics = platformStarted() ? backend().fontMetrics(font, -font.height) : noDisplayMetrics(-font.height);
    }
    return *kept.metrics;
}

// The width in device pixels, from the store when this text was measured before in the same device
// font.
int32_t deviceWidth(ContextId context, const ContextRec& c, std::string_view text) {
    const FontSpec font = deviceFont(context, c);
    // The limit is checked before the reference and the iterator below are taken, so clearing
    // cannot pull a width away from under them. The font metrics are kept.
    if (measuresKept.widthCount >= MOST_WIDTHS_KEPT) {
        for (auto& [key, kept] : measuresKept.fonts) kept.widths.clear();
        measuresKept.widthCount = 0;
    }
    KeptFontMeasures& kept = keptMeasures(font);
    const std::string key(text);
    if (auto it = kept.widths.find(key); it != kept.widths.end()) return it->second;
    ++tally.measures;
    const int32_t width = platformStarted() ? backend().textWidth(font, -font.height, text)
                                            : noDisplayTextWidth(-font.height, text);
    kept.widths.emplace(key, width);
    ++measuresKept.widthCount;
    return width;
}

// Draws one run of text at the pen position and moves the pen past it.
void textRun(ContextId context, ContextRec& c, std::string_view run) {
    Point at = toDevice(context, c.position);
    int32_t width = deviceWidth(context, c, run);
    if (!run.empty()) {
        DrawOp op = opOf(context, c, DrawKind::Text);
        ++tally.texts;
        op.points = {at};
        op.text = std::string(run);
        send(op);
    }
    // The advance is added in pixels and the sum taken back to logical units. With two logical
    // units to a pixel, a run of 7 pixels starting at logical 10 goes from pixel 5 to pixel 12,
    // and the pen to 24. The vertical position does not change. An empty run sends nothing but
    // still passes through here.
    c.position.x = toLogical(context, {at.x + width, at.y}).x;
}

// Bytes of the form 10xxxxxx continue a UTF-8 character. In the two bytes C3 A9, the first is a
// start (C3 & C0 is C0) and the second a continuation (A9 & C0 is 80).
bool continuesUtf8(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

// --- Contexts and mapping ---

ContextId windowContext(WindowId window) {
    // A window has one lasting context: asking again gives the same id, with the mapping, pen and
    // other settings as they were left. It ends with `forgetWindowContext`. A zero window is
    // turned away first, or the search could match a recording context, whose window is zero.
    if (!window) return {};
    for (uint32_t i = 1; i < contexts.size(); ++i)
        if (contexts[i].alive && !contexts[i].memory && contexts[i].window == window) return {i, contexts[i].generation};
    return addContext(window, false);
}

WindowId windowOfContext(ContextId context) {
    ContextRec* c = rec(context);
    return c && !c->memory ? c->window : WindowId{};
}

// The new context begins with the default settings, not those of `like`, and has no bitmap. What
// is drawn before `use` selects one is dropped in `send`.
ContextId makeMemoryContext(ContextId like) {
    ContextRec* l = rec(like);
    return addContext(l ? l->window : WindowId{}, true);
}

// Ends memory and recording contexts. A window's context is left alive, since it is shared by
// everyone who asks for that window. The recorded operations are cleared here because
// `dropContext` does not free them.
void deleteContext(ContextId context) {
    ContextRec* c = rec(context);
    if (c && c->recording) c->recorded.clear();
    if (c && (c->memory || c->recording)) dropContext(*c);
}

bool isContext(ContextId context) { return rec(context) != nullptr; }

void setMapping(ContextId context, Mapping mapping) {
    if (ContextRec* c = rec(context)) c->mapping = mapping;
}

Mapping mappingOf(ContextId context) { return rec(context) ? rec(context)->mapping : Mapping{}; }

// Subtract the window origin, scale, add the viewport origin. With window origin 100, viewport
// origin 10 and extents of 1000 to 500, logical 300 becomes 200 * 500 / 1000 + 10 = 110.
Point toDevice(ContextId context, Point p) {
    Mapping m = mappingOf(context);
    Scale s = scaleOf(context);
    return {mulDiv(p.x - m.windowOrigin.x, s.viewport.width, s.window.width) + m.viewportOrigin.x,
            mulDiv(p.y - m.windowOrigin.y, s.viewport.height, s.window.height) + m.viewportOrigin.y};
}

// The inverse of `toDevice`: with the same mapping, 110 gives 100 * 1000 / 500 + 100 = 300. Both
// directions round, so going there and back need not return the exact point when the scale is
// coarse.
Point toLogical(ContextId context, Point p) {
    Mapping m = mappingOf(context);
    Scale s = scaleOf(context);
    return {mulDiv(p.x - m.viewportOrigin.x, s.window.width, s.viewport.width) + m.windowOrigin.x,
            mulDiv(p.y - m.viewportOrigin.y, s.window.height, s.viewport.height) + m.windowOrigin.y};
}

Rect deviceRect(ContextId context, Rect logical) {
    Point a = toDevice(context, {logical.left, logical.top}), b = toDevice(context, {logical.right, logical.bottom});
    // An extent of the opposite sign flips an axis and with it the corners, so the sides are put
    // in order again.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The four length conversions leave out the origins and use the extents' magnitudes, so a flipped
// axis does not change the sign of a length. A negative length stays negative; callers that need a
// size take the absolute value themselves.
int32_t toDeviceX(ContextId context, int32_t length) {
    Scale s = scaleOf(context);
    return mulDiv(length, std::abs(s.viewport.width), std::abs(s.window.width));
}
int32_t toDeviceY(ContextId context, int32_t length) {
    Scale s = scaleOf(context);
    return mulDiv(length, std::abs(s.viewport.height), std::abs(s.window.height));
}
int32_t toLogicalX(ContextId context, int32_t length) {
    Scale s = scaleOf(context);
    return mulDiv(length, std::abs(s.window.width), std::abs(s.viewport.width));
}
int32_t toLogicalY(ContextId context, int32_t length) {
    Scale s = scaleOf(context);
    return mulDiv(length, std::abs(s.window.height), std::abs(s.viewport.height));
}

RasterOp setRasterOp(ContextId context, RasterOp op) {
    ContextRec* c = rec(context);
    if (!c) return RasterOp::Copy;
    return std::exchange(c->op, op);
}
RasterOp rasterOp(ContextId context) { return rec(context) ? rec(context)->op : RasterOp::Copy; }

Color setTextColor(ContextId context, Color color) {
    ContextRec* c = rec(context);
    if (!c) return {};
    return std::exchange(c->textColor, color);
}
Color textColor(ContextId context) { return rec(context) ? rec(context)->textColor : Color{}; }

DeviceInfo deviceInfo(ContextId context) {
    DeviceInfo info;
    const Screen& s = screen();
    info.dpiX = info.dpiY = s.dpi;
    if (platformStarted()) info.colorBits = backend().colorBits();
    ContextRec* c = rec(context);
    if (!c) return info;
    // A recording context answers with the device it was given, so that code laying out for that
    // device does not see the screen's resolution or size.
    if (c->recording) return c->device;
    info.size = c->memory ? bitmapSize(c->bitmap) : clientSize(c->window);
    return info;
}

// --- Objects ---

PenId makePen(const PenSpec& spec) { return pens.add(spec); }
BrushId makeBrush(Color color) { return brushes.add(color); }
FontId makeFont(const FontSpec& spec) { return fonts.add(spec); }
PenId nullPen() { return stockObjects().nullPen; }
BrushId nullBrush() { return stockObjects().nullBrush; }
PenId blackPen() { return stockObjects().blackPen; }
BrushId whiteBrush() { return stockObjects().whiteBrush; }
FontId systemFont() { return stockObjects().systemFont; }

std::optional<PenSpec> penSpec(PenId pen) {
    const PenSpec* p = pens.get(pen);
    return p ? std::optional<PenSpec>(*p) : std::nullopt;
}
// No value has two meanings here: the null brush, or an id that names no brush.
std::optional<Color> brushColor(BrushId brush) {
    const std::optional<Color>* b = brushes.get(brush);
    return b ? *b : std::nullopt;
}
std::optional<FontSpec> fontSpec(FontId font) {
    const FontSpec* f = fonts.get(font);
    return f ? std::optional<FontSpec>(*f) : std::nullopt;
}

BitmapId loadBitmap(int32_t number) {
    const ImageSpec* image = currentResources().bitmap(number);
    // No id when the resources have no bitmap of that number. The record holds the size and the
    // number, not the pixels.
    if (!image) return {};
    return bitmaps.add({{image->width, image->height}, number});
}
Size bitmapSize(BitmapId bitmap) {
    const BitmapRec* b = bitmaps.get(bitmap);
    return b ? b->size : Size{};
}
int32_t bitmapResource(BitmapId bitmap) {
    const BitmapRec* b = bitmaps.get(bitmap);
    return b ? b->image : 0;
}

namespace {
template <class Id, class T>
Id select(Table<Id, T>& table, Id& held, Id next) {
    // Handing back the held object means that a caller who later selects the returned one again
    // changes nothing. A zero id is let through and selects nothing, which is how a bitmap can be
    // taken out of a context and become releasable.
    if (next && !table.slot(next)) return held; // an unknown object is not selected
    Id previous = held;
    // The counts stay right when an object is selected over itself: one down, one up. Zero ids and
    // objects no longer alive are ignored by the table.
    table.selected(previous, -1);
    table.selected(next, 1);
    held = next;
    return previous;
}
} // namespace

PenId use(ContextId context, PenId pen) {
    ContextRec* c = rec(context);
    return c ? select(pens, c->pen, pen) : PenId{};
}
BrushId use(ContextId context, BrushId brush) {
    ContextRec* c = rec(context);
    return c ? select(brushes, c->brush, brush) : BrushId{};
}
FontId use(ContextId context, FontId font) {
    ContextRec* c = rec(context);
    return c ? select(fonts, c->font, font) : FontId{};
}
// Bitmaps go into memory contexts; any other context refuses and returns a zero id.
BitmapId use(ContextId context, BitmapId bitmap) {
    ContextRec* c = rec(context);
    return c && c->memory ? select(bitmaps, c->bitmap, bitmap) : BitmapId{};
}
PenId currentPen(ContextId context) { return rec(context) ? rec(context)->pen : PenId{}; }
BrushId currentBrush(ContextId context) { return rec(context) ? rec(context)->brush : BrushId{}; }
FontId currentFont(ContextId context) { return rec(context) ? rec(context)->font : FontId{}; }

bool release(PenId pen) { return pens.remove(pen); }
bool release(BrushId brush) { return brushes.remove(brush); }
bool release(FontId font) { return fonts.remove(font); }
// The backend is told after the table has let the bitmap go, and not when the release is refused,
// so it does not drop a bitmap that a context still draws on.
bool release(BitmapId bitmap) {
    if (!bitmaps.remove(bitmap)) return false;
    if (platformStarted()) backend().bitmapReleased(bitmap);
    return true;
}

// --- Drawing ---

Point moveTo(ContextId context, Point to) {
    ContextRec* c = rec(context);
    if (!c) return {};
    return std::exchange(c->position, to);
}
Point penPosition(ContextId context) { return rec(context) ? rec(context)->position : Point{}; }

void lineTo(ContextId context, Point to) {
    ContextRec* c = rec(context);
    if (!c) return;
    DrawOp op = opOf(context, *c, DrawKind::Line);
    // The line starts at the pen position, so the points are taken before the pen moves to the
    // end.
    op.points = {toDevice(context, c->position), toDevice(context, to)};
    c->position = to;
    send(op);
}

void rectangle(ContextId context, Rect box) { shape(context, DrawKind::Rectangle, box); }
void roundRect(ContextId context, Rect box, Size corner) { shape(context, DrawKind::RoundRect, box, corner); }
void ellipse(ContextId context, Rect box) { shape(context, DrawKind::Ellipse, box); }
void arc(ContextId context, Rect box, Point from, Point to) { shape(context, DrawKind::Arc, box, {}, {from, to}); }
void pie(ContextId context, Rect box, Point from, Point to) { shape(context, DrawKind::Pie, box, {}, {from, to}); }
void polygon(ContextId context, std::span<const Point> corners) {
    if (corners.size() >= 2) shape(context, DrawKind::Polygon, {}, {}, {corners.begin(), corners.end()});
}

void fill(ContextId context, Rect logical, Color color) { fill(context, Region::rect(deviceRect(context, logical)), color); }

// Takes a region already in device pixels, unlike the overload above, which maps its box first.
// The colour is the one given, not the brush, and it is laid down as a copy whatever raster
// operation the context has. The clip still applies.
void fill(ContextId context, const Region& device, Color color) {
    ContextRec* c = rec(context);
    if (!c || device.empty()) return;
    DrawOp op = opOf(context, *c, DrawKind::Fill);
    op.region = device;
    op.color = color;
    op.op = RasterOp::Copy;
    send(op);
}

void invert(ContextId context, const Region& device) {
    ContextRec* c = rec(context);
    if (!c || device.empty()) return;
    DrawOp op = opOf(context, *c, DrawKind::Invert);
    op.region = device;
    op.op = RasterOp::Invert;
    send(op);
}

void text(ContextId context, std::string_view text) {
    if (ContextRec* c = rec(context)) textRun(context, *c, text);
}

void tabbedText(ContextId context, std::string_view text, int32_t tab) {
    ContextRec* c = rec(context);
    if (!c) return;
    const int32_t origin = toDevice(context, c->position).x;
    // At least one pixel, because it divides below: a tab of 0 or one scaled to nothing would
    // otherwise divide by zero.
    const int32_t step = std::max(1, std::abs(toDeviceX(context, tab)));
    while (true) {
        size_t end = text.find('\t');
        textRun(context, *c, text.substr(0, end));
        if (end == std::string_view::npos) return;
        Point at = toDevice(context, c->position);
        // Stops are counted from where the text began, and a tab moves to the next stop even from
        // exactly on one. With origin 10 and step 50, a pen at 75 goes to 10 + (65 / 50 + 1) * 50
        // = 110, and so does a pen at 60.
        int32_t next = origin + ((at.x - origin) / step + 1) * step;
        c->position.x = toLogical(context, {next, at.y}).x;
        text.remove_prefix(end + 1);
    }
}

TextMetrics textMetrics(ContextId context) {
    ContextRec* c = rec(context);
    if (!c) return {};
    TextMetrics m = deviceMetrics(deviceFont(context, *c));
    return {toLogicalY(context, m.ascent), toLogicalY(context, m.descent), toLogicalY(context, m.leading),
            toLogicalX(context, m.averageWidth), toLogicalX(context, m.maxWidth)};
}

Size textExtent(ContextId context, std::string_view text) {
    ContextRec* c = rec(context);
    if (!c) return {};
    TextMetrics m = textMetrics(context);
    // The height is ascent plus descent, without the leading, and does not depend on the text: an
    // empty one has it too.
    return {toLogicalX(context, deviceWidth(context, *c, text)), m.ascent + m.descent};
}

// The result is a byte count that never cuts a UTF-8 character. It is found by halving over the
// character ends, which relies on a longer beginning of the text being no narrower than a shorter
// one. For "a", C3 A9, "b" the ends are 1, 3 and 4; if two characters fit, the answer is 3.
size_t bytesThatFit(ContextId context, std::string_view text, int32_t width) {
    ContextRec* c = rec(context);
    if (!c || width < 0) return 0;
    std::vector<size_t> ends; // every end of a whole character
    for (size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || !continuesUtf8(text[i])) ends.push_back(i);
    size_t lo = 0, hi = ends.size(); // how many characters fit: at least lo, fewer than hi + 1
    while (lo < hi) {
        // Rounded up so that `lo = mid` makes progress. With `lo` 1 and `hi` 2, rounding down
        // would give 1 again and the loop would not end.
        size_t mid = (lo + hi + 1) / 2;
        if (toLogicalX(context, deviceWidth(context, *c, text.substr(0, ends[mid - 1]))) <= width) lo = mid;
        else hi = mid - 1;
    }
    return lo == 0 ? 0 : ends[lo - 1];
}

// --- Clipping and pixels ---

void clipTo(ContextId context, const Region* device) {
    if (ContextRec* c = rec(context)) c->clip = device ? std::optional<Region>(*device) : std::nullopt;
}

// Gives back the region set by `clipTo` alone; the painting limit is not part of it.
std::optional<Region> clip(ContextId context) {
    ContextRec* c = rec(context);
    return c ? c->clip : std::nullopt;
}

void limitPainting(ContextId context, std::optional<Rect> device) {
    if (ContextRec* c = rec(context)) c->limit = device;
}

// The box is mapped by the target context and the source point by the source context, as the two
// may have different mappings. The source is named by its bitmap or its window, and both contexts
// must exist.
void copyBits(ContextId to, Rect logical, ContextId from, Point fromLogical) {
    ContextRec* c = rec(to);
    ContextRec* f = rec(from);
    if (!c || !f) return;
    DrawOp op = opOf(to, *c, DrawKind::CopyBits);
    op.box = deviceRect(to, logical);
    op.points = {toDevice(from, fromLogical)};
    op.sourceWindow = f->memory ? WindowId{} : f->window;
    op.sourceBitmap = f->memory ? f->bitmap : BitmapId{};
    op.op = RasterOp::Copy;
    send(op);
}

void scrollArea(ContextId context, Rect logical, int32_t dx, int32_t dy, Region* uncovered) {
    ContextRec* c = rec(context);
    Rect box = c ? deviceRect(context, logical) : Rect{};
    // `dx` and `dy` are device pixels, while the box is logical. A box from 0 to 100 moved by 10
    // covers 10 to 110, leaving 0 to 10 to be painted again. This is set before the early return,
    // so the caller gets an empty region when nothing moves or the context is unknown.
    if (uncovered) *uncovered = Region::rect(box).subtracted(Region::rect(box.moved(dx, dy)));
    if (!c || box.empty() || (dx == 0 && dy == 0)) return;
    DrawOp op = opOf(context, *c, DrawKind::Scroll);
    op.box = box;
    op.points = {{dx, dy}};
    op.op = RasterOp::Copy;
    send(op);
}

// Stands in for a font's metrics by fixed proportions of the em: an em of 20 gives ascent 20,
// descent 5, average width 12 and widest 20. The average must agree with the width per character
// in `noDisplayTextWidth`.
TextMetrics noDisplayMetrics(int32_t em) {
    em = std::max(0, em);
    return {em, em / 4, 0, 3 * em / 5, em};
}

int32_t noDisplayTextWidth(int32_t em, std::string_view text) {
    int64_t characters = 0;
    for (char ch : text)
        if (!continuesUtf8(ch)) ++characters;
    // Every character counts the same, three fifths of the em rounded down: five characters at an
    // em of 20 take 5 * 12 = 60. The product is made in 64 bits and capped, so a very long text
    // cannot turn negative.
    return static_cast<int32_t>(std::min<int64_t>(characters * (3 * std::max(0, em) / 5), INT32_MAX));
}

// The window's context does not end by `deleteContext`, so this is where its pen, brush and font
// become releasable. Ids of it held elsewhere stop resolving.
void forgetWindowContext(WindowId window) {
    for (ContextRec& c : contexts)
        if (c.alive && !c.memory && c.window == window) dropContext(c);
}

// Contexts are marked dead without giving back their selections, which is sound because the tables
// are emptied as well. `stock` has to be reset with them: its ids would name objects that no
// longer exist. The context slots stay, so that their generations go on and old ids do not match
// new contexts.
void resetContexts() {
    for (ContextRec& c : contexts) c.alive = false, c.clip.reset();
    pens.clear();
    brushes.clear();
    fonts.clear();
    bitmaps.clear();
    stock.reset();
    measuresKept.clear();
}

} // namespace platform

namespace platform {

ContextId makeRecordingContext(const DeviceInfo& device) {
    // With no window and not a memory context, it is never found by `windowContext`, and its
    // operations name no target. It lives until `deleteContext` or the reset.
    ContextId id = addContext(WindowId{}, false);
    ContextRec& c = contexts[id.slot];
    c.recording = true;
    c.device = device;
    return id;
}

// Hands over the operations in the order drawn and leaves the list empty. The context goes on
// recording, so a second call returns what came in between.
std::vector<DrawOp> takeRecording(ContextId context) {
    ContextRec* c = rec(context);
    if (!c || !c->recording) return {};
    return std::exchange(c->recorded, {});
}

// Draws an operation whose geometry, pen and font are already in device pixels, such as one from
// `takeRecording`; the target's mapping is not applied to it. Target and clip are replaced by
// those of this context, so a clip carried in the operation is lost. When the target itself
// records, `send` appends the operation there.
void drawDeviceOp(ContextId target, DrawOp op) {
    ContextRec* c = rec(target);
    if (!c) return;
    op.context = target;
    op.window = c->memory || c->recording ? WindowId{} : c->window;
    op.bitmap = c->memory ? c->bitmap : BitmapId{};
    op.clip = effectiveClip(*c);
    send(op);
}

DrawTally drawTally() { return tally; }

} // namespace platform
