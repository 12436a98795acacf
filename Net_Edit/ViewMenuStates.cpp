// The menu states of the net window: the view's own rows, the rows that read the net, the
// rows of commands the program does not provide (always disabled), and the Undo and Redo
// texts.

#include "Net_Edit/ViewMenuStates.h"

#include <cstdio>

#include "Basic/Memory.h"
#include "Bn/edit/Undo.h"
#include "Bn/model/Net.h"
#include "Bn/model/Node.h"
#include "Bn/model/NodeQueries.h"
#include "Face/Clipboard.h"
#include "Face/CommandNames.h"
#include "Net_Edit/EditModes.h"
#include "Net_Edit/NetWindow.h"
#include "Net_Edit/ViewCommandTable.h"
#include "Net_Edit/model/VNBNFace.h"
#include "Net_Edit/model/VNodeMoves.h"
#include "Net_Edit/model/ViewDisplay.h"
#include "Net_Edit/model/ViewFind.h"
#include "Net_Edit/model/ViewRecords.h"
#include "Net_Edit/model/ViewReports.h"
#include "Net_Edit/model/ViewUndo.h"

namespace {

constexpr int32_t NO_UNDO_CODE = -3;

// ---- What the rules read ----

bool sel(const vnet* view) { return view->selectnodes.count > 0; }
bool selany(const vnet* view) { return sel(view) || view->selectlinks.count > 0; }
bool nodes(const vnet* view) { return view->nodes.count > 0; }
bool netnodes(const bnet* net) { return net && net->nodes.count > 0; }
bool findings(const bnet* net) { return net && NetHasFindings_bn(net); }
int32_t juncstep(const bnet* net) { return net ? net->JuncStep : 0; }

bool realtable(const void* table) { return table && table != NADDR; }

// Whether some selected node has a probability table or a function table.
bool selectedhastable(const vnet* view) {
    for (int32_t i = 0; i < view->selectnodes.count; ++i) {
        const bnode* node = view->selectnodes.items[i]->real;
        if (!node) continue;
        const rel& relation = node->rel;
        if (relation.probs.table || realtable(relation.functable) || realtable(relation.realfunctable)) return true;
    }
    return false;
}

void set(int32_t* enabled, int32_t* checked, bool on, int check = -1) {
    *enabled = on ? 1 : 0;
    if (check >= 0) *checked = check;
}

// ---- The rows that read the net ----

// Enabled rule of a net row; -1 when the command is none of them. Without a net (none)
// a row's rule gives false.
int32_t netenabled(int32_t c, const vnet* view, const bnet* net) {
    switch (c) {
        case 1208:
        case 1310:
        case 1320:
        case 1330:
        case 1340:
        case 1420:
        case 630:
        case 3120:
        case 3122:
        case 615:
        case 600:
        case 2100:
        case 2110:
        case 2124:
        case 2130:
        case 2140: return 1;
        case 1500:
        case 1510:
        case 1600:
        case 3110:
        case 3140:
        case 3150:
        case 670: return sel(view);
        case 1430:
        case 1460:
        case 1450:
        case 2160: return selany(view);
        case 640:
        case 655:
        case 3125:
        case 3130:
        case 3135:
        case 3310:
        case 652:
        case 660:
        case 662:
        case 664:
        case 666:
        case 668:
        case 3230: return netnodes(net);
        case 3100:
        case 2120: return selectedhastable(view);
        case 3300:
        case 620: return findings(net);
        case 610: return juncstep(net) >= 1 && juncstep(net) <= 4;
        case 650: return netnodes(net) && juncstep(net) < 1;
        case 2170:
        case 2180: return juncstep(net) >= 1;
        default: break;
    }
    if (c >= 2200 && c <= 2260 && c % 10 == 0) return 1;
    return -1;
}

// Check mark of a net row; -1 leaves it alone.
int32_t netchecked(int32_t c, const bnet* net) {
    if (c == 615) return net->mpemode;
    if (c == 600) return net->autoupdate;
    if (c >= 2200 && c <= 2260) return ReportOptionChecked_vn(c);
    return -1;
}

// ---- The view's own rows ----

// Enabled rule of a row of the view (true or false), or -1 when the command is none.
int32_t viewenabled(int32_t c, const vnet* view) {
    if (UnprovidedViewCommand_vn(c)) return 0;
    switch (c) {
        case CLOSE_CMD_vn:
        case SAVE_CMD_vn:
        case SAVE_AS_CMD_vn:
        case 270:
        case 271:
        case 272:
        case 274:
        case PAGE_SETUP_CMD_vn:
        case PRINT_CMD_vn:
        case 320:
        case 380:
        case GO_BACK_CMD_vn:
        case 400:
        case 404:
        case 424:
        case 425:
        case 426:
        case 434:
        case 435:
        case 436:
        case 437:
        case PAGES_CMD_vn:
        case PAGE_BREAKS_CMD_vn:
        case HIDE_LINKS_CMD_vn:
        case 805:
        case 810:
        case 815:
        case 50:
        case 52:
        case 862:
        case DESCRIPTION_CMD_vn:
        case ZOOM_OUT_CMD_vn:
        case ZOOM_IN_CMD_vn:
        case ZOOM_NORMAL_CMD_vn:
        case ZOOM_FIT_CMD_vn:
        case ZOOM_TO_CMD_vn:
        case ZOOM_BACK_CMD_vn:
        case 1245:
        case 1247:
        case 1285: return 1;
        case 310:
        case 350:
        case 1237:
        case 1242:
        case 1230:
        case 1265:
        case 1267:
        case 1270:
        case 420:
        case 422:
        case 430:
        case 432:
        case 2150:
        case 1275: return sel(view);
        case 340:
        case 1235:
        case 1240: return selany(view);
        case 1200:
        case 1205:
        case 1215:
        case 1218:
        case 1220:
        case 1225:
        case 1227:
        case 1250:
        case 1255:
        case 1260:
        case 402:
        case 440:
        case 450:
        case 410: return nodes(view);
        case 1272: return view->selectlinks.count > 0;
        case 330: return !ClipboardNetEmpty_vn();
        case 1210: return ClipboardHasText_fc();
        case 382:
        case 384: return FindString_pz != nullptr;
        case 1300: return view->editmode != 0;
        case 3400: return selectedhastable(view);
        // Provided by no one, or only reachable by number: kept disabled.
        case 3200:
        case 3210:
        case 3220:
        case 680:
        case 685:
        case 1058:
        case 1140:
        case 1030:
        case 1032:
        case 1034:
        case 1036:
        case 1470:
        case 1480: return 0;
        default: break;
    }
    if (c >= 830 && c <= 880) return 1;
    return -1;
}

// Check mark of a row of the view; -1 leaves it alone.
int32_t viewchecked(int32_t c, const vnet* view) {
    switch (c) {
        case 400: return view->usegrid;
        case PAGE_BREAKS_CMD_vn: return view->showpagebreaks;
        case HIDE_LINKS_CMD_vn: return view->hidelinks;
        case 1245: return SelectOptions_vn.addtoselection;
        case 1247: return SelectOptions_vn.onlyselected;
        default: break;
    }
    if ((c >= 424 && c <= 426) || (c >= 434 && c <= 437)) return LayoutSettingChecked_vn(c);
    if (c >= 830 && c <= 880 && c != 862) return DisplayCommandChecked_vn(view, c);
    return -1;
}

// ---- Undo and Redo ----

int32_t undocode(const vnet* view, bool redo) {
    const vnundorec* own = redo ? view->redolist : view->undolist;
    const bnet* net = view->rlnet;
    const undorec* netstep = net ? (redo ? net->redos : net->undos) : nullptr;
    if (!own && !netstep) return NO_UNDO_CODE;
    if (!own) return UndoStepCommand_bn(netstep);
    if (!netstep) return own->kind;
    // Undo takes the newer step, Redo the older; on equal stamps the net's.
    const bool viewfirst = redo ? own->tik < netstep->stamp : own->tik > netstep->stamp;
    return viewfirst ? own->kind : UndoStepCommand_bn(netstep);
}

}  // namespace

bool NetMenuState_vn(int32_t command, const vnet* view, int32_t* enabled, int32_t* checked) {
    const bnet* net = view ? view->rlnet : nullptr;
    if (!net) return false;
    const int32_t on = netenabled(command, view, net);
    if (on < 0) return false;
    set(enabled, checked, on == 1, netchecked(command, net));
    return true;
}

const char* UndoItemText_vn(const vnet* view, bool redo, char* buffer) {
    const int32_t code = undocode(view, redo);
    char namebuf[COMMAND_NAME_BUF_LEN_fc];
    const char* name = code > 0 ? CommandName_fc(code, namebuf) : "";
    std::snprintf(buffer, MENU_STATE_TEXT_LEN_vn, redo ? "&Redo %s\tCtrl+Shift+Z" : "&Undo %s\tCtrl+Z", name);
    return buffer;
}

bool ViewMenuState_vn(vnet* view, int32_t command, int32_t* enabled, int32_t* checked, const char** text,
                      char* buffer) {
    if (!view) return false;
    if (command == 300 || command == 302) {
        const bool redo = command == 302;
        *enabled = undocode(view, redo) != NO_UNDO_CODE;
        if (text && buffer) *text = UndoItemText_vn(view, redo, buffer);
        return true;
    }
    if (NetMenuState_vn(command, view, enabled, checked)) return true;
    if (netenabled(command, view, view->rlnet) >= 0) {
        *enabled = 0;  // a net row of a view without a net
        return true;
    }
    const int32_t on = viewenabled(command, view);
    if (on < 0) return false;
    set(enabled, checked, on == 1, viewchecked(command, view));
    return true;
}
