// The command rows of the net window, menu by menu. Node lists made here are freed by
// their guards, also when a report thrown by the model ends the command.

#include "Net_Edit/ViewCommandTable.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Bn/io/CaseCommands.h"
#include "Bn/io/NetFiles.h"
#include "Bn/model/Net.h"
#include "Bn/model/NodeList.h"
#include "Face/Messages.h"
#include "Net_Edit/NetPictures.h"
#include "Net_Edit/NetWindow.h"
#include "Net_Edit/NodeDialogs.h"
#include "Net_Edit/model/CompileView.h"
#include "Net_Edit/model/VNBNFace.h"
#include "Net_Edit/model/VNodeMoves.h"
#include "Net_Edit/model/ViewCommands.h"
#include "Net_Edit/model/ViewDisplay.h"
#include "Net_Edit/model/ViewFind.h"
#include "Net_Edit/model/ViewRecords.h"
#include "Net_Edit/model/ViewReports.h"
#include "Win_Face/FaceEvents.h"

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

void compile(vnet* view, bool optimize) {
    rept* fault = CompileNetView_vn(view, optimize);
    (void)fault;  // shown where it was made; the command ends
}

// View / Edit... (3110): each selected node's table editor, opened or brought forward.
void edittables(vnet* view) {
    if (view->selectnodes.empty()) {
        showerror_sy(-2196, "no node selected to edit probabilities");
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
        case CLOSE_CMD_vn: view->CloseWindow(false, true); return true;
        case SAVE_CMD_vn: SaveNetFile_bn(view->rlnet, nullptr, false); return true;
        case SAVE_AS_CMD_vn: SaveNetFile_bn(view->rlnet, nullptr, true); return true;
        case 270: readcase(view, false); return true;
        case 271: readcase(view, true); return true;
        case 272: savecase(view, false); return true;
        case 274: savecase(view, true); return true;
        case PAGE_SETUP_CMD_vn: view->PageSetup(); return true;
        case PRINT_CMD_vn: view->Print(true); return true;
        default: return false;
    }
}

bool editcommand(vnet* view, int32_t c) {
    switch (c) {
        case 300: view->Undo(); return true;
        case 302: view->Redo(); return true;
        case 310: cut(view); return true;
        case 320: copy(view); return true;
        case 330: view->PasteSelection(); return true;
        case 340: view->DeleteSelection(); return true;
        case 350: view->DuplicateSelection(); return true;
        case 360: view->GoBack(); return true;
        case 380: FindCommand_vn(view); return true;
        case 382: FindNext_vn(view); return true;
        case 384: FindAll_vn(view, false, false); return true;
        default: return false;
    }
}

bool selectcommand(vnet* view, int32_t c) {
    switch (c) {
        case 1200: view->SelectAll(); return true;
        case 1205: view->InvertSelection(); return true;
        case 1208: SelectGroupNodes_vn(view); return true;
        case 1210: SelectNodesNamedInClipboard_vn(view); return true;
        case 1215: SelectMatching_vn(view, SelectOptions_vn.addtoselection, SelectOptions_vn.onlyselected); return true;
        case 1245: SelectOptions_vn.addtoselection = !SelectOptions_vn.addtoselection; return true;
        case 1247: SelectOptions_vn.onlyselected = !SelectOptions_vn.onlyselected; return true;
        case 1285: SelectOptions_vn.onlyclipboardlinks = !SelectOptions_vn.onlyclipboardlinks; return true;
        case 1058: SelectBarrenNodes_vn(view); return true;
        default: break;
    }
    const bool criteria = (c >= 1218 && c <= 1275) || (c >= 1030 && c <= 1036);
    if (criteria) SelectByCriteria_vn(view, c, SelectOptions_vn.onlyselected);
    return criteria;
}

bool layoutcommand(vnet* view, int32_t c) {
    const alignsettings_vn& a = AlignSettings_vn;
    switch (c) {
        case 400: view->usegrid = !view->usegrid; return true;
        case 402: view->SnapNodesToGrid(); return true;
        case 404: view->AskGridSpacing(); return true;
        case 420: view->AlignAndSpace(true, a.alignkind, 0, false); return true;
        case 422: view->AlignAndSpace(false, a.alignkind, 0, false); return true;
        case 430: view->AlignAndSpace(true, 0, a.spacekind, a.spaceusinggrid); return true;
        case 432: view->AlignAndSpace(false, 0, a.spacekind, a.spaceusinggrid); return true;
        case 440: SpreadCommand_vn(view); return true;
        case 450: RelayoutCommand_vn(view); return true;
        case PAGES_CMD_vn: view->SetPages(); return true;
        case PAGE_BREAKS_CMD_vn: view->ShowPageBreaks(!view->showpagebreaks); return true;
        default: return LayoutSettingCommand_vn(c);
    }
}

bool netcommand(vnet* view, int32_t c) {
    switch (c) {
        case COMPILE_CMD_vn: compile(view, false); return true;
        case COMPILE_OPTIMIZED_CMD_vn: compile(view, true); return true;
        case 660: expandtime(view); return true;
        case 680: DecomposeOverLinks_vn(view); return true;
        case 685: DeleteBarrenNodes_vn(view); return true;
        case 3110: edittables(view); return true;
        case 3200:
        case 3210:
        case 3220: NotYetAvailable_fc(); return true;
        default: break;
    }
    if (c >= 2200 && c <= 2260) return ReportOptionCommand_vn(env_sy, c);
    if (c >= 2100 && c <= 2180) return ReportCommand_vn(view, c);
    return NetworkCommand_vn(view, c) || RelationCommand_vn(view, c);
}

bool stylecommand(vnet* view, int32_t c) {
    switch (c) {
        case HIDE_LINKS_CMD_vn: togglehidelinks(view); return true;
        case 805:
        case 810:
        case 815: GraphViewCommand_vn(view, c); return true;
        case 50: ChooseFont_vn(view, FONT_BY_DIALOG, 0, false); return true;
        case 52: ChooseFont_vn(view, FONT_BY_DIALOG, 0, true); return true;
        case DESCRIPTION_CMD_vn: view->ShowDescription(); return true;
        case ZOOM_OUT_CMD_vn: view->ZoomOut(); return true;
        case ZOOM_IN_CMD_vn: view->ZoomIn(); return true;
        case ZOOM_NORMAL_CMD_vn: view->ZoomNormal(); return true;
        case ZOOM_FIT_CMD_vn: view->ZoomToFit(); return true;
        case ZOOM_TO_CMD_vn: view->ZoomPercent(); return true;
        case ZOOM_BACK_CMD_vn: view->ZoomBack(); return true;
        default: return SetDisplayCommand_vn(view, c);
    }
}

// Commands the program does not provide, and two the menu offers that no operation
// carries yet: they say so and set the user-abort state.
bool missingcommand(int32_t c) {
    if (c != 410 && c != 3400 && !UnprovidedViewCommand_vn(c)) return false;
    NotYetAvailable_fc();
    return true;
}

}  // namespace

bool UnprovidedViewCommand_vn(int32_t c) {
    switch (c) {
        case 1051:
        case 1052:
        case 1054:
        case 1101:
        case 1105:
        case 1152:
        case 1901:
        case 1902:
        case 1903:
        case 1904: return true;
        default: return false;
    }
}

bool RunViewCommand_vn(vnet* view, event_fc* ev) {
    const int32_t c = ev->kind;
    return filecommand(view, c) || editcommand(view, c) || selectcommand(view, c) || layoutcommand(view, c) ||
           netcommand(view, c) || stylecommand(view, c) || missingcommand(c);
}

void SetNetOpenedHook_vn(void (*hook)(bnet*)) { netopenedhook = hook; }
