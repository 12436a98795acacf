// Message arithmetic between a clique's table and a sepset's, walked by runs (sepsetruns):
// the clique table in memory order, rows of its last run, with no walk set up beyond the
// runs' strides. With more than one table thread, tables of at least LargeTableCells_bn()
// cells are cut into chunks fixed by the runs alone and shared among the threads (with one,
// only the sums whose walk by runs would lay out too many offsets are). Each sepset cell is
// written by one chunk, which adds its cells in the order one walk would, so every result
// is the same bit for bit whatever the number of threads, and the same as the walks by runs
// of the multi-dimensional arrays give, which the other tables go to (they are tuned for
// the short rows of small tables).
#pragma once

#include <cstdint>

#include "Bn/inference/Clique.h"

struct bndlist;
struct foldtable;
struct sepsetruns;
struct zeroblocks;

// Clique tables of at least this many cells (4 MB, well beyond the caches) are cut into
// chunks of a sixteenth of that.
constexpr int64_t LARGE_TABLE_CELLS = int64_t{1} << 20;
// The size from which tables are cut into chunks: LARGE_TABLE_CELLS unless a test set
// another with SetLargeTableCells_bn (0 restores it), so that small nets take the chunked
// kernels too.
int64_t LargeTableCells_bn();
void SetLargeTableCells_bn(int64_t cells);

// A sum's work areas of its own, so that it touches nothing but the tables given and may
// run beside other messages: accumulators, one per sepset cell, for a sum in chunks, and
// the offsets of sumruns_ar for the others, as many as SumWorkNeeds_bn says.
struct sumwork {
    double* sums = nullptr;
    int64_t* offsets = nullptr;
};
void SumWorkNeeds_bn(const sepsetruns& runs, int64_t* sums, int64_t* offsets);

// Multiplying and setting touch nothing but the tables given: messages into other cliques
// may run beside them.
// Every clique cell times its sepset cell, as multruns_ar. With `reach` above 0, a table of
// at least LargeTableCells_bn() cells is scanned as it is written: true when its cells'
// sum from the first, as sumfloatsupto_ut takes it, surely reaches `reach` (false: not
// known), so that the caller need not read the table again to learn it. `zeros`, when
// given, describes the table: a chunk known to be +0 (all bits clear) the product leaves
// unread as it is, and the chunks of a large table written are noted there as they are.
bool MultiplyByRuns_bn(float* table, const float* sepset, const sepsetruns& runs, double reach = 0,
                       zeroblocks* zeros = nullptr);
// Every clique cell becomes its sepset cell, as setruns_ar; `reach` and `zeros` as
// MultiplyByRuns_bn's (cells known to be +0 are written all the same).
bool SetByRuns_bn(float* table, const float* sepset, const sepsetruns& runs, double reach = 0,
                  zeroblocks* zeros = nullptr);
// The sepset table becomes the sums of the clique table over the runs not shared, as
// sumruns_ar (with its `total`); false, with nothing written, when the accumulators can't
// be had. With `work`, in its areas (never false). A chunk of a large table that `zeros`
// knows to be +0 is not read (its sums are +0, as adding gives).
bool SumByRuns_bn(const float* table, float* sepset, const sepsetruns& runs, double* total,
                  const sumwork* work = nullptr, const zeroblocks* zeros = nullptr);
// The clique table over `nodes` becomes the table over `tablenodes` spread over it: each
// cell takes the cell at its states of the nodes both lists hold, and at their observed
// states (state39) of the nodes only `tablenodes` holds, as ReorderFloatTable_bn copies. False,
// with nothing written, for a clique table below LargeTableCells_bn(), with one thread, or
// for a layout this walk does not take (a node twice, a state out of range, too many
// runs); the caller then copies the general way.
bool SpreadTable_bn(const float* from, const bndlist& tablenodes, float* table, const bndlist& nodes);
// The walk of SpreadTable_bn, made once on the thread that owns the nodes (it reads the
// observed states as they stand then) and run on any thread after: the clique table's
// nodes in runs, each with its stride in the table spread over it (0: a node the table
// lacks) and `base`, the cell of the observed states of the nodes only the table holds.
struct spreadwalk {
    bool valid = false;  // false: the layout can't be walked so (see SpreadTable_bn)
    int32_t numruns = 0;
    int64_t cells = 1;  // of the clique table
    int64_t base = 0;
    int64_t sizes[MAX_SEPSET_RUNS] = {};
    int64_t fromstrides[MAX_SEPSET_RUNS] = {};
};
spreadwalk MakeSpreadWalk_bn(const bndlist& tablenodes, const bndlist& nodes);
// Every clique cell becomes its cell of `from`, or with `multiply` is multiplied by it as
// multouter_ar multiplies (a factor 0 clears a cell, 1 or a cell of 0 leaves it). Touches
// nothing but the two tables, so it may run on any table thread; a clique table of at least
// LargeTableCells_bn() cells goes in chunks over the table threads.
void SpreadWalk_bn(const float* from, float* table, const spreadwalk& walk, bool multiply);
// A message's product into a large clique table and the table's sums onto another of its
// sepsets in one pass over it, each chunk summed while its cells are still in cache: every
// cell of `table` set to (with `set`, as SetByRuns_bn) or multiplied by (as
// MultiplyByRuns_bn) its cell of `factors` over `inruns`, and `sums` the table's sums over
// `outruns` as SumByRuns_bn makes them, bit for bit. The chunks cut runs shared with `sums`
// only, so each sum is made by one thread. False, with nothing written, for a table below
// LargeTableCells_bn(), one thread, runs that can't be laid over each other, or
// accumulators that can't be had: the caller then makes the two passes. `reach` as
// MultiplyByRuns_bn's, where the chunks are blocks in memory order (else `*reaches` is
// false); `zeros` as MultiplyByRuns_bn's.
bool MultiplyAndSumByRuns_bn(float* table, const float* factors, const sepsetruns& inruns, bool set, float* sums,
                             const sepsetruns& outruns, double reach, zeroblocks* zeros, bool* reaches);
// A large table of 1s set to the product of two messages in one pass: every cell of `table`
// set to its cell of `first` over `firstruns` (as SetByRuns_bn) and then multiplied by its
// cell of `second` over `secondruns` (as MultiplyByRuns_bn), bit for bit, each chunk while
// it is in cache. False, with nothing written, for a table below LargeTableCells_bn() or
// runs that can't be laid over each other. `reach`, `*reaches` and `zeros` as
// MultiplyByRuns_bn's.
bool SetProductByRuns_bn(float* table, const float* first, const sepsetruns& firstruns, const float* second,
                         const sepsetruns& secondruns, double reach, zeroblocks* zeros, bool* reaches);
// A message's factors over their runs against a clique table.
struct runfactors {
    const float* cells = nullptr;
    const sepsetruns* runs = nullptr;
};
constexpr int MAX_FOLD_MESSAGES = 2;
// A table of CPTs left to fold (see CptFold.h) made at once with the products of `count`
// messages (up to MAX_FOLD_MESSAGES), in their order: each tile folded from its CPTs and
// multiplied by its cells of each message's factors (as MultiplyByRuns_bn) while it is in
// cache, then written out once; tiles whose factors of a message are all 0 are mostly
// written +0 without their CPTs. Every cell comes out as folding and then multiplying make
// it, bit for bit. `reach`, `*reaches` and `zeros` as MultiplyByRuns_bn's for the last
// product; `*productsreach` tells that the CPTs' product and every product before the last
// surely reach SMALL_POT_TOTAL, as the rescalings between them find it. False when the pass
// could not make the products (a tile not a box of a message's runs, or a fold whose
// rescaling may have been missed: `small`), the table's cells then being neither: the
// caller folds again and multiplies.
bool FoldTimesByRuns_bn(foldtable& fold, const runfactors* factors, int count, double reach, zeroblocks* zeros,
                        bool* reaches, bool* productsreach);
// Every cell is 0 or more (no marker, no NaN) and their total is at least `reach`, summed in
// chunks over the table threads (in no fixed order: keep `reach` clear of the limit sought).
bool PlainCellsReach_bn(const float* cells, int64_t count, double reach);
// The sums of a large table over `nodes` onto each of its nodes, laid out as
// TableMarginals_bn lays them out, in chunks over the table threads: a chunk is one
// configuration of the leading nodes, summed onto the others by TableMarginals_bn, and the
// chunks' sums are joined in chunk order. False, with nothing written, for a table below
// LargeTableCells_bn(), a node without states, more nodes than TableMarginals_bn takes, or
// work that can't be had; the caller then sums the table in one walk.
bool ChunkedTableMarginals_bn(const float* table, const bndlist& nodes, double* sums);
// The total of a table of at least LargeTableCells_bn() cells, whatever the number of
// threads: each chunk of a fixed size summed in double, eight interleaved parts joined in a
// fixed order, the chunks' sums joined in chunk order in extended precision. False, with
// nothing written, for a smaller table or work that can't be had; the caller then sums the
// table in one walk.
bool ChunkedTableTotal_bn(const float* table, int64_t cells, double* total);
// ratiocells_ar over a large sepset in chunks shared among the table threads (of a fixed
// size, larger for the largest sepsets): every cell as ratiocells_ar makes it, `*within`
// as it tells, and `*total` (when given) the chunks' totals joined in chunk order, which
// may differ from ratiocells_ar's in its last bits (the caller only compares it with
// limits it keeps clear of). False, with nothing written, for fewer than two chunks' cells
// or with one thread; the caller then divides in one pass.
bool ChunkedRatioCells_bn(float* old, const float* fresh, int64_t count, float marker, float lo, float hi,
                          double* total, bool* within);
// Makes the work areas with which each of `threads` table threads sums a chunk of a large
// table by runs (without them, a chunk is walked a row at a time); never while table jobs
// run. False when they can't be had.
bool PrepareRunKernelWork_bn(int threads);
// Frees the sums' accumulators and the marginals' parts kept from one call to the next
// (at the environment's close).
void FreeRunKernelWork_bn();
