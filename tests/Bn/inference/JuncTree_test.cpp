/*
 * Checks the steps that turn nodes with undirected neighbours into a junction tree, from fill-in
 * and numbering to cliques, sepsets, home cliques and the printed report. Small graphs drawn by
 * hand go through Triangulate, which runs the steps in the order they depend on each other, and
 * the results are compared with values worked out on paper. Random directed nets go through the
 * whole compile instead, and ExpectJunctionTree checks general properties of the tree. Clique
 * numbers come from state that outlives a single clique, so the test of them resets it before and
 * after.
 */
#include "Bn/inference/JuncTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/env/Engine.h"
#include "Bn/inference/Compile.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "support/EnvFixture.h"
#include "support/GraphNets.h"

namespace {

using Names = std::vector<std::string>;

std::string Joined(const bndlist& list) {
    std::string text;
    for (int32_t i = 0; i < list.count; ++i) {
        if (i) text += ",";
        text += list.items[i]->var.name;
    }
    return text;
}

// Drops the order, for checks where only membership matters.
std::set<bnode*> SetOf(const bndlist& list) { return {list.items, list.items + list.count}; }

// A list over the given nodes whose array the test keeps.
bndlist ListOf(std::vector<bnode*>& nodes) {
    bndlist list;
    // The list refers to the vector's own storage, so the vector has to outlive it and must not
    // grow while it is in use.
    list.set(nodes.data(), static_cast<int32_t>(nodes.size()), -1);
    return list;
}

// Gives every node the neighbour set of an undirected graph.
void SetNeighbours(const std::vector<bnode*>& nodes, const std::vector<std::pair<bnode*, bnode*>>& edges) {
    // The counts go back to zero first, so a node used in an earlier graph keeps none of its old
    // edges.
    for (bnode* node : nodes) node->neighbors.count = 0;
    for (auto [a, b] : edges) {
        // An edge is entered at both ends, so callers name it once.
        a->neighbors.add(b);
        b->neighbors.add(a);
    }
}

// Owns the clique list and frees it at the end of the scope, also when a failed ASSERT leaves the
// test early. The tests declare it after the GraphNet, so it is destroyed first, while the nodes
// its cliques point to still exist.
struct Cliques {
    cliquelist* list = nullptr;
    ~Cliques() { DeleteCliqueList_bn(list); }
    int32_t num() const { return list->count; }
    clique* operator[](int32_t i) const { return list->items[i]; }
};

// Fill-in along the order, numbering, cliques and join tree, as the compile runs them.
void Triangulate(std::vector<bnode*>& order, Cliques& out) {
    bndlist list = ListOf(order);
    FillInElimOrder_bn(list);
    // Null means success; the numbering it leaves on the nodes is what OrderByIndex_bn sorts by
    // next.
    ASSERT_EQ(MaxCardinalitySearch_bn(list, true), nullptr);
    bndlist ordered;
    ASSERT_TRUE(OrderByIndex_bn(&ordered, list));
    out.list = BuildCliques_bn(ordered);
    // The ordered list has an array of its own, unlike the one from ListOf, and is needed only
    // until the cliques are built.
    ordered.freearray();
    BuildJoinTree_bn(out.list);
}

class JuncTreeTest : public EnvFixture {};

TEST_F(JuncTreeTest, IsolatedNodesGiveOneCliqueEachJoinedByEmptySepsets) {
    GraphNet g(env);
    std::vector<bnode*> order{g.Node("A"), g.Node("B"), g.Node("C")};
    SetNeighbours(order, {});
    Cliques cliques;
    Triangulate(order, cliques);
    ASSERT_EQ(cliques.num(), 3);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(cliques[c]->membs.count, 1);
        EXPECT_EQ(cliques[c]->index, c);
    }
    for (int32_t c = 1; c < 3; ++c) {
        // The tree is the chain 0 - 1 - 2, so the middle clique has two neighbours and the last
        // has one. The first neighbour of a later clique is the one just before it.
        ASSERT_EQ(cliques[c]->neighs.count, c == 2 ? 1 : 2);
        EXPECT_EQ(cliques[c]->neighs[0], cliques[c - 1]);
        // Unconnected parts are still joined into one tree; their sepset simply has no members.
        EXPECT_EQ(cliques[c]->sepsets[0]->membs.count, 0);
        EXPECT_EQ(cliques[c]->sepsets[0]->index, -1);
    }
}

TEST_F(JuncTreeTest, ChainNeedsNoFillAndSharesItsMiddleNode) {
    GraphNet g(env);
    bnode* a = g.Node("A");
    bnode* b = g.Node("B");
    bnode* c = g.Node("C");
    std::vector<bnode*> order{a, b, c};
    SetNeighbours(order, {{a, b}, {b, c}});
    Cliques cliques;
    Triangulate(order, cliques);
    EXPECT_EQ(Joined(a->elimneighbors), "B");
    // The neighbours in the filled graph include those eliminated earlier: A goes before B and is
    // still listed.
    EXPECT_EQ(SetOf(b->elimneighbors), (std::set<bnode*>{a, c}));
    ASSERT_EQ(cliques.num(), 2);
    // Compared as a set, because which clique comes first is not part of the check.
    std::set<std::string> members{Joined(cliques[0]->membs), Joined(cliques[1]->membs)};
    EXPECT_EQ(members, (std::set<std::string>{"A,B", "B,C"}));
    ASSERT_EQ(cliques[1]->neighs.count, 1);
    EXPECT_EQ(Joined(cliques[1]->sepsets[0]->membs), "B");
    // Both ends of the join point to the same sepset object, not to two equal ones.
    EXPECT_EQ(cliques[0]->sepsets[0], cliques[1]->sepsets[0]);
}

TEST_F(JuncTreeTest, FourCycleGetsOneFillEdgeAndTwoTriangles) {
    GraphNet g(env);
    bnode* a = g.Node("A");
    bnode* b = g.Node("B");
    bnode* c = g.Node("C");
    bnode* d = g.Node("D");
    std::vector<bnode*> order{a, b, c, d};
    // The cycle has no chord. Eliminating A first joins its neighbours B and D, and that one edge
    // splits the cycle into two triangles.
    SetNeighbours(order, {{a, b}, {b, c}, {c, d}, {d, a}});
    Cliques cliques;
    Triangulate(order, cliques);
    EXPECT_EQ(SetOf(b->elimneighbors), (std::set<bnode*>{a, c, d}));
    EXPECT_EQ(SetOf(d->elimneighbors), (std::set<bnode*>{a, b, c}));
    EXPECT_EQ(SetOf(a->elimneighbors), (std::set<bnode*>{b, d}));
    ASSERT_EQ(cliques.num(), 2);
    std::set<std::string> members{Joined(cliques[0]->membs), Joined(cliques[1]->membs)};
    // Members stand in elimination order.
    EXPECT_EQ(members, (std::set<std::string>{"A,B,D", "B,C,D"}));
    EXPECT_EQ(Joined(cliques[1]->sepsets[0]->membs), "B,D");
    double sepsets = 0;
    // Two cliques of three two-state nodes have 8 cells each and the sepset {B,D} has 2 x 2 = 4.
    // The result includes the sepsets, while the second argument receives their share alone.
    EXPECT_EQ(SumCliqueSizes_bn(cliques.list, &sepsets), 8.0 + 8.0 + 4.0);
    EXPECT_EQ(sepsets, 4.0);
}

TEST_F(JuncTreeTest, EmptyListNeedsNoSearch) {
    bndlist none;
    // An empty list gives the marker noaction_sy and not null, so it can be told from a finished
    // numbering.
    EXPECT_EQ(MaxCardinalitySearch_bn(none, true), noaction_sy);
}

// Returns true for the sizes to be refused. The limit is one int32_t for each of the test's 1000
// nodes, so arrays over all nodes fail while small blocks still succeed.
bool RefuseLargeBlocks(size_t size) { return size >= 1000 * sizeof(int32_t); }

TEST_F(JuncTreeTest, SearchWithoutMemoryReportsAndNumbersNothing) {
    GraphNet g(env);
    std::vector<bnode*> nodes;
    for (int i = 0; i < 1000; ++i) nodes.push_back(g.Node(("N" + std::to_string(i)).c_str()));
    SetNeighbours(nodes, {});
    bndlist list = ListOf(nodes);
    // The hook is in place only around the search: the net has to be built before it, and the
    // checks after it need memory again.
    memsystemfails_ut = RefuseLargeBlocks;
    rept* fault = MaxCardinalitySearch_bn(list, false);
    memsystemfails_ut = nullptr;
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->number, -2297);
    EXPECT_NE(std::string(fault->text).find("for mc search"), std::string::npos) << fault->text;
}

TEST_F(JuncTreeTest, HomeIsTheSmallestCliqueHoldingTheFamilyFirstAmongEquals) {
    GraphNet g(env);
    // Cliques {A,B,C} (12 configurations) and {B,C,D} (8): C's family {B,C} lies in both.
    bnode* a = g.Node("A", NATURE_NODE, 3);
    bnode* b = g.Node("B");
    bnode* c = g.Node("C");
    bnode* d = g.Node("D");
    g.Link(b, c);
    // A goes first and its neighbours B and C are already joined, and so are D's, so no fill edge
    // disturbs the two cliques.
    std::vector<bnode*> order{a, d, b, c};
    SetNeighbours(order, {{a, b}, {a, c}, {b, c}, {b, d}, {c, d}});
    Cliques cliques;
    Triangulate(order, cliques);
    ASSERT_EQ(cliques.num(), 2);
    bndlist nodes = ListOf(order);
    AssignHomeCliques_bn(nodes, bndlist(), cliques.list);
    clique* small = cliques[0]->tablesize < cliques[1]->tablesize ? cliques[0] : cliques[1];
    EXPECT_EQ(small->tablesize, 8.0);
    EXPECT_EQ(c->homecliq, small);
    // A lies only in the larger clique, so size gives it no choice.
    EXPECT_EQ(a->homecliq->tablesize, 12.0);

    // Equal sizes: the earlier clique keeps the family.
    bnode* e = g.Node("E");
    bnode* f = g.Node("F");
    bnode* h = g.Node("H");
    g.Link(f, h);
    std::vector<bnode*> order2{e, h, f};
    // The cliques are {E,F} and {F,H} with 4 configurations each. F has no parents, so its family
    // is F alone and fits in both.
    SetNeighbours(order2, {{e, f}, {f, h}});
    Cliques equal;
    Triangulate(order2, equal);
    bndlist nodes2 = ListOf(order2);
    // Cleared so that the home checked below can only come from this call.
    f->homecliq = nullptr;
    AssignHomeCliques_bn(nodes2, bndlist(), equal.list);
    EXPECT_EQ(f->homecliq, equal[0]);
    EXPECT_EQ(SmallestCliqueWith_bn(ListOf(order2 = {f}), equal.list), equal[0]);
    // E and H share no clique, so there is none to return.
    EXPECT_EQ(SmallestCliqueWith_bn(ListOf(order2 = {e, h}), equal.list), nullptr);
}

TEST_F(JuncTreeTest, ReportListsNeighboursSizesAndHomes) {
    GraphNet g(env);
    bnode* a = g.Node("A");
    bnode* b = g.Node("B", NATURE_NODE, 3);
    bnode* c = g.Node("C");
    bnode* lone = g.Node("Lone");
    g.Link(a, b);
    std::vector<bnode*> order{a, b, c};
    SetNeighbours(order, {{a, b}, {b, c}});
    Cliques cliques;
    Triangulate(order, cliques);
    bndlist nodes = ListOf(order);
    AssignHomeCliques_bn(nodes, bndlist(), cliques.list);
    // The call with null only measures. Its result has room for the terminating zero, whereas the
    // writing call returns the length without it, hence the difference of one.
    const size_t room = ReportJunctionTree_bn(cliques.list, nullptr);
    std::string text(room, '?');
    const size_t length = ReportJunctionTree_bn(cliques.list, text.data());
    text.resize(length);
    EXPECT_EQ(length + 1, room);
    // Each clique has 2 x 3 = 6 cells, which makes 12, and the sepset {B} adds 3 to give 15. B is
    // starred only in clique 0, because its family {A,B} fits nowhere else.
    EXPECT_EQ(text,
              "Clique  [Joined To]  Size   Member nodes (* means home)\n"
              " 0  [1]                 6  (*A, *B)\n"
              " 1  [0]                 6  (B, *C)\n"
              "Sum of clique sizes = 12  (with sepsets = 15)\n");

    // A clique without neighbours, and a finding that shrinks the tables.
    std::vector<bnode*> one{lone};
    SetNeighbours(one, {});
    Cliques single;
    Triangulate(one, single);
    // With its state fixed Lone has one configuration left, so the findings line says 1 while the
    // clique's own row still says 2. No home was assigned here, so its name has no star.
    lone->calcval.state = 0;
    std::string alone(ReportJunctionTree_bn(single.list, nullptr), '?');
    alone.resize(ReportJunctionTree_bn(single.list, alone.data()));
    EXPECT_NE(alone.find(" 0  []                  2  (Lone)\n"), std::string::npos) << alone;
    EXPECT_NE(alone.find("(considering current findings = 1)\n"), std::string::npos) << alone;
}

TEST_F(JuncTreeTest, CliqueNumbersComeBackLastFreedFirst) {
    // Forgets numbers left by earlier tests, so that counting starts at 0.
    FreeCliqueIds_bn(false);
    bndlist none;
    clique* first = new clique(none, 0);
    clique* second = new clique(none, 1);
    EXPECT_EQ(first->number, 0);
    EXPECT_EQ(second->number, 1);
    // Number 0 is given back first and 1 after it, so the next clique takes 1.
    delete first;
    delete second;
    clique* again = new clique(none, 0);
    EXPECT_EQ(again->number, 1);
    delete again;
    // Without this reset the next clique would take 1 again, the number freed last; 0 shows that
    // the freed numbers were forgotten.
    FreeCliqueIds_bn(false);
    clique* fresh = new clique(none, 0);
    EXPECT_EQ(fresh->number, 0);
    delete fresh;
    FreeCliqueIds_bn(false);
}

// ---- Properties of compiled random nets ----

bool Holds(const clique* cliq, const bnode* node) {
    return std::find(cliq->membs.items, cliq->membs.items + cliq->membs.count, node) !=
           cliq->membs.items + cliq->membs.count;
}

// Checks a compiled net for what propagation relies on: sepsets that are exact intersections, a
// home for each family, and connected cliques for each node.
void ExpectJunctionTree(bnet* net) {
    const cliquelist* cliques = NetCliques_bn(net);
    ASSERT_NE(cliques, nullptr);
    int32_t edges = 0;
    for (int32_t c = 0; c < cliques->count; ++c) {
        const clique* cliq = cliques->items[c];
        EXPECT_EQ(cliq->index, c);
        // Strictly rising positions also rule out a member listed twice.
        for (int32_t m = 1; m < cliq->membs.count; ++m)
            EXPECT_LT(cliq->membs.items[m - 1]->elimposn, cliq->membs.items[m]->elimposn);
        for (int32_t i = 0; i < cliq->neighs.count; ++i) {
            const clique* other = cliq->neighs.items[i];
            std::set<bnode*> both;
            for (bnode* node : SetOf(cliq->membs))
                if (Holds(other, node)) both.insert(node);
            EXPECT_EQ(SetOf(cliq->sepsets[i]->membs), both) << "sepset of cliques " << c << " and " << other->index;
            ++edges;
        }
    }
    // A tree over n cliques has n - 1 edges and the loop meets each from both ends, so five
    // cliques give 8.
    EXPECT_EQ(edges, 2 * (cliques->count - 1));
    for (int32_t n = 0; n < net->nodes.count; ++n) {
        bnode* node = net->nodes.items[n];
        ASSERT_NE(node->homecliq, nullptr) << node->var.name;
        // The home clique has to hold the node's whole family.
        for (int32_t k = 0; k < node->preds_self.count; ++k)
            EXPECT_TRUE(Holds(node->homecliq, node->preds_self.items[k])) << node->var.name;
        // The cliques holding the node are connected through cliques holding it.
        std::vector<const clique*> holding;
        for (int32_t c = 0; c < cliques->count; ++c)
            if (Holds(cliques->items[c], node)) holding.push_back(cliques->items[c]);
        std::set<const clique*> reached{holding[0]};
        std::vector<const clique*> stack{holding[0]};
        // Walks from one holding clique through neighbours that also hold the node. If the walk
        // reaches fewer than all the holders, the node's cliques fall into separate parts of the
        // tree.
        while (!stack.empty()) {
            const clique* cliq = stack.back();
            stack.pop_back();
            for (int32_t i = 0; i < cliq->neighs.count; ++i) {
                const clique* other = cliq->neighs.items[i];
                // The insert succeeds only on the first visit, which keeps the walk from going
                // back and forth for ever.
                if (Holds(other, node) && reached.insert(other).second) stack.push_back(other);
            }
        }
        EXPECT_EQ(reached.size(), holding.size()) << node->var.name;
    }
}

TEST_F(JuncTreeTest, RandomNetsCompileToJunctionTrees) {
    RegisterEngine_bn();  // a compiled net's cliques are freed with it by the engine's services
    std::mt19937 random(1234);
    for (int trial = 0; trial < 40; ++trial) {
        GraphNet g(env);
        // Sizes run from 4 to 14 nodes and the density argument from 0.15 to 0.40. The two cycles
        // have different lengths, 11 and 6, so sizes and densities combine in changing pairs.
        MakeRandomDag(g, random, 4 + trial % 11, 0.15 + 0.05 * (trial % 6));
        for (int32_t n = 0; n < g.net->nodes.count; ++n) GraphNet::GiveCPT(g.net->nodes.items[n], 0.5f);
        ASSERT_EQ(CompileJunctionTree_bn(g.net, false, true, false), nullptr) << "trial " << trial;
        EXPECT_EQ(g.net->JuncStep, HAS_JUNC_TREE_JS);
        ExpectJunctionTree(g.net);
    }
}

}  // namespace
