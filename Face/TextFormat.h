// Formatting into new text of whatever length the result needs, for the face's messages,
// questions and prompts, and cutting UTF-8 text to a room of bytes without splitting a
// character.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "Basic/Error.h"

std::string VFormatText_fc(const char* fmt, va_list args) PRINTF_LIKE_SY(1, 0);
std::string FormatText_fc(const char* fmt, ...) PRINTF_LIKE_SY(1, 2);

// True for a byte that continues a UTF-8 character rather than starting one.
inline bool ContinuesUtf8_fc(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// The length of the first `length` bytes of text once cut to at most `room` bytes, before
// the character that would not fit whole.
size_t Utf8CutLength_fc(const char* text, size_t length, size_t room);
