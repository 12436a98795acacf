// Variables: copying, comparing and freeing the record, its range of values and the test
// of a value against a state. Standard state lists and the shared units record are only
// ever shared, never freed; the level count is NumLevels() wherever levels are touched.
#include "NetModel/Variable.h"

#include <algorithm>
#include <cstring>

#include "Basic/ArrayStrings.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/StateNames.h"
#include "NetModel/Units.h"

namespace {

// Marker addresses have no block of their own behind them, so they must not reach freemem_ut. The
// pointer itself is left alone; callers clear or replace it right after.
void FreeLevels(double* levels) {
    if (!isblockmarker_ut(levels)) freemem_ut(levels);
}

}  // namespace

double* CopyLevels_bn(const Variable& var) {
    if (!var.HasReadableLevels()) return var.levels;
    // The count comes from NumLevels(), not numstates: a discrete variable of 3 states copies 3
    // doubles, a continuous one of 3 states copies 4.
    const size_t bytes = static_cast<size_t>(var.NumLevels()) * sizeof(double);
    return static_cast<double*>(dupblock_ut(var.levels, bytes));
}

// A borrowed record returns before the clearing, so its pointers go on referring to the other
// record's parts. For an owning one only the pointers are cleared: numstates must still hold its
// count while the two string arrays are freed, and it keeps that count afterwards.
void Variable::FreeVariable() {
    if (borrowed) return;
    FreeStateNames_bn(states, numstates);
    freestrs_ut(statetitles, numstates);
    FreeLevels(levels);
    FreeUnits_bn(units);
    freemem_ut(name);
    name = nullptr;
    states = statetitles = nullptr;
    levels = nullptr;
    units = nullptr;
}

// Every pointer is overwritten without being freed, so calling this on a live record would leak
// its parts; AssignVariable is the one for that.
void Variable::CopyVariable(const Variable& from, char* newname, int mode) {
    borrowed = false;
    name = newname ? newname : newstr_ut(from.name);
    discrete = from.discrete;
    measure = from.measure;
    numstates = from.numstates;
    states = CopyStateNames_bn(from.states, from.numstates, mode);
    statetitles = copystrs_ut(from.statetitles, from.numstates);
    units = CopyUnits_bn(from.units);
    levels = CopyLevels_bn(from);
}

void Variable::AssignVariable(const Variable& from, char* newname) {
    // The old arrays were sized by this count, and numstates is overwritten before they are freed.
    // Going from 4 states to 2, they must be released with 4.
    const int32_t oldnumstates = numstates;
    borrowed = false;
    discrete = from.discrete;
    measure = from.measure;
    numstates = from.numstates;
    if (newname) {
        freemem_ut(name);
        name = newname;
    } else if (name != from.name) {
        freemem_ut(name);
        name = newstr_ut(from.name);
    }
    // Addresses are compared here and below, not contents. An equal address is a shared part or
    // the record assigned to itself, where freeing first would destroy the source of the copy.
    if (states != from.states) {
        FreeStateNames_bn(states, oldnumstates);
        states = CopyStateNames_bn(from.states, from.numstates, 0);
    }
    if (statetitles != from.statetitles) {
        freestrs_ut(statetitles, oldnumstates);
        statetitles = copystrs_ut(from.statetitles, from.numstates);
    }
    if (units != from.units) {
        FreeUnits_bn(units);
        units = CopyUnits_bn(from.units);
    }
    if (levels != from.levels) {
        FreeLevels(levels);
        levels = CopyLevels_bn(from);
    }
}

bool Variable::SameVariable(const Variable& other) const {
    // Equal kinds and counts are needed by what follows: one numstates then bounds both records'
    // string arrays, and NumLevels() is the same for both.
    if (discrete != other.discrete || measure != other.measure || numstates != other.numstates)
        return false;
    if (!streql(name, other.name)) return false;
    if (!equivstrs_ut(states, other.states, numstates, true)) return false;
    if (!equivstrs_ut(statetitles, other.statetitles, numstates, true)) return false;
    if (!SameUnits_bn(units, other.units)) return false;
    // One address covers both being NULL and both holding the same marker. Past this point a NULL
    // or marker on either side means a difference.
    if (levels == other.levels) return true;
    if (!HasReadableLevels() || !other.HasReadableLevels()) return false;
    // The comparison is by bytes, so levels of 0.0 and -0.0 count as different.
    return std::memcmp(levels, other.levels, static_cast<size_t>(NumLevels()) * sizeof(double)) == 0;
}

void Variable::ValueRange(double* lowest, double* highest) const {
    double low, high;
    if (HasReadableLevels()) {
        const int32_t n = NumLevels();
        // Levels of these measures may stand in any order, so all are scanned. For the others only
        // the two ends are read, which relies on the levels running steadily up or down; 10, 5, 1
        // gives 10 and 1, swapped to 1 and 10.
        if (measure == NOMINAL || measure == LOCAL) {
            low = *std::min_element(levels, levels + n);
            high = *std::max_element(levels, levels + n);
        } else {
            low = levels[0];
            high = levels[n - 1];
            if (high < low) std::swap(low, high);
        }
    } else if (discrete == DISCRETE) {
        // Without readable levels the state numbers serve as values: 4 states give 0 to 3.
        low = 0;
        high = numstates - 1;
    } else {
        low = NEG_INFINITY_DBL;
        high = INFINITY_DBL;
    }
    if (lowest) *lowest = low;
    if (highest) *highest = high;
}

double Variable::LowestValue() const {
    double low;
    ValueRange(&low, nullptr);
    return low;
}

double Variable::HighestValue() const {
    double high;
    ValueRange(nullptr, &high);
    return high;
}

// A state outside the variable's states is in no state, rather than a read past the levels.
bool Variable::ValueInState(intstate state, double value) const {
    // An unknown state or value, or missing levels, cannot contradict anything and so counts as a
    // match. The other negative codes, such as IMPOSS_STATE, fall to the range test and give
    // false.
    if (state == UNDEF_STATE || value == UNDEF_DBL || !HasReadableLevels()) return true;
    if (state < 0 || state >= numstates) return false;
    if (discrete == DISCRETE) return value == levels[state];
    // State i lies between thresholds i and i + 1, the last state using the extra level. Both ends
    // are included, so with 0, 10, 20 the value 10 is in states 0 and 1; the second half of the
    // test serves descending thresholds.
    const double a = levels[state], b = levels[state + 1];
    return (a <= value && value <= b) || (b <= value && value <= a);
}

// The last level is that of index numstates for a continuous variable; a discrete one's
// levels stop at numstates - 1, so its last is taken there.
bool Variable::HasInfiniteTopLevel() const {
    if (!HasReadableLevels()) return true;
    // A continuous variable with numstates 0 still has two levels, so index 1 is read. Descending
    // thresholds can end in negative infinity, hence both signs below.
    const double top = levels[NumLevels() - 1];
    return top == INFINITY_DBL || top == NEG_INFINITY_DBL;
}

const char* Variable::UnitsName() const {
    return GetUnitsName_bn(units);
}

const char* Variable::UnitsShortName() const {
    return GetUnitsShortName_bn(units);
}
