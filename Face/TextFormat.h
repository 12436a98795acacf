// Formatting into new text of whatever length the result needs, for the face's messages,
// questions and prompts.
#pragma once

#include <cstdarg>
#include <string>

#include "Basic/Error.h"

std::string VFormatText_fc(const char* fmt, va_list args) PRINTF_LIKE_SY(1, 0);
std::string FormatText_fc(const char* fmt, ...) PRINTF_LIKE_SY(1, 2);
