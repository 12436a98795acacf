// The interface's setters: the checks of each, in the order callers rely on, then the one
// undoable edit that makes the change (a table made first, or a row written over every
// state of a parent, grouped with it as one compound step, so one Undo takes a call back).
// Texts passed in are copied for the edit, which takes the copy over; a copy an edit
// refuses stays here and is freed. Checks that keep memory safe (NULL records, indexes and
// counts against their bounds, lengths) refuse at every level, silently below QuickCheck;
// the others run only at their levels.

#include "Bn/api/Setters.h"

#include "Basic/EnvironRecord.h"
#include "Bn/io/LinkForwarding.h"
#include "NetModel/Net.h"
#include <climits>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/api/ApiReports.h"
#include "NetModel/TableLayout.h"
#include "Bn/edit/NetEdits.h"
#include "NetModel/Node.h"
#include "Bn/edit/NodeEdits.h"
#include "NetModel/ProbUtils.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/StateMaps.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/ListChecks.h"
#include "Bn/env/NetChecks.h"
#include "Bn/env/TarvekReports.h"

namespace {
const char* const PROGRAM_NAME = "Tarvek";

constexpr int32_t MAX_USER_FIELD_LENGTH = INT32_MAX - 2;
constexpr int32_t MAX_SETTABLE_KIND = UTILITY_NODE;

const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

char* copyoftext(const char* text) { return text ? newstr_ut(text) : nullptr; }

bool failed(const rept* report) { return report && report->severity >= ERROR_SEV; }

// A name that may be absent: when given, as any name argument.
bool checkoptionalname(const char* name) { return !name || CheckNamePassed_pz(name); }

bool checkkind(int32_t kind, const ReportDef& refusal) {
    if (kind == 0 || !checkingat_pz(QuickCheck)) return true;
    return refuseargument_pz(refusal.num, refusal.text, kind, PROGRAM_NAME);
}

bool checkfieldlength(const void* data, int32_t length) {
    if (!data || (0 <= length && length <= MAX_USER_FIELD_LENGTH)) return true;
    return refuseargument_pz(ERROR_SY(apireport::UserFieldLength), length, MAX_USER_FIELD_LENGTH);
}

// Each entry a state of its parent, or the every-state code where that is allowed.
bool parentstatesinrange(const intstate* states, const bnode* node, bool everyallowed) {
    for (int32_t i = 0; i < node->preds.count; ++i) {
        const bnode* parent = node->preds.items[i];
        if (!parent || parent->var.numstates <= 0) return false;
        const intstate entry = states[i];
        if (entry == EVERY_STATE ? !everyallowed : !(0 <= entry && entry < parent->var.numstates)) return false;
    }
    return true;
}

// Runs the edits of one call as one step. When `several` says they may open more than one
// (a table made before its entry is set, a row over every state of a parent), they are
// grouped under a compound step of `code`, so that one Undo takes the whole call back; a
// compound left without steps is dropped. A single edit opens its own step as it is.
template <typename Edits> void asonestep(bnode* node, bool several, int32_t code, Edits&& edits) {
    if (!several) {
        edits();
        return;
    }
    undorec* compound = BeginCompoundUndo_bn(node->innet, code);
    undorec* const step = compound;
    {
        EndCompoundUndoGuard_bn endcompound(&compound);
        edits();
    }
    if (step && !step->children) DiscardUndoRecord_bn(step);
}

bool haseverystate(const intstate* states, const bnode* node) {
    if (!states) return false;
    for (int32_t i = 0; i < node->preds.count; ++i)
        if (states[i] == EVERY_STATE) return true;
    return false;
}

bool checkparentstates(const intstate* states, const bnode* node) {
    return CheckTableParentStates_bn(states, node, true);
}

bool checknodeandstates(const bnode* node, const intstate* states) {
    return CheckNodePassed_pz(node) && checkparentstates(states, node);
}

// Whether setfuncstate may open more than one step: a state table made before the entry
// is set, or a CPT row over every state of a parent.
bool funcstatesteps(const bnode* node, const intstate* states) {
    return !node->rel.functable && (!node->rel.probs.table || haseverystate(states, node));
}

// The state function table's entry for the parents' states; a node without one and with
// a CPT has that row set to the unit vector instead; a node with neither gets a state
// table first.
void setfuncstate(bnode* node, const intstate* states, intstate state) {
    rel& relation = node->rel;
    if (!relation.functable && relation.probs.table) {
        SetNodeCPTRow_bn(node, states, UnitVector_bn(state, node->var.numstates), true, false);
        return;
    }
    if (!relation.functable) {
        intstate* table = NewFullFuncTable_bn(&relation, UNDEF_STATE);
        if (!table || failed(SetNodeFuncStates_bn(node, table, false))) return;
    }
    SetNodeFuncStateAt_bn(node, states, state, true);
}

void setfuncreal(bnode* node, const intstate* states, double value) {
    if (!node->rel.realfunctable) {
        float* table = NewFullRealTable_bn(&node->rel, UNDEF_FLT);
        if (!table || failed(SetNodeFuncReals_bn(node, table, false))) return;
    }
    SetNodeFuncRealAt_bn(node, states, value, true);
}

// A new experience table of -1 entries, one per parent configuration; false after the
// out-of-memory report or the edit's refusal.
bool makeexperiencetable(bnode* node) {
    const size_t bytes = static_cast<size_t>(NumProduct(node->preds)) * sizeof(float);
    float* table = static_cast<float*>(trynewmem_ut(bytes > 0 ? bytes : sizeof(float)));
    if (!table) {
        NOMEMORY_SY(apireport::ExperienceTableMemory, static_cast<double>(bytes), nameof(node));
        return false;
    }
    for (size_t i = 0; i < bytes / sizeof(float); ++i)
        table[i] = -1.0f;
    return !failed(SetNodeExperienceTable_bn(node, table, true));
}
}  // namespace

// ---- Parent states of the table functions ----

// The entries address a table, so a vector outside it is refused at every level: the
// in-range test is made first and alone decides, and only a vector it refuses is
// reported, from QuickCheck up. NoCheck therefore never reports here.
bool CheckTableParentStates_bn(const intstate* states, const bnode* node, bool everyallowed) {
    if (!CheckParentStatesPassed_pz(states, node, false, false, everyallowed)) return false;
    if (!states || parentstatesinrange(states, node, everyallowed)) return true;
    if (checkingat_pz(QuickCheck)) CheckStateVector_bn(states, node->preds, false, false, everyallowed, node);
    return false;
}

// ---- Nets ----

void SetNetName_bn(bnet* net, const char* name) {
    ApiCallVoid_bn(
        "SetNetName_bn", FULL_FRAME, [&] { return CheckNetPassed_pz(net) && CheckNamePassed_pz(name); },
        [&] {
            char* copy = copyoftext(name);
            if (ChangeNetName_bn(net, copy) == -1) freemem_ut(copy);
        });
}

void SetNetAutoUpdate_bn(bnet* net, int32_t autoupdate) {
    ApiCallVoid_bn(
        "SetNetAutoUpdate_bn", FULL_FRAME,
        [&] {
            if (!CheckNetPassed_pz(net, LINK_USE_ACCEPTED)) return false;
            if ((autoupdate == 0 || autoupdate == 1) || !checkingat_pz(QuickCheck)) return true;
            return refuseargument_pz(ERROR_SY(apireport::AutoUpdateOutOfBounds), autoupdate, 1);
        },
        [&] {
            ChangeNetAutoUpdate_bn(net, autoupdate != 0);
            if (net->env && net->env->isappl) RemoteSetNetAutoUpdate_fc(net, autoupdate);
        });
}

void SetNetElimOrder_bn(bnet* net, const bndlist* order) {
    ApiCallVoid_bn(
        "SetNetElimOrder_bn", FULL_FRAME,
        [&] {
            if (!CheckNetPassed_pz(net)) return false;
            if (!order) return true;
            // A negative count would size the copy: refused at every level, silently at NoCheck.
            if (order->count < 0)
                return checkingat_pz(QuickCheck) && CheckNodeList_bn(order, RegularCheck, false, false);
            if (!CheckNodeListPassed_pz(order)) return false;
            return !checkingat_pz(RegularCheck) || CheckNodeList_bn(order, CheckingLevel_pz(), false, false);
        },
        [&] {
            bndlist copy;
            bndlist* given = nullptr;
            if (order) {
                copy.alloc(order->count);
                if (order->count > 0)
                    std::memcpy(copy.items, order->items, sizeof(bnode*) * static_cast<size_t>(order->count));
                copy.count = order->count;
                given = &copy;
            }
            if (ChangeNetElimOrder_bn(net, given, false) == -1) copy.freearray();
        });
}

void SetNetTitle_bn(bnet* net, const char* title) {
    ApiCallVoid_bn(
        "SetNetTitle_bn", FULL_FRAME, [&] { return CheckNetPassed_pz(net); },
        [&] { ChangeNetTitle_bn(net, copyoftext(title)); });
}

void SetNetComment_bn(bnet* net, const char* comment) {
    ApiCallVoid_bn(
        "SetNetComment_bn", FULL_FRAME, [&] { return CheckNetPassed_pz(net); },
        [&] { ChangeNetComment_bn(net, copyoftext(comment)); });
}

void SetNetUserField_bn(bnet* net, const char* name, const void* data, int32_t length, int32_t kind) {
    ApiCallVoid_bn(
        "SetNetUserField_bn", FULL_FRAME,
        [&] {
            return CheckNamePassed_pz(name) && CheckNetPassed_pz(net, LINK_USE_ACCEPTED) &&
                   checkkind(kind, apireport::SetNetUserFieldKind) && checkfieldlength(data, length);
        },
        [&] { ChangeNetUserField_bn(net, name, static_cast<const char*>(data), length); });
}

// ---- Nodes: names, kind and texts ----

void SetNodeName_bn(bnode* node, const char* name) {
    ApiCallVoid_bn(
        "SetNodeName_bn", FULL_FRAME, [&] { return CheckNodePassed_pz(node) && CheckNamePassed_pz(name); },
        [&] {
            char* copy = copyoftext(name);
            rept* report = ChangeNodeName_bn(node, copy);
            if (report && report != noaction_sy) freemem_ut(copy);  // refused: still ours
        });
}

void SetNodeKind_bn(bnode* node, int32_t kind) {
    ApiCallVoid_bn(
        "SetNodeKind_bn", FULL_FRAME,
        [&] {
            if (!CheckNodePassed_pz(node)) return false;
            if (!checkingat_pz(QuickCheck)) return true;
            if (kind == DISCONNECT_NODE)
                return refuseargument_pz(ERROR_SY(apireport::DisconnectKind), nameof(node));
            if (kind == ADVERSARY_NODE)
                return refuseargument_pz(ERROR_SY(apireport::AdversaryKind), nameof(node));
            if (kind < 0 || kind > MAX_SETTABLE_KIND)
                return refuseargument_pz(ERROR_SY(apireport::KindOutOfBounds), nameof(node), kind,
                                         MAX_SETTABLE_KIND);
            return true;
        },
        [&] { ChangeNodeKind_bn(node, kind); });
}

void SetNodeStateName_bn(bnode* node, intstate state, const char* name) {
    ApiCallVoid_bn(
        "SetNodeStateName_bn", FULL_FRAME,
        [&] { return CheckNodePassed_pz(node) && CheckStatePassed_pz(state, node) && checkoptionalname(name); },
        [&] { ChangeStateName_bn(node, state, copyoftext(name), 0); });
}

void SetNodeStateTitle_bn(bnode* node, intstate state, const char* title) {
    ApiCallVoid_bn(
        "SetNodeStateTitle_bn", FULL_FRAME, [&] { return CheckNodePassed_pz(node) && CheckStatePassed_pz(state, node); },
        [&] { ChangeStateTitle_bn(node, state, copyoftext(title)); });
}

void SetNodeInputName_bn(bnode* node, int32_t index, const char* name) {
    ApiCallVoid_bn(
        "SetNodeInputName_bn", FULL_FRAME,
        [&] {
            return CheckNodePassed_pz(node) && CheckParentIndexPassed_pz(index, node) &&
                   checkoptionalname(name);
        },
        [&] {
            // A refused name stays the caller's, here the copy.
            char* copy = copyoftext(name);
            if (ChangeLinkName_bn(node, index, copy, 0) < 0) freemem_ut(copy);
        });
}

void SetNodeTitle_bn(bnode* node, const char* title) {
    ApiCallVoid_bn(
        "SetNodeTitle_bn", FULL_FRAME, [&] { return CheckNodePassed_pz(node); },
        [&] { ChangeNodeTitle_bn(node, copyoftext(title)); });
}

void SetNodeComment_bn(bnode* node, const char* comment) {
    ApiCallVoid_bn(
        "SetNodeComment_bn", FULL_FRAME, [&] { return CheckNodePassed_pz(node); },
        [&] { ChangeNodeComment_bn(node, copyoftext(comment)); });
}

void SetNodeUserField_bn(bnode* node, const char* name, const void* data, int32_t length, int32_t kind) {
    ApiCallVoid_bn(
        "SetNodeUserField_bn", FULL_FRAME,
        [&] {
            return CheckNamePassed_pz(name) && CheckNodePassed_pz(node, STUB_BY_FUNCTION, LINK_USE_ACCEPTED) &&
                   checkkind(kind, apireport::SetNodeUserFieldKind) && checkfieldlength(data, length);
        },
        [&] { ChangeNodeUserField_bn(node, name, static_cast<const char*>(data), length); });
}

// ---- Nodes: tables ----

void SetNodeProbs_bn(bnode* node, const intstate* parentstates, const float* probs) {
    ApiCallVoid_bn(
        "SetNodeProbs_bn", FULL_FRAME,
        [&] {
            if (!CheckNodePassed_pz(node)) return false;
            if (checkingat_pz(QuickCheck) && node->var.numstates <= 0)
                return refuseargument_pz(ERROR_SY(apireport::ProbsOfNodeWithoutStates), nameof(node));
            if (!checkparentstates(parentstates, node)) return false;
            if (!probs) return refuseargument_pz(ERROR_SY(tarvekreport::NullProbVector));
            return !checkingat_pz(RegularCheck) || CheckProbVectorArg_bn(probs, node->var.numstates);
        },
        [&] {
            // A CPT made first, or a row over every state of a parent: more than one step.
            const bool several = !node->rel.probs.IsAllocated() || haseverystate(parentstates, node);
            asonestep(node, several, CPT_ROW_UNDO,
                      [&] { SetNodeProbsRow_bn(node, parentstates, probs, true, true); });
        });
}

void SetNodeExperience_bn(bnode* node, const intstate* parentstates, double experience) {
    ApiCallVoid_bn(
        "SetNodeExperience_bn", FULL_FRAME,
        [&] {
            if (!checknodeandstates(node, parentstates)) return false;
            if (experience >= 0 || !checkingat_pz(QuickCheck)) return true;
            return refuseargument_pz(ERROR_SY(apireport::NegativeExperience), nameof(node), experience);
        },
        [&] {
            asonestep(node, !node->rel.experience, EXPERIENCE_AT_UNDO, [&] {
                if (!node->rel.experience && !makeexperiencetable(node)) return;
                SetNodeExperienceAt_bn(node, parentstates, static_cast<float>(experience), true);
            });
        });
}

void SetNodeFuncState_bn(bnode* node, const intstate* parentstates, intstate state) {
    ApiCallVoid_bn(
        "SetNodeFuncState_bn", FULL_FRAME,
        [&] {
            if (!checknodeandstates(node, parentstates)) return false;
            const int32_t numstates = node->var.numstates;
            if (numstates <= 0 && checkingat_pz(QuickCheck))
                return refuseargument_pz(ERROR_SY(apireport::FuncStateOfContinuous), nameof(node));
            // The state addresses the unit vector of a CPT row: refused at every level.
            if (0 <= state && state < numstates) return true;
            return refuseargument_pz(ERROR_SY(apireport::FuncStateOutOfBounds), state, numstates - 1, nameof(node),
                                     numstates);
        },
        [&] {
            asonestep(node, funcstatesteps(node, parentstates), FUNC_STATE_AT_UNDO,
                      [&] { setfuncstate(node, parentstates, state); });
        });
}

void SetNodeFuncReal_bn(bnode* node, const intstate* parentstates, double value) {
    ApiCallVoid_bn(
        "SetNodeFuncReal_bn", FULL_FRAME,
        [&] {
            if (!checknodeandstates(node, parentstates)) return false;
            if (node->var.ProvidesRealVal() || !checkingat_pz(QuickCheck)) return true;
            return refuseargument_pz(ERROR_SY(apireport::FuncRealOfDiscrete), nameof(node));
        },
        [&] {
            if (node->var.discrete == DISCRETE) {
                const intstate state = node->var.StateOfValueChecked(value);
                if (state < 0 || state >= node->var.numstates) return;
                asonestep(node, funcstatesteps(node, parentstates), FUNC_STATE_AT_UNDO,
                          [&] { setfuncstate(node, parentstates, state); });
                return;
            }
            asonestep(node, !node->rel.realfunctable, FUNC_REAL_AT_UNDO,
                      [&] { setfuncreal(node, parentstates, value); });
        });
}

void DeleteNodeRelation_bn(bnode* node) {
    ApiCallVoid_bn(
        "DeleteNodeRelation_bn", FULL_FRAME, [&] { return CheckNodePassed_pz(node); },
        [&] { DeleteNodeTables_bn(node); });
}
