// Node sets of the viewer's tests written as lists: a set from its members in order, and
// the members of a set.
#pragma once

#include <vector>

#include "viewer/model/NodeSet.h"

inline NodeSet Of(const std::vector<int>& items) {
    NodeSet S;
    for (int v : items)
        AddNode(v, S);
    return S;
}

inline std::vector<int> Items(const NodeSet& S) {
    return std::vector<int>(S.Items.begin(), S.Items.begin() + S.Count);
}
