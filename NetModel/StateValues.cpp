// State names and real values of nodes: texts and reals to state numbers, the match of two
// nodes' variables, and a node's expected value from its beliefs. Failures are negative
// answers; reports are made only where the mode or the variant asks for them.
#include "NetModel/ModelReports.h"
#include "NetModel/StateValues.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Basic/ArrayNum.h"
#include "Basic/ArrayStrings.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Sort.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/BeliefFlags.h"
#include "NetModel/EngineServices.h"
#include "NetModel/KindNames.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/Units.h"
#include "NetModel/Variable.h"

namespace {

// This tolerance decides whether a real value counts as one of a discrete variable's levels; it is
// much looser than LEVELS_MATCH, which compares the levels of two variables with each other.
constexpr double LEVEL_AGREES = 1e-5;                  // a value stands for a discrete level
constexpr double LEVELS_MATCH = 2.220446049250313e-14;  // 100 double epsilons

bool HasNames(const Variable& var) {
    return realblock_ut(var.states);
}

// The whole text as a base-10 integer that is a state of the variable; the range is
// checked on the 64-bit value, so a huge number never wraps into a state.
bool ReadStateNumber(const char* text, const Variable& var, intstate* state) {
    char* end = nullptr;
    // strtoll sets errno only on failure and never clears it, so an ERANGE left by an earlier call
    // would otherwise reject a good number.
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    // Text left after the digits, as in "3a", means this is no state number.
    if (*end != '\0' || errno == ERANGE) return false;
    if (n < 0 || n >= var.numstates) return false;
    *state = static_cast<intstate>(n);
    return true;
}

// The steps a name and a case-file value share; NO_SUCH_STATE when nothing matched.
intstate StateOfText(const char* name, const Variable& var) {
    // The prefixes are settled before the names: a text starting with '#' or '@' is never looked
    // up among the state names here. The answer may also be UNDEF_STATE or IMPOSS_STATE, so a
    // negative result does not by itself mean that nothing matched.
    intstate state;
    if (name[0] == '#') return ReadStateNumber(name + 1, var, &state) ? state : NO_SUCH_STATE;
    if (name[0] == '@') {
        if (std::strcmp(name, "@undef") == 0) return UNDEF_STATE;
        if (std::strcmp(name, "@imposs") == 0) return IMPOSS_STATE;
        return NO_SUCH_STATE;
    }
    if (name[0] == '\0') return NO_SUCH_STATE;
    if (HasNames(var)) {
        // Names go before plain numbers, so a state actually named "2" is found by its name,
        // whatever its position.
        const int found = findstr_ut(name, var.states, var.numstates, 0);
        if (found >= 0) return found;
    }
    // A bare number counts as a state number only when the variable has no levels; with levels it
    // could as well be meant as a real value. The "#2" form has no such doubt and is accepted in
    // both cases.
    if (!var.HasLevels() && ReadStateNumber(name, var, &state)) return state;
    return NO_SUCH_STATE;
}

// The interval of x among the thresholds: a state, or below / above the range.
intstate IntervalState(double x, const Variable& var) {
    // There is one threshold more than there are states: thresholds 0, 10, 20 bound two intervals,
    // and 15 lies in interval 1. An interval number of numstates or more is past the last
    // threshold.
    const int32_t interval = findinterval_ut(x, var.levels, var.numstates + 1);
    if (interval < 0) return BELOW_RANGE_STATE;
    if (interval >= var.numstates) return ABOVE_RANGE_STATE;
    return interval;
}

double LowestThreshold(const Variable& var) {
    // Taking the smaller of the two ends gives the right bound for thresholds that run downwards
    // as well as upwards.
    return std::min(var.levels[0], var.levels[var.numstates]);
}

double HighestThreshold(const Variable& var) {
    return std::max(var.levels[0], var.levels[var.numstates]);
}

const char* Word(const char* const* words, int count, int32_t code) {
    // Codes outside the table give "unknown" instead of a read beyond its end.
    return 0 <= code && code < count ? words[code] : "unknown";
}

bool BeliefsCurrent(const bnode* node) {
    // A decision node's beliefs are judged by whether its net is compiled, those of other kinds by
    // the node's own flag.
    if (node->kind == DECISION_NODE) return IsNetCompiled_bn(node);
    return node->beliefvalid;
}

}  // namespace

// ---- Names ----

intstate StateOfName_bn(const char* name, const bnode* node) {
    if (!name) {
        ASSERT_FAILED_SY("statename");
        return NO_SUCH_STATE;
    }
    return StateOfText(name, node->var);
}

// A result of 0 or more is a state, and every failure ends as UNDEF_STATE, so case readers never
// see NO_SUCH_STATE. What StateOfText cannot place gets two more chances on a node with names: a
// match without regard to case, then a state called "other".
intstate CaseValueToState_bn(const char* name, const bnode* node) {
    if (!name) {
        ASSERT_FAILED_SY("statename");
        return UNDEF_STATE;
    }
    const Variable& var = node->var;
    const intstate state = StateOfText(name, var);
    if (state >= 0) return state;
    if (!HasNames(var)) return UNDEF_STATE;
    if (state == NO_SUCH_STATE) {
        // The match that ignores case comes only after the exact one has failed, so states "a" and
        // "A" can still be told apart when the text is exact.
        const int found = findstri_ut(name, var.states, var.numstates, 0);
        if (found >= 0) return found;
    }
    // The last state is where "other" usually stands, so it is tried first.
    const int other = findstri_ut("other", var.states, var.numstates, var.numstates - 1);
    return other >= 0 ? other : UNDEF_STATE;
}

// ---- Real values ----

intstate ValueToState_bn(double value, bnode* node, int mode) {
    // Mode 0 neither reports nor changes the node. Higher modes report a value that a discrete
    // variable cannot take. For a continuous variable, modes 1 and 2 widen the range to admit the
    // value, and mode 3 reports that it lies outside. A node without states is reported from mode
    // 3 on.
    const Variable& var = node->var;
    if (var.numstates == 0) {
        if (mode >= 3)
            showerror_sy(ERROR_SY(modelreport::GreaterNodeNotDiscretized),
                         var.name);
        return NO_SUCH_STATE;
    }
    if (value == UNDEF_DBL) return UNDEF_STATE;
    if (var.discrete == DISCRETE && var.HasReadableLevels()) {
        const int32_t nearest = nearestdbl_ut(value, var.levels, var.numstates);
        // The nearest level must also agree with the value; nothing is rounded to a state. With
        // levels 1, 5 and 10, the value 6 is nearest to 5 but gives NO_SUCH_STATE.
        if (nearlyequal_ut(value, var.levels[nearest], LEVEL_AGREES)) return nearest;
        if (mode > 0)
            showerror_sy(ERROR_SY(modelreport::GreaterNodeValueFar),
                         var.name, value, var.levels[nearest]);
        return NO_SUCH_STATE;
    }
    if (var.discrete == DISCRETE) {
        // A discrete variable without levels takes the value itself as the state number, so it
        // must be whole: 2.5 differs from its rounded number and is refused.
        const int number = roundtoint_ut(value);
        if (number != value) {
            if (mode > 0)
                showerror_sy(ERROR_SY(modelreport::GreaterNodeValueNotInteger),
                             var.name, value);
            return NO_SUCH_STATE;
        }
        if (number < 0) {
            if (mode > 0)
                showerror_sy(ERROR_SY(modelreport::GreaterNodeStateNegative),
                             var.name, number);
            return BELOW_RANGE_STATE;
        }
        if (number > var.numstates - 1) {
            if (mode > 0)
                showerror_sy(ERROR_SY(modelreport::GreaterNodeStateTooHigh),
                             var.name, number, var.numstates - 1);
            return ABOVE_RANGE_STATE;
        }
        return number;
    }
    // Without thresholds there is nothing to place the value in.
    if (!var.HasReadableLevels()) {
        ASSERT_FAILED_SY("bnd->var.HasLevels()");
        return NO_SUCH_STATE;
    }
    const intstate state = IntervalState(value, var);
    if (state >= 0) return state;
    // Modes 1 and 2 take the value by widening the range, then place it as mode 3 does.
    if (mode == 1 || mode == 2) {
        // The second call uses mode 3, which never widens, so the recursion ends after one step.
        // It also reads the node's levels afresh, now that the range may have changed.
        EngineServices_bn().ExtendNodeRange_bn(node, value, true);
        return ValueToState_bn(value, node, 3);
    }
    if (mode == 3) {
        if (state == BELOW_RANGE_STATE)
            showerror_sy(ERROR_SY(modelreport::GreaterNodeBelowLowest),
                         var.name, value, LowestThreshold(var), var.UnitsName());
        else
            showerror_sy(ERROR_SY(modelreport::GreaterNodeAboveHighest),
                         var.name, value, HighestThreshold(var), var.UnitsName());
    }
    return state;
}

// One bad value does not stop the others: its node gets UNDEF_STATE, the rest are still placed,
// and the answer becomes -1. An undefined value is not a failure. Both arrays need one entry per
// node, in the order of `nodes`.
int ValuesToStates_bn(const double* values, const bndlist& nodes, intstate* states) {
    int result = 0;
    for (int32_t i = 0; i < nodes.num(); ++i) {
        intstate state = ValueToState_bn(values[i], nodes[i], 0);
        if (state < 0 && state != UNDEF_STATE && state != IMPOSS_STATE) {
            state = UNDEF_STATE;
            result = -1;
        }
        states[i] = state;
    }
    return result;
}

// Unlike ValueToState_bn, this does not read a whole number as a state when a discrete variable
// has no levels; that case gives NO_SUCH_STATE. It neither reports nor widens the range.
intstate Variable::StateOfValue(double value) const {
    if (value == UNDEF_DBL) return UNDEF_STATE;
    if (!HasReadableLevels() || numstates <= 0) return NO_SUCH_STATE;
    if (discrete != DISCRETE) return IntervalState(value, *this);
    const int32_t nearest = nearestdbl_ut(value, levels, numstates);
    return nearlyequal_ut(value, levels[nearest], LEVEL_AGREES) ? nearest : NO_SUCH_STATE;
}

intstate Variable::StateOfValueChecked(double value) const {
    const intstate state = StateOfValue(value);
    if (state >= 0 || state == UNDEF_STATE) return state;
    // NO_SUCH_STATE can mean missing levels or a value far from every level, so the conditions of
    // StateOfValue are tested again to choose the report. The state returned is the same as
    // without the check.
    if (!HasReadableLevels() || numstates <= 0) {
        if (discrete == DISCRETE)
            showerror_sy(ERROR_SY(modelreport::VariableWithoutLevels),
                         name);
        else
            showerror_sy(ERROR_SY(modelreport::VariableNotDiscretized),
                         name);
    } else if (discrete == DISCRETE) {
        showerror_sy(ERROR_SY(modelreport::VariableValueFar), name,
                     value, levels[nearestdbl_ut(value, levels, numstates)]);
    } else if (state == BELOW_RANGE_STATE) {
        showerror_sy(ERROR_SY(modelreport::VariableBelowLowest), name, value,
                     LowestThreshold(*this));
    } else {
        showerror_sy(ERROR_SY(modelreport::VariableAboveHighest), name,
                     value, HighestThreshold(*this));
    }
    return state;
}

// ---- Compatibility of two variables ----

bool CheckNodeVarsMatch_bn(const bnode* node, const bnode* required, char* message) {
    // The tests run from the general to the particular, and the first difference ends the check.
    // Each text keeps two %s in it, written as %%s here, for the caller to fill with the name of
    // the node and then that of the required one. `message` must have room for VARS_MATCH_MESG_LEN
    // characters and is left alone on a match.
    const Variable& var = node->var;
    const Variable& req = required->var;
    char scratch[VARS_MATCH_MESG_LEN];
    char* text = message ? message : scratch;
    const size_t room = VARS_MATCH_MESG_LEN;
    if (var.discrete != req.discrete) {
        std::snprintf(text, room, "%%s is a %s variable, but %%s must be a %s variable",
                      Word(DiscretenessNames_bn, NUM_DISCRETENESS_NAMES_bn, var.discrete),
                      Word(DiscretenessNames_bn, NUM_DISCRETENESS_NAMES_bn, req.discrete));
        return false;
    }
    // The measure codes are compared by order: a node with a higher code than required passes.
    if (var.measure < req.measure) {
        std::snprintf(text, room, "%%s is a %s variable, but %%s must be at least a %s variable",
                      Word(MeasureNames_bn, NUM_MEASURE_NAMES_bn, var.measure),
                      Word(MeasureNames_bn, NUM_MEASURE_NAMES_bn, req.measure));
        return false;
    }
    if (var.numstates != req.numstates) {
        std::snprintf(text, room, "%%s has %d states, but %%s must have %d states", var.numstates, req.numstates);
        return false;
    }
    double factor = 1.0, offset = 0.0;
    // The factor and offset carry this node's values into the required units, and they are applied
    // to its levels below.
    if (!UnitsConversion_bn(var.units, req.units, &factor, &offset)) {
        std::snprintf(text, room, "%%s is in %s units, but %%s must be in %s (or equivalent) units",
                      var.UnitsShortName(), req.UnitsShortName());
        return false;
    }
    // Levels are compared only when both variables have them; a missing set on either side is not
    // a mismatch.
    if (var.HasReadableLevels() && req.HasReadableLevels()) {
        const bool converted = factor != 1.0 || offset != 0.0;
        for (int32_t i = 0; i < var.NumLevels(); ++i) {
            // The level is converted before comparing: with factor 1.8 and offset 32, a level of
            // 100 has to meet 212. The small tolerance absorbs the rounding of this arithmetic.
            const double level = converted ? var.levels[i] * factor + offset : var.levels[i];
            if (nearlyequal_ut(level, req.levels[i], LEVELS_MATCH)) continue;
            std::snprintf(text, room, "level %d of %%s is %g%s, but that level of %%s must be %g", i, level,
                          converted ? " (converted for units)" : "", req.levels[i]);
            return false;
        }
    }
    return true;
}

// ---- Expected value ----

double ExpectedValue_bn(const bnode* node, double* deviation) {
    if (!node) {
        ASSERT_FAILED_SY("bnd");
        return UNDEF_DBL;
    }
    if (node->kind != NATURE_NODE && ASSERT_FAILED_SY("bnd->kind == NATURE_NODE"))
        return UNDEF_DBL;
    // A real-valued finding settles the value outright, so neither beliefs nor levels are needed
    // and the deviation is 0.
    if (node->finding.value != UNDEF_DBL) {
        if (deviation) *deviation = 0;
        return node->finding.value;
    }
    const Variable& var = node->var;
    // UNDEF_DBL is the answer whenever no mean can be formed, and `deviation` is then left
    // unwritten, so callers must test the result before reading it.
    if (!node->innet || node->innet->mpemode || !BeliefsCurrent(node) || !var.HasReadableLevels())
        return UNDEF_DBL;
    if (!node->belief) {
        ASSERT_FAILED_SY("bnd->belief");
        return UNDEF_DBL;
    }
    const double* x = var.levels;
    const float* b = node->belief;
    // Each state stands at its level, or for an interval at its midpoint with the spread of a
    // uniform over it. The spread is summed around the mean: the second moment less the
    // squared mean would cancel two nearly equal numbers and keep few digits of a small one.
    const bool intervals = var.discrete == CONTINUOUS;
    // An interval with an infinite end has no finite midpoint or width. The two ends of the range
    // are tested here, and discrete levels one by one in the loop.
    if (intervals ? x[0] == INFINITY_DBL || x[0] == NEG_INFINITY_DBL || var.HasInfiniteTopLevel() : false)
        return UNDEF_DBL;
    std::vector<double> at(static_cast<size_t>(var.numstates));
    double mean = 0;
    for (int32_t i = 0; i < var.numstates; ++i) {
        if (!intervals && (x[i] == INFINITY_DBL || x[i] == NEG_INFINITY_DBL)) return UNDEF_DBL;
        at[static_cast<size_t>(i)] = intervals ? (x[i] + x[i + 1]) / 2 : x[i];
        // The beliefs are used as they stand, without dividing by their sum, so the mean relies on
        // their adding up to 1.
        mean += b[i] * at[static_cast<size_t>(i)];
    }
    if (deviation) {
        double variance = 0;
        for (int32_t i = 0; i < var.numstates; ++i) {
            const double d = at[static_cast<size_t>(i)] - mean;
            const double width = intervals ? x[i + 1] - x[i] : 0;
            // A uniform spread of width w has variance w * w / 12. For thresholds 0, 10, 20 and
            // beliefs 0.5 each, the midpoints are 5 and 15 and the mean is 10. Each state adds 0.5
            // * (25 + 8.33), so the variance is 33.3 and the deviation about 5.77, the same as for
            // one uniform over 0 to 20. Discrete states have width 0 and add only their distance
            // from the mean.
            variance += b[i] * (d * d + width * width / 12);
        }
        *deviation = std::sqrt(variance);
    }
    return mean;
}
