// Messages in words. Console text goes to the message log (appended, file closed after
// every write, so the log survives a crash) and, while the environment lets it, to the
// display's Messages text. Numbered messages are printed, sounded or boxed by display
// level; nothing is shown while the abort state says the command is being stopped.

#include "Face/Messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Basic/EnvironRecord.h"
#include "Basic/Memory.h"
#include "Basic/Product.h"
#include "Face/ApiWords.h"
#include "Face/Display.h"
#include "Face/Events.h"
#include "Face/FaceReports.h"
#include "Face/MessageLog.h"
#include "Face/Questions.h"
#include "Face/Sound.h"
#include "Face/TextFormat.h"

int32_t MessageBeepCount_fc = 0;

namespace {

// Before messages are up, console texts longer than this are not shown.
constexpr size_t SHORT_TEXT_LEN = 512;

// Only ASCII letters are raised: a first byte of a UTF-8 sequence stays as it is.
void raisefirstletter(std::string& text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = text[0] - 'a' + 'A';
}

bool consoleshown() {
    return !env_sy || (env_sy->HasUserInteraction != 0 && env_sy->ConsoleOutput != 0);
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

DisplayAnswer_fc showbox(int32_t num, int32_t severity, int32_t level, const char* text,
                         const char* caption, bool withcancel) {
    DisplayAnswer_fc answer =
        CurrentDisplay_fc().MessageBox(num, severity, level, text, caption, withcancel);
    if (answer == DisplayAnswer_fc::Cancel) abortstate_ut = USER_ABORT;
    return answer;
}

void showmessagebox(int32_t num, int32_t severity, int32_t level, const std::string& text) {
    std::string caption =
        num ? FormatText_fc("%s %s #%ld", PRODUCT_NAME_pz, severityname(severity), positive(num))
            : FormatText_fc("%s %s", PRODUCT_NAME_pz, severityname(severity));
    raisefirstletter(caption);
    showbox(num, severity, level, text.c_str(), caption.c_str(), true);
}

// Text mode: keys up to one that answers; Enter, Escape or the end of input give the
// default.
bool readyesno(bool dflt) {
    char typed[80]; // keys that answer nothing beep only past this many
    int key = ReadConsoleLine_fc(typed, "yYoOtT1nNfF0\r\n", sizeof typed, 0);
    if (dflt) return !std::strchr("nNfF0", key);
    return std::strchr("yYoOtT1", key) != nullptr;
}

// The internal-error question and its answer are also written to the standard error
// stream: without windows the Messages text is out of the user's sight.
void printinternalerror(const char* fmt, const char* text) PRINTF_LIKE_SY(1, 0);
void printinternalerror(const char* fmt, const char* text) {
    ConsolePrintForced_fc("%s", FormatText_fc(fmt, text).c_str());
    std::fprintf(stderr, fmt, text);
    std::fflush(stderr);
}

// The process's exit code is the message number's low byte, but never 0, which
// would tell the caller that all went well.
int exitcodeof(int32_t num) {
    int code = num & 0xFF;
    return code ? code : 1;
}

bool unattended = false;
int32_t unattendederrors = 0;

// A report of a run nobody watches goes to standard error and is never boxed; the level it
// is shown at instead.
int32_t reportunattended(const std::string& numtext, int32_t severity, int32_t level, const std::string& message) {
    if (severity >= ERROR_SEV) ++unattendederrors;
    TellStandardError_fc(severity >= WARNING_SEV ? FormatText_fc("**%s** %s.", numtext.c_str(), message.c_str())
                                                 : FormatText_fc("[%s]  %s.", numtext.c_str(), message.c_str()));
    return std::min<int32_t>(level, WARNING_SOUND);
}

} // namespace

void RunUnattended_fc() { unattended = true; }
bool RunsUnattended_fc() { return unattended; }
int32_t UnattendedErrors_fc() { return unattendederrors; }

void TellStandardError_fc(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", PRODUCT_NAME_pz, text.c_str());
    std::fflush(stderr);
}

// ---- Console

int ConsoleWriteV_fc(const char* fmt, va_list args) {
    bool longallowed = env_sy && env_sy->startstage >= MESSAGES_UP_STAGE;
    std::string text = VFormatText_fc(fmt, args);
    if (text.size() > SHORT_TEXT_LEN && !longallowed) return 0;
    if (MessageLogOn_fc) AppendToMessageLog_fc(text.data(), text.size());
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
    // Messages name types through markers; the user reads them in plain words.
    std::string message = ExpandApiMarkers_fc(VFormatText_fc(fmt, args).c_str(), 2);
    if (severity >= WARNING_SEV) {
        if (env_sy && env_sy->mesgcontext) message.insert(0, env_sy->mesgcontext);
        raisefirstletter(message);
    }
    if (level <= NOT_SHOWN) return 0;
    if (RunsUnattended_fc()) level = reportunattended(numtext, severity, level, message);
    if (severity >= WARNING_SEV)
        ConsolePrintf_fc("\n**%s** %s.\n", numtext.c_str(), message.c_str());
    else
        ConsolePrintf_fc("[%s]  %s.\n", numtext.c_str(), message.c_str());
    if (level == PRINTED) return 0;
    if (level == WARNING_SOUND) {
        if (MessageBeepCount_fc++ < SOUNDED_ONE_BY_ONE_fc) WarningBeep_fc();
        return abortstate_ut;
    }
    if (QuestionsInDialogs_fc())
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

DisplayAnswer_fc MessageBoxLevel_fc(const char* text, const char* caption, int32_t severity,
                                    bool withcancel) {
    return showbox(0, severity, DIALOG_BOX, text, caption, withcancel);
}

int NotYetAvailable_fc() {
    int result = 0;
    if (QuestionsAsked_fc()) {
        result = ReportMessage_fc(0, NOTICE_SEV, DIALOG_BOX, "%s", "That feature is not yet available.");
    } else {
        const rept* error = showerror_sy(ERROR_SY(facereport::NotYetImplemented));
        result = error ? error->number : 0;
    }
    abortstate_ut = USER_ABORT;
    return result;
}

// ---- Questions

namespace {
facehooks_sy boxlesshooks{};                 // the outer hooks with reports capped
const facehooks_sy* boxlessouter = nullptr;  // the hooks the outermost guard replaced

int boxlessreport(int32_t num, int32_t severity, int32_t level, const char* fmt, va_list args) {
    return boxlessouter->ReportMessageV_fc(num, severity, std::min<int32_t>(level, WARNING_SOUND), fmt, args);
}
} // namespace

BoxlessReports_fc::BoxlessReports_fc() : outer_(&currentfacehooks_sy()) {
    if (outer_ == &boxlesshooks) return; // already inside one
    boxlessouter = outer_;
    boxlesshooks = *outer_;
    boxlesshooks.ReportMessageV_fc = &boxlessreport;
    setfacehooks_sy(&boxlesshooks);
}

BoxlessReports_fc::~BoxlessReports_fc() {
    if (outer_ != &boxlesshooks) setfacehooks_sy(outer_);
}

bool QuestionsAsked_fc() {
    return env_sy && env_sy->HasUserInteraction == 1 && !NobodyToAsk_fc::Active() && !unattended;
}

bool QuestionsInDialogs_fc() {
    return QuestionsAsked_fc() && env_sy->UserInteraction == 1;
}

int InternalErrorDialog_fc(int32_t num, const char* fmt, va_list args) {
    std::string detail = VFormatText_fc(fmt, args);
    std::string text =
        num ? FormatText_fc("%s internal error (%ld): %s", PRODUCT_NAME_pz, positive(num), detail.c_str())
            : FormatText_fc("%s internal error: %s", PRODUCT_NAME_pz, detail.c_str());
    printinternalerror("\n%s\n", text.c_str());
    bool textmode =
        env_sy && env_sy->startstage >= FULLY_STARTED_STAGE && env_sy->UserInteraction != 1;
    // With nobody to ask (a client's call runs), the default answer stands: Skip.
    const bool nobody = NobodyToAsk_fc::Active() || unattended;
    if (textmode && !nobody) printinternalerror("%s", "(Exit, Skip, Proceed): ");
    DisplayAnswer_fc answer =
        nobody ? DisplayAnswer_fc::Skip : CurrentDisplay_fc().InternalError(num, text.c_str(), textmode);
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
    if (!QuestionsAsked_fc()) return dflt;
    va_list args;
    va_start(args, fmt);
    std::string question = VFormatText_fc(fmt, args);
    va_end(args);
    ConsolePrintf_fc("%s (%s) ", question.c_str(), dflt ? "YES/no" : "yes/NO");
    if (!QuestionsInDialogs_fc()) return readyesno(dflt);
    bool yes = CurrentDisplay_fc().YesNo(question.c_str(), PRODUCT_NAME_pz, dflt);
    ConsolePrintf_fc("%s\n", yes ? "YES" : "NO");
    return yes;
}
