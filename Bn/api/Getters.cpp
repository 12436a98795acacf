// The interface's getters: the frame's record checks, each function's own argument checks,
// then a read. Indexes and vectors of parent states address arrays, so they are refused at
// every checking level (silently at NoCheck); reports of contents follow the level. Reading
// changes nothing but what the answer needs: the node order, beliefs, a CPT made from a
// function table or brought to plain probabilities.
#include "Bn/api/Getters.h"

#include <cstring>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Types.h"
#include "NetModel/TableLayout.h"
#include "NetModel/BeliefFlags.h"
#include "NetModel/DagOrder.h"
#include "Bn/inference/Propagate.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "Bn/api/ApiReports.h"
#include "Bn/api/Setters.h"
#include "NetModel/StateValues.h"
#include "Face/Remote.h"
#include "Bn/io/LinkForwarding.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/ListChecks.h"
#include "Bn/env/NetChecks.h"
#include "Bn/env/TarvekReports.h"

namespace {

// Fills the program-name slot in the text of a refused user-field kind.
const char* const PROGRAM_NAME = "Tarvek";
const char* const EMPTY_TEXT = "";

// Callers that keep a failure vector long read up to this many entries.
constexpr int32_t MIN_ZERO_VECTOR = 200;

// The name as the reports print it. A node without a name gives the empty string, so a report is
// never handed NULL.
const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }
// Gives the getters one answer for a missing text: the caller gets an empty string it can read,
// not NULL. It differs from the "error" of a refused call.
const char* textor(const char* text) { return text ? text : EMPTY_TEXT; }

// A NULL report means success, and so does a report milder than ERROR_SEV; a warning alone does
// not stop a read.
bool failed(const rept* report) { return report && report->severity >= ERROR_SEV; }

// Tells whether the pointer leads to a node or a parent placeholder, so that its variable may be
// read. NULL is tested first because TYPEOF reads the record.
bool isnoderecord(const bnode* node) {
    return node && (TYPEOF(node) == BNODE_TYPE || TYPEOF(node) == STUB_TYPE);
}

// The list getters' failure: empty for good, and lent, so nothing may add to it or free it.
const nodelist_bn* emptylist() {
    // Static, because the pointer handed out must outlive the call; every failing list getter
    // shares this one list.
    static bndlist empty;
    return LendNodeList_bn(&empty);
}

// A function-table cell as a real value, the float markers becoming their double twins.
double cellvalue(float cell) {
    // Each marker is matched by itself before the cast at the end, since the callers compare the
    // result with the double markers such as UNDEF_DBL. An ordinary cell such as 2.5 falls through
    // all six tests and is only widened.
    if (cell == UNDEF_FLT) return UNDEF_DBL;
    if (cell == IMPOSS_FLT) return IMPOSS_DBL;
    if (cell == EVERY_FLT) return EVERY_DBL;
    if (cell == ERROR_FLT) return ERROR_DBL;
    if (cell == INFINITY_FLT) return INFINITY_DBL;
    if (cell == NEG_INFINITY_FLT) return NEG_INFINITY_DBL;
    return static_cast<double>(cell);
}

// ---- Argument checks ----

bool checkkind(int32_t kind, const ReportDef& refusal) {
    if (kind == 0) return true;
    // Below QuickCheck a non-zero kind passes without a report. It then has no effect, as the
    // reads never use it.
    if (!checkingat_pz(QuickCheck)) return true;
    return refuseargument_pz(refusal.num, refusal.text, kind, PROGRAM_NAME);
}

// A discrete node has one level per state; any other node one threshold more.
bool checklevelindex(const bnode* node, int32_t index) {
    // With 3 states a discrete node takes indexes 0 to 2, while any other node takes 0 to 3, its 3
    // intervals having 4 bounds. The last argument of each report is the highest index allowed.
    const int32_t numstates = node->var.numstates;
    if (node->var.discrete == DISCRETE) {
        if (0 <= index && index < numstates) return true;
        return refuseargument_pz(ERROR_SY(apireport::LevelIndexOutOfBounds), index, nameof(node), numstates,
                                 numstates - 1);
    }
    if (0 <= index && index <= numstates) return true;
    return refuseargument_pz(ERROR_SY(apireport::ThresholdIndexOutOfBounds), index, nameof(node), numstates,
                             numstates);
}

// A name read but not made: only NULL (which would be read) and the empty string.
bool checklookupname(const char* name) {
    // Refused whatever the level, because the next line already reads the first character.
    if (!name) return refuseargument_pz(ERROR_SY(tarvekreport::NullName));
    if (name[0] == '\0' && checkingat_pz(QuickCheck))
        return refuseargument_pz(ERROR_SY(tarvekreport::EmptyName));
    return true;
}

// A table getter's node and parent states: the undefined, impossible and every-state
// codes address nothing in a table, so all three are refused.
bool checktablenode(const bnode* node, const intstate* states) {
    // The node comes first: the check of the states is given the node too, and must get one that
    // has passed.
    return CheckNodePassed_pz(node) && CheckTableParentStates_bn(states, node, false);
}

// ---- Reading tables ----

// The CPT in plain probabilities (made current, factor 1), or false when it can't be.
bool plaincpt(rel& relation) {
    // The order matters: a CPT has to exist before it is made current, and the factor is reset
    // only on a table that is current. This works on the stored table itself, which is why the
    // table getters take a node that is not const.
    if (!relation.probs.IsAllocated() || !relation.MakeProbsCurrent()) return false;
    relation.probs.ResetPotFactor();
    return true;
}

// The CPT row of the configuration in plain probabilities; NULL without a CPT.
const float* plaincptrow(bnode* node, const intstate* states) {
    rel& relation = node->rel;
    if (!plaincpt(relation)) return nullptr;
    // The row lies inside the CPT and is no copy, so it holds only until the table changes.
    return relation.probs.table + relation.probs.PotRowOffset(states);
}

// The state a CPT row settles on: its one non-zero entry, when that is a probability.
intstate certainrowstate(bnode* node, const intstate* states) {
    // A row of 0, 1, 0 gives state 1. A row of 0.5, 0.5, 0 has two non-zero entries and gives
    // UNDEF_STATE, as does a node without a usable CPT.
    const float* row = plaincptrow(node, states);
    const int32_t n = node->var.numstates;
    if (!row || !HasOneNonzero_bn(row, n)) return UNDEF_STATE;
    const intstate state = FirstNonzero_bn(row, n);
    // A lone marker (an undefined or impossible entry) settles nothing.
    return row[state] > 0 ? state : UNDEF_STATE;
}

// Gives three different answers: the row when there is one, NULL when the node has neither a CPT
// nor a function table to make one from, and the failure vector when a table exists but can't be
// made or brought to plain probabilities. Callers rely on NULL meaning "no table" and not
// "failed".
const float* probsrow(bnode* node, const intstate* states, const float* failure) {
    rel& relation = node->rel;
    if (!relation.probs.IsAllocated()) {
        // A table of states is enough by itself. A table of real values also needs readable
        // levels, without which its values can't be turned into states.
        const bool fromfunction =
            realblock_ut(relation.functable) || (realblock_ut(relation.realfunctable) && node->var.HasReadableLevels());
        if (!fromfunction) return nullptr;
        // The allocation is tested as well as the report, so a build that ends without an error
        // but leaves no CPT still counts as a failure.
        if (failed(relation.MakeProbsFromFunction()) || !relation.probs.IsAllocated()) return failure;
    }
    const float* row = plaincptrow(node, states);
    return row ? row : failure;
}

// Looks up the experience of one parent configuration. UNDEF_DBL stands both for a node without an
// experience table and for an entry that holds no value.
double experience(bnode* node, const intstate* states) {
    rel& relation = node->rel;
    relation.MakeProbsCurrent();
    if (!realblock_ut(relation.experience)) return UNDEF_DBL;
    // The experience table has one entry for each parent configuration, not a row of states, so
    // the configuration index addresses it directly. An entry of -1 marks no value and is caught
    // before cellvalue, which would pass it on as the number -1.
    const float entry = relation.experience[ConfigIndex_bn(node->preds, states)];
    return entry == -1.0f ? UNDEF_DBL : cellvalue(entry);
}

// Asks three sources in turn and stops at the first that settles the state: the table of states,
// the table of real values, then a CPT row with a single non-zero entry. UNDEF_STATE comes out
// only when none of them does.
intstate funcstate(bnode* node, const intstate* states) {
    const rel& relation = node->rel;
    const int index = ConfigIndex_bn(node->preds, states);
    // Only UNDEF_STATE sends the search on; any other entry, an impossible one included, is the
    // answer as it stands.
    if (realblock_ut(relation.functable) && relation.functable[index] != UNDEF_STATE) return relation.functable[index];
    if (realblock_ut(relation.realfunctable)) {
        const intstate state = node->var.StateOfValueChecked(cellvalue(relation.realfunctable[index]));
        // A value that belongs to no state gives some other negative code, which is dropped here
        // so that the CPT can still answer.
        if (state >= 0 || state == IMPOSS_STATE) return state;
    }
    return certainrowstate(node, states);
}

// Looks for a real value in the table of real values first. For a discrete node with levels it
// then tries the level of the state in the table of states, and last the level of the state its
// CPT row settles on.
double funcreal(bnode* node, const intstate* states) {
    const rel& relation = node->rel;
    const Variable& var = node->var;
    const int index = ConfigIndex_bn(node->preds, states);
    double value = realblock_ut(relation.realfunctable) ? cellvalue(relation.realfunctable[index]) : UNDEF_DBL;
    // Markers other than UNDEF_DBL count as found and are returned. A node that is not discrete
    // stops here too, since its levels are the bounds of intervals and a state has no single
    // value.
    if (value != UNDEF_DBL || var.discrete != DISCRETE || !var.HasReadableLevels()) return value;
    if (realblock_ut(relation.functable)) {
        const intstate state = relation.functable[index];
        // With levels 10, 20, 30 an entry of 2 gives 30. The range test keeps state codes, which
        // are negative, from indexing the levels; they leave the value undefined, so the CPT is
        // tried next.
        if (0 <= state && state < var.numstates) value = var.levels[state];
    }
    if (value == UNDEF_DBL) {
        const intstate state = certainrowstate(node, states);
        if (state >= 0) value = var.levels[state];
    }
    return value;
}

// ---- User fields ----

const char* userfielddata(const userfields& fields, const char* name, int32_t* length) {
    const userfield* field = fields.UserFieldNamed_bn(name);
    // The stored length counts two more than is reported: a stored 7 is answered as 5. No such
    // field gives -1, which sets it apart from an empty field of length 0.
    if (length) *length = field ? field->length - 2 : -1;
    return field ? field->data : EMPTY_TEXT;
}

// The user-field getters' failure leaves no length unset behind.
const char* nouserfield(int32_t* length) {
    if (length) *length = -1;
    return EMPTY_TEXT;
}

// Runs a user-field getter for a net or a node. The frame can return a fixed failure value but
// can't write the caller's length, so NULL serves as the sign of failure and is turned here into
// the empty string and a length of -1.
template <typename Checks, typename Read>
const char* getuserfield(const char* funcname, int32_t* length, Checks&& checks, Read&& read) {
    const char* result = ApiCall_bn<const char*>(funcname, LIGHT_FRAME, nullptr, checks, read);
    return result ? result : nouserfield(length);
}

// Tests each pointer on the way, so a node without a net, or a net without an environment, counts
// as no link.
bool islinknode(const bnode* node) { return node->innet && node->innet->env && node->innet->env->isappl; }

}  // namespace

// Called before the frame has checked anything, so it must bear NULL and records that are not
// nodes; these get 200 zeros. A node with 5 states also gets 200, one with 350 gets 350.
const float* FailureVector_bn(const bnode* node) {
    int32_t n = MIN_ZERO_VECTOR;
    if (isnoderecord(node) && node->var.numstates > n) n = node->var.numstates;
    return zerofloats_bn(n);
}

// ---- Nets ----

const char* GetNetName_bn(const bnet* net) {
    return ApiCall_bn<const char*>(
        "GetNetName_bn", LIGHT_FRAME, GETTER_ERROR_TEXT_bn, [&] { return CheckNetPassed_pz(net); },
        [&] { return textor(net->name); });
}

const nodelist_bn* GetNetNodes_bn(bnet* net) {
    return ApiCall_bn<const nodelist_bn*>(
        "GetNetNodes_bn", LIGHT_FRAME, emptylist(), [&] { return CheckNetPassed_pz(net); },
        [&] {
            // The order is worked out only when it is marked as still to compute. The subnets are
            // found before they are ordered, and both steps come before the net's own list is
            // lent, so the caller sees the finished order.
            if (net->dagstate == DAG_TO_COMPUTE) {
                FindSubnets_bn(net);
                OrderSubnets_bn(net);
            }
            return LendNodeList_bn(&net->nodes);
        });
}

int32_t GetNetAutoUpdate_bn(const bnet* net) {
    // Answers 1 or 0 for the setting, which leaves -1 free to mean a refused net.
    return ApiCall_bn<int32_t>(
        "GetNetAutoUpdate_bn", LIGHT_FRAME, -1, [&] { return CheckNetPassed_pz(net); },
        [&] { return net->autoupdate ? 1 : 0; });
}

const nodelist_bn* GetNetElimOrder_bn(bnet* net) {
    return ApiCall_bn<const nodelist_bn*>(
        "GetNetElimOrder_bn", LIGHT_FRAME, nullptr, [&] { return CheckNetPassed_pz(net); },
        [&]() -> const nodelist_bn* {
            // A negative count marks a net without an elimination order; an order with a count of
            // 0 is still lent as an empty list.
            if (net->elimorder.count < 0) return nullptr;
            return LendNodeList_bn(&net->elimorder);
        });
}

const char* GetNetTitle_bn(const bnet* net) {
    return ApiCall_bn<const char*>(
        "GetNetTitle_bn", LIGHT_FRAME, GETTER_ERROR_TEXT_bn, [&] { return CheckNetPassed_pz(net); },
        [&] { return textor(net->title); });
}

const char* GetNetComment_bn(const bnet* net) {
    return ApiCall_bn<const char*>(
        "GetNetComment_bn", LIGHT_FRAME, GETTER_ERROR_TEXT_bn, [&] { return CheckNetPassed_pz(net); },
        [&] { return textor(net->comment); });
}

const char* GetNetUserField_bn(const bnet* net, const char* name, int32_t* length, int32_t kind) {
    return getuserfield(
        "GetNetUserField_bn", length,
        [&] { return CheckNamePassed_pz(name) && CheckNetPassed_pz(net) && checkkind(kind, apireport::GetNetUserFieldKind); },
        [&] { return userfielddata(net->fields, name, length); });
}

double CaseProbability_bn(bnet* net) {
    // As -1.0 can't be a probability, a caller can tell failure from findings whose probability is
    // 0.
    return ApiCall_bn<double>(
        "CaseProbability_bn", FULL_FRAME, -1.0, [&] { return CheckNetPassed_pz(net); },
        [&] { return FindingsProbability_bn(net); });
}

// ---- Nodes: variable ----

bnet* GetNodeNet_bn(const bnode* node) {
    return ApiCall_bn<bnet*>(
        "GetNodeNet_bn", LIGHT_FRAME, nullptr, [&] { return CheckNodePassed_pz(node); },
        [&] { return node->innet; });
}

const char* GetNodeName_bn(const bnode* node) {
    return ApiCall_bn<const char*>(
        "GetNodeName_bn", LIGHT_FRAME, GETTER_ERROR_TEXT_bn, [&] { return CheckNodePassed_pz(node); },
        [&] { return textor(node->var.name); });
}

int32_t GetNodeKind_bn(const bnode* node) {
    return ApiCall_bn<int32_t>(
        "GetNodeKind_bn", LIGHT_FRAME, 0, [&] { return CheckNodePassed_pz(node); }, [&] { return node->kind; });
}

bool GetNodeDiscrete_bn(const bnode* node) {
    return ApiCall_bn<bool>(
        "GetNodeDiscrete_bn", LIGHT_FRAME, false, [&] { return CheckNodePassed_pz(node); },
        [&] { return node->var.discrete == DISCRETE; });
}

int32_t GetNodeNumberStates_bn(const bnode* node) {
    return ApiCall_bn<int32_t>(
        "GetNodeNumberStates_bn", LIGHT_FRAME, 0, [&] { return CheckNodePassed_pz(node); },
        [&] { return node->var.numstates; });
}

const char* GetNodeStateName_bn(const bnode* node, intstate state) {
    return ApiCall_bn<const char*>(
        "GetNodeStateName_bn", LIGHT_FRAME, GETTER_ERROR_TEXT_bn,
        [&] { return CheckNodePassed_pz(node) && CheckStatePassed_pz(state, node); },
        [&] { return node->var.states ? textor(node->var.states[state]) : EMPTY_TEXT; });
}

const char* GetNodeStateTitle_bn(const bnode* node, intstate state) {
    return ApiCall_bn<const char*>(
        "GetNodeStateTitle_bn", LIGHT_FRAME, GETTER_ERROR_TEXT_bn,
        [&] { return CheckNodePassed_pz(node) && CheckStatePassed_pz(state, node); },
        [&] { return node->var.statetitles ? textor(node->var.statetitles[state]) : EMPTY_TEXT; });
}

intstate StateNamed_bn(const char* name, const bnode* node) {
    return ApiCall_bn<intstate>(
        "StateNamed_bn", LIGHT_FRAME, UNDEF_STATE, [&] { return CheckNodePassed_pz(node) && checklookupname(name); },
        [&] {
            // Undefined and impossible are valid answers to a text that names them. Any other
            // negative code means no match and is reported, so a caller tells "@undef" from an
            // unknown name by the report, both being answered UNDEF_STATE.
            const intstate state = StateOfName_bn(name, node);
            if (state >= 0 || state == UNDEF_STATE || state == IMPOSS_STATE) return state;
            showerror_sy(ERROR_SY(apireport::NoStateNamed), nameof(node), name);
            return UNDEF_STATE;
        });
}

double GetNodeLevel_bn(const bnode* node, int32_t index) {
    // A refused index gives 0.0, which may also be a true level, so the value alone does not show
    // a refusal.
    return ApiCall_bn<double>(
        "GetNodeLevel_bn", LIGHT_FRAME, 0.0, [&] { return CheckNodePassed_pz(node) && checklevelindex(node, index); },
        [&] { return node->var.HasReadableLevels() ? node->var.levels[index] : UNDEF_DBL; });
}

// ---- Nodes: links and relation ----

const nodelist_bn* GetNodeParents_bn(bnode* node) {
    // Lends the node's own parent list. Its order is the one that parent-state vectors follow and
    // that link indexes count by.
    return ApiCall_bn<const nodelist_bn*>(
        "GetNodeParents_bn", LIGHT_FRAME, emptylist(), [&] { return CheckNodePassed_pz(node); },
        [&] { return LendNodeList_bn(&node->preds); });
}

const nodelist_bn* GetNodeChildren_bn(bnode* node) {
    return ApiCall_bn<const nodelist_bn*>(
        "GetNodeChildren_bn", LIGHT_FRAME, emptylist(), [&] { return CheckNodePassed_pz(node); },
        [&] { return LendNodeList_bn(&node->succs); });
}

const char* GetNodeInputName_bn(const bnode* node, int32_t index) {
    return ApiCall_bn<const char*>(
        "GetNodeInputName_bn", LIGHT_FRAME, GETTER_ERROR_TEXT_bn,
        [&] { return CheckNodePassed_pz(node) && CheckParentIndexPassed_pz(index, node); },
        [&] { return node->rel.inputs ? textor(node->rel.inputs[index]) : EMPTY_TEXT; });
}

int32_t InputNamed_bn(const char* name, const bnode* node) {
    return ApiCall_bn<int32_t>(
        "InputNamed_bn", LIGHT_FRAME, -1,
        [&] {
            if (!CheckNodePassed_pz(node)) return false;
            // Only NULL is refused; an empty name passes and is answered -1 below, as it matches
            // no link.
            return name || refuseargument_pz(ERROR_SY(tarvekreport::NullName));
        },
        [&] {
            char* const* inputs = node->rel.inputs;
            if (!inputs || name[0] == '\0') return -1;
            // A slot without a link name holds NULL and is skipped. With names NULL, "A", "B" a
            // search for "B" gives 2, the parent's own index.
            for (int32_t i = 0; i < node->preds.count; ++i)
                if (inputs[i] && std::strcmp(inputs[i], name) == 0) return i;
            return -1;
        });
}

bool HasRelation_bn(const bnode* node) {
    return ApiCall_bn<bool>(
        "HasRelation_bn", LIGHT_FRAME, false, [&] { return CheckNodePassed_pz(node); },
        [&] {
            const rel& relation = node->rel;
            // Any one of the three tables is enough; an experience table alone does not count as a
            // relation.
            return realblock_ut(relation.functable) || realblock_ut(relation.realfunctable) || relation.probs.IsAllocated();
        });
}

bool IsNodeDeterministic_bn(bnode* node) {
    return ApiCall_bn<bool>(
        "IsNodeDeterministic_bn", LIGHT_FRAME, false, [&] { return CheckNodePassed_pz(node); },
        [&] { return node->rel.IsDeterministic(); });
}

const float* GetNodeProbs_bn(bnode* node, const intstate* parentstates) {
    // Fetched ahead of the frame because it is used twice: as the answer to a refused argument,
    // and inside probsrow when the CPT can't be made.
    const float* failure = FailureVector_bn(node);
    return ApiCall_bn<const float*>(
        "GetNodeProbs_bn", FULL_FRAME, failure, [&] { return checktablenode(node, parentstates); },
        [&] { return probsrow(node, parentstates, failure); });
}

double GetNodeExperience_bn(bnode* node, const intstate* parentstates) {
    return ApiCall_bn<double>(
        "GetNodeExperience_bn", FULL_FRAME, UNDEF_DBL, [&] { return checktablenode(node, parentstates); },
        [&] { return experience(node, parentstates); });
}

intstate GetNodeFuncState_bn(bnode* node, const intstate* parentstates) {
    return ApiCall_bn<intstate>(
        "GetNodeFuncState_bn", FULL_FRAME, UNDEF_STATE, [&] { return checktablenode(node, parentstates); },
        [&] { return funcstate(node, parentstates); });
}

double GetNodeFuncReal_bn(bnode* node, const intstate* parentstates) {
    return ApiCall_bn<double>(
        "GetNodeFuncReal_bn", FULL_FRAME, UNDEF_DBL, [&] { return checktablenode(node, parentstates); },
        [&] { return funcreal(node, parentstates); });
}

// ---- Nodes: texts and beliefs ----

const char* GetNodeTitle_bn(const bnode* node) {
    return ApiCall_bn<const char*>(
        "GetNodeTitle_bn", LIGHT_FRAME, GETTER_ERROR_TEXT_bn, [&] { return CheckNodePassed_pz(node); },
        [&] { return textor(node->title); });
}

const char* GetNodeComment_bn(const bnode* node) {
    return ApiCall_bn<const char*>(
        "GetNodeComment_bn", LIGHT_FRAME, GETTER_ERROR_TEXT_bn, [&] { return CheckNodePassed_pz(node); },
        [&] { return textor(node->comment); });
}

const char* GetNodeUserField_bn(const bnode* node, const char* name, int32_t* length, int32_t kind) {
    return getuserfield(
        "GetNodeUserField_bn", length,
        [&] { return CheckNamePassed_pz(name) && CheckNodePassed_pz(node) && checkkind(kind, apireport::GetNodeUserFieldKind); },
        [&] { return userfielddata(node->fields, name, length); });
}

// The belief and expected-utility getters make no link test: a link environment's node
// asks the running application instead.
const float* GetNodeBeliefs_bn(bnode* node) {
    // Sized before the checks run, so a caller that loops over the node's states after a failure
    // stays inside the vector.
    const float* failure = FailureVector_bn(node);
    return ApiCall_bn<const float*>(
        "GetNodeBeliefs_bn", FULL_FRAME, failure,
        [&] { return CheckNodePassed_pz(node, STUB_BY_FUNCTION, LINK_USE_ACCEPTED); },
        [&] {
            // Both sources may answer NULL, which is turned into the zero vector so that the
            // caller always has something to read.
            const float* beliefs = islinknode(node) ? RemoteGetNodeBeliefs_fc(node) : ComputeNodeBeliefs_bn(node);
            return beliefs ? beliefs : failure;
        });
}

const float* GetNodeExpectedUtils_bn(bnode* node) {
    const float* failure = FailureVector_bn(node);
    return ApiCall_bn<const float*>(
        "GetNodeExpectedUtils_bn", FULL_FRAME, failure,
        [&] { return CheckNodePassed_pz(node, STUB_BY_FUNCTION, LINK_USE_ACCEPTED); },
        [&] {
            const float* utilities = ComputeNodeExpectedUtils_bn(node);
            return utilities ? utilities : failure;
        });
}

bool IsBeliefUpdated_bn(const bnode* node) {
    // For a decision node the belief flag is not consulted; the answer is whether its net is
    // compiled.
    return ApiCall_bn<bool>(
        "IsBeliefUpdated_bn", LIGHT_FRAME, false, [&] { return CheckNodePassed_pz(node); },
        [&] { return node->kind == DECISION_NODE ? IsNetCompiled_bn(node) : node->beliefvalid; });
}
