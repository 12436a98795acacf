// Barren marking: the three markers against the recursive definition on random DAGs with
// findings and utility nodes, a chain too long for recursion, nets where every node has a
// finding, and the parents a decision dropped.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <vector>

#include "Basic/Memory.h"
#include "Bn/inference/Barren.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "support/GraphNetFixture.h"
#include "support/JuncTreeNets.h"

namespace {

// The definition itself, by recursion over the children.
std::map<const bnode*, bool> RecursiveBarren(const bnet* net) {
    std::map<const bnode*, bool> barren;
    std::function<bool(const bnode*)> isbarren = [&](const bnode* node) {
        if (auto found = barren.find(node); found != barren.end()) return found->second;
        bool answer = CanBeBarren_bn(node);
        for (int32_t i = 0; answer && i < node->succs.count; ++i) answer = isbarren(node->succs.items[i]);
        return barren[node] = answer;
    };
    for (int32_t i = 0; i < net->nodes.count; ++i) isbarren(net->nodes.items[i]);
    return barren;
}

std::map<const bnode*, bool> Labelled(const bnet* net, int64_t B) {
    std::map<const bnode*, bool> marked;
    for (int32_t i = 0; i < net->nodes.count; ++i) marked[net->nodes.items[i]] = net->nodes.items[i]->label == B;
    return marked;
}

// A random DAG with findings on a few nodes and a few nodes made utility nodes.
void BuildBarrenNet(GraphNet& g, std::mt19937& random, int numnodes) {
    BuildRandomNet(g, random, numnodes);
    for (int32_t i = 0; i < g.net->nodes.count; ++i) {
        bnode* node = g.net->nodes.items[i];
        const unsigned draw = random() % 10;
        if (draw == 0) SetStateFinding(node, 0);
        else if (draw == 1) SetLikelihoodFinding(node, std::vector<float>(static_cast<size_t>(node->var.numstates), 0.5f));
        else if (draw == 2 && node->succs.count == 0) node->kind = UTILITY_NODE;
    }
}

class BarrenTest : public GraphNetFixture {};

TEST_F(BarrenTest, TheMarkersAgreeWithTheDefinitionOnRandomNets) {
    for (int seed = 0; seed < 60; ++seed) {
        GraphNet g(env);
        std::mt19937 random(seed);
        BuildBarrenNet(g, random, 4 + seed % 12);
        const auto truth = RecursiveBarren(g.net);

        bndlist work;
        work.copy(g.net->nodes);
        const int64_t B = NewUniqueLabel_bn();
        MarkBarren_bn(&work, B, NewUniqueLabel_bn());
        EXPECT_EQ(Labelled(g.net, B), truth) << "search, seed " << seed;
        EXPECT_EQ(work.items, nullptr);

        bndlist ordered;
        ordered.alloc(g.net->nodes.count);
        OrderNodesDAG_bn(g.net->nodes, &ordered);
        EXPECT_EQ(Labelled(g.net, MarkBarrenOrdered_bn(ordered, NewUniqueLabel_bn())), truth) << "ordered, seed " << seed;
        ordered.freearray();

        bndlist* list = BarrenNodesOfNet_bn(g.net);
        int32_t expected = 0;
        for (const auto& [node, barren] : truth) expected += barren;
        EXPECT_EQ(list->count, expected) << "of net, seed " << seed;
        for (int32_t i = 0; i < list->count; ++i) EXPECT_TRUE(truth.at(list->items[i]));
        list->freearray();
        freemem_ut(list);
    }
}

TEST_F(BarrenTest, AChainOfAHundredThousandNodesIsMarkedWithoutRecursion) {
    const int32_t count = 100000;
    std::vector<bnode*> nodes;
    char name[32];
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "N%d", i);
        nodes.push_back(graph->Node(name));
        if (i > 0) graph->Link(nodes[static_cast<size_t>(i - 1)], nodes.back());
    }
    bndlist work;
    work.add(nodes.front());
    const int64_t B = NewUniqueLabel_bn();
    MarkBarren_bn(&work, B, NewUniqueLabel_bn());
    EXPECT_EQ(nodes.front()->label, B);
    EXPECT_EQ(nodes.back()->label, B);

    SetStateFinding(nodes.back(), 0);
    bndlist again;
    again.add(nodes.front());
    const int64_t B2 = NewUniqueLabel_bn();
    MarkBarren_bn(&again, B2, NewUniqueLabel_bn());
    EXPECT_NE(nodes.front()->label, B2);
    EXPECT_EQ(MarkBarrenInNet_bn(net, B2), B2);
    EXPECT_NE(nodes[5]->label, B2);
}

TEST_F(BarrenTest, NothingIsBarrenWhenEveryNodeHasAFinding) {
    std::mt19937 random(2);
    BuildRandomNet(*graph, random, 8);
    for (int32_t i = 0; i < net->nodes.count; ++i) SetStateFinding(net->nodes.items[i], 0);
    bndlist* list = BarrenNodesOfNet_bn(net);
    EXPECT_EQ(list->count, 0);
    list->freearray();
    freemem_ut(list);
    bndlist work;
    work.copy(net->nodes);
    const int64_t B = NewUniqueLabel_bn();
    MarkBarren_bn(&work, B, NewUniqueLabel_bn());
    EXPECT_EQ(NumLabelled_bn(net->nodes, B), 0);
}

TEST_F(BarrenTest, DroppedParentsKeepTheBarrenAndGainTheirBarrenParents) {
    // P -> Q -> R (no findings, R's only child D gone), S -> T with a finding on T.
    auto [p, q, r] = graph->Chain("P", "Q", "R");
    auto [s, t] = graph->Chain("S", "T");
    bnode* x = graph->Node("X");
    graph->Link(p, x);
    SetStateFinding(t, 0);
    SetStateFinding(x, 0);
    bndlist dropped;
    dropped.add(r);
    dropped.add(t);
    const int64_t B = NewUniqueLabel_bn();
    MarkDroppedBarren_bn(&dropped, B);
    // R is barren and Q with it; P is not (its child X has a finding), T has a finding.
    ASSERT_EQ(dropped.count, 2);
    EXPECT_EQ(dropped.items[0], r);
    EXPECT_EQ(dropped.items[1], q);
    EXPECT_EQ(q->label, B);
    EXPECT_NE(p->label, B);
    EXPECT_NE(s->label, B);
    dropped.freearray();
}

}  // namespace
