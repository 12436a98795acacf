// Walks over tables laid out on node lists. A setup turns two lists into the dimensions
// and byte strides of the process-wide walk state; the operations then run one walk of
// the float-walk module. The maps live in the one TableMapWork and are kept between setups
// while their lists have at most 256 nodes, so repeated walks allocate nothing.
#include "NetModel/TableWalks.h"

#include <climits>
#include <new>

#include "Basic/Error.h"
#include "Basic/FourFloats.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "NetModel/TableLayout.h"
#include "NetModel/Node.h"

TableMapWork* tablemapwork_bn = nullptr;

namespace {

// Maps of longer lists are not kept between setups.
constexpr int MAX_KEPT_MAP = 256;

TableMapWork* thework() {
    if (!tablemapwork_bn) tablemapwork_bn = NewTableMapWork_bn();
    return tablemapwork_bn;
}

// A map buffer of at least `count` ints (its contents are not kept).
int* mapbuffer(int*& map, int count) {
    const size_t bytes = static_cast<size_t>(count) * sizeof(int);
    if (count > 0 && blocksize_ut(map) < bytes) map = static_cast<int*>(ensuremem_ut(map, bytes));
    return map;
}

void dropifbig(int*& map, int count) {
    if (count > MAX_KEPT_MAP) {
        freemem_ut(map);
        map = nullptr;
    }
}

// The positions of A's nodes in B when B's nodes stand in A in the same order (a clique's
// table and a sepset's, or a node's): one pass. False when they don't. Table lists hold
// each node once, so a node of A passed over is not in B.
bool subsequencepositions(const bndlist& A, const bndlist& B, int* positions) {
    int j = 0;
    for (int i = 0; i < A.count; ++i)
        positions[i] = j < B.count && A.items[i] == B.items[j] ? j++ : -1;
    return j == B.count;
}

void positionsinlist(const bndlist& A, const bndlist& B, int* positions) {
    if (!subsequencepositions(A, B, positions)) PositionsInList_bn(A, B, positions, nullptr);
}

// The positions of A's nodes in B, from the caller or computed into the work's buffer.
const int* positionmap(const bndlist& A, const bndlist& B, const int* map, TableMapWork* work) {
    if (map) return map;
    int* computed = mapbuffer(work->posmap, A.count);
    positionsinlist(A, B, computed);
    return computed;
}

// rev[j] = the node of A whose map entry is j, or -1. A node of A counts as shared with B
// only when it is that node: an entry outside B, or a second node of A claiming the same
// position of B, is taken as not in B.
int* reversemap(const int* map, int numa, int numb, TableMapWork* work) {
    int* rev = mapbuffer(work->revmap, numb);
    for (int j = 0; j < numb; ++j)
        rev[j] = -1;
    for (int i = 0; i < numa; ++i)
        if (0 <= map[i] && map[i] < numb) rev[map[i]] = i;
    return rev;
}

bool shared(const int* map, const int* rev, int i, int numb) {
    return 0 <= map[i] && map[i] < numb && rev[map[i]] == i;
}

// The byte offset of a node fixed at its current state: the state's share of the stride.
// False when the reporter says to give up; a state out of range otherwise counts as 0, and
// `resetstate` then also writes 0 into the node.
bool fixedoffset(bnode* bnd, ptrdiff_t stride, bool resetstate, ptrdiff_t& offset) {
    if (!(0 <= bnd->state39 && bnd->state39 < bnd->var.numstates)) {
        if (ASSERT_GIVES_UP_SY(0 <= bnd->state39 && bnd->state39 < bnd->var.numstates))
            return false;
        if (resetstate) bnd->state39 = 0;
        return true;
    }
    offset += stride * bnd->state39;
    return true;
}

void setdimension(int d, int size, ptrdiff_t step1, ptrdiff_t step2) {
    dimsizes_ar[d] = size;
    step1_ar[d] = step1;
    span1_ar[d] = (size - 1) * step1;
    step2_ar[d] = step2;
    span2_ar[d] = (size - 1) * step2;
}

// The list of the first `count` nodes of a list, sharing its array.
bndlist headof(const bndlist& bnds, int count) {
    bndlist head;
    head.items = bnds.items;
    head.count = count;
    head.capacity = count;
    return head;
}

const char* bytesat(const void* base, ptrdiff_t offset) {
    return static_cast<const char*>(base) + offset;
}
}  // namespace

// ---- The work object ----

TableMapWork* NewTableMapWork_bn() {
    return new (newmem_ut(sizeof(TableMapWork))) TableMapWork{};
}

void FreeTableMapWork_bn(TableMapWork* work) {
    if (!work) return;
    freemem_ut(work->posmap);
    freemem_ut(work->revmap);
    freemem_ut(work);
}

void InitMultiArray2_bn(bool start) {
    if (start) {
        thework();
    } else {
        FreeTableMapWork_bn(tablemapwork_bn);
        tablemapwork_bn = nullptr;
    }
}

// ---- Setups ----

ptrdiff_t SetupSubTableStrides_bn(const bndlist& A, const bndlist& B, const int* map,
                                  size_t elsize) {
    TableMapWork* work = thework();
    const int* pos = positionmap(A, B, map, work);
    const int* rev = reversemap(pos, A.count, B.count, work);
    setnumdimns_ar(B.count);

    // Array 2: the contiguous table over B; array 1 moves only along B's nodes found in A.
    ptrdiff_t stride = static_cast<ptrdiff_t>(elsize);
    for (int j = B.count - 1; j >= 0; --j) {
        const int k = B.items[j]->var.numstates;
        setdimension(j, k, 0, stride);
        stride *= k;
    }
    ptrdiff_t offset = 0;
    bool giveup = false;
    stride = static_cast<ptrdiff_t>(elsize);
    for (int i = A.count - 1; i >= 0; --i) {
        bnode* bnd = A.items[i];
        if (shared(pos, rev, i, B.count)) {
            const int j = pos[i];
            step1_ar[j] = stride;
            span1_ar[j] = (dimsizes_ar[j] - 1) * stride;
        } else if (!giveup && !fixedoffset(bnd, stride, false, offset)) {
            giveup = true;
        }
        stride *= bnd->var.numstates;
    }
    if (!map) dropifbig(work->posmap, A.count);
    dropifbig(work->revmap, B.count);
    return giveup ? 0 : offset;
}

ptrdiff_t SetupTableMap_bn(TableMapWork* work, const bndlist& A, const bndlist& B, int* map,
                           size_t elsize, bool noarr2) {
    if (!work) work = thework();
    int* dims = map;
    if (!dims) {
        dims = mapbuffer(work->posmap, A.count);
        positionsinlist(A, B, dims);
    }
    const int* rev = reversemap(dims, A.count, B.count, work);

    // Dimensions: the nodes shared with B in B's order, then the others in A's order. The
    // map turns into the dimension of each node of A (marked -2 - d while shared ones are
    // numbered, so the others can still be told apart).
    int numdims = 0;
    for (int j = 0; j < B.count; ++j)
        if (rev[j] >= 0) dims[rev[j]] = -2 - numdims++;
    const int numouter = numdims;
    for (int i = 0; i < A.count; ++i)
        dims[i] = dims[i] <= -2 ? -2 - dims[i] : numdims++;
    work->numinner = numdims - numouter;

    setnumdimns_ar(A.count);
    ptrdiff_t stride = static_cast<ptrdiff_t>(elsize);
    for (int i = A.count - 1; i >= 0; --i) {
        const int k = A.items[i]->var.numstates;
        setdimension(dims[i], k, stride, 0);
        stride *= k;
    }
    ptrdiff_t offset = 0;
    bool giveup = false;
    if (!noarr2) {
        stride = static_cast<ptrdiff_t>(elsize);
        for (int j = B.count - 1; j >= 0; --j) {
            bnode* bnd = B.items[j];
            if (rev[j] >= 0) {
                const int d = dims[rev[j]];
                step2_ar[d] = stride;
                span2_ar[d] = (dimsizes_ar[d] - 1) * stride;
            } else if (!giveup && !fixedoffset(bnd, stride, true, offset)) {
                giveup = true;
            }
            stride *= bnd->var.numstates;
        }
    }
    if (!map) dropifbig(work->posmap, A.count);
    dropifbig(work->revmap, B.count);
    return giveup ? 0 : offset;
}

// ---- Copies and reorders ----

void CopySubTable_bn(const void* probs1, const bndlist& A, void* probs2, const bndlist& B,
                     const int* map, size_t elsize) {
    // Copying a table onto itself in another layout would overwrite cells not yet read.
    ASSERT_OR_RETURN_SY(probs1 != probs2);
    const ptrdiff_t offset = SetupSubTableStrides_bn(A, B, map, elsize);
    copy_ar(bytesat(probs1, offset), probs2, elsize);
}

void ReorderTable_bn(const void* probs1, const bndlist& A, void* probs2, const bndlist& B,
                     const int* map, size_t elsize) {
    TableMapWork* work = thework();
    const int* pos = positionmap(A, B, map, work);
    // The trailing nodes in the same places of both layouts make one block per cell.
    int i = A.count - 1, j = B.count - 1;
    while (i >= 0 && j >= 0 && pos[i] == j) {
        elsize *= static_cast<size_t>(A.items[i]->var.numstates);
        --i;
        --j;
    }
    CopySubTable_bn(probs1, headof(A, i + 1), probs2, headof(B, j + 1), pos, elsize);
    if (!map) dropifbig(work->posmap, A.count);
}

void ReorderFloatTable_bn(const float* probs1, const bndlist& A, float* probs2, const bndlist& B,
                          const int* map) {
    ReorderTable_bn(probs1, A, probs2, B, map, sizeof(float));
}

// ---- Fills, maxima and multiplexers ----

int FillSubTable_bn(void* table, const bndlist& A, const bndlist& B, const void* value,
                    size_t elsize) {
    const ptrdiff_t offset = SetupSubTableStrides_bn(A, B, nullptr, elsize);
    fill_ar(const_cast<char*>(bytesat(table, offset)), value, elsize);
    // Dimensions of B's nodes missing from A revisit the same cells.
    int64_t numcells = 1;
    for (int d = 0; d < numdimns_ar; ++d)
        if (step1_ar[d] != 0 || dimsizes_ar[d] == 0) numcells *= dimsizes_ar[d];
    return numcells > INT_MAX ? INT_MAX : static_cast<int>(numcells);
}

void MaxOutTable_bn(const float* table, const bndlist& A, float* maxima, const bndlist& B,
                    indextype* maxsettings) {
    if (!maxima && !maxsettings) return;
    TableMapWork* work = thework();
    const ptrdiff_t offset = SetupTableMap_bn(work, A, B, nullptr, sizeof(float));
    const int numinner = work->numinner;
    // numinner states per cell of the maxima table, in step with it.
    for (int d = 0; d < numdimns_ar; ++d) {
        step3_ar[d] = step2_ar[d] * numinner;
        span3_ar[d] = span2_ar[d] * numinner;
    }
    const ptrdiff_t cell = offset / static_cast<ptrdiff_t>(sizeof(float));
    maxinner_ar(table, maxima ? maxima + cell : nullptr,
                maxsettings ? maxsettings + cell * numinner : nullptr, numinner);
}

namespace {
// Cells of the trailing block TableMarginals_bn sums row by row into its own accumulators.
constexpr int MAX_ROW_CELLS = 16;

// Two doubles a vector: each lane adds its own cells in order, as two scalars would.
using fourfloats::vdouble;

// The sum of a row, in four interleaved parts the processor overlaps (parts 0 and 1 in one
// vector, 2 and 3 in another; the last cells go to part 0).
double rowtotal(const float* row, int n) {
    vdouble a = {0, 0}, b = {0, 0};
    int c = 0;
    for (; c + 4 <= n; c += 4) {
        a += vdouble{row[c], row[c + 1]};
        b += vdouble{row[c + 2], row[c + 3]};
    }
    for (; c < n; ++c)
        a[0] += row[c];
    return (a[0] + a[1]) + (b[0] + b[1]);
}

// The levels of TableMarginals_bn: each node's state count, the offset of its sums, its
// state in the walk and, above the rows, the sum of its current block.
// Only the first entries, one per node, are set (the sizes are cleared).
struct marginallevels {
    static constexpr int MAX_NODES = 64;
    int size[MAX_NODES] = {}, offset[MAX_NODES], count[MAX_NODES];
    double block[MAX_NODES];
};

// The walk over rows of `n` cells (N of them when N is not 0, so that the row accumulators
// stay in registers): each row adds cell by cell into the row sums; a finished block of a
// level above the rows adds into that level's sum at its state and into its parent block.
template <int N>
void sumrows(const float* table, int n, int first, marginallevels& levels, double* sums, double* rowsums) {
    // A row of any other length (it may pass MAX_ROW_CELLS) adds into the row sums in memory.
    const int cells = N ? N : n;
    double local[N ? N : 1];
    double* acc = N ? local : rowsums;
    for (int c = 0; N && c < cells; ++c)
        acc[c] = rowsums[c];
    for (const float* row = table;; row += cells) {
        for (int c = 0; c < cells; ++c)
            acc[c] += row[c];
        int j = first - 1;
        if (j < 0) break;
        levels.block[j] = rowtotal(row, cells);
        for (; j >= 0; --j) {
            sums[levels.offset[j] + levels.count[j]] += levels.block[j];
            if (j > 0) levels.block[j - 1] += levels.block[j];
            levels.block[j] = 0;
            if (++levels.count[j] < levels.size[j]) break;
            levels.count[j] = 0;
        }
        if (j < 0) break;
    }
    for (int c = 0; N && c < cells; ++c)
        rowsums[c] = acc[c];
}
}  // namespace

bool TableMarginals_bn(const float* table, const bndlist& A, double* sums) {
    const int k = A.count;
    if (k > marginallevels::MAX_NODES) return false;
    marginallevels levels;
    int total = 0;
    for (int j = 0; j < k; ++j) {
        levels.size[j] = A.items[j]->var.numstates;
        if (levels.size[j] <= 0) return false;
        levels.offset[j] = total;
        levels.count[j] = 0;
        levels.block[j] = 0;
        total += levels.size[j];
    }
    for (int i = 0; i < total; ++i)
        sums[i] = 0;
    if (k == 0) return true;
    const int* size = levels.size;
    const int* offset = levels.offset;
    // A row is the block of the trailing nodes (at least the last) of up to MAX_ROW_CELLS
    // cells: rows add cell by cell into the row accumulators, which give the trailing
    // nodes' sums at the end, so short rows don't each pay for a step of the levels above.
    int first = k - 1;
    int n = size[k - 1];
    while (first > 0 && n <= MAX_ROW_CELLS / size[first - 1]) n *= size[--first];
    double rowbuffer[MAX_ROW_CELLS];
    double* rowsums = first == k - 1 ? sums + offset[k - 1] : rowbuffer;
    if (rowsums == rowbuffer)
        for (int c = 0; c < n; ++c)
            rowbuffer[c] = 0;
    switch (n) {
    case 2: sumrows<2>(table, n, first, levels, sums, rowsums); break;
    case 3: sumrows<3>(table, n, first, levels, sums, rowsums); break;
    case 4: sumrows<4>(table, n, first, levels, sums, rowsums); break;
    case 6: sumrows<6>(table, n, first, levels, sums, rowsums); break;
    case 8: sumrows<8>(table, n, first, levels, sums, rowsums); break;
    case 9: sumrows<9>(table, n, first, levels, sums, rowsums); break;
    case 12: sumrows<12>(table, n, first, levels, sums, rowsums); break;
    case 16: sumrows<16>(table, n, first, levels, sums, rowsums); break;
    default: sumrows<0>(table, n, first, levels, sums, rowsums); break;
    }
    if (rowsums == sums + offset[k - 1]) return true;
    // The trailing nodes' sums from the row sums: each state's sum takes its row sums in
    // row order, in a register of its own rather than through memory.
    int stride = n;
    for (int j = first; j < k; ++j) {
        stride /= size[j];
        for (int state = 0; state < size[j]; ++state) {
            double sum = 0;
            for (int start = state * stride; start < n; start += size[j] * stride)
                for (int c = start; c < start + stride; ++c)
                    sum += rowsums[c];
            sums[offset[j] + state] = sum;
        }
    }
    return true;
}

void MultiplexTable_bn(const bndlist& bnds, const bndlist& addrs, indextype* functable) {
    // With a wrong count the selector would pick dimensions that are not data nodes.
    ASSERT_OR_RETURN_SY(NumProduct (addrs) + addrs.num() == bnds.num());
    TableMapWork* work = thework();
    SetupTableMap_bn(work, bnds, addrs, nullptr, sizeof(indextype), true);
    selectinner_ar(functable, work->numinner);
}

// ---- Range test ----

bool FuncRange_bn(const float* table, const bndlist& A, int ofbndn, double (*fn)(double, double),
                  double lo, double hi, double* outmin, double* outmax) {
    const int s = NumProductAfter_bn(ofbndn, A);
    if (ofbndn < 0 || ofbndn >= A.count) return false;  // reported above
    const int total = NumProduct(A);
    if (total < 0) return false;
    const int k = A.items[ofbndn]->var.numstates;
    const int64_t blocklen = static_cast<int64_t>(k) * s;
    double runmin = INFINITY_DBL, runmax = NEG_INFINITY_DBL;
    bool stopped = false;
    for (int start = 0; start < s && !stopped && blocklen > 0; ++start) {
        for (int64_t base = start; base < total; base += blocklen) {
            float mn = table[base], mx = mn;
            for (int t = 1; t < k; ++t) {
                const float c = table[base + t * s];
                if (c < mn)
                    mn = c;
                else if (c > mx)
                    mx = c;
            }
            const double r = fn(mn, mx);
            if (r < runmin) runmin = r;
            if (r > runmax) runmax = r;
            if (r < lo || r > hi) {
                stopped = true;
                break;
            }
        }
    }
    if (outmin) *outmin = runmin;
    if (outmax) *outmax = runmax;
    return lo <= runmin && runmax <= hi;
}
