// The font question: the font record goes to the display's font dialog as family, tenths
// of a point, bold and italic, and comes back cut to the family's 31 characters.

#include "Face/Fonts.h"

#include <cstdio>
#include <cstring>

#include "Basic/Error.h"
#include "Face/Display.h"

bool ChooseFont_fc(fontspec_fc* spec) {
    if (ASSERT_GIVES_UP_SY(spec)) return false;
    FontChoice_fc choice;
    choice.family.assign(spec->family, strnlen(spec->family, sizeof spec->family));
    choice.tenths = spec->size * 10;
    choice.bold = (spec->style & BOLD_STYLE) != 0;
    choice.italic = (spec->style & ITALIC_STYLE) != 0;
    if (!CurrentDisplay_fc().ChooseFont(&choice)) return false;
    std::snprintf(spec->family, sizeof spec->family, "%s", choice.family.c_str());
    spec->size = choice.tenths / 10;
    // The dialog shows no underline, so the record keeps its own.
    spec->style = (spec->style & UNDERLINE_STYLE) | (choice.bold ? BOLD_STYLE : 0) |
                  (choice.italic ? ITALIC_STYLE : 0);
    return true;
}
