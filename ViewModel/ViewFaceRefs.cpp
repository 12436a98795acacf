// Font and colour references of views over the face's fonts and colours: a font reference
// is a copy of the font (a permanent font is shared), a colour reference a copy unless the
// colour is permanent. The default fonts are permanent and go only at the module's end.

#include "ViewModel/ViewFaceRefs.h"

#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Face/TextMeasure.h"

font* NewFontRef_vn(font* fo) { return CopyFont_fc(fo); }
void ReleaseFontRef_vn(font* fo) { FreeFont_fc(fo); }

brush* NewColorRef_vn(brush* color) {
    if (!color || IsPermanentColor_fc(color)) return color;
    return CopyColor_fc(color);
}
void FreeColorRef_vn(brush* color) { FreeColor_fc(color); }

font* MakeViewFont_vn(const char* family, int32_t size) {
    fontspec_fc spec;
    InitFontSpec_fc(&spec);
    spec.permanent = true;
    return NewFont_fc(family, size, &spec);
}
void FreeViewFont_vn(font* fo) { DestroyFont_fc(fo); }

namespace {
// A 16.16 measure in whole units, rounded up.
int32_t units(int32_t fixed) { return (fixed + 0xffff) >> 16; }
}  // namespace

viewfontmetrics_vn ViewFontMetrics_vn(const font* fo) {
    fontmetrics_fc metrics{};
    GetFontMetricsOf_fc(fo, &metrics);
    return viewfontmetrics_vn{units(metrics.ascent), units(metrics.descent), units(metrics.leading)};
}

int32_t ViewTextWidth_vn(const font* fo, const char* text) { return TextWidthIn_fc(text, fo); }
