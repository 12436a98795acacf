// Settings and scenes. A setting (`Case`) gives each node of a list a value record, as a
// node's finding is one: entry i belongs to node i, its state is -3 or a state of its node
// (-4 and -5 where a caller allows them), and it owns its likelihood. The programming
// interface's setting (`setting_bn`, type code 46) is a Case over a node list of its own.
// A scene is one state per node: the nodes' `state39`, or a caller's vector of states.
#pragma once

#include <cstdint>

#include "Basic/Types.h"
#include "Bn/core/Scenes.h"
#include "NetModel/NodeList.h"
#include "NetModel/Value.h"

struct Variable;
struct bnode;
struct rept;

struct Case {
    bndlist* nodes = nullptr; // the nodes, in order; not owned (NULL entries allowed)
    Value* entries = nullptr; // `capacity` records, the first nodes->count in use; none for 0
    int32_t capacity = 0;

    int32_t num() const { return nodes ? nodes->count : 0; }

    // Each entry takes its node's finding (a copy of the likelihood).
    void CaptureFindings();
    // Each node's calculated value takes its entry (a copy of the likelihood).
    void PutValuesInNodes();
    // Writes each entry's state into `states`, or into a new vector (the caller's to free)
    // when `room` is less than the number of entries; returns the vector written.
    intstate* GetStates(intstate* states, int32_t room) const;
    // Each entry takes the state of the vector (-3 or a state of its node), with the level
    // of that state as value for a discrete node with levels, and loses its likelihood. A
    // state outside its node's is an internal error: that entry keeps what it held (on Skip,
    // so do the entries after it).
    void SetStates(const intstate* states);
    // Exchanges each entry with its node's finding (no vector is copied), so a second call
    // puts everything back; beliefs, junction tree and views follow (Bn/WholeCase).
    void SwapWithNodes();
    // Entry i takes the state (-3 or a state of its node), the level of that state as value
    // for a discrete node with levels (else UNDEF_DBL), and loses its likelihood.
    void SetEntryState(int32_t i, intstate st);
    // Appends the node with a new entry, growing the entries to max(2 x capacity, count + 1)
    // and the list to twice its capacity plus 32 when full; returns the entry's index.
    int32_t AddNode(bnode* node);
    // The index of the node's first entry, -1 when it has none.
    int32_t Find(const bnode* node) const;
};

// Makes the (fresh) case over `list` with one new entry per node; with capture, the entries
// take the nodes' findings.
void InitCase_bn(Case* icase, bndlist* list, bool capture);
// Frees the holder's entries (their likelihoods first) and leaves it without any.
void FreeCaseValueArray_bn(Case* holder);
// Enters each entry as its node's finding: a continuous node's defined value, else a
// state, else a likelihood; an entry holding nothing clears the node's finding when `add`
// is clear. Returns the last entry's report; a report of severity 5 or more ends the walk.
rept* EnterCaseFindings_bn(const Case& icase, bool add);

// `to` takes `from`: value, state and a copy of its likelihood of n floats (to's own
// likelihood freed).
void CopyValueRecord_bn(Value* to, const Value& from, int32_t n);
// Any finding: a state, a defined value or a likelihood vector.
bool HoldsFinding_bn(const Value& record);
// The level of a state of a discrete variable with levels, else UNDEF_DBL.
double LevelOfState_bn(const Variable& var, intstate st);
// True for -3 or a state of the variable. Otherwise an internal error, after which
// `*giveup` says whether the caller is to stop or only to pass over that entry.
bool CheckEntryState_bn(intstate st, const Variable& var, bool* giveup);

// ---- Node lists by finding (NULL entries skipped) ----

// Appends the nodes that have any finding: a state, a defined value or a likelihood.
void AppendFindingNodes_bn(bndlist* out, const bndlist& list);
// Appends the nodes whose finding is a likelihood vector.
void CollectLikelihoodNodes_bn(bndlist* out, const bndlist& list);
// Appends the nodes with a state or a defined value (likelihood findings not taken).
void AppendStateFindingNodes_bn(const bndlist& list, bndlist* out);

// ---- Calculated values as scratch ----

// Each node's calculated value takes its finding (a copy of the likelihood).
void CopyFindingsToScratch_bn(const bndlist& list);
// Writes each node's calculated state in order; false at the first negative one (later
// entries untouched).
bool GetScratchStates_bn(const bndlist& list, intstate* states);

// ---- Scenes: one state per node of a list; vectors hold at least list.num() entries ----

// The nodes' own scene in state39 is kept by Bn/core/Scenes.h.
// states[i] = node i's finding state; a node without one leaves its entry and makes the
// answer false.
bool FindingStates_bn(intstate* states, const bndlist& list);
// As FindingStates_bn, also taking a node whose belief vector has exactly one non-zero
// entry as known in that state.
bool KnownStates_bn(intstate* states, const bndlist& list);
// EnterStateFinding_bn for each node in order; the first report of severity 5 or more is
// returned at once, else none.
rept* EnterStateFindings_bn(const intstate* states, const bndlist& list, bool add);

// ---- The programming interface's setting ----

struct setting_bn {
    uint16_t type = ICASE3_TYPE; // 1 once deleted
    Case icase;                  // over `nodes`
    bndlist nodes;
};
