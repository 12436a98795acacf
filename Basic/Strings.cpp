// Strings. Allocated strings come from the allocator and are freed with freemem_ut.

#include "Basic/Strings.h"

#include <cstring>

#include "Basic/Memory.h"

char* newstr_ut(const char* s) {
    if (!s) return nullptr;
    size_t length = std::strlen(s);
    char* copy = static_cast<char*>(newmem_ut(length + 1));
    std::memcpy(copy, s, length + 1);
    return copy;
}
