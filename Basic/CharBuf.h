// Growable character buffer: the text is begin..end and the storage ends at limit; all
// three are NULL while there is no storage. Growth takes the larger of twice the capacity
// plus 16 and the size needed. When growth fails the text is dropped, the buffer is left
// empty and marked failed, and every later write into it is skipped.
#pragma once

#include <cstddef>

#include "Basic/Error.h"

struct CharBuf {
    char* begin = nullptr;
    char* end = nullptr;
    char* limit = nullptr;
    bool failed = false; // growth failed; writes are skipped until freecharbuf_ut

    CharBuf() = default;
    ~CharBuf();
    CharBuf(const CharBuf&) = delete;
    CharBuf& operator=(const CharBuf&) = delete;
    CharBuf(CharBuf&& other) noexcept;
    CharBuf& operator=(CharBuf&& other) noexcept;

    size_t size() const { return static_cast<size_t>(end - begin); }
    size_t capacity() const { return static_cast<size_t>(limit - begin); }
    size_t room() const { return static_cast<size_t>(limit - end); }
    bool empty() const { return end == begin; }

    // Makes room for n more bytes after end; false when there is none (the buffer failed).
    bool reserve(size_t n);
    void append(const void* bytes, size_t len);
    // A NUL-terminated text; NULL appends nothing.
    void append(const char* text);
    void push(char c);
    // Appends printf-style formatted text, numbers written in the "C" locale whatever the
    // process locale says.
    void appendf(const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
    // Keeps the storage, drops the text.
    void clear() { end = begin; }

    // The text, NUL-terminated after end (the NUL is not part of the text); "" when there
    // is no storage.
    const char* c_str();
    // Hands the text over as an allocated string and leaves the buffer without storage;
    // NULL when the buffer failed.
    char* takestr();
};

// Grows the buffer's capacity to at least needed bytes; false when the buffer failed.
bool growcharbuf_ut(CharBuf* buf, size_t needed);
// Releases the storage and makes the buffer fresh again (the failed mark included).
void freecharbuf_ut(CharBuf* buf);
