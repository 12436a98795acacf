// Font records and the font question. A record's family is at most 31 characters and
// always terminated; its style bits are 1 bold, 2 italic, 4 underline.
#pragma once

#include <cstdint>

struct brush;

constexpr int32_t BOLD_STYLE = 1;
constexpr int32_t ITALIC_STYLE = 2;
constexpr int32_t UNDERLINE_STYLE = 4;

struct fontspec_fc {
    char family[32];
    int32_t size;    // points
    int32_t style;   // bits: BOLD_STYLE, ITALIC_STYLE, UNDERLINE_STYLE
    int32_t mode;    // 1 by default; compared, not interpreted
    brush* color;    // the text colour, or NULL for black
    bool permanent;  // a font made from it is permanent
};

// The font dialog, started from the record given: true when a font was chosen, which the
// record then holds (family, size in whole points, bold and italic; underline stays as it was).
bool ChooseFont_fc(fontspec_fc* spec);
