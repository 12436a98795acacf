// The members of `Application`: the version, the special values, the programming
// interface's three process-wide settings, the user's presence, the frame's show state,
// quitting, and the objects through which clients reach files and nets.
#include "Win_Face/COMFace/ComMemberKit.h"

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "Bn/api/CaseFileApi.h"
#include "Bn/api/NetApi.h"
#include "Bn/api/Setters.h"
#include "Bn/edit/EditReports.h"
#include "NetModel/Net.h"
#include "Face/CommandNumbers.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/Environ.h"
#include "Bn/env/FileNamed.h"
#include "Win_Face/COMFace/ComArgs.h"
#include "Win_Face/FC_Misc/OpenNets.h"
#include "Win_Face/FaceState.h"

#include <cstring>
#include <string>

namespace pf = platform;
using pf::ResultCode;
using pf::Object;
using pf::ObjectRef;
using pf::Method;
using pf::Get;
using pf::Put;
namespace result = platform::result;

namespace {

constexpr int32_t DEFAULT_CHECKING = 25;

environ_pz* envof(Object& self) { return static_cast<ApplicationObj_fc&>(self).env; }

template <class Body>
ResultCode appmember(const char* trace, Body&& body) {
    return RunComMember_fc(trace, "Application", comids_fc::IID_IApplication, [&] {
        body();
        return result::Ok;
    });
}

bool usercontrols() { return !StartedByCom_fc || UserActed_fc; }

// ---- Version and special values

ResultCode getVersion(Object& self, ComArgs_fc&, pf::Value& out) {
    return appmember("Application.get_Version", [&] { out = pf::Value::int32(GetTarvekVersion_bn(envof(self), nullptr)); });
}

ResultCode getVersionString(Object& self, ComArgs_fc&, pf::Value& out) {
    return appmember("Application.get_VersionString", [&] {
        const char* text = nullptr;
        GetTarvekVersion_bn(envof(self), &text);
        out = TextResult_fc(text);
    });
}

// The special values run in no frame and leave no trace line.
ResultCode undefDbl(Object&, ComArgs_fc&, pf::Value& out) {
    out = pf::Value::real8(UNDEF_DBL);
    return result::Ok;
}

ResultCode infinity(Object&, ComArgs_fc&, pf::Value& out) {
    out = pf::Value::real8(INFINITY_DBL);
    return result::Ok;
}

// ---- Settings

ResultCode getArgumentChecking(Object& self, ComArgs_fc&, pf::Value& out) {
    return appmember("Application.get_ArgumentChecking", [&] {
        int32_t level = ArgumentChecking_pz(-1, envof(self));
        out = pf::Value::int32(level == -1 ? DEFAULT_CHECKING : level);
    });
}

ResultCode putArgumentChecking(Object& self, ComArgs_fc& args, pf::Value&) {
    return appmember("Application.put_ArgumentChecking", [&] { ArgumentChecking_pz(args[0].integer, envof(self)); });
}

ResultCode getCaseFileDelimChar(Object&, ComArgs_fc&, pf::Value& out) {
    return appmember("Application.get_CaseFileDelimChar",
                     [&] { out = pf::Value::utf8(std::string(1, CaseFileDelimChar_pz)); });
}

// The three words name the characters a client cannot easily type; any other text passes
// its first character, for the setter to judge.
char delimiterof(const char* text) {
    std::string_view word = text;
    if (word == "tab") return '\t';
    if (word == "space") return ' ';
    if (word == "comma") return ',';
    return text[0];
}

ResultCode putCaseFileDelimChar(Object& self, ComArgs_fc& args, pf::Value&) {
    return appmember("Application.put_CaseFileDelimChar", [&] {
        std::string keep;
        SetCaseFileDelimChar_pz(delimiterof(TextArg_fc(args[0], keep, false)), envof(self));
    });
}

ResultCode getMissingDataChar(Object&, ComArgs_fc&, pf::Value& out) {
    return appmember("Application.get_MissingDataChar",
                     [&] { out = pf::Value::byte(static_cast<unsigned char>(MissingDataChar_pz)); });
}

// The byte parameter refuses a value that is no byte before the member runs, never cuts it to fit.
ResultCode putMissingDataChar(Object& self, ComArgs_fc& args, pf::Value&) {
    return appmember("Application.put_MissingDataChar",
                     [&] { SetMissingDataChar_pz(static_cast<char>(args[0].integer), envof(self)); });
}

// ---- The user and the frame

ResultCode getUserControl(Object&, ComArgs_fc&, pf::Value& out) {
    return appmember("Application.get_UserControl", [&] { out = pf::Value::boolean(usercontrols()); });
}

ResultCode getVisible(Object&, ComArgs_fc&, pf::Value& out) {
    return appmember("Application.get_Visible", [&] {
        pf::ShowState shown = pf::showStateOf(hwndFrame__fc);
        out = pf::Value::boolean(shown != pf::ShowState::Minimised && shown != pf::ShowState::Hidden);
    });
}

// False takes the frame off the screen, true restores it. A minimised frame stays on the
// screen where no window manager iconifies it (a bare X server), covering the client's
// own windows, so the frame is hidden instead; the client that hid it shows it again.
ResultCode putVisible(Object&, ComArgs_fc& args, pf::Value&) {
    return appmember("Application.put_Visible", [&] {
        pf::showWindow(hwndFrame__fc, args[0].isTrue() ? pf::ShowState::Normal : pf::ShowState::Hidden);
    });
}

// Exit posted to the frame, with the user's presence restored, asks the person what their
// own Exit asks: every unsaved net and every edit not applied in a dialog or an editor,
// before anything closes, and a Cancel keeps it all. It waits until no command or question
// of the program runs: a quit acted on inside one would close the windows under it, or ask
// the same question again on top of it.
bool postexit() {
    pf::Message message;
    message.window = hwndFrame__fc;
    message.kind = pf::Msg::Command;
    message.params = pf::CommandP{cmd::Exit, 0, {}, pf::Source::Menu};
    return pf::postAfterCommands(hwndFrame__fc, message);
}

// A program a person works at ends as their Exit ends it; one only clients ever drove ends
// after the main loop's current turn.
ResultCode quit(Object&, ComArgs_fc&, pf::Value&) {
    return appmember("Application.Quit", [&] {
        if (usercontrols() && postexit()) return;
        QuitRequested_fc = true;
    });
}

// ---- Objects

ResultCode fileNamed(Object& self, ComArgs_fc& args, pf::Value& out) {
    return appmember("Application.FileNamed", [&] {
        ObjectRef made(new StreamerObj_fc);
        std::string keep;
        const char* name = FileNameArg_fc(args[0], keep, true);
        if (ComErrorPending_fc()) return;
        filespec* spec = FileNamed_pz(name, envof(self));
        if (ComErrorPending_fc() || !spec) return;
        static_cast<StreamerObj_fc*>(made.get())->filespec = RecordHandle_fc::of(spec);
        out = pf::Value::objectOf(made);
    });
}

// Whether another net open in the program, or made or read by a client, has the name.
bool nameofothernet(const char* name, const bnet* self) {
    if (!name) return false;
    if (const bnet* open = FindNetByName_fc(name, nullptr, false); open && open != self) return true;
    for (const RecordHandle_fc& h : AutomationNets_fc())
        if (const bnet* net = h.get<bnet>(); net && net != self && net->name && std::strcmp(net->name, name) == 0)
            return true;
    return false;
}

// A name already held by an open net is refused as the net's renaming refuses a bad name;
// the new net goes again with its window, so that failed calls leave nothing open.
ResultCode newBNet(Object& self, ComArgs_fc& args, pf::Value& out) {
    return appmember("Application.NewBNet", [&] {
        ObjectRef made(new BNetObj_fc);
        std::string keep;
        const char* name = TextArg_fc(args[0], keep, true);
        bnet* net = NewAutomationNet_fc(envof(self));
        if (net && nameofothernet(name, net))
            showerror_sy(ERROR_SY(editreport::NetNameRefused), net->name ? net->name : "", name,
                         "is the name of another open net");
        else
            SetNetName_bn(net, name);
        if (ComErrorPending_fc()) {
            if (net) FreeNet_bn(net);
            return;
        }
        static_cast<BNetObj_fc*>(made.get())->net = RecordHandle_fc::of(net);
        out = pf::Value::objectOf(made);
    });
}

} // namespace

void AddApplicationMembers_fc(pf::DispatchTable& table) {
    table.on("Version", Get, getVersion);
    table.on("VersionString", Get, getVersionString);
    table.on("UndefDbl", Method, undefDbl);
    table.on("Infinity", Method, infinity);
    table.on("ArgumentChecking", Get, getArgumentChecking);
    table.on("ArgumentChecking", Put, putArgumentChecking);
    table.on("Quit", Method, quit);
    table.on("CaseFileDelimChar", Get, getCaseFileDelimChar);
    table.on("CaseFileDelimChar", Put, putCaseFileDelimChar);
    table.on("MissingDataChar", Get, getMissingDataChar);
    table.on("MissingDataChar", Put, putMissingDataChar);
    table.on("UserControl", Get, getUserControl);
    table.on("Visible", Get, getVisible);
    table.on("Visible", Put, putVisible);
    table.on("FileNamed", Method, fileNamed);
    table.on("NewBNet", Method, newBNet);
}
