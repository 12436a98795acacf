// The registry calls over the key store: three roots (the machine's, the classes' and the
// current user's, all kept in the user's own files) and keys opened under them. Results
// are error codes, 0 for success; a failure is also made the thread's last error, whose
// text `SystemErrorText_fc` gives.
#pragma once

#include "Platform/KeyStore.h"

#include <cstddef>
#include <cstdint>

struct regkey_fc {
    platform::Key key;
    bool root = false; // a root is never closed
};

extern regkey_fc* const HKEY_LOCAL_MACHINE_fc;
extern regkey_fc* const HKEY_CLASSES_ROOT_fc;
extern regkey_fc* const HKEY_CURRENT_USER_fc;

// Error codes of the registry calls.
constexpr int32_t REG_OK_fc = 0, REG_NOT_FOUND_fc = 2, REG_ACCESS_DENIED_fc = 5, REG_WRONG_TYPE_fc = 13,
                  REG_IO_ERROR_fc = 29, REG_TOO_LONG_fc = 234;

int32_t RegErrorCode_fc(platform::KeyStatus status);
// Copies the key's default value (at most 259 characters) into `out`: 0, or -1 when the
// key cannot be opened.
int32_t RegDefaultValue_fc(regkey_fc* root, const char* subkey, char* out, size_t size);
// Creates or opens the sub key; `existed` tells whether it was there. -1 without a key.
int32_t RegOpenKey_fc(regkey_fc* key, const char* subkey, regkey_fc** out, bool write, bool* existed);
int32_t RegOpenForWrite_fc(regkey_fc* key, const char* subkey, regkey_fc** out, bool* existed);
// Sets a text value; NULL deletes the value.
int32_t RegSetString_fc(regkey_fc* key, const char* name, const char* text);
// A text value is copied; any other kind, a missing value or one too long leaves the
// buffer empty (a value of another kind answers 0).
int32_t RegGetString_fc(regkey_fc* key, const char* name, char* buffer, size_t size);
int32_t RegSetBinary_fc(regkey_fc* key, const char* name, const void* bytes, size_t length);
int32_t RegCloseKey_fc(regkey_fc* key);
// Flushes a root: its error code.
int32_t RegFlushKey_fc(regkey_fc* root);
// The text of the thread's last error, cut to the buffer (always terminated).
char* SystemErrorText_fc(char* buffer, size_t size);
