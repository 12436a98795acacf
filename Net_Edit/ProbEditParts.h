// What the table editor's window modules share: the window record beside the editor
// record (its dialog, fonts, layout and items, and the cell being edited), and the steps
// each module gives the others. The window record is the editor's screen; it lives from
// opening to closing, and its items are made anew at each build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Basic/Coord.h"
#include "ViewModel/ProbEditLayout.h"
#include "ViewModel/ProbEditTable.h"
#include "Win_Face/FaceState.h"

struct bnode;
struct dialogitem_fc;
struct font;
class DialogGrid_vn;

struct ProbEditWindow_vn : ProbEditScreen_vn {
    ProbEdit* ed = nullptr;
    dialog_fc* dlog = nullptr;
    ProbEditLayout_vn layout;
    coord size{0, 0};  // the window's client size the layout was made for
    font* titlefont = nullptr;
    font* parentfont = nullptr;
    font* valuefont = nullptr;
    dialogitem_fc* okay = nullptr;
    dialogitem_fc* apply = nullptr;
    dialogitem_fc* load = nullptr;
    dialogitem_fc* close = nullptr;
    dialogitem_fc* nodepopup = nullptr;
    dialogitem_fc* chancepopup = nullptr;
    dialogitem_fc* left = nullptr;      // the parent grid; none for a node without parents
    dialogitem_fc* right = nullptr;     // the value grid
    dialogitem_fc* celledit = nullptr;  // the cell edit field while a cell is edited
    coord editcell{-1, -1};
    std::string refused;                // the field's text it last refused, its report given
    std::vector<bnode*> popupnodes;     // the Node: popup's entries in order, none for separators

    void GoToRow(int32_t row) override;
    void RedrawCells(const cellrect_vn& cells) override;
};

ProbEditWindow_vn* WindowOfProbEdit_vn(const ProbEdit* ed);
DialogGrid_vn* ValueGridOf_vn(const ProbEditWindow_vn* w);
DialogGrid_vn* ParentGridOf_vn(const ProbEditWindow_vn* w);

// ---- Building and drawing (ProbEditFrame) ----

// The fonts of the editor's kind of table.
void MakeProbEditFonts_vn(ProbEditWindow_vn* w);
// The layout of the editor's natural size.
ProbEditLayout_vn ProbEditNaturalLayout_vn(const ProbEditWindow_vn* w);
// Lays the editor out for its window, makes its grids, buttons and popups, and shows it.
void BuildProbEdit_vn(ProbEditWindow_vn* w);
// Removes every item.
void RemoveProbEditItems_vn(ProbEditWindow_vn* w);
// The table side of loading (kinds 0, 1, 5) and the build; kinds 3 and 4 only rebuild.
// The grids' first cells and the value grid's selection are kept when `keep` says so.
// 0 when done, -12 when a switch was cancelled, -1 when loading failed.
int32_t ReloadProbEdit_vn(ProbEditWindow_vn* w, bnode* node, int32_t kind, bool keep);
void SetProbEditCaption_vn(ProbEditWindow_vn* w);
// The frame within the area: the title band, the row lines and the frame lines, with the
// items drawn between the band and the lines.
void RedrawProbEdit_vn(ProbEditWindow_vn* w, const rect& area);
void DrawProbEditFrame_vn(ProbEditWindow_vn* w);

// ---- Editing a cell (ProbEditCells) ----

bool StartCellEdit_vn(ProbEditWindow_vn* w, int32_t column, int32_t row);
// Ends the edit in progress, storing its text: true when none was in progress or it ended.
bool FinishCellEdit_vn(ProbEditWindow_vn* w);
// Closes the edit field without storing its text.
void DropCellEdit_vn(ProbEditWindow_vn* w);
// Before the editor closes: the edit ends, its text stored, or is dropped when the text is
// refused; a text refused already, its report seen, is dropped with no second report.
void LeaveCellEditToClose_vn(ProbEditWindow_vn* w);
// The focus moves to the item (none: to the window): ends the cell edit first, and when
// that fails selects all of its text and refuses.
bool ProbEditFocus_vn(dialogitem_fc* item, ProbEditWindow_vn* w);
// The popup of a state function table's cell.
void ChooseFuncState_vn(ProbEditWindow_vn* w, int32_t row);

// ---- Menus and popups (ProbEditMenus) ----

// The Node: popup's list of the net's decision, utility and nature nodes.
void FillNodePopupList_vn(ProbEditWindow_vn* w, std::string* list, int32_t* chosen);
// After the Node: popup chose an entry.
void SwitchProbEditNode_vn(ProbEditWindow_vn* w);
// A click in the parent grid at a title (row -1) or a cell.
void ParentGridMenu_vn(ProbEditWindow_vn* w, int32_t column, int32_t row, bool shift);
