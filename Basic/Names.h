// Legal names of the net file (letters, digits and '_', a letter first, at most 30
// characters), names made distinct, and the small list forms the text writers use. The
// writers write to the current output channel; joined texts never pass their capacity.
// Each special value is written as a word that the number readers read back to it.
#pragma once

#include <cstddef>
#include <cstdint>

struct rect;

constexpr size_t MAX_LEGALNAME_LEN_SY = 30;
// Characters kept from a name before the number that makes it unique.
constexpr size_t UNIQUE_BASE_LEN_SY = 20;

// ---- Names ----

// Makes str a legal name in place and returns it: '=' 'E', '<' 'L', '>' 'G', any other
// character that is not a letter or digit '_'; cut to 30; a first non-letter becomes 'N'.
char* legalname_sy(char* str);
// The same replacements into a new string (owned by the caller), but a first non-letter
// (or an empty text) gets `letter` put in front; cut to 30.
char* legalnameprefix_sy(const char* str, char letter);
// A new legal name made from str (letter 'N' in front where needed) that equals none of
// names[0..n-1]; numbers 0, 1, 2 ... after its first 20 characters make it distinct.
char* uniquelegalname_sy(const char* str, char* const* names, int n);
// New array of n new legal names made from strings, each distinct from those before it;
// NULL for a NULL array. The caller owns the array and its strings.
char** legalnames_sy(char* const* strings, int n);

// ---- Lists to the output channel: "(a, b, c)" ----

// Words as they are; a lone empty or NULL entry as "", further NULL ones as nothing.
void printwordlist_sy(char* const* strings, int n);
// Each present string quoted (`printquoted_sy` with width); further NULL ones as nothing.
void printquotedlist_sy(char* const* strings, int n, int width);
// Reals by the printf format; UNDEF_DBL as an empty entry, the other specials as words.
void printreallist_sy(const double* reals, int n, const char* format);

// ---- Joined texts into a caller's buffer of `capacity` bytes (NUL kept, cut to fit) ----
// The results say whether the whole text fitted.

// Strings in order (empty and NULL as nothing), `sep` between two non-empty neighbours,
// `emptysep` otherwise.
bool joinwords_sy(char* const* strings, int n, const char* sep, const char* emptysep,
                  char* buffer, size_t capacity);
// Reals as in `printreallist_sy`, `sep` between two defined neighbours, `emptysep` otherwise.
bool joinreals_sy(const double* reals, int n, const char* sep, const char* emptysep,
                  const char* format, char* buffer, size_t capacity);

// ---- Small writers to the output channel ----

void printintpair_sy(int32_t a, int32_t b);
void printintpairfmt_sy(int32_t a, int32_t b, const char* format);
void printrect_sy(const rect& r);
void printbool_sy(bool b);
// x by the format, or its special word: "INFINITY", "-INFINITY", "@undef", "@imposs", "*".
void printreal_sy(double x, const char* format);
