// System fonts of font records and the text of the current context. A font record keeps its
// system font's handle packed in `system`; a handle that no longer names a font (the
// platform restarted) is made again on use.
#include "Win_Face/DeviceFonts.h"

#include "Basic/Error.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Win_Face/Graphics.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace {

uint64_t pack(platform::FontId id) { return uint64_t{id.slot} << 32 | id.generation; }
platform::FontId unpack(uint64_t packed) {
    return {static_cast<uint32_t>(packed >> 32), static_cast<uint32_t>(packed & 0xFFFFFFFFu)};
}

platform::ContextId currentdc() {
    return ggrcon && platform::isContext(ggrcon->hdc) ? ggrcon->hdc : platform::ContextId{};
}

// A printed page is the screen's drawing scaled to the page: its fonts keep the size in
// logical units the screen gives them. Sized by the printer's many dots per inch, a label
// measured on the page would be laid out an order of magnitude too large (the text of a
// label box landed far outside its box) and a font first made there would print as large.
constexpr int32_t DEFAULT_SCREEN_DPI = 96;
int32_t screendpi = 0;  // of the last window drawn or measured in

int32_t currentdpi() {
    const platform::ContextId dc = currentdc();
    if (ggrcon && ggrcon->NowPrinting) return screendpi > 0 ? screendpi : DEFAULT_SCREEN_DPI;
    const int32_t dpi = platform::deviceInfo(dc).dpiY;
    if (dc && platform::windowOfContext(dc)) screendpi = dpi;
    return dpi;
}

// a * b / c rounded to nearest, halves away from zero.
int32_t muldiv(int64_t a, int64_t b, int64_t c) {
    int64_t p = a * b;
    int64_t q = ((p < 0 ? -p : p) + c / 2) / c;
    return static_cast<int32_t>(p < 0 ? -q : q);
}

std::string_view bytes(const char* text, int32_t n) {
    if (!text || n <= 0) return {};
    return {text, strnlen(text, static_cast<size_t>(n))};
}

// The system font of a description at a size, made once and kept while the platform keeps
// it: measuring a layout's labels asks for the same few fonts many times over.
platform::FontId keptfont(const platform::FontSpec& spec) {
    using Key = std::tuple<std::string, int32_t, int32_t, bool, bool>;
    static std::map<Key, platform::FontId> kept;
    platform::FontId& font = kept[Key{spec.family, spec.height, spec.weight, spec.italic, spec.underline}];
    const std::optional<platform::FontSpec> held = platform::fontSpec(font);
    if (!held || !(*held == spec)) font = platform::makeFont(spec);
    return font;
}

// Runs `measure` with the description's system font selected into the current context.
template <class Measure>
auto withfont(const fontspec_fc& spec, platform::ContextId dc, Measure measure) {
    platform::FontId previous = platform::use(dc, keptfont(SystemFontSpec_fc(spec, currentdpi())));
    auto result = measure();
    platform::use(dc, previous);
    return result;
}

}  // namespace

platform::FontSpec SystemFontSpec_fc(const fontspec_fc& spec, int32_t dpi) {
    platform::FontSpec out;
    out.family.assign(spec.family, strnlen(spec.family, sizeof spec.family));
    out.height = -muldiv(spec.size, dpi, 72);
    out.weight = spec.style & BOLD_STYLE ? 700 : 400;
    out.italic = (spec.style & ITALIC_STYLE) != 0;
    out.underline = (spec.style & UNDERLINE_STYLE) != 0;
    return out;
}

void MakeSystemFont_fc(font* fo) {
    if (!fo) return;
    fo->system = pack(platform::makeFont(SystemFontSpec_fc(fo->spec, currentdpi())));
}

void FreeSystemFont_fc(font* fo) {
    if (!fo || !fo->system) return;
    platform::release(unpack(fo->system));
    fo->system = 0;
}

platform::FontId SystemFontOf_fc(font* fo) {
    if (!fo) return {};
    if (!fo->system || !platform::fontSpec(unpack(fo->system))) MakeSystemFont_fc(fo);
    return unpack(fo->system);
}

font* SetFont_fc(font* fo) {
    if (!ggrcon) return nullptr;
    font* old = ggrcon->curfont;
    ASSERT_OR_RETURN_SY(!fo || TYPEOF(fo) == FONT_TYPE, old);
    if (fo == old) return old;
    if (old) {
        --old->refcount;
        ASSERT_SY(old->refcount >= 0);
    }
    ggrcon->curfont = fo;
    if (!fo) return old;
    ++fo->refcount;
    platform::use(ggrcon->hdc, SystemFontOf_fc(fo));
    platform::setTextColor(ggrcon->hdc, SystemColor_fc(fo->spec.color ? fo->spec.color : BlackColor_fc));
    return old;
}

font* GetFont_fc() {
    if (!ggrcon) return nullptr;
    font* fo = ggrcon->curfont;
    ASSERT_SY(!fo || fo->refcount > 0);
    return fo;
}

void GetFontMetrics_fc(fontmetrics_fc* out) {
    if (!out) return;
    if (!currentdc()) return GetFontMetricsOf_fc(nullptr, out); // no device: the default description
    platform::TextMetrics m = platform::textMetrics(currentdc());
    *out = fontmetrics_fc{m.ascent << 16, m.descent << 16, m.leading << 16, m.maxWidth << 16};
}

int32_t CharsWidth_fc(const char* text, int32_t n) {
    return platform::textExtent(currentdc(), bytes(text, n)).width;
}

int32_t TextWidth_fc(const char* text) { return text ? CharsWidth_fc(text, static_cast<int32_t>(std::strlen(text))) : 0; }

int32_t CharsThatFit_fc(const char* text, int32_t width) {
    if (!text) return 0;
    return static_cast<int32_t>(platform::bytesThatFit(currentdc(), text, width));
}

void DrawChars_fc(const char* text, int32_t n) { platform::text(currentdc(), bytes(text, n)); }

TextMetrics_fc DeviceFontMetrics_fc(const fontspec_fc& spec) {
    platform::ContextId dc = currentdc();
    if (!dc) return NoDisplayMetrics_fc(spec.size);
    platform::TextMetrics m = withfont(spec, dc, [dc] { return platform::textMetrics(dc); });
    return TextMetrics_fc{m.ascent, m.descent, m.leading, m.maxWidth};
}

int32_t DeviceTextWidth_fc(const fontspec_fc& spec, const char* text, size_t length) {
    platform::ContextId dc = currentdc();
    if (!dc) return NoDisplayTextWidth_fc(spec.size, text, length);
    std::string_view view = text ? std::string_view(text, length) : std::string_view();
    return withfont(spec, dc, [dc, view] { return platform::textExtent(dc, view).width; });
}
