// Growable character buffer. Invariant: either begin, end and limit are all NULL, or
// begin <= end <= limit with begin..limit one block of the caller-sized allocator. A failed
// buffer holds no storage and takes no text until freecharbuf_ut makes it fresh again.

#include "Basic/CharBuf.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Basic/Memory.h"
#include "Basic/OutChan.h"

namespace {

void dropstorage(CharBuf* buf) {
    if (buf->begin) freemem2_ut(buf->begin, buf->capacity());
    buf->begin = buf->end = buf->limit = nullptr;
}

} // namespace

bool growcharbuf_ut(CharBuf* buf, size_t needed) {
    if (buf->failed) return false;
    size_t capacity = buf->capacity();
    if (needed <= capacity) return true;
    size_t doubled = 2 * capacity + 16;
    size_t newcapacity = doubled > needed ? doubled : needed;
    size_t length = buf->size();
    char* storage = static_cast<char*>(resizemem_ut(buf->begin, capacity, newcapacity));
    if (!storage) {
        // A text with a piece missing is worse than none: drop it and refuse later writes.
        dropstorage(buf);
        buf->failed = true;
        return false;
    }
    buf->begin = storage;
    buf->end = storage + length;
    buf->limit = storage + newcapacity;
    return true;
}

void freecharbuf_ut(CharBuf* buf) {
    dropstorage(buf);
    buf->failed = false;
}

CharBuf::~CharBuf() {
    dropstorage(this);
}

CharBuf::CharBuf(CharBuf&& other) noexcept
    : begin(std::exchange(other.begin, nullptr)), end(std::exchange(other.end, nullptr)),
      limit(std::exchange(other.limit, nullptr)), failed(std::exchange(other.failed, false)) {}

CharBuf& CharBuf::operator=(CharBuf&& other) noexcept {
    if (this != &other) {
        dropstorage(this);
        begin = std::exchange(other.begin, nullptr);
        end = std::exchange(other.end, nullptr);
        limit = std::exchange(other.limit, nullptr);
        failed = std::exchange(other.failed, false);
    }
    return *this;
}

bool CharBuf::reserve(size_t n) {
    if (failed) return false;
    return n <= room() || growcharbuf_ut(this, size() + n);
}

void CharBuf::append(const void* bytes, size_t len) {
    // Bytes from this buffer's own text must be found again after growth moves it.
    const char* from = static_cast<const char*>(bytes);
    bool own = begin && from >= begin && from < limit;
    size_t offset = own ? static_cast<size_t>(from - begin) : 0;
    if (len == 0 || !reserve(len)) return;
    if (own) from = begin + offset;
    std::memmove(end, from, len);
    end += len;
}

void CharBuf::append(const char* text) {
    if (text) append(text, std::strlen(text));
}

void CharBuf::push(char c) {
    if (!reserve(1)) return;
    *end++ = c;
}

void CharBuf::appendf(const char* fmt, ...) {
    if (failed) return;
    va_list args;
    va_start(args, fmt);
    va_list retry;
    va_copy(retry, args);
    // The NUL that vsnprintf writes lands in the room after the text and is not kept.
    int length = vformatc_sy(end, room(), fmt, args);
    if (length >= 0 && static_cast<size_t>(length) >= room() &&
        reserve(static_cast<size_t>(length) + 1))
        vformatc_sy(end, room(), fmt, retry);
    if (length >= 0 && static_cast<size_t>(length) < room()) end += length;
    va_end(retry);
    va_end(args);
}

const char* CharBuf::c_str() {
    if (!reserve(1)) return "";
    *end = '\0';
    return begin;
}

char* CharBuf::takestr() {
    if (!reserve(1)) return nullptr;
    *end = '\0';
    char* text = begin;
    begin = end = limit = nullptr;
    return text;
}
