// The grid of text cells: geometry, scrolling, selection and the mouse.

#include "ViewModel/VisArray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Basic/Error.h"

namespace {

// Keeps a scrollable grid of cells: Setup turns widths and a row height into pixel areas and
// column offsets, and the rest works from those and from the visible rectangle. Pixels become
// cells through CellAtPixel; scrolling ends in SetFirstCell, which moves or invalidates pixels and
// then recomputes the visible cells and the scroll bars. The selection is shown by inverted
// pixels, so a change to it inverts just the cells that differ. Output goes through Screen(),
// which falls back to the do-nothing object below when no screen is set.
VisArrayScreen_vn noscreen;

// Rounds towards minus infinity, where plain division rounds towards zero. Five pixels above the
// area with rows of 16, -5 / 16 is 0 with a remainder, so the result is -1, the row above, and not
// row 0.
int32_t floordiv(int32_t a, int32_t b) {
    int32_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Gives empty rectangles one common value, so that SetSelection can compare with == and see none
// as equal to none.
cellrect_vn normalised(const cellrect_vn& cells) { return cells.IsEmpty() ? cellrect_vn{} : cells; }

// Scroll-bar numbers within the largest range.
void scaledrange(int32_t* position, int32_t* page, int32_t* total) {
    if (*total <= MAX_SCROLL_RANGE_vn) return;
    // A total of 60000 gives a scale of 0.5, so position 15000 and page 50 become 7500 and 25.
    // DoScrollEvent applies the reverse ratio to a bar's position, so the two must change
    // together.
    const double scale = static_cast<double>(MAX_SCROLL_RANGE_vn) / *total;
    *position = static_cast<int32_t>(*position * scale);
    *page = static_cast<int32_t>(*page * scale);
    *total = MAX_SCROLL_RANGE_vn;
}

}  // namespace

VisArray::VisArray() = default;
VisArray::~VisArray() { type = DELETED_TYPE; }

VisArrayScreen_vn& VisArray::Screen() const { return screen ? *screen : noscreen; }

// ---- Geometry ----

bool VisArray::Setup(const SetupArgs& a) {
    // The geometry below divides by these: a bad one stops here whatever the answer.
    ASSERT_OR_RETURN_SY(a.columns >= 1 && a.rows >= 1, false);
    ASSERT_OR_RETURN_SY(a.rowheight > 0, false);
    ASSERT_OR_RETURN_SY(a.widths.empty() ? a.cellwidth > 0 : static_cast<int32_t>(a.widths.size()) >= a.columns, false);
    numcells = {a.columns, a.rows};
    rowheight = a.rowheight;
    uniformwidths = a.widths.empty();
    cellwidths = uniformwidths ? std::vector<int32_t>(a.columns, a.cellwidth)
                               : std::vector<int32_t>(a.widths.begin(), a.widths.begin() + a.columns);
    // One entry more than there are columns: offsets[c] is the left edge of column c and the last
    // entry the full width. Widths 50, 30 and 20 give 0, 50, 80, 100.
    offsets.assign(a.columns + 1, 0);
    for (int32_t c = 0; c < a.columns; ++c)
        offsets[c + 1] = offsets[c] + cellwidths[c];
    titles = a.titles;
    leftmargin = a.leftmargin;
    hbar = a.hbar;
    vbar = a.vbar;

    titlestrip.bottom = a.item.top - a.titlegap;
    titlestrip.top = titlestrip.bottom - a.titleheight;
    titlestrip.left = a.item.left + a.leftmargin;
    titlestrip.right = a.item.right - 5;
    itemarea = a.item;
    itemarea.top = std::min(a.item.top, titlestrip.top);

    cellarea = a.item;
    cellarea.left += a.leftmargin;
    if (a.hbar) cellarea.bottom -= a.scrollbar;
    if (a.vbar) cellarea.right -= a.scrollbar;
    // Equal columns shrink the area to whole cells: 205 pixels with cells of 50 become 200.
    // Columns with their own widths keep the full area, so the last one shown may be cut off.
    if (uniformwidths)
        cellarea.right = cellarea.left + std::max(cellarea.right - cellarea.left, 0) / a.cellwidth * a.cellwidth;
    cellarea.bottom = cellarea.top + std::max(cellarea.bottom - cellarea.top, 0) / rowheight * rowheight;

    // Back to the first cell before ComputeVisible, which reads offsets at visible.x0: a first
    // column kept from a wider grid could lie past the new offsets.
    visible = {0, 0, 0, 0};
    ComputeVisible();
    if (selection.x1 > numcells.x || selection.y1 > numcells.y) selection = cellrect_vn{};
    Screen().Invalidate(itemarea);
    SetScrollBars();
    return true;
}

// The cell under the last pixel is the last visible one, so a partly shown column counts as
// visible. The clamps need visible.x0 and visible.y0 below the counts, or their lower bound would
// exceed the upper one. An area without width or height ends up with no visible cells.
void VisArray::ComputeVisible() {
    coord end = CellAtPixel(cellarea.right - 1, cellarea.bottom - 1);
    visible.x1 = std::clamp(end.x + 1, visible.x0 + 1, numcells.x);
    visible.y1 = std::clamp(end.y + 1, visible.y0 + 1, numcells.y);
    if (cellarea.right <= cellarea.left) visible.x1 = visible.x0;
    if (cellarea.bottom <= cellarea.top) visible.y1 = visible.y0;
}

void VisArray::SetScrollBars() {
    for (bool vertical : {false, true}) {
        int32_t position = vertical ? visible.y0 : visible.x0;
        int32_t page = vertical ? visible.Height() : visible.Width();
        int32_t total = vertical ? numcells.y : numcells.x;
        const bool enabled = total > page;
        scaledrange(&position, &page, &total);
        if (vertical ? vbar : hbar) Screen().SetScrollBar(vertical, position, page, total, enabled);
    }
}

// ---- Cells and pixels ----

const char* VisArray::CellText(int32_t column, int32_t row, char* buffer) const {
    // When the assertion gives up, the caller's buffer holds the word "error". Otherwise the
    // callback's own pointer is passed on, so callers should use the result and not the buffer.
    if (ASSERT_GIVES_UP_SY(column >= 0 && column < numcells.x && row >= 0 && row < numcells.y && GetCellStr))
        return strcpy(buffer, "error");
    return GetCellStr(column, row, drawmode, userdata, buffer);
}

const char* VisArray::CellEditText(int32_t column, int32_t row, char* buffer) const {
    if (ASSERT_GIVES_UP_SY(column >= 0 && column < numcells.x && row >= 0 && row < numcells.y && GetCellStr))
        return strcpy(buffer, "error");
    return GetCellStr(column, row, editmode, userdata, buffer);
}

// Measures from the first visible cell. With offsets 0, 50, 80, 100 and column 1 first, column 2
// spans 30 to 50 from the area's left. A column past the last is clamped and gets no width; rows
// are not clamped.
rect VisArray::CellRect(int32_t column, int32_t row) const {
    const int32_t base = offsets.empty() ? 0 : offsets[visible.x0];
    const int32_t c = std::clamp(column, 0, numcells.x);
    const int32_t left = cellarea.left + offsets[c] - base;
    const int32_t right = cellarea.left + offsets[std::min(c + 1, numcells.x)] - base;
    const int32_t top = cellarea.top + (row - visible.y0) * rowheight;
    return {left, top, right, top + rowheight};
}

rect VisArray::VisibleCellRect(int32_t column, int32_t row) const {
    if (!visible.Contains(column, row)) return {-1, -1, -1, -1};
    return CellRect(column, row);
}

int32_t VisArray::ColumnAtOffset(int32_t offset) const {
    if (offset < 0) return -1;
    if (offset >= offsets.back()) return numcells.x;
    // The last column whose offset is at most `offset`.
    return static_cast<int32_t>(std::upper_bound(offsets.begin(), offsets.end(), offset) - offsets.begin()) - 1;
}

// The first visible column's offset is added, so in a grid scrolled right a pixel left of the area
// gives a hidden column, not -1. CellAtPoint therefore tests the result against visible.
coord VisArray::CellAtPixel(int32_t x, int32_t y) const {
    if (offsets.empty() || rowheight <= 0) return {-1, -1};
    coord cell;
    cell.x = ColumnAtOffset(x - cellarea.left + offsets[visible.x0]);
    const int32_t row = floordiv(y - cellarea.top, rowheight) + visible.y0;
    cell.y = row < 0 ? -1 : std::min(row, numcells.y);
    return cell;
}

bool VisArray::CellAtPoint(int32_t x, int32_t y, coord* cell) const {
    if (x >= titlestrip.left && x < titlestrip.right && y >= titlestrip.top && y < titlestrip.bottom) {
        coord at = CellAtPixel(x, cellarea.top);
        if (!visible.Contains(at.x, visible.y0)) return false;
        *cell = {at.x, visible.y0 - 1};
        return true;
    }
    if (x < cellarea.left || x >= cellarea.right || y < cellarea.top || y >= cellarea.bottom) return false;
    coord at = CellAtPixel(x, y);
    if (!visible.Contains(at.x, at.y)) return false;
    *cell = at;
    return true;
}

coord VisArray::NextCell(int32_t column, int32_t row) const {
    if (column + 1 < numcells.x) return {column + 1, row};
    if (row + 1 < numcells.y) return {0, row + 1};
    return {0, 0};
}

// ---- Drawing ----

cellrect_vn VisArray::VisiblePart(const cellrect_vn& cells) const {
    cellrect_vn part{std::max(cells.x0, visible.x0), std::max(cells.y0, visible.y0), std::min(cells.x1, visible.x1),
                     std::min(cells.y1, visible.y1)};
    return normalised(part);
}

void VisArray::Update(const rect& area) {
    if (numcells.x <= 0 || numcells.y <= 0) return;
    const int32_t left = std::max(area.left, cellarea.left), right = std::min(area.right, cellarea.right);
    const int32_t top = std::max(area.top, cellarea.top), bottom = std::min(area.bottom, cellarea.bottom);
    if (left < right && top < bottom) {
        const coord first = CellAtPixel(left, top), last = CellAtPixel(right - 1, bottom - 1);
        DrawCells({first.x, first.y, last.x + 1, last.y + 1});
    }
    if (area.left < titlestrip.right && area.right > titlestrip.left && area.top < titlestrip.bottom &&
        area.bottom > titlestrip.top)
        Screen().DrawTitles();
}

void VisArray::DrawCell(int32_t column, int32_t row) { DrawCells({column, row, column + 1, row + 1}); }

void VisArray::DrawCells(const cellrect_vn& cells) {
    const cellrect_vn part = VisiblePart(cells);
    for (int32_t r = part.y0; r < part.y1; ++r)
        for (int32_t c = part.x0; c < part.x1; ++c)
            Screen().DrawCell(c, r);
}

void VisArray::EraseCell(int32_t column, int32_t row) { EraseCells({column, row, column + 1, row + 1}); }

void VisArray::EraseCells(const cellrect_vn& cells) {
    const cellrect_vn part = VisiblePart(cells);
    for (int32_t r = part.y0; r < part.y1; ++r)
        for (int32_t c = part.x0; c < part.x1; ++c)
            Screen().EraseCell(c, r);
}

// ---- Selection ----

void VisArray::InvertDifference(const cellrect_vn& from, const cellrect_vn& to) {
    if (from.IsEmpty()) return;
    const int32_t x0 = std::max(from.x0, visible.x0), x1 = std::min(from.x1, visible.x1);
    const int32_t y0 = std::max(from.y0, visible.y0), y1 = std::min(from.y1, visible.y1);
    // Inverting a cell twice restores it, so a cell must be flipped once per change. An empty `to`
    // contains no cell, and then the visible part of `from` flips whole.
    for (int32_t r = y0; r < y1; ++r)
        for (int32_t c = x0; c < x1; ++c)
            if (!to.Contains(c, r)) Screen().InvertCell(c, r);
}

void VisArray::SetSelection(const cellrect_vn& cells) {
    cellrect_vn next = normalised(cells);
    if (!next.IsEmpty()) {
        next.x0 = std::max(next.x0, 0);
        next.y0 = std::max(next.y0, 0);
        next.x1 = std::min(next.x1, numcells.x);
        next.y1 = std::min(next.y1, numcells.y);
        // A rectangle wholly outside the grid is empty after the cut and must become the all -1
        // none.
        next = normalised(next);
    }
    if (next == selection) return;
    const cellrect_vn old = selection;
    // Cells in both rectangles are left alone. Going from rows 2 to 5 to rows 4 to 8 inverts rows
    // 2 and 3 here, then 6, 7 and 8.
    InvertDifference(old, next);
    InvertDifference(next, old);
    selection = next;
}

void VisArray::SelectRows(int32_t first, int32_t end) { SetSelection({0, first, numcells.x, end}); }

// Both rows count and may come in either order: 7 and 3 select rows 3 to 7, with an end of 8.
void VisArray::SelectRowsBetween(int32_t a, int32_t b) { SelectRows(std::min(a, b), std::max(a, b) + 1); }

int64_t VisArray::NumSelected() const { return static_cast<int64_t>(selection.Width()) * selection.Height(); }

void VisArray::InvertSelection() { InvertDifference(selection, cellrect_vn{}); }

// ---- Scrolling ----

coord VisArray::MaxFirstCell() const {
    coord most{0, 0};
    const int32_t fit = (cellarea.bottom - cellarea.top) / std::max(rowheight, 1);
    // When not even one row fits, the last row may come first, or it could not be reached.
    // Otherwise 100 rows with room for 10 give row 90.
    most.y = fit < 1 ? numcells.y - 1 : std::max(numcells.y - fit, 0);
    // Finds the earliest column from which the rest fits. With offsets 0, 50, 80, 100 and an area
    // of 60, `beyond` is 39, inside column 0, so the answer is column 1, with 50 pixels left to
    // show. A negative value means that the whole width fits.
    const int32_t beyond = offsets.back() - (cellarea.right - cellarea.left) - 1;
    if (beyond < 0) {
        most.x = 0;
    } else {
        const int32_t column = ColumnAtOffset(beyond);
        most.x = std::min(column + 1, numcells.x - 1);
    }
    return {std::max(most.x, 0), std::max(most.y, 0)};
}

void VisArray::ScrollTo(int32_t column, int32_t row) {
    const coord most = MaxFirstCell();
    SetFirstCell(std::clamp(column, 0, most.x), std::clamp(row, 0, most.y));
}

void VisArray::ScrollBy(int32_t columns, int32_t rows) {
    SetFirstCell(std::clamp(visible.x0 + columns, 0, std::max(numcells.x - 1, 0)),
                 std::clamp(visible.y0 + rows, 0, std::max(numcells.y - 1, 0)));
}

void VisArray::SetFirstCell(int32_t column, int32_t row) {
    if (column == visible.x0 && row == visible.y0) return;
    // Old minus new, so scrolling right or down gives negative moves: from row 10 to 12 at 16
    // pixels, dy is -32 and the bottom 32 pixels are exposed. Visible must still hold the old
    // first cell here.
    const int32_t dx = offsets[visible.x0] - offsets[column];
    const int32_t dy = (visible.y0 - row) * rowheight;
    if (std::abs(dx) > MAX_PIXEL_MOVE_vn || std::abs(dy) > MAX_PIXEL_MOVE_vn || dx > 0) {
        // Earlier columns coming in, or a move too far to copy: everything anew.
        Screen().Invalidate(cellarea);
    } else {
        Screen().MovePixels(cellarea, dx, dy);
        rect exposed = cellarea;
        if (dy > 0) exposed.bottom = cellarea.top + dy;
        if (dy < 0) exposed.top = cellarea.bottom + dy;
        if (dy != 0) Screen().Invalidate(exposed);
        if (dx < 0) Screen().Invalidate({cellarea.right + dx, cellarea.top, cellarea.right, cellarea.bottom});
    }
    Screen().Invalidate(titlestrip);
    visible.x0 = column;
    visible.y0 = row;
    ComputeVisible();
    SetScrollBars();
}

void VisArray::DoScrollEvent(int32_t event, int32_t position) {
    // A page is one row short of the visible height, which keeps one row in view across the step.
    // It is at least 1, or paging would stand still when a single row shows.
    const int32_t rowpage = visible.Height() > 1 ? visible.Height() - 1 : 1;
    const int32_t columnpage = visible.Width() > 1 ? visible.Width() - 1 : 1;
    auto unscaled = [](int32_t pos, int32_t total) {
        return total > MAX_SCROLL_RANGE_vn ? static_cast<int32_t>(static_cast<int64_t>(pos) * total / MAX_SCROLL_RANGE_vn)
                                           : pos;
    };
    switch (event) {
    case GRID_HOME: ScrollTo(0, 0); break;
    case GRID_END: ScrollTo(numcells.x - 1, numcells.y - 1); break;
    case GRID_PAGE_UP: ScrollBy(0, -rowpage); break;
    case GRID_PAGE_DOWN: ScrollBy(0, rowpage); break;
    case GRID_PAGE_LEFT: ScrollBy(-columnpage, 0); break;
    case GRID_PAGE_RIGHT: ScrollBy(columnpage, 0); break;
    case GRID_LINE_UP: ScrollBy(0, -1); break;
    case GRID_LINE_DOWN: ScrollBy(0, 1); break;
    case GRID_LINE_LEFT: ScrollBy(-1, 0); break;
    case GRID_LINE_RIGHT: ScrollBy(1, 0); break;
    case GRID_COLUMN_POSITION: ScrollTo(unscaled(position, numcells.x), visible.y0); break;
    case GRID_ROW_POSITION: ScrollTo(visible.x0, unscaled(position, numcells.y)); break;
    default: break;
    }
}

bool VisArray::ShowCells(const cellrect_vn& target) {
    if (target.IsEmpty()) return false;
    int32_t row = visible.y0, column = visible.x0;
    // A target that covers the whole view also counts as shown, since scrolling could not show
    // more of it.
    const bool rowsshown = (target.y0 >= visible.y0 && target.y1 <= visible.y1) ||
                           (target.y0 <= visible.y0 && target.y1 >= visible.y1);
    if (!rowsshown) {
        const int32_t height = cellarea.bottom - cellarea.top;
        if (target.Height() * rowheight > height) {
            row = target.y0;
        } else {
            // The target's centre to the area's centre, in pixels, then in rows.
            const int32_t targetcentre = (target.y0 + target.y1) * rowheight / 2;
            const int32_t areacentre = visible.y0 * rowheight + height / 2;
            // With rows of 16, an area of 160 and first row 0, target row 30 gives (488 - 80) /
            // 16, rounded down to 25: rows 25 to 34 show.
            row = visible.y0 + floordiv(targetcentre - areacentre, rowheight);
        }
    }
    const bool columnsshown = (target.x0 >= visible.x0 && target.x1 <= visible.x1) ||
                              (target.x0 <= visible.x0 && target.x1 >= visible.x1);
    if (!columnsshown) {
        const int32_t width = cellarea.right - cellarea.left;
        const int32_t x0 = offsets[std::clamp(target.x0, 0, numcells.x)];
        const int32_t x1 = offsets[std::clamp(target.x1, 0, numcells.x)];
        if (x1 - x0 > width) {
            column = target.x0;
        } else {
            column = std::max(ColumnAtOffset((x0 + x1) / 2 - width / 2), 0);
            // Moves on to the first column that starts at or after the wanted pixel. With columns
            // of 50, an area of 200 and a target at 500 to 550, that pixel is 425: column 8 starts
            // at 400, so column 9 is taken.
            if (column < numcells.x && offsets[column] < (x0 + x1) / 2 - width / 2) ++column;
        }
    }
    const coord before{visible.x0, visible.y0};
    ScrollTo(std::clamp(column, 0, numcells.x - 1), std::clamp(row, 0, numcells.y - 1));
    return before.x != visible.x0 || before.y != visible.y0;
}

// ---- Mouse ----

void VisArray::DragSelect(coord anchor, coord current, bool margin) {
    if (margin) {
        SelectRowsBetween(anchor.y, current.y);
        return;
    }
    SetSelection({std::min(anchor.x, current.x), std::min(anchor.y, current.y), std::max(anchor.x, current.x) + 1,
                  std::max(anchor.y, current.y) + 1});
}

// Runs the click and its drag to the end, returning once the button is up. False leaves the click
// to the caller: it was outside the cells or in the cell being edited. An edit elsewhere must
// agree to end before the selection changes.
bool VisArray::MouseDown(int32_t x, int32_t y, bool extend, int32_t, bool* refused) {
    if (refused) *refused = false;
    const bool margin = x < cellarea.left && y >= cellarea.top;
    coord cell;
    if (!CellAtPoint(std::max(x, cellarea.left), y, &cell)) return false;
    if (cell.y < 0) return true;
    if (cell.x == editcell.x && cell.y == editcell.y) return false;
    if (editcell.x >= 0 && endedit && !endedit(this, userdata)) {
        if (refused) *refused = true;
        return true;
    }
    if (!selectable) return true;
    coord anchor = cell;
    if (extend) {
        if (editcell.x >= 0) {
            anchor = editcell;
        } else if (!selection.IsEmpty()) {
            // Compares the click with the selection's middle row, both doubled to avoid halves.
            // For rows 4 to 8 the sum is 12: a click on row 5 (10) anchors at row 8, while one on
            // row 6 (12) anchors at row 4.
            const bool above = 2 * cell.y < selection.y0 + selection.y1 - 1;
            anchor = above ? coord{selection.x1 - 1, selection.y1 - 1} : coord{selection.x0, selection.y0};
        }
    } else if (!dragselects && !margin) {
        ClearSelection();
        return true;
    }
    coord current = cell;
    coord point{x, y};
    for (;;) {
        // Selects before polling the button, so a click without a drag still selects its cell,
        // even headless, where MouseStillDown is false at once.
        DragSelect(anchor, current, margin);
        if (!Screen().MouseStillDown(&point)) break;
        int32_t dx = 0, dy = 0;
        if (point.y < cellarea.top) dy = floordiv(point.y - cellarea.top, rowheight);
        // The further out the pointer, the faster the rows scroll: 20 pixels above with rows of 16
        // gives -2, the first pixel below gives 1. Columns go one at a time.
        if (point.y >= cellarea.bottom) dy = (point.y - cellarea.bottom) / rowheight + 1;
        if (!margin && point.x < cellarea.left) dx = -1;
        if (point.x >= cellarea.right) dx = 1;
        if (dx || dy) {
            ScrollBy(dx, dy);
            Screen().RedrawNow();
        }
        // A pointer outside the area picks the nearest shown cell, so the selection grows as the
        // grid scrolls.
        coord at = CellAtPixel(std::clamp(point.x, cellarea.left, cellarea.right - 1),
                               std::clamp(point.y, cellarea.top, cellarea.bottom - 1));
        current = {std::clamp(at.x, 0, numcells.x - 1), std::clamp(at.y, 0, numcells.y - 1)};
    }
    return true;
}
