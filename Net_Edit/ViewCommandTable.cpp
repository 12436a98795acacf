// The command rows of the net window, menu by menu. Node lists made here are freed by
// their guards, also when a report thrown by the model ends the command.

#include "Net_Edit/ViewCommandTable.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Bn/io/CaseCommands.h"
#include "NetModel/Net.h"
#include "NetModel/NodeList.h"
#include "Face/CommandNumbers.h"
#include "Face/Messages.h"
#include "Net_Edit/NetEditReports.h"
#include "Net_Edit/NetPictures.h"
#include "Net_Edit/NetWindow.h"
#include "Net_Edit/NodeDialogs.h"
#include "ViewModel/CompileView.h"
#include "ViewModel/NetFileCommands.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/ViewCommands.h"
#include "ViewModel/ViewDisplay.h"
#include "ViewModel/ViewFind.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewReports.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceWindows.h"

selectoptions_vn SelectOptions_vn;

namespace {

void (*netopenedhook)(bnet*) = nullptr;

// The selected nodes, or all of the view's when none is selected, for the scope.
struct selectedorall {
    bndlist list;
    explicit selectedorall(const vnet* view) { SelectedOrAllNodes_vn(view, &list); }
    ~selectedorall() { list.freearray(); }
    selectedorall(const selectedorall&) = delete;
    selectedorall& operator=(const selectedorall&) = delete;
};

void readcase(vnet* view, bool next) {
    selectedorall nodes(view);
    ReadCaseCommand_bn(view->rlnet, &nodes.list, next);
}

void savecase(vnet* view, bool ask) {
    selectedorall nodes(view);
    SaveCaseCommand_bn(view->rlnet, &nodes.list, ask);
}

// Copy: the nodes into the clipboard net, then their picture (the whole view's when none
// is selected) onto the system clipboard.
void copy(vnet* view) {
    view->CopySelection();
    CopyPicture_vn(view, view->selectnodes.empty() ? nullptr : &view->selectnodes);
}

void cut(vnet* view) {
    copy(view);
    view->DeleteSelection();
}

// The shown node nearest the middle of the window; none when the view has no window.
vnode* nodeatmiddle(const vnet* view) {
    if (!view->Window) return nullptr;
    const rect& shown = view->Window->visible;
    const double x = (shown.left + shown.right) / 2.0, y = (shown.top + shown.bottom) / 2.0;
    vnode* nearest = nullptr;
    double best = 0;
    for (int32_t i = 0; i < view->nodes.count; ++i) {
        vnode* node = view->nodes.items[i];
        if (node->hidden) continue;
        const double dx = node->center.x - x, dy = node->center.y - y;
        const double d = dx * dx + dy * dy;
        if (!nearest || d < best) nearest = node, best = d;
    }
    return nearest;
}

// Compiling may spread the drawing to make room for belief bars; the window then follows
// the node it showed in its middle, where it would have been left on empty paper.
void compile(vnet* view, bool optimize) {
    vnode* kept = nodeatmiddle(view);
    const coord was = kept ? kept->center : coord{};
    rept* fault = CompileNetView_vn(view, optimize);
    (void)fault;  // shown where it was made; the command ends
    if (kept && view->nodes.has_member(kept) && (kept->center.x != was.x || kept->center.y != was.y))
        view->CenterOn(kept->center.x, kept->center.y);
}

// View / Edit... (3110): each selected node's table editor, opened or brought forward.
void edittables(vnet* view) {
    if (view->selectnodes.empty()) {
        showerror_sy(ERROR_SY(neteditreport::NoNodeToEditTable));
        return;
    }
    vnodelist nodes;
    nodes.copy(view->selectnodes);  // opening a window may change the selection
    for (int32_t i = 0; i < nodes.count; ++i)
        OpenTableEditorFor_vn(nodes.items[i]);
    nodes.freearray();
}

// Expand Time (660): the new net's windows are opened by the command; the program keeps it.
void expandtime(vnet* view) {
    bnet* expanded = ExpandTimeCommand_vn(view);
    if (expanded && netopenedhook) netopenedhook(expanded);
}

void togglehidelinks(vnet* view) {
    view->hidelinks = !view->hidelinks;
    view->InvalidateAll();
}

// ---- Menu by menu: true when the command is one of the menu's ----

bool filecommand(vnet* view, int32_t c) {
    switch (c) {
        case cmd::Close: view->CloseWindow(false, true); return true;
        case cmd::Save: SaveNetFile_vn(view->rlnet, nullptr, false); return true;
        case cmd::SaveAs: SaveNetFile_vn(view->rlnet, nullptr, true); return true;
        case cmd::GetCase: readcase(view, false); return true;
        case cmd::GetNextCase: readcase(view, true); return true;
        case cmd::SaveCase: savecase(view, false); return true;
        case cmd::SaveCaseAs: savecase(view, true); return true;
        case cmd::PrinterSetup: view->PageSetup(); return true;
        case cmd::Print: view->Print(true); return true;
        default: return false;
    }
}

bool editcommand(vnet* view, int32_t c) {
    switch (c) {
        case cmd::Undo: view->Undo(); return true;
        case cmd::Redo: view->Redo(); return true;
        case cmd::Cut: cut(view); return true;
        case cmd::Copy: copy(view); return true;
        case cmd::Paste: view->PasteSelection(); return true;
        case cmd::Delete: view->DeleteSelection(); return true;
        case cmd::Duplicate: view->DuplicateSelection(); return true;
        case cmd::GoBack: view->GoBack(); return true;
        case cmd::Find: FindCommand_vn(view); return true;
        case cmd::FindNext: FindNext_vn(view); return true;
        case cmd::FindAll: FindAll_vn(view, false, false); return true;
        default: return false;
    }
}

bool selectcommand(vnet* view, int32_t c) {
    switch (c) {
        case cmd::SelectAll: view->SelectAll(); return true;
        case cmd::InvertSelection: view->InvertSelection(); return true;
        case cmd::SelectInGroup: SelectGroupNodes_vn(view); return true;
        case cmd::SelectListedInClipboard: SelectNodesNamedInClipboard_vn(view); return true;
        case cmd::SelectMatching:
            SelectMatching_vn(view, SelectOptions_vn.addtoselection, SelectOptions_vn.onlyselected);
            return true;
        case cmd::AddToSelection: SelectOptions_vn.addtoselection = !SelectOptions_vn.addtoselection; return true;
        case cmd::OnlySearchSelected: SelectOptions_vn.onlyselected = !SelectOptions_vn.onlyselected; return true;
        case cmd::OnlySearchClipboardLinks:
            SelectOptions_vn.onlyclipboardlinks = !SelectOptions_vn.onlyclipboardlinks;
            return true;
        case cmd::SelectBarrenNodes: SelectBarrenNodes_vn(view); return true;
        default: break;
    }
    const bool criteria = cmd::InGroup(c, cmd::Group::SelectCriterion);
    if (criteria) SelectByCriteria_vn(view, c, SelectOptions_vn.onlyselected);
    return criteria;
}

bool layoutcommand(vnet* view, int32_t c) {
    const alignsettings_vn& a = AlignSettings_vn;
    switch (c) {
        case cmd::AutoGrid: view->usegrid = !view->usegrid; return true;
        case cmd::SnapToGrid: view->SnapNodesToGrid(); return true;
        case cmd::GridSpacing: view->AskGridSpacing(); return true;
        case cmd::AlignRow: view->AlignAndSpace(true, a.alignkind, 0, false); return true;
        case cmd::AlignColumn: view->AlignAndSpace(false, a.alignkind, 0, false); return true;
        case cmd::SpaceHorizontally: view->AlignAndSpace(true, 0, a.spacekind, a.spaceusinggrid); return true;
        case cmd::SpaceVertically: view->AlignAndSpace(false, 0, a.spacekind, a.spaceusinggrid); return true;
        case cmd::SpreadOutCompact: SpreadCommand_vn(view); return true;
        case cmd::Layout: RelayoutCommand_vn(view); return true;
        case cmd::DrawingSize: view->SetPages(); return true;
        case cmd::ShowPageBreaks: view->ShowPageBreaks(!view->showpagebreaks); return true;
        default: return LayoutSettingCommand_vn(c);
    }
}

bool netcommand(vnet* view, int32_t c) {
    switch (c) {
        case cmd::Compile: compile(view, false); return true;
        case cmd::CompileOptimized: compile(view, true); return true;
        case cmd::ExpandTime: expandtime(view); return true;
        case cmd::DecomposeRelation: DecomposeOverLinks_vn(view); return true;
        case cmd::DeleteBarrenNodes: DeleteBarrenNodes_vn(view); return true;
        case cmd::ViewEditRelation: edittables(view); return true;
        case cmd::FillInMissing:
        case cmd::Normalize:
        case cmd::CheckProbabilities: NotYetAvailable_fc(); return true;
        default: break;
    }
    if (cmd::InGroup(c, cmd::Group::ReportOption)) return ReportOptionCommand_vn(env_sy, c);
    if (cmd::InGroup(c, cmd::Group::Report)) return ReportCommand_vn(view, c);
    return NetworkCommand_vn(view, c) || RelationCommand_vn(view, c);
}

bool stylecommand(vnet* view, int32_t c) {
    switch (c) {
        case cmd::HideLinks: togglehidelinks(view); return true;
        case cmd::RegularDag:
        case cmd::MarkovNet:
        case cmd::Triangulated: GraphViewCommand_vn(view, c); return true;
        case cmd::Font: ChooseFont_vn(view, FONT_BY_DIALOG, 0, false); return true;
        case cmd::LinkFont: ChooseFont_vn(view, FONT_BY_DIALOG, 0, true); return true;
        case cmd::DescriptionOfNet: view->ShowDescription(); return true;
        case cmd::ZoomOut: view->ZoomOut(); return true;
        case cmd::ZoomIn: view->ZoomIn(); return true;
        case cmd::ZoomNormal: view->ZoomNormal(); return true;
        case cmd::ZoomToFit: view->ZoomToFit(); return true;
        case cmd::ZoomTo: view->ZoomPercent(); return true;
        case cmd::ZoomBack: view->ZoomBack(); return true;
        default: return SetDisplayCommand_vn(view, c);
    }
}

// Commands the program does not provide, and two the menu offers that no operation
// carries yet: they say so and set the user-abort state.
bool missingcommand(int32_t c) {
    if (c != cmd::Arrange && c != cmd::GraphRelation && !UnprovidedViewCommand_vn(c)) return false;
    NotYetAvailable_fc();
    return true;
}

}  // namespace

bool UnprovidedViewCommand_vn(int32_t c) {
    switch (c) {
        case cmd::SelectUtilityNodes:
        case cmd::SelectDecisionNodes:
        case cmd::SelectQueryNodes:
        case cmd::RandomizeNet:
        case cmd::AddRandomFindings:
        case cmd::SelectWeakLinks:
        case cmd::Test1:
        case cmd::Test2:
        case cmd::Test3:
        case cmd::Test4: return true;
        default: return false;
    }
}

bool RunViewCommand_vn(vnet* view, event_fc* ev) {
    const int32_t c = ev->kind;
    return filecommand(view, c) || editcommand(view, c) || selectcommand(view, c) || layoutcommand(view, c) ||
           netcommand(view, c) || stylecommand(view, c) || missingcommand(c);
}

void SetNetOpenedHook_vn(void (*hook)(bnet*)) { netopenedhook = hook; }
