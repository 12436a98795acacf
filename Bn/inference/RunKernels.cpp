// Message kernels by runs. Tables below LargeTableCells_bn(), and with one thread all but
// the sums whose runs' offsets alone would fill memory, go to the walks by runs of the
// multi-dimensional arrays, which are tuned for short rows. A chunk is a box of the clique
// table: some runs fixed at one index, one run cut to a range, the others whole.
// Multiplying and setting may cut any run: the box is then a block in memory order, which
// the walks by runs take as a table of their own. Summing cuts shared runs only, so that
// each sepset cell takes all its cells within one chunk, in the order of the whole walk:
// the walk by runs sums the box in the table's strides, or, where it would lay out too
// many offsets, the box is walked in memory order, a row (the last run's cells) at a time.
#include "Bn/inference/RunKernels.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Basic/ArrayNum.h"
#include "Basic/FourFloats.h"
#include "Basic/Memory.h"
#include "Basic/MultiArray.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/CptFold.h"
#include "Bn/inference/TableThreads.h"
#include "Bn/inference/ZeroBlocks.h"
#include "NetModel/Node.h"
#include "NetModel/TableWalks.h"

namespace {

int64_t largecells = LARGE_TABLE_CELLS;

// Cells a chunk aims at: a few hundred kilobytes, so that a chunk's rows stay in cache.
int64_t chunkcells() {
    return largecells >= 16 ? largecells / 16 : 1;
}

// The runs with the strides of both tables (a run not shared has sepset stride 0).
struct runlayout {
    int32_t numruns = 0;
    int64_t cells = 1, sepsetcells = 1;
    int64_t size[MAX_SEPSET_RUNS];
    int64_t stride[MAX_SEPSET_RUNS];
    int64_t sepstride[MAX_SEPSET_RUNS];
    bool shared[MAX_SEPSET_RUNS];
};

runlayout layoutof(const sepsetruns& runs) {
    runlayout layout;
    layout.numruns = runs.numruns;
    for (int32_t i = runs.numruns - 1; i >= 0; --i) {
        layout.size[i] = runs.sizes[i];
        layout.shared[i] = runs.shared[i];
        layout.stride[i] = layout.cells;
        layout.sepstride[i] = runs.shared[i] ? layout.sepsetcells : 0;
        layout.cells *= runs.sizes[i];
        if (runs.shared[i]) layout.sepsetcells *= runs.sizes[i];
    }
    return layout;
}

// A box: run i walks [lo[i], hi[i]).
struct runbox {
    int64_t lo[MAX_SEPSET_RUNS];
    int64_t hi[MAX_SEPSET_RUNS];
};

// How a table is cut: runs before `cut` that may be cut are fixed, run `cut` is taken
// `per` indices at a time, the rest whole. One chunk when `cut` is -1.
struct chunking {
    int32_t cut = -1;
    int64_t per = 1;
    int64_t pieces = 1;  // ranges of the cut run
    int64_t numchunks = 1;
};

// Cuts the runs marked in `cuttable` (all runs, or the shared ones) so that a chunk holds
// about chunkcells() cells: the first such run whose single index holds no more than that,
// else the last such run, one index a chunk.
chunking chunkingof(const runlayout& layout, bool sharedonly) {
    chunking plan;
    if (layout.cells < largecells) return plan;
    const int64_t aim = chunkcells();
    int64_t fixed = 1;  // configurations of the cuttable runs before the candidate
    int64_t unit = layout.cells;
    for (int32_t i = 0; i < layout.numruns; ++i) {
        if (sharedonly && !layout.shared[i]) continue;
        unit /= layout.size[i];
        plan.cut = i;
        plan.per = unit > 0 && unit <= aim ? aim / unit : 1;
        if (plan.per > layout.size[i]) plan.per = layout.size[i];
        plan.pieces = (layout.size[i] + plan.per - 1) / plan.per;
        plan.numchunks = fixed * plan.pieces;
        if (unit <= aim) break;
        fixed *= layout.size[i];
    }
    return plan;
}

// The box of a chunk.
runbox boxof(const runlayout& layout, const chunking& plan, bool sharedonly, int64_t chunk) {
    runbox box;
    for (int32_t i = 0; i < layout.numruns; ++i) {
        box.lo[i] = 0;
        box.hi[i] = layout.size[i];
    }
    if (plan.cut < 0) return box;
    int64_t outer = chunk / plan.pieces;
    const int64_t piece = chunk % plan.pieces;
    box.lo[plan.cut] = piece * plan.per;
    box.hi[plan.cut] = box.lo[plan.cut] + plan.per < layout.size[plan.cut] ? box.lo[plan.cut] + plan.per
                                                                            : layout.size[plan.cut];
    for (int32_t i = plan.cut - 1; i >= 0; --i) {
        if (sharedonly && !layout.shared[i]) continue;
        box.lo[i] = outer % layout.size[i];
        box.hi[i] = box.lo[i] + 1;
        outer /= layout.size[i];
    }
    return box;
}

// A position in a box of a table's runs, stepped as an odometer (the last run fastest), with
// its cell of the clique table and of the sepset.
struct boxcursor {
    int64_t index[MAX_SEPSET_RUNS];
    int64_t cell = 0, sepsetcell = 0;

    // At the box's first cell.
    boxcursor(const runlayout& layout, const runbox& box) {
        for (int32_t i = 0; i < layout.numruns; ++i) {
            index[i] = box.lo[i];
            cell += box.lo[i] * layout.stride[i];
            sepsetcell += box.lo[i] * layout.sepstride[i];
        }
    }

    // The next index of runs 0 to `last`; false, back at their first, once all were had.
    bool step(const runlayout& layout, const runbox& box, int32_t last) {
        for (int32_t i = last; i >= 0; --i) {
            cell += layout.stride[i];
            sepsetcell += layout.sepstride[i];
            if (++index[i] < box.hi[i]) return true;
            const int64_t span = box.hi[i] - box.lo[i];
            cell -= span * layout.stride[i];
            sepsetcell -= span * layout.sepstride[i];
            index[i] = box.lo[i];
        }
        return false;
    }
};

// Calls row(cell, sepsetcell, count) for every row of the box in memory order: `count`
// cells of the clique table from `cell`, which take sepset cells from `sepsetcell` on when
// the last run is shared, else that one sepset cell.
template <typename Row> void walkbox(const runlayout& layout, const runbox& box, Row&& row) {
    const int32_t m = layout.numruns;
    if (m == 0) {
        row(int64_t{0}, int64_t{0}, int64_t{1});
        return;
    }
    for (int32_t i = 0; i < m; ++i)
        if (box.lo[i] >= box.hi[i]) return;
    boxcursor at(layout, box);
    const int64_t count = box.hi[m - 1] - box.lo[m - 1];
    // The rows of the run before the last go in a plain loop: short rows then cost little
    // beyond their cells.
    const int32_t inner = m - 2;
    const int64_t numrows = inner >= 0 ? box.hi[inner] - box.lo[inner] : 1;
    const int64_t rowstride = inner >= 0 ? layout.stride[inner] : 0;
    const int64_t rowsepstride = inner >= 0 ? layout.sepstride[inner] : 0;
    do {
        for (int64_t k = 0; k < numrows; ++k) row(at.cell + k * rowstride, at.sepsetcell + k * rowsepstride, count);
    } while (at.step(layout, box, m - 3));
}

// ---- Known zeros ----

// A box's cells in stretches of memory: the runs it takes whole from the last one back, with
// the range of the run before them. A box in stretches shorter than this is looked up in a
// table's known zeros as a whole only, from its first cell to its last, and not noted there:
// stretch by stretch, the lookups would cost about what reading the cells costs.
constexpr int64_t MIN_STRETCH_CELLS = 256;

int64_t stretchcells(const runlayout& layout, const runbox& box, int32_t* before) {
    int32_t i = layout.numruns - 1;
    int64_t cells = 1;
    for (; i >= 0 && box.lo[i] == 0 && box.hi[i] == layout.size[i]; --i) cells *= layout.size[i];
    if (i >= 0) cells *= box.hi[i] - box.lo[i];
    *before = i;  // runs before this one are stepped from stretch to stretch
    return cells;
}

// Calls stretch(first, end) for each stretch of the box in memory order, while it returns true.
template <typename Stretch> bool eachstretch(const runlayout& layout, const runbox& box, Stretch&& stretch) {
    for (int32_t i = 0; i < layout.numruns; ++i)
        if (box.lo[i] >= box.hi[i]) return true;
    int32_t cut = -1;
    const int64_t cells = stretchcells(layout, box, &cut);
    boxcursor at(layout, box);
    do {
        if (!stretch(at.cell, at.cell + cells)) return false;
    } while (cut > 0 && at.step(layout, box, cut - 1));
    return true;
}

// The box's stretches are long enough to be looked up, or noted, one by one.
bool stretched(const runlayout& layout, const runbox& box) {
    int32_t cut = -1;
    return stretchcells(layout, box, &cut) >= MIN_STRETCH_CELLS;
}

// The first and the last cell of a box.
int64_t firstcellof(const runlayout& layout, const runbox& box) {
    int64_t cell = 0;
    for (int32_t i = 0; i < layout.numruns; ++i) cell += box.lo[i] * layout.stride[i];
    return cell;
}

int64_t lastcellof(const runlayout& layout, const runbox& box) {
    int64_t cell = 0;
    for (int32_t i = 0; i < layout.numruns; ++i) cell += (box.hi[i] - 1) * layout.stride[i];
    return cell;
}

// Every cell of the box is known to be +0.
bool knownbox(const zeroblocks* zeros, const runlayout& layout, const runbox& box) {
    if (!zeros) return false;
    if (zeros->known(firstcellof(layout, box), lastcellof(layout, box) + 1)) return true;
    return stretched(layout, box) &&
           eachstretch(layout, box, [&](int64_t first, int64_t end) { return zeros->known(first, end); });
}

void notebox(zeroblocks* zeros, const float* table, const runlayout& layout, const runbox& box) {
    eachstretch(layout, box, [&](int64_t first, int64_t end) {
        zeros->note(table + first, first, end);
        return true;
    });
}

// ---- Multiplying and setting ----

// A chunk of a plan that cuts any run is a block of the clique table in memory order, the
// runs before the cut fixed, the cut run a range of its indices, the runs after it whole;
// its sepset cells are a block too, over the shared runs among those. The walks by runs
// then take the block as a table of its own, with their loops tuned for short rows.
struct runblock {
    int64_t cell = 0, sepsetcell = 0;
    int32_t numruns = 0;
    int64_t sizes[MAX_SEPSET_RUNS];
    bool shared[MAX_SEPSET_RUNS];
};

runblock blockof(const runlayout& layout, const runbox& box) {
    runblock block;
    int32_t first = 0;  // the first run not fixed to one index (or the last run)
    while (first < layout.numruns - 1 && box.hi[first] - box.lo[first] == 1) ++first;
    for (int32_t i = 0; i < layout.numruns; ++i) {
        block.cell += box.lo[i] * layout.stride[i];
        block.sepsetcell += box.lo[i] * layout.sepstride[i];
        if (i < first) continue;
        block.sizes[block.numruns] = box.hi[i] - box.lo[i];
        block.shared[block.numruns++] = layout.shared[i];
    }
    return block;
}

enum class cellop { MULTIPLY, SET };

// ---- Whether a table's cells reach a total ----

using fourfloats::loadv;
using fourfloats::vfloat;
using fourfloats::vmask;

// What the chunks of a pass found of the cells they wrote, joined in any order: enough to
// tell that a sum of the cells in memory order from the first (sumfloatsupto_ut's) passes
// `reach` without a cell below 0 or a NaN (markers among them) before it. The chunks
// tile the table in memory order, chunk by chunk.
struct reachscan {
    double reach = 0;  // 0: nothing is sought
    std::atomic<int64_t> firstreached{INT64_MAX};  // the first chunk whose own cells reach it
    std::atomic<int64_t> firstodd{INT64_MAX};      // the first chunk with an odd cell
    std::atomic<double> whole{0};                  // the totals of the chunks found whole and plain

    // The sums are in float, sixteen lanes: a lane's sum of non-negative cells errs by
    // under a thousandth for any chunk of up to a million cells, so a sum of twice the
    // total sought surely holds it.
    // Leading +0 cells, plain and adding nothing, are only looked at; from the first other
    // cell on, the total is checked every 64 cells, which is soon reached in a table of
    // ordinary probabilities.
    void chunk(int64_t index, const float* t, int64_t n) {
        // Once a chunk before this one reached the total alone, this one cannot change the
        // answer.
        if (index > firstreached.load(std::memory_order_relaxed)) return;
        const double enough = 2 * reach;
        vfloat a = {0, 0, 0, 0}, b = a, c = a, d = a;
        int64_t i = leadingpluszeros_ut(t, n) / 16 * 16;
        for (; i + 16 <= n; i += 16) {
            const vfloat w = loadv(t + i), x = loadv(t + i + 4), y = loadv(t + i + 8), z = loadv(t + i + 12);
            const vmask plain = (w >= 0) & (x >= 0) & (y >= 0) & (z >= 0);
            if ((plain[0] & plain[1] & plain[2] & plain[3]) == 0) return odd(index);
            a += w;
            b += x;
            c += y;
            d += z;
            if ((i & 63) == 48 && lanes(a, b, c, d) >= enough) return reached(index);
        }
        double sum = lanes(a, b, c, d);
        for (; i < n; ++i) {
            if (!(t[i] >= 0)) return odd(index);
            sum += t[i];
        }
        if (sum >= enough) return reached(index);
        whole.fetch_add(sum, std::memory_order_relaxed);
    }

    // Once every chunk is scanned: the sum from the first cell surely reaches `reach`.
    bool reaches() const {
        const int64_t firstbad = firstodd.load(std::memory_order_relaxed);
        const int64_t first = firstreached.load(std::memory_order_relaxed);
        // Every chunk before the first that reached is plain and was summed whole.
        if (first < firstbad) return true;
        return firstbad == INT64_MAX && whole.load(std::memory_order_relaxed) >= 2 * reach;
    }

  private:
    static double lanes(vfloat a, vfloat b, vfloat c, vfloat d) {
        const vfloat s = (a + b) + (c + d);
        return (static_cast<double>(s[0]) + s[1]) + (static_cast<double>(s[2]) + s[3]);
    }
    static void lower(std::atomic<int64_t>& first, int64_t index) {
        int64_t seen = first.load(std::memory_order_relaxed);
        while (index < seen && !first.compare_exchange_weak(seen, index, std::memory_order_relaxed)) {
        }
    }
    void odd(int64_t index) { lower(firstodd, index); }
    void reached(int64_t index) { lower(firstreached, index); }
};

int64_t cellsof(const runblock& block) {
    int64_t cells = 1;
    for (int32_t i = 0; i < block.numruns; ++i) cells *= block.sizes[i];
    return cells;
}

// The kind of a sepset's factors (runfactors_ar), a large sepset's looked at in chunks over
// the table threads: the chunks' kinds join by the widest, whatever the order they end in.
int sepsetfactors(const float* sepset, int64_t count) {
    const int64_t per = chunkcells();
    if (TableThreads_bn() <= 1 || count < 2 * per) return runfactors_ar(sepset, count);
    std::atomic<int> widest{0};
    RunTableChunks_bn((count + per - 1) / per, [&](int64_t chunk) {
        const int64_t first = chunk * per;
        const int kind = runfactors_ar(sepset + first, first + per < count ? per : count - first);
        int seen = widest.load(std::memory_order_relaxed);
        while (kind > seen && !widest.compare_exchange_weak(seen, kind, std::memory_order_relaxed)) {
        }
    });
    return widest.load(std::memory_order_relaxed);
}

// The sepset cells a block meets: a range, as the shared runs within it are the sepset's last.
int64_t sepsetcellsof(const runblock& block) {
    int64_t cells = 1;
    for (int32_t i = 0; i < block.numruns; ++i)
        if (block.shared[i]) cells *= block.sizes[i];
    return cells;
}

// `zeros`: the table's cells known to be +0, which a product leaves as they are (a factor
// of 0 makes +0 too): its chunks within them are skipped. Each chunk written is noted there.
// A chunk whose factors are all 0 (either sign, which makes every cell +0) is cleared without
// reading it: under findings most messages into a large table are 0 over long stretches.
template <cellop Op>
bool applychunks(float* table, const float* sepset, const sepsetruns& runs, double reach, zeroblocks* zeros) {
    const runlayout layout = layoutof(runs);
    const chunking plan = chunkingof(layout, false);
    reachscan scan;
    scan.reach = reach;
    if (zeros) zeros->startpass();
    RunTableChunks_bn(plan.numchunks, [&](int64_t chunk) {
        const runblock block = blockof(layout, boxof(layout, plan, false, chunk));
        const int64_t cells = cellsof(block);
        if (Op == cellop::MULTIPLY && zeros && zeros->known(block.cell, block.cell + cells)) return;
        const float* factors = sepset + block.sepsetcell;
        const int64_t numfactors = sepsetcellsof(block);
        if (allzerofloats_ut(factors, numfactors)) return clearfloatspastcache_ut(table + block.cell, cells);
        // Each chunk looks at its own factors, which it is about to read: their kind may be
        // narrower than all the sepset's, which gives the same products.
        if constexpr (Op == cellop::MULTIPLY)
            multrunsby_ar(table + block.cell, factors, block.numruns, block.sizes, block.shared,
                          runfactors_ar(factors, numfactors));
        else
            setruns_ar(table + block.cell, factors, block.numruns, block.sizes, block.shared);
        // The block is still in this processor's cache: its cells are scanned now rather
        // than in a pass of their own.
        if (reach > 0) scan.chunk(chunk, table + block.cell, cells);
        if (zeros) zeros->note(table + block.cell, block.cell, block.cell + cells);
    });
    if (zeros) zeros->endpass();
    return reach > 0 && scan.reaches();
}

// ---- Summing ----

using fourfloats::vdouble;

// A row of eight or more cells added into `sum` as the walks by runs add it: four
// interleaved parts over its whole groups of four, joined as (p0 + p1) + (p2 + p3), then
// its other cells one by one.
inline double addrow(double sum, const float* t, int64_t n) {
    int64_t c = 0;
    vdouble a = {0, 0}, b = {0, 0};
    for (; c + 4 <= n; c += 4) {
        a += vdouble{t[c], t[c + 1]};
        b += vdouble{t[c + 2], t[c + 3]};
    }
    sum += (a[0] + a[1]) + (b[0] + b[1]);
    for (; c < n; ++c) sum += t[c];
    return sum;
}

// The sums of one chunk into the accumulators of its sepset cells, which start at -0.0
// (the exact additive identity, so each sum equals one started at its first cell).
void sumbox(const float* table, double* sums, const runlayout& layout, const runbox& box) {
    const bool lastshared = layout.numruns == 0 || layout.shared[layout.numruns - 1];
    walkbox(layout, box, [&](int64_t cell, int64_t sepsetcell, int64_t count) {
        const float* t = table + cell;
        double* acc = sums + sepsetcell;
        if (lastshared) {
            for (int64_t c = 0; c < count; ++c) acc[c] += t[c];
        } else if (count >= 8) {
            acc[0] = addrow(acc[0], t, count);
        } else {
            double sum = acc[0];
            for (int64_t c = 0; c < count; ++c) sum += t[c];
            acc[0] = sum;
        }
    });
}

// A clique table over the sepset's nodes and then the others: each sepset cell is the total
// of one row, summed straight into it, with no accumulators nor offsets between.
bool rowsums(const sepsetruns& runs) {
    return runs.numruns == 2 && runs.shared[0] && !runs.shared[1];
}

// Each of `rows` rows of N cells totalled as the walks give a row's total from -0.0: cell by
// cell below eight cells, by addrow from there. N known when compiling leaves a row no
// loop of its own, so the chains of additions of rows in turn overlap.
template <int N> void rowtotalsof(const float* t, float* out, int64_t rows) {
    for (int64_t r = 0; r < rows; ++r, t += N) {
        double sum = -0.0;
        for (int c = 0; c < N; ++c) sum += t[c];
        out[r] = static_cast<float>(sum);
    }
}

void rowtotals(const float* t, float* out, int64_t rows, int64_t n) {
    switch (n) {
    case 1: rowtotalsof<1>(t, out, rows); return;
    case 2: rowtotalsof<2>(t, out, rows); return;
    case 3: rowtotalsof<3>(t, out, rows); return;
    case 4: rowtotalsof<4>(t, out, rows); return;
    case 5: rowtotalsof<5>(t, out, rows); return;
    case 6: rowtotalsof<6>(t, out, rows); return;
    case 7: rowtotalsof<7>(t, out, rows); return;
    default:
        for (int64_t r = 0; r < rows; ++r, t += n) out[r] = static_cast<float>(addrow(-0.0, t, n));
    }
}

// Sepset cells whose cells are all +0: each sum is +0 (-0.0 plus +0), with no cell read.
void zerosums(float* sepset, int64_t first, int64_t end) {
    std::memset(sepset + first, 0, static_cast<size_t>(end - first) * sizeof(float));
}

// The row totals in chunks of whole rows shared among the table threads; rows known to be
// +0 are not read.
void sumrowsums(const float* table, float* sepset, const sepsetruns& runs, double* total,
                const zeroblocks* zeros) {
    const int64_t n = runs.sizes[1];
    const int64_t rows = runs.sizes[0];
    const int64_t per = chunkcells() / n > 0 ? chunkcells() / n : 1;
    RunTableChunks_bn((rows + per - 1) / per, [&](int64_t chunk) {
        const int64_t first = chunk * per;
        const int64_t count = first + per <= rows ? per : rows - first;
        if (zeros && zeros->known(first * n, (first + count) * n))
            zerosums(sepset, first, first + count);
        else
            rowtotals(table + first * n, sepset + first, count, n);
    });
    if (total) *total = celltotal_ar(sepset, runs.sepsetcells);
}

// The first and one past the last sepset cell of a box that cuts shared runs only.
void sepsetspan(const runlayout& layout, const runbox& box, int64_t* first, int64_t* end) {
    *first = *end = 0;
    for (int32_t i = 0; i < layout.numruns; ++i) {
        *first += box.lo[i] * layout.sepstride[i];
        *end += (box.hi[i] - 1) * layout.sepstride[i];
    }
    ++*end;
}

double* sumcells = nullptr;  // the accumulators, one per sepset cell, kept for the next sum

bool ensuresums(int64_t count) {
    const size_t bytes = static_cast<size_t>(count > 0 ? count : 1) * sizeof(double);
    if (sumcells && blocksize_ut(sumcells) >= bytes) return true;
    freemem_ut(sumcells);
    sumcells = static_cast<double*>(trynewmem_ut(bytes));
    return sumcells != nullptr;
}

// The table is walked here, in chunks: it is large and there are threads to share it.
// With one thread the walks by runs of the multi-dimensional arrays serve (they are faster
// on short rows), but for sums below.
bool chunked(int64_t cells) {
    return cells >= largecells && TableThreads_bn() > 1;
}

// A sum by runs first lays out the offsets of every configuration of the runs before the
// last; from this many on (8 MB, beyond the caches and a memory cost of their own) it
// costs more than the chunks' walk in memory order, even on one thread.
constexpr int64_t MANY_RUN_OFFSETS = int64_t{1} << 20;

bool manyoffsets(const sepsetruns& runs) {
    int64_t offsets = 1, othercells = 1;
    for (int32_t i = 0; i + 1 < runs.numruns; ++i)
        (runs.shared[i] ? offsets : othercells) *= runs.sizes[i];
    return offsets + othercells >= MANY_RUN_OFFSETS;
}

// A cache line holds this many cells.
constexpr int64_t LINE_CELLS = 16;

// The chunks of a sum would read their cells in pieces shorter than a cache line, between
// which lie other chunks' pieces: a shared run cut after a run taken whole, with only short
// rows after it (a sepset of a few dozen cells over millions). Every chunk then reads about
// every line of its part of the table, and one walk by runs reads far less.
bool scatteredchunks(const sepsetruns& runs) {
    const runlayout layout = layoutof(runs);
    const chunking plan = chunkingof(layout, true);
    if (plan.cut < 0) return false;
    const runbox box = boxof(layout, plan, true, 0);
    int64_t piece = 1;
    int32_t i = layout.numruns - 1;
    for (; i >= 0 && box.hi[i] - box.lo[i] == layout.size[i]; --i) piece *= layout.size[i];
    if (i < 0) return false;
    piece *= box.hi[i] - box.lo[i];
    for (int32_t before = i - 1; before >= 0; --before)
        if (box.hi[before] - box.lo[before] > 1) return piece < LINE_CELLS;
    return false;
}

bool chunkedsum(const sepsetruns& runs) {
    if (runs.cells < largecells) return false;
    if (chunked(runs.cells)) return !scatteredchunks(runs) || manyoffsets(runs);
    return manyoffsets(runs);
}

// Large tables laid out for row sums take them, whatever the number of threads (the rows'
// totals are the walks' own); smaller ones the walks by runs, tuned for short rows.
bool largerowsums(const sepsetruns& runs) {
    return runs.cells >= largecells && rowsums(runs);
}

// Every run holds a cell (a node without states makes an empty table: nothing to walk).
bool hascells(const sepsetruns& runs) {
    for (int32_t i = 0; i < runs.numruns; ++i)
        if (runs.sizes[i] <= 0) return false;
    return true;
}

}  // namespace

namespace {
// A large table is walked in chunks, on one thread too when its cells are to be scanned:
// each cell meets the same operand either way.
template <cellop Op>
bool applybyruns(float* table, const float* sepset, const sepsetruns& runs, double reach, zeroblocks* zeros) {
    const bool scan = reach > 0 && runs.cells >= largecells;
    if (!chunked(runs.cells) && !scan) {
        // Unnoted, a product keeps the zeros known; setting leaves none known.
        if (zeros && Op == cellop::SET) zeros->forget();
        if constexpr (Op == cellop::MULTIPLY)
            multruns_ar(table, sepset, runs.numruns, runs.sizes, runs.shared);
        else
            setruns_ar(table, sepset, runs.numruns, runs.sizes, runs.shared);
        return false;
    }
    return hascells(runs) && applychunks<Op>(table, sepset, runs, scan ? reach : 0, zeros);
}
}  // namespace

bool MultiplyByRuns_bn(float* table, const float* sepset, const sepsetruns& runs, double reach, zeroblocks* zeros) {
    return applybyruns<cellop::MULTIPLY>(table, sepset, runs, reach, zeros);
}

bool SetByRuns_bn(float* table, const float* sepset, const sepsetruns& runs, double reach, zeroblocks* zeros) {
    return applybyruns<cellop::SET>(table, sepset, runs, reach, zeros);
}

namespace {
// The offsets a chunk's sum by runs may lay out, per table thread: a chunk that would lay
// out more walks its box a row at a time into accumulators.
constexpr int64_t CHUNK_OFFSETS = int64_t{1} << 13;
int64_t* chunkoffsets = nullptr;  // thread i's from i * CHUNK_OFFSETS on
int chunkoffsetthreads = 0;

// The chunk's sums by the walk by runs over its box, which writes its sepset cells, from
// `out` on, whole: false when that walk would lay out too many offsets.
bool sumblock(const float* table, float* out, const runlayout& layout, const runbox& box) {
    const int thread = TableThreadIndex_bn();
    if (thread >= chunkoffsetthreads) return false;
    int64_t sizes[MAX_SEPSET_RUNS];
    int64_t cell = 0;
    for (int32_t i = 0; i < layout.numruns; ++i) {
        sizes[i] = box.hi[i] - box.lo[i];
        cell += box.lo[i] * layout.stride[i];
    }
    if (runoffsetcount_ar(layout.numruns, sizes, layout.shared) > CHUNK_OFFSETS) return false;
    sumrunsbox_ar(table + cell, out, layout.numruns, sizes, layout.stride, layout.shared,
                  chunkoffsets + thread * CHUNK_OFFSETS);
    return true;
}

// The sums of a box that cuts shared runs only, which holds all the cells of its sepset
// cells, with `sums` as accumulators; a box known to be +0 is not read.
void sumchunkbox(const float* table, float* sepset, const runlayout& layout, const runbox& box, double* sums,
                 const zeroblocks* zeros) {
    int64_t first = 0, end = 0;
    sepsetspan(layout, box, &first, &end);
    if (knownbox(zeros, layout, box)) return zerosums(sepset, first, end);
    if (sumblock(table, sepset + first, layout, box)) return;
    for (int64_t s = first; s < end; ++s) sums[s] = -0.0;
    sumbox(table, sums, layout, box);
    for (int64_t s = first; s < end; ++s) sepset[s] = static_cast<float>(sums[s]);
}

// The sums in chunks (one below LargeTableCells_bn()), with `sums` as accumulators; a chunk
// known to be +0 is not read.
void sumchunks(const float* table, float* sepset, const runlayout& layout, double* sums, double* total,
               const zeroblocks* zeros) {
    const chunking plan = chunkingof(layout, true);
    RunTableChunks_bn(plan.numchunks, [&](int64_t chunk) {
        sumchunkbox(table, sepset, layout, boxof(layout, plan, true, chunk), sums, zeros);
    });
    if (total) *total = celltotal_ar(sepset, layout.sepsetcells);
}
}  // namespace

void SumWorkNeeds_bn(const sepsetruns& runs, int64_t* sums, int64_t* offsets) {
    *sums = *offsets = 0;
    if (!hascells(runs) || largerowsums(runs)) return;
    if (chunkedsum(runs))
        *sums = runs.sepsetcells;
    else
        *offsets = runoffsetcount_ar(runs.numruns, runs.sizes, runs.shared);
}

bool SumByRuns_bn(const float* table, float* sepset, const sepsetruns& runs, double* total, const sumwork* work,
                  const zeroblocks* zeros) {
    if (largerowsums(runs)) {
        if (total) *total = -1;
        if (hascells(runs)) sumrowsums(table, sepset, runs, total, zeros);
        return true;
    }
    if (!chunkedsum(runs))
        return sumruns_ar(table, sepset, runs.numruns, runs.sizes, runs.shared, total, work ? work->offsets : nullptr);
    if (total) *total = -1;
    if (!hascells(runs)) return true;
    const runlayout layout = layoutof(runs);
    if (!work && !ensuresums(layout.sepsetcells)) return false;
    sumchunks(table, sepset, layout, work ? work->sums : sumcells, total, zeros);
    return true;
}

int64_t LargeTableCells_bn() {
    return largecells;
}

void SetLargeTableCells_bn(int64_t cells) {
    largecells = cells > 0 ? cells : LARGE_TABLE_CELLS;
}

// ---- Sums onto every node ----

namespace {
// Per chunk: the sums onto the nodes it walks, then its cells' total.
double* marginalparts = nullptr;

bool ensureparts(int64_t count) {
    const size_t bytes = static_cast<size_t>(count > 0 ? count : 1) * sizeof(double);
    if (marginalparts && blocksize_ut(marginalparts) >= bytes) return true;
    freemem_ut(marginalparts);
    marginalparts = static_cast<double*>(trynewmem_ut(bytes));
    return marginalparts != nullptr;
}

// More nodes than this, or a table over them, TableMarginals_bn does not take.
constexpr int32_t MAX_MARGINAL_NODES = 64;
}  // namespace

bool ChunkedTableMarginals_bn(const float* table, const bndlist& nodes, double* sums) {
    const int32_t k = nodes.count;
    if (k > MAX_MARGINAL_NODES) return false;
    int64_t cells = 1;
    for (int32_t j = 0; j < k; ++j) {
        if (nodes.items[j]->var.numstates <= 0) return false;
        cells *= nodes.items[j]->var.numstates;
    }
    // Whatever the number of threads, so that the beliefs' bits never depend on it.
    if (cells < largecells) return false;
    // The leading nodes are fixed, one configuration a chunk, until a chunk's block is
    // small enough to stay in cache.
    int32_t lead = 0, leadstates = 0;
    int64_t block = cells, numchunks = 1;
    while (lead < k - 1 && block > chunkcells()) {
        const int32_t n = nodes.items[lead++]->var.numstates;
        leadstates += n;
        block /= n;
        numchunks *= n;
    }
    if (numchunks == 1) return false;
    int32_t reststates = 0;
    for (int32_t j = lead; j < k; ++j)
        reststates += nodes.items[j]->var.numstates;
    const int64_t stride = reststates + 1;
    if (!ensureparts(numchunks * stride)) return false;
    double* parts = marginalparts;
    bndlist rest;
    rest.items = nodes.items + lead;
    rest.count = rest.capacity = k - lead;
    const int32_t firststates = rest.items[0]->var.numstates;
    RunTableChunks_bn(numchunks, [&](int64_t chunk) {
        double* part = parts + chunk * stride;
        TableMarginals_bn(table + chunk * block, rest, part);
        double total = 0;
        for (int32_t s = 0; s < firststates; ++s)
            total += part[s];
        part[reststates] = total;
    });
    // The join, in chunk order: the chunk's sums onto the nodes it walked, and its total
    // onto the state each leading node has in it.
    for (int32_t i = 0; i < leadstates + reststates; ++i)
        sums[i] = 0;
    for (int64_t chunk = 0; chunk < numchunks; ++chunk) {
        const double* part = parts + chunk * stride;
        for (int32_t i = 0; i < reststates; ++i)
            sums[leadstates + i] += part[i];
        int64_t config = chunk;
        int32_t offset = leadstates;
        for (int32_t j = lead - 1; j >= 0; --j) {
            const int32_t n = nodes.items[j]->var.numstates;
            offset -= n;
            sums[offset + config % n] += part[reststates];
            config /= n;
        }
    }
    return true;
}

namespace {
// A chunk's cells in eight interleaved parts, joined in a fixed order.
double chunktotal(const float* t, int64_t n) {
    vdouble a = {0, 0}, b = {0, 0}, c = {0, 0}, d = {0, 0};
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        a += vdouble{t[i], t[i + 1]};
        b += vdouble{t[i + 2], t[i + 3]};
        c += vdouble{t[i + 4], t[i + 5]};
        d += vdouble{t[i + 6], t[i + 7]};
    }
    a += b;
    c += d;
    a += c;
    double sum = a[0] + a[1];
    for (; i < n; ++i) sum += t[i];
    return sum;
}
}  // namespace

bool ChunkedTableTotal_bn(const float* table, int64_t cells, double* total) {
    if (cells < largecells) return false;
    const int64_t per = chunkcells();
    const int64_t numchunks = (cells + per - 1) / per;
    if (!ensureparts(numchunks)) return false;
    double* parts = marginalparts;
    RunTableChunks_bn(numchunks, [&](int64_t chunk) {
        const int64_t first = chunk * per;
        parts[chunk] = chunktotal(table + first, first + per < cells ? per : cells - first);
    });
    long double sum = 0;
    for (int64_t chunk = 0; chunk < numchunks; ++chunk) sum += parts[chunk];
    *total = static_cast<double>(sum);
    return true;
}

namespace {
// The most chunks a ratio keeps results for, on the stack: a sepset of more than 64 chunks'
// cells is cut into larger chunks.
constexpr int64_t MAX_RATIO_CHUNKS = 64;
}  // namespace

bool ChunkedRatioCells_bn(float* old, const float* fresh, int64_t count, float marker, float lo, float hi,
                          double* total, bool* within) {
    if (TableThreads_bn() <= 1 || count < 2 * chunkcells()) return false;
    const int64_t fewest = (count + MAX_RATIO_CHUNKS - 1) / MAX_RATIO_CHUNKS;
    const int64_t per = chunkcells() > fewest ? chunkcells() : fewest;
    const int64_t numchunks = (count + per - 1) / per;
    bool inside[MAX_RATIO_CHUNKS];
    double totals[MAX_RATIO_CHUNKS];
    RunTableChunks_bn(numchunks, [&](int64_t chunk) {
        const int64_t first = chunk * per;
        const int64_t n = first + per < count ? per : count - first;
        inside[chunk] = ratiocells_ar(old + first, fresh + first, n, marker, lo, hi, total ? &totals[chunk] : nullptr);
    });
    bool all = true;
    double sum = 0;
    for (int64_t chunk = 0; chunk < numchunks; ++chunk) {
        all = all && inside[chunk];
        if (total) sum = sum < 0 || totals[chunk] < 0 ? -1 : sum + totals[chunk];
    }
    *within = all;
    if (total) *total = sum;
    return true;
}

bool PrepareRunKernelWork_bn(int threads) {
    if (threads <= chunkoffsetthreads) return true;
    freemem_ut(chunkoffsets);
    chunkoffsetthreads = 0;
    chunkoffsets = static_cast<int64_t*>(trynewmem_ut(static_cast<size_t>(threads * CHUNK_OFFSETS) * sizeof(int64_t)));
    if (!chunkoffsets) return false;
    chunkoffsetthreads = threads;
    return true;
}

void FreeRunKernelWork_bn() {
    freemem_ut(chunkoffsets);
    chunkoffsets = nullptr;
    chunkoffsetthreads = 0;
    freemem_ut(sumcells);
    sumcells = nullptr;
    freemem_ut(marginalparts);
    marginalparts = nullptr;
}

// ---- Spreading a table over a clique's ----

namespace {
// More nodes than this in either list: the general copy.
constexpr int32_t MAX_SPREAD_NODES = 64;

// The runs of `nodes` (the clique table's) with, as sepset strides, the strides in the
// table over `tablenodes`, adjacent nodes merged where both tables step alike; `*base`
// gets the offset of the observed states of the nodes `nodes` lacks. False when the
// layout can't be walked so.
bool spreadlayout(const bndlist& tablenodes, const bndlist& nodes, runlayout& layout, int64_t* base) {
    if (tablenodes.count > MAX_SPREAD_NODES || nodes.count > MAX_SPREAD_NODES) return false;
    int64_t fromstride[MAX_SPREAD_NODES];
    int64_t stride = 1;
    for (int32_t i = tablenodes.count - 1; i >= 0; --i) {
        fromstride[i] = stride;
        if (tablenodes.items[i]->var.numstates <= 0) return false;
        stride *= tablenodes.items[i]->var.numstates;
    }
    int64_t size[MAX_SPREAD_NODES], step[MAX_SPREAD_NODES];
    bool found[MAX_SPREAD_NODES] = {};
    for (int32_t j = 0; j < nodes.count; ++j) {
        size[j] = nodes.items[j]->var.numstates;
        if (size[j] <= 0) return false;
        step[j] = 0;
        for (int32_t i = 0; i < tablenodes.count; ++i) {
            if (tablenodes.items[i] != nodes.items[j]) continue;
            if (found[i]) return false;
            found[i] = true;
            step[j] = fromstride[i];
        }
    }
    *base = 0;
    for (int32_t i = 0; i < tablenodes.count; ++i) {
        if (found[i]) continue;
        const bnode* node = tablenodes.items[i];
        if (!(0 <= node->state39 && node->state39 < node->var.numstates)) return false;
        *base += node->state39 * fromstride[i];
    }
    // Runs from the last node: a node joins the run after it when it steps the other table
    // by that run's whole extent.
    int32_t numruns = 0;
    int64_t runsize[MAX_SEPSET_RUNS], runstep[MAX_SEPSET_RUNS];
    for (int32_t j = nodes.count - 1; j >= 0; --j) {
        if (numruns > 0 && step[j] == runstep[numruns - 1] * runsize[numruns - 1]) {
            runsize[numruns - 1] *= size[j];
            continue;
        }
        if (numruns == MAX_SEPSET_RUNS) return false;
        runsize[numruns] = size[j];
        runstep[numruns++] = step[j];
    }
    layout.numruns = numruns;
    layout.cells = layout.sepsetcells = 1;
    for (int32_t i = 0; i < numruns; ++i) {
        const int32_t r = numruns - 1 - i;  // outermost first
        layout.size[r] = runsize[i];
        layout.sepstride[r] = runstep[i];
        layout.shared[r] = runstep[i] != 0;
    }
    for (int32_t i = numruns - 1; i >= 0; --i) {
        layout.stride[i] = layout.cells;
        layout.cells *= layout.size[i];
    }
    return true;
}
}  // namespace

namespace {
// The runs of a spread walk with both tables' strides, the walk's clique table as the
// table and the spread table as the sepset.
runlayout layoutofwalk(const spreadwalk& walk) {
    runlayout layout;
    layout.numruns = walk.numruns;
    layout.cells = layout.sepsetcells = 1;
    for (int32_t i = walk.numruns - 1; i >= 0; --i) {
        layout.size[i] = walk.sizes[i];
        layout.sepstride[i] = walk.fromstrides[i];
        layout.shared[i] = walk.fromstrides[i] != 0;
        layout.stride[i] = layout.cells;
        layout.cells *= walk.sizes[i];
    }
    return layout;
}

// A cell times its factor, as multouter_ar makes it.
inline float multiplied(float t, float x) {
    return x == 0 ? 0.0f : (x == 1 || t == 0) ? t : t * x;
}

// The box of the clique table set from, or multiplied by, the spread table from `source`.
template <bool Multiply>
void spreadbox(const float* source, float* table, const runlayout& layout, const runbox& box) {
    const int64_t rowstep = layout.numruns > 0 ? layout.sepstride[layout.numruns - 1] : 1;
    walkbox(layout, box, [&](int64_t cell, int64_t fromcell, int64_t count) {
        float* t = table + cell;
        const float* f = source + fromcell;
        if constexpr (!Multiply) {
            if (rowstep == 1)
                std::memcpy(t, f, static_cast<size_t>(count) * sizeof(float));
            else
                for (int64_t c = 0; c < count; ++c) t[c] = f[c * rowstep];
        } else if (rowstep == 1) {
            for (int64_t c = 0; c < count; ++c) t[c] = multiplied(t[c], f[c]);
        } else if (rowstep == 0) {
            const float x = f[0];
            if (x != 1)
                for (int64_t c = 0; c < count; ++c) t[c] = multiplied(t[c], x);
        } else {
            for (int64_t c = 0; c < count; ++c) t[c] = multiplied(t[c], f[c * rowstep]);
        }
    });
}

template <bool Multiply>
void spreadchunks(const float* source, float* table, const runlayout& layout, bool chunks) {
    const chunking plan = chunks ? chunkingof(layout, false) : chunking{};
    RunTableChunks_bn(plan.numchunks, [&](int64_t chunk) {
        spreadbox<Multiply>(source, table, layout, boxof(layout, plan, false, chunk));
    });
}
}  // namespace

spreadwalk MakeSpreadWalk_bn(const bndlist& tablenodes, const bndlist& nodes) {
    spreadwalk walk;
    runlayout layout;
    int64_t base = 0;
    if (!spreadlayout(tablenodes, nodes, layout, &base)) return walk;
    walk.valid = true;
    walk.numruns = layout.numruns;
    walk.cells = layout.cells;
    walk.base = base;
    for (int32_t i = 0; i < layout.numruns; ++i) {
        walk.sizes[i] = layout.size[i];
        walk.fromstrides[i] = layout.sepstride[i];
    }
    return walk;
}

void SpreadWalk_bn(const float* from, float* table, const spreadwalk& walk, bool multiply) {
    const runlayout layout = layoutofwalk(walk);
    const bool chunks = chunked(layout.cells);
    if (multiply)
        spreadchunks<true>(from + walk.base, table, layout, chunks);
    else
        spreadchunks<false>(from + walk.base, table, layout, chunks);
}

bool SpreadTable_bn(const float* from, const bndlist& tablenodes, float* table, const bndlist& nodes) {
    const spreadwalk walk = MakeSpreadWalk_bn(tablenodes, nodes);
    if (!walk.valid || !chunked(walk.cells)) return false;
    SpreadWalk_bn(from, table, walk, false);
    return true;
}

// ---- A product and a sum in one pass ----

namespace {
// The runs of a clique table that both its sepsets' runs are made of (each run of either is
// some of them in a row), with the strides of both sepsets, as two views of the same runs:
// `in` the sepset multiplied in, `out` the sepset summed onto. `outrun` tells, per run, the
// run of `outruns` it lies in. False when the two can't be laid over each other so.
struct foldlayout {
    runlayout in, out;
    int32_t outrun[MAX_SEPSET_RUNS];
};

bool foldlayoutof(const sepsetruns& inruns, const sepsetruns& outruns, foldlayout& fold) {
    if (inruns.cells != outruns.cells || !hascells(inruns) || !hascells(outruns)) return false;
    // From the innermost run out: each common run is the smaller of what is left of the two
    // runs at hand, which then divides the larger (both are products of the same nodes).
    int64_t sizes[MAX_SEPSET_RUNS];
    bool inshared[MAX_SEPSET_RUNS], outshared[MAX_SEPSET_RUNS];
    int32_t outof[MAX_SEPSET_RUNS];
    int32_t count = 0;
    int32_t a = inruns.numruns - 1, b = outruns.numruns - 1;
    int64_t lefta = a >= 0 ? inruns.sizes[a] : 1, leftb = b >= 0 ? outruns.sizes[b] : 1;
    while (a >= 0 && b >= 0) {
        const int64_t size = lefta < leftb ? lefta : leftb;
        if (count == MAX_SEPSET_RUNS || lefta % size != 0 || leftb % size != 0) return false;
        sizes[count] = size;
        inshared[count] = inruns.shared[a];
        outshared[count] = outruns.shared[b];
        outof[count++] = b;
        lefta /= size;
        leftb /= size;
        if (lefta == 1 && --a >= 0) lefta = inruns.sizes[a];
        if (leftb == 1 && --b >= 0) leftb = outruns.sizes[b];
    }
    // Runs of one cell may be left over on one side: they walk nothing.
    for (; a >= 0; --a)
        if (inruns.sizes[a] != 1) return false;
    for (; b >= 0; --b)
        if (outruns.sizes[b] != 1) return false;
    fold.in.numruns = fold.out.numruns = count;
    fold.in.cells = fold.out.cells = inruns.cells;
    int64_t stride = 1, instride = 1, outstride = 1;
    for (int32_t k = 0; k < count; ++k) {  // innermost first
        const int32_t r = count - 1 - k;
        for (runlayout* view : {&fold.in, &fold.out}) {
            view->size[r] = sizes[k];
            view->stride[r] = stride;
        }
        fold.in.shared[r] = inshared[k];
        fold.in.sepstride[r] = inshared[k] ? instride : 0;
        fold.out.shared[r] = outshared[k];
        fold.out.sepstride[r] = outshared[k] ? outstride : 0;
        fold.outrun[r] = outof[k];
        stride *= sizes[k];
        if (inshared[k]) instride *= sizes[k];
        if (outshared[k]) outstride *= sizes[k];
    }
    fold.in.sepsetcells = instride;
    fold.out.sepsetcells = outstride;
    return true;
}

// A box of the common runs as a box of `outruns`' own: the common runs within one of its
// runs are fixed, then one cut to a range, then whole (as a box that cuts shared runs only
// makes them), which is a range of that run's indices.
runbox outboxof(const foldlayout& fold, const runlayout& outlayout, const runbox& box) {
    runbox out;
    for (int32_t o = 0; o < outlayout.numruns; ++o) out.lo[o] = out.hi[o] = 0;
    int64_t weight = 1;
    for (int32_t r = fold.out.numruns - 1; r >= 0; --r) {
        const int32_t o = fold.outrun[r];
        if (r + 1 < fold.out.numruns && fold.outrun[r + 1] != o) weight = 1;
        out.lo[o] += box.lo[r] * weight;
        out.hi[o] += (box.hi[r] - 1) * weight;
        weight *= fold.out.size[r];
    }
    for (int32_t o = 0; o < outlayout.numruns; ++o) ++out.hi[o];
    return out;
}

// The box's cells set to, or multiplied by, their sepset cells over the runs of `layout`,
// as setruns_ar and multrunsby_ar make them (given the kind of all the sepset's factors).
// The box is cut as chunkingof cuts a table (runs before `cut` fixed or whole, run `cut` a
// range, the rest whole): it is walked as blocks in memory order, one for each index of
// the whole runs before the cut, each taken by the walks by runs as a table of its own.
// `cells` holds the table's cells from cell `origin` on.
void applybox(float* cells, int64_t origin, const float* sepset, const runlayout& layout, const runbox& box,
              int32_t cut, bool set, int factors) {
    const int32_t first = cut > 0 ? cut : 0;
    // The block's runs, adjacent runs alike as to the sepset merged.
    int64_t sizes[MAX_SEPSET_RUNS];
    bool shared[MAX_SEPSET_RUNS];
    int32_t numruns = 0;
    for (int32_t i = first; i < layout.numruns; ++i) {
        const int64_t size = box.hi[i] - box.lo[i];
        if (numruns > 0 && shared[numruns - 1] == layout.shared[i]) {
            sizes[numruns - 1] *= size;
            continue;
        }
        sizes[numruns] = size;
        shared[numruns++] = layout.shared[i];
    }
    boxcursor at(layout, box);
    do {
        if (set)
            setruns_ar(cells + (at.cell - origin), sepset + at.sepsetcell, numruns, sizes, shared);
        else
            multrunsby_ar(cells + (at.cell - origin), sepset + at.sepsetcell, numruns, sizes, shared, factors);
    } while (at.step(layout, box, first - 1));
}
}  // namespace

bool MultiplyAndSumByRuns_bn(float* table, const float* factors, const sepsetruns& inruns, bool set, float* sums,
                             const sepsetruns& outruns, double reach, zeroblocks* zeros, bool* reaches) {
    *reaches = false;
    if (!chunked(inruns.cells) || inruns.numruns < 1 || outruns.numruns < 1) return false;
    foldlayout fold;
    if (!foldlayoutof(inruns, outruns, fold)) return false;
    const runlayout outlayout = layoutof(outruns);
    if (!ensuresums(outlayout.sepsetcells)) return false;
    double* accumulators = sumcells;
    const chunking plan = chunkingof(fold.out, true);
    // Chunks that fix every run before the cut are blocks in memory order, in the order of
    // their numbers, as a scan of the cells takes them.
    bool blocks = true;
    for (int32_t i = 0; i < plan.cut; ++i) blocks = blocks && (fold.out.shared[i] || fold.out.size[i] == 1);
    const int kind = set ? 0 : sepsetfactors(factors, inruns.sepsetcells);
    // Chunks in short stretches note nothing: a product keeps what is known, and setting the
    // table leaves nothing known.
    zeroblocks* noted = zeros && stretched(fold.out, boxof(fold.out, plan, true, 0)) ? zeros : nullptr;
    if (zeros && !noted && set) zeros->forget();
    if (noted) noted->startpass();
    reachscan scan;
    scan.reach = blocks ? reach : 0;
    RunTableChunks_bn(plan.numchunks, [&](int64_t chunk) {
        const runbox box = boxof(fold.out, plan, true, chunk);
        const runbox outbox = outboxof(fold, outlayout, box);
        if (!set && knownbox(zeros, fold.out, box)) {
            // All +0, and left so by a product: so are their sums.
            int64_t first = 0, end = 0;
            sepsetspan(outlayout, outbox, &first, &end);
            zerosums(sums, first, end);
            return;
        }
        applybox(table, 0, factors, fold.in, box, plan.cut, set, kind);
        // The box is still in this processor's cache when its sums, the scan and the notes
        // read it.
        sumchunkbox(table, sums, outlayout, outbox, accumulators, nullptr);
        if (scan.reach > 0) {
            const int64_t first = blockof(fold.out, box).cell;
            scan.chunk(chunk, table + first, lastcellof(fold.out, box) + 1 - first);
        }
        if (noted) notebox(noted, table, fold.out, box);
    });
    if (noted) noted->endpass();
    *reaches = scan.reach > 0 && scan.reaches();
    return true;
}

bool SetProductByRuns_bn(float* table, const float* first, const sepsetruns& firstruns, const float* second,
                         const sepsetruns& secondruns, double reach, zeroblocks* zeros, bool* reaches) {
    *reaches = false;
    if (firstruns.cells < largecells || firstruns.numruns < 1 || secondruns.numruns < 1) return false;
    foldlayout both;
    if (!foldlayoutof(firstruns, secondruns, both)) return false;
    // Cut anywhere, the chunks are blocks in memory order, in the order of their numbers.
    const chunking plan = chunkingof(both.in, false);
    reachscan scan;
    scan.reach = reach;
    if (zeros) zeros->startpass();
    RunTableChunks_bn(plan.numchunks, [&](int64_t chunk) {
        const runbox box = boxof(both.in, plan, false, chunk);
        const runblock a = blockof(both.in, box), b = blockof(both.out, box);
        const int64_t cells = cellsof(a);
        const float* firstfactors = first + a.sepsetcell;
        const float* secondfactors = second + b.sepsetcell;
        const int64_t numfirst = sepsetcellsof(a), numsecond = sepsetcellsof(b);
        // A factor of 0 of either sign, set or multiplied, makes +0.
        if (allzerofloats_ut(firstfactors, numfirst) || allzerofloats_ut(secondfactors, numsecond))
            return clearfloatspastcache_ut(table + a.cell, cells);
        applybox(table, 0, first, both.in, box, plan.cut, true, 0);
        applybox(table, 0, second, both.out, box, plan.cut, false, runfactors_ar(secondfactors, numsecond));
        // The block is still in this processor's cache.
        if (reach > 0) scan.chunk(chunk, table + a.cell, cells);
        if (zeros) zeros->note(table + a.cell, a.cell, a.cell + cells);
    });
    if (zeros) zeros->endpass();
    *reaches = reach > 0 && scan.reaches();
    return true;
}

namespace {
// The cells [first, first + count) as a box of the runs, cut as chunkingof cuts a table
// (runs before `*cut` fixed, run `*cut` a range, the rest whole); false when they are not one.
bool rangebox(const runlayout& layout, int64_t first, int64_t count, runbox* box, int32_t* cut) {
    int64_t digit[MAX_SEPSET_RUNS];
    int64_t rest = first;
    for (int32_t r = layout.numruns - 1; r >= 0; --r) {
        digit[r] = rest % layout.size[r];
        rest /= layout.size[r];
    }
    // The innermost run whose range, with the runs after it whole, holds the cells.
    bool inneratstart = true;  // the runs after r are at their first index
    for (int32_t r = layout.numruns - 1; r >= 0; --r) {
        const int64_t indices = count / layout.stride[r];
        if (inneratstart && count % layout.stride[r] == 0 && indices >= 1 && digit[r] + indices <= layout.size[r]) {
            for (int32_t i = 0; i < layout.numruns; ++i) {
                box->lo[i] = i < r ? digit[i] : i == r ? digit[r] : 0;
                box->hi[i] = i < r ? digit[i] + 1 : i == r ? digit[r] + indices : layout.size[i];
            }
            *cut = r;
            return true;
        }
        inneratstart = inneratstart && digit[r] == 0;
    }
    return false;
}

// A fold's tiles multiplied by messages' factors before they are written out: a tile whose
// factors of one message are all 0 is +0 whatever its CPTs make, and is left unmade once an
// earlier tile surely reached the rescaling's total in each product before the last (their
// scans then need it no more). Besides the scan of the products written, those scans tell
// whether the rescalings between the products would have left the table.
class timesfactors final : public foldhook {
  public:
    timesfactors(const runfactors* given, int count, double reach, zeroblocks* zeros)
        : count(count), zeros(zeros) {
        for (int k = 0; k < count; ++k) {
            factors[k] = given[k].cells;
            layouts[k] = layoutof(*given[k].runs);
            before[k].reach = SMALL_POT_TOTAL;
        }
        scan.reach = reach;
    }

    bool leaveszero(int64_t tile, int64_t first, int64_t cells) override {
        for (int k = 0; k < count; ++k)
            if (tile <= before[k].firstreached.load(std::memory_order_relaxed)) return false;
        for (int k = 0; k < count; ++k) {
            runbox box;
            int32_t cut = 0;
            if (rangebox(layouts[k], first, cells, &box, &cut) && allzerofloats_ut(factorsof(k, box), factorcount(k, box, cut)))
                return true;
        }
        return false;
    }

    void made(int64_t tile, int64_t first, int64_t cells, float* tilecells) override {
        for (int k = 0; k < count; ++k) {
            before[k].chunk(tile, tilecells, cells);
            runbox box;
            int32_t cut = 0;
            if (!rangebox(layouts[k], first, cells, &box, &cut)) {
                failed.store(true, std::memory_order_relaxed);
                return;
            }
            const float* tilefactors = factorsof(k, box);
            const int64_t numfactors = factorcount(k, box, cut);
            if (allzerofloats_ut(tilefactors, numfactors)) {
                // +0 now, the cells stay so in the products after.
                std::memset(tilecells, 0, static_cast<size_t>(cells) * sizeof(float));
                break;
            }
            applybox(tilecells, first, factors[k], layouts[k], box, cut, false, runfactors_ar(tilefactors, numfactors));
        }
        if (scan.reach > 0) scan.chunk(tile, tilecells, cells);
        if (zeros) zeros->note(tilecells, first, first + cells);
    }

    // Every product before the last surely reaches SMALL_POT_TOTAL.
    bool productsreach() const {
        for (int k = 0; k < count; ++k)
            if (!before[k].reaches()) return false;
        return true;
    }

    reachscan scan;
    std::atomic<bool> failed{false};

  private:
    // The factors of a box cut so: a range, as the shared runs from the cut on are the
    // sepset's last.
    const float* factorsof(int k, const runbox& box) const {
        int64_t cell = 0;
        for (int32_t i = 0; i < layouts[k].numruns; ++i) cell += box.lo[i] * layouts[k].sepstride[i];
        return factors[k] + cell;
    }
    int64_t factorcount(int k, const runbox& box, int32_t cut) const {
        int64_t cells = 1;
        for (int32_t i = cut; i < layouts[k].numruns; ++i)
            if (layouts[k].shared[i]) cells *= box.hi[i] - box.lo[i];
        return cells;
    }

    const int count;
    const float* factors[MAX_FOLD_MESSAGES] = {};
    runlayout layouts[MAX_FOLD_MESSAGES];
    reachscan before[MAX_FOLD_MESSAGES];  // the fold's product, then after each message's but the last
    zeroblocks* zeros;
};
}  // namespace

bool FoldTimesByRuns_bn(foldtable& fold, const runfactors* factors, int count, double reach, zeroblocks* zeros,
                        bool* reaches, bool* productsreach) {
    *reaches = *productsreach = false;
    if (count < 1 || count > MAX_FOLD_MESSAGES) return false;
    for (int k = 0; k < count; ++k)
        if (factors[k].runs->cells != fold.cells || !hascells(*factors[k].runs)) return false;
    timesfactors hook(factors, count, reach, zeros);
    fold.small = false;
    if (zeros) zeros->startpass();
    RunTableChunks_bn(FoldPieces_bn(fold), [&](int64_t piece) { FoldPiece_bn(fold, piece, &hook); });
    if (zeros) zeros->endpass();
    if (hook.failed.load(std::memory_order_relaxed) || fold.small) {
        // The cells are not the product: none is known to be +0.
        if (zeros) zeros->forget();
        return false;
    }
    *reaches = reach > 0 && hook.scan.reaches();
    *productsreach = hook.productsreach();
    return true;
}

bool PlainCellsReach_bn(const float* cells, int64_t count, double reach) {
    const int64_t per = chunkcells();
    std::atomic<bool> odd{false};
    std::atomic<double> total{0};
    RunTableChunks_bn((count + per - 1) / per, [&](int64_t chunk) {
        const int64_t firstcell = chunk * per;
        const double sum = celltotal_ar(cells + firstcell, firstcell + per < count ? per : count - firstcell);
        if (sum < 0)
            odd.store(true, std::memory_order_relaxed);
        else
            total.fetch_add(sum, std::memory_order_relaxed);
    });
    return !odd.load(std::memory_order_relaxed) && total.load(std::memory_order_relaxed) >= reach;
}
