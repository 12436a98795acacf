// File services of the face: the length of a file (the foundation's measure), the check of
// a file name, and the remembered folder (the folder of the file last chosen, empty until
// one is chosen).

#include "Face/Files.h"

#include <cstring>
#include <string>

#include "Basic/File.h"
#include "Basic/Strings.h"

namespace {
std::string lastfolder;
} // namespace

int64_t FileLength_fc(const char* path) {
    return filelength_ut(path);
}

char* checkfilename(const char* name, char* buf) {
    const char* reason = !name ? "is NULL" : name[0] == '\0' ? "is empty" : nullptr;
    if (!reason) return nullptr;
    if (!buf) return newstr_ut(reason);
    std::strcpy(buf, reason);
    return buf;
}

const char* LastFolder_fc() {
    return lastfolder.c_str();
}

void SetLastFolder_fc(const char* folder) {
    lastfolder = folder ? folder : "";
}
