// Programming-interface getters of a net or a node: names, kinds, states, levels, links,
// tables, texts, user fields, beliefs and the probability of the findings. Each runs in the
// frame and answers its fixed failure value after a report; nothing is thrown. Results are
// lent: texts, lists and vectors belong to the net, the node or the system and stay valid
// until what they point into changes. The failure vectors are shared read-only zeros at
// least as long as the node's state count, and the failure list a permanently empty list
// that the list-changing functions refuse like every lent list.
#pragma once

#include <cstdint>

#include "Bn/api/NodeListApi.h"
#include "NetModel/Value.h"

struct bnet;
struct bnode;

// The text the name, title and comment getters answer on failure.
inline constexpr const char* GETTER_ERROR_TEXT_bn = "error";

// The read-only zero vector a float-vector getter fails with: long enough for every state
// of the node passed (when it is a node record at all).
const float* FailureVector_bn(const bnode* node);

// ---- Nets ----

const char* GetNetName_bn(const bnet* net);
// The net's nodes, connected part by connected part and parents first within each part.
const nodelist_bn* GetNetNodes_bn(bnet* net);
int32_t GetNetAutoUpdate_bn(const bnet* net);
// NULL, without a report, when the net has no elimination order.
const nodelist_bn* GetNetElimOrder_bn(bnet* net);
const char* GetNetTitle_bn(const bnet* net);
const char* GetNetComment_bn(const bnet* net);
// The field's bytes (lent) with `*length` (when given) their count; for no such field the
// empty string and -1. `kind` must be 0.
const char* GetNetUserField_bn(const bnet* net, const char* name, int32_t* length, int32_t kind);
// The probability of the current findings, updating beliefs first when the net is not
// propagated; -1.0 when that update fails.
double CaseProbability_bn(bnet* net);

// ---- Nodes: variable (parent placeholders accepted) ----

bnet* GetNodeNet_bn(const bnode* node);
const char* GetNodeName_bn(const bnode* node);
int32_t GetNodeKind_bn(const bnode* node);
bool GetNodeDiscrete_bn(const bnode* node);
int32_t GetNodeNumberStates_bn(const bnode* node);
const char* GetNodeStateName_bn(const bnode* node, intstate state);
const char* GetNodeStateTitle_bn(const bnode* node, intstate state);
// The state a text names ("#n", "@undef", "@imposs", a state name, or a number for a node
// without levels); -3 after -5202 when nothing matches.
intstate StateNamed_bn(const char* name, const bnode* node);
// Level `index`, or UNDEF_DBL when the node has no levels.
double GetNodeLevel_bn(const bnode* node, int32_t index);

// ---- Nodes: links and relation ----

const nodelist_bn* GetNodeParents_bn(bnode* node);
const nodelist_bn* GetNodeChildren_bn(bnode* node);
const char* GetNodeInputName_bn(const bnode* node, int32_t index);
// The parent slot whose link name is `name` (case-sensitive), else -1.
int32_t InputNamed_bn(const char* name, const bnode* node);
bool HasRelation_bn(const bnode* node);
bool IsNodeDeterministic_bn(bnode* node);

// The table getters address the node's tables by one state per parent (NULL for a node
// without parents); a vector outside the tables is refused at every checking level.
// The CPT row of the configuration, in plain probabilities (lent, inside the CPT); a CPT is
// first made from a function table; NULL without a report when there is neither.
const float* GetNodeProbs_bn(bnode* node, const intstate* parentstates);
double GetNodeExperience_bn(bnode* node, const intstate* parentstates);
intstate GetNodeFuncState_bn(bnode* node, const intstate* parentstates);
double GetNodeFuncReal_bn(bnode* node, const intstate* parentstates);

// ---- Nodes: texts, beliefs ----

const char* GetNodeTitle_bn(const bnode* node);
const char* GetNodeComment_bn(const bnode* node);
const char* GetNodeUserField_bn(const bnode* node, const char* name, int32_t* length, int32_t kind);
const float* GetNodeBeliefs_bn(bnode* node);
const float* GetNodeExpectedUtils_bn(bnode* node);
bool IsBeliefUpdated_bn(const bnode* node);
