// Forward sampling. A node with positive mass in its row draws among the states that have
// it, so a rounding shortfall never lands on a state of probability 0; a row without mass
// is an impossible condition, an undefined entry a missing relation. A likelihood finding
// accepts a draw with the drawn state's entry over the vector's largest.
#include "Bn/inference/Simulate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/evidence/Case.h"
#include "Bn/evidence/WholeCase.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/CliqueTables.h"
#include "Bn/inference/Compile.h"
#include "Bn/core/DConnect.h"
#include "Bn/inference/InferenceReports.h"
#include "Bn/inference/Propagate.h"
#include "Bn/io/CaseFileWrite.h"
#include "Bn/core/ConditionText.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/NodeQueries.h"
#include "Basic/EnvironRecord.h"
#include "Face/FileQuestions.h"
#include "Face/Messages.h"
#include "Face/Questions.h"
#include "Face/Waits.h"
#include "Bn/equations/SampleNode.h"

namespace {

// Results of one draw. Only REJECTED is worth another try; the other negative results end the run.
// Two more values pass between the steps: 1 from the equation step means "use the tables", and a
// plain -1 from the equation's sampler is handed up unchanged.
constexpr int32_t ACCEPTED = 0, REJECTED = -13, NO_RELATION = -12, IMPOSSIBLE = -11;

const char* nameof(const bnode* node) { return node && node->var.name ? node->var.name : ""; }

// The state of a real value: the interval of a discretised continuous node, the level of a
// discrete one; -3 when none.
intstate stateofvalue(const Variable& var, double value) {
    if (value == UNDEF_DBL || var.numstates == 0) return UNDEF_STATE;
    if (var.IsContinuous()) {
        const intstate st = var.StateOfValue(value);
        return st >= 0 ? st : UNDEF_STATE;
    }
    return var.HasReadableLevels() ? StateWithValue_bn(var, value) : UNDEF_STATE;
}

// -2102 with the parents' configuration: their values after an equation draw, else their
// current states.
int32_t impossible(bnode* node, const double* values) {
    CharBuf text;
    if (values) {
        PrintParentConditions_bn(values, node, &text);
    } else {
        // One slot more than there are parents, so the array is never empty, even for a node
        // without parents.
        std::vector<intstate> states(static_cast<size_t>(node->preds.num()) + 1, UNDEF_STATE);
        for (int32_t i = 0; i < node->preds.num(); ++i) states[i] = node->preds.nth(i)->state39;
        ConditionText_bn(states.data(), node, &text);
    }
    showerror_sy(ERROR_SY(inferencereport::ImpossibleOccurred), text.c_str());
    return IMPOSSIBLE;
}

// An equation is drawn from directly when the node has no table at all, when the equation is
// deterministic, or when the node is continuous, where a table could give only an interval.
// Otherwise the existing table is used.
bool useequation(bnode* node) {
    const rel& r = node->rel;
    if (!r.equation) return false;
    const bool tables = r.probs.IsAllocated() || realblock_ut(r.functable) || realblock_ut(r.realfunctable);
    return !tables || r.EquationIsDeterministic() == 1 || node->var.IsContinuous();
}

// Step 2: the equation's draw; 1 when the tables are to be used instead.
int32_t drawfromequation(bnode* node, double** values) {
    // The equation is prepared on first use. A failure here is not final: 1 sends the node on to
    // its tables, and only a node without tables then ends as NO_RELATION.
    if (!node->rel.pfunc) {
        rept* fault = PrepareNodeEquation_bn(node);
        if (fault && fault->severity >= ERROR_SEV) return 1;
    }
    // Without a full set of parent values, the message falls back on the parents' states.
    if (GatherParentValues_bn(node, values) < 0) return impossible(node, nullptr);
    FillEqnContext_bn(node->innet);
    double x = UNDEF_DBL;
    const int result = SampleNodeValue_bn(node, node->innet->eqncontext, *values, &x);
    // -1 goes up as it is and ends the case; the other negative results, apart from IMPOSSIBLE,
    // fall back to the tables.
    if (result == -1) return -1;
    if (result == IMPOSSIBLE) return impossible(node, *values);
    if (result < 0) return 1;
    const Variable& var = node->var;
    if (var.IsContinuous()) {
        node->curvalue = x;
        node->state39 = stateofvalue(var, x);
        return ACCEPTED;
    }
    // A discrete node with levels draws the level of its state, in whatever order the
    // levels run; one without draws the state number.
    const intstate st = var.HasReadableLevels() ? stateofvalue(var, x) : static_cast<intstate>(x);
    // Without levels the draw must be a whole state number: 2.5 is cut to state 2, differs from
    // it, and is reported as impossible instead of being rounded.
    if (!(st >= 0 && st < var.numstates) || (!var.HasReadableLevels() && st != x)) return impossible(node, *values);
    node->state39 = st;
    node->curvalue = LevelOfState_bn(var, st);
    return ACCEPTED;
}

// The row of the parents' current states; -1 after -2102.
int64_t parentrow(bnode* node) {
    int64_t row = 0;
    for (int32_t i = 0; i < node->preds.num(); ++i) {
        bnode* parent = node->preds.nth(i);
        intstate st = parent->state39;
        // A parent that has only a real value gets its state here, and the state is stored in the
        // parent, so its other children needn't work it out again.
        if (st < 0) st = parent->state39 = stateofvalue(parent->var, parent->curvalue);
        if (st < 0 || st >= parent->var.numstates) {
            impossible(node, nullptr);
            return -1;
        }
        // Mixed-radix index with the last parent fastest. Parents with 2 and 3 states, now at
        // states 1 and 2, give 0 * 2 + 1 = 1, then 1 * 3 + 2 = row 5.
        row = row * parent->var.numstates + st;
    }
    return row;
}

// Sets state and value together so that they agree. A continuous node with levels gets a random
// point in the interval of `st`, with the row's weights when the caller has them; otherwise the
// value is the state's level.
void valueforstate(bnode* node, intstate st, const float* weights) {
    const Variable& var = node->var;
    node->state39 = st;
    if (var.IsContinuous() && var.HasReadableLevels())
        node->curvalue = randinlevel_ut(var.levels, st, var.numstates, weights);
    else
        node->curvalue = LevelOfState_bn(var, st);
}

// Step 3: the tables.
int32_t drawfromtables(bnode* node) {
    rel& r = node->rel;
    const bool hastable = r.probs.IsAllocated() || realblock_ut(r.functable) || realblock_ut(r.realfunctable);
    if (!hastable) return NO_RELATION;
    const int64_t row = parentrow(node);
    if (row < 0) return IMPOSSIBLE;
    const int32_t n = node->var.numstates;
    if (realblock_ut(r.functable)) {
        const intstate st = r.functable[row];
        if (st == IMPOSS_STATE) return impossible(node, nullptr);
        // The limit is at least 1, so state 0 is still accepted for a node whose state count is 0.
        if (st < 0 || st >= std::max(n, 1)) return NO_RELATION;
        valueforstate(node, st, nullptr);
        return ACCEPTED;
    }
    if (realblock_ut(r.realfunctable)) {
        // The special entries are compared as floats, before the value is widened into `curvalue`.
        const float v = r.realfunctable[row];
        if (v == IMPOSS_FLT) return impossible(node, nullptr);
        if (v == UNDEF_FLT) return NO_RELATION;
        node->curvalue = v;
        node->state39 = stateofvalue(node->var, v);
        return ACCEPTED;
    }
    // The table is brought up to date and its factor reset before any cell is read; the row then
    // begins at row * n, so row 5 of a node with 4 states is cells 20 to 23.
    if (!r.probscurrent) r.MakeProbsCurrent();
    r.probs.ResetPotFactor();
    const float* cells = r.probs.table + row * n;
    // This has to come before the draw: DrawState_bn answers -1 for undefined and impossible
    // entries alike, and a missing relation would then be reported as an impossible condition.
    if (std::find(cells, cells + n, UNDEF_FLT) != cells + n) return NO_RELATION;
    if (cells[0] == IMPOSS_FLT) return impossible(node, nullptr);
    const intstate st = DrawState_bn(cells, n);
    if (st < 0) return impossible(node, nullptr);
    valueforstate(node, st, cells);
    return ACCEPTED;
}

// Step 4: the node's own finding.
int32_t checkfinding(bnode* node) {
    const Value& finding = node->finding;
    // Turns a forward draw into a sample given the findings, by rejecting draws that disagree. A
    // state finding must match exactly. With a likelihood of {0.2, 0.8}, state 1 is always kept
    // and state 0 is kept with probability 0.2 / 0.8 = 0.25. A finding with neither a state nor a
    // likelihood rejects nothing.
    if (node->var.numstates == 0 || !HoldsFinding_bn(finding)) return ACCEPTED;
    if (node->state39 < 0) node->state39 = stateofvalue(node->var, node->curvalue);
    if (finding.state >= 0) return node->state39 == finding.state ? ACCEPTED : REJECTED;
    if (finding.likelihood) {
        if (node->state39 < 0) return REJECTED;
        const float* lik = finding.likelihood;
        const float largest = *std::max_element(lik, lik + node->var.numstates);
        if (!(largest > 0)) return REJECTED;
        return rand01_ut() < lik[node->state39] / largest ? ACCEPTED : REJECTED;
    }
    return ACCEPTED;
}

// Copies the finding into the node's current state and value, then fills in whichever is absent
// from the other: the state from the value, or, for a discrete node only, the value from the
// state's level.
void takefinding(bnode* node) {
    node->state39 = node->finding.state;
    node->curvalue = node->finding.value;
    if (node->state39 < 0) node->state39 = stateofvalue(node->var, node->curvalue);
    if (node->curvalue == UNDEF_DBL && node->state39 >= 0 && !node->var.IsContinuous())
        node->curvalue = LevelOfState_bn(node->var, node->state39);
}

// Constants are never drawn, so their values must be in place before the first draw; children read
// them like any other parent.
void takeconstants(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.num(); ++i)
        if (nodes.nth(i) && nodes.nth(i)->kind == CONSTANT_NODE) takefinding(nodes.nth(i));
}

// The given nodes with every d-connected node that holds a finding, then all their
// ancestors, stamped.
void stampancestors(const bndlist& nodes, int64_t stamp, bndlist* marked) {
    // A client's list may hold empty entries: they start nothing.
    bndlist given;
    for (int32_t i = 0; i < nodes.num(); ++i)
        if (nodes.nth(i)) given.add(nodes.nth(i));
    bndlist dconnected;
    // A finding that is d-connected to the given nodes changes their distribution, so its node has
    // to be sampled and checked too, even though nobody asked for it in the output.
    FindDConnected_bn(given, &dconnected, false, true);
    std::vector<bnode*> stack(given.items, given.items + given.count);
    given.freearray();
    for (int32_t i = 0; i < dconnected.num(); ++i)
        if (HoldsFinding_bn(dconnected.nth(i)->finding)) stack.push_back(dconnected.nth(i));
    dconnected.freearray();
    while (!stack.empty()) {
        bnode* node = stack.back();
        stack.pop_back();
        // A node is stamped when popped, not when pushed, so it can be on the stack more than
        // once. This test keeps it from being added to `marked` twice.
        if (node->label == stamp) continue;
        node->label = stamp;
        marked->add(node);
        for (int32_t i = 0; i < node->preds.num(); ++i)
            if (node->preds.nth(i)->label != stamp) stack.push_back(node->preds.nth(i));
    }
}

struct ownedvalues {
    double* values = nullptr;
    ~ownedvalues() {
        if (values) freemem_ut(values);
    }
};

// The case file of a run: created with its header, or opened for appending.
struct casewriter {
    // Owned by the writer, together with the open file. If a run leaves early, the destructor
    // closes the file before it frees the filespec, which the closing call still uses.
    filespec* fs = nullptr;
    FILE* file = nullptr;
    ~casewriter() {
        if (file) CloseCaseFileForWriting_bn(fs, file);
        freefilespec_ut(fs);
    }
    bool open(const bndlist& nodes, const char* filename, bool withid, bool append, environ_pz* env) {
        fs = newfilespec_ut(newstr_ut(filename), env);
        if (append) {
            file = std::fopen(filename, "a");
            if (!file) showerror_sy(ERROR_SY(inferencereport::CantAppendCases), filename);
        } else {
            file = OpenCaseFileForWriting_bn(fs, nodes, withid, false);
        }
        return file != nullptr;
    }
    int32_t write(const bndlist& nodes, int64_t id, double missing) {
        return missing != 0 ? WriteSampledCaseLineMissing_bn(nodes, file, id, nullptr, missing)
                            : WriteSampledCaseLine_bn(nodes, file, id, nullptr);
    }
    bool close() {
        FILE* f = file;
        // Cleared before closing, so the destructor can't close the same file again, even when
        // this close fails.
        file = nullptr;
        return CloseCaseFileForWriting_bn(fs, f) == 0;
    }
};

}  // namespace

// Two passes: the first refuses a row with a special entry and remembers the last state with mass,
// the second subtracts masses from a random number until it turns negative. With {0.2, 0, 0.8} and
// 0.5, state 0 leaves 0.3, state 1 is skipped and state 2 is drawn. If rounding leaves the number
// at or above 0 to the end, the remembered state is returned. A row without mass gives -1.
int32_t DrawState_bn(const float* probs, int32_t count) {
    int32_t last = -1;
    for (int32_t s = 0; s < count; ++s) {
        if (probs[s] == UNDEF_FLT || probs[s] == IMPOSS_FLT) return -1;
        if (probs[s] > 0) last = s;
    }
    if (last < 0) return -1;
    double u = rand01_ut();
    for (int32_t s = 0; s < count; ++s) {
        if (!(probs[s] > 0)) continue;
        u -= probs[s];
        if (u < 0) return s;
    }
    return last;
}

// Collects the nodes a forward sample must draw, parents before children, and returns their stamp,
// which the drawing functions need along with the order. An empty list gives an empty order and no
// error. The order may hold entries after an error too, so the caller frees it either way.
rept* ForwardSamplingOrder_bn(const bndlist& nodes, bndlist* order, int64_t* stamp) {
    order->clear();
    *stamp = NewUniqueLabel_bn();
    if (nodes.empty()) return nullptr;
    bndlist marked;
    stampancestors(nodes, *stamp, &marked);
    const int32_t cycles = OrderMarkedNodes_bn(marked, order, *stamp);
    marked.freearray();
    if (cycles > 0) return showerror_sy(ERROR_SY(inferencereport::DirectedCycle));
    // The stamp must be on the ordered nodes when drawing begins: SampleNodeForward_bn compares a
    // parent's label with it to tell whether that parent is part of the sample.
    label_some(*order, *stamp);
    for (int32_t i = 0; i < order->num(); ++i)
        if (HasLinkDelays_bn(order->nth(i)))
            return showerror_sy(ERROR_SY(inferencereport::DelayLinkInvolved), nameof(order->nth(i)));
    return nullptr;
}

// Draws one node given its parents' current values, so the parents must have been drawn already.
// Steps: take the finding outright, else draw by equation, else by tables, then test the draw
// against the finding.
int32_t SampleNodeForward_bn(bnode* node, int64_t stamp, double** values) {
    if (ASSERT_GIVES_UP_SY(node)) return -1;
    const Value& finding = node->finding;
    const bool ownkind = node->var.IsContinuous() ? finding.value != UNDEF_DBL : finding.state >= 0;
    // With no sampled parent, a definite finding can be taken without a draw: its probability is
    // the same for every case, so skipping the rejections doesn't skew the sample. A likelihood
    // finding doesn't qualify and goes through the draw. The first parent stands for all, since
    // the order's stamping marks all parents of a node together.
    if (ownkind && (node->preds.empty() || node->preds.nth(0)->label != stamp)) {
        takefinding(node);
        return ACCEPTED;
    }
    node->state39 = UNDEF_STATE;
    node->curvalue = UNDEF_DBL;
    // Starting at 1 sends a node whose equation isn't used straight to the tables.
    int32_t result = 1;
    if (useequation(node)) result = drawfromequation(node, values);
    if (result == 1) result = drawfromtables(node);
    if (result != ACCEPTED) return result;
    return checkfinding(node);
}

namespace {

// Draws the order's non-constant nodes once; `*stopped` is the node whose draw ended it.
int32_t drawonce(const bndlist& order, int64_t stamp, double** values, bnode** stopped) {
    *stopped = nullptr;
    for (int32_t i = 0; i < order.num(); ++i) {
        bnode* node = order.nth(i);
        if (node->kind == CONSTANT_NODE) continue;
        const int32_t result = SampleNodeForward_bn(node, stamp, values);
        if (result != ACCEPTED) {
            *stopped = node;
            return result;
        }
    }
    return ACCEPTED;
}

// The parents' values of an equation draw, kept between cases so that drawing allocates
// nothing once it has grown.
ownedvalues& valuebuffer() {
    // One buffer shared by all forward sampling, so two samplings can't run at the same time.
    static ownedvalues buffer;
    return buffer;
}

}  // namespace

// Draws one case into the nodes' current states and values. A rejection restarts the whole case
// from the first node, because keeping the earlier draws would bias them. REJECTED comes back when
// all tries are used up. An impossible condition was already reported where it was found, so only
// a missing relation is reported here.
int32_t ForwardSampleCase_bn(const bndlist& order, int64_t stamp, int64_t tries) {
    takeconstants(order);
    for (int64_t t = 0; t < tries; ++t) {
        bnode* stopped = nullptr;
        const int32_t result = drawonce(order, stamp, &valuebuffer().values, &stopped);
        if (result == ACCEPTED) return ACCEPTED;
        if (result == NO_RELATION) {
            showerror_sy(ERROR_SY(inferencereport::MissingRelationToSample), nameof(stopped));
            return result;
        }
        if (result != REJECTED) return result;
    }
    return REJECTED;
}

// Writes `numcases` accepted cases. Returns 0 when done, 1 for an empty node list and -1 on
// failure, whose cause has mostly been shown by then. A negative `firstid` writes the cases
// without ids.
int32_t SimulateCasesForward_bn(const bndlist& nodes, int64_t numcases, const char* filename, int64_t firstid,
                                double missing, bool append) {
    if (nodes.empty()) return 1;
    bnet* net = nodes.nth(0)->innet;
    wait_fc wait;
    StartWait_fc(&wait, 0, "Simulating cases");
    bndlist order;
    int64_t stamp = 0;
    if (rept* fault = ForwardSamplingOrder_bn(nodes, &order, &stamp)) {
        showerror_sy(ERROR_SY(inferencereport::CantSimulate), fault->text ? fault->text : "");
        order.freearray();
        EndWait_fc(&wait);
        return -1;
    }
    casewriter writer;
    if (!writer.open(nodes, filename, firstid >= 0, append, net->env)) {
        order.freearray();
        EndWait_fc(&wait);
        return -1;
    }
    takeconstants(nodes);
    takeconstants(order);
    int64_t written = 0, tries = 0;
    // On average 40 tries per case are allowed before the user is asked: for 100 cases the
    // question comes once 4000 tries are exceeded. Each answer to go on doubles the allowance, to
    // 8000 and so on.
    double budget = 40.0 * static_cast<double>(numcases);
    bool failed = false;
    while (written < numcases) {
        if (static_cast<double>(tries) > budget) {
            if (AskYesNo_fc(false, "Many cases are being rejected.  Cancel operation?")) {
                abortstate_ut = USER_ABORT;
                failed = true;
                break;
            }
            budget *= 2;
        }
        if (abortstate_ut == USER_ABORT) {
            failed = true;
            break;
        }
        ++tries;
        bnode* stopped = nullptr;
        const int32_t result = drawonce(order, stamp, &valuebuffer().values, &stopped);
        if (result == ACCEPTED) {
            // Ids count written cases, not tries, so rejections leave no gaps: with `firstid` 1,
            // the third accepted case gets id 3.
            if (writer.write(nodes, firstid >= 0 ? firstid + written : -1, missing) < 0) {
                failed = true;
                break;
            }
            ++written;
        } else if (result == NO_RELATION) {
            showerror_sy(ERROR_SY(inferencereport::MissingRelation), nameof(stopped));
            failed = true;
            break;
        } else if (result != REJECTED) {
            failed = true;
            break;
        }
        if (WaitProgress_fc(&wait, double(written) / double(numcases), 0)) break;
    }
    // Printed only when the tries differ from the cases asked for. 50 cases written in 200 tries
    // give 25%.
    if (tries != numcases && tries > 0)
        ConsolePrintf_fc("Acceptance ratio = %g%%\n", double(written) * 100 / double(tries));
    if (!writer.close()) failed = true;
    order.freearray();
    EndWait_fc(&wait);
    return failed ? -1 : 0;
}

// ---- Junction-tree sampling ----

namespace {

// The cells of a table whose fixed members are at their current states, in table order
// (last member fastest): the fixed members give a base cell and the members of the
// sub-list are walked as an odometer, so a walk visits only the matching cells.
struct cellwalk {
    std::vector<int32_t> free;     // positions of the sub-list's members, in table order
    std::vector<int64_t> stride;   // per position
    std::vector<intstate> states;  // per position: the current state, or the walk's
    int64_t cell = 0;

    // False when a fixed member's current state is not one of its states.
    bool start(const bndlist& nodes, const bndlist& sub) {
        const int32_t num = nodes.num();
        free.clear();
        stride.assign(num, 1);
        states.assign(num, 0);
        // Three members with 2, 3 and 4 states get strides 12, 4 and 1. With the middle one fixed
        // at state 2 the base cell is 8, and the walk visits 8 to 11, then 20 to 23.
        for (int32_t i = num - 2; i >= 0; --i) stride[i] = stride[i + 1] * nodes.nth(i + 1)->var.numstates;
        cell = 0;
        for (int32_t i = 0; i < num; ++i) {
            const bnode* node = nodes.nth(i);
            if (std::find(sub.items, sub.items + sub.count, node) != sub.items + sub.count) {
                free.push_back(i);
                continue;
            }
            if (node->state39 < 0 || node->state39 >= node->var.numstates) return false;
            states[i] = node->state39;
            cell += int64_t(node->state39) * stride[i];
        }
        return true;
    }
    // The next matching cell; false after the last.
    bool next(const bndlist& nodes) {
        // Advances the last free member first. When it runs past its final state, its whole
        // contribution is taken off the cell, it returns to state 0, and the next member to the
        // left steps. When all have wrapped, the cell is back at the base.
        for (auto at = free.rbegin(); at != free.rend(); ++at) {
            const int32_t i = *at;
            cell += stride[i];
            if (++states[i] < nodes.nth(i)->var.numstates) return true;
            cell -= int64_t(states[i]) * stride[i];
            states[i] = 0;
        }
        return false;
    }
    // The index of the walk's configuration of the sub-list (last member fastest).
    int64_t subconfig(const bndlist& nodes) const {
        int64_t index = 0;
        // Only free positions count. In a sub-list of members with 2 and 4 states, states 1 and 2
        // give 1 * 4 + 2 = 6. SampleCliqueGiven_bn undoes this same encoding.
        for (int32_t i : free) index = index * nodes.nth(i)->var.numstates + states[i];
        return index;
    }
};

// The walks' scratch, kept between cases so that sampling allocates nothing once it has
// grown (the sampler is not re-entrant).
struct jtscratch {
    cellwalk walk;
    bndlist undrawn;
    std::vector<char> done;
    std::vector<clique*> stack;
};

// The one shared instance. A sampler that uses it must clear or refill a member first, as the
// contents of the last case, even a failed one, are still there.
jtscratch& scratch() {
    static jtscratch kept;
    return kept;
}

rept* cliquefault(const clique* cliq) {
    return showerror_sy(ERROR_SY(inferencereport::ImpossibleOccurred),
                        cliq->probs.nodes.num() ? nameof(cliq->probs.nodes.nth(0)) : "");
}

}  // namespace

namespace {

// DrawSubConfig over the table's cells; a NULL table weighs every cell 1.
int64_t drawsubconfig(const bndlist& nodes, const float* table, const bndlist& sub, double u, int64_t* cell) {
    // Draws a configuration of `sub` in proportion to its cells, the other members held at their
    // current states. The first walk adds up the mass, the second stops where the running sum
    // passes u * total. Weights 1 and 3 with u = 0.5 give a target of 2, so the second cell is
    // chosen. Returns -1 for a fixed member without a valid state, a bad cell or no mass.
    cellwalk& walk = scratch().walk;
    if (!walk.start(nodes, sub)) return -1;
    // The walk's own total, so that cells that agree with their neighbours only to rounding
    // still always give a draw.
    double total = 0;
    do {
        const double m = table ? double(table[walk.cell]) : 1.0;
        // The negated comparison also catches NaN, which a plain test for less than 0 would let
        // through.
        if (table && (table[walk.cell] == UNDEF_FLT || table[walk.cell] == IMPOSS_FLT || !(m >= 0))) return -1;
        total += m;
    } while (walk.next(nodes));
    if (!(total > 0)) return -1;
    const double target = u * total;
    // Rewinds the walk. It can't fail here, as the same start succeeded above.
    walk.start(nodes, sub);
    double sum = 0;
    int64_t chosen = -1;
    do {
        const double m = table ? double(table[walk.cell]) : 1.0;
        // In a do-while loop `continue` goes to the condition, so the walk still advances past a
        // cell without mass.
        if (!(m > 0)) continue;
        // A shortfall of the running sum keeps the last cell with mass.
        chosen = walk.subconfig(nodes);
        if (cell) *cell = walk.cell;
        sum += m;
        // Strictly greater, and cells without mass are skipped, so u = 0 picks the first cell with
        // mass.
        if (sum > target) break;
    } while (walk.next(nodes));
    return chosen;
}

}  // namespace

int64_t DrawSubConfig(const Potential& pot, const bndlist& sub, double u, int64_t* cell) {
    if (!pot.IsAllocated()) return -1;
    return drawsubconfig(pot.nodes, pot.table, sub, u, cell);
}

// Draws, jointly, the clique's members that don't carry the label `drawn`, given those that do.
// Afterwards every member carries it, so a neighbouring clique treats the shared nodes as fixed. A
// clique with nothing left to draw uses up no random number.
rept* SampleCliqueGiven_bn(clique* cliq, int64_t drawn) {
    const bndlist& nodes = cliq->probs.nodes;
    if (nodes.empty()) return nullptr;
    if (!cliq->ones && !cliq->probs.IsAllocated()) return cliquefault(cliq);
    bndlist& undrawn = scratch().undrawn;
    undrawn.clear();
    for (int32_t i = 0; i < nodes.num(); ++i)
        if (nodes.nth(i)->label != drawn) undrawn.add(nodes.nth(i));
    if (undrawn.empty()) return nullptr;
    // A table of ones is left unallocated: every matching cell then weighs 1.
    const float* table = cliq->ones ? nullptr : cliq->probs.table;
    int64_t config = drawsubconfig(nodes, table, undrawn, rand01_ut(), nullptr);
    if (config < 0) return cliquefault(cliq);
    // Decodes the index from the last member, the fastest, back to the first. Members with 2 and 4
    // states and index 6 give 6 % 4 = 2 for the second and 6 / 4 = 1 for the first. This works
    // because `undrawn` keeps the table's order.
    for (int32_t i = undrawn.num() - 1; i >= 0; --i) {
        bnode* node = undrawn.nth(i);
        node->state39 = intstate(config % node->var.numstates);
        config /= node->var.numstates;
        node->label = drawn;
    }
    return nullptr;
}

// Turns drawn states into real values, so it must run after the states are set. A continuous node
// with a real finding gets exactly that value, not a random point of its interval. A node without
// a state, or a continuous one without levels or finding, keeps the value it had.
void SampleContinuousValues_bn(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* node = nodes.nth(i);
        if (!node || node->kind == CONSTANT_NODE) continue;
        const Variable& var = node->var;
        if (var.IsContinuous()) {
            if (node->finding.value != UNDEF_DBL)
                node->curvalue = node->finding.value;
            else if (node->state39 >= 0 && var.HasReadableLevels())
                node->curvalue = randinlevel_ut(var.levels, node->state39, var.numstates, nullptr);
        } else if (node->state39 >= 0) {
            node->curvalue = LevelOfState_bn(var, node->state39);
        }
    }
}

// Draws one case from the junction tree without rejections: the first clique of each tree from its
// own table, each further one given the nodes it shares with those already drawn. The clique
// tables must already reflect the findings; SimulateCasesJT_bn updates the beliefs before its
// first call. States are set for the whole net, real values only for `nodes`.
rept* SampleCaseJT_bn(const bndlist& nodes) {
    bnet* net = nodes.firstnet();
    if (!net) return nullptr;
    if (net->mpemode)
        return showerror_sy(ERROR_SY(inferencereport::SamplingDuringMostProbable),
                            net->name ? net->name : "");
    cliquelist* cliques = NetCliques_bn(net);
    if (!cliques || cliques->empty()) return showerror_sy(ERROR_SY(inferencereport::NoTreeToSample),
                                                          net->name ? net->name : "");
    // A new label for each case makes the marks of the previous case stale without clearing them.
    const int64_t drawn = NewUniqueLabel_bn();
    for (int32_t i = 0; i < net->nodes.num(); ++i) {
        bnode* node = net->nodes.nth(i);
        if (node->kind == CONSTANT_NODE) continue;
        node->state39 = UNDEF_STATE;
        node->curvalue = UNDEF_DBL;
        // The state is set but not the label, so a clique that still contains the node draws it
        // again; a node in no clique keeps this state.
        if (IsInstantiated_bn(node)) node->state39 = node->calcval.state;
    }
    std::vector<char>& done = scratch().done;
    std::vector<clique*>& stack = scratch().stack;
    done.assign(cliques->num(), 0);
    stack.clear();
    // The cliques may form several separate trees; each clique not yet reached starts another
    // walk.
    for (int32_t root = 0; root < cliques->num(); ++root) {
        if (done[root]) continue;
        stack.push_back((*cliques)[root]);
        done[root] = 1;
        while (!stack.empty()) {
            clique* cliq = stack.back();
            stack.pop_back();
            if (rept* fault = SampleCliqueGiven_bn(cliq, drawn)) return fault;
            for (int32_t k = cliq->neighs.num() - 1; k >= 0; --k) {
                clique* next = cliq->neighs[k];
                if (next->index < 0 || done[next->index]) continue;
                // Marked when pushed, not when popped, so a clique never gets on the stack twice.
                done[next->index] = 1;
                stack.push_back(next);
            }
        }
    }
    SampleContinuousValues_bn(nodes);
    return nullptr;
}

rept* SimulateCasesJT_bn(const bndlist& nodes, int64_t numcases, const char* filename, int64_t firstid,
                         double missing, bool append) {
    if (nodes.empty()) return nullptr;
    bnet* net = nodes.firstnet();
    if (!net || net->JuncStep < HAS_JUNC_TREE_JS)
        return showerror_sy(ERROR_SY(inferencereport::NoTreeToSample), net && net->name ? net->name : "");
    wait_fc wait;
    StartWait_fc(&wait, 0, "Simulating cases");
    if (rept* fault = UpdateBeliefs_bn(net, false, false, true); fault && fault->severity >= ERROR_SEV) return fault;
    casewriter writer;
    if (!writer.open(nodes, filename, firstid >= 0, append, net->env)) return intfailure_sy;
    // SampleCaseJT_bn passes over constants, so their values are set once here and last for all
    // cases.
    takeconstants(net->nodes);
    rept* result = nullptr;
    for (int64_t i = 0; i < numcases; ++i) {
        if ((result = SampleCaseJT_bn(nodes)) != nullptr) break;
        if (writer.write(nodes, firstid >= 0 ? firstid + i : -1, missing) < 0) {
            result = intfailure_sy;
            break;
        }
        if (WaitProgress_fc(&wait, double(i + 1) / double(numcases), 0)) break;
    }
    // A failed close counts as a failed run, but doesn't replace an earlier error.
    if (!writer.close() && !result) result = intfailure_sy;
    EndWait_fc(&wait);
    return result;
}

namespace {

// The last count entered, offered as the default the next time the command runs.
int64_t rememberedcount = 100;

}  // namespace

void SimulateCasesCmd_bn(const bndlist& nodes) {
    if (nodes.empty()) {
        showerror_sy(ERROR_SY(inferencereport::NoNodesToSimulate));
        return;
    }
    bnet* net = nodes.firstnet();
    if (!net || !env_sy || env_sy->HasUserInteraction == 0) return;
    double count = double(rememberedcount);
    if (!AskNumber_fc(&count, nullptr, 0, INFINITY_DBL, false, "Number of cases to be generated")) return;
    // Keeps the cast below in range, as a 64-bit integer ends near 9.22e18. The negated form turns
    // away NaN as well as infinity.
    if (!(count < 9e18)) return;
    rememberedcount = static_cast<int64_t>(count);
    filespec* fs = AskSaveFile_fc(newfilespec_ut(nullptr, net->env), "CASEALLL", ".cas", ".*", true, "Save cases as:");
    if (!fs) return;
    double percent = 0;
    const bool asked = AskNumber_fc(&percent, nullptr, 0, 100, false, "Percentage of case data to be missing");
    // The junction tree is preferred because it rejects no cases. If the user declines to compile,
    // or the net is in its `mpemode`, which SampleCaseJT_bn refuses, forward sampling is used.
    bool compiled = net->JuncStep >= HAS_JUNC_TREE_JS;
    if (asked && !compiled && AskYesNo_fc(true, "Compile network first?")) {
        if (CompileJunctionTree_bn(net, false, false, false)) {
            freefilespec_ut(fs);
            return;
        }
        compiled = true;
    }
    if (asked) {
        // The percentage becomes a fraction, 25 giving 0.25, and the ids start at 1.
        if (compiled && !net->mpemode)
            SimulateCasesJT_bn(nodes, rememberedcount, fs->name, 1, percent / 100, false);
        else
            SimulateCasesForward_bn(nodes, rememberedcount, fs->name, 1, percent / 100, false);
    }
    freefilespec_ut(fs);
}
