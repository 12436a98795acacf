// Font records, font descriptions and the font question. A description's family is
// at most 31 bytes, cut on a UTF-8 character boundary, and always terminated; its style
// bits are 1 bold, 2 italic, 4 underline. A font counts the contexts that select it and is
// freed only at count 0; a permanent font (and a permanent colour) is shared, never freed
// by FreeFont_fc. A font owns its colour unless that colour is permanent.
#pragma once

#include <cstddef>
#include <cstdint>

struct brush;

constexpr int32_t BOLD_STYLE = 1;
constexpr int32_t ITALIC_STYLE = 2;
constexpr int32_t UNDERLINE_STYLE = 4;

// Bytes of a family name, its terminating NUL not counted.
constexpr size_t MAX_FAMILY_LEN_FC = 31;

struct fontspec_fc {
    char family[MAX_FAMILY_LEN_FC + 1];
    int32_t size;    // points
    int32_t style;   // bits: BOLD_STYLE, ITALIC_STYLE, UNDERLINE_STYLE
    int32_t mode;    // 1 by default; compared, not interpreted
    brush* color;    // the text colour, or NULL for black
    bool permanent;  // a font made from it is permanent
};

struct font {
    uint16_t type;     // FONT_TYPE, PERMANENT_TYPE_BIT when shared
    int32_t refcount;  // contexts that have it selected
    fontspec_fc spec;  // its permanent byte always cleared
    uint64_t system;   // the display's own font made from it (opaque here), 0 for none
};

// The description used when none is given: "Times New Roman", 10, plain, mode 1, no
// colour. Valid before any start.
extern fontspec_fc DefaultFontSpec__fc;
// The permanent font "Courier New" 9 (asked for as "Monaco" 9); NULL while fonts are down.
extern font* DefaultFont__fc;

// Fills the font description with DefaultFontSpec__fc's values.
void InitFontSpec_fc(fontspec_fc* spec);
// Copies at most MAX_FAMILY_LEN_FC bytes of `family` into the font description, cut before a
// character that would not fit whole.
void SetFontFamily_fc(fontspec_fc* spec, const char* family);

// A font from the description (DefaultFontSpec__fc when NULL), whose family is replaced by
// `family` when given and whose size by `size` when above 0; permanent when the
// description says so. The old family names "Times", "Geneva", "Courier" and "Monaco"
// (exactly so written) become "Times New Roman", "Arial", "Courier New", "Courier New".
font* NewFont_fc(const char* family, int32_t size, const fontspec_fc* spec);
// NULL or a permanent font gives the font itself; any other a new font of the same
// description, count 0, with its own copy of the colour.
font* CopyFont_fc(font* fo);
// NULL does nothing; a permanent font stays. Any other must have count 0 (an internal error
// otherwise, and the font stays); its colour is freed with it.
void FreeFont_fc(font* fo);
// Frees even a permanent or selected font: the stop's own.
void DestroyFont_fc(font* fo);
// Families equal (with regard to case), and size, style and mode equal.
bool SameFontSpec_fc(const fontspec_fc* a, const fontspec_fc* b);
// The size in points; 0 for NULL.
double FontSize_fc(const font* fo);
// Writes "font {shape= \"FAMILY\"; size= POINTS;}" to the current output channel, the
// family as a quoted string.
void WriteFontSpec_fc(const font* fo);

// Start (true): DefaultFontSpec__fc's values and DefaultFont__fc. Stop: DefaultFont__fc
// destroyed.
void InitFonts_fc(bool start);

// The font dialog, started from the record given: true when a font was chosen, which the
// record then holds (family, size in whole points, bold and italic; underline stays as it was).
bool ChooseFont_fc(fontspec_fc* spec);
