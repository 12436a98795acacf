// Documents, the program's nets and opening files by kind.
#include "App/Documents.h"

#include "App/AppReports.h"
#include "Win_Face/FC_Misc/OpenNets.h"
#include "Win_Face/TextEditors.h"

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/ServiceTables.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "Basic/EnvironRecord.h"
#include "Bn/api/Getters.h"
#include "Bn/io/NetFiles.h"
#include "ViewModel/NetFileCommands.h"
#include "ViewModel/ViewFiles.h"
#include "Bn/io/NetRead.h"
#include "Bn/io/foreign/ForeignNet.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "ViewModel/NodeDialogEdits.h"
#include "ViewModel/ProbEditTable.h"
#include "Face/CommandNumbers.h"
#include "Face/FileQuestions.h"
#include "Face/Messages.h"
#include "Net_Edit/NetWindow.h"
#include "Net_Edit/ViewCommandTable.h"
#include "Net_Edit/ProbEditWindow.h"
#include "Net_Edit/NodeDialog.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Window.h"
#include "Bn/io/NetFileServices.h"
#include "App/CommandRunner.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

void* CurrentDocument_fc = nullptr;

namespace {

constexpr const char* PALETTE_FILE = "Palette.dne";

std::map<uint16_t, DocumentHandlers_fc> handlers;
std::vector<bnet*> programnets;

// A net window's document is its view: the view's dispatcher and menu states serve it, and
// the view it activates becomes the current document.
int32_t viewEvent(void* document, event_fc* ev) {
    auto* view = static_cast<vnet*>(document);
    if (ev->kind == ACTIVATE_fc) CurrentDocument_fc = view;
    if (ev->kind == DEACTIVATE_fc && CurrentDocument_fc == view) CurrentDocument_fc = nullptr;
    return HandleViewEvent_vn(view, ev);
}

bool viewAskBeforeClosing(void* document, bool quitting) {
    return AskBeforeClosing_vn(static_cast<vnet*>(document), quitting);
}

const bnet* viewNet(void* document) { return static_cast<vnet*>(document)->rlnet; }

void viewStatus(void* document, int32_t command, int32_t* enabled, int32_t* checked, const char** text, char* buffer) {
    ViewMenuState_vn(static_cast<vnet*>(document), command, enabled, checked, text, buffer);
}

// A closing window's view is no longer the current document, and a net its last window
// frees is no longer the program's.
void windowClosing(const vnet* view, bnet* freednet) {
    if (CurrentDocument_fc == view) CurrentDocument_fc = nullptr;
    if (freednet) std::erase(programnets, freednet);
}

// A table editor's document is its editor record; the editor it activates becomes the
// current document, and a closing one is no longer it.
int32_t probEditEvent(void* document, event_fc* ev) {
    auto* editor = static_cast<ProbEdit*>(document);
    if (ev->kind == ACTIVATE_fc) CurrentDocument_fc = editor;
    if (ev->kind == DEACTIVATE_fc && CurrentDocument_fc == editor) CurrentDocument_fc = nullptr;
    return HandleProbEditEvent_vn(editor, ev);
}

void probEditStatus(void* document, int32_t command, int32_t* enabled, int32_t*, const char**, char*) {
    ProbEditWindowMenuState_vn(static_cast<ProbEdit*>(document), command, enabled);
}

const bnet* probEditNet(void* document) {
    const bnode* node = static_cast<ProbEdit*>(document)->node;
    return node ? node->innet : nullptr;
}

void probEditClosing(const ProbEdit* editor) {
    if (CurrentDocument_fc == editor) CurrentDocument_fc = nullptr;
}

// A node dialog is its own document while it is active.
int32_t nodeDialogEvent(void* document, event_fc* ev) {
    if (ev->kind == ACTIVATE_fc) CurrentDocument_fc = document;
    if (ev->kind == DEACTIVATE_fc && CurrentDocument_fc == document) CurrentDocument_fc = nullptr;
    return HandleNodeDialogEvent_vn(ev, static_cast<bnddialog*>(document));
}

void nodeDialogStatus(void*, int32_t command, int32_t* enabled, int32_t*, const char**, char*) {
    if (NodeDialogMenuState_vn(command)) *enabled = 1;
}

const bnet* nodeDialogNet(void* document) {
    const bnode* node = static_cast<bnddialog*>(document)->node;
    return node ? node->innet : nullptr;
}

void nodeDialogClosing(const void* record) {
    if (CurrentDocument_fc == record) CurrentDocument_fc = nullptr;
}

} // namespace

void SetDocumentHandlers_fc(uint16_t type, DocumentHandlers_fc h) { handlers[type] = h; }

void InstallNetWindowDocuments_fc() {
    InstallNetWindows_vn();
    SetDocumentHandlers_fc(VNET_TYPE, {viewEvent, viewStatus, viewAskBeforeClosing, viewNet});
    SetWindowClosingHook_vn(windowClosing);
    SetNetOpenedHook_vn(KeepProgramNet_fc);
    InstallProbEditWindows_vn();
    SetDocumentHandlers_fc(PROBEDIT_TYPE, {probEditEvent, probEditStatus, nullptr, probEditNet});
    SetProbEditClosingHook_vn(probEditClosing);
    SetDocumentHandlers_fc(BNDDIALOG_TYPE, {nodeDialogEvent, nodeDialogStatus, nullptr, nodeDialogNet});
    SetNodeDialogClosingHook_vn(nodeDialogClosing);
}

DocumentHandlers_fc DocumentHandlersOf_fc(uint16_t type) {
    auto it = handlers.find(type);
    return it == handlers.end() ? DocumentHandlers_fc{} : it->second;
}

void ClearDocumentHandlers_fc() { handlers.clear(); }

const bnet* NetOfDocument_fc(void* w) {
    void* document = DocumentOfWindow_fc(w);
    if (!document) return nullptr;
    const uint16_t type = TypeOfObject_fc(document);
    if (type == CONSOLE_TYPE) return static_cast<texteditor_fc*>(document)->aboutnet;
    DocumentHandlers_fc h = DocumentHandlersOf_fc(type);
    return h.net ? h.net(document) : nullptr;
}

uint16_t TypeOfObject_fc(const void* object) {
    uint16_t word = 0;
    std::memcpy(&word, object, sizeof word);
    return word & TYPE_CODE_MASK;
}

void* DocumentOfWindow_fc(void* w) {
    if (!w) return CurrentDocument_fc;
    if (TypeOfObject_fc(w) == DIALOG_TYPE) {
        w = static_cast<window_fc*>(w)->owner;
        if (!w) return nullptr;
    }
    if (TypeOfObject_fc(w) == WINDOW_TYPE) return static_cast<window_fc*>(w)->owner;
    return w;
}

void KeepProgramNet_fc(bnet* net) {
    if (net) programnets.push_back(net);
}

const std::vector<bnet*>& ProgramNets_fc() { return programnets; }

namespace {
bnet* ReadProgramNet_fc(const char* path, bool withwindows) {
    if (withwindows) return ReadNetWithWindows_fc(path);
    bnet* net = ReadNetFileAt_bn(path, READ_WITH_VIEWS);
    KeepProgramNet_fc(net);
    return net;
}

// Its windows close first; a net one of whose windows stays open stays the program's.
void CloseProgramNet_fc(bnet* net) {
    if (FreeNetWithViews_bn(net)) std::erase(programnets, net);
}

// The nets of the net windows, in window order: what the exchange service and the search
// for a file's window walk.
const std::vector<bnet*>& WindowedNets_fc() {
    static std::vector<bnet*> nets;
    nets = NetsOfWindows_vn();
    return nets;
}

// Registered before `main` runs.
const bool programnetsregistered = (SetOpenNetServices_fc({FILLED_BY_NAME(WindowedNets_fc), FILLED_BY_NAME(ReadProgramNet_fc), FILLED_BY_NAME(CloseProgramNet_fc)}), true);
} // namespace

void FreeProgramNets_fc() {
    // The current document may be a view of one of them: it goes with its net. Their
    // windows close with them (a net whose window will not close stays).
    if (!programnets.empty()) CurrentDocument_fc = nullptr;
    std::vector<bnet*> nets;
    nets.swap(programnets);
    for (bnet* net : nets) FreeNetWithViews_bn(net);
}

window_fc* NetWindowForFile_fc(const char* path, bool* found) {
    bnet* net = FindNetByName_fc(nullptr, path, false);
    if (found) *found = net != nullptr;
    if (!net || !net->visnet || net->visnet->count == 0) return nullptr;
    return net->visnet->items[0]->Window;
}

// A read that reported errors gives the part of the net it got to; that net is the user's
// to look at, but it was not read.
bnet* ReadNetWithWindows_fc(const char* path) {
    const int64_t errorsbefore = errorsraised_sy();
    bnet* net = ReadNetFileAt_vn(path, READ_FOR_WINDOWS);
    if (!net) return nullptr;
    KeepProgramNet_fc(net);
    if (errorsraised_sy() == errorsbefore) ConsolePrintf_fc("Net '%s' read from '%s'.\n", GetNetName_bn(net), path);
    return net;
}

namespace {

bool isforeignnet(int32_t kind) { return kind >= XML_FILETYPE && kind <= ERGO_FILETYPE; }

bnet* readforeignnet(const char* path, int32_t kind) {
    bnet* net = ReadForeignNet_bn(path, kind);
    if (net) OpenViewWindows_vn(net);
    KeepProgramNet_fc(net);
    return net;
}

} // namespace

bnet* ReadNamedNetWithWindows_fc(const char* path) {
    // Only a regular file is looked into for its kind: reading the head of a pipe would
    // take it from the net's reader.
    std::error_code notthere;
    int32_t kind = UNKNOWN_FILETYPE;
    if (std::filesystem::is_regular_file(path, notthere) && filetype_ut(path, &kind, nullptr) == 0 &&
        isforeignnet(kind))
        return readforeignnet(path, kind);
    return ReadNetWithWindows_fc(path);
}

void OpenDocumentCommand_fc() {
    filespec* fs = AskOpenFile_fc(newfilespec_ut(nullptr, env_sy), "BNETTEXTALLL", "%s", "Document to Open");
    if (!fs) {
        abortstate_ut = USER_ABORT;
        return;
    }
    int32_t result = OpenDocumentFile_fc(fs, 1);
    if (isunreportedcode_sy(result))
        showerror_sy(ERROR_SY(appreport::CantOpenDocument), fs->name, static_cast<int>(-result));
    freefilespec_ut(fs);
}

int32_t OpenDocumentFile_fc(filespec* fs, int32_t mode) {
    if (mode == 1 || mode == 2) {
        bool found = false;
        window_fc* open = NetWindowForFile_fc(fs->name, &found);
        if (found && (mode == 2 || AskYesNo_fc(true, "Bring forward existing window for file %s?", fs->name))) {
            BringWindowToFront_fc(open);
            return 0;
        }
    }
    int32_t kind = UNKNOWN_FILETYPE;
    int32_t detected = filetype_ut(fs->name, &kind, nullptr);
    if (detected < 0) return detected;
    const char* kindname = kind >= 0 && kind < NUM_FILETYPES ? filetypenames_ut[kind] : "";
    switch (kind) {
    case TEXT_FILETYPE: OpenTextFile_fc(fs); return 0;
    case CASE_FILETYPE:
        showerror_sy(ERROR_SY(appreport::CaseFileOpened), kindname);
        return OPEN_FAILURE_SHOWN_fc;
    case DNET_FILETYPE: ReadNetWithWindows_fc(fs->name); return 0;
    case XML_FILETYPE:
    case DSC_FILETYPE:
    case HUGIN_FILETYPE:
    case DXP_FILETYPE:
    case ERGO_FILETYPE: readforeignnet(fs->name, kind); return 0;
    default:
        showerror_sy(ERROR_SY(appreport::UnknownFileType), kindname);
        return OPEN_FAILURE_SHOWN_fc;
    }
}

void OpenNodePalette_fc() {
    std::string path = ProgramFolder_fc + PALETTE_FILE;
    int32_t there = fileexists_ut(path.c_str(), false);
    if (there == FILE_MISSING || there == FOLDER_MISSING) {
        showerror_sy(ERROR_SY(appreport::NoPaletteFile), path.c_str());
        return;
    }
    filespec* fs = newfilespec_ut(newstr_ut(path.c_str()), env_sy);
    OpenDocumentFile_fc(fs, 2);
    freefilespec_ut(fs);
}

bool AskEveryWindowBeforeClosing_fc(bool quitting) {
    for (platform::WindowId child : platform::mdiChildren(hwndClient__fc)) {
        if (texteditor_fc* editor = EditorOfWindow_fc(child)) {
            if (!AskBeforeExit_fc(editor)) return false;
            continue;
        }
        window_fc* win = FaceWindowLinked_fc(child);
        void* document = win && IsFaceWindow_fc(win) ? DocumentOfWindow_fc(win) : nullptr;
        if (!document) continue;
        DocumentHandlers_fc h = DocumentHandlersOf_fc(TypeOfObject_fc(document));
        if (h.askbeforeclosing && !h.askbeforeclosing(document, quitting)) return false;
    }
    return true;
}

bool CloseWindowCommand_fc(void* w) {
    event_fc ev;
    ClearEvent_fc(&ev);
    ev.kind = cmd::Close;
    window_fc standin; // a document given without its window is reached through a record of its own
    standin.type = WINDOW_TYPE;
    standin.owner = w;
    ev.window = w && TypeOfObject_fc(w) != WINDOW_TYPE ? &standin : static_cast<window_fc*>(w);
    return DispatchCommand_fc(&ev) != 1;
}
