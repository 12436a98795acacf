// Node lists in tests: made from the nodes named, read back as vectors, and asked about a
// parent's children.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "NetModel/Node.h"

// A list owning its array of the nodes; the caller frees it.
inline bndlist ListOf(std::initializer_list<bnode*> nodes) {
    bndlist list;
    for (bnode* node : nodes)
        list.add(node);
    return list;
}

// The entries of a node list, none for an empty one.
inline std::vector<bnode*> Members(const bndlist& list) {
    if (list.count <= 0) return {};
    return std::vector<bnode*>(list.items, list.items + list.count);
}
// The entries in address order, for lists whose order an edit may change.
inline std::vector<bnode*> SortedMembers(const bndlist& list) {
    std::vector<bnode*> nodes = Members(list);
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}
// Whether `child` is in the parent's list of children.
inline bool IsChild(const bnode* parent, const bnode* child) {
    for (int32_t i = 0; i < parent->succs.count; ++i)
        if (parent->succs.items[i] == child) return true;
    return false;
}
