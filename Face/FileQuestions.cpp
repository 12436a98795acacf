// File questions in their two forms: the display's save and open dialogs while the
// environment is interactive, else a name read on the console and checked on the file
// system until it is acceptable or Escape cancels. No fixed buffer limits a name: one the
// system cannot take is refused as a bad file name.

#include "Face/FileQuestions.h"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/File.h"
#include "Basic/FilePath.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Face/FaceReports.h"
#include "Face/Files.h"
#include "Face/Messages.h"
#include "Face/Questions.h"
#include "Face/TextFormat.h"

namespace {

struct FilterKind {
    const char* code;
    const char* text;
    const char* patterns;
};

// Each filter's texts with the program's extensions filled in.
const FilterKind FILTER_KINDS[] = {
    {"DNET", "Belief Net Files    (.dne)", "*.dne;*.dnet"},
    {"BNET", "Belief Net Files    (.dne .net .dsc .dxp)", "*.dne;*.dnet;*.net;*.dsc;*.dxp;*.erg"},
    {"CASE", "Case Files    (.cas)", "*.cas;*.case"},
    {"ATXT", "Text Editable Files", "*.dne;*.dnet;*.cas;*.case;*.txt;*.text;*.asc"},
    {"TEXT", "Text Files    (.txt .asc)", "*.txt;*.text;*.asc"},
    {"ALLL", "All Files    ", "*.*"},
};
constexpr size_t TYPE_CODE_LEN = 4;

// A typed name longer than the system takes is cut one past that, so it is still refused.
constexpr size_t TYPED_NAME_LEN = PATH_MAX + 2;

// The prompt: the format's text, where a "%s" it holds after formatting shows the name.
std::string promptof(const char* fmt, va_list args, const char* name, const char* standard) {
    if (!fmt) return standard;
    std::string prompt = VFormatText_fc(fmt, args);
    const size_t at = prompt.find("%s");
    if (at != std::string::npos) prompt.replace(at, 2, name);
    return prompt;
}

const char* proposalof(const filespec* fs) {
    return fs->name ? fs->name : "";
}

bool endswithseparator(const char* path) {
    const size_t n = std::strlen(path);
    return n > 0 && path[n - 1] == '/';
}

// The dialog's common part: filters, title, and where it starts.
FileQuestion_fc dialogfor(bool save, const char* types, const char* proposal, const char* fmt,
                          const std::string& prompt) {
    FileQuestion_fc question;
    question.save = save;
    FileTypeFilters_fc(&question, types);
    if (fmt) question.title = prompt;
    if (endswithseparator(proposal)) {
        question.folder = proposal;
    } else {
        char* folder = dirpart_ut(proposal);
        question.folder = folder;
        freemem_ut(folder);
        question.name = proposal;
    }
    return question;
}

// The dialog's own default extension: the given one, else the proposal's when short.
std::string dialogextension(const char* defaultext, const char* proposal) {
    if (defaultext) return defaultext;
    const char* ext = extpart_ut(proposal);
    return IsShortExtension_fc(ext) ? std::string(".") + ext : std::string();
}

filespec* cancel(filespec* fs, int32_t error) {
    if (error) ConsolePrintf_fc("(err %d) ", static_cast<int>(error));
    ConsolePrintf_fc("%s", "CANCEL\n");
    freefilespec_ut(fs);
    return nullptr;
}

// The file record now names the chosen file; its folder is remembered.
filespec* renamespec(filespec* fs, const std::string& chosen) {
    freemem_ut(fs->name);
    fs->name = newstr_ut(chosen.c_str());
    fs->namepart = namepart_ut(fs->name);
    fs->nextcaseposn = -1;
    fs->close();
    char* folder = dirpart_ut(fs->name);
    SetLastFolder_fc(folder);
    freemem_ut(folder);
    return fs;
}

// A name typed with an extension of its own (x.net for a net file) that the default one
// would only be added to (x.net.dne): neither the file the person named nor one named as
// files of the kind are, so it is refused rather than written under a name nobody typed.
bool foreignextension(const std::string& path, const char* defaultext, const char* secondext) {
    if (!defaultext || !*defaultext || (secondext && std::strcmp(secondext, ".*") == 0)) return false;
    const char* ext = extwithdot_ut(path.c_str());
    if (!*ext || !IsShortExtension_fc(ext + 1)) return false;
    return !streqli(ext, defaultext) && !(secondext && streqli(ext, secondext));
}

// The name with its extension replaced by the default one.
std::string withextension(const std::string& path, const char* defaultext) {
    const char* ext = extwithdot_ut(path.c_str());
    return path.substr(0, static_cast<size_t>(ext - path.c_str())) + defaultext;
}

// One name typed on the console with the proposal as its default; false for Escape.
bool readname(const char* proposal, std::string* name) {
    std::vector<char> typed(TYPED_NAME_LEN);
    std::snprintf(typed.data(), typed.size(), "%s", proposal);
    if (!AskLine_fc(typed.data(), typed.size(), 2)) return false;
    *name = typed.data();
    return true;
}

// Text mode of the save question: a new file is made at once; an existing one only after
// a yes. The default extension is applied before the test, so that the file tested is the
// one that will be written.
bool typesavename(const char* proposal, const char* defaultext, const char* secondext, std::string* name) {
    for (;;) {
        std::string typed;
        if (!readname(proposal, &typed)) return false;
        if (foreignextension(typed, defaultext, secondext)) {
            showerror_sy(ERROR_SY(facereport::SaveExtensionRefused), typed.c_str(), defaultext, extpart_ut(typed.c_str()));
            continue;
        }
        *name = WithDefaultExtension_fc(typed.c_str(), defaultext, secondext);
        const int32_t exists = fileexists_ut(name->c_str(), true);
        if (exists == FILE_MISSING) return true;
        if (exists == FILE_READABLE) {
            if (AskYesNo_fc(false, "Overwrite existing file named '%s'?", name->c_str())) return true;
            continue;
        }
        ConsolePrintf_fc("Bad file name '%s'\n", name->c_str());
    }
}

bool typeopenname(const char* proposal, std::string* name) {
    for (;;) {
        if (!readname(proposal, name)) return false;
        switch (fileexists_ut(name->c_str(), false)) {
        case FILE_READABLE:
            return true;
        case FILE_MISSING:
        case FOLDER_MISSING:
            ConsolePrintf_fc("There is no file named '%s'\n", name->c_str());
            break;
        case FILE_DENIED:
            ConsolePrintf_fc("Not permitted to read any file named '%s'\n", name->c_str());
            break;
        default:
            ConsolePrintf_fc("Bad file name '%s'\n", name->c_str());
            break;
        }
    }
}

// Without a file record, or with nobody to ask, the question cannot be asked: the record
// (if any) is freed as on Cancel.
bool cannotask(filespec* fs) {
    if (ASSERT_GIVES_UP_SY(fs)) return true;
    if (QuestionsAsked_fc()) return false;
    ASSERT_SY(QuestionsAsked_fc());
    freefilespec_ut(fs);
    return true;
}

} // namespace

bool IsShortExtension_fc(const char* text) {
    return text && cisalpha_ut(text[0]) && std::strlen(text) < 5;
}

std::string WithDefaultExtension_fc(const char* name, const char* defaultext, const char* secondext) {
    std::string result = name;
    if (!defaultext || !*defaultext) return result;
    const char* ext = extwithdot_ut(name);
    if (streqli(ext, defaultext) || (secondext && streqli(ext, secondext))) return result;
    if (secondext && std::strcmp(secondext, ".*") == 0 && *ext && IsShortExtension_fc(ext + 1))
        return result;
    return result + defaultext;
}

FileQuestion_fc* FileTypeFilters_fc(FileQuestion_fc* dialog, const char* types) {
    dialog->filters.clear();
    const size_t n = types ? std::strlen(types) : 0;
    for (size_t at = 0; at + TYPE_CODE_LEN <= n; at += TYPE_CODE_LEN)
        for (const FilterKind& kind : FILTER_KINDS)
            if (std::strncmp(types + at, kind.code, TYPE_CODE_LEN) == 0)
                dialog->filters.push_back({kind.text, kind.patterns});
    return dialog;
}

filespec* AskSaveFile_fc(filespec* fs, const char* types, const char* defaultext,
                         const char* secondext, bool askoverwrite, const char* fmt, ...) {
    if (cannotask(fs)) return nullptr;
    const char* proposal = proposalof(fs);
    va_list args;
    va_start(args, fmt);
    const std::string prompt = promptof(fmt, args, proposal, "Name to save file:");
    va_end(args);
    ConsolePrintf_fc("%s ", prompt.c_str());
    std::string chosen;
    if (QuestionsInDialogs_fc()) {
        FileQuestion_fc question = dialogfor(true, types, proposal, fmt, prompt);
        question.defaultext = dialogextension(defaultext, proposal);
        question.confirmoverwrite = askoverwrite;
        FileAnswer_fc answer = CurrentDisplay_fc().AskFile(question);
        while (answer.chosen && foreignextension(answer.path, defaultext, secondext)) {
            showerror_sy(ERROR_SY(facereport::SaveExtensionRefused), answer.path.c_str(), defaultext,
                         extpart_ut(answer.path.c_str()));
            // Cancel in the box ends the question as Cancel in the dialog does.
            if (abortstate_ut == USER_ABORT) return cancel(fs, 0);
            question.name = withextension(answer.path, defaultext);
            answer = CurrentDisplay_fc().AskFile(question);
        }
        if (!answer.chosen) return cancel(fs, answer.error);
        chosen = WithDefaultExtension_fc(answer.path.c_str(), defaultext, secondext);
        ConsolePrintf_fc("%s\n", chosen.c_str());
    } else if (!typesavename(proposal, defaultext, secondext, &chosen)) {
        return cancel(fs, 0);
    }
    return renamespec(fs, chosen);
}

filespec* AskOpenFile_fc(filespec* fs, const char* types, const char* fmt, ...) {
    if (cannotask(fs)) return nullptr;
    const char* proposal = proposalof(fs);
    va_list args;
    va_start(args, fmt);
    const std::string prompt = promptof(fmt, args, proposal, "File to read");
    va_end(args);
    ConsolePrintf_fc("%s: ", prompt.c_str());
    std::string chosen;
    if (QuestionsInDialogs_fc()) {
        FileQuestion_fc question = dialogfor(false, types, proposal, fmt, prompt);
        question.offercreate = true;
        FileAnswer_fc answer = CurrentDisplay_fc().AskFile(question);
        if (!answer.chosen) return cancel(fs, answer.error);
        chosen = answer.path;
        ConsolePrintf_fc("%s\n", chosen.c_str());
    } else if (!typeopenname(proposal, &chosen)) {
        return cancel(fs, 0);
    }
    return renamespec(fs, chosen);
}
