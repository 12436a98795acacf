// The table editor's layout arithmetic.

#include "ViewModel/ProbEditLayout.h"

#include <algorithm>
#include <cmath>

#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "NetModel/TableLayout.h"
#include "ViewModel/ProbEditTable.h"

namespace {

// Turns measured text widths into a window layout in whole pixels. LayoutProbEdit_vn drives the
// helpers, which pass one ProbEditLayout_vn along, so their order matters: value cells and parent
// columns are measured first, the grid widths and natural size are summed from them, spare width
// is then handed out or missing width taken back, and the items are placed last. Starting widths
// are capped lower than wanted widths, and growing in a wide window closes that difference.
constexpr int32_t MAX_WANTED_WIDTH = 220;
constexpr int32_t MAX_START_PARENT_WIDTH = 75;
constexpr int32_t MIN_NATURAL_WIDTH = 358;
constexpr int32_t TITLE_TOP = 96;
constexpr int32_t GRID_LEFT = 19;

int32_t scaled(int32_t width) { return static_cast<int32_t>(std::lround(1.1 * width)); }

int32_t widestlabel(const ProbEdit* ed, const bnode* node, const std::function<int32_t(const char*)>& width) {
    int32_t widest = 0;
    char label[STATE_LABEL_BUF_bn];
    for (intstate s = 0; s < node->var.numstates; ++s)
        widest = std::max(widest, width(ProbEditStateLabel_vn(ed, node, s, label)));
    return widest;
}

int32_t titlewidth(const bnode* node, const std::function<int32_t(const char*)>& width) {
    char title[STATE_LABEL_BUF_bn];
    return width(ProbEditNodeTitle_vn(node, title, STATE_LABEL_BUF_bn - 1));
}

// Value cell width and the width it would like.
void measurevaluecells(const ProbEdit* ed, const ProbEditMeasures_vn& m, ProbEditLayout_vn& out) {
    const bnode* node = ed->node;
    switch (ed->datatype) {
    case PROB_DATA:
        out.valuecellwidth = m.valuewidth("123456789") + 6;
        out.wantedcellwidth =
            std::min(std::max(widestlabel(ed, node, m.valuewidth) + 6, out.valuecellwidth), MAX_WANTED_WIDTH);
        break;
    case DETERMIN_DATA: {
        int32_t h = std::max(scaled(titlewidth(node, m.valuewidth)), widestlabel(ed, node, m.valuewidth));
        // Start and wish differ only in their cap: h = 130 starts at 100 and may grow to 140.
        out.valuecellwidth = std::min(h + 10, 100);
        out.wantedcellwidth = std::min(h + 10, MAX_WANTED_WIDTH);
        break;
    }
    default:
        out.valuecellwidth = m.valuewidth("123456789012") + 6;
        out.wantedcellwidth = std::max(out.valuecellwidth, scaled(titlewidth(node, m.valuewidth)));
        break;
    }
}

void measureparents(const ProbEdit* ed, const ProbEditMeasures_vn& m, ProbEditLayout_vn& out) {
    const bndlist& parents = ed->node->preds;
    char label[STATE_LABEL_BUF_bn];
    for (int32_t i = 0; i < parents.count; ++i) {
        // A title of 60 pixels scales to 66; with a widest state label of 80 the column wants 88,
        // starts at 75 and leaves 13 for grow to add.
        int32_t own = scaled(m.parentwidth(ProbEditParentLabel_vn(ed, i, label)));
        int32_t wanted = std::min(std::max(own, widestlabel(ed, parents.items[i], m.parentwidth)) + 8, MAX_WANTED_WIDTH);
        out.wantedparentwidths.push_back(wanted);
        out.parentwidths.push_back(std::min(wanted, MAX_START_PARENT_WIDTH));
    }
}

// Rounds of growth while width is spare: parent columns by up to 5, value columns by up to 3.
int32_t grow(ProbEditLayout_vn& out, int32_t spare, int32_t numcolumns) {
    // Small steps share the spare width between parents and values, and a round that adds nothing
    // ends the loop. With spare 12, one parent short by 8 and three value columns short by 2, the
    // first round gives 5 and 6, the second gives the parent the last 1.
    bool grew = true;
    while (spare > 0 && grew) {
        grew = false;
        for (size_t i = 0; i < out.parentwidths.size() && spare > 0; ++i) {
            int32_t g = std::min({5, out.wantedparentwidths[i] - out.parentwidths[i], spare});
            if (g <= 0) continue;
            out.parentwidths[i] += g;
            out.parentgridwidth += g;
            spare -= g;
            grew = true;
        }
        if (out.valuecellwidth < out.wantedcellwidth && spare > 0 && numcolumns > 0) {
            // All value columns share one width, so the step is a whole pixel for each: 2 spare
            // pixels over 3 columns give 0 and stay spare.
            int32_t g = std::min({spare / numcolumns, 3, out.wantedcellwidth - out.valuecellwidth});
            if (g > 0) {
                out.valuecellwidth += g;
                out.valuegridwidth += g * numcolumns;
                spare -= g * numcolumns;
                grew = true;
            }
        }
    }
    return spare;
}

void placeitems(ProbEditLayout_vn& out, int32_t T, int32_t top, int32_t bottom, int32_t windowwidth) {
    const int32_t C = GRID_LEFT + out.parentgridwidth + out.gap;
    // The buttons end 16 pixels short of the value grid's right edge. The floor of 210 keeps them
    // clear of the popups on the left, and 210 + 148 is the 358 of MIN_NATURAL_WIDTH.
    const int32_t E = std::max(210, C + out.valuegridwidth - 148);
    out.width = std::max(E + 148, windowwidth);
    out.apply = {E, 16, E + 58, 36};
    out.okay = {E + 74, 16, E + 132, 36};
    out.load = {E, 51, E + 58, 71};
    out.close = {E + 74, 51, E + 132, 71};
    out.nodepopup = {55, 15, 180, 37};
    out.chancepopup = {19, 51, 121, 73};
    out.parenttitles = {GRID_LEFT, TITLE_TOP, GRID_LEFT + out.parentgridwidth, TITLE_TOP + T};
    out.valuetitles = {C, TITLE_TOP, C + out.valuegridwidth, TITLE_TOP + T};
    out.parentgrid = {GRID_LEFT, top, GRID_LEFT + out.parentgridwidth, bottom};
    out.valuegrid = {C, top, C + out.valuegridwidth, bottom};
}

}  // namespace

ProbEditLayout_vn LayoutProbEdit_vn(const ProbEdit* ed, const ProbEditMeasures_vn& m, int32_t width,
                                    int32_t height) {
    ProbEditLayout_vn out;
    const bnode* node = ed->node;
    const bool hasparents = node->preds.count > 0;
    const int32_t T = m.titleheight, S = m.scrollbar;
    const int64_t rows = std::max(NumConfigs_bn(node->preds), 0);
    const int32_t numcolumns = ProbEditNumColumns_vn(ed);

    out.parentmargin = hasparents ? 5 : 0;
    out.valuemargin = hasparents ? 0 : 5;
    measurevaluecells(ed, m, out);
    measureparents(ed, m, out);
    out.parentgridwidth = out.parentmargin;
    for (int32_t w : out.parentwidths)
        out.parentgridwidth += w;
    const int32_t t = out.parentgridwidth;
    out.valuegridwidth = out.valuecellwidth * numcolumns + S + out.valuemargin;

    // The 29 is GRID_LEFT plus the default gap of 10.
    const int64_t natural = static_cast<int64_t>(t) + out.valuegridwidth + 29;
    out.naturalwidth = std::max<int64_t>(MIN_NATURAL_WIDTH, natural);
    out.naturalheight = T + 101 + S + PROBEDIT_ROW_HEIGHT_vn * rows + 40;

    const int32_t top = T + 101;
    // A window that is too low still gets grids of S + 59 pixels, and the laid-out height then
    // exceeds the window's.
    const int32_t bottom = top + std::max(S + 59, height - (T + 101));
    out.height = std::max(height, bottom);
    int32_t spare = static_cast<int32_t>(width - natural);
    if (spare > 160) {
        out.gap = 30;
        spare -= 20;
    }
    if (spare < 0) {
        // The sum t + spare + valuegridwidth is the room for both grids, and the parents keep at
        // most half. With width 400, t 300 and a value grid of 200, the room is 371: the parents
        // get 185, the values 186.
        int32_t shrunk = std::min(t, (t + spare + out.valuegridwidth) / 2);
        spare += t - shrunk;
        out.parentgridwidth = shrunk;
    } else {
        spare = grow(out, spare, numcolumns);
    }
    int32_t widestcolumn = 0;
    for (int32_t w : out.parentwidths)
        widestcolumn = std::max(widestcolumn, w);
    // The widest parent column must fit whole, even if this takes back part of the shrinking.
    out.parentgridwidth = std::max(out.parentgridwidth, out.parentmargin + widestcolumn);
    if (spare < 0)
        out.valuegridwidth = std::max(out.valuegridwidth + spare, out.valuecellwidth + S + out.valuemargin);
    placeitems(out, T, top, bottom, width);
    return out;
}

// Both caps are applied in 64 bits, so a huge row count cannot overflow the int32 results.
void ProbEditOpeningSize_vn(const ProbEditLayout_vn& layout, int32_t* width, int32_t* height) {
    *width = static_cast<int32_t>(std::min<int64_t>(layout.naturalwidth, PROBEDIT_MAX_WIDTH_vn));
    *height = static_cast<int32_t>(std::min<int64_t>(layout.naturalheight, PROBEDIT_MAX_HEIGHT_vn));
}
