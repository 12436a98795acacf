// Nodes and node lists for tests of tables: nodes made with a state count (and levels for
// continuous ones), lists that own their arrays, and a brute-force enumeration of the
// configurations of a list in table order.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "Basic/Memory.h"
#include "NetModel/Node.h"

class TableNodes {
  public:
    TableNodes() = default;
    TableNodes(const TableNodes&) = delete;
    TableNodes& operator=(const TableNodes&) = delete;
    ~TableNodes() {
        for (bndlist& list : lists_)
            list.freearray();
        for (bnode& node : nodes_)
            freemem_ut(node.var.levels);
    }

    bnode* Discrete(int numstates) {
        bnode& node = nodes_.emplace_back();
        node.var.discrete = DISCRETE;
        node.var.numstates = numstates;
        return &node;
    }
    bnode* Continuous(std::initializer_list<double> thresholds) {
        bnode& node = nodes_.emplace_back();
        node.var.discrete = CONTINUOUS;
        node.var.numstates = static_cast<int32_t>(thresholds.size()) - 1;
        node.var.levels = newarray_ut<double>(thresholds.size());
        int i = 0;
        for (double t : thresholds)
            node.var.levels[i++] = t;
        return &node;
    }
    // A list owning its array, valid as long as this object.
    bndlist& List(std::initializer_list<bnode*> members) { return List(std::vector<bnode*>(members)); }
    bndlist& List(const std::vector<bnode*>& members) {
        bndlist& list = lists_.emplace_back();
        for (bnode* node : members)
            list.add(node);
        return list;
    }

  private:
    std::deque<bnode> nodes_;
    std::deque<bndlist> lists_;
};

// Calls f with every configuration of the list, last node fastest, with its index.
inline void ForEachConfig(const bndlist& list,
                          const std::function<void(const std::vector<int>&, int)>& f) {
    std::vector<int> states(static_cast<size_t>(list.count), 0);
    for (int i = 0; i < list.count; ++i)
        if (list.items[i]->var.numstates <= 0) return;
    for (int index = 0;; ++index) {
        f(states, index);
        int i = list.count - 1;
        while (i >= 0 && ++states[i] == list.items[i]->var.numstates)
            states[i--] = 0;
        if (i < 0) return;
    }
}
