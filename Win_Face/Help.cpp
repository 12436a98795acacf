// Help, about box, web sites and the shell's open.
#include "Win_Face/Help.h"

#include "Basic/Error.h"
#include "Basic/Product.h"
#include "Face/Display.h"
#include "Platform/Dialog.h"
#include "Platform/Help.h"
#include "Platform/Shell.h"
#include "Bn/env/Environ.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/Registry.h"
#include "Win_Face/WinFaceReports.h"

#include <sys/stat.h>

using namespace platform;

// Set by FindHelpFile_fc and read by ShowHelp_fc, where empty means only that a warning comes
// first.
std::string HelpFilePath_fc;
const char* const WEB_SITE_fc = "https://www.pelzan.example/tarvek/";
const char* const FILE_SITE_fc = "https://files.pelzan.example/tarvek/";

namespace {

constexpr const char* HELP_BOOK = "help/index.html";

void box(const char* text) { CurrentDisplay_fc().MessageBox(0, 3, 3, text, "Tarvek", false); }

// True for anything stat can reach, a folder included.
bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The browser command of the classes root, cut where its "%1" placeholder begins (at the
// placeholder's opening quote when it is quoted); empty when none is configured.
std::string browserCommand() {
    // Two lookups: the default value of ".htm" names a class, and that class's open command is the
    // browser's. A class "htmlfile" leads to "htmlfile\shell\open\command".
    char cls[260], command[260];
    if (RegDefaultValue_fc(HKEY_CLASSES_ROOT_fc, ".htm", cls, sizeof cls) != 0 || !*cls) return {};
    std::string sub = std::string(cls) + "\\shell\\open\\command";
    if (RegDefaultValue_fc(HKEY_CLASSES_ROOT_fc, sub.c_str(), command, sizeof command) != 0) return {};
    std::string line = command;
    size_t placeholder = line.find("%1");
    if (placeholder != std::string::npos) {
        // Everything from the placeholder on is dropped, later arguments too: `app.exe -u "%1" -x`
        // becomes `app.exe -u `. Stepping back over the quote avoids leaving an unmatched one for
        // splitCommand.
        if (placeholder > 0 && line[placeholder - 1] == '"') --placeholder;
        line.erase(placeholder);
    }
    return line;
}

} // namespace

void FindHelpFile_fc(bool start) {
    if (!start) return;
    // Joined without a separator, so ProgramFolder_fc has to end in one.
    HelpFilePath_fc = ProgramFolder_fc + HELP_BOOK;
    if (!exists(HelpFilePath_fc)) HelpFilePath_fc.clear();
}

void ShowHelp_fc(int32_t context) {
    // The warning does not end the request; the book is set and tried below, and the message box
    // appears only if that fails too.
    if (HelpFilePath_fc.empty())
        notewarning_sy(WARNING_SY(winfacereport::HelpFileElsewhere), HELP_BOOK, PRODUCT_NAME_pz,
                       ProgramFolder_fc.c_str());
    useHelpBook(ProgramFolder_fc + "help/");
    bool shown = context == 0 ? showHelpContents() : showHelpTopic(context);
    if (!shown) box("Unable to activate help system");
}

void ContextHelp_fc(WindowId, int32_t context) { ShowHelp_fc(context); }

// Returns true for the messages it handles: the initialisation, which fills in the two texts, and
// the commands 1 and 2, which close the dialog. Other messages and control numbers give false.
bool AboutDialogProc_fc(WindowId dialog, Message& msg) {
    if (msg.kind == Msg::DialogInit) {
        // The box names the version and platform the banner prints, from the same words.
        setItemText(dialog, 102, std::string(PRODUCT_NAME_pz) + " " + TARVEK_VERSION_TEXT_pz);
        setItemText(dialog, 103, std::string("for ") + PLATFORM_WORD_pz);
        return true;
    }
    if (msg.kind != Msg::Command) return false;
    int32_t id = msg.as<CommandP>().id;
    if (id != 1 && id != 2) return false; // 2: the close box or Esc
    closeModal(dialog, 1);
    return true;
}

void AboutBox_fc() {
    PrintBanner_pz();
    runDialog(ABOUT_DIALOG_fc, hwndClient__fc, AboutDialogProc_fc, nullptr);
}

void VisitWebSite_fc(int32_t which) {
    // Any number other than 0 selects the file site.
    if (!ShellOpen_fc(which == 0 ? WEB_SITE_fc : FILE_SITE_fc)) box("Unable to start default web browser");
}

// The desktop's handler is tried first and the configured browser command only when it fails. True
// means that something was started, not that the page was reached.
bool ShellOpen_fc(const char* address) {
    if (openAddress(address)) return true;
    std::vector<std::string> words = splitCommand(browserCommand());
    if (words.empty()) return false;
    std::vector<std::string> args(words.begin() + 1, words.end());
    // Added after the command was split, so the address stays one argument whatever characters it
    // contains.
    args.push_back(address);
    return startProgram(words[0], args).has_value();
}
