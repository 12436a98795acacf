// The view's dispatcher and menu states for the window's own events and commands: paint,
// activation, resizing, closing, scrolling, saving, compiling, links shown or hidden, the
// drawing size and page breaks, and zooming. Every command that may redraw takes the
// selection marks down first and asks for them again at the next paint.

#include <cstdint>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/io/NetFiles.h"
#include "Bn/model/Net.h"
#include "Face/FaceServices.h"
#include "Net_Edit/NetWindow.h"
#include "Net_Edit/model/CompileView.h"
#include "Net_Edit/model/ViewRecords.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Scrolling.h"

namespace {

// Window, mouse, key and file events (below 300) and a few commands leave the marks as
// they are; every other command runs with them taken down.
bool keepsmarks(int32_t kind) {
    if (kind < 300) return kind != 270 && kind != 271;
    switch (kind) {
    case 320:
    case 400:
    case 404:
    case 460:
    case 465:
    case 600:
    case 615: return true;
    default: return false;
    }
}

bool hasnodes(const vnet* view) { return view->nodes.count > 0; }

void resized(vnet* view, const event_fc* ev) {
    const window_fc* win = view->Window;
    if (!win || ev->newwidth == 0 || ev->newheight == 0) return;
    view->EnlargeDrawingSize(static_cast<int32_t>(ev->newwidth / win->zoom), static_cast<int32_t>(ev->newheight / win->zoom));
}

void scrollstep(vnet* view, int32_t kind) {
    if (!view->Window) return;
    coord step{0, 0};
    ScrollStep_fc(&step, kind, view->Window);
    ScrollBy_fc(step.x, step.y, view->Window);
}

void scrollthumb(vnet* view, const event_fc* ev) {
    const window_fc* win = view->Window;
    if (!win) return;
    if (ev->kind == SCROLL_H_fc) {
        view->ScrollTo(ev->scrollpos, win->visible.top);
    } else {
        view->ScrollTo(win->visible.left, ev->scrollpos);
    }
}

void togglehidelinks(vnet* view) {
    view->hidelinks = !view->hidelinks;
    view->InvalidateAll();
}

void compile(vnet* view, bool optimize) {
    rept* fault = CompileNetView_vn(view, optimize);
    (void)fault;  // shown where it was made; the command ends
}

// Runs the event or command; false when it is none of the view's.
bool run(vnet* view, event_fc* ev) {
    switch (ev->kind) {
    case NULL_EVENT_fc:
    case 48:
    case RIGHT_UP_fc:
    case KEY_UP_fc: return true;
    case UPDATE_WINDOW_fc: view->Repaint(); return true;
    case ACTIVATE_fc:
        SetCurrentView_vn(view);
        SetMenuBar_fc(NET_MENU_BAR_vn);
        view->ShowMarks();
        return true;
    case DEACTIVATE_fc:
        view->HideMarks();
        if (CurrentView_vn() == view) SetCurrentView_vn(nullptr);
        SetMenuBar_fc(INITIAL_MENU_BAR_vn);
        return true;
    case RESIZE_fc: resized(view, ev); return true;
    case CLOSE_WINDOW_fc:
    case CLOSE_CMD_vn: view->CloseWindow(false, true); return true;
    case MOVE_BEGIN_fc: view->ScrollHome(); return true;
    case MOVE_END_fc: view->ScrollEnd(); return true;
    case PAGE_UP_fc:
    case PAGE_DOWN_fc:
    case PAGE_LEFT_fc:
    case PAGE_RIGHT_fc:
    case LINE_UP_fc:
    case LINE_DOWN_fc:
    case LINE_LEFT_fc:
    case LINE_RIGHT_fc: scrollstep(view, ev->kind); return true;
    case SCROLL_H_fc:
    case SCROLL_V_fc: scrollthumb(view, ev); return true;
    case SAVE_CMD_vn: SaveNetFile_bn(view->rlnet, nullptr, false); return true;
    case SAVE_AS_CMD_vn: SaveNetFile_bn(view->rlnet, nullptr, true); return true;
    case PAGE_SETUP_CMD_vn: view->PageSetup(); return true;
    case PRINT_CMD_vn: view->Print(true); return true;
    case GO_BACK_CMD_vn: view->GoBack(); return true;
    case PAGES_CMD_vn: view->SetPages(); return true;
    case PAGE_BREAKS_CMD_vn: view->ShowPageBreaks(!view->showpagebreaks); return true;
    case COMPILE_CMD_vn: compile(view, false); return true;
    case COMPILE_OPTIMIZED_CMD_vn: compile(view, true); return true;
    case HIDE_LINKS_CMD_vn: togglehidelinks(view); return true;
    case DESCRIPTION_CMD_vn: view->ShowDescription(); return true;
    case ZOOM_OUT_CMD_vn: view->ZoomOut(); return true;
    case ZOOM_IN_CMD_vn: view->ZoomIn(); return true;
    case ZOOM_NORMAL_CMD_vn: view->ZoomNormal(); return true;
    case ZOOM_FIT_CMD_vn: view->ZoomToFit(); return true;
    case ZOOM_TO_CMD_vn: view->ZoomPercent(); return true;
    case ZOOM_BACK_CMD_vn: view->ZoomBack(); return true;
    // Mouse and keys reach the view; what they do comes with the mouse editing.
    case MOUSE_DOWN_fc:
    case MOUSE_UP_fc:
    case RIGHT_DOWN_fc:
    case MOUSE_PAUSED_fc:
    case KEY_DOWN_fc:
    case 140: return true;
    default: return false;
    }
}

}  // namespace

int32_t HandleViewEvent_vn(vnet* view, event_fc* ev) {
    if (!view || !ev) return 1;
    if (abortstate_ut == USER_ABORT) abortstate_ut = 0;
    if (view->Window) SetDrawWindow_fc(view->Window);
    const int32_t kind = ev->kind;
    const bool bracket = !keepsmarks(kind);
    if (bracket) view->HideMarks();
    bool handled = true;
    try {
        handled = run(view, ev);
    } catch (rept*) {
        // Shown when it was made; the command ends here.
    }
    // Closing destroys the view: nothing of it is touched after that.
    if (kind == CLOSE_CMD_vn || kind == CLOSE_WINDOW_fc) return 0;
    if (bracket && view->Window && view->Window->active) view->ShowMarksLater();
    return handled ? 0 : 1;
}

bool ViewMenuState_vn(vnet* view, int32_t command, int32_t* enabled, int32_t* checked, const char**, char*) {
    if (!view) return false;
    switch (command) {
    case CLOSE_CMD_vn:
    case SAVE_CMD_vn:
    case SAVE_AS_CMD_vn:
    case GO_BACK_CMD_vn:
    case PAGES_CMD_vn:
    case DESCRIPTION_CMD_vn:
    case ZOOM_OUT_CMD_vn:
    case ZOOM_IN_CMD_vn:
    case ZOOM_NORMAL_CMD_vn:
    case ZOOM_FIT_CMD_vn:
    case ZOOM_TO_CMD_vn:
    case ZOOM_BACK_CMD_vn: *enabled = 1; return true;
    case PAGE_BREAKS_CMD_vn: *enabled = 1, *checked = view->showpagebreaks ? 1 : 0; return true;
    case HIDE_LINKS_CMD_vn: *enabled = 1, *checked = view->hidelinks ? 1 : 0; return true;
    case COMPILE_CMD_vn: *enabled = view->rlnet && hasnodes(view) && view->rlnet->JuncStep < 1; return true;
    case COMPILE_OPTIMIZED_CMD_vn: *enabled = view->rlnet && hasnodes(view); return true;
    case PAGE_SETUP_CMD_vn:
    case PRINT_CMD_vn: *enabled = 1; return true;
    default: return false;
    }
}
