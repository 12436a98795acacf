// The state edits of a node: discreteness, the number of states, reordering, names, titles
// and levels. A refusal changes nothing and opens no step; otherwise every part an edit
// replaces moves into its step (or is freed with undo off or no net), and whatever no
// longer fits the node's states (its tables and its children's) moves with the count.

#include "Bn/edit/StateEdits.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "Basic/ArrayStrings.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Sort.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/EditReports.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/SliceVector.h"
#include "Bn/edit/StateMaps.h"
#include "NetModel/StateNames.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/Validators.h"
#include "NetModel/ViewServices.h"
#include "Bn/equations/DetermNode.h"

namespace {

// Values of a real table closer than this (relatively) become one level.
constexpr double SAME_LEVEL = 0.00001;
// Parts that depend on the number of states.
constexpr int32_t STATE_DEPENDENTS = HOLDS_NAMES | HOLDS_TITLES | HOLDS_LIKELIHOOD | HOLDS_BELIEFS |
                                     HOLDS_RELATION | HOLDS_CHILDREN;

// An unnamed node gives an empty string, so the report formats below get a real string for %s
// rather than NULL.
const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

// The realblock_ut test keeps NULL and block markers, which are pointers to no block of their own,
// away from freemem_ut. The map and array clean-up of refused edits goes through here for that
// reason.
void freeheld(void* block) {
    if (realblock_ut(block)) freemem_ut(block);
}

// The sample bounds are thrown away rather than moved into the undo step. The pointer is cleared
// in the same go, since the node lives on and a stale one would be freed a second time by the next
// edit.
void clearsampling(bnode* node) {
    FreeTwoArrayRecord_bn(node->samplebounds);
    node->samplebounds = nullptr;
}

// Drops what was calculated for the node: value, state and likelihood go back to undefined
// together, so that no part is left that refers to the old states or levels. Nothing here is kept
// for the undo step.
void clearcalcval(bnode* node) {
    node->calcval.value = UNDEF_DBL;
    node->calcval.state = UNDEF_STATE;
    node->calcval.freelikelihood();
}

void telldialogs(bnode* node, int32_t kind, bool begin) { NotifyNodeDialogs_bn(node, kind, begin, false); }

// A node that isn't in a net has no net beliefs to invalidate, so it is passed over.
void invalidateinnet(bnode* node) {
    if (node->innet) InvalidateBeliefsByEdit_bn(node);
}

// The number of entries in a table with one value per parent configuration, such as the real and
// state function tables. It doesn't depend on the node's own state count, so it stays the same
// while an edit changes that count.
int32_t numconfigs(const bnode* node) { return node->rel.NumParentConfigs(); }

// The step of an edit that failed after opening it: the edit has given back what it took,
// so the record holds nothing of the node's.
void discardstep(undorec* step) {
    // `parts` tells which fields of the record hold something of the node's. It has to be cleared
    // before the release, or the pieces just handed back would count as still belonging to the
    // step.
    auto* saved = static_cast<statesundo_bn*>(step->data);
    saved->parts = 0;
    FreeStateEditsUndo_bn(step);
    DiscardUndoRecord_bn(step);
}

// Ends an edit: its views told, the step finished (released with undo off or no net).
void finishstep(bnode* node, undorec* step, int32_t changes) {
    // The views are told while the step still exists. FinishUndoRecord_bn may release it together
    // with all it holds, so an edit must not read `saved` or `step` after calling this.
    TellNodeViews_bn(node, step, changes);
    FinishUndoRecord_bn(step);
}

// The lowest and highest defined value of a real function table.
bool realtablerange(const bnode* node, double* lowest, double* highest) {
    // False when there is no real table or it has no defined entry, and then neither output is
    // written. Callers therefore look at the answer before the two numbers.
    const float* reals = node->rel.realfunctable;
    if (!realblock_ut(reals)) return false;
    bool any = false;
    // The first defined entry sets both ends, later ones widen them. A table of {UNDEF_FLT, 2.5,
    // -1} skips the first entry, sets both to 2.5, then lowers the lowest to -1, giving -1 and
    // 2.5.
    for (int32_t i = 0; i < numconfigs(node); ++i) {
        if (reals[i] == UNDEF_FLT || reals[i] == IMPOSS_FLT) continue;
        const double v = reals[i];
        if (!any || v < *lowest) *lowest = v;
        if (!any || v > *highest) *highest = v;
        any = true;
    }
    return any;
}

// True for a count of 0 as well, so an array laid out over no states counts as holding nothing but
// undefined values.
template <typename T> bool allequal(const T* array, size_t count, T undefined) {
    for (size_t i = 0; i < count; ++i)
        if (!(array[i] == undefined)) return false;
    return true;
}

// Moves into the step everything laid out over the node's states, for an edit that
// changes their number: names, titles, likelihood, beliefs, the node's own tables (the
// real table stays) and its children's tables.
void takestatedependents(bnode* node, undorec* step, statesundo_bn* saved) {
    // The callers must run this before they set the new var.numstates: the old count is recorded
    // here and the arrays taken are laid out over it. The count itself isn't changed here, and
    // neither the levels nor the finding's value and state are saved; an edit that touches those
    // saves them itself.
    TakeChildrenTables_bn(node, saved, step);
    saved->numstates = node->var.numstates;
    // Each exchange leaves NULL on the node, so from here on the step is the one owner of the old
    // array. An edit puts back what it can rebuild for the new count; the rest stays absent.
    saved->states = std::exchange(node->var.states, nullptr);
    saved->titles = std::exchange(node->var.statetitles, nullptr);
    saved->likelihood = std::exchange(node->finding.likelihood, nullptr);
    saved->belief = std::exchange(node->belief, nullptr);
    saved->exputils = std::exchange(node->exputils, nullptr);
    TakeNodeTables_bn(node, &saved->own, false);
    saved->parts |= STATE_DEPENDENTS | HOLDS_COUNT;
}

// ---- Discreteness ----

// Levels from the distinct values of a real table (sorted, values within SAME_LEVEL of the
// last kept one dropped). NULL when memory is short.
double* levelsfromreals(const bnode* node, int32_t* count) {
    // The caller must have checked that the real table is a real block, as it is read here without
    // a test. The block has room for one value per configuration and at least one entry, which
    // also makes room for the fallback value when nothing is defined.
    const float* reals = node->rel.realfunctable;
    const int32_t configs = numconfigs(node);
    double* values = static_cast<double*>(trynewmem_ut(static_cast<size_t>(configs > 0 ? configs : 1) * sizeof(double)));
    if (!values) return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < configs; ++i)
        if (reals[i] != UNDEF_FLT && reals[i] != IMPOSS_FLT) values[n++] = reals[i];
    // Sorting first brings near equal values side by side, so one comparison with the last kept
    // value is enough to drop repeats, and the levels come out in rising order.
    sortdbls_ut(values, n);
    int32_t kept = 0;
    // The kept values are packed to the front of the same block, which works because `kept` never
    // passes `i`. For 3, 1, 1.000001 and 2 the sorted run is 1, 1.000001, 2, 3; the second is
    // within 0.00001 of the first, so the levels become 1, 2, 3 and the count is 3.
    for (int32_t i = 0; i < n; ++i)
        if (kept == 0 || !nearlyequal_ut(values[i], values[kept - 1], SAME_LEVEL)) values[kept++] = values[i];
    // A table of no defined value still leaves the node one state, of no value in use.
    if (kept == 0) values[kept++] = 0.0;
    *count = kept;
    return values;
}

// Becoming discrete with a real table: levels and a state table made from it; the step
// takes the old levels and both tables. False (node as it was) when memory is short.
bool discretizerealtable(bnode* node, undorec* step, statesundo_bn* saved) {
    Variable& var = node->var;
    int32_t count = 0;
    // Both blocks are obtained before the node or the step is touched, so running out of memory
    // can be reported with just the levels to free.
    double* levels = levelsfromreals(node, &count);
    intstate* states = levels ? static_cast<intstate*>(trynewmem_ut(
                                    static_cast<size_t>(numconfigs(node) > 0 ? numconfigs(node) : 1) * sizeof(intstate)))
                              : nullptr;
    if (!states) {
        freemem_ut(levels);
        NOMEMORY_SY(editreport::ValueTableMemory, static_cast<double>(numconfigs(node)) * sizeof(double), nameof(node));
        return false;
    }
    // When the new count equals the old one, names, titles, beliefs and the children's tables
    // still fit and stay on the node. Otherwise they all go into the step, and this must happen
    // while var.numstates still holds the old count.
    if (count != var.numstates) takestatedependents(node, step, saved);
    saved->levels = var.levels;
    // The real table is saved separately because takestatedependents leaves it on the node, even
    // when it takes the rest of the relation.
    saved->own.realtable = node->rel.realfunctable;
    saved->parts |= HOLDS_LEVELS | HOLDS_REALTABLE;
    // With the state count the whole relation went into the step already.
    if (!(saved->parts & HOLDS_RELATION)) {
        // Saving the state table again after the whole relation was taken would overwrite the
        // saved pointer with the NULL now on the node, and the old table would be lost to undo.
        saved->own.functable = node->rel.functable;
        saved->parts |= HOLDS_STATETABLE;
    }
    // The new levels and count go in before the table is converted: DiscretizeFuncReals is handed
    // just the reals and the output block, so the node must already describe its new states.
    var.levels = levels;
    var.numstates = count;
    node->rel.DiscretizeFuncReals(node->rel.realfunctable, states);
    node->rel.functable = states;
    // The step owns the real table now, so the node lets go of it; the state table takes its place
    // as the node's function.
    node->rel.realfunctable = nullptr;
    node->rel.chance = UNKNOWN_CHANCE;
    return true;
}

// Becoming continuous with levels: a real table from the state table, and count + 1
// thresholds, the last repeating the old last value. False (step given back) on failure.
bool thresholdsfromlevels(bnode* node, statesundo_bn* saved) {
    Variable& var = node->var;
    // The one failure that is reported comes from this allocation, before anything has moved. The
    // caller can then undo the edit from what it saved itself.
    if (realblock_ut(node->rel.functable)) {
        const int32_t configs = numconfigs(node);
        float* reals = static_cast<float*>(trynewmem_ut(static_cast<size_t>(configs > 0 ? configs : 1) * sizeof(float)));
        if (!reals) {
            NOMEMORY_SY(editreport::RealTableMemory, static_cast<double>(configs) * sizeof(float),
                        nameof(node));
            return false;
        }
        // The node is passed along for its levels, which give each state its number. The
        // conversion therefore has to run before the levels are replaced by thresholds below.
        RealsFromFuncStates_bn(node->rel.functable, node, reals);
        saved->own.functable = std::exchange(node->rel.functable, nullptr);
        saved->own.realtable = std::exchange(node->rel.realfunctable, reals);
        saved->parts |= HOLDS_STATETABLE | HOLDS_REALTABLE;
        node->rel.chance = UNKNOWN_CHANCE;
    }
    // A continuous node needs one more threshold than it has states, and at least two. Levels {1,
    // 2, 4} become {1, 2, 4, 4}, so the last state has no width; with no states the result is {0,
    // 0}.
    const int32_t count = var.numstates;
    const int32_t numlevels = count + 1 < 2 ? 2 : count + 1;
    double* thresholds = newarray_ut<double>(static_cast<size_t>(numlevels));
    const double last = count > 0 ? var.levels[count - 1] : 0.0;
    for (int32_t i = 0; i < numlevels; ++i)
        thresholds[i] = i < count ? var.levels[i] : last;
    saved->levels = std::exchange(var.levels, thresholds);
    saved->parts |= HOLDS_LEVELS;
    return true;
}

}  // namespace

int ChangeNodeDiscrete_bn(bnode* node, int32_t discrete, bool makelevels) {
    if (ASSERT_GIVES_UP_SY(node)) return STATE_EDIT_REFUSED_bn;
    Variable& var = node->var;
    // Any value other than CONTINUOUS is taken as DISCRETE, so the comparison with the current
    // setting and the test below see one of two values.
    discrete = discrete == CONTINUOUS ? CONTINUOUS : DISCRETE;
    if (var.discrete == discrete) return STATE_EDIT_UNCHANGED_bn;
    const bool todiscrete = discrete == DISCRETE;
    // This refusal comes before the dialogs are told and the step is opened, so the node and its
    // undo history are untouched.
    if (todiscrete && node->kind == UTILITY_NODE && !var.HasLevels()) {
        showerror_sy(ERROR_SY(editreport::NoRangesToDiscretize),
                     nameof(node), "DISCRETE", "UTILITY");
        return STATE_EDIT_REFUSED_bn;
    }
    // True when a function table will be rewritten in its other form: reals to states on becoming
    // discrete, states to reals on becoming continuous with readable levels. The dialogs that hear
    // the start of such a conversion hear its end on both the failed and the finished path.
    const bool conversion = todiscrete ? realblock_ut(node->rel.realfunctable)
                                       : var.HasReadableLevels() && realblock_ut(node->rel.functable);
    if (conversion) telldialogs(node, DIALOG_TABLE_CONVERSION, true);

    undorec* step = nullptr;
    // The record is used without a test for NULL, here and in the other edits. With undo off it
    // still carries the old parts until finishstep releases them.
    statesundo_bn* saved = OpenStatesUndo_bn(NODE_DISCRETE_UNDO, node, &step);
    saved->discrete = var.discrete;
    saved->measure = var.measure;
    saved->findvalue = node->finding.value;
    saved->findstate = node->finding.state;
    // Set by assignment, as this is the first use of the record; the helpers below add their own
    // flags with |= and also read `parts` to see what has been taken already.
    saved->parts = HOLDS_DISCRETE | HOLDS_COUNT | HOLDS_FINDING;
    clearcalcval(node);
    clearsampling(node);
    var.discrete = discrete;

    bool ok = true;
    if (todiscrete) {
        if (realblock_ut(node->rel.realfunctable)) ok = discretizerealtable(node, step, saved);
        // A discrete node must have at least one state. A converted real table has given it one or
        // more, so this is the case of a node with neither states nor a real table: whatever is
        // laid out over no states goes into the step, and the count becomes 1.
        if (ok && var.numstates == 0) {
            if (!(saved->parts & HOLDS_RELATION)) takestatedependents(node, step, saved);
            var.numstates = 1;
        }
        if (ok) node->finding.value = UNDEF_DBL;
    } else if (var.HasReadableLevels()) {
        // Existing values per state are kept as range boundaries, so the state count, names and
        // children's tables can stay as they are.
        ok = thresholdsfromlevels(node, saved);
    } else if (makelevels) {
        // The caller asked for ranges where there are none, so thresholds are made with zeros in
        // all places: 3 states get 4 of them, no states get 2. The states survive, while the
        // finding's value is dropped because it has no meaningful range to fall in.
        const int32_t numlevels = var.numstates + 1 < 2 ? 2 : var.numstates + 1;
        saved->levels = std::exchange(var.levels, static_cast<double*>(newzeromem_ut(static_cast<size_t>(numlevels), sizeof(double))));
        saved->parts |= HOLDS_LEVELS;
        node->finding.value = UNDEF_DBL;
    } else {
        // A continuous node can't have states without ranges, the same rule refusenewstates
        // enforces. With no levels and none wanted, everything laid out over the states goes into
        // the step and the count falls to 0.
        takestatedependents(node, step, saved);
        var.numstates = 0;
        node->finding.state = UNDEF_STATE;
    }
    if (!ok) {
        // The swap gives the saved parts back to the node. It must come before discardstep, which
        // clears `parts` and with it the knowledge of what the record holds.
        ExchangeStatesUndo_bn(node, saved);
        discardstep(step);
        if (conversion) telldialogs(node, DIALOG_TABLE_CONVERSION, false);
        return STATE_EDIT_REFUSED_bn;
    }
    finishstep(node, step, DISCRETE_CHANGE);
    if (conversion) telldialogs(node, DIALOG_TABLE_CONVERSION, false);
    // Done for a successful edit alone, after the node has its final form; the failed path above
    // leaves the net's beliefs valid, as the node is back as it was.
    invalidateinnet(node);
    NoteNodeChanged_bn(node, NOTE_DISCRETE, 0);
    return STATE_EDIT_DONE_bn;
}

// ---- Number of states ----

namespace {

// The arrays of a new set of states; each one holding only its undefined value counts as
// none. Whatever the edit does not install is freed when the record goes.
struct newstates {
    char** names = nullptr;
    double* levels = nullptr;
    float* cpt = nullptr;
    float* experience = nullptr;
    intstate* functable = nullptr;
    int32_t* statemap = nullptr;
    int32_t numstates = 0;

    // `numstates` must be the count the names were made for, since the names are freed by it.
    // Fields that ChangeNodeStates_bn has installed were set to NULL on the way, so they are
    // passed over here.
    ~newstates() {
        if (names) FreeStateNames_bn(names, numstates);
        freeheld(levels);
        freeheld(cpt);
        freeheld(experience);
        freeheld(functable);
        freeheld(statemap);
    }
};

// A discrete node has one level per state, a continuous one has the boundaries of its ranges,
// which is one more and at least two. So 3 states need 3 levels or 4 thresholds, and 0 states
// still need 2 thresholds.
int32_t numlevelsfor(const Variable& var, int32_t numstates) {
    if (var.discrete == DISCRETE) return numstates;
    return numstates + 1 < 2 ? 2 : numstates + 1;
}

// Needs a count of 0 or more, because the sizes below are computed as unsigned numbers. Dropping
// an undefined array here lets the later checks and the installation treat "not given" and "given
// but empty" alike.
void setasideundefined(newstates& arrays, const bnode* node) {
    const int32_t n = arrays.numstates;
    const size_t configs = static_cast<size_t>(numconfigs(node));
    // A result of 4 is taken to mean that no name is left in the array, so the node will have no
    // names rather than an array of empty ones.
    if (arrays.names && fixnullstrs_ut(arrays.names, n, 1) == 4) {
        FreeStateNames_bn(arrays.names, n);
        arrays.names = nullptr;
    }
    if (arrays.levels && allequal(arrays.levels, static_cast<size_t>(numlevelsfor(node->var, n)), UNDEF_DBL)) {
        freemem_ut(arrays.levels);
        arrays.levels = nullptr;
    }
    // The table has one entry per state for each parent configuration: 6 configurations and 3
    // states make 18 entries to look at. Experience and the function table have one entry per
    // configuration.
    if (arrays.cpt && allequal(arrays.cpt, configs * static_cast<size_t>(n), UNDEF_FLT)) {
        freemem_ut(arrays.cpt);
        arrays.cpt = nullptr;
    }
    if (arrays.experience && allequal(arrays.experience, configs, UNDEF_FLT)) {
        freemem_ut(arrays.experience);
        arrays.experience = nullptr;
    }
    if (arrays.functable && allequal(arrays.functable, configs, intstate{-1})) {
        freemem_ut(arrays.functable);
        arrays.functable = nullptr;
    }
}

bool refusenewstates(const bnode* node, const newstates& arrays) {
    // Runs after setasideundefined, so an array of undefined levels has already become NULL and is
    // refused for a continuous node with states. The tests stop at the first fault, and the arrays
    // stay with `arrays`, whose destructor frees them.
    const int32_t n = arrays.numstates;
    if (n < 0) {
        showerror_sy(ERROR_SY(editreport::NegativeStateCount),
                     nameof(node), n);
        return true;
    }
    if (n > 0 && node->var.IsContinuous() && !arrays.levels) {
        showerror_sy(ERROR_SY(editreport::StatesWithoutRanges),
                     nameof(node), n);
        return true;
    }
    char reason[NAME_REASON_LEN_bn] = "";
    if (arrays.names && CheckStateNames_bn(arrays.names, n, reason, false) != 0) {
        showerror_sy(ERROR_SY(editreport::StateTitlesRefused), nameof(node), reason);
        return true;
    }
    if (arrays.levels) {
        rept* fault = CheckLevels_bn(arrays.levels, numlevelsfor(node->var, n), n, node->var.discrete,
                                     node->var.measure);
        // A report of less than ERROR_SEV is a remark and doesn't stop the edit. For a real fault
        // the report already made is reworded to name the node, instead of a second one being
        // raised.
        if (fault && fault->severity >= ERROR_SEV) {
            remessage_sy(fault, DIALOG_BOX,
                         "couldn't change the discretization ranges or state values of node %s, because new ones %s",
                         nameof(node), fault->text ? fault->text : "");
            return true;
        }
    }
    return false;
}

// The new state of the old finding state: by the map, else by name, else none.
intstate carriedstate(intstate old, const statesundo_bn* saved, const newstates& arrays, const bnode* node) {
    // Out of range covers a finding with no state, and a node whose old count was 0.
    if (old < 0 || old >= saved->numstates) return UNDEF_STATE;
    const int32_t n = node->var.numstates;
    if (arrays.statemap) {
        // The map may be shorter than the old state count; a state beyond its end has no
        // successor, so its finding is dropped instead of reading past the block.
        if (blocksize_ut(arrays.statemap) / sizeof(int32_t) <= static_cast<size_t>(old)) return UNDEF_STATE;
        const int32_t mapped = arrays.statemap[old];
        return 0 <= mapped && mapped < n ? mapped : UNDEF_STATE;
    }
    // Names can carry the state when both the old and the new set have them. With neither a map
    // nor names the finding is dropped even if the count is unchanged, as nothing says that state
    // 2 is still the same state.
    if (realblock_ut(saved->states) && node->var.states) {
        const int found = findstr_ut(saved->states[old], node->var.states, n, old < n ? old : n);
        return found >= 0 ? found : UNDEF_STATE;
    }
    return UNDEF_STATE;
}

}  // namespace

int ChangeNodeStates_bn(bnode* node, int32_t numstates, char** names, double* levels, float* cpt,
                        float* experience, intstate* functable, int32_t* statemap) {
    // The record takes ownership of the six arrays at once, so each return below frees whatever
    // the node hasn't taken, refusals included. The caller must not use them after the call.
    newstates arrays;
    arrays.names = names;
    arrays.levels = levels;
    arrays.cpt = cpt;
    arrays.experience = experience;
    arrays.functable = functable;
    arrays.statemap = statemap;
    arrays.numstates = numstates;
    if (ASSERT_GIVES_UP_SY(node)) return STATE_EDIT_REFUSED_bn;
    if (numstates >= 0) setasideundefined(arrays, node);
    if (refusenewstates(node, arrays)) return STATE_EDIT_REFUSED_bn;

    telldialogs(node, DIALOG_STATES_CHANGE, true);
    undorec* step = nullptr;
    statesundo_bn* saved = OpenStatesUndo_bn(NODE_NUMSTATES_UNDO, node, &step);
    // Everything laid out over the old count moves out first, while var.numstates still has that
    // count. The levels are not among it, so they are saved next.
    takestatedependents(node, step, saved);
    Variable& var = node->var;
    saved->levels = var.levels;
    saved->findvalue = node->finding.value;
    saved->findstate = node->finding.state;
    saved->parts |= HOLDS_LEVELS | HOLDS_FINDING;
    clearcalcval(node);
    clearsampling(node);
    // The compilation was built for the old number of states, so the net is uncompiled as well as
    // having its beliefs invalidated.
    if (node->innet) {
        InvalidateBeliefsByEdit_bn(node);
        UncompileNet_bn(node->innet);
    }

    node->belief = NewUniformVector_bn(numstates);
    // Each array is exchanged with NULL as it is installed. Without that, the destructor of
    // `arrays` would free memory the node now uses.
    var.levels = std::exchange(arrays.levels, nullptr);
    var.numstates = numstates;
    var.states = std::exchange(arrays.names, nullptr);
    // Without a new table the node is left with none, since its old one went into the step and
    // can't fit the new count.
    if (arrays.cpt) {
        node->rel.probs.SetPotTable(std::exchange(arrays.cpt, nullptr), nullptr);
        node->rel.probscurrent = true;
    }
    node->rel.experience = std::exchange(arrays.experience, nullptr);
    node->rel.functable = std::exchange(arrays.functable, nullptr);
    node->rel.probsokay = -1;
    // This has to follow the new names and count, which the lookup reads from the node, and to
    // come before finishstep, which may free the old names in `saved`. The map is still in
    // `arrays` at this point and is freed on return.
    node->finding.state = carriedstate(saved->findstate, saved, arrays, node);

    finishstep(node, step, NUM_STATES_CHANGE);
    telldialogs(node, DIALOG_STATES_CHANGE, false);
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return STATE_EDIT_DONE_bn;
}

// ---- Reordering ----

namespace {

// What a reorder does, from its two maps.
struct reorderkinds {
    bool dropped = false;
    bool split = false;
    bool added = false;
    bool merged = false;
    bool moved = false;
};

// Kept states are compared by index, and -1 and -2 mark the special cases. For old to new {0, -1,
// 1} and new to old {0, 2}, old state 1 is dropped and old state 2 has moved to 1. With all flags
// false the maps change nothing.
reorderkinds classify(const int32_t* oldtonew, int32_t oldcount, const int32_t* newtoold, int32_t newcount) {
    reorderkinds kinds;
    for (int32_t i = 0; i < oldcount; ++i) {
        if (oldtonew[i] == -1) kinds.dropped = true;
        else if (oldtonew[i] == -2) kinds.split = true;
        else if (oldtonew[i] != i) kinds.moved = true;
    }
    for (int32_t j = 0; j < newcount; ++j) {
        if (newtoold[j] == -1) kinds.added = true;
        else if (newtoold[j] == -2) kinds.merged = true;
        else if (newtoold[j] != j) kinds.moved = true;
    }
    // Dropping the last state leaves the others at their own indices, so a change of count is
    // noted as a move in itself.
    if (newcount != oldcount) kinds.moved = true;
    return kinds;
}

// NULL or a marker counts as a map of no entries, which then fails the size test unless there are
// no states to cover. A block larger than needed is fine.
size_t mapcount(const int32_t* map) { return realblock_ut(map) ? blocksize_ut(map) / sizeof(int32_t) : 0; }

// Allows -2 and -1 besides the indices from 0 up to, but not including, `high`.
bool entriesbetween(const int32_t* map, int32_t count, int32_t high) {
    for (int32_t i = 0; i < count; ++i)
        if (map[i] < -2 || map[i] >= high) return false;
    return true;
}

// The maps must cover the states and name only states that exist, and thresholds can
// follow kept states only in their order; checked before anything changes.
bool mapsfit(const bnode* node, const int32_t* oldtonew, const int32_t* newtoold, int32_t newcount) {
    // Works on the old count still on the node, so it must run before the edit changes it.
    const int32_t oldcount = node->var.numstates;
    if (mapcount(oldtonew) < static_cast<size_t>(oldcount) || mapcount(newtoold) < static_cast<size_t>(newcount)) {
        ASSERT_FAILED_SY("map sizes match the state counts");
        return false;
    }
    if (!entriesbetween(oldtonew, oldcount, newcount) || !entriesbetween(newtoold, newcount, oldcount)) {
        ASSERT_FAILED_SY("map entries are states");
        return false;
    }
    // A merged state must have at least one old state mapped to it. The code that builds names,
    // values and thresholds leans on this: without it the mean would divide by 0 and the search
    // for a source would give index -1.
    for (int32_t j = 0; j < newcount; ++j) {
        if (newtoold[j] != -2) continue;
        bool any = false;
        for (int32_t i = 0; i < oldcount && !any; ++i)
            any = oldtonew[i] == j;
        if (!any) {
            ASSERT_FAILED_SY("num != 0");
            return false;
        }
    }
    // Ranges lie side by side, so kept states must stay in rising order and both maps must agree
    // on them. New to old {1, 0} fails at its second entry, as 0 isn't above the last kept 1.
    // Added and merged states have negative entries and are passed over.
    if (node->var.IsContinuous() && node->var.HasReadableLevels()) {
        int32_t lastkept = -1;
        for (int32_t j = 0; j < newcount; ++j) {
            const int32_t ol = newtoold[j];
            if (ol < 0) continue;
            if (ol <= lastkept || oldtonew[ol] != j) {
                ASSERT_FAILED_SY("reorder[ol] == inn");
                return false;
            }
            lastkept = ol;
        }
    }
    return true;
}

// First (or last) old state mapped to new state j.
int32_t firstmappedto(const int32_t* oldtonew, int32_t oldcount, int32_t j) {
    // For a state marked -2 in the new to old map, mapsfit has made sure that there is one, so -1
    // isn't met there.
    for (int32_t i = 0; i < oldcount; ++i)
        if (oldtonew[i] == j) return i;
    return -1;
}
int32_t lastmappedto(const int32_t* oldtonew, int32_t oldcount, int32_t j) {
    for (int32_t i = oldcount - 1; i >= 0; --i)
        if (oldtonew[i] == j) return i;
    return -1;
}

char** reorderednames(char** oldnames, int32_t oldcount, const int32_t* oldtonew, const int32_t* newtoold,
                      int32_t newcount) {
    // The names are fresh copies because the old ones stay in the undo step. The block is zeroed,
    // and has room for one entry even when there are no states.
    char** names = static_cast<char**>(newzeromem_ut(static_cast<size_t>(newcount > 0 ? newcount : 1), sizeof(char*)));
    for (int32_t j = 0; j < newcount; ++j) {
        const int32_t ol = newtoold[j];
        if (ol == -1) {
            char text[32];
            // An added state is named after its new index. If an old state already has that name,
            // nextname_ut derives another from it, so the two don't clash.
            std::snprintf(text, sizeof text, "State_%ld", static_cast<long>(j));
            names[j] = findstr_ut(text, oldnames, oldcount, 0) >= 0 ? nextname_ut(text, oldnames, oldcount)
                                                                     : newstr_ut(text);
            continue;
        }
        // A merged state takes the name of the first old state that went into it; a kept state
        // takes its own.
        const int32_t source = ol == -2 ? firstmappedto(oldtonew, oldcount, j) : ol;
        names[j] = oldnames[source] ? newstr_ut(oldnames[source]) : nullptr;
    }
    return names;
}

double* reorderedvalues(const double* old, int32_t oldcount, const int32_t* oldtonew, const int32_t* newtoold,
                        int32_t newcount) {
    // Kept states carry their value, an added one is undefined, and a merged one gets the mean of
    // its sources. Values {1, 2, 4} with old to new {0, 0, 1} and new to old {-2, 2} give {1.5,
    // 4}.
    double* values = newarray_ut<double>(static_cast<size_t>(newcount > 0 ? newcount : 1));
    for (int32_t j = 0; j < newcount; ++j) {
        const int32_t ol = newtoold[j];
        if (ol >= 0) {
            values[j] = old[ol];
        } else if (ol == -1) {
            values[j] = UNDEF_DBL;
        } else {
            double sum = 0.0;
            int32_t num = 0;
            for (int32_t i = 0; i < oldcount; ++i)
                if (oldtonew[i] == j) {
                    sum += old[i];
                    ++num;
                }
            values[j] = sum / num;  // mapsfit saw num != 0
        }
    }
    return values;
}

double* reorderedthresholds(const double* old, int32_t oldcount, const int32_t* oldtonew, const int32_t* newtoold,
                            int32_t newcount) {
    // With no states left the node keeps its overall range: just the first and last old
    // thresholds, two being the fewest a continuous node has.
    if (newcount == 0) {
        double* ends = newarray_ut<double>(2);
        ends[0] = old[0];
        ends[1] = old[oldcount > 0 ? oldcount : 1];
        return ends;
    }
    double* thresholds = newarray_ut<double>(static_cast<size_t>(newcount) + 1);
    int32_t firstkept = 0;
    // The new range starts where the first surviving state started. With thresholds {0, 10, 20,
    // 30} and the first state dropped, it starts at 10 and the result is {10, 20, 30}; if no state
    // survives, it starts at the old beginning.
    while (firstkept < oldcount && oldtonew[firstkept] < 0)
        ++firstkept;
    thresholds[0] = old[firstkept < oldcount ? firstkept : 0];
    // Each new state sets its upper boundary and begins where the one before ended. From {0, 10,
    // 20, 30}, dropping the middle state gives {0, 10, 30}, so the last one widens over the gap.
    // Merging the first two gives {0, 20, 30}, by the upper boundary of the last source. An added
    // state repeats the boundary and has no width.
    for (int32_t j = 0; j < newcount; ++j) {
        const int32_t ol = newtoold[j];
        if (ol >= 0)
            thresholds[j + 1] = old[ol + 1];
        else if (ol == -2)
            thresholds[j + 1] = old[lastmappedto(oldtonew, oldcount, j) + 1];
        else
            thresholds[j + 1] = thresholds[j];
    }
    return thresholds;
}

// One kind is reported for the whole edit, and the first match wins: a reorder that both drops and
// adds states is reported as NOTE_DISCRETE.
int32_t reorderchangekind(const reorderkinds& kinds) {
    if (kinds.dropped) return NOTE_DISCRETE;
    if (kinds.merged) return NOTE_REMOVAL;
    if (kinds.added || kinds.split) return NOTE_ADDITION;
    return NOTE_ATTRIBUTE;
}

// ReorderStates_bn owns both maps from the call on, so its early exits go through here to free
// them. `newtoold` may be NULL, or one that was made from `oldtonew`.
rept* refusereorder(int32_t* oldtonew, int32_t* newtoold, rept* report) {
    freeheld(oldtonew);
    freeheld(newtoold);
    return report;
}

}  // namespace

rept* ReorderStates_bn(bnode* node, int32_t* oldtonew, int32_t* newtoold, int32_t newcount) {
    if (ASSERT_GIVES_UP_SY(node)) return refusereorder(oldtonew, newtoold, intfailure_sy);
    Variable& var = node->var;
    const bool discrete = var.discrete == DISCRETE;
    // A discrete node must keep at least one state; a continuous one may go down to none.
    if (newcount < (discrete ? 1 : 0)) {
        rept* report = makeerror_sy(ERROR_SY(editreport::TooFewStatesForKind), newcount,
                                    discrete ? "DISCRETE" : "CONTINUOUS");
        if (report)
            remessage_sy(report, DIALOG_BOX, "couldn't change the states of node '%s', because %s", nameof(node),
                         report->text ? report->text : "");
        return refusereorder(oldtonew, newtoold, report);
    }
    const int32_t oldcount = var.numstates;
    // Tested before mapsfit does the same, because building the inverse map reads one entry per
    // old state.
    if (mapcount(oldtonew) < static_cast<size_t>(oldcount)) {
        ASSERT_FAILED_SY("map sizes match the state counts");
        return refusereorder(oldtonew, newtoold, intfailure_sy);
    }
    // The inverse map is optional for the caller. The entries are checked first, as they are used
    // as indices while inverting.
    if (!newtoold) {
        if (!entriesbetween(oldtonew, oldcount, newcount)) {
            ASSERT_FAILED_SY("map entries are states");
            return refusereorder(oldtonew, newtoold, intfailure_sy);
        }
        newtoold = InvertStateMap_bn(oldtonew, oldcount, newcount);
    }
    if (!mapsfit(node, oldtonew, newtoold, newcount)) return refusereorder(oldtonew, newtoold, intfailure_sy);
    const reorderkinds kinds = classify(oldtonew, oldcount, newtoold, newcount);
    if (kinds.split && ASSERT_FAILED_SY("!splitting") != 0)
        return refusereorder(oldtonew, newtoold, intfailure_sy);
    // Maps that leave each state in place are a success with nothing to do: NULL is returned, and
    // no step is opened.
    if (!kinds.dropped && !kinds.split && !kinds.added && !kinds.merged && !kinds.moved)
        return refusereorder(oldtonew, newtoold, nullptr);

    telldialogs(node, DIALOG_STATES_CHANGE, true);
    undorec* step = nullptr;
    statesundo_bn* saved = OpenStatesUndo_bn(REORDER_STATES_UNDO, node, &step);
    // The old count is recorded here, before var.numstates changes. Of the parts taken, just the
    // names are rebuilt below; titles, likelihood and beliefs are not carried to the new order by
    // this function.
    takestatedependents(node, step, saved);
    saved->levels = var.levels;
    saved->findvalue = node->finding.value;
    saved->findstate = node->finding.state;
    // The maps belong to the step from here on and must not be freed by this function. They remain
    // readable until finishstep, so the arrays below are built before it.
    saved->oldtonew = oldtonew;
    saved->newtoold = newtoold;
    saved->parts |= HOLDS_LEVELS | HOLDS_FINDING | HOLDS_MAPS;
    clearcalcval(node);
    clearsampling(node);
    if (node->innet) {
        InvalidateBeliefsByEdit_bn(node);
        UncompileNet_bn(node->innet);
    }
    node->rel.probsokay = -1;
    const intstate oldstate = saved->findstate;
    // The finding follows its state to the new index, and is dropped if that state has no single
    // successor. With old to new {0, -1, 1}, state 2 becomes 1 and state 1 becomes undefined.
    node->finding.state = 0 <= oldstate && oldstate < oldcount && oldtonew[oldstate] >= 0 ? oldtonew[oldstate]
                                                                                           : UNDEF_STATE;
    var.numstates = newcount;

    if (saved->states) {
        char** names = reorderednames(saved->states, oldcount, oldtonew, newtoold, newcount);
        var.states = node->innet ? UseStandardNames_bn(names, newcount) : names;
    }
    // Readable levels are rebuilt by the node's kind. A marker isn't a block and depends on no
    // state, so it is simply passed on; NULL stays NULL.
    if (realblock_ut(saved->levels))
        var.levels = discrete ? reorderedvalues(saved->levels, oldcount, oldtonew, newtoold, newcount)
                              : reorderedthresholds(saved->levels, oldcount, oldtonew, newtoold, newcount);
    else
        var.levels = isblockmarker_ut(saved->levels) ? saved->levels : nullptr;

    finishstep(node, step, NUM_STATES_CHANGE);
    telldialogs(node, DIALOG_STATES_CHANGE, false);
    NoteNodeChanged_bn(node, reorderchangekind(kinds), 0);
    return nullptr;
}

// ---- State names and titles ----

namespace {

constexpr int32_t NAME_STEP_WEIGHT = UNDO_STEP_WEIGHT_bn + 30;
constexpr int32_t BYTES_PER_NAME = 34;

// Needs var.states to be there. ChangeStateName_bn asks this after it has returned for a node with
// neither a new name nor an array.
bool othernames(const bnode* node, intstate state) {
    const Variable& var = node->var;
    for (int32_t i = 0; i < var.numstates; ++i)
        if (i != state && var.states[i] && *var.states[i]) return true;
    return false;
}

// A text made as "Unnamed_%d" in a block sized to it; NULL when memory is short.
char* unnamedtext(int32_t index) {
    // The first call writes nothing and returns the length, the second fills a block of that
    // length plus the final zero: "Unnamed_12" is 10 characters in 11 bytes.
    const int length = std::snprintf(nullptr, 0, "Unnamed_%ld", static_cast<long>(index));
    char* text = static_cast<char*>(trynewmem_ut(static_cast<size_t>(length) + 1));
    if (text) std::snprintf(text, static_cast<size_t>(length) + 1, "Unnamed_%ld", static_cast<long>(index));
    return text;
}

// Names for a node without any: `name` at `state`, "Unnamed_<i>" elsewhere.
int nameallstates(bnode* node, intstate state, char* name) {
    const int32_t count = node->var.numstates;
    // Zeroed, so that after a failure halfway the array can be freed as a whole, with NULL in the
    // places not yet filled.
    char** names = static_cast<char**>(trynewzeromem_ut(static_cast<size_t>(count), sizeof(char*)));
    if (!names) {
        freemem_ut(name);
        NOMEMORY_SY(editreport::StateNamesMemory, static_cast<double>(count) * 4, nameof(node));
        return STATE_EDIT_REFUSED_bn;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (i == state) continue;
        names[i] = unnamedtext(i);
        if (!names[i]) {
            freestrs_ut(names, count);
            freemem_ut(name);
            NOMEMORY_SY(editreport::StateNameTextMemory, static_cast<double>(count) * 72, nameof(node));
            return STATE_EDIT_REFUSED_bn;
        }
    }
    // `name` goes in last; the failure path above frees it separately, and would free it twice if
    // it were already in the array.
    names[state] = name;
    // The array passes on with the call. The edit becomes a step for the whole set of names, as
    // there was no earlier array in which one entry could be restored.
    return ChangeStateNames_bn(node, names);
}

// An empty text and no text mean the same to the edits, so one form is left to compare and to
// store.
void dropemptytext(char*& text) {
    if (text && !*text) {
        freemem_ut(text);
        text = nullptr;
    }
}

}  // namespace

int ChangeStateNames_bn(bnode* node, char** names) {
    if (ASSERT_GIVES_UP_SY(node)) return STATE_EDIT_REFUSED_bn;
    Variable& var = node->var;
    const int32_t count = var.numstates;
    if (names && fixnullstrs_ut(names, count, 3) == 4) {
        freestrs_ut(names, count);
        names = nullptr;
    }
    // The caller may pass the node's own array, which must survive. Any other array with the same
    // names has passed to this function and is freed.
    if (equivstrs_ut(names, var.states, count, true)) {
        if (names != var.states) FreeStateNames_bn(names, count);
        return STATE_EDIT_UNCHANGED_bn;
    }
    char reason[NAME_REASON_LEN_bn] = "";
    if (names && CheckStateNames_bn(names, count, reason, false) != 0) {
        showerror_sy(ERROR_SY(editreport::StateNamesRefused), nameof(node), reason);
        FreeStateNames_bn(names, count);
        return STATE_EDIT_REFUSED_bn;
    }
    undorec* step = nullptr;
    statesundo_bn* saved = OpenStatesUndo_bn(STATE_NAMES_UNDO, node, &step);
    // An estimate that depends on the count alone: 3 names weigh 102 plus UNDO_STEP_WEIGHT_bn.
    step->weight = count * BYTES_PER_NAME + UNDO_STEP_WEIGHT_bn;
    saved->states = var.states;
    saved->parts = HOLDS_NAMES;
    clearsampling(node);
    // The old array was handed to the step just above, so it can be replaced without being freed.
    var.states = names ? UseStandardNames_bn(names, count) : nullptr;
    finishstep(node, step, STATE_NAMES_CHANGE);
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return STATE_EDIT_DONE_bn;
}

int ChangeStateName_bn(bnode* node, intstate state, char* name, int32_t skip) {
    if (ASSERT_GIVES_UP_SY(node)) return STATE_EDIT_REFUSED_bn;
    Variable& var = node->var;
    if (state < 0 || state >= var.numstates) {
        showerror_sy(ERROR_SY(editreport::StateIndexOutOfRange),
                     state, nameof(node), var.numstates - 1);
        freemem_ut(name);
        return STATE_EDIT_REFUSED_bn;
    }
    dropemptytext(name);
    const char* current = var.states ? var.states[state] : nullptr;
    // The second test covers clearing a name on a node that has no names at all. The given text is
    // freed, as the node keeps its own copy.
    if (streql(name, current) || (!name && !var.states)) {
        freemem_ut(name);
        return STATE_EDIT_UNCHANGED_bn;
    }
    // Taking away one name leaves a gap, which is accepted just when `skip` is nonzero and another
    // state still has a name. Otherwise the whole set is removed, through the edit for all names
    // and as its step.
    if (!name && (skip == 0 || !othernames(node, state))) return ChangeStateNames_bn(node, nullptr);
    if (name) {
        char reason[NAME_REASON_LEN_bn] = "";
        if (CheckStateName_bn(name, node, state, skip, reason) != 0) {
            if (skip != 0)
                showerror_sy(ERROR_SY(editreport::NotAStateName), name, reason);
            else
                showerror_sy(ERROR_SY(editreport::StateNameRefused), state,
                             nameof(node), name, reason);
            freemem_ut(name);
            return STATE_EDIT_REFUSED_bn;
        }
    }
    if (!var.states) return nameallstates(node, state, name);
    // The array may have come from UseStandardNames_bn, so the node needs one of its own before a
    // single entry is overwritten. It comes before the step is filled, since the old name is read
    // from the new array.
    var.states = PrivateStateNames_bn(var.states, var.numstates);
    undorec* step = nullptr;
    OpenStatesUndo_bn(STATE_NAME_UNDO, node, &step);
    step->weight = NAME_STEP_WEIGHT;
    step->index = state;
    // The old name itself moves to the step, and with the index it is all this step records. The
    // entry is overwritten below, so the text has one owner.
    step->text = var.states[state];
    clearsampling(node);
    var.states[state] = name;
    finishstep(node, step, STATE_NAMES_CHANGE);
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return STATE_EDIT_DONE_bn;
}

int ChangeStateTitles_bn(bnode* node, char** titles) {
    if (ASSERT_GIVES_UP_SY(node)) return STATE_EDIT_REFUSED_bn;
    Variable& var = node->var;
    const int32_t count = var.numstates;
    // As for the names, a result of 4 is treated as an array without a single title, and the node
    // then gets NULL.
    if (titles && fixnullstrs_ut(titles, count, 3) == 4) {
        freestrs_ut(titles, count);
        titles = nullptr;
    }
    if (equivstrs_ut(titles, var.statetitles, count, true)) {
        // Passing the node's own array is allowed and changes nothing; freeing it here would leave
        // the node with a dangling pointer.
        if (titles != var.statetitles) freestrs_ut(titles, count);
        return STATE_EDIT_UNCHANGED_bn;
    }
    undorec* step = nullptr;
    statesundo_bn* saved = OpenStatesUndo_bn(STATE_TITLES_UNDO, node, &step);
    // Titles have no fixed size, so the step is weighed by what the old ones really occupy.
    step->weight = static_cast<int32_t>(sizeofstrs_ut(var.statetitles, count)) + UNDO_STEP_WEIGHT_bn;
    saved->titles = var.statetitles;
    saved->parts = HOLDS_TITLES;
    var.statetitles = titles;
    finishstep(node, step, STATE_NAMES_CHANGE);
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return STATE_EDIT_DONE_bn;
}

int ChangeStateTitle_bn(bnode* node, intstate state, char* title) {
    if (ASSERT_GIVES_UP_SY(node)) return STATE_EDIT_REFUSED_bn;
    Variable& var = node->var;
    if (state < 0 || state >= var.numstates) {
        showerror_sy(ERROR_SY(editreport::TitleIndexOutOfRange),
                     state, nameof(node), var.numstates - 1);
        freemem_ut(title);
        return STATE_EDIT_REFUSED_bn;
    }
    dropemptytext(title);
    const char* current = var.statetitles ? var.statetitles[state] : nullptr;
    if (streql(title, current)) {
        freemem_ut(title);
        return STATE_EDIT_UNCHANGED_bn;
    }
    if (!var.statetitles) {
        // The first title needs an array, made with NULL for the other states. It is obtained
        // before the step opens, so a shortage of memory leaves the node unchanged. The step then
        // records NULL as the old title.
        var.statetitles = static_cast<char**>(trynewzeromem_ut(static_cast<size_t>(var.numstates), sizeof(char*)));
        if (!var.statetitles) {
            freemem_ut(title);
            NOMEMORY_SY(editreport::StateTitlesMemory, static_cast<double>(var.numstates) * 4,
                        nameof(node));
            return STATE_EDIT_REFUSED_bn;
        }
    }
    undorec* step = nullptr;
    OpenStatesUndo_bn(STATE_TITLE_UNDO, node, &step);
    step->weight = static_cast<int32_t>(current ? blocksize_ut(current) : 0) + UNDO_STEP_WEIGHT_bn;
    step->index = state;
    step->text = var.statetitles[state];
    var.statetitles[state] = title;
    finishstep(node, step, STATE_NAMES_CHANGE);
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return STATE_EDIT_DONE_bn;
}

// ---- Levels ----

namespace {

// The finding after new levels: a discrete node's value is its state's level; a
// continuous node keeps a value within its range and takes the state the value falls in.
void fixfinding(bnode* node) {
    // Reads the levels on the node, so it must be called after the new ones are in place and after
    // savefinding has kept the old finding.
    Variable& var = node->var;
    Value& finding = node->finding;
    if (var.discrete == DISCRETE) {
        const intstate st = finding.state;
        // With values {1, 2, 4} a finding of state 2 gets the value 4. Without readable levels, or
        // without a valid state, the value is undefined.
        finding.value = var.HasReadableLevels() && 0 <= st && st < var.numstates ? var.levels[st] : UNDEF_DBL;
        return;
    }
    // Both ends of the range count as inside. A value left outside by the new thresholds is
    // dropped first, and the state is then worked out from what remains, so value and state agree.
    if (finding.value != UNDEF_DBL) {
        double lowest = 0.0, highest = 0.0;
        var.ValueRange(&lowest, &highest);
        if (finding.value < lowest || finding.value > highest) finding.value = UNDEF_DBL;
    }
    const intstate st = var.StateOfValue(finding.value);
    finding.state = st < 0 ? UNDEF_STATE : st;
}

// Saves the finding as levels edits change it; a continuous node's likelihood goes too.
void savefinding(bnode* node, statesundo_bn* saved) {
    // Must run before clearcalcval and fixfinding change the node. The likelihood of a continuous
    // node is laid over ranges that are about to move, while a discrete node's states stay the
    // same and it keeps its own.
    saved->findvalue = node->finding.value;
    saved->findstate = node->finding.state;
    saved->parts |= HOLDS_FINDING;
    if (node->var.discrete != DISCRETE) {
        saved->likelihood = std::exchange(node->finding.likelihood, nullptr);
        saved->parts |= HOLDS_LIKELIHOOD;
    }
}

// Looks for a table of any form on the node: with one, the new levels are reported as the heavier
// NOTE_DISCRETE, without one as NOTE_REMOVAL.
int32_t levelschangekind(const bnode* node) {
    const bool tables = node->rel.probs.IsAllocated() || realblock_ut(node->rel.functable) || realblock_ut(node->rel.realfunctable);
    return tables ? NOTE_DISCRETE : NOTE_REMOVAL;
}

void endlevelsedit(bnode* node, undorec* step) {
    finishstep(node, step, LEVELS_CHANGE);
    invalidateinnet(node);
    NoteNodeChanged_bn(node, levelschangekind(node), 0);
}

bool refuselevels(bnode* node, const double* levels, int32_t count) {
    rept* fault = CheckLevels_bn(levels, count, node->var.numstates, node->var.discrete, node->var.measure);
    if (fault && fault->severity >= ERROR_SEV) {
        remessage_sy(fault, DIALOG_BOX,
                     "couldn't change the discretization ranges or state values of node %s, because new ones %s",
                     nameof(node), fault->text ? fault->text : "");
        return true;
    }
    // The new range must also enclose the defined values of the real table. Without such values
    // there is nothing to compare, and the levels are accepted.
    double tablelow = 0.0, tablehigh = 0.0;
    if (!realtablerange(node, &tablelow, &tablehigh)) return false;
    // Levels may rise or fall, so the lower and higher of the two end entries are taken. Levels
    // {10, 5, 0} span 0 to 10, and a table reaching 12 makes the edit refuse them.
    const double low = levels[0] < levels[count - 1] ? levels[0] : levels[count - 1];
    const double high = levels[0] < levels[count - 1] ? levels[count - 1] : levels[0];
    if (low > tablelow) {
        showerror_sy(ERROR_SY(editreport::RangesBelowTable),
                     nameof(node), low, tablelow);
        return true;
    }
    if (high < tablehigh) {
        showerror_sy(ERROR_SY(editreport::RangesAboveTable),
                     nameof(node), high, tablehigh);
        return true;
    }
    return false;
}

// `refused` is one of the entries "couldn't change discretization range or state value %d of
// node %s, because %s".
rept* levelrefusal(const bnode* node, const ReportDef& refused, int32_t index, const char* reason) {
    return showerror_sy(refused.num, refused.text, index, nameof(node), reason);
}

// A new value at one end of the levels must still cover the real table's values.
bool refuseend(const bnode* node, double value, int32_t index) {
    const Variable& var = node->var;
    const int32_t last = var.NumLevels() - 1;
    double tablelow = 0.0, tablehigh = 0.0;
    // An inner level can't narrow the overall range, so just the two ends are compared with the
    // table.
    if ((index != 0 && index != last) || !realtablerange(node, &tablelow, &tablehigh)) return false;
    // For falling levels the ends change places: with {30, 20, 10} the high end is index 0 and the
    // low end is index 2.
    const int32_t highend = var.levels[0] <= var.levels[last] ? last : 0;
    const int32_t lowend = highend == last ? 0 : last;
    char reason[MAX_ERR_LEN];
    // Refused when the high end moves inwards and ends below the table's highest value. With a
    // table reaching 12, going from 15 to 11 is refused, but from 10 to 11 is allowed, as it
    // brings the range nearer to covering the table. The low end mirrors this.
    if (index == highend && value < var.levels[index] && value < tablehigh) {
        std::snprintf(reason, sizeof reason,
                      "new level (%.30g) is less than the highest value of the node's continuous relation table (%.30g)",
                      value, tablehigh);
        levelrefusal(node, editreport::LevelsRefused, index, reason);
        return true;
    }
    if (index == lowend && value > var.levels[index] && value > tablelow) {
        std::snprintf(reason, sizeof reason,
                      "new level (%.30g) is more than the lowest value of the node's continuous relation table (%.30g)",
                      value, tablelow);
        levelrefusal(node, editreport::LevelRefused, index, reason);
        return true;
    }
    return false;
}

}  // namespace

int ChangeNodeLevels_bn(bnode* node, double* levels) {
    if (ASSERT_GIVES_UP_SY(node)) return STATE_EDIT_REFUSED_bn;
    Variable& var = node->var;
    const int32_t count = var.NumLevels();
    // The node's own array is left out of this test, because the array tested is freed when it
    // holds nothing defined.
    if (levels && levels != var.levels && allequal(levels, static_cast<size_t>(count), UNDEF_DBL)) {
        freemem_ut(levels);
        levels = nullptr;
    }
    if (!levels && !var.HasLevels()) return STATE_EDIT_UNCHANGED_bn;
    // The same pointer means no change, and it must not be freed, as the node still uses it.
    if (levels == var.levels) return STATE_EDIT_UNCHANGED_bn;
    // Compared byte by byte, so a 0.0 replaced by -0.0 counts as a change. The equal copy has
    // passed to this function and is freed.
    if (levels && var.HasReadableLevels() && std::memcmp(levels, var.levels, static_cast<size_t>(count) * sizeof(double)) == 0) {
        freemem_ut(levels);
        return STATE_EDIT_UNCHANGED_bn;
    }
    if (levels && refuselevels(node, levels, count)) {
        freemem_ut(levels);
        return STATE_EDIT_REFUSED_bn;
    }
    // Ranges can't be removed from a continuous node that has states; the states would have
    // nothing to stand for. ChangeNodeStates_bn refuses the same combination from its side.
    if (!levels && var.IsContinuous() && var.numstates > 0) {
        showerror_sy(ERROR_SY(editreport::RangesWithStates),
                     "CONTINUOUS", nameof(node));
        return STATE_EDIT_REFUSED_bn;
    }
    undorec* step = nullptr;
    statesundo_bn* saved = OpenStatesUndo_bn(NODE_LEVELS_UNDO, node, &step);
    // For 3 states and 4 thresholds this is (3 + 8 + 140) * 4 = 604.
    step->weight = (var.numstates + 2 * count + 140) * 4;
    saved->levels = var.levels;
    saved->parts = HOLDS_LEVELS;
    // The order matters from here: the finding is saved, then the new levels go in, and then
    // fixfinding works out the finding against them.
    savefinding(node, saved);
    clearcalcval(node);
    clearsampling(node);
    var.levels = levels;
    fixfinding(node);
    endlevelsedit(node, step);
    return STATE_EDIT_DONE_bn;
}

int ChangeNodeLevel_bn(bnode* node, double value, int32_t index) {
    if (ASSERT_GIVES_UP_SY(node)) return STATE_EDIT_REFUSED_bn;
    Variable& var = node->var;
    const int32_t count = var.NumLevels();
    // There is no array in which one value could be changed, so a full one is made with the value
    // in each place and goes through ChangeNodeLevels_bn, which checks it, takes it over and opens
    // its own step.
    if (!var.HasReadableLevels()) {
        double* levels = newarray_ut<double>(static_cast<size_t>(count > 0 ? count : 1));
        for (int32_t i = 0; i < count; ++i)
            levels[i] = value;
        return ChangeNodeLevels_bn(node, levels);
    }
    if (index < 0) {
        levelrefusal(node, editreport::NegativeLevelIndex, index, "state can't be negative");
        return STATE_EDIT_REFUSED_bn;
    }
    if (index >= count) {
        levelrefusal(node, editreport::LevelIndexTooLarge, index, "it doesn't have that many states");
        return STATE_EDIT_REFUSED_bn;
    }
    // An exact comparison: the slightest difference counts as a change.
    if (var.levels[index] == value) return STATE_EDIT_UNCHANGED_bn;
    if (refuseend(node, value, index)) return STATE_EDIT_REFUSED_bn;
    // The change is tried on a copy, so the node's levels stay untouched until the whole set has
    // passed the check. The copy is freed at once, before the result is looked at.
    double* trial = static_cast<double*>(dupblock_ut(var.levels, static_cast<size_t>(count) * sizeof(double)));
    trial[index] = value;
    rept* fault = CheckLevels_bn(trial, count, var.numstates, var.discrete, var.measure);
    freemem_ut(trial);
    if (fault && fault->severity >= ERROR_SEV) {
        remessage_sy(fault, DIALOG_BOX,
                     "couldn't change discretization range or state value %d of node %s, because new ones %s", index,
                     nameof(node), fault->text ? fault->text : "");
        return STATE_EDIT_REFUSED_bn;
    }
    undorec* step = nullptr;
    statesundo_bn* saved = OpenStatesUndo_bn(NODE_LEVEL_UNDO, node, &step);
    step->weight = var.numstates * 4 + UNDO_STEP_WEIGHT_bn;
    // The index and the old value are enough to restore the levels, so the array stays on the node
    // and is written in place below. The old value must be read before that.
    step->index = index;
    step->real = var.levels[index];
    savefinding(node, saved);
    clearcalcval(node);
    clearsampling(node);
    var.levels[index] = value;
    fixfinding(node);
    endlevelsedit(node, step);
    return STATE_EDIT_DONE_bn;
}
