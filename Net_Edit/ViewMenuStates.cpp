// The menu states of the net window: the view's own rows, the rows that read the net, the
// rows of commands the program does not provide (always disabled), and the Undo and Redo
// texts.

#include "Net_Edit/ViewMenuStates.h"

#include <cstdio>

#include "Basic/Memory.h"
#include "Bn/edit/Undo.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/Clipboard.h"
#include "Face/CommandNames.h"
#include "Face/CommandNumbers.h"
#include "Net_Edit/EditModes.h"
#include "Net_Edit/NetWindow.h"
#include "Net_Edit/ViewCommandTable.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/ViewCommands.h"
#include "ViewModel/ViewDisplay.h"
#include "ViewModel/ViewFind.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewReports.h"
#include "ViewModel/ViewUndo.h"

namespace {

// Works out, for one command number at a time, whether its row in the net window's menus is
// enabled, whether it is checked and, for Undo and Redo, what it says. A query enters at
// ViewMenuState_vn, which settles Undo and Redo itself, then tries the rules that read the net and
// last the rules that read just the view. Each rule function answers 1, 0 or -1, where -1 means
// the command is not its own and the next rule is tried. The answers are computed afresh from the
// view, its net, the clipboard and the option globals on every query; nothing is cached or changed
// here. The constant below marks that neither the view nor the net has a step to take.
constexpr int32_t NO_UNDO_CODE = -3;

// ---- What the rules read ----

bool sel(const vnet* view) { return view->selectnodes.count > 0; }
// Selected links alone are enough here, where sel wants at least one selected node.
bool selany(const vnet* view) { return sel(view) || view->selectlinks.count > 0; }
bool nodes(const vnet* view) { return view->nodes.count > 0; }
bool netnodes(const bnet* net) { return net && net->nodes.count > 0; }
bool findings(const bnet* net) { return net && NetHasFindings_bn(net); }
// Gives 0 without a net, which is also below the first step, so a rule that tests for a low step
// needs its own test that a net exists, as Compile has.
int32_t juncstep(const bnet* net) { return net ? net->JuncStep : 0; }

// A function table pointer may hold the marker NADDR instead of null; both count as no table.
bool realtable(const void* table) { return table && table != NADDR; }

// Whether some selected node has a probability table or a function table.
bool selectedhastable(const vnet* view) {
    for (int32_t i = 0; i < view->selectnodes.count; ++i) {
        // A drawn node may have no node of the net behind it; such nodes are passed over, since
        // the relation is read through this pointer.
        const bnode* node = view->selectnodes.items[i]->real;
        if (!node) continue;
        const rel& relation = node->rel;
        if (relation.probs.table || realtable(relation.functable) || realtable(relation.realfunctable)) return true;
    }
    return false;
}

// With check at -1 the caller's checked value is left as it was, so a caller that reads it must
// have given it a value beforehand. A check of 0 is written and takes the mark off.
void set(int32_t* enabled, int32_t* checked, bool on, int check = -1) {
    *enabled = on ? 1 : 0;
    if (check >= 0) *checked = check;
}

// ---- The rows that read the net ----

// Enabled rule of a net row; -1 when the command is none of them. Without a net (none)
// a row's rule gives false.
int32_t netenabled(int32_t c, const vnet* view, const bnet* net) {
    // Rules that are bool come out as 1 or 0, so -1 from the end of the function stays distinct
    // and means "not a net row".
    switch (c) {
        case cmd::SelectInGroup:
        case cmd::AddNatureNode:
        case cmd::AddDecisionNode:
        case cmd::AddUtilityNode:
        case cmd::AddConstantNode:
        case cmd::AddLink:
        case cmd::AddCaseFileNodes:
        case cmd::EquationToTable:
        case cmd::DecomposeEquations:
        case cmd::MostProbableExpl:
        case cmd::AutomaticUpdating:
        case cmd::ReportNetwork:
        case cmd::ReportEquations:
        case cmd::ReportGroups:
        case cmd::ReportFindings:
        // These rows give 1 without looking at the net, even one with no nodes. The callers deal
        // with a missing net, so the result must not be used as the enabled state on its own.
        case cmd::ReportBeliefs: return 1;
        case cmd::AddToGroup:
        case cmd::RemoveFromGroup:
        case cmd::AbsorbNodes:
        case cmd::ViewEditRelation:
        case cmd::UniformProbabilities:
        case cmd::Randomize:
        case cmd::Simulate: return sel(view);
        case cmd::DisconnectLinks:
        case cmd::DelayLinks:
        case cmd::ReverseLinks:
        case cmd::ListOfSelected: return selany(view);
        case cmd::AddNoForgetLinks:
        case cmd::OptimizeDecisions:
        case cmd::Fade:
        case cmd::Soften:
        case cmd::Harden:
        case cmd::IncorporateCaseFile:
        case cmd::CompileOptimized:
        case cmd::ExpandTime:
        case cmd::TestUsingCases:
        case cmd::ProcessCases:
        case cmd::SensitivityToFindings:
        case cmd::SimulateCases:
        case cmd::CheckImpossibleConditions: return netnodes(net);
        case cmd::RemoveRelation:
        case cmd::ReportRelationCpt: return selectedhastable(view);
        case cmd::IncorporateCase: return findings(net);
        case cmd::RemoveFindings: return HasFindingsToRemove_vn(view);
        // Update and Compile exclude each other. At step 0 a net with nodes offers Compile and not
        // Update; at step 3 it offers Update and not Compile; at step 5 neither, while the two
        // junction tree reports below stay enabled from step 1 upward.
        case cmd::Update: return juncstep(net) >= 1 && juncstep(net) <= 4;
        case cmd::Compile: return netnodes(net) && juncstep(net) < 1;
        case cmd::ReportEliminationOrder:
        case cmd::ReportJunctionTree: return juncstep(net) >= 1;
        default: break;
    }
    if (cmd::InGroup(c, cmd::Group::ReportOption)) return 1;
    return -1;
}

// Check mark of a net row; -1 leaves it alone.
int32_t netchecked(int32_t c, const bnet* net) {
    // Reads the net without a null test; NetMenuState_vn calls this only once it has a net.
    if (c == cmd::MostProbableExpl) return net->mpemode;
    if (c == cmd::AutomaticUpdating) return net->autoupdate;
    if (cmd::InGroup(c, cmd::Group::ReportOption)) return ReportOptionChecked_vn(c);
    return -1;
}

// ---- The view's own rows ----

// Enabled rule of a row of the view (true or false), or -1 when the command is none.
int32_t viewenabled(int32_t c, const vnet* view) {
    // Asked first, so that no case or group test below can enable a command the program does not
    // provide.
    if (UnprovidedViewCommand_vn(c)) return 0;
    switch (c) {
        case cmd::Close:
        case cmd::Save:
        case cmd::SaveAs:
        case cmd::GetCase:
        case cmd::GetNextCase:
        case cmd::SaveCase:
        case cmd::SaveCaseAs:
        case cmd::PrinterSetup:
        case cmd::Print:
        case cmd::Copy:
        case cmd::Find:
        case cmd::GoBack:
        case cmd::AutoGrid:
        case cmd::GridSpacing:
        case cmd::AlignByCenters:
        case cmd::AlignByLeftTopEdges:
        case cmd::AlignByRightBottomEdges:
        case cmd::SpaceByGaps:
        case cmd::SpaceByCenters:
        case cmd::SpaceByLeftTopEdges:
        case cmd::SpaceUsingGrid:
        case cmd::DrawingSize:
        case cmd::ShowPageBreaks:
        case cmd::HideLinks:
        case cmd::RegularDag:
        case cmd::MarkovNet:
        case cmd::Triangulated:
        case cmd::Font:
        case cmd::LinkFont:
        case cmd::OnlyMostProbable:
        case cmd::DescriptionOfNet:
        case cmd::ZoomOut:
        case cmd::ZoomIn:
        case cmd::ZoomNormal:
        case cmd::ZoomToFit:
        case cmd::ZoomTo:
        case cmd::ZoomBack:
        case cmd::AddToSelection:
        case cmd::OnlySearchSelected:
        case cmd::OnlySearchClipboardLinks: return 1;
        case cmd::Cut:
        case cmd::Duplicate:
        case cmd::SelectAncestors:
        case cmd::SelectDescendents:
        case cmd::SelectEffectedBy:
        case cmd::SelectEnteringLinks:
        case cmd::SelectExitingLinks:
        case cmd::SelectInterconnectingLinks:
        case cmd::AlignRow:
        case cmd::AlignColumn:
        case cmd::SpaceHorizontally:
        case cmd::SpaceVertically:
        case cmd::CopyBeliefLinks:
        case cmd::SelectActivePaths: return sel(view);
        case cmd::Delete:
        case cmd::SelectParents:
        case cmd::SelectChildren: return selany(view);
        case cmd::SelectAll:
        case cmd::InvertSelection:
        case cmd::SelectMatching:
        case cmd::SelectIncompleteCpts:
        case cmd::SelectWithEquations:
        case cmd::SelectWithFindings:
        case cmd::SelectLikelihoodFindings:
        case cmd::SelectAllLinks:
        case cmd::SelectDisconnectedLinks:
        case cmd::SelectIneffectualLinks:
        case cmd::SnapToGrid:
        case cmd::SpreadOutCompact:
        case cmd::Layout:
        case cmd::Arrange: return nodes(view);
        case cmd::SelectCycleContaining: return view->selectlinks.count > 0;
        // Paste depends on the clipboard net, while selecting listed nodes depends on text in the
        // clipboard; one can be enabled without the other.
        case cmd::Paste: return !ClipboardNetEmpty_vn();
        case cmd::SelectListedInClipboard: return ClipboardHasText_fc();
        case cmd::FindNext:
        // Only the pointer is tested: both rows stay disabled until a search string exists.
        case cmd::FindAll: return FindString_pz != nullptr;
        case cmd::StopAdding: return view->editmode != 0;
        case cmd::GraphRelation: return selectedhastable(view);
        // Provided by no one, or only reachable by number: kept disabled.
        case cmd::FillInMissing:
        case cmd::Normalize:
        case cmd::CheckProbabilities:
        case cmd::DecomposeRelation:
        case cmd::DeleteBarrenNodes:
        case cmd::SelectBarrenNodes:
        case cmd::ShowLinkStrengths:
        case cmd::SelectMarkovBoundary:
        case cmd::SelectMConnected:
        case cmd::SelectDownstream:
        case cmd::SelectLonelyLinks:
        case cmd::AddDescription:
        case cmd::GetInfo: return 0;
        default: break;
    }
    // The group test comes after the switch, so a command listed there keeps its own answer even
    // if it belongs to one of these groups.
    if (cmd::InGroup(c, cmd::Group::DisplayForm) || cmd::InGroup(c, cmd::Group::NodeLabel)) return 1;
    return -1;
}

// Check mark of a row of the view; -1 leaves it alone.
int32_t viewchecked(int32_t c, const vnet* view) {
    switch (c) {
        case cmd::AutoGrid: return view->usegrid;
        case cmd::ShowPageBreaks: return view->showpagebreaks;
        case cmd::HideLinks: return view->hidelinks;
        case cmd::AddToSelection: return SelectOptions_vn.addtoselection;
        case cmd::OnlySearchSelected: return SelectOptions_vn.onlyselected;
        default: break;
    }
    switch (cmd::GroupOf(c)) {
        case cmd::Group::AlignSetting:
        case cmd::Group::SpaceSetting: return LayoutSettingChecked_vn(c);
        case cmd::Group::DisplayForm:
        // OnlyMostProbable gets -1 so that its mark is left alone, though the row itself is
        // enabled above.
        case cmd::Group::NodeLabel: return c == cmd::OnlyMostProbable ? -1 : DisplayCommandChecked_vn(view, c);
        default: return -1;
    }
}

// ---- Undo and Redo ----

int32_t undocode(const vnet* view, bool redo) {
    // View steps such as moves in the drawing and net steps are kept in separate lists; the two
    // heads are compared to find which one the command would take.
    const vnundorec* own = redo ? view->redolist : view->undolist;
    const bnet* net = view->rlnet;
    const undorec* netstep = net ? (redo ? net->redos : net->undos) : nullptr;
    if (!own && !netstep) return NO_UNDO_CODE;
    // With a step on one side only there is nothing to compare. A view step carries its command
    // number in kind, while a net step's has to be looked up.
    if (!own) return UndoStepCommand_bn(netstep);
    if (!netstep) return own->kind;
    // Undo takes the newer step, Redo the older; on equal stamps the net's.
    const bool viewfirst = redo ? own->tik < netstep->stamp : own->tik > netstep->stamp;
    // Example: a view step at 12 and a net step at 9. For Undo 12 > 9, so the view's step is
    // named; for Redo 12 < 9 fails, so the net's is. The tests are strict, so 9 against 9 names
    // the net's step both ways.
    return viewfirst ? own->kind : UndoStepCommand_bn(netstep);
}

}  // namespace

// Accepts a null view. On false neither output has been written, so the caller can go on to other
// rules.
bool NetMenuState_vn(int32_t command, const vnet* view, int32_t* enabled, int32_t* checked) {
    const bnet* net = view ? view->rlnet : nullptr;
    if (!net) return false;
    const int32_t on = netenabled(command, view, net);
    if (on < 0) return false;
    set(enabled, checked, on == 1, netchecked(command, net));
    return true;
}

// The buffer belongs to the caller and must hold at least MENU_STATE_TEXT_LEN_vn characters; the
// returned pointer is that same buffer.
const char* UndoItemText_vn(const vnet* view, bool redo, char* buffer) {
    const int32_t code = undocode(view, redo);
    char namebuf[COMMAND_NAME_BUF_LEN_fc];
    // A code of zero or below has no name to look up, so the text is then just the verb and its
    // shortcut. The name may lie in the local namebuf, so it has to be copied into the buffer
    // before returning.
    const char* name = code > 0 ? CommandName_fc(code, namebuf) : "";
    // A text that is too long is cut at its end, so the shortcut after the tab is lost before the
    // name.
    std::snprintf(buffer, MENU_STATE_TEXT_LEN_vn, redo ? "&Redo %s\tCtrl+Shift+Z" : "&Undo %s\tCtrl+Z", name);
    return buffer;
}

bool ViewMenuState_vn(vnet* view, int32_t command, int32_t* enabled, int32_t* checked, const char** text,
                      char* buffer) {
    if (!view) return false;
    if (command == cmd::Undo || command == cmd::Redo) {
        const bool redo = command == cmd::Redo;
        *enabled = undocode(view, redo) != NO_UNDO_CODE;
        // The text is made only when the caller passes both pointers; the enabled state is set
        // either way. For every other command the text is left untouched.
        if (text && buffer) *text = UndoItemText_vn(view, redo, buffer);
        return true;
    }
    // False here means either that the view has no net or that the command is not a net row; the
    // next test tells the two apart.
    if (NetMenuState_vn(command, view, enabled, checked)) return true;
    // Only whether the result is -1 matters here. A row such as AddLink would give 1 even without
    // a net, so the result is dropped and the row is disabled.
    if (netenabled(command, view, view->rlnet) >= 0) {
        *enabled = 0;  // a net row of a view without a net
        return true;
    }
    const int32_t on = viewenabled(command, view);
    // No rule knows the command: the outputs stay as they were and the caller has to decide.
    if (on < 0) return false;
    set(enabled, checked, on == 1, viewchecked(command, view));
    return true;
}
