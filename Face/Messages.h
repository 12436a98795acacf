// Messages in words: the console (Messages text and message log), the display of numbered
// messages by display level, the internal-error question and the yes/no question.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "Basic/Error.h"

extern bool MessageLogOn_fc;
extern char* MessageLogName_fc;  // owned copy, or NULL
extern int32_t MessageBeepCount_fc;

int ConsoleWriteV_fc(const char* fmt, va_list args) PRINTF_LIKE_SY(1, 0);
int ConsolePrintf_fc(const char* fmt, ...) PRINTF_LIKE_SY(1, 2);
int ConsolePrintForced_fc(const char* fmt, ...) PRINTF_LIKE_SY(1, 2);

int ReportMessageV_fc(int32_t num, int32_t severity, int32_t level, const char* fmt,
                      va_list args) PRINTF_LIKE_SY(4, 0);
int ReportMessage_fc(int32_t num, int32_t severity, int32_t level, const char* fmt, ...)
    PRINTF_LIKE_SY(4, 5);
void AlertUser_fc(const char* fmt, ...) PRINTF_LIKE_SY(1, 2);

// 1 Skip (abort state set to -3999), 0 Proceed; Exit ends the process.
int InternalErrorDialog_fc(int32_t num, const char* fmt, va_list args) PRINTF_LIKE_SY(2, 0);

bool AskYesNo_fc(bool dflt, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
