// The table editor's window contents: its fonts, the build of its items from the layout
// (two grids, four buttons, two popups), reloading by kind, the caption, and the frame
// drawn around the grids.

#include <algorithm>
#include <cstdio>
#include <string>

#include "Basic/Error.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Face/TextMeasure.h"
#include "Net_Edit/GridScreen.h"
#include "Net_Edit/ProbEditParts.h"
#include "Net_Edit/ProbEditWindow.h"
#include "ViewModel/ProbEditLayout.h"
#include "ViewModel/ProbEditTable.h"
#include "Platform/Window.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Popups.h"
#include "Win_Face/Primitives.h"
#include "Win_Face/RepaintMarks.h"

namespace {

// Both grids are given this same gap, so their title rows line up.
constexpr int32_t TITLE_GAP = 5;
constexpr int32_t VALUE_INSET = 4;

font* newfont(const char* family, int32_t size, int32_t style) {
    fontspec_fc spec;
    InitFontSpec_fc(&spec);
    spec.style = style;
    return NewFont_fc(family, size, &spec);
}

// The metrics are 16.16 fixed point, and adding 0xffff before the shift rounds up: a height of
// 12.25 gives 13, while exactly 12 stays 12.
int32_t textheight(const font* fo) {
    fontmetrics_fc m;
    GetFontMetricsOf_fc(fo, &m);
    return (m.ascent + m.descent + 0xffff) >> 16;
}

int32_t scrollbar() { return WindowMetrics__fc.scrollbar; }

// The title, value and parent fonts must exist already. The two width functions hold the font
// pointers themselves, so the measures serve only until MakeProbEditFonts_vn replaces the value
// font.
ProbEditMeasures_vn measuresof(const ProbEditWindow_vn* w) {
    ProbEditMeasures_vn m;
    m.titleheight = textheight(w->titlefont);
    m.scrollbar = scrollbar();
    font* value = w->valuefont;
    font* parent = w->parentfont;
    m.valuewidth = [value](const char* text) { return TextWidthIn_fc(text, value); };
    m.parentwidth = [parent](const char* text) { return TextWidthIn_fc(text, parent); };
    return m;
}

// ---- The grids' callbacks ----

const char* valuetext(int32_t column, int32_t row, int32_t mode, void* userdata, char* buffer) {
    auto* w = static_cast<ProbEditWindow_vn*>(userdata);
    return ProbEditValueText_vn(w->ed, column, row, mode, buffer, CELL_TEXT_LEN_vn);
}

const char* parenttext(int32_t column, int32_t row, int32_t, void* userdata, char* buffer) {
    // ProbEditParentText_vn is told no buffer length, so the build checks that a state label fits
    // where a cell's text does.
    static_assert(STATE_LABEL_BUF_bn <= CELL_TEXT_LEN_vn);
    auto* w = static_cast<ProbEditWindow_vn*>(userdata);
    return ProbEditParentText_vn(w->ed, column, row, buffer);
}

// False tells the grid that the cell refused its text and its field is still open.
bool endedit(VisArray*, void* userdata) { return FinishCellEdit_vn(static_cast<ProbEditWindow_vn*>(userdata)); }

// A probability table has a column for each state; the other kinds have a single column, titled
// with the node itself.
std::vector<std::string> valuetitles(const ProbEdit* ed) {
    std::vector<std::string> titles;
    char label[STATE_LABEL_BUF_bn];
    if (ed->datatype == PROB_DATA) {
        for (intstate s = 0; s < ed->node->var.numstates; ++s)
            titles.emplace_back(ProbEditStateLabel_vn(ed, ed->node, s, label));
    } else {
        titles.emplace_back(ProbEditNodeTitle_vn(ed->node, label, STATE_LABEL_BUF_bn - 1));
    }
    return titles;
}

std::vector<std::string> parenttitles(const ProbEdit* ed) {
    std::vector<std::string> titles;
    char label[STATE_LABEL_BUF_bn];
    for (int32_t i = 0; i < ed->node->preds.count; ++i)
        titles.emplace_back(ProbEditParentLabel_vn(ed, i, label));
    return titles;
}

void makevaluegrid(ProbEditWindow_vn* w) {
    ProbEdit* ed = w->ed;
    const ProbEditLayout_vn& l = w->layout;
    // A click in the right half of the gap goes to the value grid, left of its cells.
    const int32_t mouseleft = l.valuegrid.left - (ed->node->preds.count > 0 ? l.gap / 2 : 0);
    // The area reaches up over the titles. With parents, a gap of 10 and a grid starting at 200,
    // it begins at 195; without parents it begins at the grid's own left edge.
    rect mousearea{mouseleft, l.valuetitles.top, l.valuegrid.right, l.valuegrid.bottom};
    w->right = MakeGridItem_fc(w->dlog, &l.valuegrid, &mousearea, true);
    DialogGrid_vn* g = DialogGridOf_vn(w->right);
    if (!g) return;
    VisArray& grid = g->grid;
    grid.inset = {VALUE_INSET, 0};
    grid.selectable = true;
    // In a state function table the press itself opens the state popup. In the other tables a drag
    // selects, and a release with just one cell selected starts its edit.
    grid.dragselects = ed->datatype != DETERMIN_DATA;
    // Probabilities are shown in one mode and edited in another, while real values use one mode
    // for both. State function cells get -1, as StartCellEdit_vn gives them a popup instead of a
    // text field.
    grid.drawmode = ed->datatype == PROB_DATA ? PROB_DRAW_MODE_vn : ed->datatype == CONTIN_DATA ? REAL_CELL_MODE_vn : -1;
    grid.editmode = ed->datatype == PROB_DATA ? PROB_EDIT_MODE_vn : ed->datatype == CONTIN_DATA ? REAL_CELL_MODE_vn : -1;
    grid.GetCellStr = valuetext;
    grid.endedit = endedit;
    grid.userdata = w;
    DialogGrid_vn::Geometry geo;
    geo.cellwidth = l.valuecellwidth;
    geo.rowheight = PROBEDIT_ROW_HEIGHT_vn;
    geo.item = l.valuegrid;
    geo.columns = ProbEditNumColumns_vn(ed);
    geo.rows = ProbEditNumRows_vn(ed);
    geo.hbar = geo.vbar = true;
    geo.leftmargin = l.valuemargin;
    geo.titles = valuetitles(ed);
    geo.titlegap = TITLE_GAP;
    // The grid gets copies, because the window frees and replaces its own value font on a reload.
    g->Setup(geo, CopyFont_fc(w->valuefont), CopyFont_fc(w->titlefont));
}

void makeparentgrid(ProbEditWindow_vn* w) {
    ProbEdit* ed = w->ed;
    // Without parents w->left stays null, which is how the drawing code knows to leave out the
    // parent side.
    if (ed->node->preds.count == 0) return;
    const ProbEditLayout_vn& l = w->layout;
    rect area{l.parentgrid.left, l.parenttitles.top, l.parentgrid.right, l.parentgrid.bottom};
    w->left = MakeGridItem_fc(w->dlog, &l.parentgrid, &area, true);
    DialogGrid_vn* g = DialogGridOf_vn(w->left);
    if (!g) return;
    g->grid.GetCellStr = parenttext;
    g->grid.userdata = w;
    DialogGrid_vn::Geometry geo;
    geo.rowheight = PROBEDIT_ROW_HEIGHT_vn;
    geo.widths = l.parentwidths;
    geo.item = l.parentgrid;
    geo.columns = ed->node->preds.count;
    geo.rows = ProbEditNumRows_vn(ed);
    // There is no vertical bar here: the rows follow the value grid, whose bar scrolls both.
    geo.hbar = true;
    geo.leftmargin = l.parentmargin;
    geo.titles = parenttitles(ed);
    geo.titlegap = TITLE_GAP;
    g->Setup(geo, CopyFont_fc(w->parentfont), CopyFont_fc(w->titlefont));
}

// The order of the chance popup's lines matters: switchkind reads choice 2 as CHANCE and anything
// else as DETERMIN.
void makebuttonsandpopups(ProbEditWindow_vn* w) {
    const ProbEditLayout_vn& l = w->layout;
    w->apply = MakeButtonItem_fc(w->dlog, "Apply", &l.apply, true);
    w->okay = MakeButtonItem_fc(w->dlog, "Okay", &l.okay, true);
    w->load = MakeButtonItem_fc(w->dlog, "Load", &l.load, true);
    w->close = MakeButtonItem_fc(w->dlog, "Close", &l.close, true);
    std::string nodes;
    int32_t chosen = 1;
    FillNodePopupList_vn(w, &nodes, &chosen);
    w->nodepopup = MakePopupItem_fc(w->dlog, "Node:", nodes.c_str(), chosen, &l.nodepopup, true, nullptr);
    w->chancepopup =
        MakePopupItem_fc(w->dlog, nullptr, "Deterministic\nChance", w->ed->chance == CHANCE ? 2 : 1, &l.chancepopup, true, nullptr);
    // Enter then applies and closes, until a cell's field takes the default away for the length of
    // its edit.
    SetDefaultItem_fc(true, w->okay, w->dlog);
}

// What the user had scrolled to and selected, carried over a rebuild that disposes of the grids
// holding it.
struct kept {
    coord values{0, 0}, parents{0, 0};
    cellrect_vn selection;
};

kept keepgrids(const ProbEditWindow_vn* w) {
    kept k;
    if (const DialogGrid_vn* g = ValueGridOf_vn(w)) {
        k.values = {g->grid.visible.x0, g->grid.visible.y0};
        k.selection = g->grid.selection;
    }
    if (const DialogGrid_vn* g = ParentGridOf_vn(w)) k.parents = {g->grid.visible.x0, g->grid.visible.y0};
    return k;
}

void restoregrids(ProbEditWindow_vn* w, const kept& k) {
    // The parent grid takes its row from the value grid and only its column from its own place, so
    // both start at the same row.
    if (DialogGrid_vn* g = ParentGridOf_vn(w)) g->grid.ScrollTo(k.parents.x, k.values.y);
    if (DialogGrid_vn* g = ValueGridOf_vn(w)) {
        g->grid.ScrollTo(k.values.x, k.values.y);
        g->grid.SetSelection(k.selection);
    }
}

}  // namespace

// The title and parent fonts are made once. The value font is made anew on each call because it
// depends on the table's data type.
void MakeProbEditFonts_vn(ProbEditWindow_vn* w) {
    if (!w->titlefont) w->titlefont = newfont("Arial", 10, BOLD_STYLE);
    if (!w->parentfont) w->parentfont = newfont("Arial", 10, 0);
    FreeFont_fc(w->valuefont);
    w->valuefont = w->ed->datatype == DETERMIN_DATA ? newfont("Geneva", 10, 0) : newfont("Monaco", 9, 0);
}

// Passing 0 by 0 instead of w->size makes the result independent of the window's present size. The
// fonts must have been made.
ProbEditLayout_vn ProbEditNaturalLayout_vn(const ProbEditWindow_vn* w) {
    return LayoutProbEdit_vn(w->ed, measuresof(w), 0, 0);
}

void RemoveProbEditItems_vn(ProbEditWindow_vn* w) {
    // The edit field is one of the dialog's items too, so it goes first; the loop below would
    // otherwise leave w->celledit pointing at a disposed item.
    DropCellEdit_vn(w);
    dialog_fc* d = w->dlog;
    // Ending a cell edit makes Okay the default again, so the default is cleared here, after that
    // and before the button is disposed of.
    if (d->hasdefault) SetDefaultItem_fc(false, nullptr, d);
    while (!d->items.empty()) DisposeDialogItem_fc(d->items.back(), false);
    // The pointers must be cleared, since a node without parents makes no new left grid and would
    // keep the old pointer.
    w->okay = w->apply = w->load = w->close = w->nodepopup = w->chancepopup = w->left = w->right = nullptr;
}

void BuildProbEdit_vn(ProbEditWindow_vn* w) {
    // The layout comes first because the item makers below read their places from w->layout.
    w->layout = LayoutProbEdit_vn(w->ed, measuresof(w), w->size.x, w->size.y);
    makeparentgrid(w);
    makevaluegrid(w);
    makebuttonsandpopups(w);
    SetDrawWindow_fc(w->dlog);
    // The larger of layout and window is taken in each direction, so that nothing of the former
    // items stays visible when the new layout is smaller.
    rect all{0, 0, std::max(w->layout.width, w->size.x) + 1, std::max(w->layout.height, w->size.y) + 1};
    PaintRect_fc(&all, EraseColor_fc);
    InvalWindowRect_fc(&all, w->dlog);
    ShowDialog_fc(w->dlog);
}

void SetProbEditCaption_vn(ProbEditWindow_vn* w) {
    const bnode* node = w->ed->node;
    // A net or node without a name gives an empty string here. A node Rain in net Weather reads
    // "Rain Table (in net Weather)".
    const char* net = node->innet && node->innet->name ? node->innet->name : "";
    const std::string caption = std::string(node->var.name ? node->var.name : "") + " Table (in net " + net + ")";
    SetDialogTitle_fc(w->dlog, caption.c_str());
}

// Returns 0 when rebuilt, otherwise the load's result with the old items still in place. Among the
// callers, 3 is a resize, 4 a switch between chance and deterministic, and 5 the Load button.
int32_t ReloadProbEdit_vn(ProbEditWindow_vn* w, bnode* node, int32_t kind, bool keep) {
    // Text still in the field is thrown away, so a caller that wants it stored must call
    // FinishCellEdit_vn first, as resized does.
    DropCellEdit_vn(w);
    const kept k = keepgrids(w);
    ProbEdit* ed = w->ed;
    int32_t result = LoadProbEdit_vn(node, ed, kind);
    if (result != 0) return result;
    // While this is set, repaint draws nothing and resized returns at once, so neither works on
    // half-built items or starts a second reload.
    ed->loading = true;
    RemoveProbEditItems_vn(w);
    if (kind == 0 || kind == 1) SetProbEditCaption_vn(w);
    // A resize leaves the data type alone, so the fonts can stay.
    if (kind != 3) MakeProbEditFonts_vn(w);
    BuildProbEdit_vn(w);
    if (keep) restoregrids(w, k);
    ed->loading = false;
    return 0;
}

void DrawProbEditFrame_vn(ProbEditWindow_vn* w) {
    const DialogGrid_vn* g = ValueGridOf_vn(w);
    if (!g) return;
    const ProbEditLayout_vn& l = w->layout;
    const VisArray& values = g->grid;
    const int32_t s = scrollbar();
    const bool parents = w->left != nullptr;
    const int32_t left = parents ? l.parentgrid.left : l.valuegrid.left;
    // The frame stops short of the value grid's vertical scroll bar.
    const int32_t right = l.valuegrid.right - s;
    const int32_t top = l.valuetitles.top - 3, bottom = values.cellarea.bottom;
    SetDrawWindow_fc(w->dlog);
    brush* lines = NewColor_fc(0.65, 0.79, 0.94);
    for (int32_t r = values.visible.y0; r < values.visible.y1; ++r) {
        // Each line lies on the last pixel row of its cell: with cells from 100 and rows 16 high,
        // the first visible row's line is at 115 and the next at 131.
        const int32_t y = values.cellarea.top + (r - values.visible.y0 + 1) * values.rowheight - 1;
        DrawColorLine_fc(left, y, right, y, lines);
    }
    FreeColor_fc(lines);
    DrawColorLine_fc(left - 1, top, right, top, BlackColor_fc);
    DrawColorLine_fc(left - 1, values.cellarea.top - 1, right, values.cellarea.top - 1, BlackColor_fc);
    DrawColorLine_fc(left - 1, bottom, right, bottom, BlackColor_fc);
    DrawColorLine_fc(left - 1, top, left - 1, bottom, BlackColor_fc);
    DrawColorLine_fc(right, top, right, bottom, BlackColor_fc);
    if (parents) {
        // A double line runs down the gap: between 190 and 200 the middle is 195, and the lines
        // stand at 194 and 196.
        const int32_t middle = (l.parentgrid.right + l.valuegrid.left) / 2;
        DrawColorLine_fc(middle - 1, top, middle - 1, bottom, BlackColor_fc);
        DrawColorLine_fc(middle + 1, top, middle + 1, bottom, BlackColor_fc);
    }
}

void RedrawProbEdit_vn(ProbEditWindow_vn* w, const rect& area) {
    const ProbEditLayout_vn& l = w->layout;
    SetDrawWindow_fc(w->dlog);
    // The band goes under the titles, which the grids draw over it.
    brush* band = NewColor_fc(1.0, 0.981, 0.94);
    const int32_t left = w->left ? l.parentgrid.left : l.valuegrid.left;
    rect strip{left, l.valuetitles.top - 2, l.valuegrid.right - scrollbar(), l.valuegrid.top};
    // The band is cut to the area being repainted. Painted beyond it, the band would cover titles
    // that the item redraw below, limited to the same area, need not restore.
    rect part{std::max(strip.left, area.left), std::max(strip.top, area.top), std::min(strip.right, area.right),
              std::min(strip.bottom, area.bottom)};
    if (part.left < part.right && part.top < part.bottom) PaintRect_fc(&part, band);
    FreeColor_fc(band);
    RedrawDialogItems_fc(w->dlog, &area);
    DrawProbEditFrame_vn(w);
}
