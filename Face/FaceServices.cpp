// Stand-ins of the later face services (no windows, no menus), and the number question
// asked through the display's text box.

#include "Face/FaceServices.h"

#include <cstdarg>
#include <cstdio>

#include <string>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Numbers.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Face/Display.h"
#include "Face/Messages.h"

namespace {
constexpr size_t MAX_WAIT_MESSAGE = 1028;
// A number answer: its default text and what may be typed.
constexpr size_t MAX_NUMBER_ANSWER = 30;
constexpr int DEFAULT_NUMBER_DIGITS = 5;
}  // namespace

texteditor_fc* NewTextEditor_fc(bool, bool, const void*) { return nullptr; }
void SetMenuBar_fc(int32_t) {}
void AfterCommandHook_fc() {}

bool AskNumber_fc(double* value, int32_t* digits, double lowest, double highest,
                  bool acceptundefined, const char* fmt, ...) {
    if (ASSERT_GIVES_UP_SY(lowest != UNDEF_DBL && highest != UNDEF_DBL && highest >= lowest && value))
        return false;
    if (!env_sy || env_sy->HasUserInteraction != 1) return false;
    char prompt[MAX_ERR_LEN];
    va_list args;
    va_start(args, fmt);
    vformatmessage_sy(prompt, fmt, args);
    va_end(args);
    const int shown = digits ? *digits : DEFAULT_NUMBER_DIGITS;
    for (;;) {
        if (abortstate_ut == USER_ABORT) return false;
        char answer[MAX_NUMBER_ANSWER + 1];
        std::snprintf(answer, sizeof answer, "%s", *value == UNDEF_DBL ? "" : realtostr_sy(*value, shown));
        ConsolePrintf_fc("%s: ", prompt);
        // Typing a number at the console comes with the console's line reading.
        if (env_sy->UserInteraction != 1 || !CurrentDisplay_fc().AskText(prompt, answer, sizeof answer)) {
            ConsolePrintf_fc("CANCEL\n");
            return false;
        }
        ConsolePrintf_fc("%s\n", answer);
        double number = UNDEF_DBL;
        int read = 0;
        if (strtonumdigits_sy(answer, &number, &read, nullptr) != 0) {
            message_sy(false, DIALOG_BOX, ERROR_SEV, env_sy, -2008, "'%s' is not a proper number", answer);
            continue;
        }
        if (number == UNDEF_DBL && !acceptundefined) {
            message_sy(false, DIALOG_BOX, ERROR_SEV, env_sy, -2397, "A number must be entered (or press cancel)");
            continue;
        }
        if (number != UNDEF_DBL && !(lowest <= number && number <= highest)) {
            std::string low = realtostr_sy(lowest, shown);
            message_sy(false, DIALOG_BOX, ERROR_SEV, env_sy, -2140, "The number must be between %s and %s",
                       low.c_str(), realtostr_sy(highest, shown));
            continue;
        }
        *value = number;
        if (digits) *digits = read;
        return true;
    }
}

wait_fc* WaitF_fc(wait_fc* wait, const char* fmt, ...) {
    if (!wait) return nullptr;
    char text[MAX_WAIT_MESSAGE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    wait->message = newstr_ut(text);
    return wait;
}

namespace {
int32_t reportsbeforehalt = 0;  // 0: no halt scripted
}  // namespace

bool WaitProgress_fc(wait_fc*, double, double) {
    if (reportsbeforehalt <= 0) return false;
    return --reportsbeforehalt == 0;
}

void ScriptHalt_fc(int32_t count) { reportsbeforehalt = count > 0 ? count : 0; }

void EndWait_fc(wait_fc* wait) {
    if (!wait) return;
    freemem_ut(wait->message);
    wait->message = nullptr;
}
