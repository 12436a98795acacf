// Trimming, overflow and in-place lines of the Messages text.
#include "Win_Face/MessagesWindow.h"

#include "Basic/Product.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string stateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') return state;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state";
}

// Makes each missing folder of `path` (mode 0700 for the ones made here).
bool makeFolders(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// The folder opened without following a link at its last step; -1 when it is no folder.
int openFolder(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0;
}

// Moves `n` forward to the start of a UTF-8 character, so a cut never splits one.
int32_t characterStart(const std::string& text, int32_t n) {
    while (n < static_cast<int32_t>(text.size()) && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
    return n;
}

} // namespace

std::string MessagesOverflowPath_fc() {
    return stateFolder() + "/tarvek/" + PRODUCT_NAME_pz + " Messages Overflow.txt";
}

bool WriteMessagesOverflow_fc(const std::string& text) {
    std::string path = MessagesOverflowPath_fc();
    std::string folder = path.substr(0, path.rfind('/'));
    std::string name = path.substr(path.rfind('/') + 1);
    if (!makeFolders(folder)) return false;
    int dir = openFolder(folder);
    if (dir < 0) return false;
    std::string temp;
    int fd = -1;
    std::random_device seed;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        temp = "." + name + "." + std::to_string(seed() % 1000000) + ".tmp";
        fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    bool written = fd >= 0 && writeAll(fd, text);
    if (fd >= 0) ::close(fd);
    // A rename replaces whatever stands at the name, a link included, never its target.
    bool replaced = written && ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
    if (fd >= 0 && !replaced) ::unlinkat(dir, temp.c_str(), 0);
    ::close(dir);
    return replaced;
}

void AddMessagesText_fc(EditText_fc& control, bool* endedwithcr, const char* text) {
    std::string add = text ? text : "";
    if (static_cast<int64_t>(add.size()) > MESSAGES_LIMIT_fc) {
        bool kept = WriteMessagesOverflow_fc(add);
        add = kept ? "[... too big to print - put in file '" + MessagesOverflowPath_fc() + "']\r\n"
                   : std::string("[... too big to print ...]\r\n");
    }
    int32_t exist = control.length();
    int64_t total = int64_t(exist) + int64_t(add.size());
    if (total > MESSAGES_LIMIT_fc) {
        int64_t r = std::max<int64_t>(total - MESSAGES_LIMIT_fc, MESSAGES_DROP_fc);
        int32_t cut = characterStart(control.text(), static_cast<int32_t>(std::min<int64_t>(r, exist)));
        control.select(0, cut);
        control.replaceSelection("", false);
    }
    int32_t end = control.length();
    int32_t from = end;
    if (*endedwithcr) from = control.lineStart(control.lineOf(end));
    bool endscr = !add.empty() && add.back() == '\r';
    if (endscr) add.pop_back();
    *endedwithcr = endscr;
    control.select(from, end);
    control.replaceSelection(add, false);
    // The newest line in view, from its start: a long line must not leave the window
    // scrolled sideways.
    control.scrollToCaret();
}
