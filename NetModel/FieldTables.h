// The field tables of net and node records: each field's name (the keyword of the text
// net file), a routine that tells whether two records agree in it and one that copies it
// into a record whose field holds nothing yet, the flags saying which fields each kind of
// node record has, and the two template records holding every field's default value.
// The tables are filled at the environment's start and stay fixed until its close.
#pragma once

#include <cstdint>

struct bnet;
struct bnode;

constexpr int NUM_NET_FIELDS_bn = 27;
constexpr int NUM_NODE_FIELDS_bn = 41;

// Net field numbers.
enum NetField_bn : int {
    NET_NAME_FIELD = 0,
    NET_PARAMS_FIELD = 1,
    NET_NODES_FIELD = 2,
    NET_NUMDIMENSIONS_FIELD = 3,
    NET_EQNCONTEXT_FIELD = 4,
    NET_AUTOUPDATE_FIELD = 5,
    NET_ELIMORDER_FIELD = 6,
    NET_USERDATA_FIELD = 7,
    NET_TITLE_FIELD = 8,
    NET_COMMENT_FIELD = 9,
    NET_AUTHOR_FIELD = 10,
    NET_WHOCHANGED_FIELD = 11,
    NET_WHENCHANGED_FIELD = 12,
    NET_LOCKED_FIELD = 13,
    NET_DEFINENODES_FIELD = 16,
};

// Node field numbers.
enum NodeField_bn : int {
    NAME_FIELD = 0,
    KIND_FIELD = 1,
    DISCRETE_FIELD = 2,
    MEASURE_FIELD = 3,
    CHANCE_FIELD = 4,
    NUMSTATES_FIELD = 5,
    STATES_FIELD = 6,
    STATETITLES_FIELD = 7,
    LEVELS_FIELD = 8,
    UNITS_FIELD = 9,
    INPUTS_FIELD = 10,
    PARENTS_FIELD = 11,
    FUNCTABLE_FIELD = 12,
    PROBS_FIELD = 13,
    NUMCASES_FIELD = 14,
    EQUATION_FIELD = 15,
    DELAYS_FIELD = 16,
    PERSIST_FIELD = 17,
    POSITION_FIELD = 18,
    USERDATA_FIELD = 19,
    TITLE_FIELD = 20,
    COMMENT_FIELD = 21,
    AUTHOR_FIELD = 22,
    WHOCHANGED_FIELD = 23,
    WHENCHANGED_FIELD = 24,
    LOCKED_FIELD = 25,
    EVIDENCE_FIELD = 26,
    VALUE_FIELD = 27,
    LIKELIHOOD_FIELD = 28,
    BELIEF_FIELD = 29,
    NUMPARENTS_FIELD = 31,
    CHILDREN_FIELD = 32,
    SUBNETNUM_FIELD = 35,
    INNET_FIELD = 36,
    VISUAL_FIELD = 37,
    DEFINENODES_FIELD = 38,
    ISDEFINE_FIELD = 39,
    FIELDS_FIELD = 40,
};

// A flag above 2 marks a field present in that kind of record.
constexpr int32_t FIELD_PRESENT_bn = 3;
constexpr int32_t FIELD_ABSENT_bn = 1;
inline bool FieldPresent_bn(const int32_t* flags, int field) { return flags[field] > 2; }

// The block of a definition node (bnode::define): its own field flags, a value above 2
// marking a field the definition sets.
struct definerec {
    int32_t fields[NUM_NODE_FIELDS_bn];
};

using EqualNetField_bn = bool (*)(const bnet* a, const bnet* b);
using DupNetField_bn = void (*)(const bnet* src, bnet* dest);
using EqualNodeField_bn = bool (*)(const bnode* a, const bnode* b);
using DupNodeField_bn = void (*)(const bnode* src, bnode* dest);

extern const char* NetFieldNames_bn[NUM_NET_FIELDS_bn];
extern const char* NodeFieldNames_bn[NUM_NODE_FIELDS_bn];

extern EqualNetField_bn equalbnet[NUM_NET_FIELDS_bn];
extern DupNetField_bn dupbnet[NUM_NET_FIELDS_bn];
extern EqualNodeField_bn equalbnode[NUM_NODE_FIELDS_bn];
extern DupNodeField_bn dupbnode[NUM_NODE_FIELDS_bn];

// Fields of real nodes (all 3), of parent placeholders (3 at their ten fields) and of no
// kind (all 1).
extern int32_t RealNodeFieldFlags_bn[NUM_NODE_FIELDS_bn];
extern int32_t StubFieldFlags_bn[NUM_NODE_FIELDS_bn];
extern int32_t NodeFieldFlags_bn[NUM_NODE_FIELDS_bn];

// The templates "Empty_Node" (no net) and "Empty_Net"; NULL outside start and close.
extern bnode* EmptyNode_bn;
extern bnet* EmptyNet_bn;

// Hooks for the caller's opaque `userdata` of nets and nodes.
using UserDataEqual_bn = bool (*)(const void* a, const void* b);
using UserDataDup_bn = void* (*)(void* data);
bool SameUserData_bn(const void* a, const void* b);  // the same pointer
void* ShareUserData_bn(void* data);                  // the copy holds the same pointer
extern UserDataEqual_bn NetUserDataEqual_bn;
extern UserDataEqual_bn NodeUserDataEqual_bn;
extern UserDataDup_bn NetUserDataDup_bn;
extern UserDataDup_bn NodeUserDataDup_bn;

// With true builds the templates and fills every table; with false frees the templates.
void InitFields_bn(bool start);
// Every name slot "????", then the names of the fields.
void InitFieldNames_bn();
