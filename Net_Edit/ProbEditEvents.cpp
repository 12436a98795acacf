// The table editor's events: repaint, activation, resize, close, scrolling both grids,
// the mouse on its items, the keys of cell editing, the commands of the Edit and Relation
// menus by the selected cells, and their menu states.

#include <algorithm>

#include "Basic/Error.h"
#include "Basic/Types.h"
#include "NetModel/Holds.h"
#include "NetModel/Node.h"
#include "Face/CommandNumbers.h"
#include "Face/FaceServices.h"
#include "Face/Messages.h"
#include "Net_Edit/GridScreen.h"
#include "Net_Edit/NetWindow.h"
#include "Net_Edit/ProbEditParts.h"
#include "Net_Edit/ProbEditWindow.h"
#include "ViewModel/ProbEditCommands.h"
#include "ViewModel/ViewDialogs.h"
#include "Platform/Controls.h"
#include "Platform/Message.h"
#include "Platform/Window.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Help.h"
#include "Win_Face/Popups.h"

namespace {

constexpr int32_t HELP_CONTEXT = 120;
// Face keys.
enum : int32_t { ENTER_KEY = 3, LEFT_KEY = 8, RIGHT_KEY = 9, UP_KEY = 10, DOWN_KEY = 11 };
constexpr int32_t CLOSE_CANCELLED = 2;

void syncrows(ProbEditWindow_vn* w) {
    DialogGrid_vn* values = ValueGridOf_vn(w);
    DialogGrid_vn* parents = ParentGridOf_vn(w);
    if (values && parents) parents->grid.ScrollTo(parents->grid.visible.x0, values->grid.visible.y0);
}

int32_t numselected(const ProbEditWindow_vn* w) {
    const DialogGrid_vn* g = ValueGridOf_vn(w);
    return g ? static_cast<int32_t>(std::min<int64_t>(g->grid.NumSelected(), 2)) : 0;
}

// ---- Repaint, size, close ----

void repaint(ProbEditWindow_vn* w) {
    rect bounds;
    grc* context = BeginUpdate_fc(w->dlog, &bounds);
    if (context && !w->ed->loading) RedrawProbEdit_vn(w, bounds);
    EndUpdate_fc(w->dlog, context);
}

void resized(ProbEditWindow_vn* w) {
    const platform::Size client = platform::clientSize(w->dlog->hwnd);
    if (w->ed->loading || (client.width == w->size.x && client.height == w->size.y)) return;
    if (!FinishCellEdit_vn(w)) return;
    w->size = {client.width, client.height};
    ReloadProbEdit_vn(w, w->ed->node, 3, true);
}

// Close goes on when the cell being edited refuses its text: the text that cannot be stored
// is dropped (its report given once), and the question about the changes made before it is
// asked.
int32_t closeasked(ProbEditWindow_vn* w) {
    LeaveCellEditToClose_vn(w);
    return CloseProbEdit_vn(w->ed, true) ? 0 : CLOSE_CANCELLED;
}

// ---- Scrolling ----

void scrollboth(ProbEditWindow_vn* w, const event_fc* ev) {
    if (!FinishCellEdit_vn(w)) return;
    if (DialogGrid_vn* g = ValueGridOf_vn(w)) g->grid.DoScrollEvent(ev->kind, ev->scrollpos);
    if (DialogGrid_vn* g = ParentGridOf_vn(w)) g->grid.DoScrollEvent(ev->kind, ev->scrollpos);
    syncrows(w);
}

void scrollone(ProbEditWindow_vn* w, const event_fc* ev) {
    if (!FinishCellEdit_vn(w)) return;
    platform::WindowId control;
    if (const auto* s = std::get_if<platform::ScrollP>(&ev->msg.params)) control = s->control;
    DialogGrid_vn* parents = ParentGridOf_vn(w);
    DialogGrid_vn* g = parents && parents->BarOf(control) ? parents : ValueGridOf_vn(w);
    if (g) g->grid.DoScrollEvent(ev->kind, ev->scrollpos);
}

// ---- The mouse ----

bool applyclicked(ProbEditWindow_vn* w) {
    if (!ApplyProbEdit_vn(w->ed, w->ed->node, false)) return false;
    w->RedrawCells(cellrect_vn{});
    return true;
}

void switchkind(ProbEditWindow_vn* w) {
    const int32_t chance = PopupChoice_fc(w->chancepopup) == 2 ? CHANCE : DETERMIN;
    if (chance == w->ed->chance) return;
    if (!SetProbEditChance_vn(w->ed, chance)) {
        SetPopupChoice_fc(w->chancepopup, w->ed->chance == CHANCE ? 2 : 1);
        return;
    }
    ReloadProbEdit_vn(w, w->ed->node, 4, false);
}

void loadclicked(ProbEditWindow_vn* w) {
    if (w->ed->changed && !AskYesNo_fc(false, "Discard all changes to dialog box?")) return;
    if (ReloadProbEdit_vn(w, w->ed->node, 5, true) < 0) CloseProbEdit_vn(w->ed, false);
}

void valuegridclicked(ProbEditWindow_vn* w, const event_fc* ev) {
    syncrows(w);
    DialogGrid_vn* g = ValueGridOf_vn(w);
    coord cell;
    if (g && w->ed->datatype == DETERMIN_DATA && !ev->shift &&
        g->grid.CellAtPoint(ev->local.x, ev->local.y, &cell) && cell.y >= 0 && ev->local.y >= g->grid.cellarea.top)
        StartCellEdit_vn(w, cell.x, cell.y);
}

void parentgridclicked(ProbEditWindow_vn* w, const event_fc* ev) {
    syncrows(w);
    DialogGrid_vn* g = ParentGridOf_vn(w);
    coord cell;
    if (!g || !g->grid.CellAtPoint(ev->local.x, ev->local.y, &cell)) return;
    ParentGridMenu_vn(w, cell.x, ev->local.y < g->grid.cellarea.top ? -1 : cell.y, ev->shift);
}

int32_t mousedown(ProbEditWindow_vn* w, const event_fc* ev) {
    void* clicked = DialogClick_fc(w->dlog, ev->local.x, ev->local.y, ev->shift);
    if (!clicked || clicked == NADDR) return 0;
    auto* item = static_cast<dialogitem_fc*>(clicked);
    if (item == w->close) return closeasked(w);
    if (item != w->load && !ProbEditFocus_vn(item, w)) return 0;
    if (item == w->apply) {
        applyclicked(w);
    } else if (item == w->okay) {
        if (ApplyProbEdit_vn(w->ed, w->ed->node, true)) CloseProbEdit_vn(w->ed, false);
    } else if (item == w->chancepopup) {
        switchkind(w);
    } else if (item == w->load) {
        loadclicked(w);
    } else if (item == w->nodepopup) {
        SwitchProbEditNode_vn(w);
    } else if (item == w->right) {
        valuegridclicked(w, ev);
    } else if (item == w->left) {
        parentgridclicked(w, ev);
    }
    return 0;
}

// The right button reaches the grids only: a popup chosen with it would show a choice
// nothing acted on.
void rightdown(ProbEditWindow_vn* w, const event_fc* ev) {
    const dialogitem_fc* item = DialogItemAt_fc(ev->local.x, ev->local.y, w->dlog);
    if (item && item->itemtype == GRID_DIALOG_ITEM) DialogClick_fc(w->dlog, ev->local.x, ev->local.y, ev->shift);
}

void mouseup(ProbEditWindow_vn* w, const event_fc* ev) {
    DialogGrid_vn* g = ValueGridOf_vn(w);
    if (!g || ev->item != w->right || !g->grid.dragselects || g->grid.NumSelected() != 1) return;
    const coord cell{g->grid.selection.x0, g->grid.selection.y0};
    g->grid.ClearSelection();
    StartCellEdit_vn(w, cell.x, cell.y);
}

// ---- Keys ----

// Ends the edit of the cell and edits the one at (column, row) instead.
void moveedit(ProbEditWindow_vn* w, int32_t column, int32_t row) {
    DialogGrid_vn* g = ValueGridOf_vn(w);
    if (!g) return;
    column = std::clamp(column, 0, g->grid.numcells.x - 1);
    row = std::clamp(row, 0, g->grid.numcells.y - 1);
    if (FinishCellEdit_vn(w)) StartCellEdit_vn(w, column, row);
}

bool editkey(ProbEditWindow_vn* w, const event_fc* ev) {
    const coord at = w->editcell;
    if (ev->ch == '\t') {
        const coord next = ValueGridOf_vn(w)->grid.NextCell(at.x, at.y);
        moveedit(w, next.x, next.y);
        return true;
    }
    switch (ev->key) {
    case UP_KEY: moveedit(w, at.x, at.y - 1); return true;
    case DOWN_KEY: moveedit(w, at.x, at.y + 1); return true;
    // The field sends these only from its text's start or end.
    case LEFT_KEY: moveedit(w, at.x - 1, at.y); return true;
    case RIGHT_KEY: moveedit(w, at.x + 1, at.y); return true;
    default: return false;
    }
}

void runcommand(ProbEditWindow_vn* w, int32_t command);

void keydown(ProbEditWindow_vn* w, const event_fc* ev) {
    if (ev->key == ENTER_KEY) {
        // A cell's field leaves the window no default button: Enter there ends the cell's
        // edit, its value entered, and a second Enter is the default button's.
        if (w->celledit && !w->dlog->hasdefault) {
            FinishCellEdit_vn(w);
            return;
        }
        if (!w->dlog->hasdefault || !FinishCellEdit_vn(w)) return;
        if (ApplyProbEdit_vn(w->ed, w->ed->node, true)) CloseProbEdit_vn(w->ed, false);
        return;
    }
    if (w->celledit && editkey(w, ev)) return;
    if (numselected(w) > 1 && ev->ch == '\b') return runcommand(w, cmd::RemoveRelation);
    if (numselected(w) > 1 && ev->ch == 'x') return runcommand(w, cmd::MakeImpossible);
}

// ---- Commands ----

void textitemcommand(dialogitem_fc* item, int32_t command) {
    const auto* te = static_cast<const textedit_fc*>(item->object);
    if (!te) return;
    switch (command) {
    case cmd::Cut: platform::edit::cut(te->edit); break;
    case cmd::Copy: platform::edit::copy(te->edit); break;
    case cmd::Paste: platform::edit::paste(te->edit); break;
    case cmd::Delete: TextEditClearCommand_fc(command, item, nullptr); break;
    default: break;
    }
}

// Commands that throw a cell's edit away rather than end it.
bool dropsedit(int32_t command) {
    return command == cmd::RemoveRelation || command == cmd::EquationToTable ||
           command == cmd::UniformProbabilities || command == cmd::Randomize || command == cmd::MakeImpossible;
}

void runcommand(ProbEditWindow_vn* w, int32_t command) {
    DialogGrid_vn* g = ValueGridOf_vn(w);
    if (!g) return;
    if (dropsedit(command)) {
        DropCellEdit_vn(w);
    } else if (!FinishCellEdit_vn(w)) {
        return;
    }
    cellrect_vn selection = g->grid.selection;
    DoProbEditCommand_vn(command, w->ed, &selection);
    if (!(selection == g->grid.selection)) g->grid.SetSelection(selection);
}

// Cut, Copy, Paste and Delete go by the selected cells: fewer than two to the focused text
// item, more to the table.
void clipboardcommand(ProbEditWindow_vn* w, int32_t command) {
    DialogGrid_vn* g = ValueGridOf_vn(w);
    if (!g) return;
    if (!w->celledit && g->grid.NumSelected() == 0 && (command == cmd::Copy || command == cmd::Paste))
        g->grid.SetSelection({0, 0, g->grid.numcells.x, g->grid.numcells.y});
    if (g->grid.NumSelected() < 2 && w->celledit) return textitemcommand(w->celledit, command);
    runcommand(w, command);
}

void selectall(ProbEditWindow_vn* w) {
    DialogGrid_vn* g = ValueGridOf_vn(w);
    if (g && FinishCellEdit_vn(w)) g->grid.SetSelection({0, 0, g->grid.numcells.x, g->grid.numcells.y});
}

bool iscommandoftable(int32_t kind) { return cmd::InGroup(kind, cmd::Group::TableCommand); }

}  // namespace

int32_t HandleProbEditEvent_vn(ProbEdit* ed, event_fc* ev) {
    if (!ed || !ev || ASSERT_GIVES_UP_SY(TYPEOF(ed) == PROBEDIT_TYPE)) return 0;
    ProbEditWindow_vn* w = WindowOfProbEdit_vn(ed);
    // Messages of the window while it is being made reach no editor yet.
    if (!w || !w->dlog) return 0;
    // A box the event raises (a row that does not sum to 1, Apply's question) is about the
    // node: no client frees it, and so the editor, while the box waits.
    Hold_bn hold(ed->node, Holder_bn::Question);
    switch (ev->kind) {
    case UPDATE_WINDOW_fc: repaint(w); return 0;
    case ACTIVATE_fc:
        // The cell being edited keeps the keys when the window comes back.
        if (w->celledit) platform::setFocus(static_cast<textedit_fc*>(w->celledit->object)->edit);
        SetCurrentProbEdit_vn(ed);
        SetMenuBar_fc(menubar::NetWindow);
        return 0;
    case DEACTIVATE_fc:
        if (CurrentProbEdit_vn() == ed) SetCurrentProbEdit_vn(nullptr);
        SetMenuBar_fc(menubar::NoDocument);
        return 0;
    case RESIZE_fc: resized(w); return 0;
    case CLOSE_WINDOW_fc:
    case cmd::Close: return closeasked(w);
    case MOVE_BEGIN_fc: case MOVE_END_fc: case PAGE_UP_fc: case PAGE_DOWN_fc: case LINE_UP_fc: case LINE_DOWN_fc:
    case SCROLL_V_fc: scrollboth(w, ev); return 0;
    case PAGE_LEFT_fc: case PAGE_RIGHT_fc: case LINE_LEFT_fc: case LINE_RIGHT_fc: case SCROLL_H_fc:
        scrollone(w, ev);
        return 0;
    case MOUSE_DOWN_fc: return mousedown(w, ev);
    case MOUSE_UP_fc: mouseup(w, ev); return 0;
    case RIGHT_DOWN_fc: rightdown(w, ev); return 0;
    case KEY_DOWN_fc: keydown(w, ev); return 0;
    case cmd::Save:
    case cmd::SaveAs:
        if (vnet* view = DialogViewOf_vn(ed->node)) HandleViewEvent_vn(view, ev);
        return 0;
    case cmd::Cut: case cmd::Copy: case cmd::Paste: case cmd::Delete:
        clipboardcommand(w, ev->kind);
        return 0;
    case cmd::ContextHelp: ShowHelp_fc(HELP_CONTEXT); return 0;
    case cmd::SelectAll: selectall(w); return 0;
    default:
        if (iscommandoftable(ev->kind)) runcommand(w, ev->kind);
        return 0;
    }
}

bool ProbEditWindowMenuState_vn(ProbEdit* ed, int32_t command, int32_t* enabled) {
    if (!ed || TYPEOF(ed) != PROBEDIT_TYPE) return false;
    const DialogGrid_vn* g = ValueGridOf_vn(WindowOfProbEdit_vn(ed));
    bool on = false;
    if (!ProbEditMenuState_vn(command, ed, g ? g->grid.selection : cellrect_vn{}, &on)) return false;
    *enabled = on ? 1 : 0;
    return true;
}
