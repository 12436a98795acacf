// Parts of a path: folder, name and extension. Both '/' and '\' separate folders (names
// from old files use '\'); ':' is an ordinary character. The extension is what follows
// the last '.' of the name part, so a dot in a folder name never starts one.
#pragma once

#include <cstddef>

// A new string (free with freemem_ut) holding everything up to and including the last
// separator; empty when there is none or the path is NULL.
char* dirpart_ut(const char* path);

// The name after the last separator. The path must not be NULL.
const char* namepart_ut(const char* path);
inline char* namepart_ut(char* path) {
    return const_cast<char*>(namepart_ut(static_cast<const char*>(path)));
}

// The extension after the name part's last '.', or the terminating NUL when it has none.
const char* extpart_ut(const char* path);
inline char* extpart_ut(char* path) {
    return const_cast<char*>(extpart_ut(static_cast<const char*>(path)));
}

// The name part's last '.', or the terminating NUL when it has none.
const char* extwithdot_ut(const char* path);
inline char* extwithdot_ut(char* path) {
    return const_cast<char*>(extwithdot_ut(static_cast<const char*>(path)));
}

// Cuts the extension and its '.' in place; returns the path.
char* cutext_ut(char* path);

// Appends ext to the path in its buffer of `pathsize` bytes, unless the path already ends
// with ext or with altext (NULL for none; both compared with case). Returns the path, or
// NULL with the path untouched when the longer path would not fit.
char* addext_ut(char* path, size_t pathsize, const char* ext, const char* altext);
