// Whole cases as findings. Each entry writes the node's finding directly, so the junction
// tree is only told once (its clique tables to be refilled) and beliefs are invalidated
// once for the whole list; a node's belief vector still shows its new state at once.
// Automatic updating is held off while the findings change and comes back on every exit.
#include "Bn/evidence/WholeCase.h"

#include <cstring>
#include <utility>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Sort.h"
#include "Bn/evidence/AutoUpdateOff.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/evidence/Case.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/evidence/Findings.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ProbUtils.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/ViewServices.h"

namespace {

// A level agrees with a value within this relative fraction.
constexpr double LEVEL_AGREES = 1e-5;

bool ismarker(const float* vector) {
    return static_cast<const void*>(vector) == NADDR ||
           static_cast<const void*>(vector) == UNDEF_PTR;
}

bool islikelihood(const Value& record) {
    return record.likelihood && record.state == UNDEF_STATE;
}

bool likelihoodsdiffer(const float* a, const float* b, int32_t n) {
    if (a == b) return false;
    if (!a || !b || ismarker(a) || ismarker(b)) return true;
    return std::memcmp(a, b, static_cast<size_t>(n) * sizeof(float)) != 0;
}

bool differs(const Value& entry, const Value& finding, int32_t n) {
    return entry.state != finding.state || entry.value != finding.value || entry.weight != finding.weight ||
           likelihoodsdiffer(entry.likelihood, finding.likelihood, n);
}

// The first node of the list, or NULL.
bnode* firstnode(const bndlist& list) {
    for (int32_t i = 0; i < list.num(); ++i)
        if (list[i]) return list[i];
    return nullptr;
}

// `out` (without an array) becomes a copy of the list without its NULL entries.
void copynonnull(const bndlist& list, bndlist* out) {
    out->alloc(list.num());
    for (int32_t i = 0; i < list.num(); ++i)
        if (list[i]) out->add(list[i]);
}

// The net of the list's first node; a node outside any net is an internal error.
bnet* netoflist(const bndlist& list) {
    bnode* first = firstnode(list);
    if (!first) return nullptr;
    bnet* bnn = first->innet;
    ASSERT_OR_RETURN_SY(bnn, nullptr);
    return bnn;
}

// What a finding written straight into a node needs: the notice a constant's value calls
// for, and the node's views redrawn.
void notefindingwritten(bnode* node) {
    if (node->kind == CONSTANT_NODE) NoteStructureChanged_bn(node);
    if (node->innet && node->innet->autoupdatemode) ViewServices_bn().RefreshVNodes_vn(node);
}

// A node's belief vector after it took a finding without an update: made when missing
// (uniform, or as the prior beliefs), and the unit vector of the finding's state.
void showfindingstate(bnode* node, bool makeuniform) {
    const int32_t n = node->var.numstates;
    if (!node->belief && n > 0) {
        if (makeuniform)
            node->belief = NewUniformVector_bn(n);
        else
            ComputePriorBeliefs_bn(node);
    }
    const intstate st = node->finding.state;
    if (st >= 0 && node->belief) SetUnitVector_bn(node->belief, st, n);
}

// The undo step of a whole case: the nodes entered, and the findings they do not hold.
class caseundo : public polyundo {
  public:
    caseundo(bnet* net, const bndlist& nodes) : polyundo(CASE_ENTRY_UNDO_bn, net) {
        list_.copy(nodes);
        InitCase_bn(&icase_, &list_, true);
        weight = (list_.num() + 7) * 16;
    }
    ~caseundo() override {
        FreeCaseValueArray_bn(&icase_);
        list_.freearray();
    }
    void Apply() override { icase_.SwapWithNodes(); }

  private:
    bndlist list_;
    Case icase_;
};

// The listed nodes that are not among the setting's nodes lose their findings.
void clearoutside(const Case& icase, const bndlist& nodes, bool* changed) {
    const int64_t label = label_some(*icase.nodes, NewUniqueLabel_bn());
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* node = nodes[i];
        if (node->label == label || !HoldsFinding_bn(node->finding)) continue;
        *changed = true;
        node->finding.freelikelihood();
        node->finding.value = UNDEF_DBL;
        node->finding.state = UNDEF_STATE;
        node->finding.weight = 1.0;
        notefindingwritten(node);
    }
}

// The entries whose nodes are listed become those nodes' findings.
void enterentries(const Case& icase, const bndlist& nodes, bool skipconstants, bool* had,
                  bool* changed) {
    const int64_t label = label_all(nodes, NewUniqueLabel_bn());
    for (int32_t i = 0; i < icase.num(); ++i) {
        bnode* node = icase.nodes->items[i];
        if (!node || node->label != label) continue;
        if (skipconstants && node->kind == CONSTANT_NODE) continue;
        const Value& entry = icase.entries[i];
        bool giveup = false;
        if (!CheckEntryState_bn(entry.state, node->var, &giveup)) {
            if (giveup) return;
            continue;
        }
        const int32_t n = node->var.numstates;
        if (HoldsFinding_bn(entry)) *had = true;
        if (differs(entry, node->finding, n)) *changed = true;
        CopyValueRecord_bn(&node->finding, entry, n);
        showfindingstate(node, false);
        notefindingwritten(node);
    }
}

// The finding a sampled state and value make, the one found from the other by the levels.
void sampledfinding(bnode* node) {
    const Variable& var = node->var;
    intstate st = node->state39;
    double value = node->curvalue;
    if (var.HasReadableLevels() && var.numstates > 0) {
        if (st == UNDEF_STATE && value != UNDEF_DBL) {
            if (var.discrete == DISCRETE) {
                st = StateWithValue_bn(var, value);
            } else {
                const int32_t interval = findinterval_ut(value, var.levels, var.numstates + 1);
                st = 0 <= interval && interval < var.numstates ? interval : UNDEF_STATE;
            }
        } else if (st != UNDEF_STATE && value == UNDEF_DBL) {
            value = LevelOfState_bn(var, st);
        }
    }
    node->finding.freelikelihood();
    node->finding.state = st;
    node->finding.value = value;
    node->finding.weight = 1.0;
}

} // namespace

void Case::SwapWithNodes() {
    bndlist swapped;
    FreeHeldBuffer_bn<bnode*> freeswapped(&swapped.items);
    copynonnull(*nodes, &swapped);
    bnet* bnn = netoflist(swapped);
    if (!bnn) return;
    {
        AutoUpdateOff_bn off(bnn);
        InvalidateCliqueTables_bn(bnn);
        for (int32_t i = 0; i < num(); ++i) {
            bnode* node = nodes->items[i];
            if (!node) continue;
            Value& entry = entries[i];
            bool giveup = false;
            if (!CheckEntryState_bn(entry.state, node->var, &giveup)) {
                if (giveup) break;
                continue;
            }
            std::swap(node->finding.value, entry.value);
            std::swap(node->finding.state, entry.state);
            std::swap(node->finding.likelihood, entry.likelihood);
            std::swap(node->finding.weight, entry.weight);
            showfindingstate(node, false);
            notefindingwritten(node);
        }
        InvalidateListBeliefsByFinding_bn(swapped);
    }
    NoteNetChanged_bn(bnn, NOTE_FINDING, 0);
}

void EnterICase_bn(const Case& icase, const bndlist* list, int32_t undomode, bool skipconstants,
                   bool* had, bool* changed) {
    bool anyheld = false, anychanged = false;
    if (had) *had = false;
    if (changed) *changed = false;
    if (!icase.nodes) return;

    const bndlist& source = list ? *list : *icase.nodes;
    bndlist nodes;
    FreeHeldBuffer_bn<bnode*> freenodes(&nodes.items);
    copynonnull(source, &nodes);
    bnet* bnn = netoflist(nodes);
    if (!bnn) return;

    if (undomode == CASE_UNDO_BY_NET) undomode = bnn->caseundo ? CASE_UNDO_STEP : CASE_UNDO_NONE;
    if (undomode == CASE_UNDO_STEP) {
        RegisterFindingUndo_bn();
        new caseundo(bnn, nodes); // the net's history owns it
    }
    {
        AutoUpdateOff_bn off(bnn);
        InvalidateCliqueTables_bn(bnn);
        if (list) clearoutside(icase, nodes, &anychanged);
        enterentries(icase, nodes, skipconstants, &anyheld, &anychanged);
        InvalidateListBeliefsByFinding_bn(nodes);
    }
    if (had) *had = anyheld;
    if (changed) *changed = anychanged;
    NoteNetChanged_bn(bnn, NOTE_FINDING, 0);
}

void EnterSampledValues_bn(const bndlist& list, bool skipconstants, bool* had, bool* changed) {
    if (had) *had = false;
    if (changed) *changed = false;
    bndlist nodes;
    FreeHeldBuffer_bn<bnode*> freenodes(&nodes.items);
    copynonnull(list, &nodes);
    bnet* bnn = netoflist(nodes);
    if (!bnn) return;
    InvalidateCliqueTables_bn(bnn);
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* node = nodes[i];
        if (skipconstants && node->kind == CONSTANT_NODE) continue;
        const Value& finding = node->finding;
        if (had && (node->state39 != UNDEF_STATE || node->curvalue != UNDEF_DBL)) *had = true;
        if (changed && (node->state39 != finding.state || node->curvalue != finding.value ||
                        islikelihood(finding)))
            *changed = true;
        bool giveup = false;
        if (!CheckEntryState_bn(node->state39, node->var, &giveup)) {
            if (giveup) break;
            continue;
        }
        sampledfinding(node);
        showfindingstate(node, true);
        notefindingwritten(node);
    }
    InvalidateListBeliefsByFinding_bn(nodes);
    NoteNetChanged_bn(bnn, NOTE_FINDING, 0);
}

intstate StateWithValue_bn(const Variable& var, double value) {
    if (!var.HasReadableLevels() || var.numstates <= 0 || value == UNDEF_DBL) return UNDEF_STATE;
    const int32_t nearest = nearestdbl_ut(value, var.levels, var.numstates);
    return nearlyequal_ut(value, var.levels[nearest], LEVEL_AGREES) ? nearest : UNDEF_STATE;
}
