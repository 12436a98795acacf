// The frame and child procedures' start and end.
#include "Tarvek/app/FrameProc.h"

#include "Platform/Menu.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Tarvek/app/CommandRunner.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/Help.h"

using namespace platform;

namespace {

constexpr int32_t EXIT_COMMAND = 295;

// The frame handle is stored first, so it is already set while the client is being made.
intptr_t frameCreated(WindowId hwnd) {
    hwndFrame__fc = hwnd;
    hwndClient__fc = createMdiClient(hwnd, hMenuInitWindow__fc, FIRST_CHILD_ID_fc, MDI_CLIENT_ID_fc);
    return hwndClient__fc ? 0 : -1;
}

// The menu bar is fetched while the window still exists. Clearing the handles stops
// DoUserCommand_fc from sending to a frame that is gone.
void frameDestroyed(WindowId hwnd) {
    FrameMenuAtDestroy__fc = menuBarOf(hwnd);
    destroyMenu(FrameMenuAtDestroy__fc);
    hwndFrame__fc = hwndClient__fc = {};
    requestQuit(0);
}

// Every other message that becomes an event is run through the runner.
intptr_t runAsEvent(WindowId hwnd, Message& msg) {
    event_fc ev;
    FillEventMessage_fc(&ev, msg);
    // Default handling follows whether or not the runner took the event.
    if (EventFromMessage_fc(&ev, nullptr) && ev.kind > 0) DoUserCommand_fc(&ev);
    return defaultHandling(hwnd, msg);
}

} // namespace

bool CloseAllChildren_fc() {
    for (WindowId child : mdiChildren(hwndClient__fc)) sendTo(child, Message{{}, Msg::CloseAsked, {}, 0, {}});
    // The list is read again because a child that refused is still in it.
    return mdiChildren(hwndClient__fc).empty();
}

intptr_t FrameWndProc_fc(WindowId hwnd, Message& msg) {
    switch (msg.kind) {
    case Msg::Created: return frameCreated(hwnd);
    case Msg::CloseAsked:
    case Msg::EndSessionAsked:
        // If one child refuses, the frame stays, though children that agreed are already closed.
        if (CloseAllChildren_fc()) destroyWindow(hwnd);
        return 0;
    case Msg::Destroying: frameDestroyed(hwnd); return 0;
    case Msg::Command:
        // Exit takes the same way as closing the window, so the children are asked first.
        if (msg.as<CommandP>().id == EXIT_COMMAND) return sendTo(hwnd, Message{{}, Msg::CloseAsked, {}, 0, {}});
        return runAsEvent(hwnd, msg);
    case Msg::HelpWanted: ContextHelp_fc(hwnd, FRAME_HELP_CONTEXT_fc); return 0;
    default: return defaultHandling(hwnd, msg);
    }
}

intptr_t ChildWndProc_fc(WindowId hwnd, Message& msg) {
    if (msg.kind == Msg::Created || msg.kind == Msg::Destroying) return 0;
    return runAsEvent(hwnd, msg);
}
