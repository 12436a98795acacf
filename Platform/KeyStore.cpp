// The key-store files: parsing, merging one change and replacing the file safely.
#include "Platform/KeyStore.h"

#include "Platform/Basics.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Keeps named values, grouped into sections by path, in one text file per root. A lookup parses
// the whole file into a Store and picks the value out; a change to a store goes through modify,
// which locks, loads, edits, formats and replaces the file, so that what another process wrote
// before is merged and not lost. A Key holds just the root, the path and the write flag: nothing
// stays open between calls. Lookups take no lock, because the rename in replaceFileBody swaps in a
// complete file.
struct Value {
    bool bytes = false;
    std::string data; // raw bytes for both kinds
};
using Section = std::map<std::string, Value>;
using Store = std::map<std::string, Section>;

// An empty variable counts as unset. Without HOME the folder is relative to the current directory,
// such as "./.config".
std::string folderOf(const char* xdg, const char* fallback) {
    const char* dir = std::getenv(xdg);
    if (dir && *dir) return dir;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + fallback;
}

void makeFolders(const std::string& file) {
    // Starting at 1 skips the root slash: "/a/b/c.keys" makes "/a", then "/a/b", and leaves the
    // file name alone. mkdir fails on folders that exist, which does no harm; one that could not
    // be made shows up when a file is opened in it.
    for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1))
        mkdir(file.substr(0, slash).c_str(), 0700);
}

// Line breaks must not reach the file raw, as parse splits it at '\n' before it looks at quotes.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Reads a quoted text at s[i] ('"'); false when it is not closed.
bool readQuoted(const std::string& s, size_t& i, std::string& out) {
    // On success i ends just past the closing quote, where parseValue goes on reading.
    if (i >= s.size() || s[i] != '"') return false;
    for (++i; i < s.size(); ++i) {
        if (s[i] == '"') return ++i, true;
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            // Any other escaped character stands for itself, which brings back the quote and the
            // backslash written by escaped.
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += s[i];
        }
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One value line; false for a damaged one, which is skipped.
bool parseValue(const std::string& line, std::string& name, Value& value) {
    size_t i = 0;
    // When the name ends the line, i equals its size and compare sees an empty string, so the line
    // is refused without an exception.
    if (!readQuoted(line, i, name) || line.compare(i, 1, "=") != 0) return false;
    ++i;
    if (line.compare(i, 5, "text:") == 0) {
        i += 5;
        return readQuoted(line, i, value.data) && i == line.size();
    }
    if (line.compare(i, 6, "bytes:") != 0) return false;
    value.bytes = true;
    // Takes digits in pairs. After "bytes:0a1" the loop stops at the lone '1', short of the line's
    // end, so the value is refused; "bytes:" with nothing behind it is a valid empty value.
    for (i += 6; i + 1 < line.size(); i += 2) {
        int hi = hexDigit(line[i]), lo = hexDigit(line[i + 1]);
        if (hi < 0 || lo < 0) return false;
        value.data += static_cast<char>(hi * 16 + lo);
    }
    return i == line.size();
}

Store parse(const std::string& text) {
    Store store;
    // Stays valid while sections are added, since a std::map does not move its elements. Null
    // until the first header: value lines before that are ignored.
    Section* section = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // A header seen twice continues the same section, and a name seen twice keeps its last
            // value.
            section = &store[line.substr(1, line.size() - 2)];
            continue;
        }
        std::string name;
        Value value;
        if (section && parseValue(line, name, value)) (*section)[name] = value;
    }
    return store;
}

std::string format(const Store& store) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const auto& [path, section] : store) {
        out += "[" + path + "]\n";
        for (const auto& [name, value] : section) {
            out += "\"" + escaped(name) + "\"=";
            if (!value.bytes) {
                out += "text:\"" + escaped(value.data) + "\"\n";
                continue;
            }
            out += "bytes:";
            // The bytes must be unsigned to index the table: 0xe9 gives 14 and 9, written "e9",
            // where a negative char would index before it.
            for (unsigned char c : value.data) out += hex[c >> 4], out += hex[c & 15];
            out += "\n";
        }
    }
    return out;
}

KeyStatus readFile(const std::string& file, std::string& text) {
    FILE* f = std::fopen(file.c_str(), "rb");
    // A missing file is told apart from an unreadable one because load takes the first for an
    // empty store.
    if (!f) return errno == ENOENT ? KeyStatus::NotFound : KeyStatus::AccessDenied;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool bad = std::ferror(f);
    std::fclose(f);
    return bad ? KeyStatus::IoError : KeyStatus::Ok;
}

KeyStatus load(KeyRoot root, Store& store) {
    std::string text;
    KeyStatus status = readFile(keyFile(root), text);
    if (status == KeyStatus::NotFound) return KeyStatus::Ok;
    // Failing here matters to modify: going on with an empty store would replace the file with
    // little more than the new change.
    if (status != KeyStatus::Ok) return status;
    store = parse(text);
    return KeyStatus::Ok;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop goes on from what was taken, and
        // repeats a call that a signal interrupted.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    // The data must be on disk before the caller renames the file over the old one.
    return fsync(fd) == 0;
}

KeyStatus replaceFileBody(const std::string& file, const std::string& text) {
    // The temporary file lies beside the target because rename cannot cross file systems; the
    // process id keeps two processes from sharing one.
    std::string temp = file + ".new" + std::to_string(getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return KeyStatus::IoError;
    bool ok = writeAll(fd, text);
    // close comes first in the condition so that the descriptor is closed even after a failed
    // write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return KeyStatus::IoError;
    }
    return KeyStatus::Ok;
}

// Runs `change` on the current store under the root's lock and writes the result when the
// change answers Ok.
template <class Change>
KeyStatus modify(KeyRoot root, Change change) {
    std::string file = keyFile(root);
    makeFolders(file);
    // The lock has a file of its own: the rename puts a new file in place of the store, and a lock
    // on the old one would not hold off whoever opens the new one.
    int lock = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return KeyStatus::AccessDenied;
    flock(lock, LOCK_EX);
    Store store;
    KeyStatus status = load(root, store);
    if (status == KeyStatus::Ok) status = change(store);
    // A change that answers anything but Ok, such as NotFound from a deletion, leaves the file
    // untouched.
    if (status == KeyStatus::Ok) status = replaceFileBody(file, format(store));
    flock(lock, LOCK_UN);
    ::close(lock);
    if (status != KeyStatus::Ok) setLastError({ErrorDomain::Keys, static_cast<int32_t>(status)});
    return status;
}

KeyStatus setValue(const Key& key, const std::string& name, Value value) {
    if (!key.write) return KeyStatus::AccessDenied;
    return modify(key.root, [&](Store& store) {
        // Makes the section if it is not there yet, and replaces an old value of either kind.
        store[key.path][name] = value;
        return KeyStatus::Ok;
    });
}

KeyStatus findValue(const Key& key, const std::string& name, Value& value) {
    Store store;
    KeyStatus status = load(key.root, store);
    if (status != KeyStatus::Ok) return status;
    auto section = store.find(key.path);
    if (section == store.end()) return KeyStatus::NotFound;
    auto found = section->second.find(name);
    if (found == section->second.end()) return KeyStatus::NotFound;
    value = found->second;
    return KeyStatus::Ok;
}

} // namespace

std::string keyFile(KeyRoot root) {
    // With XDG_CONFIG_HOME unset and HOME "/home/u" this is "/home/u/.config/tarvek/user.keys".
    if (root == KeyRoot::User) return folderOf("XDG_CONFIG_HOME", "/.config") + "/tarvek/user.keys";
    return folderOf("XDG_DATA_HOME", "/.local/share") + "/tarvek/machine.keys";
}

KeyStatus openKey(KeyRoot root, const std::string& path, bool write, bool create, Key& key, bool* existed) {
    Store store;
    KeyStatus status = load(root, store);
    if (status != KeyStatus::Ok) return status;
    bool there = store.count(path) != 0;
    if (existed) *existed = there;
    if (!there && !create) return KeyStatus::NotFound;
    key = Key{root, path, write};
    // A missing section is made only when both create and write are given.
    if (there || !write) return there ? KeyStatus::Ok : KeyStatus::NotFound;
    return modify(root, [&](Store& s) {
        // Indexing alone adds an empty section; format still writes its header, so the key is
        // found later without any values.
        s[path];
        return KeyStatus::Ok;
    });
}

KeyStatus setText(const Key& key, const std::string& name, const std::string& text) {
    return setValue(key, name, Value{false, text});
}

KeyStatus setBytes(const Key& key, const std::string& name, const std::vector<uint8_t>& bytes) {
    return setValue(key, name, Value{true, std::string(bytes.begin(), bytes.end())});
}

KeyStatus getText(const Key& key, const std::string& name, std::string& text, size_t limit) {
    Value value;
    KeyStatus status = findValue(key, name, value);
    if (status != KeyStatus::Ok) return status;
    if (value.bytes) return KeyStatus::WrongType;
    // The limit counts bytes and is inclusive. On any failure the caller's text stays as it was.
    if (value.data.size() > limit) return KeyStatus::TooLong;
    text = value.data;
    return KeyStatus::Ok;
}

KeyStatus getBytes(const Key& key, const std::string& name, std::vector<uint8_t>& bytes) {
    Value value;
    KeyStatus status = findValue(key, name, value);
    if (status != KeyStatus::Ok) return status;
    if (!value.bytes) return KeyStatus::WrongType;
    bytes.assign(value.data.begin(), value.data.end());
    return KeyStatus::Ok;
}

KeyStatus deleteValue(const Key& key, const std::string& name) {
    if (!key.write) return KeyStatus::AccessDenied;
    return modify(key.root, [&](Store& store) {
        auto section = store.find(key.path);
        if (section == store.end() || section->second.erase(name) == 0) return KeyStatus::NotFound;
        return KeyStatus::Ok;
    });
}

KeyStatus replaceFile(const std::string& file, const std::string& text) {
    makeFolders(file);
    return replaceFileBody(file, text);
}

KeyStatus deleteKey(KeyRoot root, const std::string& path) {
    return modify(root, [&](Store& store) {
        size_t before = store.size();
        std::erase_if(store, [&](const auto& section) {
            const std::string& p = section.first;
            // Takes the key and those below it: deleting "A\B" removes "A\B" and "A\B\C" but not
            // "A\BC", whose next character is no backslash.
            return p == path || (p.size() > path.size() && p.compare(0, path.size(), path) == 0 && p[path.size()] == '\\');
        });
        return store.size() == before ? KeyStatus::NotFound : KeyStatus::Ok;
    });
}

KeyStatus setTexts(KeyRoot root, const std::vector<KeyText>& values, bool* changed) {
    if (changed) *changed = false;
    Store current;
    KeyStatus status = load(root, current);
    if (status != KeyStatus::Ok) return status;
    bool differs = false;
    for (const KeyText& v : values) {
        auto section = current.find(v.path);
        // The empty iterator is a placeholder: the test below checks for a missing section first
        // and never looks at it then.
        auto found = section == current.end() ? Section::iterator() : section->second.find(v.name);
        if (section == current.end() || found == section->second.end() || found->second.bytes ||
            found->second.data != v.text)
            differs = true;
    }
    // Equal values end here, without a lock or a rewrite of the file.
    if (!differs) return KeyStatus::Ok;
    if (changed) *changed = true;
    return modify(root, [&](Store& store) {
        // All values go in under one lock and one replacement, so a reader sees either none or all
        // of them.
        for (const KeyText& v : values) store[v.path][v.name] = Value{false, v.text};
        return KeyStatus::Ok;
    });
}

KeyStatus flush(KeyRoot root) {
    Store store;
    // Changes are already on disk when their calls return Ok, so this only reports whether the
    // file can be read; a missing one is Ok.
    return load(root, store);
}

} // namespace platform
