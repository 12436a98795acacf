// Link effect and function-table conversion over CPTs laid out on node lists. Nothing here
// keeps state: every function reads its arguments and writes only the table it is given.

#include "NetModel/TableFuncs.h"

#include <algorithm>

#include "Basic/SpecialVals.h"
#include "NetModel/TableLayout.h"
#include "NetModel/TableWalks.h"
#include "NetModel/Node.h"

namespace {
// Below TINY a probability counts as 0; at or above NEAR_ONE as 1.
constexpr double TINY = 4.70197740328915e-38;  // 2^-124
constexpr double NEAR_ONE = 1 - 1.0 / (1 << 20);
// The largest ratio that still counts as no effect.
constexpr double NO_EFFECT_RATIO = 1.00002;
}  // namespace

double OddsRatio_bn(double a, double b) {
    double x = std::min(a, b);
    double y = std::max(a, b);
    if (x <= TINY) return y > TINY ? INFINITY_DBL : 1;
    if (y >= NEAR_ONE) return x < NEAR_ONE ? INFINITY_DBL : 1;
    return (y / (1 - y)) / (x / (1 - x));
}

double ProbRatio_bn(double a, double b) {
    double x = std::min(a, b);
    double y = std::max(a, b);
    if (x > TINY) return y / x;
    if (x >= -TINY) return y > TINY ? INFINITY_DBL : 1;
    return y >= -TINY ? INFINITY_DBL : x / y;
}

bool TableLinkHasNoEffect_bn(const bndlist& family, int i, const float* table, bool odds) {
    return FuncRange_bn(table, family, i, odds ? OddsRatio_bn : ProbRatio_bn, 0, NO_EFFECT_RATIO,
                        nullptr, nullptr);
}

void FuncTableToCPT_bn(const intstate* states, const bndlist& family, float* table) {
    if (family.num() == 0) return;
    int numstates = family[family.num() - 1]->var.numstates;
    int size = NumProduct(family);
    if (numstates <= 0 || size <= 0) return;
    int numrows = size / numstates;
    for (int row = 0; row < numrows; ++row) {
        float* cells = table + static_cast<ptrdiff_t>(row) * numstates;
        intstate st = states[row];
        if (st == IMPOSS_STATE) {
            std::fill(cells, cells + numstates, 0.0f);
        } else if (st == UNDEF_STATE || st >= numstates) {
            // A state beyond the child's count names no cell: the row is undefined.
            std::fill(cells, cells + numstates, UNDEF_FLT);
        } else {
            std::fill(cells, cells + numstates, 0.0f);
            cells[std::max(st, 0)] = 1.0f;
        }
    }
}

bool CPTToFuncTable_bn(const float* table, const bndlist& family, intstate* states, bool best) {
    if (family.num() == 0) return false;
    const int numstates = family[family.num() - 1]->var.numstates;
    const int size = NumProduct(family);
    if (numstates <= 0 || size <= 0) return false;
    const int numrows = size / numstates;
    bool deterministic = true;
    for (int row = 0; row < numrows; ++row) {
        const float* cells = table + static_cast<ptrdiff_t>(row) * numstates;
        intstate state = IMPOSS_STATE;  // a row of zeros
        float largest = 0;
        bool ended = false;
        for (int s = 0; s < numstates && !ended; ++s) {
            const float cell = cells[s];
            if (cell == 1.0f) {
                state = s;
                ended = true;
            } else if (cell < 0) {
                ended = true;
                if (cell == UNDEF_FLT)
                    state = UNDEF_STATE;
                else if (cell == IMPOSS_FLT)
                    state = IMPOSS_STATE;
                else
                    deterministic = false;
            } else if (cell > 0) {
                if (!best) deterministic = false;
                if (cell > largest) {
                    largest = cell;
                    state = s;
                }
            }
        }
        states[row] = state;
    }
    return deterministic;
}
