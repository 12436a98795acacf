// Potentials, one table at a time: fills, totals, added numbers and learning counts, the row
// operations of a CPT (a row is the last node's states for one configuration of the others)
// and yes/no tests. Values given and returned are true values (cell x factor); the markers
// UNDEF_FLT and IMPOSS_FLT never become ordinary numbers through these operations.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/FourFloats.h"
#include "Basic/SpecialVals.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/TableFuncs.h"
#include "NetModel/Potential.h"

namespace {
// Row normalising shares its complaint about stray negative entries with the vector routines.

// Counts and added numbers closer to 0 than this are taken as 0.
constexpr double COUNT_TOLERANCE = 2e-6;
// A row summing to less than this is short of a probability vector, and a cell below it is
// not a certainty.
constexpr double NEAR_ONE = 0.999998;

bool ismarker(float cell) {
    return cell == UNDEF_FLT || cell == IMPOSS_FLT;
}

// The state count of the last node; a potential without nodes has one one-cell row.
int rowlength(const Potential& pot) {
    return pot.nodes.num() >= 1 ? pot.nodes[pot.nodes.num() - 1]->var.numstates : 1;
}

int64_t numrows(const Potential& pot, int m) {
    return m > 0 && pot.size > 0 ? pot.size / m : 0;
}

// Calls f with each row of m cells.
template <typename F>
void forEachRow(Potential& pot, int m, F f) {
    const int64_t rows = numrows(pot, m);
    for (int64_t r = 0; r < rows; ++r)
        f(r, pot.table + static_cast<ptrdiff_t>(r) * m);
}

// True when some cell passes the test; false without a table.
template <typename F>
bool anycell(const Potential& pot, F test) {
    if (!pot.IsAllocated()) return false;
    for (int64_t i = 0; i < pot.size; ++i)
        if (test(pot.table[i])) return true;
    return false;
}
}  // namespace

// ---- Fills and totals ----

void Potential::FillPot(float v) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    factor = 1.0;
    const double total = std::fabs(static_cast<double>(v) * size);
    if (!ismarker(v) && total < SMALL_POT_TOTAL && total != 0) {
        // The cells alone would underflow: keep them at 1/size and the magnitude in the factor.
        factor = total;
        v = static_cast<float>((v > 0 ? 1.0 : -1.0) / size);
    }
    for (int64_t i = 0; i < size; ++i)
        table[i] = v;
}

void Potential::ZeroUndefCells() {
    if (!IsAllocated()) {
        AllocPotTable();
        if (IsAllocated()) FillPot(0);
        return;
    }
    for (int64_t i = 0; i < size; ++i)
        if (table[i] == UNDEF_FLT) table[i] = 0;
}

void Potential::FillFromFuncStates(const intstate* states) {
    // Without a table the potential simply stays without one; the shortage was reported.
    MakeFullTable();
    if (!IsAllocated()) return;
    FuncTableToCPT_bn(states, nodes, table);
    factor = 1.0;  // the cells are the true 0s and 1s
}

double Potential::PotTotal() const {
    ASSERT_OR_RETURN_SY(IsAllocated(), 0);
    return sumfloats_ut(table, size) * factor;
}

float Potential::MinPotCell() const {
    return minfloat_ut(table, IsAllocated() ? size : 0);
}

// ---- Adding and changing values ----

void Potential::AddToPot(double x) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    const double d = x / factor;
    for (int64_t i = 0; i < size; ++i) {
        if (table[i] < 0) continue;
        const float sum = static_cast<float>(table[i] + d);
        table[i] = sum < COUNT_TOLERANCE ? 0.0f : sum;
    }
}

void Potential::AddToDefinedCells(double x) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    const double d = x / factor;
    const double cancelled = 1e-5 * std::fabs(d);
    for (int64_t i = 0; i < size; ++i) {
        if (ismarker(table[i])) continue;
        const double sum = table[i] + d;
        table[i] = std::fabs(sum) < cancelled ? 0.0f : static_cast<float>(sum);
    }
}

void Potential::LinearPot(double a, double b) {
    ASSERT_OR_RETURN_SY(IsAllocated());
    const double offset = b / factor;
    for (int64_t i = 0; i < size; ++i)
        if (table[i] >= 0) table[i] = static_cast<float>(a * table[i] + offset);
}

int Potential::AddCount(const intstate* states, double amount, float* oldout, float** cellout) {
    ASSERT_OR_RETURN_SY(IsAllocated(), 0);
    for (int i = 0; i < nodes.num(); ++i)
        ASSERT_OR_RETURN_SY(0 <= states[i] && states[i] < nodes[i]->var.numstates, 0);
    const int64_t index = PotConfigIndex(states);
    // The row's total becomes the node's experience, a float too: a row that would total
    // past what a float holds (or a weight that is no number) leaves the cell as it is.
    const int m = std::max(rowlength(*this), 1);
    const int64_t start = index - index % m;
    double total = amount / factor;
    for (int64_t i = start; i < start + m; ++i)
        if (!ismarker(table[i])) total += table[i];
    if (!(total <= FLT_MAX)) {
        // As a refused unlearning: the caller's undo step keeps this cell's own value.
        if (oldout) {
            *oldout = table[index];
            if (cellout) *cellout = &table[index];
        }
        return COUNT_BEYOND_TABLE;
    }
    return AddCountAt(index, amount, oldout, cellout);
}

int Potential::AddCountAt(int64_t index, double amount, float* oldout, float** cellout) {
    ASSERT_OR_RETURN_SY(IsAllocated(), 0);
    ASSERT_OR_RETURN_SY(0 <= index && index < size, 0);
    float& cell = table[index];
    const float old = cell;
    if (oldout) {
        *oldout = old;
        if (cellout) *cellout = &cell;
    }
    const float d = static_cast<float>(amount / factor);
    const float result = cell + d;
    if (result >= 0) {
        cell = result;
    } else if (result >= -COUNT_TOLERANCE) {
        cell = 0;
    } else {
        cell = old;  // more would be taken away than was ever added
        return COUNT_BELOW_ZERO;
    }
    return 0;
}

void Potential::ScalePotInto(double ncases, Potential& out) const {
    ASSERT_OR_RETURN_SY(ncases != UNDEF_DBL);
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(out.IsAllocated() && out.size == size);
    for (int64_t i = 0; i < size; ++i)
        if (table[i] >= 0) out.table[i] = static_cast<float>(ncases * table[i]);
    out.factor = factor;
}

void Potential::MultiplyRowsInto(const float* vector, Potential& out, int m) const {
    ASSERT_OR_RETURN_SY(IsAllocated());
    ASSERT_OR_RETURN_SY(m >= 1);
    ASSERT_OR_RETURN_SY(out.IsAllocated() && out.size == size);
    for (int64_t i = 0; i < size; ++i)
        if (table[i] >= 0) out.table[i] = static_cast<float>(static_cast<double>(vector[i / m]) * table[i]);
    out.factor = factor;
}

// ---- Row operations ----

void Potential::CompletePotRows() {
    const int m = rowlength(*this);
    if (!IsAllocated()) {
        AllocPotTable();
        if (IsAllocated() && m >= 1) FillPot(static_cast<float>(1.0 / m));
        return;
    }
    ResetPotFactor();
    forEachRow(*this, m, [m](int64_t, float* row) { FillUndefProbs_bn(row, m); });
}

void Potential::RandomizePotRows() {
    ASSERT_OR_RETURN_SY(IsAllocated());
    factor = 1.0;  // every cell is replaced, so nothing to rescale
    const int m = rowlength(*this);
    forEachRow(*this, m, [m](int64_t, float* row) { RandomProbVector_bn(row, m); });
}

void Potential::NormalizeRowsWithSums(float* sums, int m) {
    if (!IsAllocated() || m < 1) return;
    ResetPotFactor();
    forEachRow(*this, m, [sums, m](int64_t r, float* row) {
        double sum = 0;
        for (int i = m - 1; i >= 0; --i) {
            if (row[i] >= 0) {
                sum += row[i];
                continue;
            }
            sums[r] = 1.0f;
            if (ismarker(row[i])) return;  // an undefined or impossible row stays as it is
            if (ASSERT_FAILED_SY("0")) return;
        }
        sums[r] = static_cast<float>(sum);
        if (sum != 0)
            for (int i = 0; i < m; ++i)
                row[i] = static_cast<float>(row[i] / sum);
    });
}

void Potential::NormalizePot() {
    if (!IsAllocated()) return;
    ResetPotFactor();
    // The markers are not values: they neither count in the sum nor get divided.
    double sum = 0;
    for (int64_t i = 0; i < size; ++i)
        if (!ismarker(table[i])) sum += table[i];
    // A table of zeros has no distribution to scale to; it is left as it is.
    if (sum == 1.0 || sum == 0) return;
    for (int64_t i = 0; i < size; ++i)
        if (!ismarker(table[i])) table[i] = static_cast<float>(table[i] / sum);
}

bool Potential::ZeroIncompleteRows() {
    if (!IsAllocated()) return false;
    ResetPotFactor();
    bool allincomplete = true;
    const int m = rowlength(*this);
    forEachRow(*this, m, [&allincomplete, m](int64_t, float* row) {
        double sum = 0;
        for (int i = 0; i < m; ++i) {
            sum += row[i];
            if (row[i] > 1) row[i] = 1;
        }
        if (sum >= NEAR_ONE) {
            allincomplete = false;
        } else if (sum != 0) {
            std::fill(row, row + m, 0.0f);
        }
    });
    return allincomplete;
}

// ---- Tests ----

bool Potential::SamePotTable(const Potential& other) const {
    if (table == other.table) return true;
    if (!table || !other.table || size != other.size) return false;
    return std::memcmp(table, other.table, static_cast<size_t>(size) * sizeof(float)) == 0;
}

bool Potential::AllCellsDefined(int64_t* indexout) const {
    if (!IsAllocated()) return false;
    // Blocks without a mark are passed by one test each, four cells a comparison (every CPT
    // is looked at by each compile); the block with the first mark, and the cells after the
    // last whole block, are looked at one by one.
    using namespace fourfloats;
    constexpr int BLOCK = 64;
    const vfloat undefined = splat(UNDEF_FLT);
    int64_t i = 0;
    for (; i + BLOCK <= size; i += BLOCK) {
        vmask marked = {0, 0, 0, 0};
        for (int k = 0; k < BLOCK; k += VLEN) marked |= loadv(table + i + k) == undefined;
        if ((marked[0] | marked[1] | marked[2] | marked[3]) != 0) break;
    }
    for (; i < size; ++i) {
        if (table[i] == UNDEF_FLT) {
            if (indexout) *indexout = i;
            return false;
        }
    }
    return true;
}

bool Potential::AllCellsZero() const {
    return IsAllocated() && !anycell(*this, [](float c) { return c != 0; });
}

bool Potential::AllCellsNearOne(double tol) const {
    const float low = static_cast<float>((1 - tol) / factor);
    const float high = static_cast<float>((1 + tol) / factor);
    return IsAllocated() && !anycell(*this, [low, high](float c) { return !(low <= c && c <= high); });
}

bool Potential::IsZeroOneTable() const {
    const float one = static_cast<float>(NEAR_ONE / factor);
    return IsAllocated() && !anycell(*this, [one](float c) { return c != 0 && !(c >= one); });
}

bool Potential::HasZeroCell() const {
    return anycell(*this, [](float c) { return c == 0; });
}
