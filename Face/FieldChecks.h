// Checks of the colour and font fields of visual records, in the manner of the field
// checks of Basic/Check.h and under their check context: each gives NULL for a sound field,
// else its report. In repair mode the field gets its own copy of the default (a permanent
// default is shared, never copied) and the report becomes patched; what the field held,
// not being a colour or a font, is left alone.
#pragma once

#include <cstdint>

#include "Basic/Error.h"

struct brush;
struct font;

// A field holding a colour passes. Otherwise `errnum` from `fmt` when given, else
// "`FIELD` of KIND 'NAME' is missing its color" (NULL) or "... is not a legal color".
rept* CheckColorField_fc(brush** field, brush* def, int32_t errnum, int fieldindex,
                         const char* fmt = nullptr, ...) PRINTF_LIKE_SY(5, 6);
// The same for a font ("... is missing its font", "... has damaged font (type = N)"). A
// report above warning severity is returned; otherwise the font's style must be 0..6.
rept* CheckFontField_fc(font** field, font* def, int32_t errnum, int fieldindex,
                        const char* fmt = nullptr, ...) PRINTF_LIKE_SY(5, 6);
