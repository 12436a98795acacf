// Translation of window messages into face events, and the pump step.
#include "Win_Face/FaceEvents.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Menu.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/FaceKeys.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/Toolbar.h"
#include "Win_Face/FaceWindows.h"

#include <map>
#include <strings.h>
#include <utility>

using namespace platform;

namespace {

const toolbutton_fc* (*toolbuttonlookup)(int32_t) = nullptr;

// Where each window's client origin lay on the screen at its last mouse message (screen point
// less client point), so that a polled mouse position can be read in the window's client.
std::map<uint32_t, std::pair<WindowId, Point>> clientOrigins;

void noteClientOrigin(const Message& msg) {
    if (!std::holds_alternative<MouseP>(msg.params) || !msg.window) return;
    Point client = msg.as<MouseP>().client;
    clientOrigins[msg.window.slot] = {msg.window, {msg.screen.x - client.x, msg.screen.y - client.y}};
}

const toolbutton_fc* toolButtonOf(int32_t command) {
    return toolbuttonlookup ? toolbuttonlookup(command) : ToolButtonOfCommand_fc(command);
}

// The record the message belongs to: the given one, else the one linked from its window
// while it still lives.
window_fc* windowOf(const Message& msg, window_fc* given) {
    if (given) return given;
    window_fc* linked = FaceWindowLinked_fc(msg.window);
    return linked && IsFaceWindow_fc(linked) ? linked : nullptr;
}

uint8_t modsOf(const Message& msg) {
    if (auto* k = std::get_if<KeyP>(&msg.params)) return k->mods;
    if (auto* m = std::get_if<MouseP>(&msg.params)) return m->mods;
    return (keyDownNow(key::Shift) ? ShiftMod : 0) | (keyDownNow(key::Ctrl) ? CtrlMod : 0) |
           (keyDownNow(key::Alt) ? AltMod : 0);
}

void keyEvent(event_fc* ev, const Message& msg) {
    UserActed_fc = true;
    bool up = msg.kind == Msg::KeyUp || msg.kind == Msg::SysKeyUp;
    ev->kind = up ? KEY_UP_fc : KEY_DOWN_fc;
    const KeyP& k = msg.as<KeyP>();
    if (msg.kind == Msg::Character || msg.kind == Msg::SysCharacter) {
        ev->ch = k.text;
        return;
    }
    if (k.key == key::Tab) {
        ev->ch = '\t';
        return;
    }
    ev->key = VKToFaceKey_fc[k.key];
    if (msg.kind != Msg::KeyDown) return;
    switch (ev->key) {
    case 2: ev->kind = ABORT_fc, abortstate_ut = USER_ABORT; break;
    case 12: ev->kind = MOVE_BEGIN_fc; break;
    case 13: ev->kind = MOVE_END_fc; break;
    case 14: ev->kind = PAGE_UP_fc; break;
    case 15: ev->kind = PAGE_DOWN_fc; break;
    default: break;
    }
}

// A control's notice inside a dialog, by the control's class.
int32_t dialogControlKind(const CommandP& c) {
    std::string cls = classOf(c.control);
    if (strcasecmp(cls.c_str(), "Button") == 0) return c.notice == BUTTON_CLICKED_fc ? MOUSE_DOWN_fc : NULL_EVENT_fc;
    if (strcasecmp(cls.c_str(), "Edit") == 0) {
        if (c.notice == EDIT_CHANGED_fc) return KEY_DOWN_fc;
        if (c.notice == EDIT_FOCUS_fc) return GIVE_FOCUS_fc;
        if (c.notice == EDIT_SCROLLED_H_fc || c.notice == EDIT_SCROLLED_V_fc) return MOUSE_DOWN_fc;
        return NULL_EVENT_fc;
    }
    if (strcasecmp(cls.c_str(), "Popup") == 0)
        return c.notice == 0 ? GIVE_FOCUS_fc : c.notice == 1 ? MOUSE_DOWN_fc : NULL_EVENT_fc;
    return -2; // another class: the id is the command
}

// A control's command is read by the control's class in every dialog, face-drawn ones
// included: there a text edit's number is an item count and would read as a window event.
void commandEvent(event_fc* ev, const Message& msg, bool indialog) {
    const CommandP& c = msg.as<CommandP>();
    indialog = indialog || (ev->window && ev->window->type == DIALOG_TYPE && c.control);
    if (c.id == 2 && !c.control) {
        ev->kind = msg.time != LastCancelTime__fc ? CLOSE_WINDOW_fc : NULL_EVENT_fc;
        LastCancelTime__fc = msg.time;
        return;
    }
    if (indialog) {
        ev->controlid = c.id;
        int32_t kind = dialogControlKind(c);
        ev->kind = kind == -2 ? c.id : kind;
        if (kind == -2) ev->toolbutton = toolButtonOf(c.id);
        return;
    }
    ev->kind = c.id;
    ev->toolbutton = toolButtonOf(c.id);
    if (!ev->toolbutton) return;
    ev->dbl = msg.time - LastToolCommandTime__fc <= doubleClickTime();
    LastToolCommandTime__fc = msg.time;
}

bool scrollEvent(event_fc* ev, const Message& msg) {
    const ScrollP& s = msg.as<ScrollP>();
    bool horizontal = s.bar == Bar::Horizontal;
    switch (s.code) {
    case ScrollCode::LineBack: ev->kind = horizontal ? LINE_LEFT_fc : LINE_UP_fc; return true;
    case ScrollCode::LineOn: ev->kind = horizontal ? LINE_RIGHT_fc : LINE_DOWN_fc; return true;
    case ScrollCode::PageBack: ev->kind = horizontal ? PAGE_LEFT_fc : PAGE_UP_fc; return true;
    case ScrollCode::PageOn: ev->kind = horizontal ? PAGE_RIGHT_fc : PAGE_DOWN_fc; return true;
    case ScrollCode::ThumbReleased:
        ev->kind = horizontal ? SCROLL_H_fc : SCROLL_V_fc;
        ScrollEventInfo_fc(ev, msg, s.bar);
        return true;
    case ScrollCode::ThumbMoving: ev->kind = NULL_EVENT_fc; return true;
    default: ev->kind = -1; return false;
    }
}

bool buttonEvent(event_fc* ev, const Message& msg) {
    const MouseP& m = msg.as<MouseP>();
    bool down = msg.kind != Msg::ButtonUp;
    if (m.button == MouseButton::Middle) return ev->kind = -1, false;
    bool left = m.button == MouseButton::Left;
    ev->kind = left ? (down ? MOUSE_DOWN_fc : MOUSE_UP_fc) : (down ? RIGHT_DOWN_fc : RIGHT_UP_fc);
    ev->dbl = msg.kind == Msg::ButtonDouble;
    if (down) UserActed_fc = true;
    return true;
}

bool activationEvent(event_fc* ev, const Message& msg) {
    const ActivateP& a = msg.as<ActivateP>();
    bool active = msg.kind == Msg::Activated ? a.active : a.activated == msg.window;
    ev->kind = active ? ACTIVATE_fc : DEACTIVATE_fc;
    if (ev->window) ev->window->active = active;
    return true;
}

bool byMessage(event_fc* ev, const Message& msg, bool indialog) {
    switch (msg.kind) {
    case Msg::Created: ev->kind = INIT_WINDOW_fc; return true;
    case Msg::Repaint: ev->kind = UPDATE_WINDOW_fc; return true;
    case Msg::Resized:
        ev->kind = RESIZE_fc;
        ev->newwidth = msg.as<SizeP>().size.width;
        ev->newheight = msg.as<SizeP>().size.height;
        return true;
    case Msg::Activated:
    case Msg::ChildActivated: return activationEvent(ev, msg);
    case Msg::KeyDown:
    case Msg::KeyUp:
    case Msg::Character:
    case Msg::SysKeyDown:
    case Msg::SysKeyUp:
    case Msg::SysCharacter: keyEvent(ev, msg); return true;
    case Msg::Command: commandEvent(ev, msg, indialog); return true;
    case Msg::TimerFired:
        ev->kind = NULL_EVENT_fc;
        if (msg.as<TimerP>().id == 1 && msg.window) {
            ev->kind = MOUSE_PAUSED_fc;
            stopTimer(msg.window, 1);
        }
        return true;
    case Msg::Scrolled: return scrollEvent(ev, msg);
    case Msg::ButtonDown:
    case Msg::ButtonDouble:
    case Msg::ButtonUp: return buttonEvent(ev, msg);
    default: ev->kind = -1; return false;
    }
}

} // namespace

void ClearEvent_fc(event_fc* ev) {
    ev->kind = 0;
    ev->window = nullptr;
    ev->item = nullptr;
    ev->controlid = 0;
    ev->toolbutton = nullptr;
}

void FillEventMessage_fc(event_fc* ev, const Message& msg) {
    ev->msg = msg;
    ev->where = msg.screen;
    ev->time = msg.time;
}

bool EventFromMessage_fc(event_fc* ev, window_fc* given) {
    Message msg = ev->msg;
    ClearEvent_fc(ev);
    ev->dbl = false;
    ev->key = 0;
    ev->ch = 0;
    ev->window = windowOf(msg, given);
    noteClientOrigin(msg);
    if (ev->window && ev->window->type == DIALOG_TYPE && ev->window->closing) return ev->kind = -1, false;
    // Client and logical coordinates are the same until windows have mappings.
    ev->local = std::holds_alternative<MouseP>(msg.params) ? msg.as<MouseP>().client : msg.screen;
    if (ev->window && ev->window->type == DIALOG_TYPE && !ev->window->useOS)
        ev->item = DialogItemAt_fc(ev->local.x, ev->local.y, ev->window);
    ev->time = msg.time;
    ev->where = msg.screen;
    uint8_t mods = modsOf(msg);
    ev->shift = mods & ShiftMod;
    ev->ctrl = ev->command = mods & CtrlMod;
    ev->alt = mods & AltMod;
    return byMessage(ev, msg, given != nullptr);
}

void ScrollEventInfo_fc(event_fc* ev, const Message& msg, Bar bar) {
    const ScrollP& s = msg.as<ScrollP>();
    ScrollRange range = scrollRange(s.control ? s.control : msg.window, bar);
    window_fc* win = ev->window;
    if (s.control && win && win->type == DIALOG_TYPE) {
        Rect f = frameOf(s.control);
        ev->item = DialogItemAt_fc((f.left + f.right) / 2, (f.top + f.bottom) / 2, win);
    }
    ev->scrollpos = s.thumb;
    ev->scrollfraction = range.max == 0 ? 0.0 : static_cast<double>(s.thumb) / range.max;
}

// A text field of a dialog edits with its keys before the frame's accelerators see them
// (a text editor's own edit leaves them to its menu's commands).
static bool dialogEditKey(const Message& msg) {
    if (!edit::takesKey(msg)) return false;
    const window_fc* owner = FaceWindowLinked_fc(parentOf(msg.window));
    return owner && IsFaceWindow_fc(owner) && TYPEOF(owner) == DIALOG_TYPE;
}

bool PumpMessage_fc() {
    RefreshToolbar_fc(); // the states follow the menus' before each wait
    Message msg;
    if (!takeMessage(msg)) {
        QuitRequested_fc = true;
        return false;
    }
    if (ActiveDialog_fc && ActiveDialog_fc->hwnd && dialogKeyboard(ActiveDialog_fc->hwnd, msg)) return false;
    if (!dialogEditKey(msg) && matchAccelerator(hwndFrame__fc, CurrentAccel_fc, msg)) {
        UserActed_fc = true;
        return false;
    }
    addCharMessages(msg);
    deliver(msg);
    return false;
}

event_fc* NextEvent_fc() {
    PumpMessage_fc();
    return nullptr;
}

bool MouseButtonDown_fc() { return buttonDownNow(MouseButton::Left); }

// In the window's client, as its last mouse message placed it on the screen; the screen's
// point when the window had none. Client and logical coordinates are the same until windows
// have mappings.
Point* GetMousePoint_fc(Point* out, window_fc* window) {
    *out = cursorNow();
    if (!window || !window->hwnd) return out;
    auto it = clientOrigins.find(window->hwnd.slot);
    if (it == clientOrigins.end() || it->second.first != window->hwnd) return out;
    out->x -= it->second.second.x;
    out->y -= it->second.second.y;
    return out;
}

bool MouseUpPending_fc(window_fc* window, bool* up, Point* point) {
    Message msg;
    WindowId w = window ? window->hwnd : WindowId{};
    // A quick second press arrives as a double click; the other buttons' are dropped.
    while (peekQueue(msg, w, Msg::ButtonDown, Msg::ButtonDouble, true)) {
        if (!std::holds_alternative<MouseP>(msg.params)) continue;
        const MouseP& mouse = msg.as<MouseP>();
        if (mouse.button != MouseButton::Left) continue;
        *up = msg.kind == Msg::ButtonUp;
        // Where that press or release happened (the mouse may have moved on since).
        *point = mouse.client;
        return true;
    }
    return false;
}

void SetToolButtonLookup_fc(const toolbutton_fc* (*lookup)(int32_t)) { toolbuttonlookup = lookup; }
