// Findings of single nodes: the three entries with their checks, the step each records,
// and the common tail that keeps calculated value, junction tree, views and beliefs in
// step. Checks all come before the step opens, so a refused entry changes nothing.
#include "Bn/evidence/Findings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Sort.h"
#include "Basic/SpecialVals.h"
#include "NetModel/BeliefFlags.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/evidence/FindingReports.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/StateValues.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/Units.h"
#include "NetModel/ViewServices.h"

namespace {

// Values the user may give that agree with an earlier value.
constexpr double VALUE_AGREES = 1e-5;

bool ismarker(const float* vector) {
    return static_cast<const void*>(vector) == NADDR || static_cast<const void*>(vector) == UNDEF_PTR;
}

bool islikelihoodonly(const Value& finding) {
    return finding.likelihood && finding.state == UNDEF_STATE;
}

// A likelihood finding whose entries can be read (not a marker).
const float* readablelikelihood(const bnode* node) {
    const Value& finding = node->finding;
    if (!islikelihoodonly(finding) || ismarker(finding.likelihood)) return nullptr;
    return finding.likelihood;
}

bool haszero(const float* vector, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (vector[i] == 0) return true;
    return false;
}

int32_t countnonzero(const float* vector, int32_t n, int32_t* last) {
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
        if (vector[i] != 0) {
            ++count;
            *last = i;
        }
    return count;
}

// A zero belief is explained by the node's own finding unless that finding leaves every
// state possible (no finding, a value without a state, or a likelihood without zeros).
bool findingexplainszero(const bnode* node) {
    if (islikelihoodonly(node->finding)) {
        const float* likelihood = readablelikelihood(node);
        return !likelihood || haszero(likelihood, node->var.numstates);
    }
    return node->finding.state >= 0;
}

// The beliefs a finding check may trust.
bool beliefsvalid(const bnode* node) {
    if (!node->belief) return false;
    return node->kind == DECISION_NODE ? IsNetCompiled_bn(node) : node->beliefvalid;
}

// calcval takes a finding, with a copy of the given likelihood.
void setcalcval(bnode* node, double value, intstate state, const float* likelihood) {
    node->calcval.freelikelihood();
    node->calcval.value = value;
    node->calcval.state = state;
    node->calcval.likelihood = CopyLikelihood_bn(likelihood, node->var.numstates);
}

const char* unitsname(const bnode* node) {
    const units* u = node->var.units;
    return u && u->name[0] ? u->name + 1 : "";
}

// A state's label for a message: StateLabel_bn answers with the state's own title or name
// where it has one, and writes its buffer only for levels and intervals.
struct label {
    char buffer[STATE_LABEL_BUF_bn] = "";
    const char* text;
    label(intstate state, const bnode* node) : text(StateLabel_bn(state, node, buffer)) {
        if (!text) text = "";
    }
};

// The entry's reason, re-worded under the node's name and shown.
rept* reword(rept* report, const char* format, const bnode* node) {
    if (!report || report == noaction_sy) return report;
    const char* name = node->var.name ? node->var.name : "";
    return remessage_sy(report, DIALOG_BOX, format, name, report->text ? report->text : "");
}

// ---- Checks ----

rept* checkstate(const bnode* node, intstate st, bool add) {
    const Variable& var = node->var;
    const intstate old = node->finding.state;
    if (var.numstates == 0 && st != UNDEF_STATE)
        return makeerror_sy(ERROR_SY(findingreport::ContinuousWithoutRanges));
    if (st >= var.numstates)
        return makeerror_sy(ERROR_SY(findingreport::StateTooLarge),
                            st, var.numstates - 1);
    if (st < 0 && st != UNDEF_STATE)
        return makeerror_sy(ERROR_SY(findingreport::StateNegative), st,
                            UNDEF_STATE);
    if (add && old >= 0)
        return makeerror_sy(ERROR_SY(findingreport::StateAgainstState),
                            label(st, node).text, label(old, node).text);
    const float* likelihood = readablelikelihood(node);
    if (add && st >= 0 && likelihood && likelihood[st] == 0)
        return makeerror_sy(ERROR_SY(findingreport::StateAgainstLikelihoods),
                            label(st, node).text);
    if (st == UNDEF_STATE) return nullptr;
    if (node->preds.empty() && node->kind != DECISION_NODE) {
        const intstate* table = node->rel.functable;
        const Potential& cpt = node->rel.probs;
        bool contradicts = false;
        if (table && static_cast<const void*>(table) != NADDR)
            contradicts = table[0] != UNDEF_STATE && table[0] != st;
        else if (cpt.table && st < cpt.size)
            contradicts = cpt.table[st] != UNDEF_FLT && cpt.table[st] * cpt.factor == 0;
        if (contradicts)
            return makeerror_sy(ERROR_SY(findingreport::StateAgainstModel),
                                label(st, node).text);
    }
    if (node->kind == NATURE_NODE && node->beliefvalid && node->belief && node->belief[st] == 0 &&
        !findingexplainszero(node))
        return makeerror_sy(ERROR_SY(findingreport::StateAgainstOthers),
                            label(st, node).text);
    return nullptr;
}

// Checks a value and finds its state (-3 for a node without levels).
rept* checkvalue(bnode* node, double v, bool add, intstate* st) {
    const Variable& var = node->var;
    const double old = node->finding.value;
    *st = UNDEF_STATE;
    if (!std::isfinite(v)) return makeerror_sy(ERROR_SY(findingreport::ValueNotAllowed), v);
    if (!var.IsContinuous() && !var.HasLevels() && v != UNDEF_DBL)
        return makeerror_sy(ERROR_SY(findingreport::DiscreteWithoutValues));
    if (add && old != UNDEF_DBL && !nearlyequal_ut(v, old, VALUE_AGREES))
        return makeerror_sy(ERROR_SY(findingreport::ValueAgainstValue), v, old);
    if (var.HasReadableLevels()) {
        *st = ValueToState_bn(v, node, 0);
        const int32_t lowest = 0;
        const int32_t highest = var.NumLevels() - 1;
        switch (*st) {
        case -11:
            return makeerror_sy(ERROR_SY(findingreport::ValueBelowLowest), v,
                                var.levels[lowest], unitsname(node));
        case -12:
            return makeerror_sy(ERROR_SY(findingreport::ValueAboveHighest), v,
                                var.levels[highest], unitsname(node));
        case -6:
            return makeerror_sy(ERROR_SY(findingreport::ValueNotAllowed), v);
        default:
            break;
        }
        if (*st < 0) *st = UNDEF_STATE;
    }
    if (*st >= 0 && beliefsvalid(node) && node->belief[*st] == 0 && !findingexplainszero(node))
        return makeerror_sy(ERROR_SY(findingreport::ValueAgainstFindings));
    return nullptr;
}

// The first entry that is negative, not a number or infinite; -1 when none.
int32_t badentry(const float* likelihood, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(likelihood[i]) || likelihood[i] < 0) return i;
    return -1;
}

rept* checklikelihood(const bnode* node, const float* likelihood) {
    const int32_t n = node->var.numstates;
    int32_t last = -1;
    if (countnonzero(likelihood, n, &last) == 0) return makeerror_sy(ERROR_SY(findingreport::AllZeroes));
    if (node->kind != NATURE_NODE) {
        const int32_t kind = node->kind >= 0 && node->kind < NUM_NODE_KIND_NAMES_bn ? node->kind : UNKNOWN_KIND;
        return makeerror_sy(ERROR_SY(findingreport::LikelihoodOfKind),
                            NodeKindNames_bn[kind]);
    }
    const int32_t bad = badentry(likelihood, n);
    if (bad >= 0)
        return makeerror_sy(ERROR_SY(findingreport::NegativeLikelihood),
                            static_cast<double>(likelihood[bad]), bad);
    return nullptr;
}

// ---- Recording the change ----

bool isevidence(const Value& finding) {
    return !islikelihoodonly(finding) && (finding.state >= 0 || finding.value != UNDEF_DBL);
}

int32_t* stepcount(bnet* net, int32_t code) {
    return code == LIKELIHOOD_FINDING_UNDO_bn ? &net->numlikelihoodnodes : &net->numevidnodes;
}

void adjustcount(int32_t* count, int32_t delta) {
    if (*count < 0) return;  // not counted yet: the statistics count it afresh
    *count += delta;
    if (*count < 0) *count = 0;
}

void givebeliefs(bnode* node, int32_t code, intstate st) {
    const int32_t n = node->var.numstates;
    if (n <= 0) return;
    if (!node->belief && code == STATE_FINDING_UNDO_bn) ComputePriorBeliefs_bn(node);
    if (!node->belief && code != LIKELIHOOD_FINDING_UNDO_bn) node->belief = NewUniformVector_bn(n);
    if (st >= 0 && node->belief) SetUnitVector_bn(node->belief, st, n);
}

// A likelihood whose largest entry is this small or this large is stored scaled so that
// its largest entry is 1, its scale kept as the finding's weight: in float its entries and
// products of them would lose their digits or become 0, or overflow to infinity.
constexpr float TINY_LIKELIHOOD = 1e-30f;
constexpr float HUGE_LIKELIHOOD = 1e30f;

bool outsidesaferange(double largest) {
    return largest > 0 && (largest < TINY_LIKELIHOOD || largest > HUGE_LIKELIHOOD);
}

// Scales the vector so that its largest entry is 1 when that entry is outside the safe
// range; returns the scale taken out (1 when none).
double rescaleintorange(float* vector, int32_t n) {
    float largest = 0;
    for (int32_t i = 0; i < n; ++i) largest = std::max(largest, vector[i]);
    if (!outsidesaferange(largest)) return 1.0;
    for (int32_t i = 0; i < n; ++i) vector[i] = static_cast<float>(vector[i] / static_cast<double>(largest));
    return largest;
}

// product = a x b entry by entry; when the products are outside the safe range they are
// formed in double and scaled so that the largest is 1. Returns the scale taken out.
double multiplyrescaled(const float* a, const float* b, float* product, int32_t n) {
    double largest = 0;
    for (int32_t i = 0; i < n; ++i) largest = std::max(largest, static_cast<double>(a[i]) * b[i]);
    if (!outsidesaferange(largest)) {
        multiplyfloats_ut(a, b, product, n);
        return 1.0;
    }
    for (int32_t i = 0; i < n; ++i) product[i] = static_cast<float>(static_cast<double>(a[i]) * b[i] / largest);
    return largest;
}

// The probability of the findings kept meanwhile takes a finding's factor. Where it comes
// out of double's normal range, or as no number (a factor over a weight that was lost
// there), the tables are filled afresh, whose update makes it again from the findings'
// weights and reports it when it is still out of range.
void scalefindingsprob(bnet* net, double factor) {
    if (net->findingsprob == UNDEF_DBL) return;
    net->findingsprob *= factor;
    if (!normaldouble_ut(net->findingsprob)) InvalidateCliqueTables_bn(net);
}

// A weight out of double's normal range (many likelihood factors far from 1 multiplied
// together) has lost its digits: the tables are filled afresh, and that update reports the
// findings instead of answering them.
void checkweight(bnode* node) {
    if (node->innet && !normaldouble_ut(node->finding.weight)) InvalidateCliqueTables_bn(node->innet);
}

// Some entry of the product a x b, not 0, is stored as 0 or with fewer digits than float
// has (as a subnormal number): tables that took the factors one by one hold more than the
// stored finding does, and are filled afresh from it.
bool productbelowfloat(const float* a, const float* b, const float* product, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (a[i] != 0 && b[i] != 0 && !(product[i] >= std::numeric_limits<float>::min())) return true;
    return false;
}

// What a likelihood entry tells the junction tree before the common tail: a replaced
// finding needs the tables refilled; otherwise the new factor is multiplied in.
void likelihoodtotree(bnode* node, const float* factor, double factorweight, bool refill) {
    bnet* net = node->innet;
    if (net->JuncStep < FINDINGS_ENTERED_JS || node->kind == CONSTANT_NODE || node->kind == UTILITY_NODE)
        return;
    if (refill) {
        InvalidateCliqueTables_bn(net);
        return;
    }
    scalefindingsprob(net, factorweight);
    setcalcval(node, UNDEF_DBL, UNDEF_STATE, factor);
    InferenceServices_bn().EnterFindingInClique_bn(node);
    InvalidatePropagation_bn(net);
}

struct newfinding {
    int32_t code;
    intstate state;
    double value;
    float* likelihood;        // taken over
    const float* factor;      // of a likelihood entry: what multiplies into the tree
    bool refill;              // of a likelihood entry: the old finding is replaced
    // Of a state: what the likelihood it came from gave it; of a likelihood: the scale its
    // vector lost to stay in float's range.
    double weight = 1.0;
    double factorweight = 1.0;  // of a likelihood entry: the scale `factor` lost
};

// A finding step keeps the previous weight in `data2` when it is not 1.
double savedweight(const undorec* step) {
    return step->data2 ? *static_cast<const double*>(step->data2) : 1.0;
}

void saveweight(undorec* step, double weight) {
    if (weight == 1.0) {
        freemem_ut(step->data2);
        step->data2 = nullptr;
        return;
    }
    if (!step->data2) step->data2 = newarray_ut<double>(1);
    *static_cast<double*>(step->data2) = weight;
}

// Opens a finding step of `code` holding the node's present finding and the net's count.
undorec* openstep(bnode* node, int32_t code) {
    RegisterFindingUndo_bn();
    bnet* net = node->innet;
    Value& finding = node->finding;
    undorec* step = NewUndoRecord_bn(code, net);
    step->bndmodf = node;
    step->weight = node->var.numstates * 4 + UNDO_STEP_WEIGHT_bn;
    step->real = finding.value;
    step->index = finding.state;
    step->data = finding.likelihood;
    finding.likelihood = nullptr;
    saveweight(step, finding.weight);
    if (net) step->number = *stepcount(net, code);
    return step;
}

// Opens the step, writes the finding and runs the common tail.
rept* commit(bnode* node, const newfinding& entry) {
    bnet* net = node->innet;
    Value& finding = node->finding;
    const bool waslikelihood = islikelihoodonly(finding);
    const bool wasevidence = isevidence(finding);

    undorec* step = openstep(node, entry.code);
    finding.state = entry.state;
    finding.value = entry.value;
    finding.likelihood = entry.likelihood;
    finding.weight = entry.weight;
    givebeliefs(node, entry.code, entry.state);

    if (net) {
        if (entry.code == LIKELIHOOD_FINDING_UNDO_bn) {
            if (!waslikelihood) adjustcount(stepcount(net, entry.code), 1);
            likelihoodtotree(node, entry.factor, entry.factorweight, entry.refill);
            setcalcval(node, UNDEF_DBL, UNDEF_STATE, finding.likelihood);
        } else {
            adjustcount(stepcount(net, entry.code), int32_t{isevidence(finding)} - int32_t{wasevidence});
        }
        checkweight(node);
        NoteFindingChanged_bn(node, step->index, static_cast<float*>(step->data), savedweight(step));
    }
    FinishUndoRecord_bn(step);
    NoteNodeChanged_bn(node, NOTE_FINDING, 0);
    return nullptr;
}

// A likelihood added to a state finding changes only its weight: the tables and beliefs
// stay as they are, and the probability of the findings takes the factor.
rept* reweigh(bnode* node, double factor) {
    undorec* step = openstep(node, STATE_FINDING_UNDO_bn);
    node->finding.weight *= factor;
    bnet* net = node->innet;
    if (net) scalefindingsprob(net, factor);
    checkweight(node);
    FinishUndoRecord_bn(step);
    NoteNodeChanged_bn(node, NOTE_FINDING, 0);
    return nullptr;
}

// In add mode, what the node's present finding gives state st: its likelihood there, or
// its own weight when it is that state.
double heldweight(const bnode* node, intstate st) {
    if (st < 0) return 1.0;
    if (const float* likelihood = readablelikelihood(node)) return likelihood[st] * node->finding.weight;
    return node->finding.state == st ? node->finding.weight : 1.0;
}

rept* enterstate(bnode* node, intstate st, bool add, double weight) {
    const Value& finding = node->finding;
    const bool heldvalue = st == UNDEF_STATE && finding.value != UNDEF_DBL;
    if (st == finding.state && !islikelihoodonly(finding) && !heldvalue && (add || weight == finding.weight))
        return noaction_sy;
    if (st == UNDEF_STATE && add) return noaction_sy;
    if (rept* report = checkstate(node, st, add))
        return reword(report, "can't enter finding for node '%s', because %s", node);
    const bool haslevels = node->var.discrete == DISCRETE && node->var.HasReadableLevels();
    const double value = haslevels && st >= 0 ? node->var.levels[st] : UNDEF_DBL;
    return commit(node, newfinding{STATE_FINDING_UNDO_bn, st, value, nullptr, nullptr, false, weight});
}

// Whether the node's new state may be cut out of tables that hold its old finding: the old
// one left every state possible.
bool leftallpossible(intstate oldstate, const float* oldlikelihood, int32_t n) {
    if (!oldlikelihood) return oldstate == UNDEF_STATE;
    return !ismarker(oldlikelihood) && !haszero(oldlikelihood, n);
}

// Cut out of such tables, the state keeps the factor the old finding gave it there, while
// its own weight is what P(e) must take: the probability of the findings makes up the two.
void reweighcut(bnode* node, const float* oldlikelihood, double oldweight) {
    bnet* net = node->innet;
    const double held = oldlikelihood ? oldlikelihood[node->finding.state] * oldweight : 1.0;
    if (node->finding.weight != held) scalefindingsprob(net, node->finding.weight / held);
}

}  // namespace

float* CopyLikelihood_bn(const float* likelihood, int32_t n) {
    if (!likelihood || ismarker(likelihood)) return const_cast<float*>(likelihood);
    float* copy = newarray_ut<float>(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) std::memcpy(copy, likelihood, static_cast<size_t>(n) * sizeof(float));
    return copy;
}

// ---- Entries ----

rept* EnterStateFinding_bn(bnode* node, intstate st, bool add) {
    return EnterWeightedStateFinding_bn(node, st, 1.0, add);
}

rept* EnterWeightedStateFinding_bn(bnode* node, intstate st, double weight, bool add) {
    return enterstate(node, st, add, add ? heldweight(node, st) * weight : weight);
}

rept* EnterValueFinding_bn(bnode* node, double v, bool add) {
    const Value& finding = node->finding;
    const bool retract = v == UNDEF_DBL;
    if (add && retract) return noaction_sy;
    if (v == finding.value && (!retract || (finding.state < 0 && !islikelihoodonly(finding))))
        return noaction_sy;
    intstate st = UNDEF_STATE;
    if (rept* report = checkvalue(node, v, add, &st))
        return reword(report, "can't enter value for node '%s', because %s", node);
    const double weight = add ? heldweight(node, st) : 1.0;
    return commit(node, newfinding{VALUE_FINDING_UNDO_bn, st, v, nullptr, nullptr, false, weight});
}

namespace {

// The likelihood entry proper; `*held` and `*product` are freed by the caller unless
// cleared here when the node takes one of them.
// `*passed` is set when the result is a state entry's, which is worded already.
rept* enterlikelihood(bnode* node, float** held, float** product, bool add, bool* passed) {
    const int32_t n = node->var.numstates;
    if (rept* report = checklikelihood(node, *held)) return report;
    const Value& finding = node->finding;
    const float* own = readablelikelihood(node);
    if (!add && own && std::memcmp(own, *held, static_cast<size_t>(n) * sizeof(float)) == 0)
        return noaction_sy;
    // From here on the vector entered is the caller's scaled to float's safe range, and
    // `factorweight` the scale it lost.
    const double factorweight = rescaleintorange(*held, n);
    const float* likelihood = *held;

    const float* entered = likelihood;
    double weight = factorweight;  // of the vector stored
    bool belowfloat = false;  // the vector stored holds less than the factors multiplied in
    if (add && finding.state >= 0) {
        if (likelihood[finding.state] == 0)
            return makeerror_sy(ERROR_SY(findingreport::LikelihoodAgainstState),
                                label(finding.state, node).text);
        const double factor = likelihood[finding.state] * factorweight;
        if (factor == 1) return noaction_sy;
        *passed = true;
        return reweigh(node, factor);
    }
    if (add && own) {
        *product = newarray_ut<float>(static_cast<size_t>(n));
        weight *= finding.weight * multiplyrescaled(own, likelihood, *product, n);
        int32_t last = -1;
        if (countnonzero(*product, n, &last) == 0)
            return makeerror_sy(ERROR_SY(findingreport::LikelihoodAgainstLikelihoods));
        entered = *product;
        belowfloat = productbelowfloat(own, likelihood, *product, n);
    }

    if (beliefsvalid(node) && (add || !findingexplainszero(node))) {
        bool shared = false;
        for (int32_t i = 0; i < n && !shared; ++i)
            shared = entered[i] != 0 && node->belief[i] != 0;
        if (!shared)
            return makeerror_sy(ERROR_SY(findingreport::LikelihoodAgainstOthers));
    }

    int32_t single = -1;
    if (countnonzero(entered, n, &single) == 1) {
        *passed = true;
        // The state keeps the weight the likelihood (and, added, the one held) gave it,
        // from the factors themselves: their product stored may have lost digits.
        const double held = entered == *product ? own[single] * finding.weight : 1.0;
        return enterstate(node, single, add, held * likelihood[single] * factorweight);
    }

    // A replaced finding, or one stored with less than the tables would take, has the
    // tables filled afresh from what is stored.
    const bool refill = (!add && (islikelihoodonly(finding) || finding.state >= 0)) || belowfloat;
    float* stored = entered == *product ? *product : *held;
    if (stored == *product)
        *product = nullptr;
    else
        *held = nullptr;
    *passed = true;
    newfinding entry{LIKELIHOOD_FINDING_UNDO_bn, UNDEF_STATE, UNDEF_DBL, stored, likelihood, refill, weight};
    entry.factorweight = factorweight;
    return commit(node, entry);
}

}  // namespace

rept* EnterLikelihoodFinding_bn(bnode* node, float* likelihood, bool add) {
    // A marker holds no entries to enter: it counts as no vector.
    if (ismarker(likelihood)) likelihood = nullptr;
    // The node's own vector stays the node's: it is entered as a copy.
    if (likelihood && likelihood == node->finding.likelihood)
        likelihood = CopyLikelihood_bn(likelihood, node->var.numstates);
    if (!likelihood) return add ? noaction_sy : EnterStateFinding_bn(node, UNDEF_STATE, false);

    float* held = likelihood;
    float* product = nullptr;
    FreeHeldBuffer_bn<float> freeheld(&held);
    FreeHeldBuffer_bn<float> freeproduct(&product);
    bool passed = false;
    rept* result = enterlikelihood(node, &held, &product, add, &passed);
    if (!passed && result && result != noaction_sy && result->severity >= ERROR_SEV)
        return reword(result, "can't enter negative or likelihood finding for node '%s', because %s", node);
    return result;
}

rept* EnterLikelihoodCopy_bn(bnode* node, const float* likelihood, bool add) {
    return EnterLikelihoodFinding_bn(node, CopyLikelihood_bn(likelihood, node->var.numstates), add);
}

void ClearNodeFindings_bn(bnode* node) {
    if (node->var.discrete == DISCRETE)
        EnterStateFinding_bn(node, UNDEF_STATE, false);
    else
        EnterValueFinding_bn(node, UNDEF_DBL, false);
}

// ---- The common tail ----

rept* NoteFindingChanged_bn(bnode* node, intstate oldstate, const float* oldlikelihood, double oldweight) {
    bnet* bnn = node->innet;
    if (ASSERT_GIVES_UP_SY(bnn)) return nullptr;
    if (node->kind == CONSTANT_NODE) NoteStructureChanged_bn(node);
    const Value& finding = node->finding;
    if (!islikelihoodonly(finding)) {
        setcalcval(node, finding.value, finding.state, finding.likelihood);
        const bool cut = finding.state >= 0 && leftallpossible(oldstate, oldlikelihood, node->var.numstates);
        // Refilled tables take the weight from the finding; the probability kept meanwhile
        // takes it here.
        if (cut) reweighcut(node, oldlikelihood, oldweight);
        if (node->kind != CONSTANT_NODE && node->kind != UTILITY_NODE) {
            if (bnn->JuncStep < FINDINGS_ENTERED_JS || finding.state < 0) {
                InvalidateCliqueTables_bn(bnn);
            } else if (cut) {
                InferenceServices_bn().EnterFindingInClique_bn(node);
                InvalidatePropagation_bn(bnn);
            } else {
                InvalidateCliqueTables_bn(bnn);
            }
        }
    }
    if (bnn->autoupdatemode) ViewServices_bn().RefreshVNodes_vn(node);
    InvalidateBeliefsByFinding_bn(node);
    return InferenceServices_bn().AutoUpdateBeliefs_bn(bnn, bnn->autoupdatemode);
}

// Exchanges a finding step's saved finding and count with the node's.
void SwapFindingStep_bn(undorec* step) {
    bnode* node = step->bndmodf;
    if (ASSERT_GIVES_UP_SY(node)) return;
    Value& finding = node->finding;
    std::swap(finding.value, step->real);
    intstate state = finding.state;
    finding.state = step->index;
    step->index = state;
    float* likelihood = finding.likelihood;
    finding.likelihood = static_cast<float*>(step->data);
    step->data = likelihood;
    const double weight = finding.weight;
    finding.weight = savedweight(step);
    saveweight(step, weight);
    bnet* net = node->innet;
    if (!net) return;
    int32_t* count = stepcount(net, step->code);
    const int64_t saved = step->number;
    step->number = *count;
    *count = static_cast<int32_t>(saved);
    // The tables hold the finding as it was entered, which the step's may not be part of:
    // they are filled afresh.
    InvalidateCliqueTables_bn(net);
    NoteFindingChanged_bn(node, step->index, static_cast<float*>(step->data), savedweight(step));
}
