// Text measures in a given font. The display measures in whole units; they are given out
// in the 16.16 form that drawing code computes with, and heights are rounded up from it.

#include "Face/TextMeasure.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Basic/Error.h"
#include "Face/Display.h"
#include "Face/Fonts.h"

namespace {

const fontspec_fc& specof(const font* fo) { return fo ? fo->spec : DefaultFontSpec__fc; }

// Widening to 64 bits before the shift lets a large measure clamp instead of overflowing: 32768
// units would be 2147483648 and becomes INT32_MAX.
int32_t fixed(int32_t units) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{units} << 16, INT32_MIN, INT32_MAX));
}

// Adding 0xFFFF carries any fraction into the next unit: 0x18000 (1.5) gives 2, while 0x20000
// stays 2. A negative sum gives 0.
int32_t wholeunitsup(int64_t fixedvalue) {
    return static_cast<int32_t>(std::clamp<int64_t>((fixedvalue + 0xFFFF) >> 16, 0, INT32_MAX));
}

// Takes an explicit length so that one line inside a block can be measured in place, without a
// terminator.
int32_t widthof(const char* text, size_t length, const font* fo) {
    return CurrentDisplay_fc().TextWidth(specof(fo), text, length);
}

}  // namespace

void GetFontMetricsOf_fc(const font* fo, fontmetrics_fc* out) {
    if (!out) return;
    const TextMetrics_fc metrics = CurrentDisplay_fc().FontMetrics(specof(fo));
    *out = fontmetrics_fc{fixed(metrics.ascent), fixed(metrics.descent), fixed(metrics.leading),
                          fixed(metrics.widest)};
}

int32_t TextWidthIn_fc(const char* text, const font* fo) {
    if (!text) return 0;
    return widthof(text, std::strlen(text), fo);
}

void TextSize_fc(coord* out, const char* text, const font* fo) {
    ASSERT_OR_RETURN_SY(out);
    fontmetrics_fc metrics;
    GetFontMetricsOf_fc(fo, &metrics);
    *out = coord{TextWidthIn_fc(text, fo),
                 wholeunitsup(int64_t{metrics.ascent} + metrics.descent)};
}

void TextBlockSize_fc(coord* out, const char* text, const font* fo) {
    ASSERT_OR_RETURN_SY(out);
    *out = coord{0, 0};
    // The size is already zeroed here, so a NULL text leaves (0, 0).
    ASSERT_OR_RETURN_SY(text);
    fontmetrics_fc metrics;
    GetFontMetricsOf_fc(fo, &metrics);
    const int64_t lineheight =
        wholeunitsup(int64_t{metrics.ascent} + metrics.descent + metrics.leading);
    int64_t height = 0;
    // "a\r\nb" passes through as "a", "" and "b", three line heights; "a\n" stops at the
    // terminator after one.
    for (const char* line = text; *line;) {
        const size_t length = std::strcspn(line, "\r\n");
        out->x = std::max(out->x, widthof(line, length, fo));
        height += lineheight;
        line += length;
        if (*line) ++line;  // past the one line end
    }
    // The height is summed in 64 bits and capped only here, so many lines can't wrap it negative.
    out->y = static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX));
}
