// The single pending parse error of the input channel: the first error of a read is kept
// (its code in `abortstate_ut`, with its position and values) and later ones are dropped;
// once reported its code moves REPORTED_CODE_SHIFT down (Basic/Error.h), still negative but
// never reported again.
// Also the warning for a name that a reader does not know.
#pragma once

#include <cstdint>

// Codes a reader records; each is shown as its own numbered message when reported.
enum ParseErrCode_sy : int32_t {
    PE_MISSING_CHAR = -200,
    PE_UNTERMINATED_COMMENT = -199,      // "/*" without "*/"
    PE_UNTERMINATED_NEST_COMMENT = -198, // "/#" without its "#/"
    PE_UNTERMINATED_QUOTE = -197,
    PE_UNTERMINATED_STRUCTURE = -196,
    PE_MISSING_STRUCTURE = -195,
    PE_ILLEGAL_PUNCT = -194,
    PE_MISSING_OPEN_PAREN = -193,
    PE_MISSING_CLOSE_PAREN = -192,
    PE_TOO_MANY_ELEMENTS = -191,
    PE_TOO_FEW_ELEMENTS = -190,
    PE_MISSING_COMMA = -189,
    PE_EMPTY_STRING_IN_LIST = -188,
    PE_ILLEGAL_NUMBER = -187,
    PE_NOT_LEGAL_NUMBER = -186, // names its element by ordinal
    PE_NUMBER_TOO_LARGE = -185,
    PE_ILLEGAL_BOOL = -184,
    PE_UNDEFINED_NODE = -183,
};

// Most characters of the offending word kept for the message.
constexpr int PARSE_ERR_TEXT_LEN = 40;

// The offending word as a message quotes it, into `out` (room for PARSE_ERR_TEXT_LEN + 1):
// whole when it fits, else its beginning and "...", so that a quote never passes for a
// whole word that the file does not hold.
void clipquote_sy(const char* text, char* out);

// The values a message names: counts or sizes, a bracket or punctuation character, the
// offending word.
struct parseerrvals_sy {
    int32_t number;
    int32_t limit;
    char character;
    char text[PARSE_ERR_TEXT_LEN + 1];
};

// A reader fills these just before calling setparseerr_sy, which copies them into the
// recorded error when it is the first. (The setters below do both in one call.)
extern parseerrvals_sy parseerrpending_sy;

// Report each error as soon as it is recorded (initially false).
extern bool immediateparseerr_sy;

// Records the error unless one is already pending (or the command was aborted): the first
// error wins. `posn` NULL means the current channel position. Returns the status, which is
// `abortstate_ut`.
int32_t setparseerr_sy(int32_t code, const int64_t* posn);

// Fill the pending values and record in one call.
int32_t setparseerrtext_sy(int32_t code, const char* text, const int64_t* posn = nullptr);
int32_t setparseerrchar_sy(int32_t code, char character, const int64_t* posn = nullptr);
int32_t setparseerrcount_sy(int32_t code, int32_t number, int32_t limit,
                            const int64_t* posn = nullptr);

// Rewrites the recorded, still unreported error as `code` with new numbers, for a reader
// that learns more about its error later (how long its list was). Nothing otherwise.
void reviseparseerr_sy(int32_t code, int32_t number, int32_t limit);

// Shows a recorded, unreported error as its numbered message with its line number and the
// caller's context (such as " in node 'A'"), and marks it reported. Returns the new status;
// anything but an unreported parse error comes back unchanged.
int32_t reportparseerr_sy(const char* context);

// Starts a read with no error: the status becomes 0.
void clearparseerr_sy();

// The recorded error: its position and values (meaningful while the status is negative).
int64_t parseerrposn_sy();
const parseerrvals_sy& recordedparseerr_sy();

// Warns (display level 2, with the current line) that `name` is not known where it was
// read, then skips the rest of its statement. With `isobject` and a kind: an object in the
// owner of that kind; without a kind: an object in a file of kind `owner`; otherwise a data
// field of the owner.
void unknownfield_sy(const char* name, bool isobject, const char* kind, const char* owner);
