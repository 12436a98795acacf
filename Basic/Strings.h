// Strings: NUL-terminated 8-bit texts in allocator blocks (freed with freemem_ut); NULL
// means no string and differs from "" except where a routine says otherwise. Characters are
// classified as in the "C" locale: bytes 128-255 are neither letters, digits, white space,
// punctuation nor printable. Buffer copies never write past the room their caller gives.
#pragma once

#include <cstddef>
#include <cstdint>

// Character classes of the "C" locale, independent of the process locale.
constexpr bool cisdigit_ut(char c) { return c >= '0' && c <= '9'; }
constexpr bool cisupper_ut(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool cislower_ut(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool cisalpha_ut(char c) { return cisupper_ut(c) || cislower_ut(c); }
constexpr bool cisalnum_ut(char c) { return cisalpha_ut(c) || cisdigit_ut(c); }
constexpr bool cisspace_ut(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool cisprint_ut(char c) { return c >= ' ' && c <= '~'; }
constexpr bool cispunct_ut(char c) { return cisprint_ut(c) && c != ' ' && !cisalnum_ut(c); }
constexpr char ctolower_ut(char c) { return cisupper_ut(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ctoupper_ut(char c) { return cislower_ut(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// ---- Allocating copies ----

// New copy of s; NULL for NULL. The markers NADDR and UNDEF_PTR are an assertion failure
// and come back as they are. Stops the program when memory is exhausted.
char* newstr_ut(const char* s);
// The same, failing softly: reports -2286 and returns NULL when memory is short.
char* trynewstr_ut(const char* s);
// New string a followed by b; a NULL part adds nothing.
char* newstrcat_ut(const char* a, const char* b);
// New string of the n strings joined (NULL ones add nothing); n of 0 gives "".
char* newstrcatn_ut(int n, ...);
// Size of the string's block; 0 for NULL.
size_t strsize_ut(const char* s);

// ---- Copies into a caller's buffer ----
// `destsize` is the room at dest in bytes, NUL included. A copy that does not fit is cut
// and NUL-terminated; with destsize 0 nothing is written. The bool results say whether the
// whole text fitted.

// Copies src; returns the position of the NUL written (for appending).
char* strcpyend_ut(char* dest, size_t destsize, const char* src);
// Copies at most n characters and a NUL (dest holds n + 1); returns the position of the NUL.
char* strncpyend_ut(char* dest, const char* src, size_t n);
// Copies at most max characters and a NUL; returns the number copied.
int strncpylen_ut(char* dest, const char* src, int max);
// Like strncpylen_ut, but a cut copy ends in "..." (all dots when max is 3 or less).
int strncpyellipsis_ut(char* dest, const char* src, int max);
// Copies at most max characters into buf (max + 1 bytes); each non-printable character
// becomes a space, or is dropped when a space was written last. Returns buf.
char* printablecopy_ut(const char* src, char* buf, size_t max);
// Copies src, writing b for every a. dest may be src.
bool replacechar_ut(char* dest, size_t destsize, const char* src, char a, char b);
// Copies src, writing the text rep for every occurrence of c. dest must differ from src.
bool replacecharstr_ut(char* dest, size_t destsize, const char* src, char c, const char* rep);
// Copies src dropping every CR that comes before an LF. dest may be src.
bool crlftolf_ut(char* dest, size_t destsize, const char* src);
// Copies src in lower case. dest may be src.
bool strlowercopy_ut(const char* src, char* dest, size_t destsize);
// Copies src turning every run of spaces into one TAB. dest may be src.
bool spacestotabs_ut(const char* src, char* dest, size_t destsize);

// Longest identifier scanident_ut keeps; its destination needs one byte more.
constexpr size_t SCANIDENT_MAX_UT = 30;
// Skips to the next letter, digit or '_' and copies the identifier found there (its first
// 30 characters) into dest; returns the position after the whole identifier.
const char* scanident_ut(char* dest, const char* text);

// ---- In-place editors ----

void strlower_ut(char* s);
// Upper-cases the first character of every word (a word begins at the start or after white
// space; punctuation at a word's start is passed over).
void capitalizewords_ut(char* s);
// Cuts s after n characters; nothing when it is shorter.
void truncstr_ut(char* s, size_t n);

// ---- Equalities and queries ----

// NULL equals only NULL.
bool streql(const char* a, const char* b);
// NULL equals "".
bool streqlempty(const char* a, const char* b);
bool streqli(const char* a, const char* b);
bool streqliempty(const char* a, const char* b);
// Compares at most n characters ignoring case: -1, 0 or 1. The end of a string is smaller
// than any character.
int strncmpi_ut(const char* a, const char* b, size_t n);
bool isprefix_ut(const char* prefix, const char* s);
bool isprefixi_ut(const char* prefix, const char* s);
bool issuffix_ut(const char* suffix, const char* s);
// First place where pattern (in lower case) occurs in the lower-cased text; the text itself
// for an empty pattern; NULL when absent.
const char* findlower_ut(const char* text, const char* pattern);
inline char* findlower_ut(char* text, const char* pattern) {
    return const_cast<char*>(findlower_ut(static_cast<const char*>(text), pattern));
}
// Position of the first white-space character, or of the end.
const char* skiptospace_ut(const char* s);
inline char* skiptospace_ut(char* s) {
    return const_cast<char*>(skiptospace_ut(static_cast<const char*>(s)));
}
// True when s has fewer than n characters.
bool strshorter_ut(const char* s, size_t n);
int countchar_ut(const char* s, char c);
// True when some character of s occurs in set.
bool hasanyof_ut(const char* s, const char* set);
bool hasunprintable_ut(const char* s);
// True when s is empty or only white space (NULL counts as empty).
bool isblankstr_ut(const char* s);
// The number in the decimal digits that end name (saturating at INT64_MAX), or -1 when it
// does not end in a digit; *baselen (when given) gets the length before those digits.
int64_t trailingnum_ut(const char* name, size_t* baselen);
// Next letter in a cycle: 'a'..'y' the next, 'z' gives 'a'; other characters at or above
// 'Z' give 'A'; the rest the next character code.
char nextletter_ut(char c);
// New 256-byte table: 1 at the code of each character of chars, 0 elsewhere.
char* newcharset_ut(const char* chars);

// ---- Interned names ----

// The one shared copy of an allocated text, which this takes over: NULL gives NULL, "" is
// freed and gives NULL, a text equal to a kept one is freed and the kept one returned.
// Interned strings are never freed by their users.
char* internstr_ut(char* s);
// Frees every interned string and the table (at environment close).
void freeinternedstrs_ut();
// New name made of name's base (without trailing digits, at most 19 characters) and the
// first number after name's own trailing number (or from 1) that is not in strings.
char* nextname_ut(const char* name, char* const* strings, int count);
