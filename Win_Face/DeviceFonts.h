// Fonts on the device: each font record's system font (made when the record is made, at
// the resolution of the current context's device, em height size × dpi / 72), selecting a
// font into the current context with its count, and the measures and text drawing of the
// current context's font. Counts are UTF-8 bytes and never end inside a character.
#pragma once

#include "Face/Display.h"
#include "Face/TextMeasure.h"
#include "Platform/Draw.h"

#include <cstddef>
#include <cstdint>

struct font;
struct fontspec_fc;

// The font's system font, made now when it has none yet (or lost it at a platform restart).
platform::FontId SystemFontOf_fc(font* fo);
// The display's hooks: make and delete a font record's system font.
void MakeSystemFont_fc(font* fo);
void FreeSystemFont_fc(font* fo);
// A system font description of a font description at the device's resolution.
platform::FontSpec SystemFontSpec_fc(const fontspec_fc& spec, int32_t dpi);

// Selects the font into `ggrcon` and gives the previous one; NULL leaves the context with no
// font. The selected font draws from the pen position on its baseline, moves the pen,
// transparent, in its colour or black.
font* SetFont_fc(font* fo);
font* GetFont_fc();

// Measures of the current font of `ggrcon`, 16.16 fixed point; NULL out does nothing.
void GetFontMetrics_fc(fontmetrics_fc* out);
// Width of the first n bytes, and of the whole text.
int32_t CharsWidth_fc(const char* text, int32_t n);
int32_t TextWidth_fc(const char* text);
// How many leading bytes of the text fit in the width.
int32_t CharsThatFit_fc(const char* text, int32_t width);
// Draws n bytes at the pen position; the pen moves to their end.
void DrawChars_fc(const char* text, int32_t n);

// The device's measures of a font description in the current context (the no-display
// metric when there is none), as the windowed display gives them.
TextMetrics_fc DeviceFontMetrics_fc(const fontspec_fc& spec);
int32_t DeviceTextWidth_fc(const fontspec_fc& spec, const char* text, size_t length);
