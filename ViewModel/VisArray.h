// The grid of text cells: a scrollable table of columns and rows whose cell texts come
// from its owner's callback. This holds its arithmetic and rules: geometry, the cells under
// pixels, scrolling by whole cells, the rectangular selection and the mouse. Whatever it
// must show goes through its screen (inverting cells, moving and invalidating pixels,
// scroll bars, polling the mouse during a drag), which the window fills in and headless
// grids leave out. Invariants: the visible cells lie within the grid with the first
// visible cell at most the largest useful one; the selection is none (all -1) or a
// non-empty rectangle within the grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Basic/Coord.h"
#include "Basic/Types.h"

// A rectangle of cells {x0, y0, x1, y1}, x1 and y1 excluded; all -1 for none.
struct cellrect_vn {
    int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
    bool Contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    int32_t Width() const { return IsEmpty() ? 0 : x1 - x0; }
    int32_t Height() const { return IsEmpty() ? 0 : y1 - y0; }
    bool operator==(const cellrect_vn&) const = default;
};

class VisArray;

// What a grid asks of the window that shows it; every call does nothing headless.
struct VisArrayScreen_vn {
    virtual ~VisArrayScreen_vn() = default;
    // Inverts one visible cell's pixels.
    virtual void InvertCell(int32_t, int32_t) {}
    virtual void Invalidate(const rect&) {}
    // Moves the pixels of the area by (dx, dy).
    virtual void MovePixels(const rect&, int32_t, int32_t) {}
    virtual void SetScrollBar(bool /*vertical*/, int32_t /*position*/, int32_t /*page*/, int32_t /*total*/,
                              bool /*enabled*/) {}
    // During a drag: false once the button is up, else the mouse point.
    virtual bool MouseStillDown(coord*) { return false; }
    // Redraws what is pending now (while a drag scrolls).
    virtual void RedrawNow() {}
    // One visible cell: painted plain, its text, inverted when selected.
    virtual void DrawCell(int32_t, int32_t) {}
    // One visible cell painted plain.
    virtual void EraseCell(int32_t, int32_t) {}
    // The titles of the visible columns.
    virtual void DrawTitles() {}
};

// The cell text callback: (column, row, mode, user data, buffer of CELL_TEXT_LEN_vn bytes).
constexpr size_t CELL_TEXT_LEN_vn = 256;
using GetCellStr_vn = const char* (*)(int32_t column, int32_t row, int32_t mode, void* userdata, char* buffer);
// True when the edit in progress may end.
using EndCellEditFunc_vn = bool (*)(VisArray* grid, void* userdata);

// The scroll events of the face (keys and scroll bars).
enum GridScrollEvent_vn : int32_t {
    GRID_HOME = 30, GRID_END = 31, GRID_PAGE_UP = 32, GRID_PAGE_DOWN = 33, GRID_PAGE_LEFT = 34,
    GRID_PAGE_RIGHT = 35, GRID_LINE_UP = 36, GRID_LINE_DOWN = 37, GRID_LINE_LEFT = 38, GRID_LINE_RIGHT = 39,
    GRID_COLUMN_POSITION = 40, GRID_ROW_POSITION = 41,
};

// The largest range a scroll bar takes; larger totals are scaled down to it.
constexpr int32_t MAX_SCROLL_RANGE_vn = 30000;
// Pixel moves beyond this repaint instead.
constexpr int32_t MAX_PIXEL_MOVE_vn = 16383;

class VisArray {
  public:
    VisArray();
    ~VisArray();
    VisArray(const VisArray&) = delete;
    VisArray& operator=(const VisArray&) = delete;

    struct SetupArgs {
        int32_t cellwidth = 0;                 // used when widths is empty
        int32_t rowheight = 0;
        std::vector<int32_t> widths;           // one per column, or empty
        rect item{0, 0, 0, 0};
        int32_t columns = 0, rows = 0;
        bool hbar = false, vbar = false;
        int32_t leftmargin = 0;
        std::vector<std::string> titles;
        int32_t titleheight = 0;               // the title font's ascent plus descent
        int32_t titlegap = 0;
        int32_t scrollbar = 0;                 // the system's scroll-bar thickness
    };
    // Sets the geometry; false (an assertion) for no columns or rows, no row height, or
    // neither a cell width nor widths.
    bool Setup(const SetupArgs& args);

    // ---- Cells and pixels ----
    const char* CellText(int32_t column, int32_t row, char* buffer) const;
    const char* CellEditText(int32_t column, int32_t row, char* buffer) const;
    rect CellRect(int32_t column, int32_t row) const;
    // All -1 when the cell is scrolled away.
    rect VisibleCellRect(int32_t column, int32_t row) const;
    // The cell under a pixel: columns by the offsets, rows by division rounding down; -1
    // before the first, the count past the last.
    coord CellAtPixel(int32_t x, int32_t y) const;
    // Only visible cells, and the title strip (the row above the first visible, -1 at the
    // top); false elsewhere.
    bool CellAtPoint(int32_t x, int32_t y, coord* cell) const;
    coord NextCell(int32_t column, int32_t row) const;

    // ---- Drawing (visible cells only, through the screen) ----
    // The visible cells that meet the pixel rectangle, then the column titles.
    void Update(const rect& area);
    void DrawCell(int32_t column, int32_t row);
    void DrawCells(const cellrect_vn& cells);
    void EraseCell(int32_t column, int32_t row);
    void EraseCells(const cellrect_vn& cells);
    bool IsSelected(int32_t column, int32_t row) const { return selection.Contains(column, row); }

    // ---- Selection ----
    void SetSelection(const cellrect_vn& cells);
    void ClearSelection() { SetSelection(cellrect_vn{}); }
    void SelectRows(int32_t first, int32_t end);
    void SelectRowsBetween(int32_t a, int32_t b);
    int64_t NumSelected() const;
    void InvertSelection();

    // ---- Scrolling ----
    void DoScrollEvent(int32_t event, int32_t position = 0);
    void ScrollTo(int32_t column, int32_t row);
    void ScrollBy(int32_t columns, int32_t rows);
    coord MaxFirstCell() const;
    bool ShowCell(int32_t column, int32_t row) { return ShowCells({column, row, column + 1, row + 1}); }
    bool ShowCells(const cellrect_vn& target);

    // ---- Mouse ----
    // True when the grid took the click; `refused` tells the dialog to drop it.
    bool MouseDown(int32_t x, int32_t y, bool extend, int32_t item, bool* refused);

    uint16_t type = VISARRAY_TYPE;
    std::vector<std::string> titles;
    coord numcells{0, 0};
    cellrect_vn visible{0, 0, 0, 0};
    cellrect_vn selection;
    rect cellarea{0, 0, 0, 0}, itemarea{0, 0, 0, 0}, titlestrip{0, 0, 0, 0};
    int32_t rowheight = 0;
    std::vector<int32_t> cellwidths, offsets;
    bool uniformwidths = true;
    int32_t drawmode = -1, editmode = -1;
    coord inset{0, 0};
    int32_t leftmargin = 0;
    bool selectable = false, dragselects = false;
    bool hbar = false, vbar = false;
    coord editcell{-1, -1};
    void* dlog = nullptr;
    GetCellStr_vn GetCellStr = nullptr;
    EndCellEditFunc_vn endedit = nullptr;
    void* userdata = nullptr;
    VisArrayScreen_vn* screen = nullptr;  // not owned

  private:
    VisArrayScreen_vn& Screen() const;
    void SetFirstCell(int32_t column, int32_t row);
    void ComputeVisible();
    void SetScrollBars();
    void InvertDifference(const cellrect_vn& from, const cellrect_vn& to);
    int32_t ColumnAtOffset(int32_t offset) const;
    void DragSelect(coord anchor, coord current, bool margin);
    // The visible part of the cells.
    cellrect_vn VisiblePart(const cellrect_vn& cells) const;
};
