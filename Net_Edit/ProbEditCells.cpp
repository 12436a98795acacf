// Editing one cell of the table editor: the edit field laid over a cell of a probability or
// real-value table, the state popup of a state function table, ending an edit (its text
// stored, or the field kept open with all its text selected), and the focus rules.

#include <algorithm>
#include <string>

#include "Basic/Memory.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "Face/Fonts.h"
#include "Net_Edit/GridScreen.h"
#include "Net_Edit/ProbEditParts.h"
#include "Win_Face/DialogControls.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceMenus.h"
#include "Win_Face/Graphics.h"
#include "Platform/Controls.h"

namespace {

constexpr int32_t UNKNOWN_ENTRY = 1, IMPOSSIBLE_ENTRY = 2, FIRST_STATE_ENTRY = 4;

// The parent grid shows the rows the value grid shows.
void followrows(ProbEditWindow_vn* w) {
    DialogGrid_vn* values = ValueGridOf_vn(w);
    DialogGrid_vn* parents = ParentGridOf_vn(w);
    if (values && parents) parents->grid.ScrollTo(parents->grid.visible.x0, values->grid.visible.y0);
}

// A line of a popup list: a label with a line end would split, and one beginning with a
// backslash would read as a separator.
std::string menuline(const char* label) {
    std::string line = label;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    if (!line.empty() && line[0] == '\\') line.insert(0, "\\");
    return line;
}

bool openfield(ProbEditWindow_vn* w, DialogGrid_vn* g, int32_t column, int32_t row) {
    char text[CELL_TEXT_LEN_vn];
    text[0] = 0;
    g->grid.CellEditText(column, row, text);
    const rect at = g->CellTextRect(column, row);
    const rect cell = g->grid.CellRect(column, row);
    rect field{at.left, at.top - 2, cell.right - 2, at.bottom + 2};
    w->celledit = MakeTextEditItem_fc(w->dlog, text, nullptr, &field, CopyFont_fc(w->valuefont), true);
    if (!w->celledit) return false;
    w->editcell = g->grid.editcell = {column, row};
    SetDefaultItem_fc(false, nullptr, w->dlog);
    // A new text item is its dialog's focus item already, without the keys.
    SetFocusItem_fc(w->celledit, w->dlog);
    platform::setFocus(static_cast<textedit_fc*>(w->celledit->object)->edit);
    SetTextEditSelection_fc(w->celledit, 0, MAX_EDIT_POSITION_fc);
    return true;
}

}  // namespace

bool StartCellEdit_vn(ProbEditWindow_vn* w, int32_t column, int32_t row) {
    DialogGrid_vn* g = ValueGridOf_vn(w);
    if (!g || w->celledit) return false;
    column = std::clamp(column, 0, g->grid.numcells.x - 1);
    row = std::clamp(row, 0, g->grid.numcells.y - 1);
    g->grid.ShowCell(column, row);
    followrows(w);
    if (w->ed->datatype == DETERMIN_DATA) {
        w->editcell = g->grid.editcell = {column, row};
        ChooseFuncState_vn(w, row);
        w->editcell = g->grid.editcell = {-1, -1};
        return true;
    }
    return openfield(w, g, column, row);
}

void DropCellEdit_vn(ProbEditWindow_vn* w) {
    if (!w->celledit) return;
    dialogitem_fc* field = w->celledit;
    const coord cell = w->editcell;
    w->celledit = nullptr;
    w->editcell = {-1, -1};
    w->refused.clear();
    DisposeDialogItem_fc(field, false);
    if (DialogGrid_vn* g = ValueGridOf_vn(w)) {
        g->grid.editcell = {-1, -1};
        g->grid.DrawCell(cell.x, cell.y);
    }
    if (w->okay) SetDefaultItem_fc(true, w->okay, w->dlog);
}

bool FinishCellEdit_vn(ProbEditWindow_vn* w) {
    if (!w->celledit) return true;
    char* text = GetTextEditText_fc(w->celledit);
    const coord cell = w->editcell;
    const std::string typed = text ? text : "";
    freemem_ut(text);
    if (!EndCellEdit_vn(w->ed, cell.x, cell.y, typed.c_str())) {
        w->refused = typed;
        if (w->celledit) SetTextEditSelection_fc(w->celledit, 0, MAX_EDIT_POSITION_fc);
        return false;
    }
    DropCellEdit_vn(w);
    // The rounding trim may have changed the whole row.
    if (DialogGrid_vn* g = ValueGridOf_vn(w)) g->grid.DrawCells({0, cell.y, g->grid.numcells.x, cell.y + 1});
    return true;
}

void LeaveCellEditToClose_vn(ProbEditWindow_vn* w) {
    if (!w->celledit) return;
    char* text = GetTextEditText_fc(w->celledit);
    const bool seen = text && w->refused == text;
    freemem_ut(text);
    if (seen || !ProbEditFocus_vn(nullptr, w)) DropCellEdit_vn(w);
}

bool ProbEditFocus_vn(dialogitem_fc* item, ProbEditWindow_vn* w) {
    if (w->celledit && item != w->celledit && !FinishCellEdit_vn(w)) return false;
    if (item && item->itemtype == TEXTEDIT_DIALOG_ITEM) SetFocusItem_fc(item, w->dlog);
    if (w->okay) SetDefaultItem_fc(item != w->celledit || !item, w->okay, w->dlog);
    return true;
}

void ChooseFuncState_vn(ProbEditWindow_vn* w, int32_t row) {
    ProbEdit* ed = w->ed;
    DialogGrid_vn* g = ValueGridOf_vn(w);
    if (!g || !ed->determin || row < 0 || row >= ProbEditNumRows_vn(ed)) return;
    std::string list = "Unknown\nImpossible\n\\-";
    char label[STATE_LABEL_BUF_bn];
    for (intstate s = 0; s < ed->node->var.numstates; ++s)
        list += "\n" + menuline(ProbEditStateLabel_vn(ed, ed->node, s, label));
    const intstate now = ed->determin[row];
    const int32_t current = now == MISSING_FUNC_STATE_vn ? UNKNOWN_ENTRY
                            : now == IMPOSS_FUNC_STATE_vn ? IMPOSSIBLE_ENTRY
                                                          : FIRST_STATE_ENTRY + now;
    const rect cell = g->grid.CellRect(0, row);
    SetDrawWindow_fc(w->dlog);
    bool chosen = false;
    const int32_t entry = PopUpMenuSelect_fc(list.c_str(), current, cell.left, cell.top, &chosen);
    if (!chosen || entry == current) return;
    ed->determin[row] = entry == UNKNOWN_ENTRY      ? MISSING_FUNC_STATE_vn
                        : entry == IMPOSSIBLE_ENTRY ? IMPOSS_FUNC_STATE_vn
                                                    : entry - FIRST_STATE_ENTRY;
    ed->changed = true;
    g->grid.DrawCell(0, row);
}
