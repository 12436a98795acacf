// The drawing primitives of the face: pen moves and lines, arrows and cross bars, frames,
// fills and inverts of rectangles, rounded rectangles, ovals, arcs, pies and hexagon boxes,
// bitmaps, lines of text, text cut to a width, and page-break lines. All draw into `ggrcon`
// in its logical units. One that takes a colour draws with a temporary pen or brush of it
// and leaves the context's pen, font, brush and raster op as it found them. EraseColor_fc
// draws white; Transparent_fc and DefaultColor_fc must be replaced by the caller first.
// While a picture is drawn on NT (`drawingPicture`), line coordinates are one less; on the
// screen on NT, filled rectangles end one pixel early on the right and at the bottom.
#pragma once

#include "Basic/Coord.h"
#include "Platform/Draw.h"

#include <cstdint>
#include <string>

struct brush;

// Pen position and lines.
void MoveTo_fc(int32_t x, int32_t y);
void Move_fc(int32_t dx, int32_t dy);
void GetPenPosition_fc(coord* out);
void LineTo_fc(int32_t x, int32_t y);
void DrawLine_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawColorLineTo_fc(int32_t x, int32_t y, const brush* color);
void DrawColorLine_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const brush* color);
// The current pen in invert mode; the two last arguments are not used.
void InvertLineTo_fc(int32_t x, int32_t y, int32_t unused1, int32_t unused2);
// One-pixel dots: black on NT, BlueGrayColor_fc elsewhere.
void DottedLineTo_fc(int32_t x, int32_t y);
// A link arrow from (x1, y1) to its head at (x2, y2); see the head formula in Primitives.cpp.
void DrawArrow_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t extralength, int32_t extrawidth,
                  const brush* color, bool dotted);
// A bar across the line at the head length from its start, in the current pen's colour.
void DrawCrossBar_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t extralength, int32_t extrawidth);

// Areas.
void FrameRect_fc(const rect* r, const brush* color);
void PaintRect_fc(const rect* r, const brush* color);
void InvertRect_fc(const rect* r, const brush* unused);
void InvertRectArea_fc(const rect* r);
// Drawing it twice gives the screen back.
void InvertDottedRect_fc(const rect* r, const brush* unused);
void FrameRoundRect_fc(const rect* r, int32_t cornerwidth, int32_t cornerheight, const brush* color);
void PaintRoundRect_fc(const rect* r, int32_t cornerwidth, int32_t cornerheight, const brush* color);
void InvertRoundRect_fc(const rect* r, int32_t cornerwidth, int32_t cornerheight, const brush* unused);
void InvertRoundRectArea_fc(const rect* r, int32_t cornerwidth, int32_t cornerheight);
void FrameOval_fc(const rect* r, const brush* color);
void PaintOval_fc(const rect* r, const brush* color);
void InvertOval_fc(const rect* r, const brush* unused1, const brush* unused2);
void InvertOvalArea_fc(const rect* r);
// Angles in radians, counter-clockwise from the positive x axis with y upwards.
void FrameArc_fc(double angle1, double angle2, const rect* r, const brush* color);
void PaintPie_fc(double angle1, double angle2, const rect* r, const brush* color);
void FrameHexagon_fc(const rect* r, int32_t inset, const brush* color);
void PaintHexagon_fc(const rect* r, int32_t inset, const brush* color);
void InvertHexagon_fc(const rect* r, int32_t inset, const brush* unused);
void InvertHexagonArea_fc(const rect* r, int32_t inset);
// The six corners of the hexagon box of nodes (pointed left and right ends) for a pen of
// width w, and of its filled form.
void HexagonPoints_fc(coord out[6], const rect* r, int32_t inset, int32_t w);
void FilledHexagonPoints_fc(coord out[6], const rect* r, int32_t inset);
// The bitmap copied in its own size to (x, y) of the context.
void DrawBitmap_fc(platform::ContextId dc, platform::BitmapId bitmap, int32_t x, int32_t y);

// Text.
// Lines ended by CR or LF, each starting below the last at the pen position's x.
void DrawTextLines_fc(const char* text);
// The text within the width, cut and ended with the ellipsis when too wide; alignment 2
// centres, 1 aligns right, any other left. -1 when the whole text fitted, else the number
// of bytes kept (0, and nothing drawn, when even the ellipsis is too wide).
int32_t DrawTextFit_fc(const char* text, int32_t width, int32_t align);
// The ellipsis DrawTextFit_fc ends a cut text with ("..." until set); NULL puts "..." back.
// Gives the one it replaces, so a drawing can set its own and put the old one back.
std::string SetTextFitEllipsis_fc(const char* ellipsis);

// Page breaks.
void DrawPageBreak_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const brush* color);
void ErasePageBreak_fc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double zoom, rect* out);
