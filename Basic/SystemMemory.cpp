// The memory the system can give: Linux's own estimate of available memory and free swap,
// bounded by the process's resource limits and its control group (version 2) limit.
#include "Basic/SystemMemory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t UNKNOWN = SIZE_MAX;

// The value in kB of a "Name: value kB" line of /proc/meminfo, in bytes; UNKNOWN without it.
size_t meminfobytes(const char* name) {
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file) return UNKNOWN;
    char line[256];
    size_t bytes = UNKNOWN;
    const size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, file)) {
        unsigned long long kb = 0;
        if (std::strncmp(line, name, length) == 0 && line[length] == ':' &&
            std::sscanf(line + length + 1, "%llu", &kb) == 1) {
            bytes = static_cast<size_t>(kb) * 1024;
            break;
        }
    }
    std::fclose(file);
    return bytes;
}

// A file holding one number (or "max"); UNKNOWN when it can't be read or says "max".
size_t filenumber(const char* path) {
    FILE* file = std::fopen(path, "r");
    if (!file) return UNKNOWN;
    unsigned long long value = 0;
    const bool read = std::fscanf(file, "%llu", &value) == 1;
    std::fclose(file);
    return read ? static_cast<size_t>(value) : UNKNOWN;
}

// What the process's control group still allows: its limit less what it uses.
size_t cgroupbytes() {
    FILE* file = std::fopen("/proc/self/cgroup", "r");
    if (!file) return UNKNOWN;
    char line[512];
    char path[600] = "";
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "0::", 3) != 0) continue;
        line[std::strcspn(line, "\n")] = 0;
        std::snprintf(path, sizeof path, "/sys/fs/cgroup%s", line + 3);
        break;
    }
    std::fclose(file);
    if (!path[0]) return UNKNOWN;
    char file1[700], file2[700];
    std::snprintf(file1, sizeof file1, "%s/memory.max", path);
    std::snprintf(file2, sizeof file2, "%s/memory.current", path);
    const size_t limit = filenumber(file1);
    const size_t used = filenumber(file2);
    if (limit == UNKNOWN || used == UNKNOWN) return UNKNOWN;
    return limit > used ? limit - used : 0;
}

size_t limitbytes(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UNKNOWN;
    return static_cast<size_t>(limit.rlim_cur);
}
}  // namespace

size_t systemmemoryavailable_ut() {
    size_t bytes = meminfobytes("MemAvailable");
    const size_t swap = meminfobytes("SwapFree");
    if (bytes != UNKNOWN && swap != UNKNOWN) bytes += swap;
    for (const size_t bound : {cgroupbytes(), limitbytes(RLIMIT_AS), limitbytes(RLIMIT_DATA)})
        bytes = std::min(bytes, bound);
    return bytes;
}

bool systemcangive_ut(size_t bytes, size_t* available) {
    if (available) *available = UNKNOWN;
    if (bytes < MEASURED_TABLE_BYTES_UT) return true;
    const size_t can = systemmemoryavailable_ut();
    if (available) *available = can;
    return bytes <= can;
}
