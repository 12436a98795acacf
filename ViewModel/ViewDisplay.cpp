// Display commands of a view. Fonts are counted references: each node or view that takes
// a new font holds its own copy, and the chosen one is freed at the end.

#include "ViewModel/ViewDisplay.h"

#include <cmath>

#include "Basic/Error.h"
#include "Basic/EnvironRecord.h"
#include "Basic/SpecialVals.h"
#include "Face/CommandNumbers.h"
#include "Face/Fonts.h"
#include "Face/Messages.h"
#include "NetModel/Holds.h"
#include "Face/Questions.h"
#include "ViewModel/GridAndHits.h"
#include "ViewModel/Layout.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/ViewFaceRefs.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewScrolls.h"
#include "ViewModel/ViewUndo.h"

namespace {

// Carries out the display commands of a view. Forms, fonts and state counts go to the selected
// nodes when there are any, and otherwise to the view's own defaults; labels and link strengths
// concern the whole view. Spreading and layout take the selection or, without one, all nodes.
// Commands that need a value ask for it first and change nothing when the user cancels. After a
// change the nodes or the view are told, so that shapes and links can follow.
constexpr int32_t FONT_CHANGE = 0x4000;
constexpr int32_t LABEL_CHANGE = 1;
constexpr int32_t ENTRIES_CHANGE = 4;

// The percentages of Spread Out / Compact: factors h and v, false on cancel.
bool askspreading(double* h, double* v) {
    // The horizontal answer becomes the default of the vertical question, so entering 150 proposes
    // 150 again for an even spread. The factors are written only after both answers, so a cancel
    // at either question leaves the caller's values alone.
    double across = 100;
    if (!AskNumber_fc(&across, nullptr, 0, 1000, false, "Horizontal spreading %%  (less than 100 compacts)"))
        return false;
    double down = across;
    if (!AskNumber_fc(&down, nullptr, 0, 1000, false, "Vertical spreading %% (less than 100 compacts)")) return false;
    *h = across * 0.01;
    *v = down * 0.01;
    return true;
}

// A selection that would grow past the drawing's top-left corner moves right and down first.
void makeroom(vnet* view, double h, double v) {
    const rect box = VNodesBounds_vn(&view->selectnodes, true);
    // Half the growth is reckoned to each side. With a box from 10 to 110, h = 2 and a drawing
    // starting at 0, dx is 50, the left edge would land at -40, and overx is 40. A factor below 1
    // makes dx negative and so asks for no room on its own.
    const int32_t dx = truncint_vn(std::floor((box.right - box.left) * (h - 1) * 0.5));
    const int32_t dy = truncint_vn(std::floor((box.bottom - box.top) * (v - 1) * 0.5));
    const int32_t overx = std::max(0, view->drawingbnds.left - (box.left - dx));
    const int32_t overy = std::max(0, view->drawingbnds.top - (box.top - dy));
    if (overx > 0 || overy > 0) MoveVNodesUndoable_vn(&view->selectnodes, overx, overy);
    // The bounds are taken again because the move above may have shifted the nodes since box was
    // measured.
    const rect moved = VNodesBounds_vn(&view->selectnodes, true);
    KeepViewPointVisible_vn(view, (moved.left + moved.right) / 2, (moved.top + moved.bottom) / 2);
}

// Callers take any result of 0 or more as a form, so -1 is what sends them on to the other kinds
// of command.
int32_t formofcommand(int32_t command) {
    switch (command) {
        case cmd::DisplayDefault: return DEFAULT_NODEDISP;
        case cmd::DisplayLabeledBox: return LABELBOX_NODEDISP;
        case cmd::DisplayHidden: return ABSENT_NODEDISP;
        case cmd::DisplayCircle: return SHAPE_NODEDISP;
        case cmd::DisplayBeliefBars: return BELIEFBARS_NODEDISP;
        case cmd::DisplayBeliefLineGraph: return BELIEFLINE_NODEDISP;
        case cmd::DisplayBeliefMeter: return BELIEFMETER_NODEDISP;
        default: return -1;
    }
}

// The results 0 to 3 are stored as they are in the view's nodelabeling and compared with it for
// the check mark.
int32_t labelingofcommand(int32_t command) {
    switch (command) {
        case cmd::LabelName: return 0;
        case cmd::LabelTitle: return 1;
        case cmd::LabelNameTitle: return 2;
        case cmd::LabelTitleName: return 3;
        default: return -1;
    }
}

void setform(vnet* view, int32_t form) {
    if (!view->selectnodes.empty()) {
        for (int32_t i = 0; i < view->selectnodes.count; ++i)
            view->selectnodes.items[i]->SetDispForm(form);
        return;
    }
    // The view's default form has no further default to fall back on, so choosing the default form
    // with nothing selected sets the labeled box.
    view->SetDefDispForm(form == DEFAULT_NODEDISP ? LABELBOX_NODEDISP : form);
    view->NoteChangeAll(true, 0, 0);
}

void askmostprobable(vnet* view) {
    const bool selected = !view->selectnodes.empty();
    // With several nodes selected, the first one supplies the number offered, though the answer
    // goes to all of them.
    const int32_t current = selected ? view->selectnodes.items[0]->MaxNumEntries : view->NodeMaxNumEntries;
    // A count of -1 is offered as an empty field, and an empty answer comes back as UNDEF_DBL, so
    // accepting the field unchanged keeps the -1.
    double answer = current == -1 ? UNDEF_DBL : current;
    if (!AskNumber_fc(&answer, nullptr, 0, 500, true, "Enter the maximum number of states to display")) return;
    const bool empty = answer == UNDEF_DBL;
    const int32_t entries = empty ? 0 : truncint_vn(std::floor(answer));
    if (!selected) {
        // The view needs a real number, so an empty answer gives it 50, while a selected node gets
        // -1 below.
        view->NodeMaxNumEntries = empty ? 50 : entries;
        view->NoteChangeAll(true, 0, ENTRIES_CHANGE);
        return;
    }
    for (int32_t i = 0; i < view->selectnodes.count; ++i) {
        vnode* vnd = view->selectnodes.items[i];
        vnd->MaxNumEntries = empty ? -1 : entries;
        // The node is handed the form it already has; only its entry count is new.
        vnd->SetDispForm(vnd->dispform);
    }
}

void togglestrengths(vnet* view) {
    // The flag is flipped before the links are refitted and redrawn, so both steps work with the
    // new setting.
    view->showstrength = !view->showstrength;
    view->NoteChangeAll(false, 0, 0);
    RefitVNodesLinks_vn(&view->nodes, true);
    view->Redraw();
}

// The font a font command starts from.
const font* startingfont(const vnet* view, bool linkfont) {
    // A selection takes precedence over linkfont: the first selected node's font is used, or the
    // view's node font when that node has none of its own.
    if (!view->selectnodes.empty()) {
        const vnode* first = view->selectnodes.items[0];
        return first->font ? first->font : view->nodefont;
    }
    return linkfont ? view->linkfont : view->nodefont;
}

// The spec comes in holding the starting font and is changed in place. False means that the user
// cancelled or that the given size was not positive, and the caller then makes no font.
bool choosefontspec(fontspec_fc* spec, int32_t how, int32_t size, bool linkfont) {
    switch (how) {
        case FONT_BY_DIALOG:
            return ChooseFont_fc(spec);
        case FONT_BY_ASKED_SIZE: {
            double points = spec->size;
            if (!AskNumber_fc(&points, nullptr, 1, 100, false, "Enter the %s font size in points",
                              linkfont ? "link" : "node"))
                return false;
            spec->size = truncint_vn(points);
            return true;
        }
        default:
            if (size <= 0) return false;
            spec->size = size;
            return true;
    }
}

}  // namespace

void SpreadCommand_vn(vnet* view) {
    double h = 1, v = 1;
    // Two answers of 100 give factors of exactly 1 and end the command before any node is moved.
    if (!askspreading(&h, &v) || (h == 1 && v == 1)) return;
    const bool selected = !view->selectnodes.empty();
    // Room is made only for a selection, and before the spreading, since it may shift the nodes
    // that are then spread.
    if (selected) makeroom(view, h, v);
    SpreadVNodesUndoable_vn(selected ? &view->selectnodes : &view->nodes, h, v, !selected);
}

// The net is held while Layout's questions wait; the layout takes the view's nodes as they
// stand once they are answered.
void RelayoutCommand_vn(vnet* view) {
    Hold_bn hold(view->rlnet, Holder_bn::Question);
    if (!AskYesNo_fc(false, "This operation will re-arrange the nodes and is not undoable (you may want to save to "
                            "file first).\nContinue?"))
        return;
    GridLayout_vn(view->selectnodes.empty() ? &view->nodes : &view->selectnodes, false, 0);
    // The layout cannot be undone, as the question warns, so the view is told of a change that has
    // no undo step.
    UnrecordedViewChange_vn(view);
    view->Redraw();
}

void ChooseFont_vn(vnet* view, int32_t how, int32_t size, bool linkfont) {
    if (ASSERT_GIVES_UP_SY(env_sy && env_sy->HasUserInteraction == 1)) return;
    fontspec_fc spec;
    InitFontSpec_fc(&spec);
    if (const font* start = startingfont(view, linkfont)) spec = start->spec;
    // The starting font may be one of the permanent ones made by MakeViewFont_vn. Those are shared
    // instead of copied, so the flag is cleared to let each holder have its own copy of the new
    // font.
    spec.permanent = false;
    if (!choosefontspec(&spec, how, size, linkfont)) return;
    font* chosen = NewFont_fc(nullptr, 0, &spec);
    if (view->selectnodes.empty()) {
        // The slot is a reference to the view's pointer, so the release and the assignment below
        // act on the view itself.
        font*& slot = linkfont ? view->linkfont : view->nodefont;
        ReleaseFontRef_vn(slot);
        slot = NewFontRef_vn(chosen);
        view->NoteChangeAll(view->selectlinks.empty(), 0, FONT_CHANGE);
    } else {
        // A choice equal to the view's node font is stored as no font at all, so those nodes go
        // back to following the view's font when it changes later.
        const bool asview = view->nodefont && SameFontSpec_fc(&chosen->spec, &view->nodefont->spec);
        for (int32_t i = 0; i < view->selectnodes.count; ++i) {
            vnode* vnd = view->selectnodes.items[i];
            ReleaseFontRef_vn(vnd->font);
            vnd->font = asview ? nullptr : NewFontRef_vn(chosen);
            ReshapeVNode_vn(vnd, 0, FONT_CHANGE);
        }
    }
    FreeFont_fc(chosen);
    RenewViewStamp_vn(view);
}

// True means that the command was recognised, not that something changed: cancelling the question
// for the number of states still returns true.
bool SetDisplayCommand_vn(vnet* view, int32_t command) {
    if (const int32_t form = formofcommand(command); form >= 0) {
        setform(view, form);
        return true;
    }
    if (const int32_t labeling = labelingofcommand(command); labeling >= 0) {
        view->nodelabeling = labeling;
        view->NoteChangeAll(true, 0, LABEL_CHANGE);
        return true;
    }
    if (command == cmd::OnlyMostProbable) {
        askmostprobable(view);
        return true;
    }
    if (command == cmd::ShowLinkStrengths) {
        togglestrengths(view);
        return true;
    }
    return false;
}

bool DisplayCommandChecked_vn(const vnet* view, int32_t command) {
    if (const int32_t form = formofcommand(command); form >= 0) {
        // With nothing selected, the mark shows the view's default form. With a selection, one
        // node of that form is enough, so several forms can be marked at once.
        if (view->selectnodes.empty()) return view->defdispform == form;
        for (int32_t i = 0; i < view->selectnodes.count; ++i)
            if (view->selectnodes.items[i]->dispform == form) return true;
        return false;
    }
    const int32_t labeling = labelingofcommand(command);
    return labeling >= 0 && view->nodelabeling == labeling;
}
