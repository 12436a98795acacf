// Formatting into new text: short texts through a buffer on the stack, longer ones into
// text of their exact length (a format error gives empty text); cutting UTF-8 text to a
// room of bytes on a character boundary.

#include "Face/TextFormat.h"

#include <cstdio>

namespace {
constexpr size_t SHORT_TEXT = 512;
} // namespace

std::string VFormatText_fc(const char* fmt, va_list args) {
    char small[SHORT_TEXT];
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < sizeof small) return std::string(small, length);
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    return text;
}

std::string FormatText_fc(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = VFormatText_fc(fmt, args);
    va_end(args);
    return text;
}

size_t Utf8CutLength_fc(const char* text, size_t length, size_t room) {
    if (length <= room) return length;
    size_t cut = room;
    while (cut > 0 && ContinuesUtf8_fc(text[cut])) --cut;
    return cut;
}
