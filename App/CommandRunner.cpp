// The command runner, the application dispatch and the menu-state query.
#include "App/CommandRunner.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "NetModel/Holds.h"
#include "NetModel/Net.h"
#include "Face/CommandLevel.h"
#include "Face/CommandNumbers.h"
#include "Face/FaceServices.h"
#include "Face/MessageLog.h"
#include "Face/Messages.h"
#include "ViewModel/VNBNFace.h"
#include "App/AppReports.h"
#include "App/Documents.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/Help.h"
#include "Win_Face/TextEditors.h"
#include "Win_Face/Toolbar.h"

#include <exception>
#include <new>
#include <optional>

namespace {

// A new untitled net with its view in its own window, which becomes the current document;
// the program lists the net among its open nets until its last window closes.
void NewUntitledNet_fc() {
    vnet* view = NewUntitledNet_vn();
    if (!view) return;
    KeepProgramNet_fc(view->rlnet);
    CurrentDocument_fc = view;
}

// The global commands: true when `kind` is one of them (and it was run).
bool runGlobal(event_fc* ev) {
    switch (ev->kind) {
    case NULL_EVENT_fc:
    case DISK_OPERATION_fc:
    case cmd::Exit: return true; // the frame handles Exit
    case AFTER_COMMAND_fc: AfterCommandHook_fc(); return true;
    case RESUME_fc:
        if (ev->where.x != 0 || ev->where.y != 0) AfterCommandHook_fc();
        return true;
    case cmd::NewNetwork: NewUntitledNet_fc(); return true;
    case cmd::NewTextEdit: NewTextEditor_fc(false, false, nullptr); return true;
    case cmd::Open: OpenDocumentCommand_fc(); return true;
    case cmd::OpenAsText: OpenAsText_fc(); return true;
    case cmd::LogMessages: SetMessageLog_fc(!MessageLogOn_fc, "Messages Log File"); return true;
    case cmd::Preferences: NotYetAvailable_fc(); return true;
    case cmd::Messages: ShowMessagesWindow_fc(); return true;
    case cmd::CustomizeToolbar: CustomizeToolbar_fc(); return true;
    case cmd::NodePalette: OpenNodePalette_fc(); return true;
    case cmd::About: AboutBox_fc(); return true;
    case cmd::Website: VisitWebSite_fc(0); return true;
    case cmd::FtpSite: VisitWebSite_fc(1); return true;
    case cmd::HelpContents: ShowHelp_fc(0); return true;
    default: return false;
    }
}

// Text editors run their events through the runner first and then handle their own
// commands, so they are not asked here.
int32_t toDocument(event_fc* ev) {
    void* document = DocumentOfWindow_fc(ev->window);
    if (!document) return 1;
    uint16_t type = TypeOfObject_fc(document);
    if (type == CONSOLE_TYPE) return 1;
    DocumentHandlers_fc h = DocumentHandlersOf_fc(type);
    return h.event ? h.event(document, ev) : 1;
}

int32_t dispatchGuarded(event_fc* ev) {
    try {
        return DispatchCommand_fc(ev);
    } catch (rept*) {
        return 0; // shown where it was made
    } catch (const std::bad_alloc&) {
        showerror_sy(ERROR_SY(appreport::CommandOutOfMemory), static_cast<int>(ev->kind));
    } catch (const std::exception& e) {
        internalerror_sy(INTERNAL_SY(appreport::CommandUncaught), static_cast<int>(ev->kind),
                         e.what());
    } catch (...) {
        internalerror_sy(INTERNAL_SY(appreport::CommandUncaught), static_cast<int>(ev->kind),
                         "unknown");
    }
    return 0;
}

bool keepsResourceState(int32_t command) {
    static const int32_t kept[] = {
        cmd::None,        cmd::NewNetwork, cmd::NewTextEdit,  cmd::Open,         cmd::OpenAsText,
        cmd::Preferences, cmd::Exit,       cmd::CloseAll,     cmd::Tile,         cmd::Cascade,
        cmd::ArrangeIcons, cmd::Messages,  cmd::NodePalette,  cmd::CustomizeToolbar, cmd::About,
        cmd::Website,     cmd::FtpSite,    cmd::HelpContents, cmd::ContextHelp,  cmd::WhatsThisHelp};
    for (int32_t c : kept)
        if (c == command) return true;
    return false;
}

// A person's command holds the net its window is about from its start until it returns:
// every question, box, dialog or print job it shows pumps the queue, where another hand's
// call may run, and that call may change nothing of the net. Closing holds nothing here:
// closing a net's window frees the net, and holds it itself while it asks.
bool closes(int32_t kind) { return kind == CLOSE_WINDOW_fc || kind == cmd::Close; }

} // namespace

int32_t DoUserCommand_fc(event_fc* ev) {
    if (!ev || ev->kind == NULL_EVENT_fc) return 0;
    std::optional<Hold_bn> hold;
    if (!closes(ev->kind))
        if (const bnet* net = NetOfDocument_fc(ev->window)) hold.emplace(net, Holder_bn::Command);
    EnterUserCommand_fc();
    int32_t result = dispatchGuarded(ev);
    LeaveUserCommand_fc();
    return result;
}

int32_t DispatchCommand_fc(event_fc* ev) {
    if (runGlobal(ev)) return 0;
    int32_t result = toDocument(ev);
    if (result != 1) return result;
    if (ev->kind == cmd::ContextHelp) {
        ShowHelp_fc(0);
        return 0;
    }
    return 1;
}

void CommandStatus_fc(int32_t command, int32_t* enabled, int32_t* checked, const char** text, char* buffer) {
    if (keepsResourceState(command)) return;
    if (command == cmd::LogMessages) {
        *checked = MessageLogOn_fc ? 1 : 0;
        return;
    }
    if (cmd::InGroup(command, cmd::Group::Test)) {
        *enabled = 1;
        return;
    }
    *enabled = 0;
    void* document = DocumentOfWindow_fc(nullptr);
    if (!document) return;
    DocumentHandlers_fc h = DocumentHandlersOf_fc(TypeOfObject_fc(document));
    if (h.status) h.status(document, command, enabled, checked, text, buffer);
}
