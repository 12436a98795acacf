// The view's display commands: spreading or compacting the selection (or all) by asked
// percentages, the automatic relayout after a warning, the node and link fonts, the
// display forms and labels of the Style menu, the number of states shown, and the link
// strengths. The spreading percentages run from 1 to 1000: 0 would stack the nodes.
#pragma once

#include <cstdint>

struct vnet;

// Spread Out / Compact (440).
void SpreadCommand_vn(vnet* view);
// Layout (450).
void RelayoutCommand_vn(vnet* view);

// How a font is chosen: by the font dialog, by asking its size in points, or given.
enum FontChoiceHow_vn : int32_t { FONT_BY_DIALOG = 0, FONT_BY_ASKED_SIZE = 1, FONT_BY_GIVEN_SIZE = 2 };
// Font... (50) and Link Font... (52): the selected nodes' font, else the view's node or
// link font. Needs user interaction.
void ChooseFont_vn(vnet* view, int32_t how, int32_t size, bool linkfont);

// The Style menu's forms (830 to 855), labels (865 to 880), Only Most Probable... (862)
// and link strengths (1140); false for any other command.
bool SetDisplayCommand_vn(vnet* view, int32_t command);
bool DisplayCommandChecked_vn(const vnet* view, int32_t command);
