// The registry set-up at start.
#include "App/RegisterProgram.h"

#include "Face/Display.h"
#include "Face/TextFormat.h"
#include "Platform/automation/LocalServer.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/Registry.h"
#include "resources/Embedded.h"

#include <cstring>

namespace {

// Enters the program and its net-file class into the registry and onto the desktop.
// RegisterProgram_fc splits the command line into a quoted and a plain path, then writes the
// machine keys, the file class and the desktop class, and flushes the three roots last.
// ProgramFolder_fc has to be set before the machine keys, because the help entry stores it. When a
// main key cannot be opened for writing, a later step still runs, so one step's trouble does not
// stop the rest.
constexpr size_t MAX_COMMAND_LINE = 518;
constexpr const char* VERSION = "2.06";
constexpr int32_t DOCUMENT_ICON = 22;
constexpr char NEW_FILE_TEMPLATE[] = "// ~->[DNET-1]->~\r\nbnet Empty {};";

// The program's path in two forms: quoted goes into command lines and path entries, plain into the
// folder and icon values. They are equal when the command line did not begin with a quote.
struct Paths {
    std::string quoted, plain;
};

void box(const std::string& text) { CurrentDisplay_fc().MessageBox(0, 3, 3, text.c_str(), "Tarvek", false); }

std::string errorText() {
    char text[257];
    return SystemErrorText_fc(text, sizeof text);
}

// The first word: up to and including the closing quote when it begins with one, else
// up to the first blank.
Paths pathsOf(const std::string& line) {
    Paths p;
    if (!line.empty() && line[0] == '"') {
        size_t close = line.find('"', 1);
        p.quoted = close == std::string::npos ? line : line.substr(0, close + 1);
        // Drops both quotes, or just the opening one when none closes it. For "/opt/t" -x the
        // closing quote is at 7, quoted has 8 characters and plain takes 6 from index 1: /opt/t.
        p.plain = p.quoted.substr(1, p.quoted.size() - (close == std::string::npos ? 1 : 2));
    } else {
        // With no blank the whole line is taken; an empty line gives two empty paths.
        p.quoted = p.plain = line.substr(0, line.find(' '));
    }
    return p;
}

// The folder part, with its trailing separator; the whole path when it has none or only a
// leading one.
std::string folderOf(const std::string& plain) {
    size_t slash = plain.find_last_of("/\\");
    return slash == std::string::npos || slash == 0 ? plain : plain.substr(0, slash + 1);
}

std::string readText(regkey_fc* key, const char* name, size_t size) {
    // Starts as zeros with one byte beyond size, and the return through c_str() cuts at the first
    // zero, so padding never enters a comparison. A buffer left untouched reads as empty.
    std::string buffer(size + 1, '\0');
    RegGetString_fc(key, name, buffer.data(), buffer.size());
    return buffer.c_str();
}

// Writes the version and path keys; true when either changed.
bool writeProgramKey(regkey_fc* program, const Paths& p) {
    bool changed = false;
    regkey_fc* key = nullptr;
    bool existed = false;
    RegOpenForWrite_fc(program, "CurrentVersion", &key, &existed);
    // The empty name addresses the key's default value.
    if (!existed || readText(key, "", 20) != VERSION) {
        RegSetString_fc(key, "", VERSION);
        changed = true;
    }
    RegCloseKey_fc(key);
    RegOpenForWrite_fc(program, VERSION, &key, &existed);
    // The bound equals the limit RegisterProgram_fc puts on the command line, so a path it
    // accepted can be read back whole for this comparison.
    if (!existed || readText(key, "ExecPath", MAX_COMMAND_LINE) != p.quoted) {
        RegSetString_fc(key, "ExecPath", p.quoted.c_str());
        changed = true;
    } else if (changed) {
        RegSetString_fc(key, "ExecPath", p.quoted.c_str());
    }
    RegCloseKey_fc(key);
    return changed;
}

void writeMachineKeys(const Paths& p) {
    regkey_fc* program = nullptr;
    bool existed = false;
    int32_t code = RegOpenForWrite_fc(HKEY_LOCAL_MACHINE_fc, "SOFTWARE\\Pelzan\\Tarvek", &program, &existed);
    if (code != 0) {
        // Opened again without asking to write, to learn whether the key is already there. If it
        // is, the step is skipped silently; if it is missing, the user is told to run once with
        // more rights; another error gets the registry box.
        code = RegOpenKey_fc(HKEY_LOCAL_MACHINE_fc, "SOFTWARE\\Pelzan\\Tarvek", &program, false, &existed);
        if (code != 0 && code != REG_NOT_FOUND_fc) RegistryProblemBox_fc(" (local machine info skipped)");
        else if (!existed) InstallProblemBox_fc("Local machine info skipped ");
        RegCloseKey_fc(program);
        return;
    }
    bool changed = writeProgramKey(program, p);
    RegCloseKey_fc(program);
    regkey_fc* windows = nullptr;
    // A failure here skips only the App Paths entry; the help path below is still tried.
    if (RegOpenForWrite_fc(HKEY_LOCAL_MACHINE_fc, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", &windows, nullptr)) {
        RegistryProblemBox_fc(" (path and uninstall info skipped)");
    } else {
        regkey_fc* apppath = nullptr;
        RegOpenForWrite_fc(windows, "App Paths\\Tarvek.exe", &apppath, nullptr);
        RegSetString_fc(apppath, "", p.quoted.c_str());
        RegCloseKey_fc(apppath);
    }
    RegCloseKey_fc(windows);
    if (!changed) return;
    regkey_fc* help = nullptr;
    if (RegOpenForWrite_fc(HKEY_LOCAL_MACHINE_fc, "SOFTWARE\\Microsoft\\Windows\\Help", &help, nullptr))
        RegistryProblemBox_fc(" (help path skipped)");
    else
        RegSetString_fc(help, "Tarvek.hlp", ProgramFolder_fc.c_str());
    RegCloseKey_fc(help);
}

// One default value under the classes root.
void setClassValue(const char* subkey, const std::string& text) {
    // Reports no failure itself; writeFileClass calls it only after .dne under the same root was
    // opened for writing.
    regkey_fc* key = nullptr;
    RegOpenForWrite_fc(HKEY_CLASSES_ROOT_fc, subkey, &key, nullptr);
    RegSetString_fc(key, "", text.c_str());
    RegCloseKey_fc(key);
}

void writeFileClass(const Paths& p) {
    regkey_fc* dne = nullptr;
    bool existed = false;
    // This key stands for the whole class: if it cannot be opened for writing, neither .dnet nor
    // the DNetFile entries are attempted.
    if (RegOpenForWrite_fc(HKEY_CLASSES_ROOT_fc, ".dne", &dne, &existed) != 0) {
        int32_t code = RegOpenKey_fc(HKEY_CLASSES_ROOT_fc, ".dne", &dne, false, &existed);
        if (code != 0 && code != REG_NOT_FOUND_fc) RegistryProblemBox_fc(" (file extension info skipped)");
        else if (!existed) InstallProblemBox_fc("File extension info skipped ");
        RegCloseKey_fc(dne);
        return;
    }
    RegSetString_fc(dne, "", "DNetFile");
    regkey_fc* shellnew = nullptr;
    RegOpenForWrite_fc(dne, "ShellNew", &shellnew, nullptr);
    // strlen leaves out the terminating zero, so a new file holds only the template's text.
    RegSetBinary_fc(shellnew, "Data", NEW_FILE_TEMPLATE, std::strlen(NEW_FILE_TEMPLATE));
    RegCloseKey_fc(shellnew);
    RegCloseKey_fc(dne);
    setClassValue(".dnet", "DNetFile");
    setClassValue("DNetFile", "Belief or Decision Network");
    // The minus sign makes the number a resource identifier and not a position: /opt/t gives
    // /opt/t,-22.
    setClassValue("DNetFile\\DefaultIcon", FormatText_fc("%s,-%d", p.plain.c_str(), DOCUMENT_ICON));
    // %%1 comes out as %1, which the shell replaces with the file's path; the quotes around it
    // keep a path with blanks as one argument.
    setClassValue("DNetFile\\shell\\open\\command", FormatText_fc("%s \"%%1\"", p.quoted.c_str()));
    setClassValue("DNetFile\\shell\\print\\command", FormatText_fc("%s /print \"%%1\"", p.quoted.c_str()));
}

// Copies by the stored size, so zero bytes inside an image survive. An unknown name gives an empty
// string.
std::string embeddedFile(const char* name) {
    for (size_t i = 0; i < EmbeddedResourceFileCount; ++i)
        if (std::strcmp(EmbeddedResourceFiles[i].name, name) == 0)
            return std::string(reinterpret_cast<const char*>(EmbeddedResourceFiles[i].data), EmbeddedResourceFiles[i].size);
    return {};
}

// An interactive start puts the class on the desktop when it is missing or names another
// program; a start for automation leaves the desktop alone.
void writeDesktopClass() {
    if (StartedByCom_fc) return;
    const platform::DesktopClass cls = NetFileDesktopClass_fc(platform::runningProgramPath());
    std::string why;
    // Installs only when the check fails, so a start with the class in place writes nothing; why
    // is shown only after a failed install.
    if (desktopClassInstalled(cls) || installDesktopClass(cls, &why)) return;
    box(FormatText_fc("Couldn't completely enter Tarvek into Windows Registry%s,\nbecause: %s",
                      " (file extension info skipped)", why.c_str()));
}

} // namespace

// The check, the installation and the removal all build their description here, so they agree on
// the id, types and icons.
platform::DesktopClass NetFileDesktopClass_fc(const std::string& program) {
    platform::DesktopClass cls;
    cls.id = "Tarvek";
    cls.name = "Tarvek";
    cls.comment = "Belief or Decision Network";
    cls.program = program;
    cls.printOption = "/print";
    cls.types = {{"application/x-tarvek-dne", "*.dne"}, {"application/x-tarvek-dnet", "*.dnet"}};
    cls.programIconPng = embeddedFile("icons/frame.png");
    cls.documentIconPng = embeddedFile("icons/net.png");
    return cls;
}

bool RegisterDesktopClass_fc(bool install, std::string* why) {
    const platform::DesktopClass cls = NetFileDesktopClass_fc(platform::runningProgramPath());
    return install ? installDesktopClass(cls, why) : removeDesktopClass(cls, why);
}

void RegistryProblemBox_fc(const char* what) {
    box(FormatText_fc("Couldn't completely enter Tarvek into Windows Registry%s,\nbecause: %s", what,
                      errorText().c_str()));
}

void InstallProblemBox_fc(const char* what) {
    box(FormatText_fc("Tarvek should be run once from an account with power-user privileges to properly install "
                      "it.\n%sbecause: %s",
                      what, errorText().c_str()));
}

void RegisterProgram_fc(const std::string& commandline) {
    // The longest line accepted is 517 characters. Returning here also leaves ProgramFolder_fc and
    // the desktop class untouched.
    if (commandline.size() >= MAX_COMMAND_LINE) {
        box("Didn't enter Tarvek into Windows Registry because length of path to file \"Tarvek.exe\" is too long.,\n"
            "Tarvek should still work without any problem.");
        return;
    }
    Paths p = pathsOf(commandline);
    ProgramFolder_fc = folderOf(p.plain);
    writeMachineKeys(p);
    writeFileClass(p);
    writeDesktopClass();
    // Stops at the first root that fails to flush, so at most one box appears for this step.
    for (regkey_fc* root : {HKEY_CURRENT_USER_fc, HKEY_LOCAL_MACHINE_fc, HKEY_CLASSES_ROOT_fc})
        if (RegFlushKey_fc(root) != 0) {
            RegistryProblemBox_fc(" (updating file problem)");
            break;
        }
}
