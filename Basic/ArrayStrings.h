// String arrays: a pointer to `count` string pointers; each entry is an owned allocator
// string or NULL. A NULL array with count 0 is an empty array.
#pragma once

#include <cstddef>

// Index of an entry equal to s (case-sensitive), searched from start to the end and then
// from 0; a NULL s finds the first NULL entry; "" finds the first empty entry from 0; -1
// when none. 0 <= start <= count.
int findstr_ut(const char* s, char* const* strs, int count, int start);
// findstr_ut, and when nothing equals s exactly the first entry equal ignoring case (from
// start, wrapping); -1 when none or strs is NULL.
int findstri_ut(const char* s, char* const* strs, int count, int start);
// Normalises empty entries. hownull 1 changes nothing; 2 makes each NULL entry a new "";
// 3 frees each "" and sets it to NULL; 4 sets each "" to NULL without freeing it. Returns 5
// for a NULL array, 4 when no entry holds text, else 2 x (some entry was NULL) + (some
// entry was ""), as found before the change.
int fixnullstrs_ut(char** strs, int count, int hownull);
// Compares the strings two entries point to, ignoring case (NULL before any string).
int strcmpiptr_ut(const void* a, const void* b);
// Sorts the entries ignoring case.
void sortstrsi_ut(char** strs, int count);
// New string of the entries joined by sep (count - 1 separators; a NULL entry adds only
// its separators); "" for count 0.
char* joinstrs_ut(char* const* strs, int count, const char* sep);
// True when the arrays hold equal strings pairwise (streql or streqli); the same array is
// equal; exactly one NULL array is not.
bool equalstrs_ut(char* const* a, char* const* b, int count, bool casesensitive);
// Like equalstrs_ut with NULL entries equal to ""; a NULL array equals one of NULL or
// empty entries.
bool equivstrs_ut(char* const* a, char* const* b, int count, bool casesensitive);
// Bytes held: the strings' block sizes plus a pointer per entry; 0 for a NULL array.
size_t sizeofstrs_ut(char* const* strs, int count);
// Deep copy; NULL gives NULL, and NADDR and UNDEF_PTR arrays come back as they are.
char** copystrs_ut(char* const* strs, int count);
// Frees every string and then the array; NULL, NADDR and UNDEF_PTR arrays are left alone.
void freestrs_ut(char** strs, int count);
