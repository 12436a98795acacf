// A clique table made from all of its CPTs in one write. Multiplying the CPTs in one after
// another walks the whole table once for each; here the table is made a tile at a time in
// a buffer that stays in the cache, each CPT spread over the tile in turn (the first copied,
// the others multiplied in as multouter_ar multiplies), and each tile is written out once,
// past the cache: for tables that would not stay in it anyway, which so written need not
// be read into it first.
// Every cell meets the same CPT cells in the same order as one CPT at a time, so the table
// comes out the same bit for bit, but for the rescaling of a small table that multiplying
// one at a time does after each CPT, which a fold cannot see: `small` tells when it may
// have happened, and the table is then to be made the other way.
#pragma once

#include <cstdint>

#include "Bn/inference/RunKernels.h"

struct bndlist;

// A CPT to fold in: its cells and its spread walk over the clique table (MakeSpreadWalk_bn).
struct foldcpt {
    const float* cells = nullptr;
    const spreadwalk* walk = nullptr;
};

// A clique table to fold, cut into tiles by its nodes' state counts: each tile is the same
// box of every spread walk's runs, whatever runs a walk merged.
struct foldtable {
    float* table = nullptr;
    const foldcpt* cpts = nullptr;
    int32_t numcpts = 0;
    // Set by the piece that holds the first tile: some product before the last summed to
    // less than a table's rescaling looks for over that tile (Potential::RescaleSmallPot).
    bool small = false;
    // The tiles: node `cut` is taken `per` states at a time, the nodes before it fixed.
    int64_t cells = 1;
    int64_t inner = 1;     // cells of one state of the cut node
    int64_t cutsize = 1;   // states of the cut node
    int64_t per = 1;
    int64_t tilecells = 1;
    int64_t numtiles = 1;
};

// What a pass that makes a fold's table together with a message's product asks of the
// fold, tile by tile (tiles numbered in memory order, run on any table threads at once).
class foldhook {
  public:
    // The tile's cells [first, first + count) may be written as +0 without its CPTs.
    virtual bool leaveszero(int64_t tile, int64_t first, int64_t count) = 0;
    // The tile's cells as its CPTs made them, changed in place before they are written out.
    virtual void made(int64_t tile, int64_t first, int64_t count, float* cells) = 0;

  protected:
    ~foldhook() = default;
};

// Lays out the tiles of a table over `nodes`; false when a node has no states or a walk
// does not step over them as its runs.
bool PlanFold_bn(foldtable& fold, const bndlist& nodes);
// The pieces the table is cut into for the table threads (a number of tiles each).
int64_t FoldPieces_bn(const foldtable& fold);
// Writes the cells of one piece. Pieces touch nothing but their own cells (and the first
// piece `small`), so they may run on any table threads at once.
void FoldPiece_bn(foldtable& fold, int64_t piece, foldhook* hook = nullptr);
