// All-zero rows made uniform. The fill works on stored cells; the potential's form passes
// it the stored value whose true value is 1/n.

#include "NetModel/ZeroRows.h"

#include <algorithm>

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "NetModel/Node.h"
#include "NetModel/Potential.h"
#include "NetModel/TableLayout.h"

namespace {

bool zerorow(const float* row, int n) {
    return std::all_of(row, row + n, [](float cell) { return cell == 0.0f; });
}

// The row length of a potential and its row count; false when the layout holds no rows.
bool rowsof(const Potential& pot, int* n, int* numrows) {
    ASSERT_OR_RETURN_SY(pot.nodes.num() >= 1, false);
    if (!pot.IsAllocated() || pot.size <= 0) return false;
    *n = pot.nodes[pot.nodes.num() - 1]->var.numstates;
    if (*n <= 0) return false;
    *numrows = static_cast<int>(pot.size / *n);  // a node table: its rows fit an int
    return true;
}

// All nodes but the last: the list a row's configuration runs over.
bndlist rownodes(const Potential& pot) {
    bndlist parents;
    parents.items = pot.nodes.items;
    parents.count = parents.capacity = pot.nodes.num() - 1;
    return parents;
}

bool inrange(const intstate* config, const bndlist& parents) {
    for (int32_t i = 0; i < parents.count; ++i)
        if (config[i] < 0 || config[i] >= parents.items[i]->var.numstates) return false;
    return true;
}

// The first cell of the configuration's row, or NULL (after an assertion for a
// configuration outside the potential).
float* rowat(const Potential& pot, const intstate* config) {
    ASSERT_OR_RETURN_SY(inrange(config, rownodes(pot)), nullptr);
    return pot.table + pot.PotRowOffset(config);
}
}  // namespace

bool HasZeroRow(const Potential& pot) {
    int n = 0, numrows = 0;
    if (!rowsof(pot, &n, &numrows)) return false;
    for (int r = 0; r < numrows; ++r)
        if (zerorow(pot.table + static_cast<ptrdiff_t>(r) * n, n)) return true;
    return false;
}

int MakeZeroRowsUniform(Potential& pot) {
    int n = 0, numrows = 0;
    if (!rowsof(pot, &n, &numrows)) return 0;
    return FillZeroRowsUniform_bn(pot.table, n, numrows, 1.0 / pot.factor);
}

int FillZeroRowsUniform_bn(float* table, int n, int numrows, double x) {
    if (!table || n <= 0) return 0;
    const float cell = static_cast<float>(x / n);
    int changed = 0;
    for (int r = 0; r < numrows; ++r) {
        float* row = table + static_cast<ptrdiff_t>(r) * n;
        if (!zerorow(row, n)) continue;
        std::fill(row, row + n, cell);
        ++changed;
    }
    return changed;
}

bool FindZeroRowFrom(const Potential& pot, intstate* config) {
    int n = 0, numrows = 0;
    if (!rowsof(pot, &n, &numrows)) return false;
    const bndlist parents = rownodes(pot);
    for (;;) {
        const float* row = rowat(pot, config);
        if (!row) return false;
        if (zerorow(row, n)) return true;
        if (NextConfig_bn(config, parents)) return false;
    }
}

void ZeroRowAt(Potential& pot, const intstate* config) {
    int n = 0, numrows = 0;
    if (!rowsof(pot, &n, &numrows)) return;
    if (float* row = rowat(pot, config)) std::fill(row, row + n, 0.0f);
}

namespace {
void replacecells(float* cells, int64_t count, float from, float to) {
    if (!cells) return;
    std::replace(cells, cells + count, from, to);
}
}  // namespace

void ImpossToTiny_bn(float* cells, int64_t count) { replacecells(cells, count, IMPOSS_FLT, TINY_IMPOSS_BN); }

void TinyToImposs_bn(float* cells, int64_t count) { replacecells(cells, count, TINY_IMPOSS_BN, IMPOSS_FLT); }

void ImpossToZero_bn(float* table, int32_t numstates, int64_t numrows) {
    if (numstates <= 0 || numrows <= 0) return;
    replacecells(table, numrows * numstates, IMPOSS_FLT, 0.0f);
}

void MarkZeroRowsImposs_bn(float* table, int32_t numstates, int64_t numrows) {
    if (!table) return;
    if (ASSERT_GIVES_UP_SY(numstates >= 1)) return;
    for (int64_t r = 0; r < numrows; ++r) {
        float* row = table + r * numstates;
        if (zerorow(row, numstates)) std::fill(row, row + numstates, IMPOSS_FLT);
    }
}
