// The registry as the user's own files: `[path]` sections of `"name"=text:"…"` and
// `"name"=bytes:hex` lines (the default value has the empty name). Every change reads,
// merges and writes the file under an advisory lock, through a new file created
// exclusively with mode 0600 and renamed over the old one, so two writers lose nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class KeyRoot : uint8_t { User, Machine, Classes };
enum class KeyStatus : uint8_t { Ok, NotFound, AccessDenied, WrongType, TooLong, IoError };

struct Key {
    KeyRoot root = KeyRoot::User;
    std::string path;
    bool write = false;
};

// The file a root is kept in (XDG folders, else under $HOME).
std::string keyFile(KeyRoot root);
KeyStatus openKey(KeyRoot root, const std::string& path, bool write, bool create, Key& key, bool* existed = nullptr);
KeyStatus setText(const Key& key, const std::string& name, const std::string& text);
KeyStatus setBytes(const Key& key, const std::string& name, const std::vector<uint8_t>& bytes);
KeyStatus getText(const Key& key, const std::string& name, std::string& text, size_t limit = SIZE_MAX);
KeyStatus getBytes(const Key& key, const std::string& name, std::vector<uint8_t>& bytes);
KeyStatus deleteValue(const Key& key, const std::string& name);
// Replaces a file of the user's safely: a new file created exclusively (mode 0600) beside it,
// synced, then renamed over it; the folders are made when missing.
KeyStatus replaceFile(const std::string& file, const std::string& text);

// Removes the key at `path` with every key below it ("path\\…"); NotFound when none was there.
KeyStatus deleteKey(KeyRoot root, const std::string& path);

// Sets many text values under one lock and one write; nothing is written when every value
// already holds its text. `changed` tells whether anything was written.
struct KeyText {
    std::string path, name, text;
};
KeyStatus setTexts(KeyRoot root, const std::vector<KeyText>& values, bool* changed = nullptr);

// Changes are written at once; this only checks that the file can be read.
KeyStatus flush(KeyRoot root);

} // namespace platform
