// Number text: numbers as text for display, reports, messages and names, written the
// same under every process locale ('.' is the decimal point). A format record fixes the
// significant digits, notation, character limit and padding; no call writes past the
// buffer it is given, and static results stay valid until the next call of the same routine.
#pragma once

#include <cstddef>
#include <cstdint>

struct numformat_sy {
    int16_t sigdigits = 0;  // 1..29; 32767 means the default 5
    int16_t maxchars = 0;   // most characters the number may take, sign included; 0 unlimited
    int32_t notation = 0;   // 0 fixed; 1 exponent form when E <= -4 or E >= 5; 2 always exponent
    bool snap = false;      // round near-round digit strings (…003 down, …998 up)
    bool keepzeros = false; // keep trailing zeros of the significant digits
    bool zeroplus = false;  // with keepzeros, a digit string of only zeros is written "0+"
    int32_t align = 0;      // padding to width: 0 spaces after, 1 spaces before, 2 centred
    int16_t width = 0;      // field width; 0 no padding
};

constexpr int16_t DEFAULT_SIGDIGITS_SY = 32767;
constexpr int MAX_SIGDIGITS_SY = 29;

enum { FIXED_NOTATION = 0, MIXED_NOTATION = 1, EXPONENT_NOTATION = 2 };
enum { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2 };

// Shared records: 12 digits and 6 digits in mixed notation; `defaultnumformat_sy` is the
// base that other printers copy and adjust.
extern numformat_sy numformat12_sy;
extern numformat_sy numformat6_sy;
extern numformat_sy defaultnumformat_sy;

// Writes x by the record into the buffer of `bufsize` bytes and returns it. A number text
// that cannot fit is "*"; padding stops at the buffer's end. On an internal error the
// static text "@error" is returned instead.
const char* formatnum_sy(double x, char* buffer, size_t bufsize, const numformat_sy& format);

// x with `digits` significant digits (clamped to 1..29; 32767 means 5) in mixed notation,
// in a static buffer valid until the next call. The 6-digit record snaps when digits > 6.
const char* realtostr_sy(double x, int digits);
const char* realtostr6_sy(double x, int digits);

// New strings from the stopping allocator: x as "%.20g"; the floats as "%.8g" joined by ", ".
char* realtonewstr_sy(double x);
char* floatstonewstr_sy(const float* floats, size_t n);

// Decimal text of n into a buffer of at least 21 bytes; returns its length.
int inttostr_sy(char* buffer, int64_t n);
char* inttonewstr_sy(int64_t n);

// Ordinals: words for 0..10 ("zeroth" … "tenth") or abbreviations ("0th" … "10th"), else
// the digits with "st", "nd", "rd" or "th" written into the caller's buffer of
// BUF_ordinal_to_str bytes. The "of" forms name 0-based positions (0 gives "first").
constexpr size_t BUF_ordinal_to_str = 13;
const char* ordinal_sy(int nn, char* buffer);
const char* ordinalabbr_sy(int nn, char* buffer);
const char* ordinalof_sy(int n, char* buffer);
const char* ordinalabbrof_sy(int n, char* buffer);

// '0'..'9' for 0..9, 'A'..'Z' for 10..35, 'a'..'z' for 36..61, '_' for anything else.
char digitchar_sy(int v);
