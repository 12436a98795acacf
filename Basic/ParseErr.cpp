// The single pending parse error of the input channel, and the warning for unknown names.
// The status lives in abortstate_ut: 0 none, an internal code (-200..-183, or another
// negative code) while unreported, moved down once reported, USER_ABORT after a user abort
// (Basic/Error.h).
// The recorded position and values belong to the first error and change only with it.
#include "Basic/ParseErr.h"

#include <cstring>
#include <string>

#include "Basic/BasicReports.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/OutChan.h"
#include "Basic/Words.h"

// Keeps the first parse error until it is reported, and warns about names the reader does not
// know. The setters fill `parseerrpending_sy`, and `setparseerr_sy` copies it to `recorded`
// together with the position, unless the abort state is already negative. `reportparseerr_sy`
// later turns the code, values and position into a message, or does so at once when
// `immediateparseerr_sy` is set. The line number is worked out only at that moment, so the input
// channel should still be current when reporting. An unknown name records no error: it gives a
// warning and skips the statement.
parseerrvals_sy parseerrpending_sy{};
bool immediateparseerr_sy = false;

namespace {

int64_t recordedposn = 0;
parseerrvals_sy recorded{};

int64_t currentposn() {
    // Only string and file sources are asked for a position; others record 0.
    if (!inchan_sy || (inchan_sy->srckind != FROM_STRING && inchan_sy->srckind != FROM_FILE))
        return 0;
    return getinposn_sy(nullptr);
}

// With no channel left to ask, the line is unknown and shown as 0.
long linenumber(int64_t posn) {
    if (!inchan_sy) return 0;
    return static_cast<long>(inlinenum_sy(&posn));
}

void fillpending(int32_t number, int32_t limit, char character, const char* text) {
    parseerrpending_sy.number = number;
    parseerrpending_sy.limit = limit;
    parseerrpending_sy.character = character;
    // Cleared even without a text, so the words of an earlier error cannot show up in this one.
    parseerrpending_sy.text[0] = '\0';
    if (text) clipquote_sy(text, parseerrpending_sy.text);
}

void showparseerr(int32_t code, long line, const char* context) {
    const parseerrvals_sy& v = recorded;
    long number = v.number;
    long limit = v.limit;
    // The order of the arguments differs from case to case, as it must match the text of each
    // report. A changed report needs the matching change here.
    switch (code) {
    case PE_MISSING_CHAR:
        showerror_sy(ERROR_SY(basicreport::MissingChar),
                     v.text, line, context);
        break;
    case PE_UNTERMINATED_COMMENT:
        showerror_sy(ERROR_SY(basicreport::UnterminatedComment), line,
                     context);
        break;
    case PE_UNTERMINATED_NEST_COMMENT:
        showerror_sy(ERROR_SY(basicreport::UnterminatedNestComment), line,
                     context);
        break;
    case PE_UNTERMINATED_QUOTE:
        showerror_sy(ERROR_SY(basicreport::UnterminatedQuote), context, line);
        break;
    case PE_UNTERMINATED_STRUCTURE:
        showerror_sy(ERROR_SY(basicreport::UnterminatedStructure),
                     v.character, context, line);
        break;
    case PE_MISSING_STRUCTURE:
        showerror_sy(ERROR_SY(basicreport::MissingStructure), context,
                     v.character, line);
        break;
    case PE_ILLEGAL_PUNCT:
        showerror_sy(ERROR_SY(basicreport::IllegalPunctOnLine),
                     charstr_sy(static_cast<unsigned char>(v.character)), context, line);
        break;
    case PE_MISSING_OPEN_PAREN:
        showerror_sy(ERROR_SY(basicreport::MissingOpenParenOnLine), context, line);
        break;
    case PE_MISSING_CLOSE_PAREN:
        showerror_sy(ERROR_SY(basicreport::MissingCloseParenOnLine), context, line);
        break;
    case PE_TOO_MANY_ELEMENTS:
        showerror_sy(ERROR_SY(basicreport::TooManyElementsOnLine),
                     number, limit, context, line);
        break;
    case PE_TOO_FEW_ELEMENTS:
        showerror_sy(ERROR_SY(basicreport::TooFewElementsOnLine),
                     number, limit, context, line);
        break;
    case PE_MISSING_COMMA:
        showerror_sy(ERROR_SY(basicreport::MissingCommaOnLine), context, line);
        break;
    case PE_EMPTY_STRING_IN_LIST:
        showerror_sy(ERROR_SY(basicreport::EmptyStringOnLine), context, line);
        break;
    case PE_ILLEGAL_NUMBER:
        showerror_sy(ERROR_SY(basicreport::IllegalNumberOnLine), v.text, context, line);
        break;
    case PE_NOT_LEGAL_NUMBER: {
        // Holds the ordinal only until the report call returns.
        char ordinal[BUF_ordinal_to_str];
        showerror_sy(ERROR_SY(basicreport::NotLegalNumber), v.text,
                     ordinalof_sy(v.number, ordinal), context, line);
        break;
    }
    case PE_NUMBER_TOO_LARGE:
        showerror_sy(ERROR_SY(basicreport::NumberTooLarge), number,
                     limit, context, line);
        break;
    case PE_ILLEGAL_BOOL:
        showerror_sy(ERROR_SY(basicreport::IllegalBool), v.text,
                     context, line);
        break;
    case PE_UNDEFINED_NODE:
        showerror_sy(ERROR_SY(basicreport::UndefinedNode), v.text, context, line);
        break;
    default:
        // Any other negative code still gets a message, with the code itself in it.
        showerror_sy(ERROR_SY(basicreport::ParsingError), code, context, line);
        break;
    }
}

// Puts a "while" clause in place of the environment's "error ..." context for the life of
// the guard. The environment's own text is never written to: a copy stands in for it.
class whilecontext {
  public:
    whilecontext() {
        if (!env_sy || !env_sy->mesgcontext) return;
        const char* context = env_sy->mesgcontext;
        // A context that does not begin with "error" stays as it is. This includes one already
        // changed by an outer guard, so nesting does no harm.
        if (std::strncmp(context, "error", 5) != 0) return;
        // Replaces the first five characters: "error reading x" becomes "while reading x".
        text_ = std::string("while") + (context + 5);
        saved_ = env_sy->mesgcontext;
        env_sy->mesgcontext = text_.data();
    }
    ~whilecontext() {
        // Runs before `text_` is destroyed, so the environment never points to freed text.
        // `saved_` is null when nothing was replaced. The same environment must be current at both
        // ends of the guard.
        if (saved_ && env_sy) env_sy->mesgcontext = saved_;
    }
    whilecontext(const whilecontext&) = delete;
    whilecontext& operator=(const whilecontext&) = delete;

  private:
    std::string text_;
    char* saved_ = nullptr;
};

} // namespace

// `out` needs PARSE_ERR_TEXT_LEN + 1 bytes. A text of exactly the limit is copied whole; a longer
// one loses its end to "...", and the result is again exactly the limit long.
void clipquote_sy(const char* text, char* out) {
    const size_t length = std::strlen(text);
    if (length <= PARSE_ERR_TEXT_LEN) {
        std::memcpy(out, text, length + 1);
        return;
    }
    constexpr size_t kept = PARSE_ERR_TEXT_LEN - 3;
    std::memcpy(out, text, kept);
    // Four bytes, so that the NUL comes along with the dots.
    std::memcpy(out + kept, "...", 4);
}

int32_t setparseerr_sy(int32_t code, const int64_t* posn) {
    // The first error wins: a later one, often just a consequence of it, changes neither the code
    // nor the recorded values, and the caller gets the earlier code back.
    if (abortstate_ut < 0) return abortstate_ut;
    abortstate_ut = code;
    recordedposn = posn ? *posn : currentposn();
    // Copied, because the setters overwrite the pending values even when their error is then
    // ignored.
    recorded = parseerrpending_sy;
    if (immediateparseerr_sy) return reportparseerr_sy("");
    return abortstate_ut;
}

int32_t setparseerrtext_sy(int32_t code, const char* text, const int64_t* posn) {
    fillpending(0, 0, '\0', text);
    return setparseerr_sy(code, posn);
}

int32_t setparseerrchar_sy(int32_t code, char character, const int64_t* posn) {
    fillpending(0, 0, character, nullptr);
    return setparseerr_sy(code, posn);
}

int32_t setparseerrcount_sy(int32_t code, int32_t number, int32_t limit, const int64_t* posn) {
    fillpending(number, limit, '\0', nullptr);
    return setparseerr_sy(code, posn);
}

// Lets a caller refine an error that has not been shown yet. The position, text and character stay
// those of the original error; once it is reported, or when there is none, nothing changes.
void reviseparseerr_sy(int32_t code, int32_t number, int32_t limit) {
    if (!isunreportedcode_sy(abortstate_ut)) return;
    abortstate_ut = code;
    recorded.number = number;
    recorded.limit = limit;
}

int32_t reportparseerr_sy(const char* context) {
    int32_t code = abortstate_ut;
    // Covers no error, a user abort and an error already shown, so calling this at several levels
    // shows the message once.
    if (!isunreportedcode_sy(code)) return code;
    // Marked first: showing may end in a user abort, which must not be overwritten.
    abortstate_ut = code - REPORTED_CODE_SHIFT;
    showparseerr(code, linenumber(recordedposn), context ? context : "");
    // Read again instead of returning the shifted code, as showing the message may have changed
    // the state.
    return abortstate_ut;
}

// Resets the abort state whatever it held. The pending values stay, but the typed setters refill
// them before their next use.
void clearparseerr_sy() {
    abortstate_ut = 0;
    recordedposn = 0;
    recorded = parseerrvals_sy{};
}

int64_t parseerrposn_sy() {
    return recordedposn;
}

const parseerrvals_sy& recordedparseerr_sy() {
    return recorded;
}

void unknownfield_sy(const char* name, bool isobject, const char* kind, const char* owner) {
    if (!name || !*name) name = "<empty>";
    if (!owner) owner = "";
    // Taken before the statement is skipped, so the warning names the line of the unknown name and
    // not the one after it.
    long line = inchan_sy ? static_cast<long>(inlinenum_sy(nullptr)) : 0;
    {
        // The block ends the guard before the skip, so an error met while skipping is reported
        // under the original context.
        whilecontext guard;
        if (isobject && kind)
            notewarning_sy(WARNING_SY(basicreport::UnknownObjectIn), name, kind, owner,
                           line);
        else if (isobject)
            notewarning_sy(WARNING_SY(basicreport::UnknownObjectInFile), name, owner, line);
        else
            notewarning_sy(WARNING_SY(basicreport::UnknownDataField), name,
                           kind ? kind : "", owner, line);
    }
    // Moves past the unknown statement so that reading can go on with the next one.
    if (inchan_sy) skipstatement_sy();
}
