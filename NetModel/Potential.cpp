// Potentials: the record, who owns what, making and dropping tables, changing the node list,
// addressing cells and rows, and the scale factor. An owning potential owns its node array
// and table; a view borrows both and frees nothing. Rescaling leaves the two marker cells
// (UNDEF_FLT, IMPOSS_FLT) as they are, so true values stay cell x factor for every other cell.
#include "NetModel/ModelReports.h"
#include "NetModel/Potential.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "NetModel/TableLayout.h"
#include "NetModel/Node.h"

namespace {

bool ismarker(float cell) {
    return cell == UNDEF_FLT || cell == IMPOSS_FLT;
}

// Multiplies every cell but the markers, in double.
void scaleordinarycells(float* cells, ptrdiff_t count, double multiplier) {
    for (ptrdiff_t i = 0; i < count; ++i)
        if (!ismarker(cells[i])) cells[i] = static_cast<float>(cells[i] * multiplier);
}

// Copies the entries of `source` into the owning list `dest`, growing its array as needed.
void copyintoowned(bndlist& dest, const bndlist& source) {
    if (source.count > dest.capacity) dest.reserve(source.count);
    if (source.count > 0)
        std::memmove(dest.items, source.items, static_cast<size_t>(source.count) * sizeof(bnode*));
    dest.count = source.count;
}

// A new owned array holding the list's entries; none when the list has no array.
bndlist ownedcopy(const bndlist& source) {
    bndlist copy;
    if (source.items && source.count > 0) {
        copy.items = newarray_ut<bnode*>(static_cast<size_t>(source.count));
        std::memcpy(copy.items, source.items, static_cast<size_t>(source.count) * sizeof(bnode*));
        copy.capacity = source.count;
    }
    copy.count = source.items ? source.count : 0;
    return copy;
}

// The row-major index of the states of the first `count` nodes of the list, in 64 bits: a
// clique table's cells pass what an int counts. Unchecked states may carry the sum
// anywhere; unsigned arithmetic keeps that defined.
int64_t configindex(const bndlist& list, int count, const intstate* states) {
    uint64_t index = 0;
    for (int i = 0; i < count; ++i)
        index = index * static_cast<uint64_t>(list.items[i]->var.numstates) +
                static_cast<uint64_t>(static_cast<int64_t>(states[i]));
    return static_cast<int64_t>(index);
}

size_t tablebytes(int64_t size) {
    return size > 0 ? static_cast<size_t>(size) * sizeof(float) : 0;
}
}  // namespace

int64_t PotTableSize(const bndlist& list) {
    const double product = NumConfigsReal_bn(list);
    // The product is exact up to 2^53 cells; a table past that fits no memory anyway.
    if (product > static_cast<double>(MAX_POT_CELLS)) return -1;
    return static_cast<int64_t>(product);
}

// ---- Construction, copy and release ----

void Potential::InitPotOverNodes(const bndlist& list) {
    nodes = ownedcopy(list);
    table = nullptr;
    size = ::PotTableSize(nodes);
    factor = 1.0;
    owns = true;
}

void Potential::InitPotView(const bndlist& list, float* viewtable) {
    nodes = list;
    table = viewtable;
    size = ::PotTableSize(nodes);
    factor = 1.0;
    owns = false;
}

void Potential::InitPotFrom(const Potential& pot, const bndlist* listsource) {
    InitPotOverNodes(listsource ? *listsource : pot.nodes);
    if (!pot.IsAllocated()) return;
    if (MakeFullTable()) return;  // the report stands; the copy is left without a table
    CopyFromPot(pot, nullptr);
}

void Potential::InitPotCopy(const Potential& pot) {
    InitPotFrom(pot, nullptr);
}

void Potential::InitPotMove(Potential& pot) {
    nodes = pot.nodes;
    table = pot.table;
    size = pot.size;
    factor = pot.factor;
    owns = pot.owns;
    pot.owns = false;
}

void Potential::FreePot() {
    if (owns) {
        freemem_ut(table);
        nodes.freearray();
    }
    nodes = bndlist();
    table = nullptr;
    size = 0;
    factor = 1.0;
    owns = true;
}

void Potential::ClearPot() {
    FreePot();
}

void Potential::SetPotNodes(const bndlist& list) {
    // The list may be this potential's own: copy it before the array goes.
    bndlist copy = ownedcopy(list);
    FreePot();
    nodes = copy;
    size = ::PotTableSize(nodes);
}

void Potential::AssignPot(const Potential& pot) {
    if (&pot == this) return;
    FreePot();
    InitPotFrom(pot, nullptr);
}

void Potential::TakePot(Potential& pot) {
    if (&pot == this) return;
    FreePot();
    InitPotMove(pot);
}

void SwapPot(Potential& a, Potential& b) {
    std::swap(a.nodes, b.nodes);
    std::swap(a.table, b.table);
    std::swap(a.size, b.size);
    std::swap(a.factor, b.factor);
    std::swap(a.owns, b.owns);
}

void Potential::MakePotOwned() {
    if (owns) return;
    nodes = ownedcopy(nodes);
    // A failing copy: under memory shortage the potential goes on without a table.
    if (table) table = static_cast<float*>(trydupblock_ut(table, tablebytes(size)));
    owns = true;
}

// ---- Table ----

double Potential::PotTableBytes() const {
    if (size == -1) return sizeof(float) * NumConfigsReal_bn(nodes);
    return static_cast<double>(sizeof(float)) * size;
}

void Potential::ResetPotSizeOwned() {
    size = ::PotTableSize(nodes);
    factor = 1.0;
    if (!owns) {
        nodes = ownedcopy(nodes);
        owns = true;
    }
}

void Potential::AllocPotTable(int64_t maxcells) {
    if (table) return;
    ResetPotSizeOwned();
    if (size == -1 || size > maxcells) return;
    table = static_cast<float*>(trynewmem_ut(tablebytes(size)));
}

rept* Potential::MakeFullTable() {
    AllocPotTable();
    if (table) return nullptr;
    return NOMEMORY_SY(modelreport::NoMemoryFullTable, PotTableBytes());
}

float* Potential::DetachPotTable() {
    // A borrowed table is not this potential's to give away: the caller gets a copy.
    MakePotOwned();
    ResetPotFactor();
    float* detached = table;
    table = nullptr;
    return detached;
}

void Potential::SetPotTable(float* newtable, Potential* oldout) {
    const bool hadtable = table != nullptr;
    if (oldout) {
        MakePotOwned();
        oldout->SetPotTable(table, nullptr);
        oldout->size = size;
        oldout->factor = factor;
    } else if (owns) {
        freemem_ut(table);
    }
    table = nullptr;
    // A table given to a view is its own from now on, so the view becomes owning.
    if (newtable && (!hadtable || !owns)) ResetPotSizeOwned();
    table = newtable;
    factor = 1.0;
}

void SwapPotTables(Potential& a, Potential& b) {
    std::swap(a.table, b.table);
    std::swap(a.factor, b.factor);
}

void Potential::FreePotTable() {
    if (owns) freemem_ut(table);
    table = nullptr;
}

// ---- Node list ----

void Potential::ReplaceLastNode(bnode* new_last) {
    ASSERT_OR_RETURN_SY(nodes.num() >= 1);
    bnode*& last = nodes[nodes.num() - 1];
    // The table is laid out over the old state count; another one would overrun it.
    ASSERT_OR_RETURN_SY(!IsAllocated() || new_last->var.numstates == last->var.numstates);
    last = new_last;
}

void Potential::ReplacePotNodes(const bndlist& list, bndlist* oldout) {
    if (!owns) {
        if (oldout) copyintoowned(*oldout, nodes);
        nodes = list;
        return;
    }
    if (oldout) {
        bndlist copy = ownedcopy(list);
        oldout->freearray();
        *oldout = nodes;
        nodes = copy;
        return;
    }
    copyintoowned(nodes, list);
}

void Potential::ReshapePot(const bndlist& list, int64_t maxcells) {
    if (owns)
        copyintoowned(nodes, list);
    else
        nodes = list;
    size = ::PotTableSize(nodes);
    factor = 1.0;
    const bool blockfits =
        table && owns && size >= 0 && blocksize_ut(table) >= tablebytes(size);
    if (blockfits) return;
    FreePotTable();
    AllocPotTable(maxcells);
}

rept* Potential::ChangePotNodes(const bndlist& list, const int* map, bool nocopy,
                                Potential* oldout) {
    Potential discarded;  // stands in when the caller keeps nothing of the old record
    Potential& old = oldout ? *oldout : discarded;
    old.TakePot(*this);
    // This is now a view of the old record, so setting the nodes frees nothing of it.
    SetPotNodes(list);
    if (nocopy || !old.IsAllocated()) return nullptr;
    if (rept* report = MakeFullTable()) return report;
    CopyFromPot(old, map);
    return nullptr;
}

void SwapPotNodeLists(Potential& a, Potential& b) {
    // Each keeps freeing what it holds, so both lists must be owned ones.
    a.MakePotOwned();
    b.MakePotOwned();
    std::swap(a.nodes, b.nodes);
}

// ---- Cells ----

int64_t Potential::PotConfigIndex(const intstate* states) const {
    return configindex(nodes, nodes.num(), states);
}

int64_t Potential::PotRowOffset(const intstate* states) const {
    ASSERT_OR_RETURN_SY(nodes.num() >= 1, 0);
    const int last = nodes.num() - 1;
    return configindex(nodes, last, states) * nodes[last]->var.numstates;
}

void Potential::SetPotRow(const intstate* states, const float* row) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(nodes.num() >= 1);
    for (int i = 0; i + 1 < nodes.num(); ++i)
        ASSERT_OR_RETURN_SY(0 <= states[i] && states[i] < nodes[i]->var.numstates);
    const int rowlength = nodes[nodes.num() - 1]->var.numstates;
    float* cells = table + PotRowOffset(states);
    std::memcpy(cells, row, tablebytes(rowlength));
    if (factor != 1.0) scaleordinarycells(cells, rowlength, 1.0 / factor);
}

void Potential::SwapPotCells(int64_t a, int64_t b) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(0 <= a && a < size && 0 <= b && b < size);
    std::swap(table[a], table[b]);
}

// ---- Scale factor ----

void Potential::SetPotFactor(double new_factor) {
    if (!table || new_factor == factor) return;
    // Zero would divide every cell by zero and a negative factor negate every value.
    ASSERT_OR_RETURN_SY(new_factor > 0 && new_factor < INFINITY_DBL);
    scaleordinarycells(table, size, factor / new_factor);
    factor = new_factor;
}

void Potential::ResetPotFactor() {
    if (factor != 1.0) SetPotFactor(1.0);
}

void MatchPotFactors(Potential& a, Potential& b) {
    const double larger = a.factor > b.factor ? a.factor : b.factor;
    a.SetPotFactor(larger);
    b.SetPotFactor(larger);
}

void Potential::ScalePot(double x) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    if (x == 1) return;
    if (x == 0)
        std::memset(table, 0, tablebytes(size));
    else
        factor *= x;
}

void Potential::RescaleSmallPot() {
    if (!table) return;
    const double total = sumfloatsupto_ut(table, size, SMALL_POT_TOTAL);
    if (total == 0 || std::fabs(total) >= SMALL_POT_TOTAL) return;
    const double newfactor = std::fabs(total) * factor;
    // A factor that would underflow to zero is not worth the report SetPotFactor makes.
    if (newfactor != factor && newfactor > 0) SetPotFactor(newfactor);
}

void Potential::RescaleLargePot() {
    ASSERT_OR_RETURN_SY(IsAllocated());
    double total = 0;
    for (int64_t i = 0; i < size; ++i)
        if (!ismarker(table[i])) total += table[i];
    if (total <= LARGE_POT_TOTAL) return;
    scaleordinarycells(table, size, 1.0 / total);
    factor *= total;
}
