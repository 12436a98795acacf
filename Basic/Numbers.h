// Numbers of the input channel and of plain texts: reals, integers, short integers and
// booleans read as words, and the special words that stand for the special values. Text is
// read in decimal only and whatever the process locale ('.' is the decimal point). Readers
// of words record the pending parse error and return the value read so far.
#pragma once

#include <cstdint>

struct rept;

// Base of the integer words `wordtoint_sy` reads as integers (2..36); at 10 (the default,
// which the net file reader sets) a word is read as a real and rounded.
extern int32_t numberbase_sy;

// The words for false and true, as read and written.
extern const char* const boolwords_sy[2];

// Most characters of a number word read from the channel.
constexpr int NUMBER_WORD_LEN = 40;

// ---- Readers of the current channel (one word each) ----

double parsereal_sy();
int32_t parseint_sy();
// An int that must lie in -32768..32767; a larger one is recorded and returned as it is.
int32_t parseshort_sy();
// "FALSE" or "TRUE" exactly (case counts); anything else is recorded and gives false.
bool parsebool_sy();

// ---- Words ----

// NULL or "" gives UNDEF_DBL; special words give their values. Left-over characters or an
// overflow record -187 and return the value read.
double wordtoreal_sy(const char* word);
// NULL or "" gives 0; words beginning "inf" or "-inf" (any case) give the int limits; else
// the real rounded half up. Left-over characters or a value beyond int32 record -187.
int32_t wordtoint_sy(const char* word);
// wordtoreal_sy for a float: a number beyond the float range (not a special word) records
// -187 as well and gives UNDEF_FLT.
float wordtofloat_sy(const char* word);
// wordtoint_sy; a value outside -32768..32767 records -185 and is returned unchanged.
int32_t wordtoshort_sy(const char* word);

// ---- Texts ----

// Reads a real or special word after leading white space; the rest is left at *end (when
// given). An empty rest gives UNDEF_DBL. Returns 0, or -1 when nothing was read or it
// overflowed.
int texttoreal_sy(const char* text, double* num, const char** end);
// The whole text as an integer (or a real that rounds half up to one). Returns NULL or an
// unshown report: -4030 out of range, -4031 not an integer.
rept* strtoint_sy(const char* text, int32_t* num);
// The whole text as a real or special word; NULL or "" gives UNDEF_DBL. Returns NULL or an
// unshown report -4001 / -4002.
rept* strtoreal_sy(const char* text, double* num);
// strtoreal_sy for a float: a number beyond the float range is -4030, *num UNDEF_FLT.
rept* strtofloat_sy(const char* text, float* num);
// Reads a real and counts its significant digits (at most 15; 32767 for a special word; 1
// for a number of only zeros). Without `end` only white space may follow. Returns 0 or -1.
int strtonumdigits_sy(const char* text, double* num, int* digits, const char** end);
// The special word at the start of text: its value and the position after it, or NULL when
// the text is no special word. Words: "?", "x", "*", "any" (the whole text), and prefixes
// "undef", "inf", "imposs" in any case with the letters after them; '-' and '@' may lead.
const char* specialword_sy(const char* text, double* num);
