// The view's dispatcher: every event and command of a net window runs here in the same
// steps. The tool mode is decided, the selection marks come down for commands that may
// redraw, a graph view turns back into the net view when it cannot serve the command,
// the event or command runs, and the marks are asked for again at the next paint, also
// when a report thrown by the command ended it. The window's own events (paint,
// activation, size, close, scrolling) and the mouse and keys are handled here; the
// commands by the command table and the edit tools by the tool modes.

#include "Net_Edit/ViewEvents.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Face/CommandNumbers.h"
#include "Face/FaceServices.h"
#include "Net_Edit/EditModes.h"
#include "Net_Edit/MouseTracking.h"
#include "Net_Edit/NetWindow.h"
#include "Net_Edit/NodeDialogs.h"
#include "Net_Edit/ViewCommandTable.h"
#include "NetModel/Holds.h"
#include "ViewModel/ViewCommands.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Draw.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceKeys.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Scrolling.h"

namespace {

constexpr int32_t ENTER_KEY = 3;
constexpr char BACKSPACE_CHAR = 8;

// ---- Points and sizes ----

// The event's point in the drawing's coordinates: the window's mapping takes its client
// point through the scroll position and the magnification.
coord drawingpoint(const vnet* view, const event_fc* ev) { return DrawingPointOf_vn(view, ev->local); }

// Where the visible area of `size` starts on one axis so that the nodes, from `low` to `high`,
// are in view when they fit, moving it as little as it must.
int32_t showingnodes(int32_t start, int32_t size, int32_t low, int32_t high) {
    return high - low <= size ? std::clamp(start, high - size, low) : start;
}

void resized(vnet* view, const event_fc* ev) {
    window_fc* win = view->Window;
    if (!win || ev->newwidth == 0 || ev->newheight == 0) return;
    view->EnlargeDrawingSize(static_cast<int32_t>(ev->newwidth / win->zoom), static_cast<int32_t>(ev->newheight / win->zoom));
    // A window that grew large enough to hold every node shows them all: one scrolled while
    // it was small (to follow a node as compiling spread the drawing, or to the drawing's
    // end) is not left hiding the nodes at its top and left.
    WindowResized_fc(win);
    rect all{};
    view->NodesBounds(&all);
    if (all.right <= all.left || all.bottom <= all.top) return;
    const rect& shown = win->visible;
    const int32_t x = showingnodes(shown.left, shown.right - shown.left, all.left, all.right);
    const int32_t y = showingnodes(shown.top, shown.bottom - shown.top, all.top, all.bottom);
    if (x != shown.left || y != shown.top) view->ScrollTo(x, y);
}

// ---- Scrolling ----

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

// ---- Activation ----

void activated(vnet* view) {
    SetCurrentView_vn(view);
    SetMenuBar_fc(menubar::NetWindow);
    view->ShowMarks();
}

void deactivated(vnet* view) {
    view->HideMarks();
    if (CurrentView_vn() == view) SetCurrentView_vn(nullptr);
    SetMenuBar_fc(menubar::NoDocument);
}

// ---- Mouse ----

void pressed(vnet* view, const event_fc* ev, bool right) {
    SetNodeToolPending_vn(false);
    const coord at = drawingpoint(view, ev);
    view->MouseDown(at.x, at.y, !right && ev->dbl, right);
}

// A node tool chosen from its tool button places its node where the button is released
// over the window.
void released(vnet* view, const event_fc* ev) {
    if (!NodeToolPending_vn()) return;
    SetNodeToolPending_vn(false);
    const coord at = drawingpoint(view, ev);
    view->MouseDown(at.x, at.y, false, false);
}

void resting(vnet* view, const event_fc* ev) {
    const coord at = drawingpoint(view, ev);
    view->ShowHoverTip(at.x, at.y);
}

// ---- Keys ----

bool nudged(vnet* view, const event_fc* ev) {
    keystep_fc step{0, 0};
    ArrowKeyDirection_fc(&step, ev->key);
    if (step.dx == 0 && step.dy == 0) return false;
    view->NudgeSelection(step.dx, step.dy, ev->alt);
    return true;
}

void keypressed(vnet* view, const event_fc* ev) {
    if (ev->ch == BACKSPACE_CHAR) {
        view->DeleteSelection();
    } else if (ev->key == ENTER_KEY && !ev->ch) {
        if (view->selectnodes.count == 1) OpenNodeDialogFor_vn(view->selectnodes.items[0]);
    } else {
        nudged(view, ev);
    }
}

// ---- The events of the window, the mouse and the keys ----

// Runs the event; false when it is not one of these.
bool runevent(vnet* view, event_fc* ev) {
    switch (ev->kind) {
        case NULL_EVENT_fc:
        case PAUSE_fc:
        case RIGHT_UP_fc:
        case KEY_UP_fc: return true;
        case UPDATE_WINDOW_fc: view->Repaint(); return true;
        case ACTIVATE_fc: activated(view); return true;
        case DEACTIVATE_fc: deactivated(view); return true;
        case RESIZE_fc: resized(view, ev); return true;
        case CLOSE_WINDOW_fc: view->CloseWindow(false, true); return true;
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
        case MOUSE_DOWN_fc: pressed(view, ev, false); return true;
        case RIGHT_DOWN_fc: pressed(view, ev, true); return true;
        case MOUSE_UP_fc: released(view, ev); return true;
        case MOUSE_PAUSED_fc: resting(view, ev); return true;
        case KEY_DOWN_fc: keypressed(view, ev); return true;
        case KEY_REPEAT_fc: nudged(view, ev); return true;
        default: return false;
    }
}

bool closes(int32_t kind) { return kind == CLOSE_WINDOW_fc || kind == cmd::Close; }

// A command of the window holds its net and its view from its start until it returns. Every
// prompt, box, dialog, print job or second question it shows pumps the queue, where a
// client's call may run; the hold refuses freeing the net there (a busy report), and the
// window refuses to close under its own command, so nothing the command goes on with is
// freed under it, whatever it shows. Closing is the one command that frees its own view: it
// holds the net while it asks (vnet::CloseWindow) and frees it once answered.
std::vector<const vnet*> running; // views with a command under way, innermost last

class RunningCommand {
  public:
    explicit RunningCommand(const vnet* view) : view_(view), hold_(view->rlnet, Holder_bn::Command) {
        running.push_back(view);
    }
    ~RunningCommand() { running.erase(std::find(running.rbegin(), running.rend(), view_).base() - 1); }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

  private:
    const vnet* view_;
    Hold_bn hold_;
};

bool commandrunning(const vnet* view) { return std::find(running.begin(), running.end(), view) != running.end(); }

// Whether the view survived a close: its window record is still one of the face's and
// still shows it (a closed view's window record is gone).
bool stillopen(const vnet* view, const window_fc* win) {
    if (!win) return false;
    const bool listed = std::find(FaceWindows_fc.begin(), FaceWindows_fc.end(), win) != FaceWindows_fc.end();
    return listed && win->owner == view;
}

// Runs the tool, the event or the command; false when it is none of the view's.
bool run(vnet* view, event_fc* ev, int32_t decision) {
    if (view->graphkind != NET_GRAPH && !GraphViewServes_vn(ev->kind))
        GraphViewCommand_vn(view, cmd::RegularDag);
    if (IsEditTool_vn(ev->kind)) {
        RunEditTool_vn(view, ev, decision);
        return true;
    }
    return runevent(view, ev) || RunViewCommand_vn(view, ev);
}

}  // namespace

bool KeepsSelectionMarks_vn(int32_t kind) {
    // An event that is no command, a File command but the two that read a case, a font.
    if (kind == cmd::None || !cmd::EntryOf(kind)) return true;
    if (cmd::InGroup(kind, cmd::Group::File) || cmd::InGroup(kind, cmd::Group::Font))
        return kind != cmd::GetCase && kind != cmd::GetNextCase;
    switch (kind) {
        case cmd::Copy:
        case cmd::AutoGrid:
        case cmd::GridSpacing:
        case cmd::DrawingSize:
        case cmd::ShowPageBreaks:
        case cmd::AutomaticUpdating:
        case cmd::MostProbableExpl: return true;
        default: return false;
    }
}

bool GraphViewServes_vn(int32_t kind) {
    if ((kind >= 9 && kind <= 14) || (kind >= 30 && kind <= 41)) return true;
    switch (cmd::GroupOf(kind)) {
        case cmd::Group::GraphKind:
        case cmd::Group::DisplayForm:
        case cmd::Group::NodeLabel: return true;
        default: break;
    }
    switch (kind) {
        case cmd::HideLinks:
        case cmd::Font:
        case cmd::LinkFont:
        case cmd::FontSize:
        case cmd::PrinterSetup:
        case cmd::Print:
        case cmd::Copy:
        case cmd::ChooseFontSize:
        // Doing nothing, a resting mouse and closing change nothing of the graph: turning
        // back first would lose the graph view to a key's release or a tip.
        case NULL_EVENT_fc:
        case CLOSE_WINDOW_fc:
        case PAUSE_fc:
        case MOUSE_UP_fc:
        case RIGHT_UP_fc:
        case MOUSE_PAUSED_fc:
        case KEY_UP_fc:
        case cmd::Close: return true;
        default: return false;
    }
}

int32_t HandleViewEvent_vn(vnet* view, event_fc* ev) {
    if (!view || !ev) return 1;
    if (closes(ev->kind) && commandrunning(view)) {
        abortstate_ut = USER_ABORT; // the window stays until its command has returned
        return 0;
    }
    std::optional<RunningCommand> command;
    if (!closes(ev->kind)) command.emplace(view);
    if (abortstate_ut == USER_ABORT) abortstate_ut = 0;
    if (view->Window) SetDrawWindow_fc(view->Window);
    const int32_t kind = ev->kind;
    window_fc* const win = view->Window;
    const int32_t decision = DecideToolMode_vn(view, ev);
    const bool bracket = !KeepsSelectionMarks_vn(kind);
    if (bracket && decision == TOOL_AT_ONCE_vn) view->HideMarks();
    bool handled = true;
    try {
        handled = run(view, ev, decision);
    } catch (rept*) {
        // Shown when it was made; the command ends here and counts as handled.
    }
    // Closing destroys the view: nothing of it is touched after that.
    if (closes(kind) && !stillopen(view, win)) return 0;
    if (bracket && view->Window && view->Window->active) view->ShowMarksLater();
    return handled ? 0 : 1;
}
