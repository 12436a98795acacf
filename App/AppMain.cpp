// The entry, the main routine and the command line.
#include "App/AppMain.h"

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Bn/api/Getters.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "Face/Display.h"
#include "Face/FaceStart.h"
#include "Face/Messages.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Menu.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Bn/env/Environ.h"
#include "App/AppReports.h"
#include "App/CommandRunner.h"
#include "App/Documents.h"
#include "App/FrameProc.h"
#include "App/RegisterProgram.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/COMFace/ComMembers.h"
#include "Win_Face/COMFace/ComServer.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceMenus.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/ProgramResources.h"
#include "Win_Face/Servers.h"
#include "Win_Face/WinDisplay.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace platform;

namespace {

constexpr int32_t MAX_OPTION = 31;
constexpr int32_t HELP_CONTEXT_ID = 100;
int32_t FrameHelpId__fc = 0;
// Started by another program for itself under a bus name of its own (the viewer's Tarvek):
// it serves that program alone, so it offers no exchange service to the person's other
// programs either.
bool startedForOneClient = false;
void warningBox(const char* text, const char* title) {
    CurrentDisplay_fc().MessageBox(0, 4, 0, text, title, false);
}

// The net's first view, printed without the print dialog.
void PrintNetView_vn(bnet* net) {
    if (net->visnet && net->visnet->count > 0) net->visnet->items[0]->Print(false);
}

// One option word's name (without its '/' or '-'); `next` is moved past a word it uses.
void runOption(environ_pz* env, const std::string& name, const std::vector<std::string>& words, size_t& next) {
    if (name == "print") {
        // A print from the command line runs unattended (see `PrintsUnattended_fc`), and in
        // case it was not started as one, nothing it meets may wait on a person either.
        NobodyToAsk_fc nobody;
        BoxlessReports_fc boxless;
        if (next >= words.size()) {
            showerror_sy(ERROR_SY(appreport::PrintWithoutNet));
        } else if (bnet* net = ReadNamedNetWithWindows_fc(words[next++].c_str())) {
            PrintNetView_vn(net);
        }
        flushmessages_sy(env);
        QuitRequested_fc = true;
    } else if (name == "uninstall" || name == "printto") {
        NotYetAvailable_fc();
        QuitRequested_fc = true;
    } else if (name != "Embedding") {
        showerror_sy(ERROR_SY(appreport::UnknownArgument), name.c_str());
    }
}

bool loadMenuAndPopup(const char* name, MenuId& menu, MenuId& popup) {
    menu = loadMenu(name);
    if (!menu) return false;
    popup = subMenu(menu, FindMenuItem_fc(menu, "&Window"));
    return bool(popup);
}

bool registerClasses() {
    SetCommandStatusQuery_fc(CommandStatus_fc);
    bool frame = registerWindowClass({"MDIFrame", FrameWndProc_fc, false, 20});
    ASSERT_SY(frame);
    SetEditorProgram_fc({DoUserCommand_fc, &CurrentDocument_fc});
    SetDocumentHandlers_fc(CONSOLE_TYPE, {nullptr, [](void* editor, int32_t command, int32_t* enabled, int32_t*,
                                                       const char**, char*) {
                               EditorCommandStatus_fc(command, static_cast<texteditor_fc*>(editor), enabled);
                           }});
    InitTextEditors_fc(true);
    InstallNetWindowDocuments_fc();
    bool generic = registerWindowClass({"Generic", ChildWndProc_fc, true, 22});
    ASSERT_SY(generic);
    SetDialogHooks_fc(DoUserCommand_fc, ChildWndProc_fc);
    InitDialogs_fc(true, 0);
    return frame && generic;
}

bool loadMenusAndTables() {
    bool init = loadMenuAndPopup("InitMENU", hMenuInit__fc, hMenuInitWindow__fc);
    ASSERT_SY(init);
    bool bnet = loadMenuAndPopup("BNetMENU", hMenuBNet__fc, hMenuBNetWindow__fc);
    ASSERT_SY(bnet);
    bool text = loadMenuAndPopup("TextEditorMENU", hMenuTextEditor__fc, hMenuTextEditorWindow__fc);
    ASSERT_SY(text);
    hAccelInit__fc = loadAccelerators("InitACCL");
    ASSERT_SY(hAccelInit__fc);
    hAccelBNet__fc = loadAccelerators("BNetACCL");
    ASSERT_SY(hAccelBNet__fc);
    hAccelTextEditor__fc = loadAccelerators("TextEditorACCL");
    ASSERT_SY(hAccelTextEditor__fc);
    CurrentAccel_fc = hAccelInit__fc;
    return init && bnet && text && hAccelInit__fc && hAccelBNet__fc && hAccelTextEditor__fc;
}

// The frame and its client, shown; false when either could not be made. A program started
// for a client keeps its frame off the screen until a client sets Visible: a minimised frame
// is still mapped where no window manager iconifies it, and would cover the client's windows.
bool makeFrame() {
    WindowId frame = createWindow({WindowKind::TopLevel, "MDIFrame", "Tarvek", {}, 0, hMenuInit__fc, 0});
    ASSERT_SY(frame == hwndFrame__fc);
    if (!frame || !hwndClient__fc) return false;
    FrameHelpId__fc = HELP_CONTEXT_ID;
    if (StartedByCom_fc) return true;
    bool minimised = program().requestedShow == ShowState::Minimised;
    showWindow(frame, minimised ? ShowState::Minimised : ShowState::Normal);
    return true;
}

void destroyMenusNotTheFrames() {
    for (MenuId menu : {hMenuInit__fc, hMenuBNet__fc, hMenuTextEditor__fc})
        if (menu != FrameMenuAtDestroy__fc) destroyMenu(menu);
    for (AccelId table : {hAccelInit__fc, hAccelBNet__fc, hAccelTextEditor__fc}) destroyAccelerators(table);
}

} // namespace

const char* NextCommandWord_fc(char* buffer, const char* text, int32_t length) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool quoted = *text == '"';
    if (quoted) ++text;
    int32_t n = 0;
    for (; *text; ++text) {
        if (quoted ? *text == '"' : std::isspace(static_cast<unsigned char>(*text)) != 0) break;
        if (n < length) buffer[n++] = *text;
    }
    if (quoted && *text == '"') ++text;
    buffer[n] = '\0';
    return text;
}

namespace {

// An option begins with '-', or with '/' when no other '/' follows (an absolute path is a
// file name, not an option).
bool isOption(const std::string& word) {
    if (word.size() < 2) return false;
    return word[0] == '-' || (word[0] == '/' && word.find('/', 1) == std::string::npos);
}

} // namespace

bool PrintsUnattended_fc(const std::vector<std::string>& words) {
    for (const std::string& word : words)
        if (isOption(word) && word.substr(1) == "print") return true;
    return false;
}

void RunCommandLine_fc(environ_pz* env, const std::vector<std::string>& words) {
    for (size_t next = 0; next < words.size();) {
        const std::string& word = words[next++];
        if (isOption(word))
            runOption(env, word.substr(1, MAX_OPTION), words, next);
        else
            ReadNamedNetWithWindows_fc(word.c_str());
    }
}

int32_t AppMain_fc() {
    DdeServerEnabled__fc = !startedForOneClient;
    environ_pz* env = NewTarvekEnviron_bn();
    UserInteraction_pz(1, env);
    char mesg[MESG_LEN_pz];
    int32_t started = InitTarvek_bn(env, mesg);
    // The start opened the Messages window, active, before it put up the bar of no
    // document: the active window's own menus come back, so menus and toolbar agree.
    if (WindowId child = activeChild(hwndClient__fc))
        sendTo(child, Message{child, Msg::ChildActivated, ActivateP{true, child}, 0, {}});
    ConsolePrintf_fc("%s\n", mesg);
    if (started < 0) std::exit(-1);
    QuitRequested_fc = false;
    const Program& prog = program();
    if (!prog.arguments.empty()) {
        ConsolePrintf_fc("Command Line:  %s\n", prog.commandLine.c_str());
        RunCommandLine_fc(env, prog.arguments);
    }
    while (!QuitRequested_fc) {
        StartMessageStep_fc();
        flushmessages_sy(env);
        if (event_fc* ev = NextEvent_fc()) DoUserCommand_fc(ev);
    }
    FreeCommandLineNets_fc();
    FreeAutomationNets_fc();
    freemem_ut(nullptr);
    int32_t result = CloseTarvek_bn(env, mesg);
    ConsolePrintf_fc("%s\n", mesg);
    // An unattended run tells its caller that something it was asked to do failed.
    if (RunsUnattended_fc() && UnattendedErrors_fc() > 0 && result == 0) return 1;
    return result;
}

void FreeCommandLineNets_fc() { FreeProgramNets_fc(); }

bool IsFrameIconic_fc() { return showStateOf(hwndFrame__fc) == ShowState::Minimised; }

void SetFrameIconic_fc(bool iconic) { showWindow(hwndFrame__fc, iconic ? ShowState::Minimised : ShowState::Normal); }

int TarvekMain() {
    if (CheckWindowsVersion_fc(nullptr) < 0) {
        warningBox("This program requires at least Windows 95 or Windows NT 4.0", "Tarvek Error");
        return -1;
    }
    OnWindowsNT__fc = true;
    // The name is the started program's alone: a program it starts in turn must not take it.
    const std::string ownName = OwnBusNameOf_fc(std::getenv(comids_fc::OWN_BUS_NAME_VARIABLE));
    unsetenv(comids_fc::OWN_BUS_NAME_VARIABLE);
    startedForOneClient = !ownName.empty();
    std::string why;
    switch (StartComServer_fc(program().arguments, &why, ownName)) {
    case 1: break;
    case 0:
        StopComServer_fc(false);
        if (!RegisterDesktopClass_fc(ComOptionOf_fc(program().arguments) == ComOption_fc::RegServer, &why)) {
            std::fprintf(stderr, "Tarvek: the net-file class could not be put on the desktop: %s\n", why.c_str());
            return 1;
        }
        return 0;
    default:
        std::fprintf(stderr, "Tarvek: the automation server could not be registered: %s\n", why.c_str());
        StopComServer_fc(false);
        return 1;
    }
    ProgramFolder_fc = program().folder;
    if (PrintsUnattended_fc(program().arguments)) RunUnattended_fc();  // from the start: the registry's reports too
    RegisterProgram_fc(program().commandLine);
    if (!UseProgramResources_fc() || !registerClasses() || !loadMenusAndTables()) return -1;
    if (!makeFrame()) {
        warningBox("Can't start Tarvek because Windows\nsystem resources are already consumed.", "Tarvek");
        return -1;
    }
    int32_t result = AppMain_fc();
    if (hwndFrame__fc) destroyWindow(hwndFrame__fc); // a quit that did not come from the frame
    destroyMenusNotTheFrames();
    StopComServer_fc(true);
    return result;
}
