// Argument checks of the programming interface for nets and nodes, in the order callers
// rely on; the first failure ends the check. NULL and type codes refuse at every level
// (silently below QuickCheck) because using such a record corrupts memory; the link and
// full consistency checks run only at their levels.
#pragma once

#include "NetModel/Value.h"
#include "Bn/env/ApiChecks.h"

struct bnet;
struct bnode;

// NULL -5104, not a net -5143, a net of a link environment -5149 unless accepted; at
// CompleteCheck the full check of the net.
bool CheckNetPassed_pz(const bnet* net, LinkUse_pz use = LOCAL_USE_ONLY);
// The full check of a net passed, run at CompleteCheck only; true below it.
bool CheckNetFully_pz(const bnet* net);

// Whether a parent placeholder may stand for the node.
enum StubUse_pz {
    STUB_BY_FUNCTION,  // as the function in progress (apiname_pz) says
    REAL_NODE_ONLY,
    STUB_ACCEPTED,
};

// The eleven functions that take a parent placeholder as their node.
bool AcceptsStubNode_pz(const char* funcname);

// NULL -5105, a placeholder where a real node is needed -5138, neither node nor
// placeholder -5144, a node of a link environment's net -5150 unless accepted; at
// CompleteCheck the full check of the node.
bool CheckNodePassed_pz(const bnode* node, StubUse_pz stubs = STUB_BY_FUNCTION,
                        LinkUse_pz use = LOCAL_USE_ONLY);

// A state of the node passed as an index into its states: out of range, or a node without
// states, -5106 (refused at every level, silently below QuickCheck).
bool CheckStatePassed_pz(intstate state, const bnode* node);
