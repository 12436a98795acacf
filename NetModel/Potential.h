// Potentials: a table of floats over an ordered node list (last node fastest) with a double
// scale factor kept apart: a cell's true value is cell x factor, except the markers UNDEF_FLT
// and IMPOSS_FLT, which no rescaling touches. An owning potential owns its node array and
// its table; a view borrows both and frees nothing. When a table exists it has `size` cells.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Basic/MultiArray.h"
#include "NetModel/NodeList.h"
#include "NetModel/Value.h"

struct rept;

// Largest table a potential can describe: its byte count and every cell's byte offset fit a
// signed 64-bit word. Sizes, cell indices and offsets of a potential are 64-bit throughout.
constexpr int64_t MAX_POT_CELLS = int64_t{1} << 61;
// Largest table AllocPotTable makes unless told otherwise, so that 4 bytes a cell fit in 31
// bits: a node's tables (CPT, function and experience tables) and the working tables made
// over its family are counted in int rows and cells by the code that edits, learns and
// files them. Clique and sepset tables, which the inference walks with 64-bit offsets, are
// made up to MAX_POT_CELLS, as large as the memory the system can give.
constexpr int64_t MAX_NODE_TABLE_CELLS = 536870910;
// RescaleLargePot leaves a table whose cells (markers aside) total at most this as it is.
constexpr double LARGE_POT_TOTAL = 1e10;
// Below this total the magnitude of a table's cells moves into its factor (RescaleSmallPot,
// FillPot), so that the cells stay near 1.
constexpr double SMALL_POT_TOTAL = 1e-10;
// AddCount's answers besides 0: more would be taken away than was ever added, and a count
// whose row no table can hold. Private codes, below -1 (a learner's own refusal).
constexpr int COUNT_BELOW_ZERO = -2;
constexpr int COUNT_BEYOND_TABLE = -3;

// The table size of a list: the product of its state counts, or -1 above MAX_POT_CELLS.
int64_t PotTableSize(const bndlist& list);

struct Potential {
    bndlist nodes;
    float* table = nullptr;
    int64_t size = 0;      // cells of the table; -1 when it would be too large
    double factor = 1.0;
    bool owns = true;      // owns the node array and the table

    Potential() = default;
    ~Potential() { FreePot(); }
    // A copy would free the same blocks twice; InitPotCopy and InitPotMove say which is meant.
    Potential(const Potential&) = delete;
    Potential& operator=(const Potential&) = delete;

    bool IsAllocated() const { return table != nullptr; }

    // ---- Construction, copy and release ----
    // Owns a copy of the list's item array; no table.
    void InitPotOverNodes(const bndlist& list);
    // Borrows the list and the table; factor 1.0.
    void InitPotView(const bndlist& list, float* table);
    // A copy of listsource (or of pot's list); when pot has a table, a full table holding
    // pot's cells and factor.
    void InitPotFrom(const Potential& pot, const bndlist* listsource);
    void InitPotCopy(const Potential& pot);
    // Takes over pot's record; pot stays a view of the same list and table.
    void InitPotMove(Potential& pot);
    // Frees what an owning potential owns and leaves the record empty (no nodes, no table).
    void FreePot();
    void ClearPot();
    void SetPotNodes(const bndlist& list);
    void AssignPot(const Potential& pot);
    void TakePot(Potential& pot);
    // A view gets private copies of its node array and table (no table when memory is short).
    void MakePotOwned();

    // ---- Table ----
    int64_t PotTableSize() const { return ::PotTableSize(nodes); }
    double PotTableBytes() const;
    // Size recomputed, factor 1.0, the node list made the potential's own; owning after.
    void ResetPotSizeOwned();
    // Makes the table when there is none, it has at most maxcells cells and memory allows;
    // reports nothing.
    void AllocPotTable(int64_t maxcells = MAX_NODE_TABLE_CELLS);
    // AllocPotTable; a report (-2183) when there is still no table.
    rept* MakeFullTable();
    // Brings the factor to 1.0 and hands the table to the caller, who then owns it.
    float* DetachPotTable();
    // Installs newtable with factor 1.0. With oldout, the old table and factor go there;
    // otherwise an owned old table is freed.
    void SetPotTable(float* newtable, Potential* oldout);
    void FreePotTable();

    // ---- Node list ----
    // With a table, a node of another state count is refused and nothing changes.
    void ReplaceLastNode(bnode* new_last);
    void ReplacePotNodes(const bndlist& list, bndlist* oldout);
    // The new list's size and factor 1.0; an owned block large enough stays with its contents
    // (else a new table of at most maxcells cells).
    void ReshapePot(const bndlist& list, int64_t maxcells = MAX_NODE_TABLE_CELLS);
    // The record moves to oldout; this takes the new list and (unless nocopy or there was no
    // table) a full table holding the old values through the map. The MakeFullTable report.
    rept* ChangePotNodes(const bndlist& list, const int* map, bool nocopy, Potential* oldout);

    // ---- Cells ----
    int64_t PotConfigIndex(const intstate* states) const;
    // First cell of the row of a configuration of all nodes but the last (0 without nodes).
    int64_t PotRowOffset(const intstate* states) const;
    // Stores the true values of a row of the last node's states.
    void SetPotRow(const intstate* states, const float* row);
    void SwapPotCells(int64_t a, int64_t b);

    // ---- Scale factor ----
    // Refuses a factor that is not positive and finite.
    void SetPotFactor(double newfactor);
    void ResetPotFactor();
    // Multiplies every true value by x.
    void ScalePot(double x);
    // Keeps the cells near 1 as true values shrink below 1e-10 or grow above 1e10.
    void RescaleSmallPot();
    void RescaleLargePot();

    // ---- Arithmetic over node lists (true values throughout) ----
    // This cells become pot's true values over this list: nodes pot lacks repeat, nodes
    // this lacks are taken at their state39.
    void CopyFromPot(const Potential& pot, const int* reorder);
    // Writes a row of m floats into every row whose nodes of listB take any state and the
    // other nodes of listA (this list less the last node) their state39.
    void FillPotSubTable(const bndlist& listA, const float* row, int m, const bndlist& listB);
    void AddPot(const Potential& pot);
    // Same list only: this - pot2, 0 within reltol of the smaller magnitude.
    void SubtractPot(const Potential& pot2, double reltol);
    void MultiplyPot(const Potential& pot);
    // A zero divisor gives 0; IMPOSS_FLT on either side gives IMPOSS_FLT.
    void DividePot(const Potential& pot);
    void PotProduct(const Potential& pot1, const Potential& pot2);
    void PotQuotient(const Potential& pot1, const Potential& pot2);
    // Brings pot1 and pot2 to the larger of their factors first.
    void PotDifference(Potential& pot1, Potential& pot2, double reltol);
    // Sums pot over its nodes this lacks. A view ends with factor 1.0 (true values).
    void SumOutPot(const Potential& pot, int* map);
    // Maximises pot over its nodes this lacks; maxsettings gets, per cell, the states of
    // those nodes (in pot's order) at the first maximum.
    void MaxOutPot(const Potential& pot, indextype* maxsettings);
    // The configuration of list (row-major) at cumulative true value x within the slice at
    // the state39 of the other nodes; its cell's index in the table through tableindex.
    int64_t SamplePotConfig(const bndlist& list, double x, int64_t* tableindex) const;
    // Drops the nodes the table does not depend on (the last one kept when keeplast);
    // listout gets the remaining list when any went. Returns how many went.
    int RemoveNodesWithoutEffect(bndlist* listout, bool keeplast, bool oddsratio);

    // ---- Cells and rows (Bn/PotentialCells.cpp) ----
    void FillPot(float v);
    void ZeroUndefCells();
    void FillFromFuncStates(const intstate* states);
    double PotTotal() const;
    float MinPotCell() const;
    void AddToPot(double x);
    void AddToDefinedCells(double x);
    void LinearPot(double a, double b);
    // 0, COUNT_BELOW_ZERO when the count would go below 0, or COUNT_BEYOND_TABLE when its
    // row's total would be no number or beyond the largest float (the cell is then left as
    // it was).
    int AddCount(const intstate* states, double amount, float* oldout, float** cellout);
    // The same for a cell by index, without the row's total: for counts known to stay small.
    int AddCountAt(int64_t index, double amount, float* oldout, float** cellout);
    void ScalePotInto(double ncases, Potential& out) const;
    void MultiplyRowsInto(const float* vector, Potential& out, int m) const;
    void CompletePotRows();
    void RandomizePotRows();
    void NormalizeRowsWithSums(float* sums, int m);
    void NormalizePot();
    bool ZeroIncompleteRows();
    bool SamePotTable(const Potential& other) const;
    bool AllCellsDefined(int64_t* indexout) const;
    bool AllCellsZero() const;
    bool AllCellsNearOne(double tol) const;
    bool IsZeroOneTable() const;
    bool HasZeroCell() const;
};

// Exchange whole records, or only tables and factors (not sizes).
void SwapPot(Potential& a, Potential& b);
void SwapPotTables(Potential& a, Potential& b);
// Both are brought to the larger of their factors.
void MatchPotFactors(Potential& a, Potential& b);
// Makes a owning, then exchanges the node lists.
void SwapPotNodeLists(Potential& a, Potential& b);

