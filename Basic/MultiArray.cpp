// Multi-dimensional walks over the process-wide walk state. The walks that visit cells in
// walk order run the odometer (last dimension fastest, pointers moved by step on a count
// and back by span on a wrap). Copies, fills, the outer operations and sums run from a
// plan instead: dimensions merged where their steps compose, cells worked on their own
// taken in the written array's memory order, and the last two dimensions run as plain
// (vector) loops, so the walk costs little more than streaming the table. The
// per-dimension arrays only grow, so no walk allocates once the largest has been seen;
// sums also keep their accumulators.
#include "Basic/MultiArray.h"

#include <climits>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/FourFloats.h"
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
// A walk plan: the walk's dimensions with size-1 ones dropped, possibly put into the
// memory order of the written array, and neighbours whose steps compose in every array
// merged into one. Its arrays grow with the walk state, so planning never allocates.
int64_t* plansize = nullptr;
ptrdiff_t* planstep1 = nullptr;
ptrdiff_t* planstep2 = nullptr;
int64_t* plancount = nullptr;
int* planorder = nullptr;
ptrdiff_t* planacc = nullptr;  // the accumulators' steps of a sum
// Double accumulators of the sums, one per outer configuration; grown on demand.
double* sumcells = nullptr;
// Cell offsets of a run sum's blocks: those of the shared runs, those of the others, then
// the runs' strides.
int64_t* runoffsets = nullptr;
int planroom = 0;  // entries of every plan array
}  // namespace

namespace {

// A walk over a missing array or outside its counters would touch memory it does not own,
// so a failed check stops the walk whatever the answer to the report.
#define WALK_CHECK_FAILS(ok, text) (!(ok) && (ASSERT_FAILED_SY(text), true))

template <typename T> void ensurecount(T*& array, int n) {
    array = static_cast<T*>(ensuremem_ut(array, static_cast<size_t>(n) * sizeof(T)));
}

template <typename T> void release(T*& array) {
    freemem_ut(array);
    array = nullptr;
}

void ensureplanroom(int n) {
    if (n <= planroom) return;
    ensurecount(plansize, n);
    ensurecount(planstep1, n);
    ensurecount(planstep2, n);
    ensurecount(plancount, n);
    ensurecount(planorder, n);
    ensurecount(planacc, n);
    planroom = n;
}

void releaseplans() {
    release(plansize);
    release(planstep1);
    release(planstep2);
    release(plancount);
    release(planorder);
    release(planacc);
    release(sumcells);
    release(runoffsets);
    planroom = 0;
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

// ---- Walk plans ----

ptrdiff_t magnitude(ptrdiff_t step) {
    return step < 0 ? -step : step;
}

// The plan's dimensions before merging: those of size above 1 (of every size when
// `keepstill` is false, those where `key` moves), in walk order.
int collectdims(const ptrdiff_t* key, bool keepstill) {
    int k = 0;
    for (int i = 0; i < numdimns_ar; ++i)
        if (dimsizes_ar[i] != 1 && (keepstill || key[i] != 0)) planorder[k++] = i;
    return k;
}

// Stable sort of the collected dimensions by the size of their `key` step, largest first:
// the memory order of the array `key` belongs to.
void sortbystep(const ptrdiff_t* key, int k) {
    for (int j = 1; j < k; ++j) {
        const int d = planorder[j];
        int i = j;
        for (; i > 0 && magnitude(key[planorder[i - 1]]) < magnitude(key[d]); --i)
            planorder[i] = planorder[i - 1];
        planorder[i] = d;
    }
}

// Whether the collected dimensions, in their plan order, give every index tuple its own
// cell of an array with these steps: each step spans all the cells of the ones after it.
bool distinctcells(const ptrdiff_t* step, int k, size_t elsize) {
    ptrdiff_t covered = static_cast<ptrdiff_t>(elsize);
    for (int j = k - 1; j >= 0; --j) {
        const int d = planorder[j];
        if (magnitude(step[d]) < covered) return false;
        covered = magnitude(step[d]) * dimsizes_ar[d];
    }
    return true;
}

// Whether the dimensions from `from` on keep their walk order when sorted by `key`.
bool keepsinnerorder(const ptrdiff_t* key, int from) {
    ptrdiff_t last = -1;
    for (int i = from; i < numdimns_ar; ++i) {
        if (dimsizes_ar[i] == 1) continue;
        if (last >= 0 && magnitude(key[i]) > last) return false;
        last = magnitude(key[i]);
    }
    return true;
}

// Merges the collected dimensions into the plan; array 2 moves along the dimensions below
// `cut2` only. Returns the plan's dimension count.
int mergedims(int k, const ptrdiff_t* step1, const ptrdiff_t* step2, int cut2) {
    int m = 0;
    for (int j = 0; j < k; ++j) {
        const int d = planorder[j];
        const int64_t size = dimsizes_ar[d];
        const ptrdiff_t a = step1 ? step1[d] : 0;
        const ptrdiff_t b = step2 && d < cut2 ? step2[d] : 0;
        if (m > 0 && planstep1[m - 1] == a * size && planstep2[m - 1] == b * size &&
            plansize[m - 1] <= INT64_MAX / size) {
            plansize[m - 1] *= size;
            planstep1[m - 1] = a;
            planstep2[m - 1] = b;
        } else {
            plansize[m] = size;
            planstep1[m] = a;
            planstep2[m] = b;
            ++m;
        }
    }
    return m;
}

// Plans a walk in which every cell is worked on its own, so the cells may be visited in
// any order: the memory order of the written array (`key`) when it holds a distinct cell
// for each index tuple, else the walk order.
int planelementwise(const ptrdiff_t* key, const ptrdiff_t* step1, const ptrdiff_t* step2,
                    int cut2, size_t elsize) {
    int k = collectdims(key, true);
    sortbystep(key, k);
    if (!distinctcells(key, k, elsize)) k = collectdims(key, true);
    return mergedims(k, step1, step2, cut2);
}

// A walk plan's arrays: the shared ones, or a walk's own.
struct planarrays {
    int64_t* size;
    ptrdiff_t* step1;
    ptrdiff_t* step2;
    int64_t* count;
};

// Runs `rows` (p1, p2, rows, rowstep1, rowstep2, cols, colstep1, colstep2) over the plan's
// last two dimensions once per configuration of the others.
template <typename Rows> void runplanof(const planarrays& plan, int m, char* p1, char* p2, Rows rows) {
    int64_t* const plansize = plan.size;
    ptrdiff_t* const planstep1 = plan.step1;
    ptrdiff_t* const planstep2 = plan.step2;
    int64_t* const plancount = plan.count;
    if (m <= 2) {
        const bool two = m == 2;
        rows(p1, p2, two ? plansize[0] : 1, two ? planstep1[0] : 0, two ? planstep2[0] : 0,
             m >= 1 ? plansize[m - 1] : 1, m >= 1 ? planstep1[m - 1] : 0,
             m >= 1 ? planstep2[m - 1] : 0);
        return;
    }
    const int outer = m - 2;
    for (int i = 0; i < outer; ++i)
        plancount[i] = 0;
    for (;;) {
        rows(p1, p2, plansize[m - 2], planstep1[m - 2], planstep2[m - 2], plansize[m - 1],
             planstep1[m - 1], planstep2[m - 1]);
        int i = outer - 1;
        for (; i >= 0; --i) {
            if (++plancount[i] < plansize[i]) {
                p1 += planstep1[i];
                p2 += planstep2[i];
                break;
            }
            plancount[i] = 0;
            p1 -= planstep1[i] * (plansize[i] - 1);
            p2 -= planstep2[i] * (plansize[i] - 1);
        }
        if (i < 0) return;
    }
}

template <typename Rows> void runplan(int m, char* p1, char* p2, Rows rows) {
    runplanof(planarrays{plansize, planstep1, planstep2, plancount}, m, p1, p2, rows);
}

using namespace fourfloats;

// The cell operations: x = 0 clears a cell, x = 1 leaves it, cells that are 0 stay 0.
struct multcell {
    static float apply(float t, float x) { return multipliedcell(t, x); }
    static vfloat apply(vfloat t, vfloat x) { return multipliedcell(t, x); }
    // A whole row under one x.
    static void row(float* t, int64_t n, float x) {
        if (x == 1) return;
        if (x == 0) {
            std::memset(t, 0, static_cast<size_t>(n) * sizeof(float));
            return;
        }
        const vfloat zero = splat(0), vx = splat(x);
        int64_t c = 0;
        for (; c + VLEN <= n; c += VLEN) {
            const vfloat v = loadv(t + c);
            storev(t + c, select(v == zero, v, v * vx));
        }
        for (; c < n; ++c)
            t[c] = selectf(t[c] == 0, t[c], t[c] * x);
    }
};

// multcell for factors all positive and finite, where its cases give what the product
// gives anyway: t * 1 is t (subnormals, infinities, markers and quiet NaNs alike), and a
// zero t times a positive x keeps its sign. Without them the row loops are a multiply
// per cell. (A signalling NaN cell would come out quiet; tables never hold one.)
struct posmultcell {
    static float apply(float t, float x) { return t * x; }
    static vfloat apply(vfloat t, vfloat x) { return t * x; }
    static void row(float* t, int64_t n, float x) {
        if (x == 1) return;
        const vfloat vx = splat(x);
        int64_t c = 0;
        for (; c + VLEN <= n; c += VLEN)
            storev(t + c, loadv(t + c) * vx);
        for (; c < n; ++c)
            t[c] *= x;
    }
};

// multcell for factors that are zeros or positive and finite: a zero factor clears the
// cell, and any other gives what the product gives, as for posmultcell.
struct zeroormultcell {
    static float apply(float t, float x) { return selectf(x == 0, 0.0f, t * x); }
    static vfloat apply(vfloat t, vfloat x) { return select(x == splat(0), splat(0), t * x); }
    static void row(float* t, int64_t n, float x) {
        if (x == 0) {
            std::memset(t, 0, static_cast<size_t>(n) * sizeof(float));
            return;
        }
        posmultcell::row(t, n, x);
    }
};

// The cell becomes x: what multcell makes of a cell of 1 (0 for either zero).
struct setcell {
    static float apply(float, float x) { return selectf(x == 0, 0.0f, x); }
    static vfloat apply(vfloat, vfloat x) { return select(x == splat(0), splat(0), x); }
    static void row(float* t, int64_t n, float x) {
        const float v = x == 0 ? 0.0f : x;
        const vfloat vv = splat(v);
        int64_t c = 0;
        for (; c + VLEN <= n; c += VLEN)
            storev(t + c, vv);
        for (; c < n; ++c)
            t[c] = v;
    }
};

// x = 0 leaves the cell.
struct addcell {
    static float apply(float t, float x) { return selectf(x != 0, t + x, t); }
    static vfloat apply(vfloat t, vfloat x) { return select(x == splat(0), t, t + x); }
    static void row(float* t, int64_t n, float x) {
        if (x == 0) return;
        const vfloat vx = splat(x);
        int64_t c = 0;
        for (; c + VLEN <= n; c += VLEN)
            storev(t + c, loadv(t + c) + vx);
        for (; c < n; ++c)
            t[c] += x;
    }
};

// Rows of two cells laid end to end in array 1, under one array-2 cell each or over the
// same two array-2 cells: two rows at a time make a vector. False for any other shape.
template <typename Cell>
bool pairrows(char* p1, char* p2, int64_t rows, ptrdiff_t r1, ptrdiff_t r2, int64_t cols, ptrdiff_t c1,
              ptrdiff_t c2) {
    if (cols != 2 || c1 != sizeof(float) || r1 != 2 * sizeof(float) || rows < 2) return false;
    const bool alongrow = c2 == sizeof(float) && r2 == 0;
    if (!alongrow && c2 != 0) return false;
    float* t = reinterpret_cast<float*>(p1);
    int64_t r = 0;
    if (alongrow) {
        const float* y = reinterpret_cast<const float*>(p2);
        const vfloat x = {y[0], y[1], y[0], y[1]};
        for (; r + 2 <= rows; r += 2)
            storev(t + 2 * r, Cell::apply(loadv(t + 2 * r), x));
    } else {
        for (; r + 2 <= rows; r += 2) {
            const float a = cellat(p2 + r * r2), b = cellat(p2 + (r + 1) * r2);
            storev(t + 2 * r, Cell::apply(loadv(t + 2 * r), vfloat{a, a, b, b}));
        }
    }
    if (r < rows)
        for (int64_t c = 0; c < 2; ++c)
            t[2 * r + c] = Cell::apply(t[2 * r + c], cellat(p2 + r * r2 + c * c2));
    return true;
}

// Rows of three cells laid end to end in array 1 (the states of a three-state node), under
// one array-2 cell each or over the same three array-2 cells: four rows at a time make
// three vectors. False for any other shape.
template <typename Cell>
bool triplerows(char* p1, char* p2, int64_t rows, ptrdiff_t r1, ptrdiff_t r2, int64_t cols, ptrdiff_t c1,
                ptrdiff_t c2) {
    if (cols != 3 || c1 != sizeof(float) || r1 != 3 * sizeof(float) || rows < 4) return false;
    const bool alongrow = c2 == sizeof(float) && r2 == 0;
    if (!alongrow && c2 != 0) return false;
    float* t = reinterpret_cast<float*>(p1);
    int64_t r = 0;
    if (alongrow) {
        const float* y = reinterpret_cast<const float*>(p2);
        const vfloat x0 = {y[0], y[1], y[2], y[0]}, x1 = {y[1], y[2], y[0], y[1]}, x2 = {y[2], y[0], y[1], y[2]};
        for (; r + 4 <= rows; r += 4) {
            float* q = t + 3 * r;
            storev(q, Cell::apply(loadv(q), x0));
            storev(q + 4, Cell::apply(loadv(q + 4), x1));
            storev(q + 8, Cell::apply(loadv(q + 8), x2));
        }
    } else {
        for (; r + 4 <= rows; r += 4) {
            const float a = cellat(p2 + r * r2), b = cellat(p2 + (r + 1) * r2);
            const float c = cellat(p2 + (r + 2) * r2), d = cellat(p2 + (r + 3) * r2);
            float* q = t + 3 * r;
            storev(q, Cell::apply(loadv(q), vfloat{a, a, a, b}));
            storev(q + 4, Cell::apply(loadv(q + 4), vfloat{b, b, c, c}));
            storev(q + 8, Cell::apply(loadv(q + 8), vfloat{c, d, d, d}));
        }
    }
    for (; r < rows; ++r)
        for (int64_t c = 0; c < 3; ++c)
            t[3 * r + c] = Cell::apply(t[3 * r + c], cellat(p2 + r * r2 + c * c2));
    return true;
}

// Rows of N cells laid end to end in array 1, each under one array-2 cell (the states of a
// node or two under every configuration of the others): with N known when compiling, a
// row is a few vector and single operations and no loop of its own, where the row loops
// below would spend more on their loops than on its cells.
template <typename Cell, int N> void shortrowsof(float* t, char* p2, int64_t rows, ptrdiff_t r2) {
    for (int64_t r = 0; r < rows; ++r, t += N) {
        const float x = cellat(p2 + r * r2);
        const vfloat vx = splat(x);
        int c = 0;
        for (; c + VLEN <= N; c += VLEN)
            storev(t + c, Cell::apply(loadv(t + c), vx));
        for (; c < N; ++c)
            t[c] = Cell::apply(t[c], x);
    }
}

// Rows of four to fifteen cells in that shape; false for any other.
template <typename Cell>
bool shortrows(char* p1, char* p2, int64_t rows, ptrdiff_t r1, ptrdiff_t r2, int64_t cols, ptrdiff_t c1,
               ptrdiff_t c2) {
    if (c1 != sizeof(float) || c2 != 0 || r1 != cols * static_cast<ptrdiff_t>(sizeof(float))) return false;
    float* t = reinterpret_cast<float*>(p1);
    switch (cols) {
    case 4: shortrowsof<Cell, 4>(t, p2, rows, r2); return true;
    case 5: shortrowsof<Cell, 5>(t, p2, rows, r2); return true;
    case 6: shortrowsof<Cell, 6>(t, p2, rows, r2); return true;
    case 7: shortrowsof<Cell, 7>(t, p2, rows, r2); return true;
    case 8: shortrowsof<Cell, 8>(t, p2, rows, r2); return true;
    case 9: shortrowsof<Cell, 9>(t, p2, rows, r2); return true;
    case 10: shortrowsof<Cell, 10>(t, p2, rows, r2); return true;
    case 11: shortrowsof<Cell, 11>(t, p2, rows, r2); return true;
    case 12: shortrowsof<Cell, 12>(t, p2, rows, r2); return true;
    case 13: shortrowsof<Cell, 13>(t, p2, rows, r2); return true;
    case 14: shortrowsof<Cell, 14>(t, p2, rows, r2); return true;
    case 15: shortrowsof<Cell, 15>(t, p2, rows, r2); return true;
    default: return false;
    }
}

// Runs the cell operation over each row: contiguous float rows under one array-2 cell,
// contiguous rows in both, and any other steps.
template <typename Cell>
void floatrows(char* p1, char* p2, int64_t rows, ptrdiff_t r1, ptrdiff_t r2, int64_t cols,
               ptrdiff_t c1, ptrdiff_t c2) {
    if (pairrows<Cell>(p1, p2, rows, r1, r2, cols, c1, c2)) return;
    if (triplerows<Cell>(p1, p2, rows, r1, r2, cols, c1, c2)) return;
    if (shortrows<Cell>(p1, p2, rows, r1, r2, cols, c1, c2)) return;
    for (int64_t r = 0; r < rows; ++r) {
        char* q1 = p1 + r * r1;
        char* q2 = p2 + r * r2;
        if (c1 == sizeof(float) && c2 == 0) {
            Cell::row(reinterpret_cast<float*>(q1), cols, cellat(q2));
        } else if (c1 == sizeof(float) && c2 == sizeof(float)) {
            float* t = reinterpret_cast<float*>(q1);
            const float* y = reinterpret_cast<const float*>(q2);
            int64_t c = 0;
            for (; c + VLEN <= cols; c += VLEN)
                storev(t + c, Cell::apply(loadv(t + c), loadv(y + c)));
            for (; c < cols; ++c)
                t[c] = Cell::apply(t[c], y[c]);
        } else {
            for (int64_t c = 0; c < cols; ++c)
                cellat(q1 + c * c1) = Cell::apply(cellat(q1 + c * c1), cellat(q2 + c * c2));
        }
    }
}

// Rows of Cols floats all adding into the same Cols accumulators, which stay in registers
// across the rows (each still takes its cells in row order): through memory every row
// would wait for the row before it to be stored.
template <int Cols> void sumrowsinto(const char* p1, double* acc, int64_t rows, ptrdiff_t r1) {
    double a[Cols];
    for (int c = 0; c < Cols; ++c)
        a[c] = acc[c];
    for (int64_t r = 0; r < rows; ++r) {
        const float* t = reinterpret_cast<const float*>(p1 + r * r1);
        for (int c = 0; c < Cols; ++c)
            a[c] += t[c];
    }
    for (int c = 0; c < Cols; ++c)
        acc[c] = a[c];
}

// sumrowsinto for rows of 1 to 8 float cells all under the same accumulators; false for
// any other shape.
bool sumshortrowsinto(const char* p1, char* p2, int64_t rows, ptrdiff_t r1, ptrdiff_t r2, int64_t cols,
                      ptrdiff_t c1, ptrdiff_t c2) {
    if (r2 != 0 || rows < 2 || c1 != sizeof(float) || c2 != sizeof(double)) return false;
    double* acc = reinterpret_cast<double*>(p2);
    switch (cols) {
    case 1: sumrowsinto<1>(p1, acc, rows, r1); return true;
    case 2: sumrowsinto<2>(p1, acc, rows, r1); return true;
    case 3: sumrowsinto<3>(p1, acc, rows, r1); return true;
    case 4: sumrowsinto<4>(p1, acc, rows, r1); return true;
    case 5: sumrowsinto<5>(p1, acc, rows, r1); return true;
    case 6: sumrowsinto<6>(p1, acc, rows, r1); return true;
    case 7: sumrowsinto<7>(p1, acc, rows, r1); return true;
    case 8: sumrowsinto<8>(p1, acc, rows, r1); return true;
    default: return false;
    }
}

// Short rows laid end to end, each summed into its own accumulator (the accumulators one
// after the other): two rows at a time in the two lanes of a vector, each accumulator still
// taking its row's cells in order.
template <int Cols> void sumrowpairs(const float* t, double* acc, int64_t rows) {
    int64_t r = 0;
    for (; r + 2 <= rows; r += 2) {
        vdouble a;
        std::memcpy(&a, acc + r, sizeof a);
        const float* first = t + r * Cols;
        for (int c = 0; c < Cols; ++c)
            a += vdouble{first[c], first[Cols + c]};
        std::memcpy(acc + r, &a, sizeof a);
    }
    for (; r < rows; ++r)
        for (int c = 0; c < Cols; ++c)
            acc[r] += t[r * Cols + c];
}

// sumrowpairs for rows of 2 to 4 cells; false for any other shape.
bool sumshortrowpairs(const char* p1, char* p2, int64_t rows, ptrdiff_t r1, ptrdiff_t r2, int64_t cols,
                      ptrdiff_t c1, ptrdiff_t c2) {
    if (c2 != 0 || r2 != sizeof(double) || c1 != sizeof(float) || r1 != cols * c1 || rows < 2) return false;
    const float* t = reinterpret_cast<const float*>(p1);
    double* acc = reinterpret_cast<double*>(p2);
    switch (cols) {
    case 2: sumrowpairs<2>(t, acc, rows); return true;
    case 3: sumrowpairs<3>(t, acc, rows); return true;
    case 4: sumrowpairs<4>(t, acc, rows); return true;
    default: return false;
    }
}

// Adds each row of floats into double accumulators (array 2), each accumulator taking its
// cells in walk order.
void sumrowsinwalkorder(char* p1, char* p2, int64_t rows, ptrdiff_t r1, ptrdiff_t r2, int64_t cols,
                        ptrdiff_t c1, ptrdiff_t c2) {
    if (sumshortrowsinto(p1, p2, rows, r1, r2, cols, c1, c2)) return;
    if (sumshortrowpairs(p1, p2, rows, r1, r2, cols, c1, c2)) return;
    for (int64_t r = 0; r < rows; ++r) {
        const char* q1 = p1 + r * r1;
        double* acc = reinterpret_cast<double*>(p2 + r * r2);
        if (c2 == 0) {
            double sum = *acc;
            if (c1 == sizeof(float)) {
                const float* t = reinterpret_cast<const float*>(q1);
                for (int64_t c = 0; c < cols; ++c)
                    sum += t[c];
            } else {
                for (int64_t c = 0; c < cols; ++c)
                    sum += *reinterpret_cast<const float*>(q1 + c * c1);
            }
            *acc = sum;
        } else if (c1 == sizeof(float) && c2 == sizeof(double)) {
            const float* t = reinterpret_cast<const float*>(q1);
            int64_t c = 0;
            for (; c + 4 <= cols; c += 4) {
                vdouble a, b;
                std::memcpy(&a, acc + c, sizeof a);
                std::memcpy(&b, acc + c + 2, sizeof b);
                a += vdouble{t[c], t[c + 1]};
                b += vdouble{t[c + 2], t[c + 3]};
                std::memcpy(acc + c, &a, sizeof a);
                std::memcpy(acc + c + 2, &b, sizeof b);
            }
            for (; c < cols; ++c)
                acc[c] += t[c];
        } else {
            for (int64_t c = 0; c < cols; ++c)
                *reinterpret_cast<double*>(p2 + r * r2 + c * c2) +=
                    *reinterpret_cast<const float*>(q1 + c * c1);
        }
    }
}

template <size_t Size>
void copyrows(char* p1, char* p2, int64_t rows, ptrdiff_t r1, ptrdiff_t r2, int64_t cols,
              ptrdiff_t c1, ptrdiff_t c2, size_t elsize) {
    const size_t size = Size ? Size : elsize;
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c)
            std::memcpy(p2 + r * r2 + c * c2, p1 + r * r1 + c * c1, size);
}

template <size_t Size>
void fillrows(char* p1, int64_t rows, ptrdiff_t r1, int64_t cols, ptrdiff_t c1, const void* value,
              size_t elsize) {
    const size_t size = Size ? Size : elsize;
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c)
            std::memcpy(p1 + r * r1 + c * c1, value, size);
}

// Outer configurations summed through double accumulators at most: beyond, the sum walks
// each outer configuration's block in turn.
constexpr int64_t MAX_SUM_CELLS = int64_t{1} << 21;

// Makes room for `count` accumulators, all -0.0 (the exact additive identity, so each sum
// equals one started at its first cell).
bool ensuresumcells(int64_t count) {
    const size_t bytes = static_cast<size_t>(count > 0 ? count : 1) * sizeof(double);
    if (!sumcells || blocksize_ut(sumcells) < bytes) {
        sumcells = static_cast<double*>(tryensuremem_ut(sumcells, bytes));
        if (!sumcells) return false;
    }
    for (int64_t i = 0; i < count; ++i)
        sumcells[i] = -0.0;
    return true;
}

// The number of outer configurations of a reducing walk, or -1 above `limit`.
int64_t outercount(int innercut, int64_t limit) {
    int64_t count = 1;
    for (int i = 0; i < innercut; ++i) {
        count *= dimsizes_ar[i];
        if (count > limit) return -1;
    }
    return count;
}

// suminner_ar through accumulators: array 1 is walked in its memory order, so a large
// table streams once whatever the outer dimensions are. The inner cells of each outer
// configuration still reach its accumulator in walk order, so every sum is the one the
// walk-order loop makes. False when the walk can't be planned so.
bool sumthroughcells(const float* arr1, float* arr2, int innercut) {
    if (!keepsinnerorder(step1_ar, innercut)) return false;
    const int64_t count = outercount(innercut, MAX_SUM_CELLS);
    if (count < 0) return false;
    if (!ensuresumcells(count)) return false;
    // The accumulators: row-major over the outer dimensions, in walk order.
    ptrdiff_t* accstep = planacc;
    ptrdiff_t stride = sizeof(double);
    for (int i = innercut - 1; i >= 0; --i) {
        accstep[i] = stride;
        stride *= dimsizes_ar[i];
    }
    int k = collectdims(step1_ar, true);
    sortbystep(step1_ar, k);
    const int m = mergedims(k, step1_ar, accstep, innercut);
    runplan(m, reinterpret_cast<char*>(const_cast<float*>(arr1)), reinterpret_cast<char*>(sumcells),
            sumrowsinwalkorder);
    const double* next = sumcells;
    walkouter<true, false>(reinterpret_cast<char*>(const_cast<float*>(arr1)),
                           reinterpret_cast<char*>(arr2), nullptr, innercut,
                           [&](char*&, char* q2, char*) {
                               cellat(q2) = static_cast<float>(*next++);
                               return true;
                           });
    return true;
}
} // namespace

// ---- The walk state ----

void setnumdimns_ar(int n) {
    if (WALK_CHECK_FAILS(n >= 0, "n >= 0")) return;
    numdimns_ar = n;
    // Every array holds `capacity` entries; a walk set up within it touches no allocator.
    static int capacity = 0;
    if (n > 0 && n <= capacity) return;
    capacity = n;
    if (n == 0) {
        releaseplans();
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
    ensureplanroom(n);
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
    // Each cell is copied on its own: the walk follows the memory order of array 2.
    const int m = planelementwise(step2_ar, step1_ar, step2_ar, numdimns_ar, elsize);
    char* p1 = static_cast<char*>(const_cast<void*>(arr1));
    char* p2 = static_cast<char*>(arr2);
    runplan(m, p1, p2,
            [&](char* q1, char* q2, int64_t rows, ptrdiff_t r1, ptrdiff_t r2, int64_t cols,
                ptrdiff_t c1, ptrdiff_t c2) {
                if (elsize == 4)
                    copyrows<4>(q1, q2, rows, r1, r2, cols, c1, c2, elsize);
                else if (elsize == 8)
                    copyrows<8>(q1, q2, rows, r1, r2, cols, c1, c2, elsize);
                else
                    copyrows<0>(q1, q2, rows, r1, r2, cols, c1, c2, elsize);
            });
}

void fill_ar(void* arr1, const void* value, size_t elsize) {
    if (WALK_CHECK_FAILS(holds(arr1, space_size1(numdimns_ar, elsize)),
                         "xsizeofd (arr1) >= space_size1 (numdimns_ar, elsize)") ||
        WALK_CHECK_FAILS(holds(value, static_cast<ptrdiff_t>(elsize)), "xsizeofd (arr2) >= elsize"))
        return;
    if (elsize == 0 || nocells()) return;
    // Every cell gets the same value, so a cell met twice may be met in any order and
    // dimensions that don't move the array are left out.
    int k = collectdims(step1_ar, false);
    sortbystep(step1_ar, k);
    const int m = mergedims(k, step1_ar, nullptr, 0);
    runplan(m, static_cast<char*>(arr1), nullptr,
            [&](char* q1, char*, int64_t rows, ptrdiff_t r1, ptrdiff_t, int64_t cols, ptrdiff_t c1,
                ptrdiff_t) {
                if (elsize == 4)
                    fillrows<4>(q1, rows, r1, cols, c1, value, elsize);
                else if (elsize == 8)
                    fillrows<8>(q1, rows, r1, cols, c1, value, elsize);
                else
                    fillrows<0>(q1, rows, r1, cols, c1, value, elsize);
            });
}

// ---- Reductions over the inner dimensions ----

void suminner_ar(const float* arr1, float* arr2, int numinner) {
    int innercut = reducingwalkstart(arr1, arr2, numinner);
    if (innercut < 0) return;
    if (sumthroughcells(arr1, arr2, innercut)) return;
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
    const int m = planelementwise(step1_ar, step1_ar, step2_ar, innercut, sizeof(float));
    runplan(m, reinterpret_cast<char*>(arr1), reinterpret_cast<char*>(const_cast<float*>(arr2)),
            floatrows<addcell>);
}

void multouter_ar(float* arr1, const float* arr2, int numinner) {
    int innercut = reducingwalkstart(arr1, arr2, numinner);
    if (innercut < 0) return;
    const int m = planelementwise(step1_ar, step1_ar, step2_ar, innercut, sizeof(float));
    runplan(m, reinterpret_cast<char*>(arr1), reinterpret_cast<char*>(const_cast<float*>(arr2)),
            floatrows<multcell>);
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

// ---- Walks by runs ----

namespace {
// A walk by runs of up to this many runs keeps its plan on the stack: it touches no state
// shared with other walks, so walks on other threads may run beside it.
constexpr int LOCAL_PLAN_RUNS = 16;
constexpr int MAX_SEPSET_RUNS_AR = LOCAL_PLAN_RUNS;

// The plan of a walk by runs, in its own arrays when it has room for them, else in the
// shared ones.
struct runsplan {
    int64_t size[LOCAL_PLAN_RUNS];
    ptrdiff_t step1[LOCAL_PLAN_RUNS];
    ptrdiff_t step2[LOCAL_PLAN_RUNS];
    int64_t count[LOCAL_PLAN_RUNS];
    planarrays arrays{};
};

// The plan of a walk by runs: array 1 contiguous over all runs, array 2 contiguous (in
// cells of `elsize2` bytes) over the shared ones. The number of array-2 cells.
int64_t planruns(runsplan& plan, int numruns, const int64_t* sizes, const bool* shared, size_t elsize2) {
    if (numruns <= LOCAL_PLAN_RUNS) {
        plan.arrays = planarrays{plan.size, plan.step1, plan.step2, plan.count};
    } else {
        ensureplanroom(numruns);
        plan.arrays = planarrays{plansize, planstep1, planstep2, plancount};
    }
    ptrdiff_t stride1 = sizeof(float), stride2 = static_cast<ptrdiff_t>(elsize2);
    for (int i = numruns - 1; i >= 0; --i) {
        plan.arrays.size[i] = sizes[i];
        plan.arrays.step1[i] = stride1;
        plan.arrays.step2[i] = shared[i] ? stride2 : 0;
        stride1 *= sizes[i];
        if (shared[i]) stride2 *= sizes[i];
    }
    return stride2 / static_cast<ptrdiff_t>(elsize2);
}

// What the factors of a product are: all in (0, infinity), all zeros or in it, or others.
enum class factorkind { POSITIVE, ZERO_OR_POSITIVE, OTHER };

factorkind factorsof(const float* cells, int64_t count) {
    const vfloat zero = splat(0), inf = splat(__builtin_inff());
    vmask positive = {-1, -1, -1, -1}, finite = {-1, -1, -1, -1};
    int64_t i = 0;
    for (; i + VLEN <= count; i += VLEN) {
        const vfloat v = loadv(cells + i);
        positive &= v > zero;
        finite &= (v >= zero) & (v < inf);
    }
    bool allpositive = (positive[0] & positive[1] & positive[2] & positive[3]) != 0;
    bool allfinite = (finite[0] & finite[1] & finite[2] & finite[3]) != 0;
    for (; i < count; ++i) {
        allpositive &= cells[i] > 0;
        allfinite &= cells[i] >= 0 && cells[i] < __builtin_inff();
    }
    return !allfinite ? factorkind::OTHER : allpositive ? factorkind::POSITIVE : factorkind::ZERO_OR_POSITIVE;
}

// The row routine F made a type, so that runplan calls it directly (and may take it in)
// rather than through a pointer: most blocks of the walks by runs are a few dozen cells,
// where the call and its shape tests weigh.
template <void (*F)(char*, char*, int64_t, ptrdiff_t, ptrdiff_t, int64_t, ptrdiff_t, ptrdiff_t)> struct rowsof {
    [[gnu::flatten]] void operator()(char* p1, char* p2, int64_t rows, ptrdiff_t r1, ptrdiff_t r2, int64_t cols,
                                     ptrdiff_t c1, ptrdiff_t c2) const {
        F(p1, p2, rows, r1, r2, cols, c1, c2);
    }
};

// A block of the last two runs laid out once and walked again over the run before them,
// which array 2 does not share: the same block of array-2 cells then meets each repeat of
// the block in array 1. Small blocks (the states of two or three nodes) make the row loops
// a call and a few cells each; laid out once as a pattern, their cells go four at a time
// along array 1 instead. The cells meet the same operands as in the row loops, so every
// result is the same.
constexpr int64_t MAX_PATTERN_CELLS = 64;
// A short row is laid out as a pattern where it repeats over at least this many rows: over
// fewer, laying it out costs about what it saves.
constexpr int64_t MIN_PATTERN_ROWS = 16;

template <typename Cell> struct repeatedblock {
    int64_t blockrows, blockcols;  // the block's last two runs
    ptrdiff_t rowstep2, colstep2;  // their steps in array 2 (array 1 is contiguous)

    // `rows` configurations of the runs before, each holding `repeats` blocks in a row.
    void operator()(char* p1, char* p2, int64_t rows, ptrdiff_t r1, ptrdiff_t r2, int64_t repeats, ptrdiff_t,
                    ptrdiff_t) const {
        const int64_t period = blockrows * blockcols;
        const int64_t n = repeats * period;
        // The pattern made a whole number of vectors long (4 / gcd(period, 4) periods), or
        // as long as the repeats when they are fewer.
        const int64_t periods = (period % 4 == 0) ? 1 : (period % 2 == 0) ? 2 : 4;
        const int64_t length = std::min(period * periods, n);
        const int64_t whole = length - length % VLEN;
        float pattern[4 * MAX_PATTERN_CELLS];
        for (int64_t r = 0; r < rows; ++r) {
            char* q2 = p2 + r * r2;
            for (int64_t i = 0; i < blockrows; ++i)
                for (int64_t c = 0; c < blockcols; ++c)
                    pattern[i * blockcols + c] = cellat(q2 + i * rowstep2 + c * colstep2);
            for (int64_t k = period; k < length; ++k) pattern[k] = pattern[k - period];
            float* t = reinterpret_cast<float*>(p1 + r * r1);
            int64_t at = 0;
            for (; at + length <= n; at += length) {
                int64_t c = 0;
                for (; c < whole; c += VLEN) storev(t + at + c, Cell::apply(loadv(t + at + c), loadv(pattern + c)));
                for (; c < length; ++c) t[at + c] = Cell::apply(t[at + c], pattern[c]);
            }
            // The last part, shorter than the pattern, still four cells at a time.
            int64_t c = 0;
            for (; at + c + VLEN <= n; c += VLEN)
                storev(t + at + c, Cell::apply(loadv(t + at + c), loadv(pattern + c)));
            for (; at + c < n; ++c)
                t[at + c] = Cell::apply(t[at + c], pattern[c]);
        }
    }
};

// Short rows whose block does not repeat as one small pattern: a block of the last runs
// (up to MAX_EXPANDED_CELLS cells) takes its array-2 cells gathered once into a block of
// its own, laid out as array 1's, which then meets array 1 four cells at a time, once per
// repeat of the block over the runs right before it that array 2 does not share. The
// block is chosen for the fewest gathers and block starts a cell; tables below
// MIN_EXPANDED_TABLE keep the row loops, whose set-up costs less. Every cell meets the
// same operand as in the row loops, so every result is the same.
constexpr int64_t MAX_EXPANDED_CELLS = 8192;
constexpr int64_t MIN_EXPANDED_TABLE = 16384;
constexpr int64_t SHORT_ROW_CELLS = 16;
constexpr double EXPANDED_COST_LIMIT = 0.6;

// The number of last runs making the block (0: the row loops serve better).
int expandedrunsof(const planarrays& plan, int m) {
    if (m < 2 || plan.size[m - 1] >= SHORT_ROW_CELLS) return 0;
    int64_t cells = 1;
    for (int i = 0; i < m; ++i) cells *= plan.size[i];
    if (cells < MIN_EXPANDED_TABLE) return 0;
    int best = 0;
    double bestcost = 0;
    int64_t block = 1;
    for (int k = 1; k < m; ++k) {
        block *= plan.size[m - k];
        if (block > MAX_EXPANDED_CELLS) break;
        int64_t repeats = 1;
        for (int i = m - k - 1; i >= 0 && plan.step2[i] == 0; --i) repeats *= plan.size[i];
        // A gather a cell of each block laid out, and a block's start worth a dozen cells.
        const double cost = 1.0 / static_cast<double>(repeats) + 12.0 / static_cast<double>(block);
        if (best == 0 || cost < bestcost) {
            best = k;
            bestcost = cost;
        }
    }
    return bestcost < EXPANDED_COST_LIMIT ? best : 0;
}

template <typename Cell> void expandedblocks(const planarrays& plan, int m, int k, char* p1, char* p2) {
    int32_t at[MAX_EXPANDED_CELLS];  // each block cell's array-2 byte offset from the block's
    float expanded[MAX_EXPANDED_CELLS];
    int64_t block = 1;
    for (int i = m - k; i < m; ++i) block *= plan.size[i];
    {
        int64_t count[MAX_SEPSET_RUNS_AR] = {};
        ptrdiff_t offset = 0;
        for (int64_t j = 0; j < block; ++j) {
            at[j] = static_cast<int32_t>(offset);
            for (int i = m - 1; i >= m - k; --i) {
                offset += plan.step2[i];
                if (++count[i] < plan.size[i]) break;
                offset -= plan.step2[i] * plan.size[i];
                count[i] = 0;
            }
        }
    }
    // The runs right before the block that array 2 does not share repeat it in a row.
    int outer = m - k;
    int64_t repeats = 1;
    while (outer > 0 && plan.step2[outer - 1] == 0) repeats *= plan.size[--outer];
    const int64_t whole = block - block % VLEN;
    int64_t count[MAX_SEPSET_RUNS_AR] = {};
    for (;;) {
        for (int64_t j = 0; j < block; ++j) expanded[j] = cellat(p2 + at[j]);
        float* t = reinterpret_cast<float*>(p1);
        for (int64_t r = 0; r < repeats; ++r, t += block) {
            int64_t c = 0;
            for (; c < whole; c += VLEN) storev(t + c, Cell::apply(loadv(t + c), loadv(expanded + c)));
            for (; c < block; ++c) t[c] = Cell::apply(t[c], expanded[c]);
        }
        int i = outer - 1;
        for (; i >= 0; --i) {
            if (++count[i] < plan.size[i]) {
                p1 += plan.step1[i];
                p2 += plan.step2[i];
                break;
            }
            count[i] = 0;
            p1 -= plan.step1[i] * (plan.size[i] - 1);
            p2 -= plan.step2[i] * (plan.size[i] - 1);
        }
        if (i < 0) return;
    }
}

// Runs a cell operation over a plan of array 1 contiguous over all runs: as a repeated
// block where the last two runs make a small one that repeats over the run before them, or
// the last run alone a short one over the run before it, as expanded blocks where rows are
// short otherwise, else by the row loops.
template <typename Cell> void runcells(const planarrays& plan, int m, char* p1, char* p2) {
    if (m <= LOCAL_PLAN_RUNS) {
        if (const int k = expandedrunsof(plan, m)) {
            expandedblocks<Cell>(plan, m, k, p1, p2);
            return;
        }
    }
    if (m >= 3 && plan.step2[m - 3] == 0 && plan.size[m - 3] >= 2) {
        const int64_t period = plan.size[m - 2] * plan.size[m - 1];
        if (period <= MAX_PATTERN_CELLS) {
            // The plan less its last two runs: the block's repeats are its last run.
            runplanof(plan, m - 2, p1, p2,
                      repeatedblock<Cell>{plan.size[m - 2], plan.size[m - 1], plan.step2[m - 2], plan.step2[m - 1]});
            return;
        }
    }
    // Short rows over the same array-2 cells, row after row: the last run alone is the block,
    // where the row loops would end each row on single cells (rows of two or three cells
    // have loops of their own), and where the rows are enough to pay for laying it out.
    if (m >= 2 && plan.step2[m - 2] == 0 && plan.step2[m - 1] != 0 &&
        plan.size[m - 2] >= MIN_PATTERN_ROWS && plan.size[m - 1] > VLEN &&
        plan.size[m - 1] < SHORT_ROW_CELLS && plan.size[m - 1] % VLEN != 0) {
        runplanof(plan, m - 1, p1, p2,
                  repeatedblock<Cell>{1, plan.size[m - 1], 0, plan.step2[m - 1]});
        return;
    }
    runplanof(plan, m, p1, p2, rowsof<floatrows<Cell>>{});
}

// A run sum adds each array-2 cell's cells in walk order, as accumulators in memory would:
// the walk is ordered so that each cell's sum is made whole in registers before the next,
// which also spares zeroing the accumulators and copying them out.

// The sum of one row of cells under one accumulator holding `sum`: a row of eight or more
// cells in four interleaved parts, then its last cells one by one; a shorter row cell by
// cell.
double addrow(double sum, const float* t, int64_t n) {
    int64_t c = 0;
    if (n >= 8) {
        vdouble a = {0, 0}, b = {0, 0};
        for (; c + 4 <= n; c += 4) {
            a += vdouble{t[c], t[c + 1]};
            b += vdouble{t[c + 2], t[c + 3]};
        }
        sum += (a[0] + a[1]) + (b[0] + b[1]);
    }
    for (; c < n; ++c)
        sum += t[c];
    return sum;
}

// The offsets in array 1 (in cells) of every configuration of the runs before the last
// that are shared (`shared` true) or not, in walk order. `strides` are the runs' steps.
int64_t* offsetsof(int64_t* out, int numruns, const int64_t* sizes, const int64_t* strides, const bool* shared,
                   bool which) {
    int64_t count = 1;
    out[0] = 0;
    for (int i = 0; i + 1 < numruns; ++i) {
        if (shared[i] != which) continue;
        // Each configuration so far is followed by the run's states in turn.
        for (int64_t k = count - 1; k >= 0; --k)
            for (int64_t state = sizes[i] - 1; state >= 0; --state)
                out[k * sizes[i] + state] = out[k] + state * strides[i];
        count *= sizes[i];
    }
    return out + count;
}

// The last one to three columns of a block, added down side by side: each column is a
// chain of additions of its own, and chains run at once where one after the other would
// wait on each addition.
void sumlastcolumns(const float* block, float* out, const int64_t* rows, int64_t numrows, int64_t cols) {
    double a[3] = {0, 0, 0};
    for (int64_t c = 0; c < cols; ++c)
        a[c] = block[rows[0] + c];
    if (cols == 3) {
        for (int64_t k = 1; k < numrows; ++k) {
            const float* row = block + rows[k];
            a[0] += row[0];
            a[1] += row[1];
            a[2] += row[2];
        }
    } else if (cols == 2) {
        for (int64_t k = 1; k < numrows; ++k) {
            const float* row = block + rows[k];
            a[0] += row[0];
            a[1] += row[1];
        }
    } else {
        for (int64_t k = 1; k < numrows; ++k)
            a[0] += block[rows[k]];
    }
    for (int64_t c = 0; c < cols; ++c)
        out[c] = static_cast<float>(a[c]);
}

// Blocks of this many columns and rows and more are added a strip of rows at a time, each
// row read once in memory order into accumulators that stay in the first-level cache.
// Narrower blocks go down a column group at a time, where the rows' lengths would not pay
// the accumulators' loads and stores, and so do blocks of few rows, whose column groups
// stream through their rows side by side.
constexpr int64_t ROWWISE_COLUMNS = 16;
constexpr int64_t ROWWISE_ROWS = 16;
constexpr int64_t ROWWISE_STRIP = 2048;

// R rows added into the accumulators, each column's additions in row order, four columns
// at a time where they go.
template <int R> void addrows(double* acc, const float* const* rows, int64_t n) {
    int64_t c = 0;
    for (; c + 4 <= n; c += 4) {
        vdouble a = {acc[c], acc[c + 1]}, b = {acc[c + 2], acc[c + 3]};
        for (int r = 0; r < R; ++r) {
            a += vdouble{rows[r][c], rows[r][c + 1]};
            b += vdouble{rows[r][c + 2], rows[r][c + 3]};
        }
        acc[c] = a[0];
        acc[c + 1] = a[1];
        acc[c + 2] = b[0];
        acc[c + 3] = b[1];
    }
    for (; c < n; ++c) {
        double sum = acc[c];
        for (int r = 0; r < R; ++r) sum += rows[r][c];
        acc[c] = sum;
    }
}

// A block's columns [c0, c0 + n) added down the rows in row order: the same additions in the
// same order for each column as going down it. Four rows at a time go into the accumulators
// while they are held, so that each is loaded and stored once for the four.
void sumstrip(const float* block, float* out, const int64_t* rows, int64_t numrows, int64_t n) {
    double acc[ROWWISE_STRIP];
    const float* first = block + rows[0];
    for (int64_t c = 0; c < n; ++c)
        acc[c] = first[c];
    int64_t k = 1;
    for (; k + 4 <= numrows; k += 4) {
        const float* four[4] = {block + rows[k], block + rows[k + 1], block + rows[k + 2], block + rows[k + 3]};
        addrows<4>(acc, four, n);
    }
    for (; k < numrows; ++k) {
        const float* one[1] = {block + rows[k]};
        addrows<1>(acc, one, n);
    }
    for (int64_t c = 0; c < n; ++c)
        out[c] = static_cast<float>(acc[c]);
}

// The last run shared: each block of `cols` array-2 cells takes one row of array 1 per
// configuration of the other runs, added down the columns, eight or four columns at a time.
void sumcolumns(const float* t, float* out, const int64_t* blocks, int64_t numblocks, const int64_t* rows,
                int64_t numrows, int64_t cols) {
    if (cols >= ROWWISE_COLUMNS && numrows >= ROWWISE_ROWS) {
        for (int64_t j = 0; j < numblocks; ++j, out += cols)
            for (int64_t c = 0; c < cols; c += ROWWISE_STRIP)
                sumstrip(t + blocks[j] + c, out + c, rows, numrows, cols - c < ROWWISE_STRIP ? cols - c : ROWWISE_STRIP);
        return;
    }
    for (int64_t j = 0; j < numblocks; ++j, out += cols) {
        const float* block = t + blocks[j];
        int64_t c = 0;
        for (; c + 8 <= cols; c += 8) {
            const float* first = block + rows[0] + c;
            vdouble a = {first[0], first[1]}, b = {first[2], first[3]};
            vdouble d = {first[4], first[5]}, e = {first[6], first[7]};
            for (int64_t k = 1; k < numrows; ++k) {
                const float* row = block + rows[k] + c;
                a += vdouble{row[0], row[1]};
                b += vdouble{row[2], row[3]};
                d += vdouble{row[4], row[5]};
                e += vdouble{row[6], row[7]};
            }
            out[c] = static_cast<float>(a[0]);
            out[c + 1] = static_cast<float>(a[1]);
            out[c + 2] = static_cast<float>(b[0]);
            out[c + 3] = static_cast<float>(b[1]);
            out[c + 4] = static_cast<float>(d[0]);
            out[c + 5] = static_cast<float>(d[1]);
            out[c + 6] = static_cast<float>(e[0]);
            out[c + 7] = static_cast<float>(e[1]);
        }
        for (; c + 4 <= cols; c += 4) {
            const float* first = block + rows[0] + c;
            vdouble a = {first[0], first[1]}, b = {first[2], first[3]};
            for (int64_t k = 1; k < numrows; ++k) {
                const float* row = block + rows[k] + c;
                a += vdouble{row[0], row[1]};
                b += vdouble{row[2], row[3]};
            }
            out[c] = static_cast<float>(a[0]);
            out[c + 1] = static_cast<float>(a[1]);
            out[c + 2] = static_cast<float>(b[0]);
            out[c + 3] = static_cast<float>(b[1]);
        }
        if (c < cols) sumlastcolumns(block + c, out + c, rows, numrows, cols - c);
    }
}

// Short rows of `Cols` cells (0: `cols`, known only when walking) for eight array-2 cells
// at a time, one to each lane of four vectors: a cell's additions wait each on the one
// before, so eight chains at once keep the adder busy where four left it waiting.
template <int Cols>
int64_t sumeightrows(const float* t, float* out, const int64_t* cells, int64_t numcells, const int64_t* rows,
                     int64_t numrows, int64_t cols) {
    const int64_t n = Cols ? Cols : cols;
    int64_t j = 0;
    for (; j + 8 <= numcells; j += 8) {
        const float* p[8];
        for (int i = 0; i < 8; ++i) p[i] = t + cells[j + i];
        vdouble a = {-0.0, -0.0}, b = {-0.0, -0.0}, c = {-0.0, -0.0}, d = {-0.0, -0.0};
        for (int64_t k = 0; k < numrows; ++k) {
            const int64_t row = rows[k];
            for (int64_t x = 0; x < n; ++x) {
                a += vdouble{p[0][row + x], p[1][row + x]};
                b += vdouble{p[2][row + x], p[3][row + x]};
                c += vdouble{p[4][row + x], p[5][row + x]};
                d += vdouble{p[6][row + x], p[7][row + x]};
            }
        }
        const double sums[8] = {a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]};
        for (int i = 0; i < 8; ++i) out[j + i] = static_cast<float>(sums[i]);
    }
    return j;
}

// The last run not shared: each array-2 cell takes a row of `cols` array-1 cells per
// configuration of the other runs not shared. Short rows go eight, four or two cells at a
// time, one to each lane, so that the cells' chains of additions run at once.
void sumrows(const float* t, float* out, const int64_t* cells, int64_t numcells, const int64_t* rows,
             int64_t numrows, int64_t cols) {
    int64_t j = 0;
    if (cols < 8) {
        j = cols == 3   ? sumeightrows<3>(t, out, cells, numcells, rows, numrows, cols)
            : cols == 2 ? sumeightrows<2>(t, out, cells, numcells, rows, numrows, cols)
                        : sumeightrows<0>(t, out, cells, numcells, rows, numrows, cols);
        for (; j + 4 <= numcells; j += 4) {
            const float* p0 = t + cells[j];
            const float* p1 = t + cells[j + 1];
            const float* p2 = t + cells[j + 2];
            const float* p3 = t + cells[j + 3];
            vdouble a = {-0.0, -0.0}, b = {-0.0, -0.0};
            for (int64_t k = 0; k < numrows; ++k) {
                const int64_t row = rows[k];
                for (int64_t c = 0; c < cols; ++c) {
                    a += vdouble{p0[row + c], p1[row + c]};
                    b += vdouble{p2[row + c], p3[row + c]};
                }
            }
            out[j] = static_cast<float>(a[0]);
            out[j + 1] = static_cast<float>(a[1]);
            out[j + 2] = static_cast<float>(b[0]);
            out[j + 3] = static_cast<float>(b[1]);
        }
        for (; j + 2 <= numcells; j += 2) {
            const float* first = t + cells[j];
            const float* second = t + cells[j + 1];
            vdouble a = {-0.0, -0.0};
            for (int64_t k = 0; k < numrows; ++k)
                for (int64_t c = 0; c < cols; ++c)
                    a += vdouble{first[rows[k] + c], second[rows[k] + c]};
            out[j] = static_cast<float>(a[0]);
            out[j + 1] = static_cast<float>(a[1]);
        }
    }
    for (; j < numcells; ++j) {
        double sum = -0.0;
        for (int64_t k = 0; k < numrows; ++k)
            sum = addrow(sum, t + cells[j] + rows[k], cols);
        out[j] = static_cast<float>(sum);
    }
}

// Makes room for `count` run offsets.
bool ensureoffsets(int64_t count) {
    const size_t bytes = static_cast<size_t>(count) * sizeof(int64_t);
    if (runoffsets && blocksize_ut(runoffsets) >= bytes) return true;
    runoffsets = static_cast<int64_t*>(tryensuremem_ut(runoffsets, bytes));
    return runoffsets != nullptr;
}

// sumruns_ar's walk over runs with the given strides in array 1 (the last one 1), with
// room for the offsets of the configurations before the last run in `offsets`.
void sumbystrides(const float* arr1, float* arr2, int numruns, const int64_t* sizes, const int64_t* strides,
                  const bool* shared, int64_t* offsets) {
    int64_t numshared = 1, numother = 1;
    for (int i = 0; i + 1 < numruns; ++i)
        (shared[i] ? numshared : numother) *= sizes[i];
    int64_t* others = offsetsof(offsets, numruns, sizes, strides, shared, true);
    offsetsof(others, numruns, sizes, strides, shared, false);
    const int64_t last = sizes[numruns - 1];
    if (shared[numruns - 1])
        sumcolumns(arr1, arr2, offsets, numshared, others, numother, last);
    else
        sumrows(arr1, arr2, offsets, numshared, others, numother, last);
}

// sumruns_ar's walk, with `offsets` (NULL: the shared ones) room for its offsets: false
// when they can't be had.
bool sumbyruns(const float* arr1, float* arr2, int numruns, const int64_t* sizes, const bool* shared,
               int64_t* offsets) {
    if (numruns == 0) {
        arr2[0] = static_cast<float>(-0.0 + arr1[0]);
        return true;
    }
    int64_t numshared = 1, numother = 1;
    for (int i = 0; i + 1 < numruns; ++i)
        (shared[i] ? numshared : numother) *= sizes[i];
    if (!offsets) {
        if (!ensureoffsets(numruns + numshared + numother)) return false;
        offsets = runoffsets;
    }
    int64_t* strides = offsets + numshared + numother;
    int64_t stride = 1;
    for (int i = numruns - 1; i >= 0; --i) {
        strides[i] = stride;
        stride *= sizes[i];
    }
    sumbystrides(arr1, arr2, numruns, sizes, strides, shared, offsets);
    return true;
}


bool hascells(int numruns, const int64_t* sizes) {
    for (int i = 0; i < numruns; ++i)
        if (sizes[i] <= 0) return false;
    return true;
}
}  // namespace

void multruns_ar(float* arr1, const float* arr2, int numruns, const int64_t* sizes, const bool* shared) {
    if (WALK_CHECK_FAILS(arr1 && arr2 && numruns >= 0, "arr1 && arr2 && numruns >= 0") ||
        !hascells(numruns, sizes))
        return;
    int64_t count = 1;
    for (int i = 0; i < numruns; ++i)
        if (shared[i]) count *= sizes[i];
    // Array 2 is the smaller table, so a look at its cells first costs little.
    multrunsby_ar(arr1, arr2, numruns, sizes, shared, runfactors_ar(arr2, count));
}

int runfactors_ar(const float* arr2, int64_t count) {
    return static_cast<int>(factorsof(arr2, count));
}

void multrunsby_ar(float* arr1, const float* arr2, int numruns, const int64_t* sizes, const bool* shared,
                   int factors) {
    if (WALK_CHECK_FAILS(arr1 && arr2 && numruns >= 0, "arr1 && arr2 && numruns >= 0") ||
        !hascells(numruns, sizes))
        return;
    runsplan plan;
    planruns(plan, numruns, sizes, shared, sizeof(float));
    char* p1 = reinterpret_cast<char*>(arr1);
    char* p2 = reinterpret_cast<char*>(const_cast<float*>(arr2));
    switch (static_cast<factorkind>(factors)) {
    case factorkind::POSITIVE:
        runcells<posmultcell>(plan.arrays, numruns, p1, p2);
        break;
    case factorkind::ZERO_OR_POSITIVE:
        runcells<zeroormultcell>(plan.arrays, numruns, p1, p2);
        break;
    default:
        runcells<multcell>(plan.arrays, numruns, p1, p2);
    }
}

void setruns_ar(float* arr1, const float* arr2, int numruns, const int64_t* sizes, const bool* shared) {
    if (WALK_CHECK_FAILS(arr1 && arr2 && numruns >= 0, "arr1 && arr2 && numruns >= 0") ||
        !hascells(numruns, sizes))
        return;
    runsplan plan;
    planruns(plan, numruns, sizes, shared, sizeof(float));
    runcells<setcell>(plan.arrays, numruns, reinterpret_cast<char*>(arr1),
                      reinterpret_cast<char*>(const_cast<float*>(arr2)));
}

int64_t runoffsetcount_ar(int numruns, const int64_t* sizes, const bool* shared) {
    int64_t numshared = 1, numother = 1;
    for (int i = 0; i + 1 < numruns; ++i)
        (shared[i] ? numshared : numother) *= sizes[i];
    return numruns + numshared + numother;
}

void sumrunsbox_ar(const float* arr1, float* arr2, int numruns, const int64_t* sizes, const int64_t* strides,
                   const bool* shared, int64_t* offsets) {
    if (WALK_CHECK_FAILS(arr1 && arr2 && offsets && numruns > 0 && strides[numruns - 1] == 1,
                         "arr1 && arr2 && offsets && numruns > 0 && strides[numruns - 1] == 1") ||
        !hascells(numruns, sizes))
        return;
    sumbystrides(arr1, arr2, numruns, sizes, strides, shared, offsets);
}

bool sumruns_ar(const float* arr1, float* arr2, int numruns, const int64_t* sizes, const bool* shared,
                double* total, int64_t* offsets) {
    if (WALK_CHECK_FAILS(arr1 && arr2 && numruns >= 0, "arr1 && arr2 && numruns >= 0")) return false;
    if (total) *total = -1;
    if (!hascells(numruns, sizes)) return true;
    if (!sumbyruns(arr1, arr2, numruns, sizes, shared, offsets)) return false;
    // A serial sum over array 2, so only when asked for.
    if (total) {
        int64_t count = 1;
        for (int i = 0; i < numruns; ++i)
            if (shared[i]) count *= sizes[i];
        *total = celltotal_ar(arr2, count);
    }
    return true;
}

// ---- Flat float arrays ----

namespace {
template <bool Total>
bool ratiocells(float* old, const float* fresh, int64_t count, float marker, float lo, float hi, double* total) {
    const vfloat zero = splat(0), vmarker = splat(marker), vlo = splat(lo), vhi = splat(hi);
    vmask outside = {0, 0, 0, 0}, odd = {0, 0, 0, 0};
    vdouble sum0 = {0, 0}, sum1 = {0, 0};
    int64_t i = 0;
    for (; i + VLEN <= count; i += VLEN) {
        const vfloat d = loadv(old + i), n = loadv(fresh + i);
        // Lanes where d is 0 divide by 0; their quotient is never kept.
        const vmask marked = (d == vmarker) | (n == vmarker);
        const vfloat r = select(d == zero, zero, select(marked, vmarker, n / d));
        outside |= ~((r >= vlo) & (r <= vhi));
        storev(old + i, r);
        if constexpr (Total) {
            const vfloat counted = select(r == vmarker, zero, r);
            odd |= ~(counted >= zero);
            sum0 += vdouble{counted[0], counted[1]};
            sum1 += vdouble{counted[2], counted[3]};
        }
    }
    bool within = (outside[0] | outside[1] | outside[2] | outside[3]) == 0;
    bool negative = (odd[0] | odd[1] | odd[2] | odd[3]) != 0;
    double sum = (sum0[0] + sum0[1]) + (sum1[0] + sum1[1]);
    for (; i < count; ++i) {
        const float d = old[i], n = fresh[i];
        const float r = d == 0 ? 0.0f : (d == marker || n == marker) ? marker : n / d;
        within &= lo <= r && r <= hi;
        old[i] = r;
        if (Total && r != marker) {
            negative |= !(r >= 0);
            sum += r;
        }
    }
    if constexpr (Total) *total = negative ? -1 : sum;
    return within;
}
}  // namespace

bool ratiocells_ar(float* old, const float* fresh, int64_t count, float marker, float lo, float hi,
                   double* total) {
    return total ? ratiocells<true>(old, fresh, count, marker, lo, hi, total)
                 : ratiocells<false>(old, fresh, count, marker, lo, hi, nullptr);
}

double celltotal_ar(const float* cells, int64_t count) {
    double sum = 0;
    bool negative = false;
    for (int64_t i = 0; i < count; ++i) {
        negative |= !(cells[i] >= 0);
        sum += cells[i];
    }
    return negative ? -1 : sum;
}
