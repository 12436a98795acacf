// The table editor's layout arithmetic: the widths of the value cells and parent columns
// from their texts, the natural size of the window, and where the buttons, popups, titles
// and grids stand in a window of a given size. Text widths come from the caller's fonts,
// so the numbers are the same with or without a screen.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Basic/Coord.h"

struct ProbEdit;

// What the layout needs of the fonts and the system.
struct ProbEditMeasures_vn {
    int32_t titleheight = 0;  // T: the title font's ascent plus descent
    int32_t scrollbar = 0;    // S: the system's scroll-bar thickness
    std::function<int32_t(const char*)> valuewidth;   // in the value cell font
    std::function<int32_t(const char*)> parentwidth;  // in the parent cell font
};

// The largest window an editor opens with.
constexpr int32_t PROBEDIT_MAX_WIDTH_vn = 550;
constexpr int32_t PROBEDIT_MAX_HEIGHT_vn = 396;
constexpr int32_t PROBEDIT_ROW_HEIGHT_vn = 19;

struct ProbEditLayout_vn {
    int64_t naturalwidth = 0, naturalheight = 0;
    int32_t width = 0, height = 0;  // laid-out size: at least the window's
    int32_t parentmargin = 0, valuemargin = 0;
    int32_t valuecellwidth = 0, wantedcellwidth = 0;
    std::vector<int32_t> parentwidths, wantedparentwidths;
    int32_t parentgridwidth = 0, valuegridwidth = 0;
    int32_t gap = 10;
    rect apply, okay, load, close, nodepopup, chancepopup, parenttitles, valuetitles, parentgrid, valuegrid;
};

// Lays the editor out for a window of width x height (the natural size is computed first
// and needs no window: pass 0, 0 to have only it).
ProbEditLayout_vn LayoutProbEdit_vn(const ProbEdit* ed, const ProbEditMeasures_vn& measures, int32_t width,
                                    int32_t height);
// The client size an editor opens with: its natural size, at most 550 x 396.
void ProbEditOpeningSize_vn(const ProbEditLayout_vn& layout, int32_t* width, int32_t* height);
