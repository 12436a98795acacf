// Parts of a path: folder, name and extension. '/' and '\' both separate folders; the
// functions that hand back a pointer point into the caller's path.

#include "Basic/FilePath.h"

#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"

namespace {

bool isseparator(char c) {
    return c == '/' || c == '\\';
}

// One past the last separator, or the start when there is none.
const char* afterlastseparator(const char* path) {
    const char* after = path;
    for (const char* p = path; *p; ++p)
        if (isseparator(*p)) after = p + 1;
    return after;
}

}  // namespace

char* dirpart_ut(const char* path) {
    if (!path) return newstr_ut("");
    size_t length = static_cast<size_t>(afterlastseparator(path) - path);
    char* dir = newarray_ut<char>(length + 1);
    std::memcpy(dir, path, length);
    dir[length] = '\0';
    return dir;
}

const char* namepart_ut(const char* filepname) {
    if (ASSERT_GIVES_UP_SY(filepname)) return nullptr;
    if (!filepname) return nullptr;
    return afterlastseparator(filepname);
}

const char* extwithdot_ut(const char* path) {
    const char* name = namepart_ut(path);
    if (!name) return nullptr;
    const char* dot = std::strrchr(name, '.');
    return dot ? dot : name + std::strlen(name);
}

const char* extpart_ut(const char* path) {
    const char* dot = extwithdot_ut(path);
    if (!dot) return nullptr;
    return *dot ? dot + 1 : dot;
}

char* cutext_ut(char* path) {
    char* dot = extwithdot_ut(path);
    if (dot) *dot = '\0';
    return path;
}

char* addext_ut(char* path, size_t pathsize, const char* ext, const char* altext) {
    ASSERT_OR_RETURN_SY(path && ext, nullptr);
    if (issuffix_ut(ext, path) || (altext && issuffix_ut(altext, path))) return path;
    size_t length = std::strlen(path);
    size_t extlength = std::strlen(ext);
    if (length + extlength >= pathsize) return nullptr;
    std::memcpy(path + length, ext, extlength + 1);
    return path;
}
