// Sizes and indices of tables laid out over node lists (row-major, last node fastest), and
// the odometers over the configurations of a list. Products never pass INT_MAX: a list
// whose table would reach it has no table, and its size is -1.
#include "NetModel/TableLayout.h"

#include <climits>
#include <cstdint>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "NetModel/Node.h"

namespace {

// The list of the nodes after position `from`, sharing the array.
bndlist tailof(const bndlist& bnds, int from) {
    bndlist tail;
    tail.items = bnds.items + from;
    tail.count = bnds.count - from;
    tail.capacity = tail.count;
    return tail;
}

// Row-major index of the states that `stateof` gives per node; -1 as soon as one is
// negative, or (after the report in `checkrange`) at or above its node's count.
template <typename StateOf, typename CheckRange>
int configindexchecked(const bndlist& bnds, StateOf stateof, CheckRange checkrange) {
    int64_t index = 0;
    for (int i = 0; i < bnds.count; ++i) {
        const bnode* bnd = bnds.items[i];
        const intstate state = stateof(bnd);
        if (state < 0 || !checkrange(bnd)) return -1;
        index = index * bnd->var.numstates + state;
        if (index > INT_MAX) return -1;  // no table over this list can exist
    }
    return static_cast<int>(index);
}

// Splits an index into states, last node first, handing each to `put` (node position,
// state). False when the index is negative or something is left over.
template <typename Put> bool splitindex(int index, const bndlist& bnds, Put put) {
    if (index < 0) return false;
    for (int i = bnds.count - 1; i >= 0; --i) {
        const int k = bnds.items[i]->var.numstates;
        if (k <= 0) return false;
        put(i, static_cast<intstate>(index % k));
        index /= k;
    }
    return index == 0;
}

// One odometer step over the states that `state` (node position) gives access to.
template <typename StateAt> bool odometerstep(const bndlist& bnds, StateAt state) {
    for (int i = bnds.count - 1; i >= 0; --i) {
        intstate& s = state(i);
        if (++s < bnds.items[i]->var.numstates) return false;
        s = 0;
    }
    return true;
}

// A level of a continuous node, or UNDEF_DBL when it has none to read.
double levelof(const bnode* bnd, int index) {
    return bnd->var.HasReadableLevels() ? bnd->var.levels[index] : UNDEF_DBL;
}

double* newdoubles(int count) {
    return static_cast<double*>(newzeromem_ut(static_cast<size_t>(count), sizeof(double)));
}
}  // namespace

// ---- Sizes ----

int NumProduct(const bndlist& bnds) {
    int num = 1;
    for (int i = 0; i < bnds.count; ++i) {
        const bnode* bnd = bnds.items[i];
        if (bnd->var.numstates <= 0) return 0;
        // Past the cap there is no table; going on would overflow.
        ASSERT_OR_RETURN_SY(bnd->var.numstates == 0 || num < INT_MAX / bnd->var.numstates, -1);
        num *= bnd->var.numstates;
    }
    return num;
}

double NumConfigsReal_bn(const bndlist& bnds) {
    double num = 1;
    for (int i = 0; i < bnds.count; ++i) {
        const int k = bnds.items[i]->var.numstates;
        if (k <= 0) return 0;
        if (num >= MAX_NUM_CONFIGS_REAL / k) return MAX_NUM_CONFIGS_REAL;
        num *= k;
    }
    return num;
}

int NumProductAfter_bn(int ofbndn, const bndlist& bnds) {
    ASSERT_OR_RETURN_SY(0 <= ofbndn && ofbndn < bnds.num(), 1);
    return NumProduct(tailof(bnds, ofbndn + 1));
}

// ---- Indices ----

int ConfigIndex_bn(const bndlist& bnds, const intstate* states) {
    // Unchecked states may carry the sum anywhere; unsigned arithmetic keeps that defined.
    uint64_t index = 0;
    for (int i = 0; i < bnds.count; ++i)
        index = index * static_cast<uint64_t>(bnds.items[i]->var.numstates) +
                static_cast<uint64_t>(static_cast<int64_t>(states[i]));
    return static_cast<int>(static_cast<int32_t>(index));
}

bool IndexToConfig_bn(int index, const bndlist& bnds, intstate* states) {
    return splitindex(index, bnds, [&](int i, intstate s) { states[i] = s; });
}

bool SetCurrentConfig_bn(int index, const bndlist& bnds) {
    return splitindex(index, bnds, [&](int i, intstate s) { bnds.items[i]->state39 = s; });
}

int CurrentConfigIndex_bn(const bndlist& bnds) {
    return configindexchecked(
        bnds, [](const bnode* bnd) { return bnd->state39; },
        [](const bnode* bnd) {
            ASSERT_OR_RETURN_SY(0 <= bnd->state39 && bnd->state39 < bnd->var.numstates, false);
            return true;
        });
}

int CalcValConfigIndex_bn(const bndlist& bnds) {
    return configindexchecked(
        bnds, [](const bnode* bnd) { return bnd->calcval.GetState(); },
        [](const bnode* bnd) {
            ASSERT_OR_RETURN_SY(0 <= bnd->calcval.GetState() && bnd->calcval.GetState() < bnd->var.numstates,
                                false);
            return true;
        });
}

// ---- Odometers ----

intstate* NewConfigStates_bn(const bndlist& bnds) {
    return static_cast<intstate*>(newzeromem_ut(static_cast<size_t>(bnds.count), sizeof(intstate)));
}

bool NextConfig_bn(intstate* states, const bndlist& bnds) {
    return odometerstep(bnds, [&](int i) -> intstate& { return states[i]; });
}

int ConfigCarryLength_bn(const intstate* states, const bndlist& bnds) {
    for (int i = bnds.count - 1; i >= 0; --i)
        if (states[i] < bnds.items[i]->var.numstates - 1) return bnds.count - i;
    return bnds.count + 1;
}

bool NextCurrentConfig_bn(const bndlist& bnds) {
    if (!bnds.items) return true;
    return odometerstep(bnds, [&](int i) -> intstate& { return bnds.items[i]->state39; });
}

bool NextConfigInRanges_bn(int* values, const int* first, const int* last, int n) {
    for (int i = n - 1; i >= 0; --i) {
        if (++values[i] <= last[i]) return false;
        values[i] = first[i];
    }
    return true;
}

intstate* StartIntervalConfig_bn(const bndlist& bnds, double** lower, double** upper) {
    *lower = newdoubles(bnds.count);
    *upper = newdoubles(bnds.count);
    for (int i = 0; i < bnds.count; ++i) {
        const bnode* bnd = bnds.items[i];
        const bool continuous = bnd->var.IsContinuous();
        (*lower)[i] = continuous ? levelof(bnd, 0) : 0;
        (*upper)[i] = continuous ? levelof(bnd, 1) : 0;
    }
    return NewConfigStates_bn(bnds);
}

bool NextIntervalConfig_bn(intstate* states, double* lower, double* upper, const bndlist& bnds) {
    for (int i = bnds.count - 1; i >= 0; --i) {
        const bnode* bnd = bnds.items[i];
        intstate& s = states[i];
        if (++s >= bnd->var.numstates) s = 0;
        if (bnd->var.IsContinuous()) {
            lower[i] = levelof(bnd, s);
            upper[i] = levelof(bnd, s + 1);
        } else {
            lower[i] = upper[i] = s;
        }
        if (s != 0) return false;
    }
    return true;
}

int* StartPointConfig_bn(const bndlist& bnds, double** values) {
    *values = newdoubles(bnds.count);
    for (int i = 0; i < bnds.count; ++i) {
        const bnode* bnd = bnds.items[i];
        (*values)[i] = bnd->var.IsContinuous() ? levelof(bnd, 0) : 0;
    }
    return NewConfigStates_bn(bnds);
}

bool NextPointConfig_bn(int* indices, double* values, const bndlist& bnds) {
    for (int i = bnds.count - 1; i >= 0; --i) {
        const bnode* bnd = bnds.items[i];
        const bool continuous = bnd->var.IsContinuous();
        const int numpoints = continuous ? bnd->var.numstates + 1 : bnd->var.numstates;
        int& p = indices[i];
        if (++p >= numpoints) p = 0;
        values[i] = continuous ? levelof(bnd, p) : p;
        if (p != 0) return false;
    }
    return true;
}

int ThresholdStates_bn(const int* indices, const bndlist& bnds, intstate* below, intstate* above) {
    for (int i = 0; i < bnds.count; ++i) {
        const bnode* bnd = bnds.items[i];
        const int k = bnd->var.numstates;
        const int p = indices[i];
        if (p <= 0) {
            below[i] = above[i] = 0;
        } else if (p >= k) {
            below[i] = above[i] = k - 1;
        } else {
            below[i] = bnd->var.IsContinuous() ? p - 1 : p;
            above[i] = p;
        }
    }
    return bnds.count;
}
