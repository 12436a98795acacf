// The windowed display over the platform.
#include "Win_Face/WinDisplay.h"

#include "Basic/BasicReports.h"
#include "Basic/Error.h"
#include "Face/Messages.h"
#include "Platform/Clipboard.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Dialog.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Win_Face/DeviceFonts.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceKeys.h"
#include "Win_Face/FaceMenus.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Help.h"
#include "Win_Face/Pictures.h"
#include "Win_Face/Printing.h"
#include "Win_Face/Servers.h"

#include <cstdio>
#include <optional>

using namespace platform;

namespace {

constexpr int32_t TEXT_ITEM = 0;

BoxIcon iconOfSeverity(int32_t severity) {
    if (severity <= NOTICE_SEV) return BoxIcon::Information;
    return severity == WARNING_SEV ? BoxIcon::Warning : BoxIcon::Error;
}

// The three-button dialogs (152, 154, 160): text in item 0, each button ends the dialog
// with its own id. Esc and the close box (2 from no control) choose the safe answer:
// Cancel (3) of the change questions, Skip (1) of the internal error.
bool threeButtonProc(WindowId dialog, Message& msg) {
    if (msg.kind == Msg::DialogInit) {
        setItemText(dialog, TEXT_ITEM, static_cast<const char*>(dialogParam(dialog)));
        return true;
    }
    if (msg.kind != Msg::Command) return false;
    const CommandP& command = msg.as<CommandP>();
    if (command.id < 1 || command.id > 3) return false;
    bool cancel = command.id == 2 && !command.control;
    closeModal(dialog, !cancel ? command.id : templateOf(dialog) == INTERNAL_ERROR_DIALOG_fc ? 1 : 3);
    return true;
}

struct TextAsk {
    const char* prompt;
    const char* entry;
    std::string answer;
};

bool textProc(WindowId dialog, Message& msg) {
    auto* ask = static_cast<TextAsk*>(dialogParam(dialog));
    if (msg.kind == Msg::DialogInit) {
        setItemText(dialog, TEXT_PROMPT_ITEM_fc, std::string(ask->prompt) + ":");
        setItemText(dialog, TEXT_EDIT_ITEM_fc, ask->entry);
        return true;
    }
    if (msg.kind != Msg::Command) return false;
    switch (msg.as<CommandP>().id) {
    case TEXT_OKAY_fc:
        ask->answer = itemText(dialog, TEXT_EDIT_ITEM_fc);
        closeModal(dialog, TEXT_OKAY_fc);
        return true;
    case TEXT_REVERT_fc: setItemText(dialog, TEXT_EDIT_ITEM_fc, ask->entry); return true;
    case TEXT_CANCEL_fc:
    case 2: closeModal(dialog, TEXT_CANCEL_fc); return true;
    default: return false;
    }
}

// "*.*" is every file to the program, but a pattern here needs the dot in the name: names
// without one (README) are files too.
std::string platformPattern(std::string pattern) { return pattern == "*.*" ? "*" : pattern; }

std::vector<std::string> patternsOf(const std::string& joined) {
    std::vector<std::string> patterns;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t semi = joined.find(';', start);
        if (semi == std::string::npos) semi = joined.size();
        if (semi > start) patterns.push_back(platformPattern(joined.substr(start, semi - start)));
        start = semi + 1;
    }
    return patterns;
}

// Error boxes shown in this step of the main loop. A damaged file gives one report after
// another; past four the user is told that more were held back, and the rest are only in
// the Messages window.
int32_t errorboxes = 0;
constexpr int32_t ERROR_BOXES_A_STEP = 4;

// False when the box is one too many for this step.
bool errorboxwanted(int32_t number, int32_t severity) {
    if (severity < ERROR_SEV || number == 0 || number == basicreport::MoreErrors.num) return true;
    if (errorboxes > ERROR_BOXES_A_STEP) return false;
    if (errorboxes++ < ERROR_BOXES_A_STEP) return true;
    ReportMessage_fc(basicreport::MoreErrors.num, severity, DIALOG_BOX, "%s",
                     basicreport::MoreErrors.text);
    return false;
}

} // namespace

void StartMessageStep_fc() { errorboxes = 0; }

DisplayAnswer_fc WinDisplay_fc::MessageBox(int32_t number, int32_t severity, int32_t level, const char* text,
                                           const char* caption, bool withcancel) {
    calls.push_back({DisplayKind_fc::MessageBox, number, severity, level, text, caption});
    if (RunsUnattended_fc()) {  // nobody would answer the box: its text goes where a caller reads it
        TellStandardError_fc(text ? text : "");
        return DisplayAnswer_fc::Ok;
    }
    if (!errorboxwanted(number, severity)) return DisplayAnswer_fc::Ok;
    BoxSpec box{text ? text : "", caption ? caption : "Tarvek", iconOfSeverity(severity),
                withcancel ? BoxButtons::OkCancel : BoxButtons::Ok, 0, hwndFrame__fc, false};
    return messageBox(box) == BoxAnswer::Cancel && withcancel ? DisplayAnswer_fc::Cancel : DisplayAnswer_fc::Ok;
}

DisplayAnswer_fc WinDisplay_fc::InternalError(int32_t number, const char* text, bool textmode) {
    if (textmode) return NoDisplay_fc::InternalError(number, text, textmode);
    calls.push_back({DisplayKind_fc::InternalError, number, 6, 3, text, ""});
    switch (runDialog(INTERNAL_ERROR_DIALOG_fc, {}, threeButtonProc, const_cast<char*>(text))) {
    case 2: return DisplayAnswer_fc::Proceed;
    case 3: return DisplayAnswer_fc::Exit;
    default: return DisplayAnswer_fc::Skip;
    }
}

bool WinDisplay_fc::YesNo(const char* question, const char* caption, bool dflt) {
    calls.push_back({DisplayKind_fc::YesNo, 0, 0, 0, question, caption});
    if (RunsUnattended_fc()) return dflt;
    BoxSpec box{question, caption ? caption : "Tarvek", BoxIcon::Question, BoxButtons::YesNo, dflt ? 0 : 1,
                hwndFrame__fc, false};
    BoxAnswer answer = messageBox(box);
    if (answer == BoxAnswer::Yes) return true;
    if (answer == BoxAnswer::No) return false;
    return dflt;
}

DisplayAnswer_fc WinDisplay_fc::YesNoCancel(const char* question, const char* caption) {
    calls.push_back({DisplayKind_fc::YesNo, 0, 0, 0, question, caption});
    BoxSpec box{question, caption ? caption : "Tarvek", BoxIcon::Question, BoxButtons::YesNoCancel, 0,
                hwndFrame__fc, false};
    switch (messageBox(box)) {
    case BoxAnswer::Yes: return DisplayAnswer_fc::Yes;
    case BoxAnswer::No: return DisplayAnswer_fc::No;
    default: return DisplayAnswer_fc::Cancel;
    }
}

DisplayAnswer_fc WinDisplay_fc::Changes(int32_t dialog, const char* text) {
    calls.push_back({DisplayKind_fc::Changes, dialog, 0, 0, text, ""});
    platform::ModalLoopSpan answering; // what waits for the question waits for its answer too
    switch (runDialog(dialog, hwndClient__fc, threeButtonProc, const_cast<char*>(text))) {
    case 1: return dialog == APPLY_CHANGES_DIALOG ? DisplayAnswer_fc::Apply : DisplayAnswer_fc::Save;
    case 2: return DisplayAnswer_fc::Discard;
    default:
        // A quit a client asked while the question waited was to come once it is answered;
        // the person's Cancel keeps their work open, and so cancels the quit too, which would
        // otherwise ask the same question again at once.
        platform::dropAfterCommands();
        return DisplayAnswer_fc::Cancel;
    }
}

bool WinDisplay_fc::AskText(const char* prompt, const char* entry, std::string* answer) {
    calls.push_back({DisplayKind_fc::Text, 0, 0, 0, prompt, entry});
    TextAsk ask{prompt, entry ? entry : "", {}};
    if (runDialog(TEXT_DIALOG_fc, hwndClient__fc, textProc, &ask) != TEXT_OKAY_fc) return false;
    *answer = std::move(ask.answer);
    return true;
}

FileAnswer_fc WinDisplay_fc::AskFile(const FileQuestion_fc& question) {
    calls.push_back({DisplayKind_fc::File, 0, 0, 0, question.title, question.name});
    files.push_back(question);
    FileAsk ask;
    ask.owner = hwndFrame__fc;
    ask.title = question.title;
    ask.folder = question.folder;
    ask.name = question.name;
    ask.defaultExtension = question.defaultext.empty() || question.defaultext[0] != '.'
                               ? question.defaultext
                               : question.defaultext.substr(1);
    for (const FileFilter_fc& f : question.filters) ask.filters.push_back({f.text, patternsOf(f.patterns)});
    ask.confirmOverwrite = question.confirmoverwrite;
    ask.offerCreate = question.offercreate;
    FileAnswer answer = question.save ? askSaveFile(ask) : askOpenFile(ask);
    return FileAnswer_fc{answer.chosen, answer.path, answer.error};
}

bool WinDisplay_fc::ChooseFont(FontChoice_fc* font) {
    calls.push_back({DisplayKind_fc::Font, 0, 0, 0, font->family, ""});
    FontChoice choice{font->family, font->tenths, font->bold, font->italic, false};
    if (!askFont(hwndFrame__fc, choice, true)) return false;
    *font = FontChoice_fc{choice.family, choice.tenths, choice.bold, choice.italic};
    return true;
}

void WinDisplay_fc::WaitCursor(bool on) {
    NoDisplay_fc::WaitCursor(on);
    setWaitCursor(on);
}

void WinDisplay_fc::Sound(bool warning) {
    NoDisplay_fc::Sound(warning);
    warning ? warningBeep() : beep();
}

void WinDisplay_fc::MessagesText(const char* text) {
    NoDisplay_fc::MessagesText(text);
    AddToMessagesWindow_fc(text);
}

int WinDisplay_fc::TextKey() {
    for (;;) {
        Message msg;
        if (!takeMessage(msg)) {
            requestQuit(msg.as<QuitP>().code); // the main loop still ends
            return EOF;
        }
        if (msg.kind != Msg::KeyDown) {
            deliver(msg);
            continue;
        }
        const KeyP& k = msg.as<KeyP>();
        if (int c = CharOfKey_fc(k.key, k.mods, keyDownNow(key::CapsLock))) return c;
    }
}

void WinDisplay_fc::FaceStarts(bool start, int32_t part) {
    if (start) InitWindows_fc(true, part);
    if (start && part == 1) {
        InitKeyTable_fc();
        if (DdeServerEnabled__fc) StartDdeServer_fc();
        InstallDdeClient_fc(true);
    } else if (start && part == 2) {
        InitDialogs_fc(true, 2);
        FindHelpFile_fc(true);
        InitPrinter_fc(true);
    } else if (!start && part == 2) {
        InitDialogs_fc(false, 2);
        InitPrinter_fc(false);
        InitTextEditors_fc(false);
        if (DdeServerEnabled__fc) StopDdeServer_fc();
        InstallDdeClient_fc(false);
    }
    if (!start) InitWindows_fc(false, part);
}

namespace {
ClipboardStatus_fc statusOf(ClipStatus status) {
    switch (status) {
    case ClipStatus::Ok: return ClipboardStatus_fc::Ok;
    case ClipStatus::Busy: return ClipboardStatus_fc::Busy;
    case ClipStatus::NoText: return ClipboardStatus_fc::NoText;
    case ClipStatus::Failed: break;
    }
    return ClipboardStatus_fc::Failed;
}
} // namespace

ClipboardStatus_fc WinDisplay_fc::PutClipboardText(const char* text, size_t length, std::string* why) {
    return statusOf(clipboard::putText(std::string_view(text ? text : "", text ? length : 0), why));
}

ClipboardStatus_fc WinDisplay_fc::GetClipboardText(std::string* text, std::string* why) {
    return statusOf(clipboard::getText(*text, why));
}

bool WinDisplay_fc::ClipboardHasText() { return clipboard::hasText(); }

ClipboardStatus_fc WinDisplay_fc::PutClipboardPicture(const void* picture, std::string* why) {
    const auto* pict = static_cast<const picture_fc*>(picture);
    if (!pict || !pict->metafile) {
        if (why) *why = "the picture is not finished";
        return ClipboardStatus_fc::Failed;
    }
    ClipboardStatus_fc status = statusOf(clipboard::putPicture(pict->metafile, why));
    if (status == ClipboardStatus_fc::Ok) KillPicture_fc(const_cast<picture_fc*>(pict));
    return status;
}

void WinDisplay_fc::MenuBar(int32_t kind) { ShowMenuBarOfKind_fc(kind); }

texteditor_fc* WinDisplay_fc::TextEditor(bool messages, bool minimised, const void* place) {
    return MakeTextEditor_fc(messages, minimised, static_cast<const rect*>(place));
}

// The halt gestures count in any of the program's windows, and a quick one counts too: a
// press and its release may both come between two polls. The gesture is spent on the
// question, so its queued messages never reach a window afterwards (a Ctrl+press on a net
// would start a rubber band there, a Ctrl+Break would abort the next operation).
bool WinDisplay_fc::UserBreak() {
    const std::optional<uint8_t> clicked = buttonPressedSinceAsked(MouseButton::Left);
    const bool ctrlClick =
        (keyDownNow(key::Ctrl) && buttonDownNow(MouseButton::Left)) || (clicked && (*clicked & CtrlMod));
    const KeyCode breaks[] = {FaceKeyToVK_fc[2], FaceKeyToVK_fc[18]};
    bool breakKey = false;
    for (KeyCode k : breaks) breakKey = keyPressedSinceAsked(k) || keyDownNow(k) || breakKey;
    if (!ctrlClick && !breakKey) return false;
    discardPendingInput([&breaks](const Message& m) {
        switch (m.kind) {
        case Msg::ButtonDown:
        case Msg::ButtonUp:
        case Msg::ButtonDouble: return true;
        case Msg::KeyDown:
        case Msg::KeyUp:
        case Msg::SysKeyDown:
        case Msg::SysKeyUp: return m.as<KeyP>().key == breaks[0] || m.as<KeyP>().key == breaks[1];
        default: return false;
        }
    });
    return YesNo("Halt current operation?", "Tarvek", false);
}

void WinDisplay_fc::FontMade(font* fo) { MakeSystemFont_fc(fo); }
void WinDisplay_fc::FontFreed(font* fo) { FreeSystemFont_fc(fo); }
void WinDisplay_fc::Graphics(bool start) { InitWinGraphics_fc(start); }
TextMetrics_fc WinDisplay_fc::FontMetrics(const fontspec_fc& font) { return DeviceFontMetrics_fc(font); }
int32_t WinDisplay_fc::TextWidth(const fontspec_fc& font, const char* text, size_t length) {
    return DeviceTextWidth_fc(font, text, length);
}
