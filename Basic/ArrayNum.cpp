// Number arrays. Arrays grown here keep no capacity of their own: it is the allocator's
// block size. Searches never read outside [0, count); float results are computed in long
// double and rounded once when stored.

#include "Basic/ArrayNum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Basic/Error.h"
#include "Basic/FourFloats.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"

namespace {

using extended = long double;

// Reports a broken precondition, which the caller refuses whatever the answer: going on
// would read outside the caller's array or give a meaningless index.
bool refused(bool holds, const char* expr, int line) {
    if (holds) return false;
    assertfail_sy(expr, __FILE__, line);
    return true;
}

// Bytes for 2 x (count + 16) elements, or SIZE_MAX when that overflows (no allocation
// succeeds with it, so the allocator's failure rule applies).
size_t grownbytes(size_t count, size_t elsize) {
    size_t bytes;
    if (count > std::numeric_limits<size_t>::max() / 2 - 16 ||
        __builtin_mul_overflow(2 * (count + 16), elsize, &bytes))
        return std::numeric_limits<size_t>::max();
    return bytes;
}

bool holdsenough(const void* block, size_t count, size_t elsize) {
    return blocksize_ut(block) / elsize >= count + 32;
}

void fillints(int* ints, size_t count, int value) {
    if (ints) std::fill(ints, ints + count, value);
}

} // namespace

// ---- Growth and creation ----

void* reservearray_ut(void* block, size_t count, size_t elsize) {
    if (holdsenough(block, count, elsize)) return block;
    return renewmem_ut(block, grownbytes(count, elsize));
}

void* tryreservearray_ut(void* block, size_t count, size_t elsize) {
    if (holdsenough(block, count, elsize)) return block;
    return tryrenewmem_ut(block, grownbytes(count, elsize));
}

int* newints_ut(size_t count, int value) {
    int* ints = newarray_ut<int>(count);
    fillints(ints, count, value);
    return ints;
}

int* trynewints_ut(size_t count, int value) {
    int* ints = static_cast<int*>(trynewmem_ut(count * sizeof(int)));
    fillints(ints, count, value);
    return ints;
}

int* newintpairs_ut(size_t count, int first, int second) {
    int* pairs = newarray_ut<int>(2 * count);
    for (size_t i = 0; i < count; ++i) {
        pairs[2 * i] = first;
        pairs[2 * i + 1] = second;
    }
    return pairs;
}

size_t compactbymask_ut(const void* source, size_t count, size_t elsize, const char* mask,
                        char value, void* dest) {
    const char* from = static_cast<const char*>(source);
    char* to = static_cast<char*>(dest);
    size_t copied = 0;
    // memmove, since compacting in place moves an element onto itself or lower.
    for (size_t i = 0; i < count; ++i, from += elsize) {
        if (mask[i] != value) continue;
        switch (elsize) {
        case 1:
            *to = *from;
            break;
        case 2:
            std::memmove(to, from, 2);
            break;
        case 4:
            std::memmove(to, from, 4);
            break;
        default:
            std::memmove(to, from, elsize);
            break;
        }
        to += elsize;
        ++copied;
    }
    return copied;
}

// ---- Searches over ints and pointers ----

int32_t countint_ut(const int* ints, int32_t count, int value) {
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i)
        if (ints[i] == value) ++found;
    return found;
}

bool intinarray_ut(int value, const int* ints, int32_t count) {
    return findint_ut(value, ints, count) >= 0;
}

int32_t findint_ut(int value, const int* ints, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (ints[i] == value) return i;
    return -1;
}

int32_t findptr_ut(const void* ptr, const void* const* ptrs, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (ptrs[i] == ptr) return i;
    return -1;
}

int32_t findintpair_ut(int first, int second, const int* pairs, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (pairs[2 * i] == first && pairs[2 * i + 1] == second) return i;
    return -1;
}

bool ptrinlist_ut(const void* ptr, const void* const* list) {
    if (!list) return false;
    for (; *list; ++list)
        if (*list == ptr) return true;
    return false;
}

// ---- Binary searches ----

namespace {

// Ascending search shared by the three element types; see bsearchint_ut in the header.
template <typename T> int32_t bsearchascending(T x, const T* arr, int32_t arrsize) {
    if (refused(arr || arrsize == 0, "arr || arrsize==0", __LINE__)) return -1;
    if (arrsize <= 0 || x < arr[0]) return -1;
    int32_t lo = 0;
    int32_t hi = arrsize - 1;
    if (x > arr[hi]) return hi;
    if (arr[0] == x) return 0;
    // Now arr[lo] < x <= arr[hi], which the halving keeps true (so lo and hi stay in
    // order even in an array that is not ascending): close in on the first element not below x.
    while (hi - lo > 1) {
        int32_t mid = lo + (hi - lo) / 2;
        if (arr[mid] < x)
            lo = mid;
        else
            hi = mid;
    }
    return arr[hi] == x ? hi : lo;
}

} // namespace

int32_t bsearchint_ut(int x, const int* arr, int32_t count) {
    return bsearchascending(x, arr, count);
}

int32_t bsearchfloat_ut(float x, const float* arr, int32_t count) {
    return bsearchascending(x, arr, count);
}

int32_t bsearchdbl_ut(double x, const double* arr, int32_t count) {
    return bsearchascending(x, arr, count);
}

int32_t bsearchdbldesc_ut(double x, const double* arr, int32_t arrsize) {
    if (refused(arr || arrsize == 0, "arr || arrsize==0", __LINE__)) return arrsize;
    if (arrsize <= 0 || x < arr[arrsize - 1]) return arrsize;
    int32_t lo = 0;
    int32_t hi = arrsize - 1;
    if (x > arr[0]) return 0;
    if (arr[hi] == x) return hi;
    // Now arr[lo] >= x > arr[hi], which the halving keeps true: close in on the last
    // element not below x.
    while (hi - lo > 1) {
        int32_t mid = lo + (hi - lo) / 2;
        if (arr[mid] >= x)
            lo = mid;
        else
            hi = mid;
    }
    return arr[lo] == x ? lo : hi;
}

int32_t findinterval_ut(double x, const double* arr, int32_t arrsize) {
    if (refused(arr || arrsize == 0, "arr || arrsize==0", __LINE__) ||
        refused(arr != NADDR || arrsize == 0, "arr != (const double*) NADDR || arrsize==0",
                __LINE__))
        return -1;
    if (arrsize <= 0) return -1;
    const double* last = arr + arrsize - 1;
    bool descending = arrsize >= 2 && arr[1] < arr[0];
    double lowest = descending ? *last : arr[0];
    double highest = descending ? arr[0] : *last;
    if (x < lowest) return -1;
    if (x > highest) return arrsize - 1;
    if (x == highest) return descending ? 0 : arrsize - 2;
    // Interval i holds levels[i] <= x < levels[i+1] (ascending) or levels[i] > x >=
    // levels[i+1] (descending): i is one less than the number of levels on the near side.
    const double* past = descending ? std::partition_point(arr, arr + arrsize,
                                                           [x](double level) { return level > x; })
                                    : std::upper_bound(arr, arr + arrsize, x);
    return static_cast<int32_t>(past - arr) - 1;
}

int32_t nearestdbl_ut(double x, const double* arr, int32_t arrsize) {
    if (refused(arrsize >= 1, "arrsize >= 1", __LINE__) ||
        refused(arr && arr != NADDR, "arr && arr != (const double*) NADDR", __LINE__))
        return 0;
    int32_t nearest = 0;
    extended nearestdistance = std::fabs(static_cast<extended>(x) - arr[0]);
    for (int32_t i = 0; i < arrsize; ++i) {
        if (arr[i] == x) return i;
        extended distance = std::fabs(static_cast<extended>(x) - arr[i]);
        if (distance < nearestdistance) {
            nearest = i;
            nearestdistance = distance;
        }
    }
    return nearest;
}

// ---- Reductions ----

namespace {

// Extremes of a non-empty array, as indexes of their first occurrences.
template <typename T>
void argextremes(const T* arr, ptrdiff_t len, ptrdiff_t& imin, ptrdiff_t& imax) {
    imin = imax = 0;
    for (ptrdiff_t i = 1; i < len; ++i) {
        if (arr[i] < arr[imin]) imin = i;
        if (arr[i] > arr[imax]) imax = i;
    }
}

} // namespace

void minmaxdbls_ut(const double* arr, ptrdiff_t len, double* min, double* max) {
    if (refused(len >= 1, "len >= 1", __LINE__)) return;
    ptrdiff_t imin, imax;
    argextremes(arr, len, imin, imax);
    if (min) *min = arr[imin];
    if (max) *max = arr[imax];
}

void minmaxfloats_ut(const float* arr, ptrdiff_t len, double* min, double* max) {
    if (refused(len >= 1, "len >= 1", __LINE__)) return;
    ptrdiff_t imin, imax;
    argextremes(arr, len, imin, imax);
    if (min) *min = arr[imin];
    if (max) *max = arr[imax];
}

void argminmaxfloats_ut(const float* arr, ptrdiff_t len, ptrdiff_t* indexmin, ptrdiff_t* indexmax) {
    if (refused(len >= 1, "len >= 1", __LINE__)) return;
    ptrdiff_t imin, imax;
    argextremes(arr, len, imin, imax);
    if (indexmin) *indexmin = imin;
    if (indexmax) *indexmax = imax;
}

ptrdiff_t argmaxfloat_ut(const float* arr, ptrdiff_t len) {
    if (refused(len >= 1, "len >= 1", __LINE__)) return -1;
    ptrdiff_t imin, imax;
    argextremes(arr, len, imin, imax);
    return imax;
}

float maxfloat_ut(const float* arr, ptrdiff_t len) {
    if (refused(len >= 1, "len >= 1", __LINE__)) return 0;
    ptrdiff_t imin, imax;
    argextremes(arr, len, imin, imax);
    return arr[imax];
}

float minfloat_ut(const float* arr, ptrdiff_t len) {
    if (refused(len >= 1, "len >= 1", __LINE__)) return 0;
    ptrdiff_t imin, imax;
    argextremes(arr, len, imin, imax);
    return arr[imin];
}

namespace {
using vbits = uint32_t __attribute__((vector_size(16)));

// The bits of sixteen cells joined.
inline vbits joinedbits(const float* cells) {
    vbits v[4];
    std::memcpy(v, cells, sizeof v);
    return v[0] | v[1] | v[2] | v[3];
}

inline bool anybits(vbits v) {
    return (v[0] | v[1] | v[2] | v[3]) != 0;
}

// Sixteen cells all 0 or -0.
inline bool zeroblock(const float* cells) {
    return !anybits(joinedbits(cells) & 0x7fffffffu);
}
}  // namespace

double sumfloats_ut(const float* arr, ptrdiff_t count) {
    // Sixteen zeros of either sign leave the sum as it is (it starts at +0 and so is never
    // -0): a table that findings cut often holds millions, passed a test a sixteen.
    extended sum = 0;
    ptrdiff_t i = 0;
    for (; i + 16 <= count; i += 16) {
        if (zeroblock(arr + i)) continue;
        for (ptrdiff_t k = 0; k < 16; ++k)
            sum += arr[i + k];
    }
    for (; i < count; ++i)
        sum += arr[i];
    return static_cast<double>(sum);
}

void clearfloatspastcache_ut(float* arr, ptrdiff_t count) {
    ptrdiff_t c = 0;
#if defined(__SSE2__)
    for (; c < count && reinterpret_cast<uintptr_t>(arr + c) % 16 != 0; ++c) arr[c] = 0;
    const __m128 zero = _mm_setzero_ps();
    for (; c + 4 <= count; c += 4) _mm_stream_ps(arr + c, zero);
    _mm_sfence();
#endif
    std::memset(arr + c, 0, static_cast<size_t>(count - c) * sizeof(float));
}

bool allzerofloats_ut(const float* arr, ptrdiff_t count) {
    ptrdiff_t i = 0;
    for (; i + 16 <= count; i += 16)
        if (!zeroblock(arr + i)) return false;
    for (; i < count; ++i)
        if (arr[i] != 0) return false;
    return true;
}

ptrdiff_t leadingpluszeros_ut(const float* arr, ptrdiff_t count) {
    ptrdiff_t i = 0;
    while (i + 16 <= count && !anybits(joinedbits(arr + i))) i += 16;
    for (; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, arr + i, sizeof bits);
        if (bits != 0) break;
    }
    return i;
}

namespace {
using namespace fourfloats;

// The most cells whose double sum the limit test trusts to a millionth.
constexpr ptrdiff_t MAX_TABLE_CELLS = ptrdiff_t{1} << 31;

// What a block of sixteen cells adds to the limit test's sums.
enum class blockkind { ZEROS, NONNEGATIVE, OTHER };

// Adds sixteen cells none of which is negative or a NaN, each pair of them to one lane of
// the sums: four chains of additions with two lanes each, so that the adder waits on none.
// Sixteen zeros of either sign add nothing and are passed (a table whose first slices a
// finding or a zero factor cleared holds long runs of them).
inline blockkind addnonnegative(const float* cells, vdouble& s0, vdouble& s1, vdouble& s2,
                                vdouble& s3) {
    const vfloat zero = splat(0);
    const vfloat a = loadv(cells), b = loadv(cells + 4), c = loadv(cells + 8),
                 d = loadv(cells + 12);
    const vmask bits = reinterpret_cast<vmask>(a) | reinterpret_cast<vmask>(b) |
                       reinterpret_cast<vmask>(c) | reinterpret_cast<vmask>(d);
    if (alllanes((bits & 0x7fffffff) == 0)) return blockkind::ZEROS;
    if (!alllanes((a >= zero) & (b >= zero) & (c >= zero) & (d >= zero))) return blockkind::OTHER;
    s0 += lowdoubles(a) + lowdoubles(c);
    s1 += highdoubles(a) + highdoubles(c);
    s2 += lowdoubles(b) + lowdoubles(d);
    s3 += highdoubles(b) + highdoubles(d);
    return blockkind::NONNEGATIVE;
}

// Whether the running sum of the cells in order, in extended precision, surely reaches the
// positive `limit` somewhere: while no cell is negative the partial sums only grow, and a
// double sum of cells that are not negative, in any order, lies within a millionth of the
// exact one (each of its additions rounds by 2^-53 of the sum at most, and a table has
// fewer than 2^31 cells), so passing the limit with that much room shows that the exact
// sum, and so the extended one, reaches it at or before the last cell added.
bool reacheslimit(const float* arr, ptrdiff_t count, double limit) {
    if (count >= MAX_TABLE_CELLS) return false;
    const double enough = limit * (1 + 1e-6);
    vdouble s0 = {0, 0}, s1 = {0, 0}, s2 = {0, 0}, s3 = {0, 0};
    ptrdiff_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const blockkind kind = addnonnegative(arr + i, s0, s1, s2, s3);
        if (kind == blockkind::ZEROS) continue;
        if (kind == blockkind::OTHER) return false;
        const vdouble s = (s0 + s1) + (s2 + s3);
        if (s[0] + s[1] >= enough) return true;
    }
    const vdouble s = (s0 + s1) + (s2 + s3);
    double sum = s[0] + s[1];
    for (; i < count; ++i) {
        if (!(arr[i] >= 0)) return false;
        sum += arr[i];
    }
    return sum >= enough;
}
}  // namespace

double sumfloatsupto_ut(const float* arr, ptrdiff_t count, double limit) {
    if (limit > 0 && reacheslimit(arr, count, limit)) return limit;
    extended sum = 0;
    for (ptrdiff_t i = 0; i < count; ++i) {
        sum += arr[i];
        if (limit <= sum) return limit;
    }
    return static_cast<double>(sum);
}

// ---- Element-wise float operations ----

void scalefloats_ut(const float* source, double factor, float* dest, ptrdiff_t count) {
    for (ptrdiff_t i = 0; i < count; ++i)
        dest[i] = static_cast<float>(static_cast<extended>(factor) * source[i]);
}

void multiplyfloats_ut(const float* a, const float* b, float* dest, ptrdiff_t count) {
    for (ptrdiff_t i = 0; i < count; ++i)
        dest[i] = static_cast<float>(static_cast<extended>(a[i]) * b[i]);
}

void subtractfloats_ut(const float* a, const float* b, float* dest, ptrdiff_t count,
                       double reltol) {
    for (ptrdiff_t i = 0; i < count; ++i) {
        extended x = a[i];
        extended y = b[i];
        extended difference = x - y;
        bool negligible = std::fabs(difference) < reltol * std::min(std::fabs(x), std::fabs(y));
        dest[i] = negligible ? 0.0f : static_cast<float>(difference);
    }
}

void dividefloats_ut(const float* numer, const float* denom, float* dest, ptrdiff_t count) {
    for (ptrdiff_t i = 0; i < count; ++i) {
        float n = numer[i];
        float d = denom[i];
        if (d == 0)
            dest[i] = 0;
        else if (d == IMPOSS_FLT || n == IMPOSS_FLT)
            dest[i] = IMPOSS_FLT;
        else
            dest[i] = static_cast<float>(static_cast<extended>(n) / d);
    }
}

void roundnearfloats_ut(float* arr, ptrdiff_t count, double tol) {
    if (!arr) return;
    for (ptrdiff_t i = 0; i < count; ++i) {
        double x = arr[i];
        double whole = std::floor(x + 0.5);
        if (std::fabs(x - whole) <= tol) arr[i] = static_cast<float>(whole);
    }
}
