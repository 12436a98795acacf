/*
 * Checks the graph searches over loaded nets: ancestral sets, arc lists and the parent and child
 * tests. Each net is loaded from text, its nodes numbered from 1 in the order of their node lines,
 * and sets and arcs are compared item by item, so order counts as much as membership. Small nets
 * pin that order by hand; random nets are compared with a slower search written here, which serves
 * as the reference.
 */
#include <gtest/gtest.h>

#include "NodeSets.h"
#include "ViewerModelFixture.h"
#include "viewer/model/NetGraph.h"

namespace {

// The ancestral search without visited marks, so that a node is visited once
// for each way up to it. It ends only on acyclic nets.
NodeSet ReferenceAncestralSet(const NodeArray& nodes, const NodeSet& A, const NodeSet& B) {
    // R gathers parents as they are met, and A and B join it last, so a start node comes early
    // only if it was met as a parent. With A = {2}, B = {1} and 1 the parent of 2, the search puts
    // 1 in R, then the union adds 2: {1, 2}.
    NodeSet R, T;
    UnionSets(T, A, B);
    for (int i = 1; i <= T.Count; ++i) {
        NodeSet Q = Of({T.item(i)});
        while (Q.Count > 0) {
            int c = Q.item(1);
            // Q is a first-in first-out queue: moving the rest one place down drops the front,
            // which keeps the search breadth first.
            for (int k = 1; k < Q.Count; ++k)
                Q.Items[k - 1] = Q.Items[k];
            --Q.Count;
            for (int d = 1; d <= nodes[c].ParentCount; ++d) {
                // AddNode passes over a member, so R keeps a node's first position. Q forgets
                // nodes already taken out, which is why a node can return to it.
                AddNode(nodes[c].parent(d).Node, Q);
                AddNode(nodes[c].parent(d).Node, R);
            }
        }
    }
    UnionSets(R, A, B);
    return R;
}

class NetGraphTest : public ViewerModelTest {};

TEST_F(NetGraphTest, AncestralSetsOfSmallNets) {
    struct Case {
        const char* what;
        std::string net;
        std::vector<int> A, B, ancestral;
    } cases[] = {
        {"a node without parents", "node x {\n", {1}, {}, {1}},
        {"a root and its child: the root first",
         "node r {\nnode c {\nparents = (r);\n",
         {2},
         {1},
         {1, 2}},
        {"chain a -> b -> c from c",
         "node a {\nnode b {\nparents = (a);\nnode c {\nparents = (b);\n",
         {3},
         {},
         {2, 1, 3}},
        {"parents in their line's order, breadth first",
         "node c {\nparents = (p2, p1);\nnode p1 {\nparents = (g);\nnode p2 {\nnode g {\n",
         {1},
         {},
         {3, 2, 4, 1}},
        {"a parent cycle ends",
         "node a {\nparents = (c);\nnode b {\nparents = (a);\nnode c {\nparents = (b);\n",
         {1},
         {},
         {3, 2, 1}},
        {"a node its own parent", "node a {\nparents = (a);\n", {1}, {}, {1}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(LoadText(c.net), ViewerStatus::Continue) << c.what;
        NodeSet R;
        AncestralSet(nodes(), Of(c.A), Of(c.B), R);
        EXPECT_EQ(Items(R), c.ancestral) << c.what;
    }
}

TEST_F(NetGraphTest, AncestralSetMatchesTheUnmarkedSearchOnRandomNets) {
    std::mt19937 rng(47);
    for (int round = 0; round < 60; ++round) {
        Dag dag = RandomDag(rng, std::uniform_int_distribution<int>(2, 30)(rng), 5);
        ASSERT_EQ(LoadText(NetText(dag)), ViewerStatus::Continue);
        std::uniform_int_distribution<int> node(1, dag.n);
        NodeSet A = Of({node(rng), node(rng)}), B = Of({node(rng)});
        NodeSet R;
        AncestralSet(nodes(), A, B, R);
        EXPECT_EQ(Items(R), Items(ReferenceAncestralSet(nodes(), A, B))) << "round " << round;
    }
}

TEST_F(NetGraphTest, ArcListHoldsLinksInsideTheSetParentByParent) {
    ASSERT_EQ(LoadText("node a {\nnode b {\nparents = (a);\nnode c {\nparents = (a, b);\nnode d {\n"
                       "parents = (c);\n"),
              ViewerStatus::Continue);
    ArcList list;
    // Node 3 has its one child, 4, outside the set and so gives no arc, although it comes first in
    // the set.
    BuildArcList(nodes(), list, Of({3, 1, 2}));
    std::vector<std::pair<int, int>> arcs;
    for (int i = 1; i <= list.Count; ++i)
        arcs.push_back({list.entry(i).Tail, list.entry(i).Head});
    // c's link to d leaves the set; a's children in their lines' order.
    EXPECT_EQ(arcs, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {2, 3}}));
    EXPECT_TRUE(IsChildOf(2, nodes()[1]));
    EXPECT_FALSE(IsChildOf(1, nodes()[2]));
    EXPECT_TRUE(IsParentOf(1, nodes()[3]));
    EXPECT_FALSE(IsParentOf(4, nodes()[3]));
}

TEST_F(NetGraphTest, ArcListStopsAt255) {
    // 15 parents with 17 children each: 255 links; one more parent adds 17 past the room.
    std::string text;
    // Sixteen parents are declared but the children name only the first fifteen, so the net loads
    // with exactly 255 links and node 16 has no children yet.
    for (int p = 1; p <= 16; ++p)
        text += "node p" + std::to_string(p) + " {\n";
    for (int c = 1; c <= 17; ++c) {
        text += "node c" + std::to_string(c) + " {\nparents = (";
        for (int p = 1; p <= 15; ++p)
            text += (p > 1 ? ", p" : "p") + std::to_string(p);
        text += ");\n";
    }
    ASSERT_EQ(LoadText(text), ViewerStatus::Continue);
    ArcList list;
    NodeSet all;
    FillAllNodes(all, window.NumOfNodes);
    BuildArcList(nodes(), list, all);
    EXPECT_EQ(list.Count, 255);
    // A hand-made record past the reader's limits still fills no more than the list holds.
    NodeArray& records = net().Nodes;
    // Node 17 is c1, the first node after the sixteen parents. The link is put straight into the
    // record because the reader would refuse a text with 256 links.
    records[16].Children[0] = LinkRef{17, 0};
    records[16].ChildCount = 1;
    BuildArcList(nodes(), list, all);
    EXPECT_EQ(list.Count, 255);
}

} // namespace
