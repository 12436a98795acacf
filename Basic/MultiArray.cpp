// Multi-dimensional walks over the process-wide walk state. Every walk runs the same
// odometer (last dimension fastest, pointers moved by step on a count and back by span on
// a wrap); the per-dimension arrays only grow, so no walk allocates.
#include "Basic/MultiArray.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"

int numdimns_ar = 0;
int* counters_ar = nullptr;
int* dimsizes_ar = nullptr;
ptrdiff_t* step1_ar = nullptr;
ptrdiff_t* span1_ar = nullptr;
ptrdiff_t* step2_ar = nullptr;
ptrdiff_t* span2_ar = nullptr;
ptrdiff_t* step3_ar = nullptr;
ptrdiff_t* span3_ar = nullptr;

namespace {
const char* const SOURCE = "Basic/MultiArray";

// A walk over a missing array or outside its counters would touch memory it does not own,
// so a failed check stops the walk whatever the answer to the report.
#define WALK_CHECK_FAILS(ok, text) (!(ok) && (assertfail_sy(text, SOURCE, __LINE__), true))

template <typename T> void ensurecount(T*& array, int n) {
    array = static_cast<T*>(ensuremem_ut(array, static_cast<size_t>(n) * sizeof(T)));
}

template <typename T> void release(T*& array) {
    freemem_ut(array);
    array = nullptr;
}

// Whether a block has room for `need` bytes by the allocator's size query, which answers
// INT_MAX for every real block: that must not make a table of 2 GiB or more look too small,
// and a missing block never passes, not even when backward steps make `need` negative.
bool holds(const void* block, ptrdiff_t need) {
    const int size = xsizeofd(block);
    return size > 0 && (size == INT_MAX || size >= need);
}

ptrdiff_t spacesize(const ptrdiff_t* spans, int k, size_t elsize) {
    ptrdiff_t size = static_cast<ptrdiff_t>(elsize);
    for (int i = 0; i < k; ++i)
        size += spans[i];
    return size;
}

// A dimension of size 0 leaves the index space without cells.
bool nocells() {
    for (int i = 0; i < numdimns_ar; ++i)
        if (dimsizes_ar[i] <= 0) return true;
    return false;
}

// One odometer step over dimensions from .. to-1: move(i, true) when counter i went up,
// move(i, false) when it wrapped to 0. False when every one of them wrapped (walk ended).
template <typename Move> inline bool advance(int from, int to, Move move) {
    for (int i = to - 1; i >= from; --i) {
        if (++counters_ar[i] < dimsizes_ar[i]) {
            move(i, true);
            return true;
        }
        counters_ar[i] = 0;
        move(i, false);
    }
    return false;
}

inline void movealong(char*& p, const ptrdiff_t* step, const ptrdiff_t* span, int i, bool up) {
    p += up ? step[i] : -span[i];
}

// Visits the cells of the inner block at p1 (dimensions innercut .. n-1), moving array 1
// only. `cell` answers false to stop the walk, and then so does this. The last dimension
// runs as a plain loop (the odometer only turns between rows); pointers and counters end
// exactly where the cell-by-cell odometer would leave them.
template <typename Cell> inline bool walkinner(char*& p1, int innercut, Cell cell) {
    const int last = numdimns_ar - 1;
    if (innercut > last) return cell(p1);
    const int n = dimsizes_ar[last];
    const ptrdiff_t step = step1_ar[last];
    do {
        char* q = p1;
        // Cells may read the counters (the arg-max and selector walks do), so the loop
        // keeps the last one current.
        for (int& j = counters_ar[last]; j < n; ++j, q += step) {
            if (!cell(q)) {
                p1 = q;
                return false;
            }
        }
        counters_ar[last] = 0;
        p1 = q - step - span1_ar[last];
    } while (advance(innercut, last,
                     [&](int i, bool up) { movealong(p1, step1_ar, span1_ar, i, up); }));
    return true;
}

// Runs `block` (p1, p2, p3) once per configuration of the outer dimensions 0 .. innercut-1,
// moving array 1 and, when asked, array 2 and the records with them. An array that is not
// moved keeps its pointer untouched, so its steps need not be set. The last outer
// dimension runs as a plain loop, as in walkinner.
template <bool Move2, bool Move3, typename Block>
inline void walkouter(char* p1, char* p2, char* p3, int innercut, Block block) {
    if (innercut == 0) {
        block(p1, p2, p3);
        return;
    }
    const int last = innercut - 1;
    const int n = dimsizes_ar[last];
    auto move = [&](int i, bool up) {
        movealong(p1, step1_ar, span1_ar, i, up);
        if constexpr (Move2) movealong(p2, step2_ar, span2_ar, i, up);
        if constexpr (Move3) movealong(p3, step3_ar, span3_ar, i, up);
    };
    do {
        for (int& j = counters_ar[last]; j < n; ++j) {
            if (!block(p1, p2, p3)) return;
            if (j + 1 < n) move(last, true);
        }
        counters_ar[last] = 0;
        move(last, false);
    } while (advance(0, last, move));
}

template <size_t Size> void copycells(const char* p1, char* p2, size_t elsize) {
    const size_t size = Size ? Size : elsize;
    do {
        std::memcpy(p2, p1, size);
    } while (advance(0, numdimns_ar, [&](int i, bool up) {
        p1 += up ? step1_ar[i] : -span1_ar[i];
        movealong(p2, step2_ar, span2_ar, i, up);
    }));
}

template <size_t Size> void fillcells(char* p1, const void* value, size_t elsize) {
    const size_t size = Size ? Size : elsize;
    do {
        std::memcpy(p1, value, size);
    } while (
        advance(0, numdimns_ar, [&](int i, bool up) { movealong(p1, step1_ar, span1_ar, i, up); }));
}

inline float& cellat(char* p) {
    return *reinterpret_cast<float*>(p);
}

// The shared checks of the walks that reduce arr1 into (or expand arr2 over) outer cells.
// Gives the first inner dimension, or -1 when the walk is to do nothing.
int reducingwalkstart(const void* arr1, const void* arr2, int numinner) {
    if (WALK_CHECK_FAILS(numinner >= 0, "numinner >= 0") ||
        WALK_CHECK_FAILS(numinner <= numdimns_ar, "numinner <= numdimns_ar"))
        return -1;
    int innercut = numdimns_ar - numinner;
    if (WALK_CHECK_FAILS(holds(arr1, space_size1(numdimns_ar, sizeof(float))),
                         "xsizeofd (arr1) >= space_size1 (numdimns_ar, sizeof (float))") ||
        WALK_CHECK_FAILS(holds(arr2, space_size2(innercut, sizeof(float))),
                         "xsizeofd (arr2) >= space_size2 (innercut, sizeof (float))"))
        return -1;
    if (nocells()) return -1;
    resetcounters_ar(0);
    return innercut;
}

// The largest inner cell of each outer configuration (ties keep the first in walk order)
// and, in the record, the inner counters at it. One body serves the four loops: arg-max
// only, max only, a single inner dimension, and the general case.
template <bool WantMax, bool WantArg, bool SingleInner>
void maxcells(const float* arr1, float* arr2, indextype* maxsettings, int innercut) {
    const int numinner = numdimns_ar - innercut;
    char* p1 = reinterpret_cast<char*>(const_cast<float*>(arr1));
    walkouter<WantMax, WantArg>(p1, reinterpret_cast<char*>(arr2),
                                reinterpret_cast<char*>(maxsettings), innercut,
                                [&](char*& q1, char* q2, char* q3) {
                                    indextype* record = reinterpret_cast<indextype*>(q3);
                                    if constexpr (WantArg)
                                        for (int j = 0; j < numinner; ++j)
                                            record[j] = 0;
                                    float best = cellat(q1);
                                    if constexpr (SingleInner) {
                                        const int last = numdimns_ar - 1;
                                        const int size = dimsizes_ar[last];
                                        for (int k = 1; k < size; ++k) {
                                            q1 += step1_ar[last];
                                            if (cellat(q1) > best) {
                                                best = cellat(q1);
                                                if constexpr (WantArg) record[0] = k;
                                            }
                                        }
                                        q1 -= span1_ar[last];
                                    } else {
                                        walkinner(q1, innercut, [&](char* cell) {
                                            if (cellat(cell) > best) {
                                                best = cellat(cell);
                                                if constexpr (WantArg)
                                                    for (int j = 0; j < numinner; ++j)
                                                        record[j] = counters_ar[innercut + j];
                                            }
                                            return true;
                                        });
                                    }
                                    if constexpr (WantMax) cellat(q2) = best;
                                    return true;
                                });
}
} // namespace

// ---- The walk state ----

void setnumdimns_ar(int n) {
    if (WALK_CHECK_FAILS(n >= 0, "n >= 0")) return;
    numdimns_ar = n;
    if (n == 0) {
        release(counters_ar);
        release(dimsizes_ar);
        release(step1_ar);
        release(span1_ar);
        release(step2_ar);
        release(span2_ar);
        release(step3_ar);
        release(span3_ar);
        return;
    }
    ensurecount(counters_ar, n);
    ensurecount(dimsizes_ar, n);
    ensurecount(step1_ar, n);
    ensurecount(span1_ar, n);
    ensurecount(step2_ar, n);
    ensurecount(span2_ar, n);
    ensurecount(step3_ar, n);
    ensurecount(span3_ar, n);
}

void resetcounters_ar(int d) {
    for (int i = d < 0 ? 0 : d; i < numdimns_ar; ++i)
        counters_ar[i] = 0;
}

ptrdiff_t space_size1(int k, size_t elsize) {
    return spacesize(span1_ar, k, elsize);
}
ptrdiff_t space_size2(int k, size_t elsize) {
    return spacesize(span2_ar, k, elsize);
}
ptrdiff_t space_size3(int k, size_t elsize) {
    return spacesize(span3_ar, k, elsize);
}

// ---- Copy and fill ----

void copy_ar(const void* arr1, void* arr2, size_t elsize) {
    if (WALK_CHECK_FAILS(holds(arr1, space_size1(numdimns_ar, elsize)),
                         "xsizeofd (arr1) >= space_size1 (numdimns_ar, elsize)") ||
        WALK_CHECK_FAILS(holds(arr2, space_size2(numdimns_ar, elsize)),
                         "xsizeofd (arr2) >= space_size2 (numdimns_ar, elsize)"))
        return;
    if (elsize == 0 || nocells()) return;
    resetcounters_ar(0);
    const char* p1 = static_cast<const char*>(arr1);
    char* p2 = static_cast<char*>(arr2);
    if (elsize == 4)
        copycells<4>(p1, p2, elsize);
    else if (elsize == 8)
        copycells<8>(p1, p2, elsize);
    else
        copycells<0>(p1, p2, elsize);
}

void fill_ar(void* arr1, const void* value, size_t elsize) {
    if (WALK_CHECK_FAILS(holds(arr1, space_size1(numdimns_ar, elsize)),
                         "xsizeofd (arr1) >= space_size1 (numdimns_ar, elsize)") ||
        WALK_CHECK_FAILS(holds(value, static_cast<ptrdiff_t>(elsize)), "xsizeofd (arr2) >= elsize"))
        return;
    if (elsize == 0 || nocells()) return;
    resetcounters_ar(0);
    char* p1 = static_cast<char*>(arr1);
    if (elsize == 4)
        fillcells<4>(p1, value, elsize);
    else if (elsize == 8)
        fillcells<8>(p1, value, elsize);
    else
        fillcells<0>(p1, value, elsize);
}

// ---- Reductions over the inner dimensions ----

void suminner_ar(const float* arr1, float* arr2, int numinner) {
    int innercut = reducingwalkstart(arr1, arr2, numinner);
    if (innercut < 0) return;
    char* p1 = reinterpret_cast<char*>(const_cast<float*>(arr1));
    walkouter<true, false>(p1, reinterpret_cast<char*>(arr2), nullptr, innercut,
                           [&](char*& q1, char* q2, char*) {
                               // -0.0 is the exact additive identity, so the sum equals one
                               // started at the first cell, a lone -0 cell included.
                               double sum = -0.0;
                               walkinner(q1, innercut, [&](char* cell) {
                                   sum += cellat(cell);
                                   return true;
                               });
                               cellat(q2) = static_cast<float>(sum);
                               return true;
                           });
}

void addouter_ar(float* arr1, const float* arr2, int numinner) {
    int innercut = reducingwalkstart(arr1, arr2, numinner);
    if (innercut < 0) return;
    walkouter<true, false>(reinterpret_cast<char*>(arr1),
                           reinterpret_cast<char*>(const_cast<float*>(arr2)), nullptr, innercut,
                           [&](char*& q1, char* q2, char*) {
                               const float x = cellat(q2);
                               if (x != 0)
                                   walkinner(q1, innercut, [&](char* cell) {
                                       cellat(cell) += x;
                                       return true;
                                   });
                               return true;
                           });
}

void multouter_ar(float* arr1, const float* arr2, int numinner) {
    int innercut = reducingwalkstart(arr1, arr2, numinner);
    if (innercut < 0) return;
    walkouter<true, false>(reinterpret_cast<char*>(arr1),
                           reinterpret_cast<char*>(const_cast<float*>(arr2)), nullptr, innercut,
                           [&](char*& q1, char* q2, char*) {
                               const float x = cellat(q2);
                               if (x == 0)
                                   walkinner(q1, innercut, [&](char* cell) {
                                       cellat(cell) = 0;
                                       return true;
                                   });
                               else if (x != 1)
                                   walkinner(q1, innercut, [&](char* cell) {
                                       if (cellat(cell) != 0) cellat(cell) *= x;
                                       return true;
                                   });
                               return true;
                           });
}

int divouter_ar(float* arr1, const float* arr2, int numinner) {
    int innercut = reducingwalkstart(arr1, arr2, numinner);
    if (innercut < 0) return 0;
    bool stopped = false;
    walkouter<true, false>(reinterpret_cast<char*>(arr1),
                           reinterpret_cast<char*>(const_cast<float*>(arr2)), nullptr, innercut,
                           [&](char*& q1, char* q2, char*) {
                               const float x = cellat(q2);
                               if (x == 0)
                                   stopped = !walkinner(q1, innercut, [&](char* cell) {
                                       if (cellat(cell) != 0) return false;
                                       cellat(cell) = 0;
                                       return true;
                                   });
                               else if (x != 1)
                                   walkinner(q1, innercut, [&](char* cell) {
                                       if (cellat(cell) != 0) cellat(cell) /= x;
                                       return true;
                                   });
                               return !stopped;
                           });
    return stopped ? 1 : 0;
}

void maxinner_ar(const float* arr1, float* arr2, indextype* maxsettings, int numinner) {
    if (WALK_CHECK_FAILS(numinner >= 0, "numinner >= 0") ||
        WALK_CHECK_FAILS(numinner <= numdimns_ar, "numinner <= numdimns_ar"))
        return;
    const int innercut = numdimns_ar - numinner;
    if (WALK_CHECK_FAILS(holds(arr1, space_size1(numdimns_ar, sizeof(float))),
                         "xsizeofd (arr1) >= space_size1 (numdimns_ar, sizeof (float))") ||
        WALK_CHECK_FAILS(!arr2 || holds(arr2, space_size2(innercut, sizeof(float))),
                         "!arr2 || xsizeofd (arr2) >= space_size2 (innercut, sizeof (float))") ||
        WALK_CHECK_FAILS(!maxsettings ||
                             holds(maxsettings, space_size3(innercut, sizeof(indextype))),
                         "!maxsettings || xsizeofd (maxsettings) >= space_size3 (innercut, "
                         "sizeof (indextype))"))
        return;
    // The arg-max-only loop has nowhere to put its result without records.
    if (!arr2 &&
        WALK_CHECK_FAILS(holds(maxsettings, space_size3(innercut, sizeof(float))),
                         "xsizeofd (maxsettings) >= space_size3 (innercut, sizeof (float))"))
        return;
    if (nocells()) return;
    resetcounters_ar(0);
    if (!arr2)
        maxcells<false, true, false>(arr1, arr2, maxsettings, innercut);
    else if (!maxsettings)
        maxcells<true, false, false>(arr1, arr2, maxsettings, innercut);
    else if (numinner == 1)
        maxcells<true, true, true>(arr1, arr2, maxsettings, innercut);
    else
        maxcells<true, true, false>(arr1, arr2, maxsettings, innercut);
}

// ---- Selector and cumulative search ----

void selectinner_ar(indextype* arr1, int k) {
    // Outside 1..n the index to write would lie outside the counters.
    if (k < 1 || k > numdimns_ar || nocells()) return;
    const int innercut = numdimns_ar - k;
    resetcounters_ar(0);
    int j = 0;
    walkouter<false, false>(reinterpret_cast<char*>(arr1), nullptr, nullptr, innercut,
                            [&](char*& q1, char*, char*) {
                                const int selected = innercut + j;
                                walkinner(q1, innercut, [&](char* cell) {
                                    *reinterpret_cast<indextype*>(cell) = counters_ar[selected];
                                    return true;
                                });
                                return ++j < k;
                            });
}

ptrdiff_t cumsearch_ar(const float* arr1, double threshold, const float** where) {
    if (nocells()) return -1;
    resetcounters_ar(0);
    const char* p1 = reinterpret_cast<const char*>(arr1);
    ptrdiff_t offset2 = 0;
    double sum = *reinterpret_cast<const float*>(p1);
    while (sum < threshold) {
        bool more = advance(0, numdimns_ar, [&](int i, bool up) {
            p1 += up ? step1_ar[i] : -span1_ar[i];
            offset2 += up ? step2_ar[i] : -span2_ar[i];
        });
        if (!more) return -1;
        sum += *reinterpret_cast<const float*>(p1);
    }
    if (where) *where = reinterpret_cast<const float*>(p1);
    return offset2 / static_cast<ptrdiff_t>(sizeof(float));
}
