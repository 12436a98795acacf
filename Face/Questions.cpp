// Questions in words. Each asks in a dialog while the environment is interactive, else on
// the console, reading keys through the display; every answer is printed with "%s", so
// typed text never becomes a format. Buffers are never written past their length.

#include "Face/Questions.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "Basic/EnvironRecord.h"
#include "Basic/Product.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Numbers.h"
#include "Basic/Product.h"
#include "Basic/SpecialVals.h"
#include "Face/Display.h"
#include "Face/FaceReports.h"
#include "Face/Messages.h"
#include "Face/Sound.h"
#include "Face/TextFormat.h"

namespace {

constexpr int BACKSPACE_KEY = 8;
constexpr int DELETE_KEY = 127; // what a terminal's backspace key sends
constexpr size_t NUMBER_ANSWER_LEN = 31; // 30 characters and the terminator
constexpr int DEFAULT_NUMBER_DIGITS = 5;
// Keys that answer no question are kept, and beep only past this many.
constexpr size_t KEY_BUFFER_LEN = 80;

// Copies at most size - 1 bytes of the text and terminates it; a cut never splits a
// UTF-8 character.
void copyanswer(char* buffer, size_t size, const std::string& text) {
    if (size == 0) return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.copy(buffer, n);
    buffer[n] = '\0';
}

bool isstop(int key, const char* stops) {
    return key != '\0' && std::strchr(stops, key) != nullptr;
}

// The prompt of a mode, or false for a mode that does not exist.
bool printlineprompt(char* buffer, size_t length, int32_t mode) {
    switch (mode) {
    case 0:
        return true;
    case 1:
        ConsolePrintf_fc(": ");
        return true;
    case 2:
    case 3:
        if (length > 0) copyanswer(buffer, length, buffer);
        ConsolePrintf_fc(" (%s): ", length > 0 ? buffer : "");
        return true;
    default:
        return false;
    }
}

// One three-button change question (dialog 152 or 154): true unless cancelled, with
// `first` set for Save or Apply.
bool askchanges(int32_t dialog, const std::string& text, const char* firstword, bool* first) {
    DisplayAnswer_fc answer = CurrentDisplay_fc().Changes(dialog, (text + "?").c_str());
    if (answer == DisplayAnswer_fc::Cancel) {
        ConsolePrintf_fc("%s\n", "CANCEL");
        return false;
    }
    *first = answer != DisplayAnswer_fc::Discard;
    ConsolePrintf_fc("%s\n", *first ? firstword : "DISCARD");
    return true;
}

// The same in text mode: `no` keys discard, `yes` keys take the first button, any other
// stop (Escape, Enter, c) cancels.
bool typechanges(const char* no, const char* yes, bool* first) {
    const std::string stops = std::string(no) + yes + "cC\x1b\r\n";
    char typed[KEY_BUFFER_LEN];
    int key = ReadConsoleLine_fc(typed, stops.c_str(), sizeof typed, 0);
    if (isstop(key, no)) {
        *first = false;
        return true;
    }
    if (isstop(key, yes)) {
        *first = true;
        return true;
    }
    return false;
}

// A number's default text and its reading. The range message writes its bounds with the
// digits shown.
enum class NumberRead { Taken, Asked };

NumberRead checknumber(const char* answer, double lowest, double highest, bool acceptundefined,
                       int shown, double* number, int* read) {
    if (strtonumdigits_sy(answer, number, read, nullptr) != 0) {
        message_sy(false, DIALOG_BOX, ERROR_SEV, env_sy, ERROR_SY(facereport::NotANumber), answer);
        return NumberRead::Asked;
    }
    if (*number == UNDEF_DBL) {
        if (acceptundefined) return NumberRead::Taken;
        message_sy(false, DIALOG_BOX, ERROR_SEV, env_sy, ERROR_SY(facereport::NumberMissing));
        return NumberRead::Asked;
    }
    if (lowest <= *number && *number <= highest) return NumberRead::Taken;
    const std::string low = realtostr_sy(lowest, shown);
    message_sy(false, DIALOG_BOX, ERROR_SEV, env_sy, ERROR_SY(facereport::NumberOutOfRange),
               low.c_str(), realtostr_sy(highest, shown));
    return NumberRead::Asked;
}

} // namespace

// ---- Console lines

int ReadConsoleLine_fc(char* buffer, const char* stops, size_t length, int32_t mode) {
    if (ASSERT_GIVES_UP_SY(stops)) return 0;
    if (!QuestionsAsked_fc()) return stops[0];
    if (!printlineprompt(buffer, length, mode)) return 0;
    std::string line;
    bool typed = false;
    int key;
    for (;;) {
        key = CurrentDisplay_fc().TextKey();
        if (key == EOF) {
            key = ESCAPE_KEY;
            break;
        }
        if (isstop(key, stops)) break;
        if (key == BACKSPACE_KEY || key == DELETE_KEY) {
            if (line.empty()) {
                Beep_fc();
                continue;
            }
            line.pop_back();
        } else if (key == '\0') {
            continue;
        } else if (line.size() + 1 < length) {
            line += static_cast<char>(key);
        } else {
            Beep_fc();
            continue;
        }
        typed = true;
    }
    const bool keepdefault = (mode == 2 || mode == 3) && !typed;
    if (!keepdefault) copyanswer(buffer, length, line);
    return key;
}

bool AskLine_fc(char* buffer, size_t length, int32_t mode) {
    int key = ReadConsoleLine_fc(buffer, "\r\n\x1b", length, mode);
    ConsolePrintf_fc("\n");
    return key != ESCAPE_KEY;
}

// ---- Questions

bool AskSaveChanges_fc(const char* name, const char* folder, bool quitting, bool* save) {
    if (!QuestionsAsked_fc()) {
        *save = false;
        return true;
    }
    const char* when = quitting ? "quitting" : "closing";
    std::string text =
        folder ? FormatText_fc("Save changes to %s document '%s' in directory %s before %s",
                               PRODUCT_NAME_pz, name, folder, when)
               : FormatText_fc("Save changes to %s document '%s' before %s", PRODUCT_NAME_pz, name, when);
    ConsolePrintf_fc("%s (y/n)? ", text.c_str());
    if (QuestionsInDialogs_fc()) return askchanges(SAVE_CHANGES_DIALOG, text, "SAVE", save);
    return typechanges("nNfF0dD", "yYoOtT1sS", save);
}

bool AskApplyChanges_fc(const char* what, const char* before, bool* apply) {
    *apply = false;
    if (!QuestionsAsked_fc()) return false;
    std::string text = FormatText_fc("Apply changes%s before %s", what ? what : "", before);
    ConsolePrintf_fc("%s (y/n)? ", text.c_str());
    if (QuestionsInDialogs_fc()) return askchanges(APPLY_CHANGES_DIALOG, text, "APPLY", apply);
    return typechanges("nNfF0dD", "yYoOtT1aA", apply);
}

void AskText_fc(char* buffer, size_t length, int32_t mode, bool* cancelled, const char* fmt, ...) {
    if (cancelled) *cancelled = false;
    if (!QuestionsAsked_fc()) return;
    va_list args;
    va_start(args, fmt);
    std::string prompt = VFormatText_fc(fmt, args);
    va_end(args);
    ConsolePrintf_fc("%s: ", prompt.c_str());
    bool answered;
    if (QuestionsInDialogs_fc()) {
        if ((mode == 0 || mode == 1) && length > 0) buffer[0] = '\0';
        std::string answer;
        answered = CurrentDisplay_fc().AskText(prompt.c_str(), length > 0 ? buffer : "", &answer);
        if (answered) {
            copyanswer(buffer, length, answer);
            ConsolePrintf_fc("%s\n", length > 0 ? buffer : "");
        } else {
            ConsolePrintf_fc("%s\n", "CANCEL");
        }
    } else {
        answered = AskLine_fc(buffer, length, mode);
    }
    if (cancelled && !answered) *cancelled = true;
}

bool AskNumber_fc(double* value, int32_t* digits, double lowest, double highest,
                  bool acceptundefined, const char* fmt, ...) {
    ASSERT_SY(lowest != UNDEF_DBL);
    ASSERT_SY(highest != UNDEF_DBL);
    ASSERT_SY(highest >= lowest);
    if (ASSERT_GIVES_UP_SY(value)) return false;
    if (!QuestionsAsked_fc()) return false;
    va_list args;
    va_start(args, fmt);
    const std::string prompt = VFormatText_fc(fmt, args);
    va_end(args);
    const int shown = digits ? *digits : DEFAULT_NUMBER_DIGITS;
    for (;;) {
        if (abortstate_ut == USER_ABORT) return false;
        char answer[NUMBER_ANSWER_LEN];
        copyanswer(answer, sizeof answer, realtostr_sy(*value, shown));
        bool cancelled = false;
        AskText_fc(answer, sizeof answer, 2, &cancelled, "%s", prompt.c_str());
        if (cancelled) return false;
        double number = UNDEF_DBL;
        int read = shown;
        if (checknumber(answer, lowest, highest, acceptundefined, shown, &number, &read) ==
            NumberRead::Taken) {
            *value = number;
            if (digits) *digits = read;
            return true;
        }
    }
}
