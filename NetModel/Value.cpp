// The value record: making raw storage a record, releasing its likelihood, and merging a
// state and a real value into it. Marker addresses stand in the likelihood field without
// being owned. A merged record never holds a state that its value or likelihood excludes.
#include "NetModel/Value.h"

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Sort.h"
#include "NetModel/Variable.h"

namespace {

constexpr double VALUE_AGREES = 0.00002;  // a new value agrees with the one held
constexpr double LEVEL_AGREES = 0.00001;  // a value stands for a discrete level

// The state a value stands for: the level it meets (discrete) or the interval that holds
// it (otherwise); -3 when none does or there are no levels.
intstate DerivedState(double x, const Variable& var) {
    if (!var.HasReadableLevels() || var.numstates <= 0) return UNDEF_STATE;
    if (var.discrete == DISCRETE) {
        const int32_t nearest = nearestdbl_ut(x, var.levels, var.numstates);
        return nearlyequal_ut(x, var.levels[nearest], LEVEL_AGREES) ? nearest : UNDEF_STATE;
    }
    const int32_t interval = findinterval_ut(x, var.levels, var.numstates + 1);
    return 0 <= interval && interval < var.numstates ? interval : UNDEF_STATE;
}

}  // namespace

Value::~Value() {
    freelikelihood();
}

void Value::init() {
    value = UNDEF_DBL;
    state = UNDEF_STATE;
    likelihood = nullptr;
    weight = 1.0;
}

void Value::freelikelihood() {
    if (!isblockmarker_ut(likelihood)) freemem_ut(likelihood);
    likelihood = nullptr;
}

bool Value::ExcludesState(intstate st) const {
    return realblock_ut(likelihood) && st >= 0 &&
           likelihood[st] == 0;
}

int Value::MergeStateAndValue(intstate st, double x, const Variable& var) {
    if (st != UNDEF_STATE) {
        // A state beyond the variable's would index its likelihood and levels.
        if (!(0 <= st && st < var.numstates)) {
            ASSERT_SY(st == UNDEF_STATE || (0 <= st && st < var.numstates));
            return 2;
        }
        if (state == UNDEF_STATE) {
            if (ExcludesState(st)) return 2;
            state = st;
            if (x == UNDEF_DBL && value == UNDEF_DBL && var.discrete == DISCRETE && var.HasReadableLevels())
                value = var.levels[st];
        } else if (state != st) {
            return 2;
        }
    }
    if (x == UNDEF_DBL) return 0;
    if (value != UNDEF_DBL) return nearlyequal_ut(x, value, VALUE_AGREES) ? 0 : 1;
    value = x;
    if (st == UNDEF_STATE) {
        const intstate derived = DerivedState(x, var);
        // A state held from before that the new value contradicts is a conflict, not
        // something to overwrite.
        if (state != UNDEF_STATE && derived != UNDEF_STATE && derived != state) {
            value = UNDEF_DBL;
            return 2;
        }
        if (derived != UNDEF_STATE) state = derived;
    }
    if (ExcludesState(state)) {
        value = UNDEF_DBL;
        state = UNDEF_STATE;
        return 2;
    }
    return 0;
}
