// The registry calls over the key-store files.
#include "Win_Face/Registry.h"

#include "Platform/Basics.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace platform;

namespace {

// Wraps the key store in calls that answer numeric codes. Opening a key joins its parent's path
// with the sub key and allocates a handle that the caller must pass to RegCloseKey_fc, while the
// three roots are static objects. Store errors pass through `failed`, which keeps them for
// SystemErrorText_fc; the -1 for a null key does not set the last error.
regkey_fc machine{{KeyRoot::Machine, "", true}, true};
regkey_fc classes{{KeyRoot::Classes, "", true}, true};
regkey_fc user{{KeyRoot::User, "", true}, true};

int32_t failed(int32_t code) {
    // Success leaves an earlier error in place, so the last error means something only after a
    // failure.
    if (code != REG_OK_fc) setLastError({ErrorDomain::Keys, code});
    return code;
}

std::string pathUnder(const regkey_fc* key, const char* subkey) {
    std::string sub = subkey ? subkey : "";
    // "Software" and "App" give "Software\App"; when either side is empty no backslash is added.
    if (key->key.path.empty()) return sub;
    return sub.empty() ? key->key.path : key->key.path + "\\" + sub;
}

void copyCut(char* buffer, size_t size, const std::string& text) {
    // With no room even for the terminator, nothing is written.
    if (size == 0) return;
    std::snprintf(buffer, size, "%s", text.c_str());
}

} // namespace

regkey_fc* const HKEY_LOCAL_MACHINE_fc = &machine;
regkey_fc* const HKEY_CLASSES_ROOT_fc = &classes;
regkey_fc* const HKEY_CURRENT_USER_fc = &user;

int32_t RegErrorCode_fc(KeyStatus status) {
    switch (status) {
    case KeyStatus::Ok: return REG_OK_fc;
    case KeyStatus::NotFound: return REG_NOT_FOUND_fc;
    case KeyStatus::AccessDenied: return REG_ACCESS_DENIED_fc;
    case KeyStatus::WrongType: return REG_WRONG_TYPE_fc;
    case KeyStatus::TooLong: return REG_TOO_LONG_fc;
    case KeyStatus::IoError: return REG_IO_ERROR_fc;
    }
    return REG_IO_ERROR_fc;
}

int32_t RegDefaultValue_fc(regkey_fc* root, const char* subkey, char* out, size_t size) {
    if (size > 0) out[0] = '\0';
    if (!root) return -1;
    Key key;
    if (openKey(root->key.root, pathUnder(root, subkey), false, false, key) != KeyStatus::Ok) return -1;
    std::string text;
    // Only a key that cannot be opened answers -1; a value that cannot be read leaves `out` empty
    // and still answers 0.
    if (getText(key, "", text, 259) == KeyStatus::Ok) copyCut(out, size, text);
    return 0;
}

int32_t RegOpenKey_fc(regkey_fc* key, const char* subkey, regkey_fc** out, bool write, bool* existed) {
    // Cleared first, so a caller sees null after any failure.
    if (out) *out = nullptr;
    if (existed) *existed = false;
    if (!key || !out) return -1;
    Key opened;
    bool there = false;
    int32_t code = RegErrorCode_fc(openKey(key->key.root, pathUnder(key, subkey), write, true, opened, &there));
    if (code != REG_OK_fc) return failed(code);
    *out = new regkey_fc{opened, false};
    if (existed) *existed = there;
    return REG_OK_fc;
}

int32_t RegOpenForWrite_fc(regkey_fc* key, const char* subkey, regkey_fc** out, bool* existed) {
    return RegOpenKey_fc(key, subkey, out, true, existed);
}

int32_t RegSetString_fc(regkey_fc* key, const char* name, const char* text) {
    if (!key) return -1;
    KeyStatus status = text ? setText(key->key, name ? name : "", text) : deleteValue(key->key, name ? name : "");
    return failed(RegErrorCode_fc(status));
}

int32_t RegGetString_fc(regkey_fc* key, const char* name, char* buffer, size_t size) {
    if (size > 0) buffer[0] = '\0';
    if (!key) return -1;
    std::string text;
    // One byte is held back for the terminator, so a text within the limit is copied whole.
    KeyStatus status = getText(key->key, name ? name : "", text, size > 0 ? size - 1 : 0);
    if (status == KeyStatus::Ok) copyCut(buffer, size, text);
    // Returned before `failed`, so a value of another kind sets no last error.
    if (status == KeyStatus::WrongType) return REG_OK_fc;
    return failed(RegErrorCode_fc(status));
}

int32_t RegSetBinary_fc(regkey_fc* key, const char* name, const void* bytes, size_t length) {
    if (!key) return -1;
    const auto* b = static_cast<const uint8_t*>(bytes);
    return failed(RegErrorCode_fc(setBytes(key->key, name ? name : "", std::vector<uint8_t>(b, b + length))));
}

int32_t RegCloseKey_fc(regkey_fc* key) {
    // The roots are not from `new` and must not be deleted; null is accepted.
    if (key && !key->root) delete key;
    return REG_OK_fc;
}

int32_t RegFlushKey_fc(regkey_fc* root) {
    if (!root) return -1;
    // An opened key works too, but its whole root is flushed.
    return failed(RegErrorCode_fc(flush(root->key.root)));
}

char* SystemErrorText_fc(char* buffer, size_t size) {
    copyCut(buffer, size, errorText(lastError()));
    return buffer;
}
