// Nodes made by hand, with names, named states, levels and parents, for tests that need
// no net. The records only borrow their names; parent lists and levels are freed here.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "Basic/Memory.h"
#include "NetModel/Node.h"

// Makes standalone node records and owns them until it is destroyed, so the pointers it returns
// must not outlive it. Nodes and state-name arrays sit in deques, because appending to a deque
// leaves earlier elements where they are. Levels builds on Make, and Parents joins nodes already
// made.
class HandNodes {
  public:
    HandNodes() = default;
    HandNodes(const HandNodes&) = delete;
    HandNodes& operator=(const HandNodes&) = delete;
    ~HandNodes() {
        for (bnode& node : nodes_) {
            node.preds_self.freearray();
            freemem_ut(node.var.levels);
        }
    }
    bnode* Make(const char* name, std::vector<const char*> states) {
        bnode& node = nodes_.emplace_back();
        node.var.name = const_cast<char*>(name);
        node.var.discrete = DISCRETE;
        node.var.numstates = static_cast<int32_t>(states.size());
        std::vector<char*>& names = names_.emplace_back();
        for (const char* s : states)
            names.push_back(const_cast<char*>(s));
        // Taken after the last push_back, since growing the vector could move its array.
        node.var.states = names.empty() ? nullptr : names.data();
        return &node;
    }
    bnode* Levels(const char* name, int32_t discrete, std::vector<double> levels) {
        bnode* node = Make(name, {});
        node->var.discrete = discrete;
        // A discrete node has one state per level, otherwise levels bound intervals: 4 levels make
        // 4 states or 3.
        node->var.numstates = static_cast<int32_t>(levels.size()) - (discrete == DISCRETE ? 0 : 1);
        node->var.levels = newarray_ut<double>(levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
            node->var.levels[i] = levels[i];
        return node;
    }
    void Parents(bnode* node, std::vector<bnode*> parents) {
        for (bnode* p : parents)
            node->preds_self.add(p);
        node->preds_self.add(node);
        // preds shares the array of preds_self and leaves out the last entry, the node itself. It
        // is set after the last add, which may move the array, and only preds_self is freed. Call
        // this once per node, as a second call would put parents after the node itself.
        node->preds.items = node->preds_self.items;
        node->preds.count = node->preds.capacity = node->preds_self.count - 1;
    }

  private:
    std::deque<bnode> nodes_;
    std::deque<std::vector<char*>> names_;
};
