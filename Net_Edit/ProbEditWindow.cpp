// The table editor's window from opening to closing: making the record and its window,
// keeping it in its view's dialog list, the change notices of its node, showing a row,
// and closing with the question to apply.

#include "Net_Edit/ProbEditWindow.h"

#include <algorithm>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Types.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/TableLayout.h"
#include "Face/Fonts.h"
#include "Net_Edit/GridScreen.h"
#include "Net_Edit/ProbEditParts.h"
#include "ViewModel/ProbEditTable.h"
#include "ViewModel/ViewDialogs.h"
#include "Platform/Window.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/FaceWindows.h"

namespace {

// Opening makes the editor record, its window record and the dialog, enters the editor in its
// view's list and then loads the table; CloseProbEdit_vn takes all of this down again. The two
// records point at each other through `screen` and `ed`, and the lookups here go from editor to
// window to grid, giving null when a link is absent. Closing frees both records, so a caller must
// not use the editor after a close that returned true.
constexpr int32_t WINDOW_LEFT = 2, WINDOW_TOP = 42;

// Borrowed, not owned: closing clears it when it names the editor being freed.
ProbEdit* currenteditor = nullptr;
void (*closinghook)(const ProbEdit*) = nullptr;

bool userinteraction() { return env_sy && env_sy->HasUserInteraction == 1; }

void freewindow(ProbEditWindow_vn* w) {
    FreeFont_fc(w->titlefont);
    FreeFont_fc(w->parentfont);
    FreeFont_fc(w->valuefont);
    delete w;
}

// A new editor with its window and items, kept in its view's list; none when the window
// could not be made or the table would not load.
ProbEdit* openeditor(bnode* node) {
    if (!node || ASSERT_GIVES_UP_SY(TYPEOF(node) == BNODE_TYPE)) return nullptr;
    if (!userinteraction() || !CheckTableEditable_vn(node)) return nullptr;
    ProbEdit* ed = NewProbEdit_vn(node);
    // Stays true until the first load has succeeded; closing sets it again before the teardown.
    ed->loading = true;
    auto* w = new ProbEditWindow_vn;
    w->ed = ed;
    ed->screen = w;
    MakeProbEditFonts_vn(w);
    int32_t width = 0, height = 0;
    ProbEditOpeningSize_vn(ProbEditNaturalLayout_vn(w), &width, &height);
    const windowmetrics_fc& m = WindowMetrics__fc;
    rect frame{WINDOW_LEFT, WINDOW_TOP, WINDOW_LEFT + width + m.inset.x + m.extra.x,
               WINDOW_TOP + height + m.inset.y + m.extra.y};
    NewDialog_fc(&w->dlog, 0, ed, "Prob Edit", nullptr, false, &frame, false);
    // The editor isn't in the view's list yet and has no dialog, so it is undone by hand here
    // instead of through CloseProbEdit_vn.
    if (!w->dlog) {
        ed->screen = nullptr;
        freewindow(w);
        FreeProbEdit_vn(ed);
        return nullptr;
    }
    ed->dialog = w->dlog;
    // The client size is read back from the real window, which need not match the size asked for.
    const platform::Size client = platform::clientSize(w->dlog->hwnd);
    w->size = {client.width, client.height};
    // Listed before loading, so that a failed load can go through the ordinary close, which takes
    // it off the list again.
    AddViewDialog_vn(DialogViewOf_vn(node), ed);
    if (ReloadProbEdit_vn(w, node, 0, false) != 0) {
        CloseProbEdit_vn(ed, false);
        return nullptr;
    }
    ed->loading = false;
    return ed;
}

}  // namespace

// ---- The window record ----

ProbEditWindow_vn* WindowOfProbEdit_vn(const ProbEdit* ed) {
    return ed ? static_cast<ProbEditWindow_vn*>(ed->screen) : nullptr;
}

DialogGrid_vn* ValueGridOf_vn(const ProbEditWindow_vn* w) { return w ? DialogGridOf_vn(w->right) : nullptr; }

DialogGrid_vn* ParentGridOf_vn(const ProbEditWindow_vn* w) { return w ? DialogGridOf_vn(w->left) : nullptr; }

void ProbEditWindow_vn::GoToRow(int32_t row) { ProbEditGoToRow_vn(row, ed); }

void ProbEditWindow_vn::RedrawCells(const cellrect_vn& cells) {
    DialogGrid_vn* g = ValueGridOf_vn(this);
    if (!g) return;
    const cellrect_vn all{0, 0, g->grid.numcells.x, g->grid.numcells.y};
    // An empty range means the whole grid, not nothing.
    const cellrect_vn target = cells.IsEmpty() ? all : cells;
    g->grid.EraseCells(target);
    g->grid.DrawCells(target);
}

// ---- Opening ----

void OpenProbEdit_vn(bnode* node) { openeditor(node); }

void OpenProbEditAtRow_vn(bnode* node, const int32_t* parentstates) {
    ProbEdit* ed = openeditor(node);
    // Without parent states the editor still opens, but no row is selected.
    if (!ed || !parentstates) return;
    ProbEditGoToRow_vn(ConfigIndex_bn(node->preds, parentstates), ed);
}

bool NetHasProbEdit_vn(const bnet* net) { return NetHasViewDialog_vn(net, PROBEDIT_TYPE); }

ProbEdit* CurrentProbEdit_vn() { return currenteditor; }

void SetCurrentProbEdit_vn(ProbEdit* ed) { currenteditor = ed; }

void SetProbEditClosingHook_vn(void (*hook)(const ProbEdit*)) { closinghook = hook; }

// ---- Showing a row ----

void ProbEditGoToRow_vn(int32_t row, ProbEdit* ed) {
    ProbEditWindow_vn* w = WindowOfProbEdit_vn(ed);
    DialogGrid_vn* values = ValueGridOf_vn(w);
    if (!values || row < 0 || row >= values->grid.numcells.y) return;
    values->grid.SelectRows(row, row + 1);
    // The range is one column wide at the leftmost visible column, so showing the row asks for no
    // sideways move.
    values->grid.ShowCells({values->grid.visible.x0, row, values->grid.visible.x0 + 1, row + 1});
    if (DialogGrid_vn* parents = ParentGridOf_vn(w))
        parents->grid.ScrollTo(parents->grid.visible.x0, values->grid.visible.y0);
}

// ---- Closing and the node's changes ----

bool CloseProbEdit_vn(ProbEdit* ed, bool ask) {
    if (!ed || ASSERT_GIVES_UP_SY(TYPEOF(ed) == PROBEDIT_TYPE)) return true;
    ProbEditWindow_vn* w = WindowOfProbEdit_vn(ed);
    if (ask) {
        // The cell edit ends first, so its text is stored before the question about applying; a
        // refused text keeps the editor open.
        if (w && !ProbEditFocus_vn(nullptr, w)) return false;
        if (!AskApplyProbEdit_vn(ed, "closing")) return false;
    }
    // Needs `ed->node`, so it must come before the record is freed.
    RemoveViewDialog_vn(DialogViewOf_vn(ed->node), ed);
    ed->loading = true;
    if (currenteditor == ed) currenteditor = nullptr;
    // The hook runs while the editor and its window still exist, but after the editor has stopped
    // being the current one.
    if (closinghook) closinghook(ed);
    if (w) {
        w->celledit = nullptr;  // goes with the dialog's items
        // The dialog goes before the window record, whose fonts and item pointers belong to it.
        DisposeDialog_fc(w->dlog);
        ed->screen = nullptr;
        freewindow(w);
    }
    FreeProbEdit_vn(ed);
    return true;
}

bool ProbEditNodeChanging_vn(ProbEdit* ed, int32_t change, bool ask) {
    if (!ed || ASSERT_GIVES_UP_SY(TYPEOF(ed) == PROBEDIT_TYPE)) return true;
    ProbEditWindow_vn* w = WindowOfProbEdit_vn(ed);
    if (ask) {
        static const char* const before[] = {"changing parents", "changing states", "changing continuous / discrete"};
        if (w && !ProbEditFocus_vn(nullptr, w)) return false;
        // The change is clamped to the three texts, so 5 would use the last one.
        return AskApplyProbEdit_vn(ed, before[std::clamp(change, 0, 2)]);
    }
    // Without a window there is nothing to reload, and the change may go on.
    if (!w) return true;
    // Rows of the old parents are never kept: no configurations left, no editor.
    if (change == 0 && NumConfigs_bn(ed->node->preds) <= 0) return CloseProbEdit_vn(ed, false), true;
    // Scroll position and selection are kept only for change 2; after new parents or states the
    // grids start afresh. Any failure to reload closes the editor without asking, and the result
    // is still true because this call can't cancel the change.
    if (ReloadProbEdit_vn(w, ed->node, 5, change == 2) != 0) CloseProbEdit_vn(ed, false);
    return true;
}

// ---- Installation ----

void InstallProbEditWindows_vn() { InstallDialogGrids_vn(); }
