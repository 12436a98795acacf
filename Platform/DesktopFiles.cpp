// The desktop entry, the mime types and the icons of a program's document types.
#include "Platform/DesktopFiles.h"

#include "Platform/KeyStore.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Writes and removes the files that tie a program's document types to the desktop: its entry, a
// mime package and PNG icons. filesOf pairs each path with its bytes, and both installDesktopClass
// and removeDesktopClass go through that list, so they agree on what belongs to an installation.
// After the files are dealt with, refreshAll runs the cache programs found on the PATH and waits
// for them. Whether a class is installed is judged by comparing the entry on disk with the text
// that would be written now.
extern char** environ;

namespace platform {

namespace {

std::string lowered(std::string text) {
    // The cast matters: tolower is undefined for the negative values a plain char can have.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string iconFolder(const char* context) { return desktopDataFolder() + "/icons/hicolor/32x32/" + context; }

// The icon name the desktop looks up for a type: its '/' made '-'.
std::string typeIconName(const std::string& mimeType) {
    // "application/x-foo" becomes "application-x-foo". The icon's file name and the icon element
    // of the mime package both come from here and have to match.
    std::string name = mimeType;
    for (char& c : name)
        if (c == '/') c = '-';
    return name;
}

std::string mimePackagePath(const DesktopClass& cls) {
    // The id is lowered here, in the icon's file name and in the entry's Icon key, while
    // desktopEntryPath keeps its case: "Foo" gives foo.xml and foo.png but Foo.desktop.
    return desktopDataFolder() + "/mime/packages/" + lowered(cls.id) + ".xml";
}

// Every file an installation writes, with its bytes.
std::vector<std::pair<std::string, std::string>> filesOf(const DesktopClass& cls) {
    std::vector<std::pair<std::string, std::string>> files = {
        {desktopEntryPath(cls), desktopEntryText(cls)},
        {mimePackagePath(cls), mimePackageText(cls)},
        {iconFolder("apps") + "/" + lowered(cls.id) + ".png", cls.programIconPng},
    };
    // One document icon serves every type, so it is written once for each under that type's name.
    for (const DocumentType& type : cls.types)
        files.emplace_back(iconFolder("mimetypes") + "/" + typeIconName(type.mimeType) + ".png", cls.documentIconPng);
    return files;
}

// An argument of Exec, quoted: inside the quotes '"', '`', '$' and '\' take a backslash,
// and the value's own escaping doubles every backslash; '%' is written "%%".
std::string execArgument(const std::string& word) {
    std::string quoted = "\"";
    for (char c : word) {
        // Two levels are undone by the reader. A '$' is written as two backslashes and '$';
        // reading the value leaves one backslash and '$', and reading the quotes leaves '$'.
        if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
        // Three here and the character itself below make four backslashes, which the first reading
        // halves to two and the second to one.
        if (c == '\\') quoted += "\\\\\\";
        quoted += c == '%' ? std::string("%%") : std::string(1, c);
    }
    return quoted + "\"";
}

// A line feed in a value would end its line and let the rest pass for another key of the entry.
// The cast keeps UTF-8 bytes from 0x80 up from looking negative and so counting as control
// characters.
bool hasControl(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

std::string xmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // Needed because these texts also stand inside double-quoted attributes.
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

bool readWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives false, which installing treats as a file to write and
    // desktopClassInstalled as not installed.
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    // The last folder has no ':' after it; its end is then the string's size, and the next start
    // lies one past that, which ends the loop.
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/" + program;
        // Empty folders are skipped: "/a::/b" tries /a and /b and not the current directory.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Runs a refresh program on a folder, when it is installed, and waits for it; its output
// is not the user's business.
void refresh(const char* program, const std::string& folder) {
    std::string path = onPath(program);
    if (path.empty()) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams of the child go to /dev/null. The parent's own are untouched, because
    // the actions apply in the child.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // argv wants writable strings, so both are copied into locals that live past the spawn. No
    // shell is involved, and a folder with spaces stays one argument.
    std::string name = program;
    std::string argument = folder;
    char* argv[] = {name.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        // A signal can interrupt the wait, which is then taken up again; leaving early would keep
        // the ended child as a zombie. The exit status is not looked at, nor is a failed spawn
        // reported.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }
    posix_spawn_file_actions_destroy(&actions);
}

void refreshAll() {
    refresh("update-mime-database", desktopDataFolder() + "/mime");
    refresh("update-desktop-database", desktopDataFolder() + "/applications");
}

// Returns false so that a caller can set the reason and its result in one expression; why may be
// null.
bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

} // namespace

std::string desktopDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset.
    if (data && *data) return data;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/share";
}

std::string desktopEntryPath(const DesktopClass& cls) { return desktopDataFolder() + "/applications/" + cls.id + ".desktop"; }

std::string desktopEntryText(const DesktopClass& cls) {
    // The empty text is the sign of refusal that installDesktopClass tests for.
    if (hasControl(cls.program) || hasControl(cls.name)) return {};
    std::string types;
    // Every type ends with ';', the last one too.
    for (const DocumentType& type : cls.types) types += type.mimeType + ";";
    const std::string program = execArgument(cls.program);
    // The %f stands outside the quoted program because it is a field code the desktop replaces
    // with the file; a '%' in the path itself has been doubled by execArgument.
    return "[Desktop Entry]\nType=Application\nName=" + cls.name + "\nExec=" + program + " %f\nIcon=" +
           lowered(cls.id) + "\nMimeType=" + types + "\nTerminal=false\nActions=print;\n\n[Desktop Action print]\nName=Print\nExec=" +
           program + " " + cls.printOption + " %f\n";
}

std::string mimePackageText(const DesktopClass& cls) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const DocumentType& type : cls.types)
        text += "  <mime-type type=\"" + xmlText(type.mimeType) + "\">\n    <comment>" + xmlText(cls.comment) +
                "</comment>\n    <icon name=\"" + xmlText(typeIconName(type.mimeType)) + "\"/>\n    <glob pattern=\"" +
                xmlText(type.glob) + "\"/>\n  </mime-type>\n";
    return text + "</mime-info>\n";
}

bool desktopClassInstalled(const DesktopClass& cls) {
    std::string text;
    // An exact comparison, so an entry naming another path for the program counts as not
    // installed. The icons and the mime package are not looked at.
    return readWhole(desktopEntryPath(cls), text) && text == desktopEntryText(cls);
}

bool installDesktopClass(const DesktopClass& cls, std::string* why) {
    // Checked before the first write, so a refused class leaves no files behind.
    if (desktopEntryText(cls).empty()) return fail(why, "the program's path holds a control character");
    for (const auto& [path, bytes] : filesOf(cls)) {
        std::string old;
        // Files that already hold the right bytes are not written again.
        if (readWhole(path, old) && old == bytes) continue;
        // Stops at the first failure: files written before it stay, and the caches are not
        // refreshed.
        if (replaceFile(path, bytes) != KeyStatus::Ok) return fail(why, path + " could not be written");
    }
    refreshAll();
    return true;
}

bool removeDesktopClass(const DesktopClass& cls, std::string* why) {
    bool ok = true;
    for (const auto& [path, bytes] : filesOf(cls))
        if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
            ok = fail(why, path + " could not be removed: " + std::strerror(errno));
        }
    refreshAll();
    return ok;
}

} // namespace platform
