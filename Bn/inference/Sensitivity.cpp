// Sensitivity measurers. The tables a measurer has are exactly those its flags ask for;
// a computation clears and accumulates only those. While a computation runs, the net's
// undo history is set aside (the compound step it opens would otherwise prune the redo
// list and the oldest levels), and Q's whole finding is captured, so that the net comes
// back with the findings, modes, history and change stamps it had.
#include "Bn/inference/Sensitivity.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/FreeNotices.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/evidence/AutoUpdateOff.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/evidence/Case.h"
#include "Bn/evidence/Findings.h"
#include "Bn/inference/Compile.h"
#include "Bn/core/DConnect.h"
#include "Bn/inference/InferenceReports.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/MPEModeAs.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/Waits.h"

namespace {

// One wait serves every measurer, as it isn't part of the record. Accumulation::Run reports to it
// once for each query state.
wait_fc* currentwait = nullptr;

// A null report counts as success, and a report below ERROR_SEV, such as a warning, doesn't stop
// the computation.
bool iserror(const rept* report) {
    return report && report->severity >= ERROR_SEV;
}

// Gives an empty string for a null node or name, so the result can go straight into a report's
// text.
const char* nameof(const bnode* node) {
    return node && node->var.name ? node->var.name : "";
}

// The range is tested before the table is indexed, so a kind outside it still gives printable
// text.
const char* kindname(int32_t kind) {
    return kind >= 0 && kind < NUM_NODE_KIND_NAMES_bn ? NodeKindNames_bn[kind] : "UNKNOWN_KIND";
}

bool takesfindings(const bnode* node) {
    return node->kind == NATURE_NODE || node->kind == DECISION_NODE;
}

// The count taken when the tables were made, not the node's present one. All nQ indexing uses it,
// and checkshape refuses to go on once the two differ.
int32_t numquerystates(const sensv* sv) {
    return sv->numquery;
}

int32_t numfindingnodes(const sensv* sv) {
    return sv->findings.count;
}

// True only when all the bits given are set: flags 0x201 satisfy BELIEF_SENSV | RANGE_SENSV, while
// 0x200 alone doesn't.
bool has(const sensv* sv, int32_t flags) {
    return (sv->flags & flags) == flags;
}

// ---- The net's list of measurers ----

void attach(sensv* sv) {
    sensvlist_bn& list = sv->net->sensitivities;
    if (list.count == list.capacity) {
        // Starting from an empty list the capacity goes 32, 96, 224, so repeated attaching seldom
        // moves the array.
        const int32_t capacity = 2 * list.capacity + 32;
        list.items = static_cast<sensv**>(renewmem_ut(list.items, sizeof(sensv*) * static_cast<size_t>(capacity)));
        list.capacity = capacity;
    }
    list.items[list.count++] = sv;
}

void unlist(sensv* sv) {
    // A detached measurer has no net, and the list it stood on may already be freed.
    if (!sv->net) return;
    sensvlist_bn& list = sv->net->sensitivities;
    for (int32_t i = 0; i < list.count; ++i) {
        if (list.items[i] != sv) continue;
        // Closes the gap and keeps the order of the others. A measurer that was never attached, as
        // when InitSensv_bn fails, isn't found and the list stays as it is.
        std::copy(list.items + i + 1, list.items + list.count, list.items + i);
        --list.count;
        return;
    }
}

// Leaves the net's list alone, so each caller must take the record off it. The tables and
// queryname stay with the record until FreeSensv_bn: the name is still needed for reports.
void detach(sensv* sv) {
    sv->net = nullptr;
    sv->query = nullptr;
    sv->findings.clear();
    sv->detached = true;
}

// Uses the measurer's own copy of the name, because after detaching there is no query node to ask.
[[noreturn]] void unusable(const sensv* sv, const char* reason) {
    throwrept_sy(showerror_sy(ERROR_SY(inferencereport::MeasurerOutdated),
                              sv->queryname ? sv->queryname : "", reason));
}

void checkattached(const sensv* sv) {
    if (sv->detached) unusable(sv, "the node, one of its findings nodes or its network was deleted");
}

// The tables were made for the states the nodes had then.
void checkshape(const sensv* sv) {
    // Reads the query node, so checkattached must have passed first. Offsets 0, 2, 5 stand for
    // finding nodes of 2 and 3 states; if the second now has 4, the comparison fails and the old
    // tables aren't used with the new sizes.
    bool same = sv->query->var.numstates == sv->numquery;
    const size_t* offsets = sv->findingbeliefs.offsets;
    for (int32_t j = 0; j < sv->findings.count && same; ++j)
        same = static_cast<size_t>(sv->findings.items[j]->var.numstates) == offsets[j + 1] - offsets[j];
    if (!same) unusable(sv, "the number of states of the node or of one of its findings nodes changed");
}

// ---- Construction ----

[[noreturn]] void nomemory() {
    throwrept_sy(NOMEMORY_SY(inferencereport::SensitivityMemory, 0));
}

// Makes a zero-filled block. A count of 0 is raised to 1 so that a table asked for is never NULL,
// even with no finding nodes: NULL is kept to mean that the flags didn't ask for it. The division
// tests the byte size without overflowing.
template <typename T> T* table(size_t count) {
    if (count == 0) count = 1;
    if (count > SIZE_MAX / sizeof(T)) nomemory();
    void* block = trynewzeromem_ut(count, sizeof(T));
    if (!block) nomemory();
    return static_cast<T*>(block);
}

// One block holding n_j entries for each finding node, and its offsets.
sensvpernode pernodetable(const bndlist& nodes) {
    sensvpernode result;
    // The extra entry at the end holds the total, so node j's state count is always offsets[j + 1]
    // - offsets[j], for the last node too. Nodes of 2, 3 and 2 states give offsets 0, 2, 5, 7 and
    // a block of 7 doubles.
    result.offsets = table<size_t>(static_cast<size_t>(nodes.count) + 1);
    size_t total = 0;
    for (int32_t j = 0; j < nodes.count; ++j) {
        result.offsets[j] = total;
        total += static_cast<size_t>(nodes.items[j]->var.numstates);
    }
    result.offsets[nodes.count] = total;
    try {
        result.values = table<double>(total);
    } catch (rept*) {
        // The result isn't in the record yet, so freetables couldn't reach this block.
        freemem_ut(result.offsets);
        throw;
    }
    return result;
}

void freepernode(sensvpernode& t) {
    freemem_ut(t.values);
    freemem_ut(t.offsets);
    t = sensvpernode();
}

// nQ x K entries, with a size that can always be had or -2333.
size_t querybyfindings(const sensv* sv) {
    const size_t nq = static_cast<size_t>(numquerystates(sv));
    const size_t k = static_cast<size_t>(numfindingnodes(sv));
    // Divides rather than multiplies, so the test itself can't overflow. With no finding nodes the
    // division is skipped and the product is 0.
    if (k != 0 && nq > SIZE_MAX / sizeof(double) / k) nomemory();
    return nq * k;
}

// Frees whatever there is, without looking at the flags, so it also serves a measurer whose
// allocation stopped halfway. A table added to the record must be added here as well.
void freetables(sensv* sv) {
    for (double** t : {&sv->querybeliefs, &sv->minbeliefs, &sv->maxbeliefs, &sv->beliefchangevars, &sv->beliefvars,
                       &sv->minrealmeans, &sv->maxrealmeans, &sv->realmeanvars, &sv->mutualinfos,
                       &sv->currentbeliefs}) {
        freemem_ut(*t);
        *t = nullptr;
    }
    freemem_ut(sv->dconnected);
    sv->dconnected = nullptr;
    freepernode(sv->findingbeliefs);
    freepernode(sv->realmeans);
}

// Each table goes into the record as soon as it is made; if a later one fails, InitSensv_bn's
// cleanup finds the earlier ones there. The finding beliefs, the d-connection bytes and the two
// lists of query beliefs are made whatever the flags are, since each computation needs them.
void allocatetables(sensv* sv) {
    const size_t nq = static_cast<size_t>(numquerystates(sv));
    const size_t k = static_cast<size_t>(numfindingnodes(sv));
    const size_t nqk = querybyfindings(sv);
    sv->findingbeliefs = pernodetable(sv->findings);
    sv->dconnected = table<char>(k);
    sv->querybeliefs = table<double>(nq);
    sv->currentbeliefs = table<double>(nq);
    // Both bits are needed, and GetBeliefSens_bn asks for the same pair before it reads these
    // tables. Changing one condition means changing the other.
    if (has(sv, BELIEF_SENSV | RANGE_SENSV)) {
        sv->minbeliefs = table<double>(nqk);
        sv->maxbeliefs = table<double>(nqk);
    }
    if (has(sv, BELIEF_SENSV | VARIANCE_SENSV)) sv->beliefchangevars = table<double>(nqk);
    if (has(sv, NODEVAR_SENSV)) sv->beliefvars = table<double>(k);
    if (has(sv, ENTROPY_SENSV)) sv->mutualinfos = table<double>(k);
    if (has(sv, REAL_SENSV)) {
        sv->realmeans = pernodetable(sv->findings);
        if (has(sv, REAL_SENSV | RANGE_SENSV)) {
            sv->minrealmeans = table<double>(k);
            sv->maxrealmeans = table<double>(k);
        }
        if (has(sv, REAL_SENSV | VARIANCE_SENSV)) sv->realmeanvars = table<double>(k);
    }
}

// A discretised query whose real values can't be had: no levels, or an infinite end.
bool infiniteends(const bnode* query) {
    const Variable& var = query->var;
    if (var.discrete == DISCRETE) return false;
    // Without levels there are no interval midpoints, which for the real results comes to the same
    // as an infinite one.
    if (!var.HasReadableLevels()) return true;
    const double first = var.levels[0];
    // One infinite end spoils the mean: levels of minus infinity, 0 and 10 give the first state a
    // midpoint of minus infinity.
    return first == INFINITY_DBL || first == NEG_INFINITY_DBL || var.HasInfiniteTopLevel();
}

// Runs at construction with the full flags and before each recomputation with REAL_SENSV masked
// out. The later runs thus repeat the tests of the net and the node, while realcomputation looks
// at the real values.
void checkquery(const bnode* query, int32_t flags) {
    const bnet* net = query->innet;
    if (HasDecisionNodes_bn(net))
        throwrept_sy(showerror_sy(ERROR_SY(inferencereport::SensitivityWithDecisions),
                                  nameof(query)));
    if (!takesfindings(query))
        throwrept_sy(showerror_sy(ERROR_SY(inferencereport::SensitivityOfKind),
                                  nameof(query), kindname(query->kind)));
    if (query->var.numstates <= 0)
        throwrept_sy(showerror_sy(ERROR_SY(inferencereport::SensitivityUndiscretized),
                                  nameof(query)));
    if (!(flags & REAL_SENSV)) return;
    const bool discrete = query->var.discrete == DISCRETE;
    // Missing levels are an error here, while infinite ends only warn: in that case the measurer
    // is made and its other measures work, with the real ones read as UNDEF_DBL.
    if (!query->var.HasReadableLevels())
        throwrept_sy(showerror_sy(ERROR_SY(inferencereport::NoExpectedReal),
                                  nameof(query),
                                  discrete ? "its states haven't been assigned real values"
                                           : "it hasn't been discretized"));
    if (infiniteends(query))
        showwarning_sy(WARNING_SY(inferencereport::InfiniteRangeForReal),
                       nameof(query));
}

void copyfindingnodes(sensv* sv, const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        // Null entries and nodes of other kinds are dropped without a report. Asking for one of
        // those nodes later is refused by lookup.
        if (node && takesfindings(node)) sv->findings.add(node);
    }
    // The position is written on the node itself, so a measurer made later over the same node
    // overwrites it. It is only a hint, which positionof checks before use.
    for (int32_t j = 0; j < sv->findings.count; ++j) sv->findings.items[j]->index67 = j;
}

// The node's place among the finding nodes: its remembered position when that holds, else
// a search; -1 when it is not there.
int32_t positionof(const sensv* sv, const bnode* node) {
    const bndlist& list = sv->findings;
    const int32_t remembered = node->index67;
    // If this measurer has the node at 0 and a later one set the hint to 2, entry 2 here isn't the
    // node and the search below finds it at 0.
    if (remembered >= 0 && remembered < list.count && list.items[remembered] == node) return remembered;
    for (int32_t j = 0; j < list.count; ++j)
        if (list.items[j] == node) return j;
    return -1;
}

// ---- The computation ----

std::vector<double> statevalues(const sensv* sv) {
    // The values stay UNDEF_DBL when there are no levels. They enter the arithmetic only when the
    // real results are on, which requires levels.
    std::vector<double> values(static_cast<size_t>(numquerystates(sv)), UNDEF_DBL);
    if (sv->query->var.HasReadableLevels())
        for (int32_t i = 0; i < numquerystates(sv); ++i) values[static_cast<size_t>(i)] = SensStateValue_bn(sv->query, i);
    return values;
}

// A NULL table is one not asked for, so callers can clear any table without testing the flags.
void fill(double* t, size_t count, double value) {
    if (t) std::fill(t, t + count, value);
}

// The net as the computation found it, beyond what the guards of each mode put back: its
// change stamps and its undo history, set aside for the computation's own compound step.
class NetStateKept {
  public:
    explicit NetStateKept(bnet* net)
        : net_(net), undos_(net->undos), redos_(net->redos), curstamp_(net->curstamp),
          secondstamp_(net->secondstamp), whochanged_(net->whochanged), whenchanged_(net->whenchanged),
          statsvalid_(net->statsvalid), sublevel_(net->sublevel) {
        // Done after the initialisers have saved both lists. The compound step then starts on an
        // empty history and can't prune the saved one.
        net->undos = net->redos = nullptr;
    }
    ~NetStateKept() {
        // Whatever the computation left in the history is its own.
        FreeUndoHistory_bn(net_);
        // The saved lists go back only after the history is freed. In the other order, the history
        // being kept would be the one freed.
        net_->sublevel = sublevel_;
        net_->undos = undos_;
        net_->redos = redos_;
        net_->curstamp = curstamp_;
        // ComputeSens_bn compares this stamp with a measurer's own, so putting it back keeps the
        // results cached by the net's other measurers current.
        net_->secondstamp = secondstamp_;
        net_->whochanged = whochanged_;
        net_->whenchanged = whenchanged_;
        net_->statsvalid = statsvalid_;
    }
    // A copy would free the history and restore the net a second time.
    NetStateKept(const NetStateKept&) = delete;
    NetStateKept& operator=(const NetStateKept&) = delete;

  private:
    bnet* net_;
    undorec* undos_;
    undorec* redos_;
    tik curstamp_;
    tik secondstamp_;
    const char* whochanged_;
    int64_t whenchanged_;
    bool statsvalid_;
    int32_t sublevel_;
};

// Q's whole finding (state, value or likelihood), captured so that it comes back exactly
// once the query states have been entered over it.
class QueryFindingKept {
  public:
    // Must be made before the first query state is entered, since it captures the finding as it
    // stands now.
    explicit QueryFindingKept(bnode* query) {
        list_.add(query);
        InitCase_bn(&captured_, &list_, true);
    }
    ~QueryFindingKept() {
        if (changed_) {
            // This is the fallback for when PutBack wasn't called. An exception leaving a
            // destructor during unwinding would end the program, so it is caught here.
            try {
                PutBack();
            } catch (...) {
                // Reported where the entry failed.
            }
        }
        FreeCaseValueArray_bn(&captured_);
        list_.freearray();
    }
    QueryFindingKept(const QueryFindingKept&) = delete;
    QueryFindingKept& operator=(const QueryFindingKept&) = delete;

    // Called before an entry rather than after it, so that an entry failing partway is undone too.
    void Changed() { changed_ = true; }
    rept* PutBack() {
        if (!changed_) return nullptr;
        // Cleared first, so that if the entry below throws, the destructor doesn't try it a second
        // time.
        changed_ = false;
        // The beliefs speak for the last query state entered: an entry checked against them
        // would be refused.
        InvalidateBeliefs_bn(list_);
        // The report goes back to the caller, which decides whether it counts beside an earlier
        // error.
        return EnterCaseFindings_bn(captured_, false);
    }

  private:
    bndlist list_;
    Case captured_;
    bool changed_ = false;
};

// UNDEF_DBL tells GetRealVariance_bn, GetEntropy_bn and GetBeliefVariance_bn that nothing is
// cached, so each works its value out again from the new beliefs.
void resetscalars(sensv* sv) {
    sv->realmean = sv->realvariance = sv->entropy = sv->maxbeliefvariance = UNDEF_DBL;
}

// Step 3: the real results are made unless the query's real values can't be had.
bool realcomputation(sensv* sv) {
    if (!(sv->flags & REAL_SENSV)) return false;
    if (!infiniteends(sv->query)) return true;
    showwarning_sy(WARNING_SY(inferencereport::InfiniteRangeForError),
                   nameof(sv->query));
    const size_t k = static_cast<size_t>(numfindingnodes(sv));
    // These tables may still hold results from a time when the levels were finite, so they are
    // overwritten before the real part is skipped.
    fill(sv->minrealmeans, k, UNDEF_DBL);
    fill(sv->maxrealmeans, k, UNDEF_DBL);
    fill(sv->realmeanvars, k, UNDEF_DBL);
    return false;
}

// Step 4: which finding nodes a finding could reach Q from.
void setdconnected(sensv* sv) {
    bndlist start;
    start.add(sv->query);
    bndlist reached;
    FindDConnected_bn(start, &reached, false, true);
    // The reached nodes get a fresh label, so each finding node can be tested by its label instead
    // of being searched for in the list. A label already in use could match nodes marked for
    // something else.
    const int64_t label = label_all(reached, NewUniqueLabel_bn());
    LabelledFlags_bn(sv->findings, label, sv->dconnected);
    reached.freearray();
    start.freearray();
}

// Automatic updating is off during the computation, so this has to follow each entry before
// beliefs are read. Only errors are thrown.
void update(bnet* net) {
    if (rept* report = UpdateBeliefs_bn(net, false, false, true); iserror(report)) throwrept_sy(report);
}

// Callers that need the figures past the next entry copy them, since entering a query state
// changes the beliefs.
const float* beliefsof(bnode* node) {
    const float* beliefs = ComputeNodeBeliefs_bn(node);
    if (!beliefs) throwrept_sy(intfailure_sy);
    return beliefs;
}

// The accumulation of one computation; `v` holds the query states' values. While it runs,
// the real means given each finding state are kept as their distances from the real mean m
// (the weights sum to 1 only to float precision, and summing the values themselves would
// leave each mean off by a part in 10^7 of m, however small its distance from m); the
// summaries turn them into means.
class Accumulation {
  public:
    Accumulation(sensv* sv, bool realon) : sv_(sv), realon_(realon), v_(statevalues(sv)) {}

    // Enters the states of Q, not those of the finding nodes, and turns the results round with
    // Bayes' rule. For a query of 3 states and 50 finding nodes of 4 states that takes at most 3
    // entries instead of 200. The beliefs before any entry must be read first, because every ratio
    // is taken against them.
    void Run(QueryFindingKept& kept) {
        bnet* net = sv_->net;
        if (rept* fault = CompileJunctionTree_bn(net, false, true, false); iserror(fault)) throwrept_sy(fault);
        update(net);
        ReadQueryBeliefs();
        ReadFindingBeliefs();
        const int32_t nq = numquerystates(sv_);
        for (int32_t i = 0; i < nq; ++i) {
            // For 3 query states the progress is 0.25, 0.5 and 0.75, which leaves the last part
            // for the work after the loop. A halt is thrown like an error, so the finding is put
            // back on the same path.
            if (WaitProgress_fc(currentwait, (i + 1.0) / (nq + 1.0), -1)) throwrept_sy(aborted_sy);
            // Taken from the copy, since after the first entry the node's own beliefs no longer
            // show the starting ones.
            const double p = sv_->currentbeliefs[i];
            // Entering a state of belief 0 would contradict the findings, and entering one of
            // belief 1 would change nothing. When Q's beliefs are 0, 1, 0 no state is entered and
            // Q's finding is never touched.
            if (p == 0 || p == 1) {
                Certain(i, p);
                continue;
            }
            kept.Changed();
            if (rept* report = EnterStateFinding_bn(sv_->query, i, false); iserror(report)) throwrept_sy(report);
            update(net);
            for (int32_t j = 0; j < numfindingnodes(sv_); ++j) AddState(i, p, j);
        }
        // Each distance is a sum over all query states, so it can't be turned into a mean before
        // the loop ends.
        if (realon_) RealSummaries();
    }

  private:
    // With 3 query states, state 1 and finding node 2 give 1 + 2 * 3 = 7. GetBeliefSens_bn works
    // out the same index by itself, so the two must stay alike.
    size_t at(int32_t i, int32_t j) const {
        return static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(numquerystates(sv_));
    }
    double* pj(int32_t j) const { return sv_->findingbeliefs.values + sv_->findingbeliefs.offsets[j]; }
    double* meansj(int32_t j) const { return sv_->realmeans.values + sv_->realmeans.offsets[j]; }
    // Taken from the offsets, so loops stay within the block as it was allocated.
    int32_t nj(int32_t j) const {
        return static_cast<int32_t>(sv_->findingbeliefs.offsets[j + 1] - sv_->findingbeliefs.offsets[j]);
    }

    void ReadQueryBeliefs() {
        const float* beliefs = beliefsof(sv_->query);
        double m = 0;
        for (int32_t i = 0; i < numquerystates(sv_); ++i) {
            sv_->currentbeliefs[i] = sv_->querybeliefs[i] = beliefs[i];
            // The mean is the sum of value times belief: values 0 and 10 with beliefs 0.6 and 0.4
            // give 4.
            if (realon_) m += v_[static_cast<size_t>(i)] * beliefs[i];
        }
        if (realon_) sv_->realmean = m;
    }

    // Step 5.4: each finding node's beliefs, and its measures cleared.
    void ReadFindingBeliefs() {
        const size_t k = static_cast<size_t>(numfindingnodes(sv_));
        for (int32_t j = 0; j < numfindingnodes(sv_); ++j) {
            const float* beliefs = beliefsof(sv_->findings.items[j]);
            // Copied because these are the beliefs before any entry, and AddState divides by them
            // after the net has changed.
            std::copy(beliefs, beliefs + nj(j), pj(j));
            if (realon_) std::fill(meansj(j), meansj(j) + nj(j), 0.0);
        }
        // These tables are added to, so they must start at 0. The minimum and maximum tables need
        // no clearing: Certain or AddState writes each of their entries outright.
        fill(sv_->beliefvars, k, 0);
        fill(sv_->mutualinfos, k, 0);
        fill(sv_->beliefchangevars, querybyfindings(sv_), 0);
    }

    // A query state of belief 0 or 1: no finding can move it.
    void Certain(int32_t i, double p) {
        for (int32_t j = 0; j < numfindingnodes(sv_); ++j) {
            // The belief is the same whichever finding is made, so both ends of the range are p.
            // The variances and the mutual information get nothing added.
            if (sv_->minbeliefs) sv_->minbeliefs[at(i, j)] = sv_->maxbeliefs[at(i, j)] = p;
            // With all the belief on state i the mean is that state's value, so the distance comes
            // to 0 for each finding state.
            if (p == 1 && realon_)
                std::fill(meansj(j), meansj(j) + nj(j), v_[static_cast<size_t>(i)] - sv_->realmean);
        }
    }

    // Query state i entered (prior belief p): what finding node j's states say of it.
    void AddState(int32_t i, double p, int32_t j) {
        // A ratio of 1 means that the finding leaves the belief as it is. Starting from it keeps p
        // within the range, and for a d-separated node both ends come out as p.
        double lowest = 1.0;
        double highest = 1.0;
        if (sv_->dconnected[j]) {
            const float* given = beliefsof(sv_->findings.items[j]);
            const double* prior = pj(j);
            for (int32_t k = 0; k < nj(j); ++k) {
                // By Bayes' rule P(k | i) / P(k) equals P(i | k) / P(i), so r * p is the belief in
                // query state i given finding state k. With p = 0.4, a prior of 0.5 and 0.75 given
                // i, r is 1.5, the new belief 0.6 and the change 0.2. A finding state of prior 0
                // can't occur; r = 1 avoids dividing by 0 and adds no change.
                const double r = prior[k] == 0 ? 1.0 : given[k] / prior[k];
                const double change = (r - 1) * p;
                lowest = std::min(lowest, r);
                highest = std::max(highest, r);
                // Weighted by how likely finding state k is. In the example above this adds 0.5 *
                // 0.04 = 0.02.
                if (sv_->beliefchangevars) sv_->beliefchangevars[at(i, j)] += prior[k] * change * change;
                // Weighted by the joint probability of i and k, given[k] * p, here 0.3, and summed
                // over the query states too; the example adds 0.3 * 0.04 = 0.012.
                if (sv_->beliefvars) sv_->beliefvars[j] += given[k] * p * change * change;
                // Summed over i this gives E[v | k] - m. With values 10 and 0, m = 4 and beliefs
                // given k of 0.6 and 0.4, the terms are 3.6 and -1.6, so the distance is 2 and the
                // mean 6. Query states of belief 0 are never entered and would add nothing.
                if (realon_) meansj(j)[k] += r * (v_[static_cast<size_t>(i)] - sv_->realmean) * p;
                // When r is 0, given[k] is 0 as well and the term's limit is 0, but computing it
                // would multiply 0 by minus infinity and give NaN. The logarithm is to base 2, so
                // the sum is in bits.
                if (sv_->mutualinfos && r != 0) sv_->mutualinfos[j] += given[k] * p * std::log2(r);
            }
        } else if (realon_) {
            std::fill(meansj(j), meansj(j) + nj(j), 0.0);
        }
        if (sv_->minbeliefs) {
            // Scales the ratios back to beliefs: ratios from 0.5 to 1.5 with p = 0.4 give a range
            // of 0.2 to 0.6.
            sv_->minbeliefs[at(i, j)] = lowest * p;
            sv_->maxbeliefs[at(i, j)] = highest * p;
        }
    }

    // Step 6: the real mean's variance and range over each finding node's states. The
    // variance is summed around m, from the distances themselves: the sum of squared means
    // less m squared would cancel two nearly equal numbers and keep few digits of a small
    // variance.
    void RealSummaries() {
        const double m = sv_->realmean;
        for (int32_t j = 0; j < numfindingnodes(sv_); ++j) {
            double* means = meansj(j);
            double variance = 0;
            // Starting both ends at m leaves the range of a d-separated node as the single point
            // m.
            double lowest = m;
            double highest = m;
            for (int32_t k = 0; k < nj(j); ++k) {
                const double d = sv_->dconnected[j] ? means[k] : 0.0;
                // Distances 2 and -2 with weights of 0.5 give a variance of 4.
                variance += pj(j)[k] * d * d;
                // Replaces the distance by the mean in the same slot, so this pass may run only
                // once per computation. With m = 4 the distances 2 and -2 become 6 and 2.
                means[k] = m + d;
            }
            // Has to follow the loop, when the slots hold means that can be compared with m.
            if (sv_->dconnected[j]) minmaxdbls_ut(means, nj(j), &lowest, &highest);
            if (sv_->realmeanvars) sv_->realmeanvars[j] = sv_->dconnected[j] ? variance : 0;
            if (sv_->minrealmeans) {
                sv_->minrealmeans[j] = lowest;
                sv_->maxrealmeans[j] = highest;
            }
        }
    }

    sensv* sv_;
    bool realon_;
    std::vector<double> v_;
};

void zerosmall(double* t, size_t count, double limit) {
    if (!t) return;
    for (size_t i = 0; i < count; ++i)
        if (t[i] != UNDEF_DBL && t[i] <= limit) t[i] = 0;
}

// The query's own variance of its real value, sum over i of (v_i - m)^2 P(i).
double queryrealvariance(const sensv* sv) {
    // Needs a defined realmean, so callers test for that first. Values 0 and 10 with beliefs 0.6
    // and 0.4 have mean 4 and variance 0.6 * 16 + 0.4 * 36 = 24.
    const std::vector<double> v = statevalues(sv);
    double sum = 0;
    for (int32_t i = 0; i < numquerystates(sv); ++i) {
        const double d = v[static_cast<size_t>(i)] - sv->realmean;
        sum += d * d * sv->currentbeliefs[i];
    }
    return sum;
}

// Step 8: rounding noise of the accumulations becomes 0. The real means' distances from m
// carry the beliefs' rounding, some parts in 10^7 of the query's spread, so their variance
// is noise below 1e-12 of the query's own variance.
void cleantables(sensv* sv) {
    const size_t k = static_cast<size_t>(numfindingnodes(sv));
    zerosmall(sv->beliefchangevars, querybyfindings(sv), 1e-14);
    zerosmall(sv->beliefvars, k, 1e-14);
    // This also runs after a computation that failed, perhaps before the mean was set, hence the
    // test for UNDEF_DBL. A query variance of 24 puts the limit at 2.4e-11.
    if (sv->realon && sv->realmean != UNDEF_DBL)
        zerosmall(sv->realmeanvars, k, queryrealvariance(sv) * 1e-12);
    // The logarithm of r carries the rounding of r directly, while the variances square it, so
    // noise here is far larger than theirs and needs a higher limit.
    zerosmall(sv->mutualinfos, k, 1e-7);
}

// The computation proper, with the modes and Q's finding put back before the compound step
// is dropped; the first error is the result.
rept* computewithin(sensv* sv) {
    bnet* net = sv->net;
    rept* result = nullptr;
    AutoUpdateOff_bn autoupdate(net);
    MPEModeAs_bn mode(net, false);
    // Declared last and so destroyed first: if its destructor has to put the finding back,
    // updating is still off and the mode still set.
    QueryFindingKept kept(sv->query);
    try {
        Accumulation(sv, sv->realon).Run(kept);
    } catch (rept* report) {
        // Held rather than passed on, so that the finding is put back and the compound step closed
        // before ComputeSens_bn throws it.
        result = report;
    }
    cleantables(sv);
    try {
        // Called here instead of being left to the destructor, which can't report a failure. An
        // error from the computation takes precedence over one from putting the finding back.
        rept* restored = kept.PutBack();
        if (!iserror(result) && iserror(restored)) result = restored;
    } catch (rept* report) {
        if (!iserror(result)) result = report;
    }
    return result;
}

// ---- Getters ----

// `refused` is the measure's entry "currently requesting %s (...), but earlier didn't ask
// for that (%s) to be calculated".
[[noreturn]] void notrequested(const ReportDef& refused, const char* what, const char* flag, const sensv* sv) {
    throwrept_sy(showerror_sy(refused.num, refused.text, what, sv->queryname ? sv->queryname : "", flag));
}

// Reads only the flags and the copied name, so it works on a detached measurer too. A getter thus
// reports a measure not asked for before it reports the detachment.
void need(const sensv* sv, int32_t flag, const ReportDef& refused, const char* what, const char* flagname) {
    if (!(sv->flags & flag)) notrequested(refused, what, flagname, sv);
}

// The finding node's position, after the node checks; the results are brought up to date.
int32_t lookup(sensv* sv, const bnode* node) {
    // Comes first because detaching empties the findings list, and the node would otherwise be
    // reported as not being a findings node.
    checkattached(sv);
    if (!takesfindings(node))
        throwrept_sy(showerror_sy(ERROR_SY(inferencereport::SensitivityToKind),
                                  nameof(node), kindname(node->kind)));
    const int32_t j = positionof(sv, node);
    if (j < 0)
        throwrept_sy(showerror_sy(ERROR_SY(inferencereport::NotAFindingsNode),
                                  nameof(node)));
    // Left until the node has passed its checks, so a wrong node doesn't cost a whole computation.
    ComputeSens_bn(sv);
    return j;
}

double read(const double* t, size_t index) {
    // The flag checks of the getters mirror the conditions in allocatetables, so NULL here means
    // that the two have drifted apart.
    if (!t) throwrept_sy(intfailure_sy);
    return t[index];
}

// When the last computation made no real results the answer is UNDEF_DBL, whatever the table
// holds.
double realread(const sensv* sv, const double* t, size_t index) {
    return sv->realon ? read(t, index) : UNDEF_DBL;
}

// Reads the tables as they stand, so SortBySens_bn computes first. A measure that wasn't made
// falls through to the next: with REAL_SENSV and ENTROPY_SENSV asked but the real results off, the
// mutual information decides. The belief variance is the last resort, whatever the flags say.
double measureforsort(sensv* sv, const bnode* node, int32_t flags) {
    const int32_t j = positionof(sv, node);
    if (j < 0) return 0;
    if ((flags & REAL_SENSV) && sv->realon && sv->realmeanvars && sv->realmeanvars[j] != UNDEF_DBL)
        return sv->realmeanvars[j];
    if ((flags & ENTROPY_SENSV) && sv->mutualinfos) return sv->mutualinfos[j];
    return sv->beliefvars ? sv->beliefvars[j] : 0;
}

}  // namespace

// ---- Construction and destruction ----

void InitSensv_bn(sensv* sv, bnode* query, const bndlist& nodes, int32_t flags) {
    // The storage is raw; giving every field its default lets FreeSensv_bn clean up from any later
    // point, since pointers not yet set are null.
    new (sv) sensv();
    if (ASSERT_GIVES_UP_SY(query && query->innet)) throwrept_sy(intfailure_sy);
    sv->query = query;
    sv->numquery = query->var.numstates;
    sv->flags = flags;
    sv->net = query->innet;
    try {
        // Comes before the tables are made, so a query with no states is refused before its state
        // count is used as a size.
        checkquery(query, flags);
        sv->queryname = newstr_ut(nameof(query));
        copyfindingnodes(sv, nodes);
        allocatetables(sv);
    } catch (...) {
        // The measurer isn't on the net's list yet, so unlist finds nothing and only the record's
        // own blocks are released.
        FreeSensv_bn(sv);
        throw;
    }
    // Attached once the tables exist, so the net's list never holds a half-built measurer.
    attach(sv);
}

void FreeSensv_bn(sensv* sv) {
    NoteRecordFreed_sy(sv);
    // Has to come before detach, which clears the net pointer needed to find the list.
    unlist(sv);
    freetables(sv);
    sv->findings.freearray();
    freemem_ut(sv->queryname);
    sv->queryname = nullptr;
    detach(sv);
    sv->type = DELETED_TYPE;
}

sensv* NewSensv_bn(bnode* query, const bndlist& nodes, int32_t flags) {
    sensv* sv = static_cast<sensv*>(newmem_ut(sizeof(sensv)));
    try {
        InitSensv_bn(sv, query, nodes, flags);
    } catch (...) {
        // InitSensv_bn has already released the contents, so only the storage is left;
        // DeleteSensv_bn here would release them twice.
        freemem_ut(sv);
        throw;
    }
    return sv;
}

void DeleteSensv_bn(sensv* sv) {
    if (!sv) return;
    FreeSensv_bn(sv);
    freemem_ut(sv);
}

// ---- Detaching ----

void DetachSensitivitiesOf_bn(bnet* net, int64_t label) {
    // Must run while the nodes still exist, since it reads their labels. The list is compacted
    // during the scan: of A, B, C with B hit, A and C stay in that order and the count becomes 2.
    sensvlist_bn& list = net->sensitivities;
    int32_t kept = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        sensv* sv = list.items[i];
        bool hit = sv->query->label == label;
        for (int32_t j = 0; j < sv->findings.count && !hit; ++j) hit = sv->findings.items[j]->label == label;
        if (hit)
            detach(sv);
        else
            list.items[kept++] = sv;
    }
    list.count = kept;
}

void DetachAllSensitivities_bn(bnet* net) {
    sensvlist_bn& list = net->sensitivities;
    // Each record loses its net pointer before the list is freed, so deleting a measurer later
    // doesn't reach into the freed array.
    for (int32_t i = 0; i < list.count; ++i) detach(list.items[i]);
    freemem_ut(list.items);
    list = sensvlist_bn();
}

// ---- Computing ----

void SetSensitivityWait_bn(wait_fc* wait) {
    // Only the pointer is kept, so the wait must stay valid until another one or NULL is set.
    currentwait = wait;
}

void ComputeSens_bn(sensv* sv) {
    checkattached(sv);
    bnet* net = sv->net;
    // Results are reused as long as the findings stamp is unchanged, which makes a run of getter
    // calls cost one computation.
    if (sv->stamp == net->secondstamp) return;
    // Repeated because the net may have gained decision nodes, or the query changed, since
    // construction. REAL_SENSV is masked out so that the real values don't raise errors here.
    checkquery(sv->query, sv->flags & ~REAL_SENSV);
    checkshape(sv);
    // Results cut short by an error are never taken for current ones.
    sv->stamp = 0;
    rept* result = nullptr;
    {
        // The inner block makes this destructor run before the error is thrown and before the
        // stamp is read below.
        NetStateKept netkept(net);
        undorec* step = BeginCompoundUndo_bn(net, SHOW_SENSITIVITY_COMPOUND);
        resetscalars(sv);
        sv->realon = realcomputation(sv);
        // Needed before the accumulation, which skips nodes that aren't d-connected.
        setdconnected(sv);
        result = computewithin(sv);
        EndCompoundUndo_bn(step);
        // The step goes only after the query's finding is back, since dropping it gives up the
        // record of those entries.
        if (step) DropLastUndo_bn(net);
    }
    if (iserror(result)) throwrept_sy(result);
    // Reads the stamp after it has been put back: if it was 12 before the computation it is 12
    // again, and the next call returns at once.
    sv->stamp = net->secondstamp;
}

// ---- Getters ----

double GetMutualInfoSens_bn(sensv* sv, const bnode* node) {
    need(sv, ENTROPY_SENSV, inferencereport::EntropyNotAsked, "entropy reduction (i.e. mutual information)", "ENTROPY_SENSV");
    // The order in which the two arguments are evaluated doesn't matter: a computation writes into
    // the table made at construction and never replaces it.
    return read(sv->mutualinfos, static_cast<size_t>(lookup(sv, node)));
}

double GetBeliefVarianceSens_bn(sensv* sv, const bnode* node) {
    need(sv, NODEVAR_SENSV, inferencereport::NodeVarianceNotAsked, "variance of node beliefs", "NODEVAR_SENSV");
    return read(sv->beliefvars, static_cast<size_t>(lookup(sv, node)));
}

double GetRealVarianceSens_bn(sensv* sv, const bnode* node) {
    need(sv, REAL_SENSV, inferencereport::RealVarianceNotAsked, "variance of real values", "REAL_SENSV");
    // The variance table exists only when both flags were given, so both are tested.
    need(sv, VARIANCE_SENSV, inferencereport::VarianceNotAsked, "variance of real values", "VARIANCE_SENSV");
    const int32_t j = lookup(sv, node);
    return realread(sv, sv->realmeanvars, static_cast<size_t>(j));
}

// VARIANCE_SENSV and RANGE_SENSV are required only for the outputs asked for, so a caller who
// passes NULL for the others needs just BELIEF_SENSV.
void GetBeliefSens_bn(sensv* sv, const bnode* node, intstate state, double* variance, double* minimum,
                      double* maximum, double* current) {
    need(sv, BELIEF_SENSV, inferencereport::BeliefChangeNotAsked, "amount of belief change", "BELIEF_SENSV");
    if (variance) need(sv, VARIANCE_SENSV, inferencereport::BeliefChangeVarianceNotAsked, "variance of belief change", "VARIANCE_SENSV");
    if (minimum || maximum) need(sv, RANGE_SENSV, inferencereport::BeliefChangeRangeNotAsked, "min or max amount of belief change", "RANGE_SENSV");
    const int32_t j = lookup(sv, node);
    // Checked against the count the tables were made with. Past it, the index would land in the
    // next finding node's column or beyond the table.
    if (state < 0 || state >= numquerystates(sv)) throwrept_sy(intfailure_sy);
    const size_t at = static_cast<size_t>(state) + static_cast<size_t>(j) * static_cast<size_t>(numquerystates(sv));
    if (variance) *variance = read(sv->beliefchangevars, at);
    if (minimum) *minimum = read(sv->minbeliefs, at);
    if (maximum) *maximum = read(sv->maxbeliefs, at);
    if (current) *current = read(sv->currentbeliefs, static_cast<size_t>(state));
}

void GetRealSens_bn(sensv* sv, const bnode* node, double* variance, double* minimum, double* maximum,
                    double* current) {
    need(sv, REAL_SENSV, inferencereport::RealMeanChangeNotAsked, "degree of change to the real mean", "REAL_SENSV");
    if (variance) need(sv, VARIANCE_SENSV, inferencereport::RealMeanVarianceNotAsked, "variance of change to the real mean", "VARIANCE_SENSV");
    if (minimum || maximum)
        need(sv, RANGE_SENSV, inferencereport::RealMeanRangeNotAsked, "min or max amount of change to the real mean", "RANGE_SENSV");
    // The lookup may recompute, so it comes before any of the values, the mean and the realon flag
    // among them, are read.
    const size_t j = static_cast<size_t>(lookup(sv, node));
    if (variance) *variance = realread(sv, sv->realmeanvars, j);
    if (minimum) *minimum = realread(sv, sv->minrealmeans, j);
    if (maximum) *maximum = realread(sv, sv->maxrealmeans, j);
    if (current) *current = sv->realon ? sv->realmean : UNDEF_DBL;
}

double GetRealVariance_bn(sensv* sv) {
    need(sv, REAL_SENSV, inferencereport::RealValuesNotAsked, "variance of real values", "REAL_SENSV");
    ComputeSens_bn(sv);
    if (!sv->realon) return UNDEF_DBL;
    // Kept until resetscalars clears it at the next computation, so repeated calls don't sum
    // again.
    if (sv->realvariance == UNDEF_DBL) sv->realvariance = queryrealvariance(sv);
    return sv->realvariance;
}

// Needs no request flag, because the query's current beliefs are stored by every computation.
double GetEntropy_bn(sensv* sv) {
    ComputeSens_bn(sv);
    if (sv->entropy == UNDEF_DBL) {
        double sum = 0;
        for (int32_t i = 0; i < numquerystates(sv); ++i) {
            const double p = sv->currentbeliefs[i];
            // A state of belief 0 adds nothing, but its logarithm would turn the sum into NaN.
            // Beliefs of 0.5, 0.25 and 0.25 give 1.5 bits.
            if (p != 0) sum -= p * std::log2(p);
        }
        sv->entropy = sum;
    }
    return sv->entropy;
}

double GetBeliefVariance_bn(sensv* sv) {
    ComputeSens_bn(sv);
    if (sv->maxbeliefvariance == UNDEF_DBL) {
        double sum = 0;
        for (int32_t i = 0; i < numquerystates(sv); ++i) {
            const double p = sv->currentbeliefs[i];
            // This is the belief variance of a finding that settles Q completely: state i is then
            // the true one with probability p, and its belief moves by 1 - p. Beliefs 0.6 and 0.4
            // give 0.096 + 0.144 = 0.24.
            sum += p * (1 - p) * (1 - p);
        }
        sv->maxbeliefvariance = sum;
    }
    return sv->maxbeliefvariance;
}

bool SensIsNil_bn(sensv* sv, const bnode* node) {
    const int32_t j = lookup(sv, node);
    if (!sv->dconnected[j]) return true;
    // The exact comparison works because cleantables has already turned rounding noise into 0.
    if (sv->flags & ENTROPY_SENSV) return read(sv->mutualinfos, static_cast<size_t>(j)) == 0;
    if (sv->flags & NODEVAR_SENSV) return read(sv->beliefvars, static_cast<size_t>(j)) == 0;
    // Without either measure a d-connected node can't be shown to have no effect, so the answer is
    // no.
    return false;
}

void SortBySens_bn(sensv* sv, bndlist* list, int32_t flags) {
    // Brings the tables up to date once; the keys are then read directly. This also refuses a
    // detached measurer.
    ComputeSens_bn(sv);
    std::vector<std::pair<double, bnode*>> keyed;
    for (int32_t i = 0; i < list->count; ++i) {
        bnode* node = list->items[i];
        // A null entry gets the key 0 and keeps its place among the other zeros, so the list's
        // length doesn't change.
        keyed.emplace_back(node ? measureforsort(sv, node, flags) : 0.0, node);
    }
    // Stable, so nodes with equal measures keep the order the caller gave them: keys 0.1, 0, 0.3,
    // 0 become 0.3, 0.1, 0, 0 with the two zeros in their old order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int32_t i = 0; i < list->count; ++i) list->items[i] = keyed[static_cast<size_t>(i)].second;
}

double SensStateValue_bn(const bnode* query, intstate state) {
    const Variable& var = query->var;
    if (!var.HasReadableLevels()) return UNDEF_DBL;
    if (var.discrete == DISCRETE) return var.levels[state];
    // An interval needs the level after its own, so there is one more level than there are states.
    // Levels 0, 10, 30 give state 1 the value 20. The state must lie within the node's range, as
    // it isn't tested here.
    return (var.levels[state] + var.levels[state + 1]) / 2;
}
