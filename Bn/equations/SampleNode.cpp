// Sampling a node from its equation. A density is usable only when it is a finite number
// of 0 or more within the float range: markers and infinite densities never become
// bounds, and as a draw's density they mean the condition gives no probability. Bounds
// are raised in double and capped at the largest float, and a raised bound rebuilds its
// row's cumulative masses so that later proposals use it.

#include "Bn/equations/SampleNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/StateValues.h"
#include "NetModel/TableLayout.h"
#include "Face/Messages.h"
#include "Face/Waits.h"
#include "Bn/equations/MiscReports.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/ProbFunc.h"
#include "NetModel/expr/Simplex.h"

namespace {

// Kept as a double so that sums and products can be compared with it before they are narrowed; a
// value capped here fits in a float.
constexpr double LARGEST_BOUND = std::numeric_limits<float>::max();
// Grows the bound the simplex found, since it may have missed the peak.
constexpr double BOUND_SAFETY = 1.1;
// These three limit the search for each configuration: the random tries for a starting simplex,
// the tolerance at which it stops and the evaluations it may use.
constexpr int32_t RANDOM_TRIES = 50;
constexpr double MAX_TOLERANCE = 0.1;
constexpr int32_t MAX_EVALUATIONS = 200;
// Rejections in a row after which the user is told the draw is struggling.
constexpr int32_t REJECTIONS_PER_SERIES = 1000;

const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

// NaN is refused as well, because both comparisons are false for it.
bool usable(double d) { return d >= 0 && d <= LARGEST_BOUND; }

int32_t numargsof(const pfunc* parsed) { return parsed->fcn->numargs > 0 ? parsed->fcn->numargs : 0; }

// The equation's value at slot values put in argument order through the map.
double densityat(const pfunc* parsed, const int32_t* argmap, eqncontext* context, const double* slots,
                 double* buffer) {
    // The buffer needs room for numargsof(parsed) doubles and is written only when there is a map.
    // Starting d at UNDEF_DBL makes the result unusable if the evaluator stores nothing.
    const double* args = MapEqnArgs_bn(slots, argmap, numargsof(parsed), buffer);
    double d = UNDEF_DBL;
    EvalProbEqnRow_pz(parsed, context, args, &d);
    return d;
}

// ---- The objective's process-wide settings, put back as they were by a guard ----

struct objective {
    const pfunc* parsed = nullptr;
    const int32_t* argmap = nullptr;
    eqncontext* context = nullptr;
    double* buffer = nullptr;
};
// The maximizer calls its objective with a point and nothing else, so BoundsObjective_bn finds the
// equation, map, context and buffer here. They are valid only while an objectivescope lives.
objective current;

class objectivescope {
  public:
    // Saving the earlier settings lets scopes nest. The extra element keeps the buffer's pointer
    // non-null for an equation without arguments.
    objectivescope(const pfunc* parsed, const int32_t* argmap, eqncontext* context)
        : saved_(current), buffer_(static_cast<size_t>(numargsof(parsed)) + 1) {
        current = {parsed, argmap, context, buffer_.data()};
    }
    ~objectivescope() { current = saved_; }
    // A copy would put the saved settings back a second time, and its buffer would not be the one
    // that current points to.
    objectivescope(const objectivescope&) = delete;
    objectivescope& operator=(const objectivescope&) = delete;

  private:
    objective saved_;
    std::vector<double> buffer_;
};

// ---- Building the structure ----

bool finitelevels(const Variable& var) {
    // The levels hold numstates + 1 thresholds, so the last index is numstates itself. Both ends
    // must be finite because a value is drawn uniformly between two neighbouring thresholds.
    if (!var.HasReadableLevels() || var.numstates <= 0) return false;
    const double low = var.levels[0], high = var.levels[var.numstates];
    return low != INFINITY_DBL && low != NEG_INFINITY_DBL && high != INFINITY_DBL && high != NEG_INFINITY_DBL;
}

// A discrete state counts with width 1, so its bound is its mass; an interval's mass is the area
// of its bound over its width.
double widthof(const Variable& var, int32_t state) {
    if (!var.HasReadableLevels() || var.discrete == DISCRETE) return 1;
    return var.levels[state + 1] - var.levels[state];
}

// The running masses of one row (the node's states for one parent configuration).
void fillrowmasses(const bnode* node, SampleBounds* sb, size_t row) {
    const int32_t numstates = node->var.numstates;
    const float* bounds = sb->bounds() + row;
    float* masses = sb->cumulative() + row;
    // With levels 0, 2, 3 and bounds 0.5 and 1 the masses become 1 and 2: the last entry is the
    // row's total, not 1. A state without a bound adds nothing and repeats the mass before it. The
    // sum runs in double and is capped only when stored.
    double total = 0;
    for (int32_t i = 0; i < numstates; ++i) {
        if (bounds[i] != IMPOSS_FLT) total += double(bounds[i]) * widthof(node->var, i);
        masses[i] = static_cast<float>(std::min(total, LARGEST_BOUND));
    }
}

// -2119 for a member without states, -2118 for a node whose range is open.
bool samplable(bnode* node) {
    // The family includes the node itself, so its own states are checked here too. Open ends
    // matter only for the node, as the parents' values are given and not drawn.
    const bndlist& family = node->preds_self;
    for (int32_t i = 0; i < family.num(); ++i)
        if (family[i]->var.numstates <= 0) {
            showerror_sy(ERROR_SY(miscreport::NeedsRanges), nameof(family[i]));
            return false;
        }
    if (node->var.IsContinuous() && !finitelevels(node->var)) {
        showerror_sy(ERROR_SY(miscreport::InfiniteRange), nameof(node));
        return false;
    }
    return true;
}

// ---- Drawing ----

// Parent states from their values: a discrete parent's value is its state number, a
// continuous one's lies in one of its intervals. False when some value is in no state.
bool parentstates(const bnode* node, const double* values, std::vector<intstate>& states) {
    const int32_t parents = node->preds.num();
    // The extra place is for the node's own state. It is set to 0 at the end, so that
    // ConfigIndex_bn gives the start of the node's row.
    states.resize(static_cast<size_t>(parents) + 1);
    for (int32_t i = 0; i < parents; ++i) {
        bnode* parent = node->preds[i];
        const double v = values[i];
        intstate s = NO_SUCH_STATE;
        if (parent->var.IsContinuous())
            s = ValueToState_bn(v, parent, 0);
        else if (v >= 0 && v < parent->var.numstates && v == std::floor(v))
            s = static_cast<intstate>(v);
        if (s < 0 || s >= parent->var.numstates) return false;
        states[static_cast<size_t>(i)] = s;
    }
    states[static_cast<size_t>(parents)] = 0;
    return true;
}

// The process-wide state vector of a draw.
std::vector<intstate> drawstates;

// The node's slot is the last one, but "P (x | a, b)" names it first: the slots a, b, x then have
// the map 1, 2, 0, and the own argument is 0. A result of -1 means the equation does not take the
// node's variable.
int32_t ownargument(const bnode* node) {
    const int32_t slot = node->preds.num();
    return node->rel.argmap ? node->rel.argmap[slot] : slot;
}

// Evaluates the equation once for each state, with the state number in the node's own slot, and
// draws from the running sums: 0.2, 0.5 and 0.3 give 0.2, 0.7 and 1. A single unusable density
// ends the draw with -11. The caller's vector is changed: its last slot goes through the state
// numbers and ends with the drawn value.
int drawdiscrete(bnode* node, eqncontext* context, double* values, double* out) {
    const pfunc* parsed = node->rel.pfunc;
    const int32_t numstates = node->var.numstates;
    const int32_t slot = node->preds.num();
    std::vector<double> buffer(static_cast<size_t>(numargsof(parsed)) + 1);
    std::vector<float> cumulative(static_cast<size_t>(numstates > 0 ? numstates : 1));
    double sum = 0;
    for (int32_t i = 0; i < numstates; ++i) {
        values[slot] = i;
        const double p = densityat(parsed, node->rel.argmap, context, values, buffer.data());
        if (!usable(p)) return -11;
        sum += p;
        cumulative[static_cast<size_t>(i)] = static_cast<float>(std::min(sum, LARGEST_BOUND));
    }
    const int32_t st = SampleCumulative_bn(cumulative.data(), numstates);
    if (st < 0) return -11;
    *out = node->var.HasReadableLevels() ? node->var.levels[st] : st;
    values[slot] = *out;
    return 0;
}

// Tells the user the draw needs too many samples; true when it is to end (the user
// aborted, or nobody can).
bool struggling(const bnode* node, const double* values) {
    CharBuf input;
    PrintValueCondition_bn(values, node, false, &input);
    showerror_sy(ERROR_SY(miscreport::TooManySamples),
                 nameof(node), input.c_str());
    return abortstate_ut == USER_ABORT || !QuestionsAsked_fc();
}

// Rejection sampling under a step-shaped envelope: an interval is picked by its mass, a value
// uniformly within it, and the value is kept with probability density over bound. Returns 0 with a
// value, -11 when the condition gives no probability, or -1 when there are no bounds, an internal
// check fails or the draw is given up.
int drawcontinuous(bnode* node, eqncontext* context, double* values, double* out) {
    // The bounds are built on the first draw and stay with the node for later ones.
    SampleBounds* sb = static_cast<SampleBounds*>(node->samplebounds);
    if (!sb) sb = BuildSampleBounds_bn(node);
    if (!sb) return -1;
    if (!parentstates(node, values, drawstates)) return -11;
    const int32_t numstates = node->var.numstates;
    const size_t row = static_cast<size_t>(ConfigIndex_bn(node->preds_self, drawstates.data()));
    // Keeps both arrays from being read past their end if the row does not fit the structure.
    if (row + static_cast<size_t>(numstates) > sb->count) {
        ASSERT_FAILED_SY("row + numstates <= count");
        return -1;
    }
    // Both pointers stay valid when a bound is raised, since fillrowmasses rewrites the same
    // arrays; the next proposal sees the new masses without reloading.
    const float* masses = sb->cumulative() + row;
    float* bounds = sb->bounds() + row;
    // A row without mass offers no interval to propose from.
    if (masses[numstates - 1] == 0) return -11;
    const pfunc* parsed = node->rel.pfunc;
    const double* levels = node->var.levels;
    const int32_t slot = node->preds.num();
    std::vector<double> buffer(static_cast<size_t>(numargsof(parsed)) + 1);
    for (;;) {
        for (int32_t rejections = 0; rejections <= REJECTIONS_PER_SERIES; ++rejections) {
            const int32_t st = SampleCumulative_bn(masses, numstates);
            if (st < 0) {
                ASSERT_FAILED_SY("st != -1");
                return -1;
            }
            const double x = randuniform_ut(levels[st], levels[st + 1]);
            values[slot] = x;
            const double d = densityat(parsed, node->rel.argmap, context, values, buffer.data());
            if (!usable(d)) return -11;
            double b = bounds[st] == IMPOSS_FLT ? 0 : bounds[st];
            // The density beats the stored bound, so the bound is raised before the acceptance
            // test; a bound below the density would cut off the peak in later draws. The cast fits
            // because usable has limited d.
            if (b < d) {
                b = d;
                bounds[st] = static_cast<float>(d);
                fillrowmasses(node, sb, row);
            }
            // With b = 0.8 and d = 0.2 a quarter of such proposals are kept.
            if (rand01_ut() * b <= d) {
                *out = x;
                return 0;
            }
        }
        // If the user lets it go on, a new series starts with the bounds raised so far.
        if (struggling(node, values)) return -1;
    }
}

}  // namespace

// ---- Structure ----

void FillBoundsAtPoints_bn(const pfunc* parsed, const int32_t* argmap, eqncontext* context, const bndlist& preds_self,
                           float* bounds) {
    // Evaluates the density at the threshold points and raises the bound of each cell that touches
    // the point, which catches peaks on the edges of cells. It needs bounds filled with IMPOSS_FLT
    // or earlier bounds, and only raises them.
    const int32_t m = preds_self.num();
    double* point = nullptr;
    int* indices = StartPointConfig_bn(preds_self, &point);
    std::vector<int> below(static_cast<size_t>(m)), above(static_cast<size_t>(m)), cell(static_cast<size_t>(m));
    std::vector<double> buffer(static_cast<size_t>(numargsof(parsed)) + 1);
    do {
        const double d = densityat(parsed, argmap, context, point, buffer.data());
        // In a do-while loop, continue goes to the condition, so the next point is still set up.
        if (!usable(d)) continue;
        ThresholdStates_bn(indices, preds_self, below.data(), above.data());
        // Goes through the cells from below to above: where these are 1 and 2 for one variable,
        // the density counts for both states.
        cell = below;
        do {
            float& bound = bounds[ConfigIndex_bn(preds_self, cell.data())];
            if (bound == IMPOSS_FLT || bound < d) bound = static_cast<float>(d);
        } while (!NextConfigInRanges_bn(cell.data(), below.data(), above.data(), m));
    } while (!NextPointConfig_bn(indices, point, preds_self));
    freemem_ut(indices);
    freemem_ut(point);
}

double BoundsObjective_bn(const double* point) {
    if (ASSERT_GIVES_UP_SY(current.parsed)) return 0;
    const double d = densityat(current.parsed, current.argmap, current.context, point, current.buffer);
    // Markers and infinite densities count as 0, so the search is not drawn towards them.
    return usable(d) ? d : 0;
}

void FillBoundsByMax_bn(const pfunc* parsed, const int32_t* argmap, eqncontext* context, const bndlist& preds_self,
                        float* bounds) {
    wait_fc wait;
    WaitF_fc(&wait, "Preparing to do simulation");
    objectivescope settings(parsed, argmap, context);
    const int32_t m = preds_self.num();
    const int n = NumConfigs_bn(preds_self);
    double* values = nullptr;
    double** simplex = NewSimplex_pz(m, &values);
    double *lower = nullptr, *upper = nullptr;
    intstate* states = StartIntervalConfig_bn(preds_self, &lower, &upper);
    // The intervals advance together with index, so their order must be that of ConfigIndex_bn, by
    // which the bounds are looked up in a draw.
    for (int index = 0; index < n; ++index) {
        int32_t counter = 0;
        if (StartSimplex_pz(lower, upper, m, BoundsObjective_bn, RANDOM_TRIES, &counter, simplex, values) == 0) {
            MaximizeFunction_pz(simplex, values, m, MAX_TOLERANCE, BoundsObjective_bn, lower, upper, MAX_EVALUATIONS,
                                &counter);
            // A peak of 2 gives a bound of 2.2. The cap comes before the test, so a very high peak
            // still gives a usable bound.
            const double found = std::min(BOUND_SAFETY * values[0], LARGEST_BOUND);
            float& bound = bounds[index];
            if (usable(found) && (bound == IMPOSS_FLT || bound < found)) bound = static_cast<float>(found);
        }
        // Leaves the loop without returning, so that the memory is freed and the wait ended. The
        // configurations not reached keep the bounds they had.
        if (WaitProgress_fc(&wait, double(index + 1) / n, 0)) {
            abortstate_ut = USER_ABORT;
            break;
        }
        NextIntervalConfig_bn(states, lower, upper, preds_self);
    }
    freemem_ut(states);
    freemem_ut(lower);
    freemem_ut(upper);
    FreeSimplex_pz(simplex, values, m);
    EndWait_fc(&wait);
}

SampleBounds* BuildSampleBounds_bn(bnode* node) {
    if (ASSERT_GIVES_UP_SY(node && node->rel.pfunc)) return nullptr;
    if (!samplable(node)) return nullptr;
    const int n = NumConfigs_bn(node->preds_self);
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    // Two floats for each configuration, counted in double so that the size can be reported even
    // when the int count is not usable.
    const double bytes = NumConfigsReal_bn(node->preds_self) * 8;
    // Each allocation is tried only if the one before succeeded, so the test of the last one
    // covers all three.
    void* record = n > 0 ? trynewmem_ut(sizeof(SampleBounds)) : nullptr;
    float* bounds = record ? static_cast<float*>(trynewmem_ut(count * sizeof(float))) : nullptr;
    float* masses = bounds ? static_cast<float*>(trynewmem_ut(count * sizeof(float))) : nullptr;
    if (!masses) {
        freemem_ut(bounds);
        freemem_ut(record);
        NOMEMORY_SY(miscreport::SamplingMemory, bytes);
        return nullptr;
    }
    SampleBounds* sb = new (record) SampleBounds;
    sb->first = bounds;
    sb->second = masses;
    sb->count = count;
    // Both passes below take this marker to mean that no bound has been found yet.
    std::fill(bounds, bounds + count, IMPOSS_FLT);
    eqncontext* context = node->innet ? node->innet->eqncontext : nullptr;
    FillBoundsAtPoints_bn(node->rel.pfunc, node->rel.argmap, context, node->preds_self, bounds);
    FillBoundsByMax_bn(node->rel.pfunc, node->rel.argmap, context, node->preds_self, bounds);
    const size_t numstates = static_cast<size_t>(node->var.numstates);
    // The node is the last of its family, so each run of numstates entries is one parent
    // configuration. The masses wait for both passes because either can raise a bound.
    for (size_t row = 0; row < count; row += numstates) fillrowmasses(node, sb, row);
    // The old structure goes only once the new one is complete; a failed build leaves it in place.
    FreeTwoArrayRecord_bn(node->samplebounds);
    node->samplebounds = sb;
    return sb;
}

// ---- Drawing ----

int SampleNodeValue_bn(bnode* node, eqncontext* context, double* values, double* out) {
    if (ASSERT_GIVES_UP_SY(node && node->rel.pfunc && values && out)) return -1;
    // The vector needs one double for each parent and one for the node, and must be the start of
    // an allocated block for its size to be read.
    if (ASSERT_GIVES_UP_SY(blocksize_ut(values) >= size_t(node->preds_self.num()) * sizeof(double))) return -1;
    if (!context && node->innet) context = node->innet->eqncontext;
    // A deterministic equation needs no draw: the result is computed from the parents' values, and
    // the node's slot in the vector is not written here. A state number is turned into its level,
    // as drawdiscrete does.
    if (node->rel.pfunc->determin) {
        const int result = EvalNodeFunction_bn(node, context, values, out);
        const Variable& var = node->var;
        if (result == 0 && !var.IsContinuous() && var.HasReadableLevels()) *out = var.levels[static_cast<int32_t>(*out)];
        return result;
    }
    // Without its own argument the equation would give the same density for each value of the
    // node.
    if (ownargument(node) < 0) {
        ASSERT_FAILED_SY("own argument");
        return -1;
    }
    return node->var.IsContinuous() ? drawcontinuous(node, context, values, out) : drawdiscrete(node, context, values, out);
}
