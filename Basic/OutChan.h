// Output channels: the current destination `outchan_sy` of every text writer (a caller's
// buffer, a growing buffer, a file, nothing, or the console), the text form of characters
// (escapes) and the quoted-string writer. A channel's text up to `bptr` is always whole and
// NUL-terminated; `textlost` says that some later text was cut or dropped.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Basic/Error.h"

struct environ_pz;

enum { TO_STRING = 0, TO_GROWSTRING = 1, TO_FILE = 2, TO_NULL = 3, TO_CONSOLE = 4 };

struct outchanrec_sy {
    int32_t destkind;
    FILE* file;     // TO_FILE: the channel's own stream (a re-opened descriptor is duplicated)
    char* buf;      // TO_STRING: the caller's buffer; TO_GROWSTRING: the channel's own
    char* bptr;     // write position: the NUL ending the text so far
    size_t buflen;  // capacity of buf in bytes, NUL included
    bool textlost;  // TO_STRING cut at its capacity, or TO_GROWSTRING could not grow
};

extern outchanrec_sy* outchan_sy;
extern outchanrec_sy* initialchan_sy;
// Written at the start of each continuation line of a quoted string (white space only, so
// the reader skips it); writers set it to their current indentation.
extern const char* indent_sy;

// The escape text of each control character 0..31 ("\n", "\1B" and the like).
extern const char* escapes_sy[32];
// What a character stands for after a backslash: itself, a control character, 0 for the
// joiner '|', or '0' for a digit that may start a two-digit hexadecimal escape.
extern unsigned char unescapes_sy[256];
// The value of a hexadecimal digit, indexed by the character minus '0' ('0'..'f').
constexpr int HEXVALUES_LEN_SY = 'f' - '0' + 1;
extern int8_t hexvalues_sy[HEXVALUES_LEN_SY];
// True when ch is a hexadecimal digit of either case.
bool ishexdigit_sy(int ch);
// Block words of the text net file by block kind 0..11.
constexpr int NUM_BLOCKWORDS_SY = 12;
extern const char* blockwords_sy[NUM_BLOCKWORDS_SY];

// Start: fills the tables, opens the console channel as `outchan_sy` and `initialchan_sy`,
// and decides the environment's undecided `ConsoleOutput` to 1. Stop: closes the current
// channel unless it is the initial one, then the initial channel.
void initprint_sy(bool start, environ_pz* env);

// A new channel that becomes `outchan_sy` at once (the caller keeps the one it replaces
// and puts it back after closing). No channel is made, and `outchan_sy` becomes NULL,
// when the abort state is already negative, when the file cannot be opened (-2250, abort
// state -1), when the first buffer is refused (abort state -2) or for an unknown kind
// (-701). This form serves every kind but TO_STRING; `path` is used by TO_FILE only.
outchanrec_sy* openoutchan_sy(int32_t kind, const char* path = nullptr);
// TO_STRING into the caller's buffer of `capacity` bytes (at least 1), which is emptied.
outchanrec_sy* openoutchan_sy(int32_t kind, char* buffer, size_t capacity);
// A TO_FILE channel on the open descriptor `filenum` (its own duplicate of it, so that
// closing the channel never closes the caller's descriptor). Failure: -2407.
outchanrec_sy* reopenoutchan_sy(int filenum, const char* name);
// Closes *holder, frees it and sets it to NULL; the initial channel and NULL are left
// alone (0). TO_STRING hands `buf` to *textout; TO_GROWSTRING hands over its buffer cut to
// size (the caller owns it), or NULL when text was lost, and frees it without textout.
// TO_FILE flushes and closes the channel's stream. The result is EOF when any text was
// lost: cut, dropped, or refused by the stream (a full disk), else 0. `flushonly` needs no
// action: a re-opened channel only ever closes its own duplicate of the caller's descriptor.
int closeoutchan_sy(outchanrec_sy** holder, char** textout = nullptr, bool flushonly = false);

// Writes to `outchan_sy` in the "C" locale; returns the characters written, or -1 when
// nothing could be written (no channel, a failed growth, a file error).
int outprintf_sy(const char* fmt, ...) PRINTF_LIKE_SY(1, 2);
int voutprintf_sy(const char* fmt, va_list args) PRINTF_LIKE_SY(1, 0);
// Writes text unformatted to `outchan_sy`; NULL writes nothing.
int outstr_sy(const char* text);
int outstrlen_sy(const char* text, size_t length);

// An estimate at least as long as the formatted text for the conversions it knows, or -1.
int fmtlen_sy(const char* fmt, va_list args);
// snprintf in the "C" locale: never more than `size` bytes, NUL kept; returns the length
// of the whole text (which may exceed size - 1) or a negative value on a format error.
int formatc_sy(char* buffer, size_t size, const char* fmt, ...) PRINTF_LIKE_SY(3, 4);
int vformatc_sy(char* buffer, size_t size, const char* fmt, va_list args) PRINTF_LIKE_SY(3, 0);

// A writer prints into buffer (size bytes, NUL included) and returns the text's length,
// or -1 when it does not fit.
typedef int64_t (*retrywriter_sy)(void* a, void* b, char* buffer, size_t size);
// Calls the writer with buffers of 1001, 4001, 16001 ... bytes until the text fits; the
// new text (owned by the caller) or NULL when no buffer could be had.
char* retryprint_sy(retrywriter_sy writer, void* a, void* b);

// The escape of ch ("\t", "\"", "\E9"), in a static buffer valid until the next call.
const char* escapechar_sy(int ch);
// ch itself when printable, else its escape; in a static buffer valid until the next call.
const char* charstr_sy(int ch);

// Writes text as a quoted string to `outchan_sy`, escaping what is not printable and
// continuing lines within `width` (0: no line breaks). NULL is written as "".
void printquoted_sy(const char* text, int width);
void printquotedlen_sy(const char* text, size_t length, int width);
