// Text measures in a given font, through the display (Face/Display.h): a font's metrics in
// 16.16 fixed point, the width of a text, and the size of a one-line text and of a block of
// lines. Nothing is drawn and no context is needed; a NULL font measures as the default
// description. The caller's text is only read.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"

struct font;

// A font's measures, each shifted left 16 bits.
struct fontmetrics_fc {
    int32_t ascent;
    int32_t descent;
    int32_t leading;
    int32_t widmax;  // the widest character
};

// NULL out does nothing.
void GetFontMetricsOf_fc(const font* fo, fontmetrics_fc* out);
// The width of the whole text; NULL is 0 wide.
int32_t TextWidthIn_fc(const char* text, const font* fo);
// x the text's width, y (ascent + descent) rounded up to whole units.
void TextSize_fc(coord* out, const char* text, const font* fo);
// x the width of the widest line, y the sum of the line heights, a line height being
// (ascent + descent + leading) rounded up. A line ends at each CR and each LF (so CR LF
// ends two); a final line end adds no empty line, and an empty text is (0, 0).
void TextBlockSize_fc(coord* out, const char* text, const font* fo);
