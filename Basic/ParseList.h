// Lists of the input channel: parenthesised, comma-separated integers, reals, floats, words
// and integer pairs, into caller arrays of fixed length or new growing arrays (which the
// caller owns, shrunk to their count). The list punctuation set is current while a list is
// read. Also the range lists of typed text, such as "[0, 1] /4".
#pragma once

#include <cstddef>
#include <cstdint>

struct rept;

// Lists open with '(' and close with ')' (initially true). Off, a list is a bare sequence
// that ends at its maximum count, at a ')' (left for the caller) or at the end of input.
extern bool listparens_sy;
// 1 or more: stray punctuation in a list records -194; 2 or more (initially): two elements
// without a comma record -189.
extern int32_t liststrictness_sy;

// How the general reader takes an element from the channel before storing it.
enum ListElemKind_sy {
    LIST_WORDS,   // a word or quoted word of at most 40 characters; "" when empty
    LIST_STRINGS, // a new string of any length (the storer takes it over); NULL when empty
    LIST_PAIRS,   // "(" when a parenthesised element stands next, which the storer reads
                  // from the channel itself; "" when empty
};

// Stores one element given as its kind says. The storer converts and stores it (reserving
// room first when `growing`; in a fixed array an empty element leaves its slot) and adds 1
// to *count, also when it stores nothing.
struct elemstorer_sy {
    void (*store)(char* text, void** arr, int32_t* count, bool growing);
    ListElemKind_sy kind;
};

// The general reader. An arrlen below maxnr grows the array (arrlen 0 starts a new one at
// count 0); otherwise *nr (at most arrlen) counts the slots already filled. Returns the
// count, which is also left in *nr.
int32_t parselist_sy(void** arr, int32_t arrlen, int32_t* nr, int32_t maxnr, size_t elsize,
                     const elemstorer_sy& storer);

// Exactly n elements into the caller's array (empty elements leave their slot); fewer
// record -190. Each returns the number read.
int32_t parseintpair_sy(int32_t* pair);
int32_t parseint4_sy(int32_t* four);
int32_t parseintarray_sy(int32_t* ints, int32_t n);
int32_t parserealpair_sy(double* pair);
int32_t parserealarray_sy(double* reals, int32_t n);
int32_t parsefloatarray_sy(float* floats, int32_t n);

// New arrays of any length, the count through *count. Empty elements are 0, UNDEF_DBL,
// UNDEF_FLT or NULL.
double* parsereallist_sy(int32_t* count);
float* parsefloatlist_sy(int32_t* count);
// New array of new strings. |hownull| 1 keeps NULL and "" entries, 2 makes NULL entries "",
// 3 makes "" entries NULL; a negative hownull also records -188 for any NULL or "" entry or
// a list with no text at all.
char** parsewordlist_sy(int32_t* count, int hownull);
// New array of 2 x *count ints: a list of parenthesised pairs.
int32_t* parsepairlist_sy(int32_t* count);

// Reads a typed list of numbers, empty entries and ranges ("[low, high] /n", "+inc", "/Ln",
// "+p%") into a new array. On success returns NULL and hands over the array (freed when
// `values` is NULL); otherwise an unshown report, and no array.
rept* parserangelist_sy(const char* text, double** values, int32_t* count);
// Appends the points of one range to the growing array *arr of *count values. `number` is
// the increment (`increment` true) or the number of divisions. Returns NULL or an unshown
// report.
rept* rangevalues_sy(double** arr, int32_t* count, double low, double high, double number,
                     bool lowincluded, bool highincluded, bool increment, bool logarithmic);
