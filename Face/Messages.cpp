// Messages in words. Console text goes to the message log (appended, file closed after
// every write, so the log survives a crash) and, while the environment lets it, to the
// display's Messages text. Numbered messages are printed, sounded or boxed by display
// level; nothing is shown while the abort state says the command is being stopped.

#include "Face/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Basic/EnvironRecord.h"
#include "Basic/Memory.h"
#include "Basic/Product.h"
#include "Face/Display.h"
#include "Face/Events.h"
#include "Face/Sound.h"

bool MessageLogOn_fc = false;
char* MessageLogName_fc = nullptr;
int32_t MessageBeepCount_fc = 0;

namespace {

// Before messages are up, console texts of this length or more are not shown.
constexpr size_t SHORT_TEXT_LEN = 512;
// Only the first few level-2 messages of a command sound.
constexpr int32_t SOUNDED_PER_COMMAND = 3;

std::string formatv(const char* fmt, va_list args) {
    char small[SHORT_TEXT_LEN];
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

std::string format(const char* fmt, ...) PRINTF_LIKE_SY(1, 2);
std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = formatv(fmt, args);
    va_end(args);
    return text;
}

// Only ASCII letters are raised: a first byte of a UTF-8 sequence stays as it is.
void raisefirstletter(std::string& text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = text[0] - 'a' + 'A';
}

void appendtolog(const std::string& text) {
    if (!MessageLogName_fc) return;
    FILE* log = std::fopen(MessageLogName_fc, "a");
    if (!log) return;
    std::fwrite(text.data(), 1, text.size(), log);
    std::fclose(log);
}

bool consoleshown() {
    return !env_sy || (env_sy->HasUserInteraction != 0 && env_sy->ConsoleOutput != 0);
}

bool isinteractive() {
    return env_sy && env_sy->UserInteraction == 1 && env_sy->HasUserInteraction == 1;
}

const char* severityname(int32_t severity) {
    if (severity < XXX_SEV) severity = XXX_SEV;
    if (severity > INTERNAL_ERROR_SEV) severity = INTERNAL_ERROR_SEV;
    return severitynames_sy[severity];
}

// The number text: the message number made positive, none for 0. Kept in 64 bits so
// that the most negative number cannot overflow.
long positive(int32_t num) {
    return static_cast<long>(-static_cast<int64_t>(num));
}

void showmessagebox(int32_t num, int32_t severity, int32_t level, const std::string& text) {
    std::string caption =
        num ? format("%s %s #%ld", PRODUCT_NAME_pz, severityname(severity), positive(num))
            : format("%s %s", PRODUCT_NAME_pz, severityname(severity));
    raisefirstletter(caption);
    DisplayAnswer_fc answer =
        CurrentDisplay_fc().MessageBox(num, severity, level, text.c_str(), caption.c_str(), true);
    if (answer == DisplayAnswer_fc::Cancel) abortstate_ut = USER_ABORT;
}

// Text mode: keys up to one that answers; Enter (or the end of input) gives the default.
bool readyesno(bool dflt) {
    int key = WaitForKey_fc();
    while (key == '\0' || !std::strchr("yYoOtT1nNfF0\r\n", key))
        key = WaitForKey_fc();
    if (key == '\r' || key == '\n') return dflt;
    return dflt ? !std::strchr("nNfF0", key) : std::strchr("yYoOtT1", key) != nullptr;
}

// The internal-error question and its answer are also written to the standard error
// stream: without windows the Messages text is out of the user's sight.
void printinternalerror(const char* fmt, const char* text) PRINTF_LIKE_SY(1, 0);
void printinternalerror(const char* fmt, const char* text) {
    ConsolePrintForced_fc("%s", format(fmt, text).c_str());
    std::fprintf(stderr, fmt, text);
    std::fflush(stderr);
}

// The process's exit code is the message number's low byte, but never 0, which
// would tell the caller that all went well.
int exitcodeof(int32_t num) {
    int code = num & 0xFF;
    return code ? code : 1;
}

} // namespace

// ---- Console

int ConsoleWriteV_fc(const char* fmt, va_list args) {
    bool longallowed = env_sy && env_sy->startstage >= MESSAGES_UP_STAGE;
    std::string text = formatv(fmt, args);
    if (text.size() >= SHORT_TEXT_LEN && !longallowed) return 0;
    if (MessageLogOn_fc) appendtolog(text);
    if (!consoleshown()) return 0;
    CurrentDisplay_fc().MessagesText(text.c_str());
    return static_cast<int>(text.size());
}

int ConsolePrintf_fc(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int written = ConsoleWriteV_fc(fmt, args);
    va_end(args);
    return written;
}

int ConsolePrintForced_fc(const char* fmt, ...) {
    int32_t saveduser = 0, savedconsole = 0;
    if (env_sy) {
        saveduser = env_sy->HasUserInteraction;
        savedconsole = env_sy->ConsoleOutput;
        env_sy->HasUserInteraction = 1;
        env_sy->ConsoleOutput = 1;
    }
    va_list args;
    va_start(args, fmt);
    int written = ConsoleWriteV_fc(fmt, args);
    va_end(args);
    if (env_sy) {
        env_sy->HasUserInteraction = saveduser;
        env_sy->ConsoleOutput = savedconsole;
    }
    return written;
}

// ---- Numbered messages

int ReportMessageV_fc(int32_t num, int32_t severity, int32_t level, const char* fmt, va_list args) {
    if (abortstate_ut == USER_ABORT) return USER_ABORT;
    std::string numtext = num ? std::to_string(positive(num)) : std::string();
    std::string message = formatv(fmt, args);
    if (severity >= WARNING_SEV) {
        if (env_sy && env_sy->mesgcontext) message.insert(0, env_sy->mesgcontext);
        raisefirstletter(message);
    }
    if (level <= NOT_SHOWN) return 0;
    if (severity >= WARNING_SEV)
        ConsolePrintf_fc("\n**%s** %s.\n", numtext.c_str(), message.c_str());
    else
        ConsolePrintf_fc("[%s]  %s.\n", numtext.c_str(), message.c_str());
    if (level == PRINTED) return 0;
    if (level == WARNING_SOUND) {
        if (MessageBeepCount_fc++ < SOUNDED_PER_COMMAND) WarningBeep_fc();
        return abortstate_ut;
    }
    if (isinteractive())
        showmessagebox(num, severity, level, message);
    else if (AskYesNo_fc(false, "Abort?"))
        abortstate_ut = USER_ABORT;
    return abortstate_ut;
}

int ReportMessage_fc(int32_t num, int32_t severity, int32_t level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int result = ReportMessageV_fc(num, severity, level, fmt, args);
    va_end(args);
    return result;
}

void AlertUser_fc(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    ReportMessageV_fc(0, NOTICE_SEV, DIALOG_BOX, fmt, args);
    va_end(args);
}

// ---- Questions

int InternalErrorDialog_fc(int32_t num, const char* fmt, va_list args) {
    std::string detail = formatv(fmt, args);
    std::string text =
        num ? format("%s internal error (%ld): %s", PRODUCT_NAME_pz, positive(num), detail.c_str())
            : format("%s internal error: %s", PRODUCT_NAME_pz, detail.c_str());
    printinternalerror("\n%s\n", text.c_str());
    bool textmode =
        env_sy && env_sy->startstage >= FULLY_STARTED_STAGE && env_sy->UserInteraction != 1;
    if (textmode) printinternalerror("%s", "(Exit, Skip, Proceed): ");
    DisplayAnswer_fc answer = CurrentDisplay_fc().InternalError(num, text.c_str(), textmode);
    switch (answer) {
    case DisplayAnswer_fc::Exit:
        printinternalerror("%s\n\n", "EXIT");
        std::exit(exitcodeof(num));
    case DisplayAnswer_fc::Proceed:
        printinternalerror("%s\n\n", "PROCEED");
        return 0;
    default:
        printinternalerror("%s\n\n", "SKIP");
        abortstate_ut = USER_ABORT;
        return 1;
    }
}

bool AskYesNo_fc(bool dflt, const char* fmt, ...) {
    if (!env_sy || env_sy->HasUserInteraction != 1) return dflt;
    va_list args;
    va_start(args, fmt);
    std::string question = formatv(fmt, args);
    va_end(args);
    ConsolePrintf_fc("%s (%s) ", question.c_str(), dflt ? "YES/no" : "yes/NO");
    if (env_sy->UserInteraction != 1) return readyesno(dflt);
    bool yes = CurrentDisplay_fc().YesNo(question.c_str(), PRODUCT_NAME_pz, dflt);
    ConsolePrintf_fc("%s\n", yes ? "YES" : "NO");
    return yes;
}
