// Messages in words: the console (Messages text and message log), the display of numbered
// messages by display level, message boxes, the internal-error question and the yes/no
// question, and whether questions are asked at all and in which form.
#pragma once

#include <string>

#include <cstdarg>
#include <cstdint>

#include "Basic/Error.h"
#include "Basic/FaceHooks.h"
#include "Face/Display.h"
#include "Face/NobodyToAsk.h"

// Level-2 messages since the outermost command began; the first few sound one by one.
extern int32_t MessageBeepCount_fc;
constexpr int32_t SOUNDED_ONE_BY_ONE_fc = 3;

int ConsoleWriteV_fc(const char* fmt, va_list args) PRINTF_LIKE_SY(1, 0);
int ConsolePrintf_fc(const char* fmt, ...) PRINTF_LIKE_SY(1, 2);
int ConsolePrintForced_fc(const char* fmt, ...) PRINTF_LIKE_SY(1, 2);

int ReportMessageV_fc(int32_t num, int32_t severity, int32_t level, const char* fmt,
                      va_list args) PRINTF_LIKE_SY(4, 0);
int ReportMessage_fc(int32_t num, int32_t severity, int32_t level, const char* fmt, ...)
    PRINTF_LIKE_SY(4, 5);
void AlertUser_fc(const char* fmt, ...) PRINTF_LIKE_SY(1, 2);

// A message box with OK (and Cancel when `withcancel`); Cancel sets the abort state.
DisplayAnswer_fc MessageBoxLevel_fc(const char* text, const char* caption, int32_t severity,
                                    bool withcancel);
// Says that a feature is missing (a notice, or the error -2195 without user interaction)
// and stops the command: the abort state becomes -3999. The message's result, or the
// error's number.
int NotYetAvailable_fc();

// 1 Skip (abort state set to -3999), 0 Proceed; Exit ends the process.
int InternalErrorDialog_fc(int32_t num, const char* fmt, va_list args) PRINTF_LIKE_SY(2, 0);

// True while questions are asked: the environment has user interaction and no call of a
// client is running. Otherwise every question gives its default at once.
bool QuestionsAsked_fc();
// While one lives (work that nobody may be watching: a peer's transaction, a print from the
// command line), reports are shown no higher than the warning sound: they go to the Messages
// window and its log, never to a box that would wait on a person. Nested guards are one.
class BoxlessReports_fc {
  public:
    BoxlessReports_fc();
    ~BoxlessReports_fc();
    BoxlessReports_fc(const BoxlessReports_fc&) = delete;
    BoxlessReports_fc& operator=(const BoxlessReports_fc&) = delete;

  private:
    const facehooks_sy* outer_;
};
// A run nobody watches (a print from the command line), from its start to its end: no
// question is asked and no box shown, and every message that would have been shown goes to
// standard error. The run counts its error reports, so that it can end with a failure.
void RunUnattended_fc();
bool RunsUnattended_fc();
int32_t UnattendedErrors_fc();
// Writes a text on standard error as the unattended run's report: "Tarvek: " and the text.
void TellStandardError_fc(const std::string& text);
// True while they are asked in boxes and dialogs rather than on the console.
bool QuestionsInDialogs_fc();

// A yes/no question with `dflt` for Enter: true for yes.
bool AskYesNo_fc(bool dflt, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
