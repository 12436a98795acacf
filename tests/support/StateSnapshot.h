// A deep snapshot of what the state edits change on a node and its children (states,
// names, titles, levels, finding, beliefs and every table), compared field by field, and
// the undo round trip that checks an edit against it.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/Undo.h"

namespace statesnapshot {

template <typename T> std::optional<std::vector<T>> arrayof(const T* array, int32_t count) {
    if (!array || static_cast<const void*>(array) == NADDR) return std::nullopt;
    return std::vector<T>(array, array + count);
}

// An array of nothing but missing texts stands for none.
inline std::optional<std::vector<std::string>> textsof(char* const* texts, int32_t count) {
    if (!texts) return std::nullopt;
    std::vector<std::string> out;
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(texts[i] ? texts[i] : "<none>");
        any = any || texts[i];
    }
    if (!any) return std::nullopt;
    return out;
}

struct Tables {
    std::optional<std::vector<float>> cpt, experience, reals;
    std::optional<std::vector<int32_t>> states;
    double factor = 1.0;
    bool probscurrent = true;
    int32_t chance = UNKNOWN_CHANCE;
    bool operator==(const Tables&) const = default;
};

inline Tables tablesof(const bnode* node) {
    Tables t;
    const rel& r = node->rel;
    const int32_t configs = r.NumParentConfigs();
    t.cpt = arrayof(r.probs.table, r.probs.size);
    t.experience = arrayof(r.experience, configs);
    t.reals = arrayof(r.realfunctable, configs);
    t.states = arrayof(r.functable, configs);
    t.factor = r.probs.factor;
    t.probscurrent = r.probscurrent;
    t.chance = r.chance;
    return t;
}

struct Snapshot {
    int32_t discrete = 0, measure = 0, numstates = 0;
    std::optional<std::vector<std::string>> names, titles;
    std::optional<std::vector<double>> levels;
    double findvalue = 0.0;
    int32_t findstate = 0;
    std::optional<std::vector<float>> likelihood, belief;
    Tables own;
    std::vector<Tables> children;
    bool operator==(const Snapshot&) const = default;
};

inline Snapshot snapshot(const bnode* node) {
    Snapshot s;
    const Variable& var = node->var;
    s.discrete = var.discrete;
    s.measure = var.measure;
    s.numstates = var.numstates;
    s.names = textsof(var.states, var.numstates);
    s.titles = textsof(var.statetitles, var.numstates);
    s.levels = var.HasReadableLevels() ? arrayof(var.levels, var.NumLevels()) : std::nullopt;
    s.findvalue = node->finding.value;
    s.findstate = node->finding.state;
    s.likelihood = arrayof(node->finding.likelihood, var.numstates);
    s.belief = arrayof(node->belief, var.numstates);
    s.own = tablesof(node);
    for (int32_t i = 0; i < node->succs.num(); ++i)
        s.children.push_back(tablesof(node->succs[i]));
    return s;
}

// Undo brings back `before`, redo `after`, and a second undo `before` again.
inline void ExpectRoundTrip(bnode* node, const Snapshot& before) {
    bnet* net = node->innet;
    const Snapshot after = snapshot(node);
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_EQ(snapshot(node), before) << "after undo";
    ASSERT_TRUE(RedoLast_bn(net, LLONG_MAX));
    EXPECT_EQ(snapshot(node), after) << "after redo";
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_EQ(snapshot(node), before) << "after the second undo";
}

// A full CPT of the node (over its parents and itself) holding 0, 1, 2, ... in table order.
inline void GiveCountingCPT(bnode* node) {
    node->rel.probs.SetPotNodes(node->preds_self);
    node->rel.probs.MakeFullTable();
    for (int i = 0; i < node->rel.probs.size; ++i)
        node->rel.probs.table[i] = static_cast<float>(i);
}

// Levels (or thresholds) of the node, from a list.
inline void GiveLevels(bnode* node, std::initializer_list<double> levels) {
    freemem_ut(node->var.levels);
    node->var.levels = newarray_ut<double>(levels.size());
    int i = 0;
    for (double v : levels)
        node->var.levels[i++] = v;
}

inline char** NamesOf(std::initializer_list<const char*> names) {
    char** array = static_cast<char**>(newzeromem_ut(names.size(), sizeof(char*)));
    int i = 0;
    for (const char* name : names)
        array[i++] = name ? newstr_ut(name) : nullptr;
    return array;
}

}  // namespace statesnapshot
