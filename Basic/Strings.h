// Strings: allocating copies, buffer copies, in-place editors, equalities and queries,
// character sets and interned names.
#pragma once

#include <cstddef>

// New copy of s from the allocator; NULL for NULL.
char* newstr_ut(const char* s);
