// The view's holds on the face's fonts and colours: a view or visual node keeps its own
// reference to each font it names and its own copy of each colour that is not one of the
// face's permanent ones, so that freeing a view never frees what another holder uses.
#pragma once

#include <cstdint>

struct brush;
struct font;

// A reference of the holder's own to the font (none for none); release it with ReleaseFontRef_vn.
font* NewFontRef_vn(font* fo);
void ReleaseFontRef_vn(font* fo);
// A permanent colour is shared, any other copied; FreeColorRef_vn frees only the copies.
brush* NewColorRef_vn(brush* color);
void FreeColorRef_vn(brush* color);
// The view's default fonts: a permanent font of the family and size (none until the face
// makes fonts), and its freeing at the module's end.
font* MakeViewFont_vn(const char* family, int32_t size);
void FreeViewFont_vn(font* fo);

// Text measuring in a font (none: the view's default, 10 points): ascent, descent and
// leading, and the width of a text.
struct viewfontmetrics_vn {
    int32_t ascent;
    int32_t descent;
    int32_t leading;
};
viewfontmetrics_vn ViewFontMetrics_vn(const font* fo);
int32_t ViewTextWidth_vn(const font* fo, const char* text);
