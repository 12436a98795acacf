// The platform's start and stop, the program's facts and the screen metrics.
#include "Platform/Platform.h"

#include "Platform/Dialog.h"
#include "Platform/Draw.h"
#include "Platform/Toolbar.h"
#include "Platform/Menu.h"
#include "Platform/Picture.h"
#include "Platform/Print.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

// Null outside startPlatform and stopPlatform. backend() dereferences it without a test, so
// callers ask platformStarted first.
std::unique_ptr<Backend> current;
Program theProgram;
Screen theScreen;

std::string selfPath(const char* argv0) {
    char buf[4096];
    // readlink writes no end mark, so the string is built from the length it returns; argv[0]
    // serves only when the link cannot be read.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    return argv0 ? argv0 : "";
}

ShowState showFromEnvironment() {
    const char* show = std::getenv("PLATFORM_SHOW");
    return show && std::strcmp(show, "minimised") == 0 ? ShowState::Minimised : ShowState::Normal;
}

} // namespace

std::string joinCommandLine(const std::string& path, const std::vector<std::string>& words) {
    // Only blanks and tabs cause quoting, and quotes inside a word are not escaped: /bin/app with
    // "a b" and c reads /bin/app "a b" c.
    auto quoted = [](const std::string& w) {
        return w.find_first_of(" \t") == std::string::npos ? w : "\"" + w + "\"";
    };
    std::string line = quoted(path);
    for (const std::string& w : words) line += " " + quoted(w);
    return line;
}

void startPlatform(std::unique_ptr<Backend> backendToUse, int argc, char** argv) {
    current = std::move(backendToUse);
    theProgram = Program{};
    theProgram.path = selfPath(argc > 0 ? argv[0] : nullptr);
    size_t slash = theProgram.path.rfind('/');
    // Keeps the slash: /opt/x/app gives /opt/x/.
    theProgram.folder = slash == std::string::npos ? "./" : theProgram.path.substr(0, slash + 1);
    for (int i = 1; i < argc; ++i) theProgram.arguments.emplace_back(argv[i]);
    theProgram.commandLine = joinCommandLine(theProgram.path, theProgram.arguments);
    theProgram.requestedShow = showFromEnvironment();
}

void stopPlatform() {
    // The backend goes last because printing still needs it to end an open job, and printing and
    // pictures come before resetContexts because they delete contexts of their own.
    resetPrinting();
    resetPictures();
    resetDialogs();
    resetToolbars();
    resetWindows();
    resetContexts();
    resetMenus();
    resetQueue();
    current.reset();
    theScreen = Screen{};
}

bool platformStarted() { return current != nullptr; }

Backend& backend() { return *current; }

const Program& program() { return theProgram; }
const Screen& screen() { return theScreen; }
void setScreen(const Screen& metrics) { theScreen = metrics; }

void beep() {
    if (current) current->beep(false);
}

void warningBeep() {
    if (current) current->beep(true);
}

} // namespace platform
