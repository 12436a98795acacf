// Font records and their descriptions, and the font question: the font record goes to
// the display's font dialog as family, tenths of a point, bold and italic, and comes back
// with the family cut to its 31 bytes. The display makes each font's system font when the
// font is made and deletes it when the font is freed.

#include "Face/Fonts.h"

#include <algorithm>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/OutChan.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/Display.h"
#include "Face/TextFormat.h"

fontspec_fc DefaultFontSpec__fc = {"Times New Roman", 10, 0, 1, nullptr, false};
font* DefaultFont__fc = nullptr;

namespace {

// The length of the family within its array, whether or not the record terminated it.
size_t familylength(const fontspec_fc& spec) { return strnlen(spec.family, sizeof spec.family); }

void setfamily(fontspec_fc* spec, const char* family, size_t length) {
    length = Utf8CutLength_fc(family, length, MAX_FAMILY_LEN_FC);
    std::memmove(spec->family, family, length);
    spec->family[length] = '\0';
}

struct FamilyAlias {
    const char* old;
    const char* now;
};

// Family names of old files, mapped exactly as written.
const FamilyAlias FAMILY_ALIASES[] = {
    {"Times", "Times New Roman"},
    {"Geneva", "Arial"},
    {"Courier", "Courier New"},
    {"Monaco", "Courier New"},
};

void mapfamily(fontspec_fc* spec) {
    for (const FamilyAlias& alias : FAMILY_ALIASES)
        if (std::strcmp(spec->family, alias.old) == 0) {
            SetFontFamily_fc(spec, alias.now);
            return;
        }
}

font* makefont(const fontspec_fc& spec, bool permanent) {
    font* fo = static_cast<font*>(newmem_ut(sizeof(font)));
    fo->type = permanent ? FONT_TYPE | PERMANENT_TYPE_BIT : FONT_TYPE;
    fo->refcount = 0;
    fo->spec = spec;
    fo->spec.permanent = false;
    fo->system = 0;
    CurrentDisplay_fc().FontMade(fo);
    return fo;
}

bool isfont(const font* fo) { return TYPEOF(fo) == FONT_TYPE; }
bool ispermanent(const font* fo) { return (fo->type & PERMANENT_TYPE_BIT) != 0; }

void freefont(font* fo) {
    CurrentDisplay_fc().FontFreed(fo);
    FreeColor_fc(fo->spec.color);
    freemem_ut(fo);
}

}  // namespace

void InitFontSpec_fc(fontspec_fc* spec) {
    *spec = fontspec_fc{"Times New Roman", 10, 0, 1, nullptr, false};
}

void SetFontFamily_fc(fontspec_fc* spec, const char* family) {
    setfamily(spec, family, std::strlen(family));
}

font* NewFont_fc(const char* family, int32_t size, const fontspec_fc* spec) {
    fontspec_fc made = spec ? *spec : DefaultFontSpec__fc;
    if (family)
        SetFontFamily_fc(&made, family);
    else
        setfamily(&made, made.family, familylength(made));  // terminated, whole characters
    if (size > 0) made.size = size;
    if (!IsPermanentColor_fc(made.color)) made.color = CopyColor_fc(made.color);
    mapfamily(&made);
    return makefont(made, spec && spec->permanent);
}

font* CopyFont_fc(font* fo) {
    if (!fo) return nullptr;
    ASSERT_OR_RETURN_SY(isfont(fo), nullptr);
    if (ispermanent(fo)) return fo;
    font* copy = makefont(fo->spec, false);
    copy->spec.color = CopyColor_fc(fo->spec.color);
    return copy;
}

void FreeFont_fc(font* fo) {
    if (!fo) return;
    // A wrong record or a font still selected is never freed, whatever the user answers.
    ASSERT_OR_RETURN_SY(!fo || TYPEOF(fo) == FONT_TYPE);
    if (ispermanent(fo)) return;
    ASSERT_OR_RETURN_SY(fo->refcount == 0);
    freefont(fo);
}

void DestroyFont_fc(font* fo) {
    if (!fo) return;
    ASSERT_OR_RETURN_SY(!fo || TYPEOF(fo) == FONT_TYPE);
    freefont(fo);
}

bool SameFontSpec_fc(const fontspec_fc* a, const fontspec_fc* b) {
    if (!a || !b) return a == b;
    return std::strncmp(a->family, b->family, sizeof a->family) == 0 && a->size == b->size &&
           a->style == b->style && a->mode == b->mode;
}

double FontSize_fc(const font* fo) { return fo ? fo->spec.size : 0; }

void WriteFontSpec_fc(const font* fo) {
    if (!fo) return;
    outstr_sy("font {shape= ");
    printquotedlen_sy(fo->spec.family, familylength(fo->spec), 0);
    outprintf_sy("; size= %d;}", static_cast<int>(fo->spec.size));
}

void InitFonts_fc(bool start) {
    if (start) {
        InitFontSpec_fc(&DefaultFontSpec__fc);
        if (DefaultFont__fc) return;
        fontspec_fc spec;
        InitFontSpec_fc(&spec);
        spec.permanent = true;
        DefaultFont__fc = NewFont_fc("Monaco", 9, &spec);
        return;
    }
    DestroyFont_fc(DefaultFont__fc);
    DefaultFont__fc = nullptr;
}

bool ChooseFont_fc(fontspec_fc* spec) {
    if (ASSERT_GIVES_UP_SY(spec)) return false;
    FontChoice_fc choice;
    choice.family.assign(spec->family, familylength(*spec));
    // A damaged size must not overflow on its way to tenths.
    choice.tenths = static_cast<int32_t>(std::clamp<int64_t>(int64_t{spec->size} * 10, 0, INT32_MAX));
    choice.bold = (spec->style & BOLD_STYLE) != 0;
    choice.italic = (spec->style & ITALIC_STYLE) != 0;
    if (!CurrentDisplay_fc().ChooseFont(&choice)) return false;
    setfamily(spec, choice.family.data(), choice.family.size());
    spec->size = choice.tenths / 10;
    // The dialog shows no underline, so the record keeps its own.
    spec->style = (spec->style & UNDERLINE_STYLE) | (choice.bold ? BOLD_STYLE : 0) |
                  (choice.italic ? ITALIC_STYLE : 0);
    return true;
}
