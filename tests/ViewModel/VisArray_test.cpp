// The grid of text cells without a window: geometry and its refusals, scroll ranges and
// moves, showing cells, selection changes inverting each cell at most once, and the mouse
// (a drag from the left margin selecting whole rows while the grid scrolls, Shift-clicks).
// The screen records what the grid asks of it and plays back a scripted drag.

#include "ViewModel/VisArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "support/EnvFixture.h"

namespace {

struct RecordingScreen : VisArrayScreen_vn {
    std::vector<std::pair<int32_t, int32_t>> inverted;
    // The -1 defaults differ from any position, page or total a test expects, so a bar that was
    // never set cannot pass for one set to 0.
    struct Bar {
        int32_t position = -1, page = -1, total = -1;
        bool enabled = false;
    };
    // Keyed by the vertical flag: true holds the vertical bar, false the horizontal one. Each call
    // replaces the last state, so only the latest is seen.
    std::map<bool, Bar> bars;
    std::vector<coord> drag;  // mouse points while the button is down
    size_t next = 0;
    int32_t redraws = 0;

    void InvertCell(int32_t column, int32_t row) override { inverted.emplace_back(column, row); }
    void SetScrollBar(bool vertical, int32_t position, int32_t page, int32_t total, bool enabled) override {
        bars[vertical] = {position, page, total, enabled};
    }
    // Plays one scripted point per call and then reports the button as released, which ends the
    // drag. With an empty script the first call returns false, so a press is a plain click.
    bool MouseStillDown(coord* where) override {
        if (next >= drag.size()) return false;
        *where = drag[next++];
        return true;
    }
    void RedrawNow() override { ++redraws; }
    std::vector<std::pair<int32_t, int32_t>> drawn;
    int32_t titles = 0;
    void DrawCell(int32_t column, int32_t row) override { drawn.emplace_back(column, row); }
    void DrawTitles() override { ++titles; }
};

constexpr int32_t ROW = 19;
constexpr int32_t WIDTH = 50;

class VisArrayTest : public EnvFixture {
  protected:
    // A grid of uniform 50-pixel columns whose cell area starts at (10 + margin, 40) and
    // shows `showncolumns` x `shownrows` cells.
    void Make(int32_t columns, int32_t rows, int32_t showncolumns, int32_t shownrows, int32_t margin = 0) {
        // The screen is set before Setup because Setup already reports the scroll bars through it:
        // the scroll range test reads them straight after Make.
        grid.screen = &screen;
        grid.selectable = true;
        grid.dragselects = true;
        VisArray::SetupArgs args;
        args.cellwidth = WIDTH;
        args.rowheight = ROW;
        // The extra 7 and 5 pixels are less than a column of 50 or a row of 19, so they add no
        // whole cell to the counts asked for.
        args.item = {10, 40, 10 + margin + showncolumns * WIDTH + 7, 40 + shownrows * ROW + 5};
        args.columns = columns;
        args.rows = rows;
        args.hbar = args.vbar = true;
        args.scrollbar = 0;
        args.leftmargin = margin;
        args.titleheight = 12;
        args.titlegap = 5;
        ASSERT_TRUE(grid.Setup(args));
    }
    coord first() const { return {grid.visible.x0, grid.visible.y0}; }
    // A pixel inside cell (column, row) as drawn now.
    coord PixelOf(int32_t column, int32_t row) const {
        rect r = grid.CellRect(column, row);
        return {r.left + 2, r.top + 2};
    }

    VisArray grid;
    RecordingScreen screen;
};

// Compares cells or pixels by value inside EXPECT_TRUE, so a failure shows no coordinates unless
// the test streams them.
bool same(coord a, coord b) { return a.x == b.x && a.y == b.y; }

TEST_F(VisArrayTest, OneCellWorksAndAnEmptyGridIsRefused) {
    Make(1, 1, 1, 1);
    // In a grid of one cell the next cell wraps round to the same cell.
    EXPECT_TRUE(same(grid.NextCell(0, 0), {0, 0}));
    EXPECT_EQ(grid.visible, (cellrect_vn{0, 0, 1, 1}));
    grid.DoScrollEvent(GRID_END);
    EXPECT_TRUE(same(first(), {0, 0}));

    VisArray empty;
    VisArray::SetupArgs args;
    args.cellwidth = WIDTH;
    args.rowheight = ROW;
    args.item = {0, 0, 100, 100};
    args.columns = 0;
    args.rows = 3;
    // The refusal reports an internal error, so the test announces one beforehand; zero columns
    // alone cause it, as the other arguments are usable.
    ExpectInternalErrors(1);
    EXPECT_FALSE(empty.Setup(args));
}

TEST_F(VisArrayTest, LargeRowCountsScaleTheScrollRangeDown) {
    Make(2, 40000, 2, 10);
    EXPECT_EQ(screen.bars[true].total, MAX_SCROLL_RANGE_vn);
    // The range is scaled by three quarters, the same ratio that puts row 20000 at 15000 below.
    // The ten rows shown become 7.5, cut to 7.
    EXPECT_EQ(screen.bars[true].page, 7);
    EXPECT_TRUE(screen.bars[true].enabled);
    EXPECT_FALSE(screen.bars[false].enabled);  // both columns shown
    grid.ScrollTo(0, 20000);
    EXPECT_EQ(screen.bars[true].position, 15000);
    // The way back from the bar undoes the scale: position 15000 gives row 20000 again.
    grid.DoScrollEvent(GRID_ROW_POSITION, 15000);
    EXPECT_EQ(grid.visible.y0, 20000);
}

TEST_F(VisArrayTest, PagesAndEndMoveByWholeCellsWithinTheUsefulRange) {
    Make(3, 100, 1, 1);
    grid.DoScrollEvent(GRID_PAGE_DOWN);
    // With a single row shown a page still moves by one; a page of shown rows less one would be 0
    // and never move.
    EXPECT_EQ(grid.visible.y0, 1);
    grid.DoScrollEvent(GRID_PAGE_RIGHT);
    EXPECT_EQ(grid.visible.x0, 1);

    Make(5, 100, 2, 10);
    grid.DoScrollEvent(GRID_PAGE_DOWN);
    // Ten rows are shown and a page moves nine, so the old bottom row 9 becomes the new top row.
    EXPECT_EQ(grid.visible.y0, 9);
    grid.DoScrollEvent(GRID_END);
    // The end is the last full screen: column 5 - 2 = 3 and row 100 - 10 = 90.
    EXPECT_TRUE(same(first(), {3, 90}));
    grid.DoScrollEvent(GRID_LINE_DOWN);  // by one row, clamped to the last row
    EXPECT_EQ(grid.visible.y0, 91);
    grid.DoScrollEvent(GRID_HOME);
    EXPECT_TRUE(same(first(), {0, 0}));

    Make(2, 3, 4, 10);  // everything fits
    grid.DoScrollEvent(GRID_END);
    EXPECT_TRUE(same(first(), {0, 0}));
}

TEST_F(VisArrayTest, ShowCellsCentresATargetOffTheScreen) {
    Make(1, 100, 1, 10);
    // False means nothing had to scroll, since row 5 is among the rows 0 to 9 already shown.
    EXPECT_FALSE(grid.ShowCell(0, 5));
    EXPECT_TRUE(grid.ShowCell(0, 50));
    EXPECT_TRUE(grid.visible.Contains(0, 50));
    // Row 50 less half of the ten shown rows gives 45 as the top row.
    EXPECT_EQ(grid.visible.y0, 45);
    EXPECT_TRUE(grid.ShowCells({0, 10, 1, 40}));  // taller than the area: its first row on top
    EXPECT_EQ(grid.visible.y0, 10);
}

TEST_F(VisArrayTest, PixelsMapToCellsAndTheTitleStripToTheRowAbove) {
    Make(4, 20, 2, 5);
    coord cell{};
    EXPECT_TRUE(grid.CellAtPoint(10 + WIDTH + 3, 40 + 2 * ROW + 1, &cell));
    EXPECT_TRUE(same(cell, {1, 2}));
    EXPECT_TRUE(grid.CellAtPoint(12, 30, &cell));
    EXPECT_TRUE(same(cell, {0, -1}));
    EXPECT_FALSE(grid.CellAtPoint(12, 40 + 5 * ROW + 1, &cell));  // below the cells
    // Unlike CellAtPoint, CellAtPixel refuses no point here but clamps: above the cells gives row
    // -1, and far below gives 20, one past the last row.
    EXPECT_TRUE(same(grid.CellAtPixel(12, 0), {0, -1}));
    EXPECT_TRUE(same(grid.CellAtPixel(12, 40 + 100 * ROW), {0, 20}));
    char buffer[CELL_TEXT_LEN_vn];
    ExpectInternalErrors(1);
    // Column 9 is outside the four columns, so the text is a fixed word and one internal error is
    // reported.
    EXPECT_STREQ(grid.CellText(9, 0, buffer), "error");
}

TEST_F(VisArrayTest, NextCellReadsAcrossThenDownAndWraps) {
    Make(3, 2, 3, 2);
    const struct {
        coord from, to;
    } cases[] = {{{0, 0}, {1, 0}}, {{2, 0}, {0, 1}}, {{2, 1}, {0, 0}}};
    for (const auto& c : cases)
        EXPECT_TRUE(same(grid.NextCell(c.from.x, c.from.y), c.to)) << c.from.x << "," << c.from.y;
}

TEST_F(VisArrayTest, SelectionChangesInvertEachChangedCellOnce) {
    Make(4, 4, 4, 4);
    grid.SetSelection({0, 0, 2, 2});
    EXPECT_EQ(screen.inverted.size(), 4u);
    screen.inverted.clear();
    grid.SetSelection({0, 0, 2, 2});
    EXPECT_TRUE(screen.inverted.empty());
    grid.SetSelection({1, 1, 3, 3});
    // The old and new squares share only cell (1, 1), which must not be inverted. That leaves
    // three cells switched off and three switched on.
    std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0}, {1, 0}, {0, 1}, {2, 1}, {1, 2}, {2, 2}};
    // Both lists are sorted because the order of the inversions is not part of what is checked.
    std::sort(screen.inverted.begin(), screen.inverted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(screen.inverted, expected);
    EXPECT_EQ(grid.NumSelected(), 4);
    grid.SetSelection({3, 3, 3, 5});  // empty: none
    EXPECT_EQ(grid.selection, cellrect_vn{});
    EXPECT_EQ(grid.NumSelected(), 0);
}

TEST_F(VisArrayTest, DragFromTheLeftMarginSelectsWholeRowsWhileScrolling) {
    Make(3, 30, 3, 5, 5);
    coord start = PixelOf(0, 1);
    // The cells start at x = 15, after the margin of 5, so x = 11 selects by row.
    start.x = 11;  // in the margin
    // Down past the bottom edge twice: the grid scrolls and the selection follows.
    screen.drag = {{start.x, 40 + 5 * ROW + 3}, {start.x, 40 + 5 * ROW + 3}};
    bool refused = true;
    EXPECT_TRUE(grid.MouseDown(start.x, start.y, false, 0, &refused));
    EXPECT_FALSE(refused);
    // Each of the two points below the edge scrolls one row, so rows 2 to 6 are shown.
    EXPECT_EQ(grid.visible.y0, 2);
    // The selection runs from row 1, where the press began, to the last shown row 6. The end
    // bounds are exclusive, hence 7, and all three columns are taken.
    EXPECT_EQ(grid.selection, (cellrect_vn{0, 1, 3, 7}));
    EXPECT_EQ(screen.redraws, 2);
}

TEST_F(VisArrayTest, ShiftClickExtendsFromTheFartherCorner) {
    Make(4, 10, 4, 10);
    grid.SetSelection({1, 2, 3, 5});  // rows 2..4, middle row 3
    coord below = PixelOf(0, 4);
    EXPECT_TRUE(grid.MouseDown(below.x, below.y, true, 0, nullptr));
    // The clicked row alone picks the fixed corner. Row 4 is below the middle, so the top left
    // cell (1, 2) stays and the selection spans columns 0 to 1, not 0 to 2.
    EXPECT_EQ(grid.selection, (cellrect_vn{0, 2, 2, 5}));

    grid.SetSelection({1, 2, 3, 5});
    coord above = PixelOf(3, 0);
    EXPECT_TRUE(grid.MouseDown(above.x, above.y, true, 0, nullptr));
    // Row 0 is above the middle, so the bottom right cell (2, 4) stays fixed and the selection
    // spans columns 2 to 3 and rows 0 to 4.
    EXPECT_EQ(grid.selection, (cellrect_vn{2, 0, 4, 5}));
}

TEST_F(VisArrayTest, ClicksOnAnEditedCellOrRefusedByTheEditorAreNotSelections) {
    Make(2, 5, 2, 5);
    grid.editcell = {1, 1};
    coord edited = PixelOf(1, 1);
    // A press on the cell being edited returns false, leaving the click to the caller.
    EXPECT_FALSE(grid.MouseDown(edited.x, edited.y, false, 0, nullptr));
    // Static, so that the lambda below can read it without a capture.
    static bool allow = false;
    grid.endedit = [](VisArray*, void*) { return allow; };
    coord other = PixelOf(0, 3);
    bool refused = false;
    // A press refused by endedit still returns true; only the refused flag tells the caller that
    // the selection was left as it was.
    EXPECT_TRUE(grid.MouseDown(other.x, other.y, false, 0, &refused));
    EXPECT_TRUE(refused);
    EXPECT_EQ(grid.selection, cellrect_vn{});
    allow = true;
    grid.dragselects = false;
    grid.SetSelection({0, 0, 1, 1});
    EXPECT_TRUE(grid.MouseDown(other.x, other.y, false, 0, &refused));
    EXPECT_FALSE(refused);
    EXPECT_EQ(grid.selection, cellrect_vn{});  // a plain click clears; the owner edits
}

TEST_F(VisArrayTest, AnUpdateDrawsTheVisibleCellsItMeetsThenTheTitles) {
    Make(6, 100, 3, 4);
    // Columns 1 to 3 and rows 10 to 13 are now shown, which gives the 12 cells expected below.
    grid.ScrollTo(1, 10);
    struct Case {
        rect area;
        size_t cells;
        int32_t titles;
    } cases[] = {
        {grid.cellarea, 12, 0},                                          // every visible cell
        {{0, 0, 2000, 2000}, 12, 1},                                     // beyond the grid: still only those
        {{grid.cellarea.left, grid.cellarea.top, grid.cellarea.left + 1, grid.cellarea.top + 1}, 1, 0},
        {grid.titlestrip, 0, 1},
        {{0, 0, 5, 5}, 0, 0},
    };
    for (const Case& c : cases) {
        screen.drawn.clear();
        screen.titles = 0;
        grid.Update(c.area);
        EXPECT_EQ(screen.drawn.size(), c.cells) << c.area.left << "," << c.area.top;
        EXPECT_EQ(screen.titles, c.titles) << c.area.left << "," << c.area.top;
        for (const auto& [column, row] : screen.drawn) EXPECT_TRUE(grid.visible.Contains(column, row));
    }
    screen.drawn.clear();
    grid.DrawCells({0, 0, 6, 100});
    EXPECT_EQ(screen.drawn.size(), 12u) << "cells scrolled away are never asked for";
    // Drawing starts at the first shown cell, not at (0, 0) of the area asked for.
    EXPECT_EQ(screen.drawn.front(), (std::pair<int32_t, int32_t>{1, 10}));
}

}  // namespace
