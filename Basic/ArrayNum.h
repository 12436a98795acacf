// Number arrays: the growth rule of arrays kept by pointer and count, int-array makers,
// searches, binary searches, discretisation intervals, reductions and element-wise float
// operations. An array is a pointer and a count; a NULL array with count 0 is empty.
// Float arithmetic runs in extended precision and is stored back as float.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Growth and creation ----

// When the block holds fewer than count + 32 elements, resizes it (contents kept) to
// 2 x (count + 16) elements. Returns the block, which may have moved.
void* reservearray_ut(void* block, size_t count, size_t elsize);
// The same through the trying allocator: when the resize is refused or fails the block
// comes back unchanged (too small) and abortstate_ut is -2, so callers test its size.
void* tryreservearray_ut(void* block, size_t count, size_t elsize);

template <typename T> T* reservearray_ut(T* block, size_t count) {
    return static_cast<T*>(reservearray_ut(static_cast<void*>(block), count, sizeof(T)));
}
template <typename T> T* tryreservearray_ut(T* block, size_t count) {
    return static_cast<T*>(tryreservearray_ut(static_cast<void*>(block), count, sizeof(T)));
}

int* newints_ut(size_t count, int value);
// NULL when the trying allocator refuses.
int* trynewints_ut(size_t count, int value);
// count pairs, each (first, second).
int* newintpairs_ut(size_t count, int first, int second);

// Copies, in order and packed, each element of source whose mask byte equals value into
// dest. Returns the number of elements copied.
size_t compactbymask_ut(const void* source, size_t count, size_t elsize, const char* mask,
                        char value, void* dest);

// ---- Searches over ints and pointers ----

int32_t countint_ut(const int* ints, int32_t count, int value);
bool intinarray_ut(int value, const int* ints, int32_t count);
// Index of the first element equal to value, -1 when none.
int32_t findint_ut(int value, const int* ints, int32_t count);
// The same for pointers, by identity.
int32_t findptr_ut(const void* ptr, const void* const* ptrs, int32_t count);
template <typename T> int32_t findint_ut(const T* ptr, T* const* ptrs, int32_t count) {
    return findptr_ut(ptr, reinterpret_cast<const void* const*>(ptrs), count);
}
// pairs holds count pairs of ints; index of the first pair equal to (first, second), or -1.
int32_t findintpair_ut(int first, int second, const int* pairs, int32_t count);
// True when ptr is in the NULL-terminated list; a NULL list holds nothing.
bool ptrinlist_ut(const void* ptr, const void* const* list);
template <typename T> bool ptrinlist_ut(const T* ptr, T* const* list) {
    return ptrinlist_ut(static_cast<const void*>(ptr), reinterpret_cast<const void* const*>(list));
}

// ---- Binary searches over ascending arrays ----
// The index of the last element at most x, except that an exact hit gives the first index
// of the run of elements equal to x; -1 when x is below the first element or the array is
// empty (or found not ascending).
int32_t bsearchint_ut(int x, const int* arr, int32_t count);
int32_t bsearchfloat_ut(float x, const float* arr, int32_t count);
int32_t bsearchdbl_ut(double x, const double* arr, int32_t count);
// Over a descending array: count when it is empty or x is below the last element; 0 when x
// is at or above the first; otherwise the index of the first element at or below x (an
// exact hit gives the last index of its run).
int32_t bsearchdbldesc_ut(double x, const double* arr, int32_t count);

// The interval of a discretisation by n levels (ascending or descending) that holds x:
// -1 below the lowest level, n - 1 above the highest; an interval includes its lower bound
// and excludes its upper one, except that the highest level belongs to the interval below.
int32_t findinterval_ut(double x, const double* levels, int32_t n);
// Index of the element nearest to x; the first one on ties.
int32_t nearestdbl_ut(double x, const double* arr, int32_t count);

// ---- Reductions (in extended precision) ----

// Either output may be NULL.
void minmaxdbls_ut(const double* arr, ptrdiff_t count, double* min, double* max);
void minmaxfloats_ut(const float* arr, ptrdiff_t count, double* min, double* max);
// Indexes of the first smallest and first largest elements; either output may be NULL.
void argminmaxfloats_ut(const float* arr, ptrdiff_t count, ptrdiff_t* imin, ptrdiff_t* imax);
// Index of the first largest element; -1 for an empty array.
ptrdiff_t argmaxfloat_ut(const float* arr, ptrdiff_t count);
float maxfloat_ut(const float* arr, ptrdiff_t count);
float minfloat_ut(const float* arr, ptrdiff_t count);
double sumfloats_ut(const float* arr, ptrdiff_t count);
// Every element is 0 of either sign.
bool allzerofloats_ut(const float* arr, ptrdiff_t count);
// The elements at the start that are +0 (all bits clear).
ptrdiff_t leadingpluszeros_ut(const float* arr, ptrdiff_t count);
// The running sum, except that once it reaches limit (limit <= sum) limit is returned.
double sumfloatsupto_ut(const float* arr, ptrdiff_t count, double limit);

// Sets every element to +0 with stores that pass the cache (then fenced, so that other
// threads see them): for a large table's part that nothing reads soon, which the memory then
// need not read before it is overwritten.
void clearfloatspastcache_ut(float* arr, ptrdiff_t count);

// ---- Element-wise float operations (dest may be one of the sources) ----

void scalefloats_ut(const float* source, double factor, float* dest, ptrdiff_t count);
void multiplyfloats_ut(const float* a, const float* b, float* dest, ptrdiff_t count);
// a - b, or 0 when abs(a - b) < reltol x min(abs(a), abs(b)).
void subtractfloats_ut(const float* a, const float* b, float* dest, ptrdiff_t count, double reltol);
// 0 where the denominator is 0; else IMPOSS_FLT where either side is IMPOSS_FLT; else a / b.
void dividefloats_ut(const float* numer, const float* denom, float* dest, ptrdiff_t count);
// Each x becomes floor(x + 0.5) when it lies within tol of that; a NULL array does nothing.
void roundnearfloats_ut(float* arr, ptrdiff_t count, double tol);
