// Drawing contexts and what they draw with. Each window has one context (made on first use)
// that maps logical units to the window's client pixels; memory contexts draw into a bitmap.
// Mapping, clipping, pen position and the device geometry of every shape are worked out
// here, in integers, and handed to the backend as one DrawOp, so headless recordings and Qt
// pixels come from the same numbers. Pens, brushes, fonts and bitmaps are handles; a context
// keeps one of each selected (`use` gives the previous back), and releasing an object still
// selected somewhere is refused, as is releasing a stock object.
#pragma once

#include "Platform/Basics.h"
#include "Platform/Region.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using PenId = Handle<struct PenTag>;
using BrushId = Handle<struct BrushTag>;
using FontId = Handle<struct FontTag>;
using BitmapId = Handle<struct BitmapTag>;

enum class MapMode : uint8_t { Pixels, Isotropic, Anisotropic };

// device = (logical - windowOrigin) * viewportExtent / windowExtent + viewportOrigin
struct Mapping {
    MapMode mode = MapMode::Pixels;
    Point windowOrigin, viewportOrigin;
    Size windowExtent{1, 1}, viewportExtent{1, 1};
};

// Copy paints; Or ors the source into the screen; Invert inverts each pixel touched
// (the source colour does not matter); Xor exclusive-ors the source in. Drawing twice in
// Invert or Xor gives the screen back.
enum class RasterOp : uint8_t { Copy, Or, Invert, Xor };

enum class PenStyle : uint8_t { Solid, Dotted, Null };
enum class PenCap : uint8_t { Round, Square, Flat };
enum class PenJoin : uint8_t { Round, Bevel, Miter };

// A pen of width 0 is one pixel wide whatever the mapping; a geometric pen's width is in
// logical units and scales with the mapping. An inside-frame pen keeps the outline of a
// rectangle, rounded rectangle, ellipse, arc or pie inside its box.
struct PenSpec {
    PenStyle style = PenStyle::Solid;
    bool geometric = false;
    PenCap cap = PenCap::Round;
    PenJoin join = PenJoin::Round;
    bool insideFrame = false;
    int32_t width = 0;
    Color color;
    friend bool operator==(const PenSpec&, const PenSpec&) = default;
};

// Height below 0: the em height in logical units; above 0: the cell height (ascent plus
// descent); 0: 12. Weight 400 normal, 700 bold.
struct FontSpec {
    std::string family;
    int32_t height = 0;
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// A font's measures in the logical units of a context.
struct TextMetrics {
    int32_t ascent = 0, descent = 0, leading = 0; // leading: the external leading
    int32_t averageWidth = 0, maxWidth = 0;
};

// The device under a context: dots per inch, its size in pixels, the offset of the drawable
// area on the paper (printers), and colour planes times bits per pixel.
struct DeviceInfo {
    int32_t dpiX = 72, dpiY = 72;
    Size size;
    Point offset;
    int32_t colorBits = 24;
};

// --- Contexts and mapping ---

// The window's own context; none for no window.
ContextId windowContext(WindowId window);
WindowId windowOfContext(ContextId context);
// A context drawing into a bitmap (select one with `use`), with the device of `like`.
ContextId makeMemoryContext(ContextId like);
// Frees a memory context; a window's context goes with its window.
void deleteContext(ContextId context);
bool isContext(ContextId context);
void setMapping(ContextId context, Mapping mapping);
Mapping mappingOf(ContextId context);
// Rounded to the nearest pixel or unit, halves away from zero.
Point toDevice(ContextId context, Point logical);
Point toLogical(ContextId context, Point device);
// A logical rectangle in device pixels, corners put in order.
Rect deviceRect(ContextId context, Rect logical);
// A length along x or y in the other space (magnitudes; signs are kept).
int32_t toDeviceX(ContextId context, int32_t length);
int32_t toDeviceY(ContextId context, int32_t length);
int32_t toLogicalX(ContextId context, int32_t length);
int32_t toLogicalY(ContextId context, int32_t length);
RasterOp setRasterOp(ContextId context, RasterOp op);
RasterOp rasterOp(ContextId context);
Color setTextColor(ContextId context, Color color);
Color textColor(ContextId context);
DeviceInfo deviceInfo(ContextId context);

// --- Objects ---

PenId makePen(const PenSpec& spec);
BrushId makeBrush(Color color);
FontId makeFont(const FontSpec& spec);
// The stock objects: a pen that draws nothing, a brush that fills nothing, a black one-pixel
// pen and a white brush (what a new context holds), and the font "Arial" 12 high.
PenId nullPen();
BrushId nullBrush();
PenId blackPen();
BrushId whiteBrush();
FontId systemFont();
std::optional<PenSpec> penSpec(PenId pen);
// nullopt for the null brush (and for no brush).
std::optional<Color> brushColor(BrushId brush);
std::optional<FontSpec> fontSpec(FontId font);
// A bitmap of the resource bitmaps (Resources.h) by number; none when there is no such bitmap.
BitmapId loadBitmap(int32_t number);
Size bitmapSize(BitmapId bitmap);
// The resource bitmap a loaded bitmap shows; 0 for a made one.
int32_t bitmapResource(BitmapId bitmap);
// Each gives the object selected before.
PenId use(ContextId context, PenId pen);
BrushId use(ContextId context, BrushId brush);
FontId use(ContextId context, FontId font);
// Only into a memory context.
BitmapId use(ContextId context, BitmapId bitmap);
PenId currentPen(ContextId context);
BrushId currentBrush(ContextId context);
FontId currentFont(ContextId context);
// False (and the object stays) for a stock object, an unknown one or one selected somewhere.
bool release(PenId pen);
bool release(BrushId brush);
bool release(FontId font);
bool release(BitmapId bitmap);

// --- Drawing, in logical units with the context's pen, brush, font and raster op ---

Point moveTo(ContextId context, Point to); // gives the previous pen position
Point penPosition(ContextId context);
// A line from the pen position to `to`, whose last pixel is left out; the pen moves there.
void lineTo(ContextId context, Point to);
// Shapes in a box (right and bottom excluded): filled with the brush, outlined with the pen.
void rectangle(ContextId context, Rect box);
void roundRect(ContextId context, Rect box, Size corner);
void ellipse(ContextId context, Rect box);
// From the radial point `from` counter-clockwise to the radial point `to` on the ellipse
// of the box; the same start and end make a whole ellipse.
void arc(ContextId context, Rect box, Point from, Point to);
void pie(ContextId context, Rect box, Point from, Point to);
// Filled by the winding rule, outlined with the pen.
void polygon(ContextId context, std::span<const Point> corners);
// Fills a logical rectangle with a colour: no pen, no brush, and the raster op Copy.
void fill(ContextId context, Rect logical, Color color);
// Fills or inverts a region of device pixels, within the clipping.
void fill(ContextId context, const Region& device, Color color);
void invert(ContextId context, const Region& device);
// Text from the pen position on its baseline, transparent, in the text colour; the pen
// moves to its end. A tab in tabbed text moves to the next multiple of `tab` from the pen
// position where the text began.
void text(ContextId context, std::string_view text);
void tabbedText(ContextId context, std::string_view text, int32_t tab);
TextMetrics textMetrics(ContextId context);
// The logical width and height (ascent plus descent) of one line of text.
Size textExtent(ContextId context, std::string_view text);
// How many bytes of the text fit in the width, never ending inside a character.
size_t bytesThatFit(ContextId context, std::string_view text, int32_t width);

// --- Clipping and pixels ---

// Clips to a region of device pixels; nullptr draws everywhere again.
void clipTo(ContextId context, const Region* device);
// The clipping set with clipTo; nullopt when there is none.
std::optional<Region> clip(ContextId context);
// While a window repaints, its context draws only within its repaint bounds (device).
void limitPainting(ContextId context, std::optional<Rect> device);
// Copies the pixels of `from` at its logical point into the logical rectangle of `to`, at
// the device size of that rectangle.
void copyBits(ContextId to, Rect logical, ContextId from, Point fromLogical);
// Moves the pixels of a logical rectangle by (dx, dy) device pixels, within the rectangle;
// `uncovered` gets what the move left behind (device pixels), to be repainted.
void scrollArea(ContextId context, Rect logical, int32_t dx, int32_t dy, Region* uncovered);

// --- What reaches a backend ---

enum class DrawKind : uint8_t { Line, Rectangle, RoundRect, Ellipse, Arc, Pie, Polygon, Fill, Invert, Text,
                                CopyBits, Scroll };

// One drawing operation in device pixels. Shapes: `box`, `corner`, `points` (the line's ends,
// the polygon's corners, the arc's two radial points). Fill and Invert: `region`;
// Fill's colour in `color`. Text (one run without tabs): its start at `points[0]` on the
// baseline, `font` with its em height in pixels as a negative height, `color`. CopyBits:
// `box` in the target from the source at `points[0]`. Scroll: `box` moved by `points[0]`.
struct DrawOp {
    DrawKind kind = DrawKind::Line;
    ContextId context;
    WindowId window;   // the target: a window's surface,
    BitmapId bitmap;   // or a memory context's bitmap
    Rect box;
    Size corner;
    std::vector<Point> points;
    Region region;
    PenSpec pen;       // width in pixels; Null for none
    std::optional<Color> brush;
    FontSpec font;
    Color color;
    std::string text;
    RasterOp op = RasterOp::Copy;
    std::optional<Region> clip; // device pixels; nullopt: everywhere
    // CopyBits: the source's window or bitmap.
    WindowId sourceWindow;
    BitmapId sourceBitmap;
};

// The no-display metric of a font whose em height is `em` pixels: ascent em, descent em
// div 4, leading 0, every character 3em div 5 wide (counted in UTF-8 characters), the
// widest em. Headless devices measure so.
TextMetrics noDisplayMetrics(int32_t em);
int32_t noDisplayTextWidth(int32_t em, std::string_view text);

// --- Recording ---

// A context whose drawing is kept as operations in its own device pixels instead of
// reaching a screen (pictures, printed pages); it reports `device` as its device. Free it
// with deleteContext.
ContextId makeRecordingContext(const DeviceInfo& device);
// The operations drawn so far, handed over; the context goes on recording afresh.
std::vector<DrawOp> takeRecording(ContextId context);
// Draws an operation given in the target's device pixels, within the target's clipping
// (a replay: its own target and clipping are replaced).
void drawDeviceOp(ContextId target, DrawOp op);

// What the contexts have drawn and measured since the program started: the runs of text
// sent to be drawn and the measures of text and fonts asked of the backend. For
// benchmarks and tests that check how much a change of the screen costs.
struct DrawTally {
    int64_t texts = 0;
    int64_t measures = 0;
};
DrawTally drawTally();

} // namespace platform

namespace platform {
// Forgets every context and object (the platform's stop) or a destroyed window's context.
void resetContexts();
void forgetWindowContext(WindowId window);
} // namespace platform
