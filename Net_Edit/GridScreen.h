// The grid of text cells on a face-drawn dialog: the object of a grid dialog item, holding
// its grid, its fonts and its scroll-bar controls, and the screen through which the grid
// draws cells and titles, inverts, moves pixels, sets its bars and follows a drag. Fonts
// and bars are the item's own and go with it; everything is drawn into the dialog's
// context, chosen anew before each drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Basic/Coord.h"
#include "ViewModel/VisArray.h"
#include "Platform/Basics.h"
#include "Win_Face/FaceState.h"

struct font;
struct dialogitem_fc;

class DialogGrid_vn : public VisArrayScreen_vn {
  public:
    explicit DialogGrid_vn(dialog_fc* dlog);
    ~DialogGrid_vn() override;
    DialogGrid_vn(const DialogGrid_vn&) = delete;
    DialogGrid_vn& operator=(const DialogGrid_vn&) = delete;

    // The grid's setup; the title height and the scroll bars' thickness are filled in here.
    using Geometry = VisArray::SetupArgs;
    // Takes the fonts over (none keeps the grid's own), makes the bars asked for, sets the
    // grid's geometry and places the bars; false when the grid refused the geometry.
    bool Setup(const Geometry& geometry, font* cellfont, font* titlefont);

    // Which of the grid's bars the control is: 0 none, 1 horizontal, 2 vertical.
    int32_t BarOf(platform::WindowId control) const;

    // ---- The screen ----
    void InvertCell(int32_t column, int32_t row) override;
    void Invalidate(const rect& area) override;
    void MovePixels(const rect& area, int32_t dx, int32_t dy) override;
    void SetScrollBar(bool vertical, int32_t position, int32_t page, int32_t total, bool enabled) override;
    bool MouseStillDown(coord* point) override;
    void RedrawNow() override;
    void DrawCell(int32_t column, int32_t row) override;
    void EraseCell(int32_t column, int32_t row) override;
    void DrawTitles() override;

    // Where a cell's text is drawn: from the cell's left plus the inset, one text line
    // high, centred in the row.
    rect CellTextRect(int32_t column, int32_t row) const;

    VisArray grid;

  private:
    void Select() const;
    dialog_fc* dlog_;
    font* cellfont_ = nullptr;
    font* titlefont_ = nullptr;
    platform::WindowId hbar_, vbar_;
};

// The grid of a grid dialog item; none for any other item.
DialogGrid_vn* DialogGridOf_vn(const dialogitem_fc* item);

// Installs the grid calls of the face's dialog items: from then on grid items are made,
// drawn, clicked and freed as DialogGrid_vn objects.
void InstallDialogGrids_vn();
