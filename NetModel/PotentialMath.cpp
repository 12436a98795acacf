// Potential arithmetic: copying with reordering, adding, subtracting, multiplying, dividing,
// summing and maximising out, sampling a configuration and dropping nodes without effect.
// Every operation works on true values (cell x factor). Lists that are the same are worked
// cell by cell; others are aligned by node through the table walks.
#include <cstring>
#include <type_traits>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/MultiArray.h"
#include "Basic/SpecialVals.h"
#include "NetModel/TableLayout.h"
#include "NetModel/TableWalks.h"
#include "NetModel/Node.h"
#include "NetModel/TableFuncs.h"
#include "NetModel/Potential.h"

namespace {

// Same count, and the same array or the same node at every position.
bool samelist(const bndlist& a, const bndlist& b) {
    if (a.count != b.count) return false;
    if (a.items == b.items || a.count == 0) return true;
    return std::memcmp(a.items, b.items, static_cast<size_t>(a.count) * sizeof(bnode*)) == 0;
}

ptrdiff_t cellcount(const Potential& pot) {
    return pot.size > 0 ? pot.size : 0;
}

template <typename T> T* shifted(T* cells, ptrdiff_t byteoffset) {
    using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(cells) + byteoffset);
}

// Array 1 walks `outer`'s table over its list, array 2 `inner`'s table; returns array 2's
// start. The work object exists after the setup, which makes it on first use.
const float* setupalignedwalk(const Potential& outer, const Potential& inner) {
    const ptrdiff_t offset =
        SetupTableMap_bn(tablemapwork_bn, outer.nodes, inner.nodes, nullptr, sizeof(float));
    return shifted(inner.table, offset);
}

bool ismarker(float cell) {
    return cell == UNDEF_FLT || cell == IMPOSS_FLT;
}

// The product or quotient by an undefined or impossible number: every ordinary cell takes
// the marker, the others stay, and the factor is left alone.
void marknonmarkercells(Potential& pot, float marker) {
    for (ptrdiff_t i = 0; i < cellcount(pot); ++i)
        if (!ismarker(pot.table[i])) pot.table[i] = marker;
}

// The cells of `from` laid out over `to`'s list into `to`'s table, with `from`'s factor.
void reorderinto(Potential& to, const Potential& from) {
    ReorderFloatTable_bn(from.table, from.nodes, to.table, to.nodes);
    to.factor = from.factor;
}
}  // namespace

void Potential::CopyFromPot(const Potential& pot, const int* reorder) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(pot.IsAllocated());
    ASSERT_OR_RETURN_SY(&pot != this || !reorder);
    if (samelist(nodes, pot.nodes) && !reorder) {
        if (table != pot.table)
            std::memcpy(table, pot.table, static_cast<size_t>(cellcount(*this)) * sizeof(float));
    } else {
        ReorderFloatTable_bn(pot.table, pot.nodes, table, nodes, reorder);
    }
    factor = pot.factor;
}

void Potential::FillPotSubTable(const bndlist& listA, const float* row, int m,
                                const bndlist& listB) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ResetPotFactor();
    FillSubTable_bn(table, listA, listB, row, static_cast<size_t>(m) * sizeof(float));
}

void Potential::AddPot(const Potential& pot) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(pot.IsAllocated());
    if (factor != pot.factor) SetPotFactor(pot.factor);
    const float* addend = setupalignedwalk(*this, pot);
    addouter_ar(table, addend, tablemapwork_bn->numinner);
}

void Potential::SubtractPot(const Potential& pot2, double reltol) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(pot2.IsAllocated());
    if (factor != pot2.factor) SetPotFactor(pot2.factor);
    // Only tables over the same list are subtracted; others are a caller's mistake.
    if (!samelist(nodes, pot2.nodes)) {
        ASSERT_FAILED_SY("0");
        return;
    }
    subtractfloats_ut(table, pot2.table, table, cellcount(*this), reltol);
}

void Potential::MultiplyPot(const Potential& pot) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(pot.IsAllocated());
    if (pot.nodes.num() == 0) {
        const float cell = pot.table[0];
        // A marker times the factor is no number at all: the product is undefined.
        if (ismarker(cell))
            marknonmarkercells(*this, cell);
        else
            ScalePot(cell * pot.factor);
    } else if (samelist(nodes, pot.nodes)) {
        multiplyfloats_ut(table, pot.table, table, cellcount(*this));
        factor *= pot.factor;
    } else {
        const float* multiplier = setupalignedwalk(*this, pot);
        multouter_ar(table, multiplier, tablemapwork_bn->numinner);
        factor *= pot.factor;
    }
    RescaleSmallPot();
}

void Potential::DividePot(const Potential& pot) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(pot.IsAllocated());
    if (pot.nodes.num() == 0) {
        const float cell = pot.table[0];
        if (ismarker(cell)) {
            marknonmarkercells(*this, cell);
        } else {
            const double divisor = cell * pot.factor;
            if (divisor != 0) ScalePot(1 / divisor);
        }
    } else if (samelist(nodes, pot.nodes)) {
        dividefloats_ut(table, pot.table, table, cellcount(*this));
        factor /= pot.factor;
    } else {
        // The divisor laid out over this list, so that a zero divisor gives 0 and an
        // impossible cell on either side gives IMPOSS_FLT exactly as for the same list.
        const size_t bytes = static_cast<size_t>(cellcount(*this)) * sizeof(float);
        float* divisor = static_cast<float*>(trynewmem_ut(bytes));
        if (divisor) {
            ReorderFloatTable_bn(pot.table, pot.nodes, divisor, nodes);
            dividefloats_ut(table, divisor, table, cellcount(*this));
            freemem_ut(divisor);
        } else {
            // Short of memory, the walk divides in place (it stops at a non-zero cell over
            // a zero divisor).
            const float* aligned = setupalignedwalk(*this, pot);
            divouter_ar(table, aligned, tablemapwork_bn->numinner);
        }
        factor /= pot.factor;
    }
    if (factor < 1.0) RescaleLargePot();
    RescaleSmallPot();
}

void Potential::PotProduct(const Potential& pot1, const Potential& pot2) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(pot1.IsAllocated());
    ASSERT_OR_RETURN_SY(pot2.IsAllocated());
    if (samelist(nodes, pot1.nodes)) {
        if (samelist(nodes, pot2.nodes)) {
            multiplyfloats_ut(pot1.table, pot2.table, table, cellcount(*this));
            factor = pot1.factor * pot2.factor;
        } else {
            CopyFromPot(pot1, nullptr);
            MultiplyPot(pot2);
        }
    } else if (samelist(nodes, pot2.nodes)) {
        CopyFromPot(pot2, nullptr);
        MultiplyPot(pot1);
    } else {
        reorderinto(*this, pot1);
        MultiplyPot(pot2);
    }
    RescaleSmallPot();
}

void Potential::PotQuotient(const Potential& pot1, const Potential& pot2) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(pot1.IsAllocated());
    ASSERT_OR_RETURN_SY(pot2.IsAllocated());
    if (samelist(nodes, pot1.nodes) && samelist(nodes, pot2.nodes)) {
        dividefloats_ut(pot1.table, pot2.table, table, cellcount(*this));
        factor = pot1.factor / pot2.factor;
        if (factor < 1.0) RescaleLargePot();
    } else if (samelist(nodes, pot1.nodes)) {
        CopyFromPot(pot1, nullptr);
        DividePot(pot2);
    } else {
        reorderinto(*this, pot1);
        DividePot(pot2);
    }
    RescaleSmallPot();
}

void Potential::PotDifference(Potential& pot1, Potential& pot2, double reltol) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(pot1.IsAllocated());
    ASSERT_OR_RETURN_SY(pot2.IsAllocated());
    MatchPotFactors(pot1, pot2);
    if (samelist(nodes, pot1.nodes) && samelist(nodes, pot2.nodes)) {
        subtractfloats_ut(pot1.table, pot2.table, table, cellcount(*this), reltol);
        factor = pot1.factor;
        return;
    }
    if (samelist(nodes, pot1.nodes))
        CopyFromPot(pot1, nullptr);
    else
        reorderinto(*this, pot1);
    SubtractPot(pot2, reltol);
}

void Potential::SumOutPot(const Potential& pot, int* map) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(pot.IsAllocated());
    const ptrdiff_t offset = SetupTableMap_bn(tablemapwork_bn, pot.nodes, nodes, map, sizeof(float));
    suminner_ar(pot.table, shifted(table, offset), tablemapwork_bn->numinner);
    factor = pot.factor;
    // A view's table belongs to someone who reads plain values.
    if (!owns) ResetPotFactor();
}

void Potential::MaxOutPot(const Potential& pot, indextype* maxsettings) {
    ASSERT_OR_RETURN_SY(pot.IsAllocated());
    if (!table && !maxsettings) return;
    MaxOutTable_bn(pot.table, pot.nodes, table, nodes, maxsettings);
    factor = pot.factor;
}

int64_t Potential::SamplePotConfig(const bndlist& list, double x, int64_t* tableindex) const {
    ASSERT_OR_RETURN_SY(IsAllocated(), -1);
    const ptrdiff_t offset = SetupSubTableStrides_bn(nodes, list, nullptr, sizeof(float));
    const float* cell = nullptr;
    const ptrdiff_t index = cumsearch_ar(shifted(table, offset), x / factor, &cell);
    ASSERT_OR_RETURN_SY(index >= 0, -1);
    if (tableindex) *tableindex = cell - table;
    return index;
}

int Potential::RemoveNodesWithoutEffect(bndlist* listout, bool keeplast, bool oddsratio) {
    ASSERT_OR_RETURN_SY(IsAllocated(), 0);
    bndlist unwanted;  // stands in when the caller wants no list
    bndlist& remaining = listout ? *listout : unwanted;
    int numremoved = 0;
    for (int i = 0; i < nodes.num() - (keeplast ? 1 : 0);) {
        if (!TableLinkHasNoEffect_bn(nodes, i, table, oddsratio)) {
            ++i;
            continue;
        }
        remaining.clear();
        for (int j = 0; j < nodes.num(); ++j)
            if (j != i) remaining.add(nodes[j]);
        Potential smaller;
        smaller.InitPotOverNodes(remaining);
        if (smaller.MakeFullTable()) {
            remaining.clear();
            for (int j = 0; j < nodes.num(); ++j) remaining.add(nodes[j]);
            break;
        }
        // The rows at every state of the node are alike; take those at state 0.
        nodes[i]->state39 = 0;
        smaller.CopyFromPot(*this, nullptr);
        SwapPot(*this, smaller);
        ++numremoved;
    }
    unwanted.freearray();
    return numremoved;
}
