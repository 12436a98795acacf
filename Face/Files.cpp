// File services of the face: the length of a file, the check of a file name, and the
// remembered folder (the folder of the file last chosen, empty until one is chosen).

#include "Face/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Basic/Error.h"
#include "Basic/Strings.h"

namespace {
std::string lastfolder;
} // namespace

// Opened without blocking and checked to be a regular file before it is measured, so a
// FIFO or a device never stalls the caller and a directory is "not a file" (-1).
int64_t FileLength_fc(const char* path) {
    if (!path) return -1;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    int64_t length = lseek(fd, 0, SEEK_END);
    if (length < 0) {
        showerror_sy(-2475, "disk error trying to read from file '%s'", path);
        length = -2;
    }
    if (close(fd) != 0 && length >= 0) showwarning_sy(-2476, "couldn't close file '%s'", path);
    return length;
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
