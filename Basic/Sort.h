// Sorting, swapping and comparing: one in-place, non-recursive sort for elements of any
// size with a caller's comparison, the swap routines chosen by element size, the standard
// comparisons and the relative-tolerance test for probabilities.
#pragma once

#include <cstddef>
#include <cstdint>

// Largest element the bytewise swap moves through its fixed buffer.
constexpr size_t MAX_SWAP_SIZE = 100;

// Negative, zero or positive as the first element is smaller, equal or greater.
using compare_ut = int (*)(const void* a, const void* b);
using comparearg_ut = int (*)(const void* a, const void* b, void* data);
// Swaps two elements; arg is normally the element size.
using swap_ut = void (*)(void* a, void* b, intptr_t arg);

// Sorts arr ascending, in place and not stably. Exactly one comparison is given: compare
// without data, or comparearg with non-NULL data. Without a swap routine the one for
// elsize is chosen and gets elsize as its argument; otherwise swapper gets swaparg.
void sort_ut(void* arr, int32_t len, size_t elsize, compare_ut compare, comparearg_ut comparearg,
             swap_ut swapper, void* data, intptr_t swaparg);

// The swap routine for elements of elsize bytes.
swap_ut swapperfor_ut(size_t elsize);

// Sorts an array of pointers; compare receives pointers to the entries.
void sortptrs_ut(void* ptrs, int32_t count, compare_ut compare);
void sortints_ut(int* ints, int32_t count);
void sortdbls_ut(double* dbls, int32_t count);
// Sorts the floats; the parallel ints (when given) follow the floats' order.
void sortfloatswithints_ut(float* floats, int32_t count, int* ints);

int compareints_ut(const void* a, const void* b);
// 1 when the first is greater, -1 when they differ otherwise, 0 when equal or unordered.
int comparefloats_ut(const void* a, const void* b);
int comparedbls_ut(const void* a, const void* b);

// True when a and b agree within the relative fraction (a 0 agrees only with 0).
bool nearlyequal_ut(double a, double b, double fraction);
