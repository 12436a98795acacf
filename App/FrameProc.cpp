// The frame and child window procedures.
#include "App/FrameProc.h"

#include "Basic/Error.h"
#include "Basic/Types.h"
#include "Face/CommandNumbers.h"
#include "Face/Waits.h"
#include "Platform/Menu.h"
#include "Platform/Queue.h"
#include "Platform/Toolbar.h"
#include "Platform/Window.h"
#include "App/CommandRunner.h"
#include "App/Documents.h"
#include "Win_Face/ClosingAgreed.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceMenus.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Help.h"
#include "Win_Face/Toolbar.h"

using namespace platform;

namespace {

// Handles the messages of the MDI frame and its child windows and turns them into commands and
// events. A command that reaches the frame is run there or sent to the active child, whose
// procedure translates it into an event_fc and passes that to DoUserCommand_fc. Both sides share
// hwndFrame__fc and hwndClient__fc, set while the frame is created and emptied when it is
// destroyed. Closing keeps a fixed order: ask about the windows, close the children, forget the
// answers, and only then test what is left.
constexpr int32_t HOVER_TIMER = 1;

// Marked as coming from a menu, so a close made in code takes the same path through the window
// procedures as a menu choice.
Message commandMessage(int32_t id) { return Message{{}, Msg::Command, CommandP{id, 0, {}, Source::Menu}, 0, {}}; }

intptr_t frameCreated(WindowId hwnd) {
    hwndFrame__fc = hwnd;
    InitToolbar_fc(true);
    hwndClient__fc = createMdiClient(hwnd, hMenuInitWindow__fc, FIRST_CHILD_ID_fc, MDI_CLIENT_ID_fc);
    // Without a client there is nothing to lay out, so -1 is returned as the sign of failure in
    // place of 0.
    if (!hwndClient__fc) return -1;
    LayoutFrame_fc();
    return 0;
}

void frameDestroyed(WindowId hwnd) {
    InitWindows_fc(false, FRAME_WINDOWS_STAGE_fc);
    FrameMenuAtDestroy__fc = menuBarOf(hwnd);
    destroyMenu(FrameMenuAtDestroy__fc);
    WindowMenuKind_fc = -1; // the bar went with the frame
    hwndFrame__fc = hwndClient__fc = {};
    requestQuit(0);
}

// Every window's questions first, then Close All: a Cancel at any question keeps every
// window open, and a child still there refused, so the frame stays.
intptr_t frameClosing(WindowId hwnd, Msg kind) {
    const bool agreed = AskEveryWindowBeforeClosing_fc(true);
    // Comes back through frameCommand to CloseAllAsked_fc. The result of the send is not used; the
    // list of children is examined below instead.
    if (agreed) sendTo(hwnd, commandMessage(cmd::CloseAll));
    ForgetClosingAgreed_fc();
    if (!agreed || !mdiChildren(hwndClient__fc).empty()) return 0;
    destroyWindow(hwnd);
    // Only a request to end the session needs a yes, given as 1; a plain close returns 0 whether
    // or not the frame went.
    return kind == Msg::EndSessionAsked ? 1 : 0;
}

intptr_t frameCommand(WindowId hwnd, Message& msg) {
    switch (msg.as<CommandP>().id) {
    case cmd::Exit:
        // Exit never acts inside another command or a question (a quit a client asked while
        // one runs): it waits until they have returned, and then asks what it asks.
        if (deliveryDepth() > 1 || insideModalLoop()) {
            // The same message is posted, so it arrives here again as Exit and passes the same
            // test anew.
            postAfterCommands(hwnd, msg);
            return 0;
        }
        sendTo(hwnd, Message{{}, Msg::CloseAsked, {}, 0, {}});
        return 0;
    case cmd::CloseAll: CloseAllAsked_fc(); return 0;
    case cmd::Tile: tileChildren(hwndClient__fc); return 0;
    case cmd::Cascade: cascadeChildren(hwndClient__fc); return 0;
    case cmd::ArrangeIcons: arrangeIcons(hwndClient__fc); return 0;
    default: break;
    }
    if (WindowId active = activeChild(hwndClient__fc)) {
        sendTo(active, msg);
    } else {
        // With no child to do it, the frame makes the same translation as ChildWndProc_fc.
        event_fc ev;
        FillEventMessage_fc(&ev, msg);
        if (EventFromMessage_fc(&ev, nullptr)) DoUserCommand_fc(&ev);
    }
    // The command may have destroyed the frame, so the handle is tested before default handling
    // uses it.
    return isWindow(hwnd) ? defaultHandling(hwnd, msg) : 0;
}

window_fc* linkedRecord(WindowId hwnd) {
    window_fc* win = FaceWindowLinked_fc(hwnd);
    ASSERT_OR_RETURN_SY(win && (win->type == WINDOW_TYPE || win->type == DIALOG_TYPE), nullptr);
    return win;
}

// Steps of the child procedure before the translation; true when the message ends there.
bool beforeTranslation(WindowId hwnd, Message& msg, intptr_t* result) {
    switch (msg.kind) {
    case Msg::Created:
        // The creation parameter carries the window_fc record to be tied to this handle; if
        // linking fails, the message ends here with 0.
        if (!LinkWindowRecord_fc(hwnd, reinterpret_cast<window_fc*>(createParamOf(hwnd)))) return *result = 0, true;
        return false;
    case Msg::Destroying: UnlinkSystemWindow_fc(hwnd); return false;
    case Msg::CloseAsked: sendTo(hwnd, commandMessage(cmd::Close)); return *result = 0, true;
    case Msg::CursorWanted:
        if (window_fc* win = linkedRecord(hwnd)) ApplyCursor_fc(win);
        return false;
    case Msg::MouseMove:
        if (window_fc* win = linkedRecord(hwnd)) {
            Point p = msg.as<MouseP>().client;
            // Puts y in the high half and the low 16 bits of x in the low half: x 5, y 2 gives
            // 131077. The mask keeps a negative x out of y's half: x -1, y 2 gives 196607.
            int32_t packed = static_cast<int32_t>((static_cast<uint32_t>(p.y) << 16) | (static_cast<uint32_t>(p.x) & 0xffffu));
            // A repeated move at the same point does not start the timer again, so the pause
            // counts from the last real change of position.
            if (packed != win->lastmouse) {
                startTimer(hwnd, HOVER_TIMER, HOVER_MS_fc);
                win->lastmouse = packed;
            }
        }
        return false;
    default: return false;
    }
}

} // namespace

bool CloseChildProc_fc(WindowId child) {
    ShowState show = showStateOf(child);
    if (show == ShowState::Minimised || show == ShowState::Maximised) showWindow(child, ShowState::Normal);
    sendTo(child, commandMessage(cmd::Close));
    return true;
}

bool CloseAllChildren_fc() {
    for (WindowId child : mdiChildren(hwndClient__fc)) CloseChildProc_fc(child);
    // CloseChildProc_fc returns true even for a child that refused, so success is read from the
    // children that remain.
    return mdiChildren(hwndClient__fc).empty();
}

bool CloseAllAsked_fc() {
    const bool agreed = AskEveryWindowBeforeClosing_fc(false);
    if (agreed) CloseAllChildren_fc();
    // Runs on both paths, after the closing, so answers do not carry over into a later close.
    ForgetClosingAgreed_fc();
    return agreed && mdiChildren(hwndClient__fc).empty();
}

intptr_t FrameWndProc_fc(WindowId hwnd, Message& msg) {
    switch (msg.kind) {
    case Msg::Created: return frameCreated(hwnd);
    case Msg::Destroying: frameDestroyed(hwnd); return 0;
    case Msg::Resized:
        // A minimised frame skips the layout of the toolbar and client.
        if (showStateOf(hwnd) == ShowState::Minimised) return defaultHandling(hwnd, msg);
        LayoutFrame_fc();
        return 0;
    case Msg::CloseAsked:
    case Msg::EndSessionAsked: return frameClosing(hwnd, msg.kind);
    case Msg::CursorWanted:
        if (!WaitCursorOn_fc()) return defaultHandling(hwnd, msg);
        ApplyCursor_fc(nullptr);
        return 0;
    case Msg::Notice:
        if (std::holds_alternative<ToolbarP>(msg.params)) return ToolbarNotify_fc(hwnd, msg.as<ToolbarP>());
        return defaultHandling(hwnd, msg);
    case Msg::HelpWanted: ContextHelp_fc(hwnd, FRAME_HELP_CONTEXT_fc); return 0;
    case Msg::Command: return frameCommand(hwnd, msg);
    case Msg::MenuOpening: UpdateMenuPopup_fc(msg.as<MenuP>().menu); return 0;
    default: return defaultHandling(hwnd, msg);
    }
}

intptr_t ChildWndProc_fc(WindowId hwnd, Message& msg) {
    event_fc ev;
    FillEventMessage_fc(&ev, msg);
    // Stays 1 for a message that gives no event, so default handling still follows; a command
    // whose handler returns 0 stops below.
    intptr_t result = 1;
    if (beforeTranslation(hwnd, msg, &result)) return result;
    if (EventFromMessage_fc(&ev, nullptr)) result = DoUserCommand_fc(&ev);
    // A command may dispose of its own window: nothing of the record is touched after that.
    bool gone = ev.window && !IsFaceWindow_fc(ev.window);
    if (ev.kind == RESIZE_fc && ev.window && !gone) {
        WindowResized_fc(ev.window);
        PlaceSizeGrip_fc(ev.window);
    }
    if (gone) return 0;
    if (result == 0 && msg.kind == Msg::Command) return 0;
    // The record is looked up again from the handle, since the event may have unlinked it or may
    // name no window.
    window_fc* win = FaceWindowLinked_fc(hwnd);
    if (win && IsFaceWindow_fc(win) && isTip(win->tooltip) && msg.kind == Msg::MouseMove)
        relayToTip(win->tooltip, msg.as<MouseP>().client);
    return isWindow(hwnd) ? defaultHandling(hwnd, msg) : 0;
}
