// The grid of text cells on a face-drawn dialog: its item calls, drawing, bars and drags.

#include "Net_Edit/GridScreen.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Basic/Error.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Face/TextMeasure.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/DeviceFonts.h"
#include "Win_Face/DialogControls.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Primitives.h"
#include "Win_Face/RepaintMarks.h"

namespace {

constexpr int32_t FIT_SHORT = 5;  // texts stop this short of their column's right edge

font* newfont(const char* family, int32_t size) {
    fontspec_fc spec;
    InitFontSpec_fc(&spec);
    return NewFont_fc(family, size, &spec);
}

int32_t textheight(const font* fo) {
    fontmetrics_fc m;
    GetFontMetricsOf_fc(fo, &m);
    // Metrics are 16.16 fixed point, and the sum is rounded up once: ascent 9.5 and descent 2.25
    // make 11.75, so 12 pixels. Rounding each part first would give 13.
    return (m.ascent + m.descent + 0xffff) >> 16;
}

int32_t ascentof(const font* fo) {
    fontmetrics_fc m;
    GetFontMetricsOf_fc(fo, &m);
    return (m.ascent + 0xffff) >> 16;
}

// Draws the text from (x, baseline) cut to the width.
void drawfitted(const char* text, int32_t x, int32_t baseline, int32_t width, font* fo) {
    // The font chosen before is put back afterwards, so the drawing state does not keep a font
    // that this grid may free.
    font* old = SetFont_fc(fo);
    MoveTo_fc(x, baseline);
    DrawTextFit_fc(text, width, 0);
    SetFont_fc(old);
}

// ---- The face's grid item calls ----

void* makegrid(dialog_fc* dlog, const rect*, const rect*) { return new DialogGrid_vn(dlog); }

void drawgrid(void* object, const rect* area) {
    auto* g = static_cast<DialogGrid_vn*>(object);
    if (g && area && TYPEOF(&g->grid) == VISARRAY_TYPE) g->grid.Update(*area);
}

int32_t clickgrid(void* object, int32_t x, int32_t y, bool shift, dialogitem_fc* item) {
    auto* g = static_cast<DialogGrid_vn*>(object);
    if (!g || TYPEOF(&g->grid) != VISARRAY_TYPE) return 0;
    bool refused = false;
    bool taken = g->grid.MouseDown(x, y, shift, item ? item->index : -1, &refused);
    // A refusal outranks a taken press: -1 refused, 1 taken, 0 not for the grid.
    return refused ? -1 : taken ? 1 : 0;
}

void freegrid(void* object) { delete static_cast<DialogGrid_vn*>(object); }

// The entries must stand in the order of the gridcalls_fc fields. InstallDialogGrids_vn hands out
// this table's address, so it has static lifetime.
const gridcalls_fc gridcalls = {makegrid, drawgrid, clickgrid, freegrid};

}  // namespace

DialogGrid_vn::DialogGrid_vn(dialog_fc* dlog) : dlog_(dlog) {
    grid.dlog = dlog;
    grid.screen = this;
    // A cell font exists from the start, so Setup may be called without one.
    cellfont_ = newfont("Monaco", 9);
}

DialogGrid_vn::~DialogGrid_vn() {
    // The grid is a member and outlives this body, so it is detached from the screen before the
    // bars and fonts go.
    grid.screen = nullptr;
    DestroyScrollBar_fc(hbar_);
    DestroyScrollBar_fc(vbar_);
    FreeFont_fc(cellfont_);
    FreeFont_fc(titlefont_);
}

// Fonts and bars are taken before the grid judges the geometry, so after a false return they still
// belong to this object and the caller must not free them. A font passed in must not be the one
// already held, since the old one is freed first.
bool DialogGrid_vn::Setup(const Geometry& g, font* cellfont, font* titlefont) {
    if (cellfont) {
        FreeFont_fc(cellfont_);
        cellfont_ = cellfont;
    }
    if (titlefont) {
        FreeFont_fc(titlefont_);
        titlefont_ = titlefont;
    }
    // A bar is made once and reused by later calls, even by one that no longer asks for it.
    if (g.hbar && !hbar_) hbar_ = NewScrollBar_fc(dlog_, HORIZONTAL_BAR);
    if (g.vbar && !vbar_) vbar_ = NewScrollBar_fc(dlog_, VERTICAL_BAR);
    VisArray::SetupArgs args = g;
    args.titleheight = titlefont_ ? textheight(titlefont_) : 0;
    args.scrollbar = WindowMetrics__fc.scrollbar;
    if (!grid.Setup(args)) return false;
    const int32_t s = args.scrollbar;
    const rect& item = g.item;
    if (hbar_) {
        // With both bars the corner stays free. For an item of 0, 0, 200, 100, thickness 16 and
        // left margin 20, the horizontal bar is 20, 84, 184, 100 and the vertical one 184, 0, 200,
        // 84.
        rect bar{item.left + g.leftmargin, item.bottom - s, item.right - (g.vbar ? s : 0), item.bottom};
        MoveScrollBar_fc(hbar_, dlog_, &bar);
    }
    if (vbar_) {
        rect bar{item.right - s, item.top, item.right, item.bottom - (g.hbar ? s : 0)};
        MoveScrollBar_fc(vbar_, dlog_, &bar);
    }
    return true;
}

int32_t DialogGrid_vn::BarOf(platform::WindowId control) const {
    // A bar that was not made is null as well, so a null control would otherwise match it.
    if (!control) return 0;
    if (control == hbar_) return 1;
    if (control == vbar_) return 2;
    return 0;
}

void DialogGrid_vn::Select() const { SetDrawWindow_fc(dlog_); }

rect DialogGrid_vn::CellTextRect(int32_t column, int32_t row) const {
    rect cell = grid.CellRect(column, row);
    const int32_t height = textheight(cellfont_);
    // Half the spare height goes above the text, then the inset is added: row height 16, text 12
    // and inset 1 put it 3 below the cell's top.
    const int32_t top = cell.top + (grid.rowheight - height) / 2 + grid.inset.y;
    return {cell.left + grid.inset.x, top, cell.right, top + height};
}

void DialogGrid_vn::InvertCell(int32_t column, int32_t row) {
    rect cell = grid.VisibleCellRect(column, row);
    // A negative left edge means the cell is not in view, here and in the other cell drawings.
    if (cell.left < 0) return;
    Select();
    InvertRectArea_fc(&cell);
}

void DialogGrid_vn::Invalidate(const rect& area) { InvalWindowRect_fc(&area, dlog_); }

void DialogGrid_vn::MovePixels(const rect& area, int32_t dx, int32_t dy) {
    Select();
    ScrollDrawRect_fc(&area, dx, dy, true);
}

void DialogGrid_vn::SetScrollBar(bool vertical, int32_t position, int32_t page, int32_t total, bool) {
    platform::WindowId bar = vertical ? vbar_ : hbar_;
    if (bar) SetScrollBarRange_fc(bar, position, page, total);
}

bool DialogGrid_vn::MouseStillDown(coord* point) {
    // Once the button is up, the caller's point is left as it was.
    if (!MouseButtonDown_fc()) return false;
    platform::Point p;
    GetMousePoint_fc(&p, dlog_);
    *point = {p.x, p.y};
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the button is polled, nothing delivered
    return true;
}

void DialogGrid_vn::RedrawNow() {
    Select();
    grid.Update(grid.itemarea);
    // Only the cell area is marked as painted; a repaint pending elsewhere in the item still
    // comes.
    ValidWindowRect_fc(&grid.cellarea, dlog_);
}

void DialogGrid_vn::DrawCell(int32_t column, int32_t row) {
    rect cell = grid.VisibleCellRect(column, row);
    if (cell.left < 0) return;
    Select();
    PaintRect_fc(&cell, EraseColor_fc);
    char text[CELL_TEXT_LEN_vn];
    text[0] = 0;
    // The text may be returned from elsewhere than the buffer, or be null, which draws as empty.
    const char* shown = grid.CellText(column, row, text);
    const rect at = CellTextRect(column, row);
    drawfitted(shown ? shown : "", at.left, at.top + ascentof(cellfont_), cell.right - cell.left - FIT_SHORT, cellfont_);
    // Inverted last, over background and text, so that InvertCell on the same rectangle switches
    // the selection without a redraw.
    if (grid.IsSelected(column, row)) InvertRectArea_fc(&cell);
}

void DialogGrid_vn::EraseCell(int32_t column, int32_t row) {
    rect cell = grid.VisibleCellRect(column, row);
    if (cell.left < 0) return;
    Select();
    PaintRect_fc(&cell, EraseColor_fc);
}

void DialogGrid_vn::DrawTitles() {
    if (!titlefont_) return;
    Select();
    fontmetrics_fc m;
    GetFontMetricsOf_fc(titlefont_, &m);
    // The descent, rounded up, is kept free below the baseline: 2.25 leaves 3 pixels above the
    // strip's bottom.
    const int32_t baseline = grid.titlestrip.bottom - ((m.descent + 0xffff) >> 16);
    // There may be fewer titles than columns, so both limits end the loop.
    for (int32_t c = grid.visible.x0; c < grid.visible.x1 && c < static_cast<int32_t>(grid.titles.size()); ++c) {
        rect cell = grid.CellRect(c, grid.visible.y0);
        // A column running past the strip is cut there: left 40, right 120, strip right 100 and
        // inset 4 leave 100 - 40 - 4 - 5 = 51 for the text.
        const int32_t right = std::min(cell.right, grid.titlestrip.right);
        drawfitted(grid.titles[c].c_str(), cell.left + grid.inset.x, baseline, right - cell.left - grid.inset.x - FIT_SHORT,
                   titlefont_);
    }
}

DialogGrid_vn* DialogGridOf_vn(const dialogitem_fc* item) {
    if (!item || item->itemtype != GRID_DIALOG_ITEM || !item->object) return nullptr;
    // The cast holds because makegrid creates the objects of grid items; another maker of such
    // items would break it.
    return static_cast<DialogGrid_vn*>(item->object);
}

void InstallDialogGrids_vn() { SetGridCalls_fc(&gridcalls); }
