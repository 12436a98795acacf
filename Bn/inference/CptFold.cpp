// Folding a clique's CPTs into its table a tile at a time. A tile fixes the table's nodes
// before the cut node, takes a range of the cut node's states and every state of the nodes
// after it. A spread walk's runs are the table's nodes merged where the CPT steps alike, so
// a tile is a box of every walk: the runs before the one holding the cut node fixed, that
// run a range, the runs after it whole.
#include "Bn/inference/CptFold.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Basic/ArrayNum.h"
#include "Basic/FourFloats.h"
#include "NetModel/Node.h"
#include "NetModel/NodeList.h"
#include "NetModel/Potential.h"

namespace {

// The most cells a tile holds: 8 KB, so that the tile stays in the first-level cache
// while every CPT passes over it.
constexpr int64_t MAX_TILE_CELLS = 2048;

// Tiles follow the size from which tables count as large, so that a test that lowers it
// takes many tiles on small tables too.
int64_t tilecellsaim() {
    const int64_t aim = LargeTableCells_bn() / 512;
    return aim < 4 ? 4 : aim > MAX_TILE_CELLS ? MAX_TILE_CELLS : aim;
}

// A piece for the table threads holds about as many cells as a chunk of the message kernels.
int64_t piececellsaim() {
    const int64_t aim = LargeTableCells_bn() / 16;
    return aim > 1 ? aim : 1;
}

// The walk's runs are the nodes' state counts multiplied in consecutive groups.
bool runsgroupnodes(const spreadwalk& walk, const bndlist& nodes) {
    int32_t node = nodes.count - 1;
    for (int32_t r = walk.numruns - 1; r >= 0; --r) {
        int64_t size = 1;
        while (size < walk.sizes[r] && node >= 0) size *= nodes.items[node--]->var.numstates;
        if (size != walk.sizes[r]) return false;
    }
    // Nodes of one state move no cell: a walk may leave them out of its runs.
    for (; node >= 0; --node)
        if (nodes.items[node]->var.numstates != 1) return false;
    return true;
}

// Four cells at a time: the compiler leaves these loops to single cells otherwise.
using namespace fourfloats;

// A row of the tile set from the CPT's cells `step` apart, or multiplied by them.
template <bool Multiply> void row(float* t, const float* f, int64_t n, int64_t step) {
    int64_t c = 0;
    if (step == 0) {
        const float x = f[0];
        if (Multiply && x == 1) return;
        const vfloat vx = splat(x);
        for (; c + VLEN <= n; c += VLEN) storev(t + c, Multiply ? multipliedcell(loadv(t + c), vx) : vx);
        for (; c < n; ++c) t[c] = Multiply ? multipliedcell(t[c], x) : x;
    } else if (step == 1) {
        if (!Multiply) {
            std::memcpy(t, f, static_cast<size_t>(n) * sizeof(float));
            return;
        }
        for (; c + VLEN <= n; c += VLEN) storev(t + c, multipliedcell(loadv(t + c), loadv(f + c)));
        for (; c < n; ++c) t[c] = multipliedcell(t[c], f[c]);
    } else {
        for (; c < n; ++c) t[c] = Multiply ? multipliedcell(t[c], f[c * step]) : f[c * step];
    }
}

// The table's cells [first, first + count), a box of the walk's runs, set from (or
// multiplied by) the CPT into `tile`, in memory order, a row of the walk's last run at a time.
template <bool Multiply>
void spreadtile(const float* cpt, const spreadwalk& walk, int64_t first, int64_t count, float* tile) {
    const int32_t m = walk.numruns;
    if (m == 0) {
        row<Multiply>(tile, cpt + walk.base, count, 0);
        return;
    }
    int64_t digit[MAX_SEPSET_RUNS];
    int64_t from = walk.base;
    int64_t inner = 1, rest = first;
    int32_t box = -1;  // the run the tile takes a range of, the runs after it whole
    bool whole = true;  // the tile starts at the first cell of the runs after this one
    for (int32_t r = m - 1; r >= 0; --r) {
        digit[r] = rest % walk.sizes[r];
        rest /= walk.sizes[r];
        from += digit[r] * walk.fromstrides[r];
        if (box < 0 && whole && count % inner == 0 && digit[r] + count / inner <= walk.sizes[r]) box = r;
        whole = whole && digit[r] == 0;
        inner *= walk.sizes[r];
    }
    if (box < 0) box = 0;  // never: PlanFold_bn takes only walks whose runs group the nodes
    const int64_t rowcells = box == m - 1 ? count : walk.sizes[m - 1];
    const int64_t step = walk.fromstrides[m - 1];
    for (int64_t done = 0;;) {
        row<Multiply>(tile + done, cpt + from, rowcells, step);
        done += rowcells;
        if (done >= count) return;
        // The next row: the runs from the box's to the one before the last count on.
        for (int32_t r = m - 2; r >= box; --r) {
            from += walk.fromstrides[r];
            if (++digit[r] < walk.sizes[r]) break;
            from -= walk.sizes[r] * walk.fromstrides[r];
            digit[r] = 0;
        }
    }
}

// The tile written to the table past the cache.
void streamtile(float* to, const float* tile, int64_t count) {
    int64_t c = 0;
#if defined(__SSE2__)
    for (; c < count && reinterpret_cast<uintptr_t>(to + c) % 16 != 0; ++c) to[c] = tile[c];
    for (; c + 4 <= count; c += 4) _mm_stream_ps(to + c, _mm_loadu_ps(tile + c));
#endif
    std::memcpy(to + c, tile + c, static_cast<size_t>(count - c) * sizeof(float));
}

void foldtile(foldtable& fold, int64_t tileindex, foldhook* hook) {
    const int64_t pieces = (fold.cutsize + fold.per - 1) / fold.per;
    const int64_t outer = tileindex / pieces, part = tileindex % pieces;
    const int64_t states = part * fold.per + fold.per <= fold.cutsize ? fold.per : fold.cutsize - part * fold.per;
    const int64_t first = outer * fold.cutsize * fold.inner + part * fold.per * fold.inner;
    const int64_t count = states * fold.inner;
    float tile[MAX_TILE_CELLS];
    if (hook && hook->leaveszero(tileindex, first, count)) return clearfloatspastcache_ut(fold.table + first, count);
    spreadtile<false>(fold.cpts[0].cells, *fold.cpts[0].walk, first, count, tile);
    for (int32_t k = 1; k < fold.numcpts; ++k) {
        // The first tile holds the table's first cells, where a rescaling's sum begins: the
        // product so far reaching its total there, it reaches it over the whole table too.
        if (tileindex == 0 && sumfloatsupto_ut(tile, count, SMALL_POT_TOTAL) < SMALL_POT_TOTAL) fold.small = true;
        spreadtile<true>(fold.cpts[k].cells, *fold.cpts[k].walk, first, count, tile);
    }
    if (hook) hook->made(tileindex, first, count, tile);
    streamtile(fold.table + first, tile, count);
}

int64_t tilesperpiece(const foldtable& fold) {
    const int64_t tiles = piececellsaim() / fold.tilecells;
    return tiles > 1 ? tiles : 1;
}
}  // namespace

bool PlanFold_bn(foldtable& fold, const bndlist& nodes) {
    fold.cells = 1;
    for (int32_t i = 0; i < nodes.count; ++i) {
        if (nodes.items[i]->var.numstates <= 0) return false;
        fold.cells *= nodes.items[i]->var.numstates;
    }
    for (int32_t k = 0; k < fold.numcpts; ++k)
        if (!fold.cpts[k].walk->valid || fold.cpts[k].walk->cells != fold.cells ||
            !runsgroupnodes(*fold.cpts[k].walk, nodes))
            return false;
    const int64_t aim = tilecellsaim();
    fold.small = false;
    fold.inner = fold.cells;
    fold.cutsize = fold.per = 1;
    // The cut is the first node whose single state holds no more than a tile.
    int64_t before = 1;  // configurations of the nodes before the cut
    for (int32_t i = 0; i < nodes.count && fold.inner > aim; ++i) {
        fold.cutsize = nodes.items[i]->var.numstates;
        fold.inner /= fold.cutsize;
        if (fold.inner <= aim) {
            fold.per = aim / fold.inner < fold.cutsize ? aim / fold.inner : fold.cutsize;
            break;
        }
        before *= fold.cutsize;
    }
    fold.tilecells = fold.per * fold.inner;
    fold.numtiles = before * ((fold.cutsize + fold.per - 1) / fold.per);
    return true;
}

int64_t FoldPieces_bn(const foldtable& fold) {
    const int64_t per = tilesperpiece(fold);
    return (fold.numtiles + per - 1) / per;
}

void FoldPiece_bn(foldtable& fold, int64_t piece, foldhook* hook) {
    const int64_t per = tilesperpiece(fold);
    const int64_t end = (piece + 1) * per < fold.numtiles ? (piece + 1) * per : fold.numtiles;
    for (int64_t tile = piece * per; tile < end; ++tile) foldtile(fold, tile, hook);
#if defined(__SSE2__)
    // Streamed cells are seen by the other threads only after a fence.
    _mm_sfence();
#endif
}
