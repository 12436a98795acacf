// The program's resources compiled in: the resource texts and the files they name, so the
// program runs from any folder. Generated from `resources/` at build time.
#pragma once

#include <cstddef>

struct EmbeddedFile {
    const char* name; // relative to resources/
    const unsigned char* data;
    size_t size;
};

extern const char* const EmbeddedResourceText;
extern const EmbeddedFile EmbeddedResourceFiles[];
extern const size_t EmbeddedResourceFileCount;
