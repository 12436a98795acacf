// The node record: one variable of a net with its parent and child lists, finding,
// calculated value, beliefs and the current state that table walks and scenes use.
// preds_self holds the parents then the node itself; preds is a view of its array with one
// entry fewer.
#pragma once

#include <cstdint>

#include "Basic/Types.h"
#include "Bn/NodeList.h"
#include "Bn/Value.h"
#include "Bn/Variable.h"

enum NodeKind : int32_t {
    NATURE_NODE = 0,
    CONSTANT_NODE = 1,
    DECISION_NODE = 2,
    UTILITY_NODE = 3,
    DISCONNECT_NODE = 4,
    ADVERSARY_NODE = 5,
    UNKNOWN_KIND = 6,
};

struct bnode {
    uint16_t type = BNODE_TYPE;  // BNODE_TYPE or STUB_TYPE; 1 once destroyed
    int32_t kind = UNKNOWN_KIND;
    Variable var;
    bndlist preds_self;
    bndlist preds;
    bndlist succs;
    Value finding;
    Value calcval;
    float* belief = nullptr;  // one per state, owned
    intstate state39 = 0;     // the current state in walks over tables and scenes
};
