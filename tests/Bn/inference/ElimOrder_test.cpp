/*
 * Checks the elimination orders used to compile a net, and the costs and report texts that go with
 * them. Tests build a small net, take its nodes with their neighbour sets, run the greedy choice,
 * the search or a helper, and compare the resulting order as a string of names. Greedy costs are
 * held against OrderTableSize_bn, which is itself held against the cliques built from the same
 * order, so the two random tests lean on each other. The break check and abort state are
 * process-wide, so tests that set them must put them back.
 */
#include "Bn/inference/ElimOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/core/DConnect.h"
#include "Bn/inference/JuncTree.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "support/EnvFixture.h"
#include "support/GraphNets.h"

namespace {

// Joins names with a bare comma, so an empty list gives "" and tests may cut the text at fixed
// offsets.
std::string Joined(const bndlist& list) {
    std::string text;
    for (int32_t i = 0; i < list.count; ++i) {
        if (i) text += ",";
        text += list.items[i]->var.name;
    }
    return text;
}

// An owned copy of the net's nodes with their moral-graph neighbour sets built.
struct CompileList {
    bndlist list;
    // The neighbour sets are built here, so a test must finish its links and node kinds before
    // making one of these.
    explicit CompileList(bnet* net) {
        for (int32_t i = 0; i < net->nodes.count; ++i) list.add(net->nodes.items[i]);
        BuildNeighbourSets_bn(list, false);
    }
    ~CompileList() { list.freearray(); }
};

// Frees the order however the test ends, including when a failed ASSERT returns from it early.
struct OwnedOrder {
    bndlist order;
    ~OwnedOrder() { order.freearray(); }
};

class ElimOrderTest : public EnvFixture {
  protected:
    void TearDown() override {
        // The check would otherwise stay installed for later tests; TearDown also runs after a
        // test that stopped at a failed ASSERT.
        SetUserBreakCheck_bn(nullptr);
        EnvFixture::TearDown();
    }
};

TEST_F(ElimOrderTest, DecisionsComeLastInReverseInformationOrder) {
    GraphNet g(env);
    auto [x, p1] = g.Nodes("X", "P1");
    bnode* d1 = g.Node("D1", DECISION_NODE);
    bnode* p2 = g.Node("P2");
    bnode* d2 = g.Node("D2", DECISION_NODE);
    bnode* y = g.Node("Y");
    g.Link(p1, d1);
    g.Link(d1, d2);
    g.Link(p2, d2);
    g.Link(d2, y);
    g.Link(x, y);
    g.Link(p1, x);
    CompileList nodes(g.net);
    OwnedOrder greedy;
    double cost = 0;
    ASSERT_EQ(GreedyElimOrder_bn(nodes.list, &greedy.order, &cost, false), nullptr);
    // Group 0 (X, Y), then D2 (1), P2 (2), D1 (3), P1 (4).
    ASSERT_EQ(greedy.order.count, 6);
    // X and Y share group 0 and may come in either order, so the first four characters, "X,Y," or
    // "Y,X,", are skipped. The rest is forced: the last decision goes first, then what is seen
    // just before it, and so back to P1.
    EXPECT_EQ(Joined(greedy.order).substr(4), "D2,P2,D1,P1");
    EXPECT_EQ(d2->ordergroup, 1);
    EXPECT_EQ(d1->ordergroup, 3);
    EXPECT_EQ(p1->ordergroup, 4);
    EXPECT_EQ(y->elimneighbors.items, nullptr);  // fill lists are freed
}

TEST_F(ElimOrderTest, ChainStartsAtAnEndAndCostsTwoNodeCliques) {
    GraphNet g(env);
    g.Chain("A", "B", "C", "D");
    CompileList nodes(g.net);
    OwnedOrder greedy;
    double cost = 0;
    ASSERT_EQ(GreedyElimOrder_bn(nodes.list, &greedy.order, &cost, false), nullptr);
    // A, B and C each cost a two-node clique; D's clique {D} lies in C's and costs 0.
    EXPECT_EQ(Joined(greedy.order), "A,B,C,D");
    EXPECT_EQ(cost, 4.0 + 4.0 + 4.0);
    EXPECT_EQ(OrderTableSize_bn(greedy.order), 12.0);
}

// With no links each two-state node costs 2 wherever it comes, so every step is a tie and the
// total is 3 * 2 = 6. The input order C,A,B is not alphabetical, which shows that ties go by
// position and not by name.
TEST_F(ElimOrderTest, EqualCostsKeepTheEarliestNode) {
    GraphNet g(env);
    g.Node("C");
    g.Node("A");
    g.Node("B");
    CompileList nodes(g.net);
    OwnedOrder greedy;
    double cost = 0;
    ASSERT_EQ(GreedyElimOrder_bn(nodes.list, &greedy.order, &cost, false), nullptr);
    EXPECT_EQ(Joined(greedy.order), "C,A,B");
    EXPECT_EQ(cost, 6.0);
}

int breakcalls = 0;
int breakafter = 0;
// Answers true from call number breakafter onward: with 2, the first call lets the run go on and
// the second halts it. The count carries over between uses, so a test sets both variables before
// installing it.
bool BreakAfterSome() { return ++breakcalls >= breakafter; }

TEST_F(ElimOrderTest, HaltedGreedyOrderIsCompletedAndWarns) {
    GraphNet g(env);
    auto [a, b, c, d] = g.Nodes("A", "B", "C", "D");
    bnode* e = g.Node("E", NATURE_NODE, 3);
    g.Link(b, a);
    g.Link(c, a);
    g.Link(d, c);
    g.Link(e, d);
    CompileList nodes(g.net);
    breakcalls = 0;
    breakafter = 2;
    SetUserBreakCheck_bn(BreakAfterSome);
    OwnedOrder greedy;
    double cost = 0;
    ASSERT_EQ(GreedyElimOrder_bn(nodes.list, &greedy.order, &cost, true), nullptr);
    // Halting is not an error: the call above returned nullptr, and the shortfall appears only as
    // a warning in the root group.
    rept* warning = env->rootgroup->findprev(nullptr, -1, -1, WARNING_SEV, NOT_SHOWN, DIALOG_BOX);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->number, -2295);
    EXPECT_STREQ(warning->text,
                 "Resulting elimination order will be poor because only 2 nodes of it were found "
                 "before action was halted.\n");
    ASSERT_EQ(greedy.order.count, 5);
    // Two chosen, then the rest in their input order.
    std::string chosen = Joined(greedy.order);
    std::string first = greedy.order.items[0]->var.name;
    std::string second = greedy.order.items[1]->var.name;
    // Which two nodes were chosen is read from the result, not assumed; only the order of the
    // other three is fixed.
    std::string rest;
    for (const char* name : {"A", "B", "C", "D", "E"})
        if (name != first && name != second) rest += std::string(rest.empty() ? "" : ",") + name;
    EXPECT_EQ(chosen, first + "," + second + "," + rest);
    // The cost covers the completed order, with the appended nodes, not just the two that were
    // chosen.
    EXPECT_EQ(cost, OrderTableSize_bn(greedy.order));
}

TEST_F(ElimOrderTest, SearchOverThreeNodesRunsSixIterations) {
    ShowMessages(false);
    GraphNet g(env);
    g.Chain("A", "B", "C");
    CompileList nodes(g.net);
    OwnedOrder best;
    int64_t iterations = 0;
    ASSERT_EQ(SearchElimOrder_bn(nodes.list, &best.order, &iterations), nullptr);
    EXPECT_EQ(iterations, 6);
    EXPECT_EQ(best.order.count, 3);
    // Eliminating from one end gives {A,B} and {B,C}, 4 cells each, and the last node adds none.
    EXPECT_EQ(OrderTableSize_bn(best.order), 8.0);
    // Each better order was reported.
    EXPECT_NE(display.messages.find("Max Required:"), std::string::npos);
}

TEST_F(ElimOrderTest, SearchStopsAtAnAbortAlreadyRaised) {
    GraphNet g(env);
    g.Node("A");
    g.Node("B");
    CompileList nodes(g.net);
    OwnedOrder best;
    abortstate_ut = USER_ABORT;
    EXPECT_EQ(SearchElimOrder_bn(nodes.list, &best.order), aborted_sy);
    // Reset at once, because the abort state is global; the check above is an EXPECT so that this
    // line is still reached when it fails.
    abortstate_ut = 0;
    EXPECT_EQ(best.order.count, 0);
}

TEST_F(ElimOrderTest, FindOrderFallsBackToTheInputWhenMemoryRanLow) {
    GraphNet g(env);
    g.Node("A");
    g.Node("B");
    g.Node("C");
    CompileList nodes(g.net);
    abortstate_ut = -2;
    bndlist order = FindElimOrder_bn(nodes.list, false);
    abortstate_ut = 0;
    EXPECT_EQ(Joined(order), "A,B,C");
    EXPECT_EQ(lasterror_sy(env)->number, -2296);
    // The caller owns the returned array. The input list is freed separately by its own
    // destructor, so the fallback has to be a copy.
    order.freearray();
}

TEST_F(ElimOrderTest, OrderTableSizeEqualsTheCliquesBuilt) {
    std::mt19937 random(99);
    for (int trial = 0; trial < 40; ++trial) {
        GraphNet g(env);
        MakeRandomDag(g, random, 3 + trial % 10, 0.2 + 0.04 * (trial % 5));
        for (int32_t i = 0; i < g.net->nodes.count; ++i)
            g.net->nodes.items[i]->var.numstates = 2 + (i + trial) % 3;
        CompileList nodes(g.net);
        // A shuffled order, so that the check does not lean on the greedy order.
        std::vector<bnode*> shuffled(nodes.list.items, nodes.list.items + nodes.list.count);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        bndlist order;
        order.set(shuffled.data(), static_cast<int32_t>(shuffled.size()), -1);

        // The steps run in this order: fill-in links are added for the shuffled order, the search
        // numbers the filled graph, and the cliques are built from the nodes sorted by that
        // number.
        FillInElimOrder_bn(order);
        ASSERT_EQ(MaxCardinalitySearch_bn(order, true), nullptr);
        bndlist ordered;
        ASSERT_TRUE(OrderByIndex_bn(&ordered, order));
        cliquelist* cliques = BuildCliques_bn(ordered);
        ordered.freearray();
        BuildJoinTree_bn(cliques);
        double sepsets = 0;
        const double total = SumCliqueSizes_bn(cliques, &sepsets);
        // Read before the list is deleted, since the last check below needs it.
        const int32_t numcliques = cliques->count;
        DeleteCliqueList_bn(cliques);

        // The total includes the sepsets' cells, so taking them off leaves the cliques alone.
        // Exact comparison works because these are sums of whole numbers far below 2^53.
        EXPECT_EQ(OrderTableSize_bn(order), total - sepsets) << "trial " << trial;
        EXPECT_EQ(ScoreElimOrder_bn(order, false, false), total - sepsets);
        // With both flags set the score keeps the sepset cells and adds 120 for each clique, so
        // three cliques add 360.
        EXPECT_EQ(ScoreElimOrder_bn(order, true, true), total + 120.0 * numcliques);
    }
}

// The greedy run keeps each node's cost until an elimination touches it; a cost kept too
// long shows as a step whose cost differs from what the order's own cliques cost.
TEST_F(ElimOrderTest, TheGreedyCostIsTheCostOfItsOrder) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 60; ++trial) {
        GraphNet g(env);
        MakeRandomDag(g, random, 8 + trial % 23, 0.08 + 0.03 * (trial % 6));
        for (int32_t i = 0; i < g.net->nodes.count; ++i) {
            bnode* node = g.net->nodes.items[i];
            node->var.numstates = 2 + (i + trial) % 4;
            // Decisions take no parents as neighbours, so some neighbour sets go one way.
            if (trial % 3 == 0 && i % 7 == 3) node->kind = DECISION_NODE;
        }
        CompileList nodes(g.net);
        OwnedOrder greedy;
        double cost = 0;
        ASSERT_EQ(GreedyElimOrder_bn(nodes.list, &greedy.order, &cost, false), nullptr);
        ASSERT_EQ(greedy.order.count, nodes.list.count);
        EXPECT_EQ(cost, OrderTableSize_bn(greedy.order)) << "trial " << trial;
    }
}

TEST_F(ElimOrderTest, MoveNodeSegmentKeepsTheOthersInOrder) {
    GraphNet g(env);
    std::vector<bnode*> nodes{g.Node("A"), g.Node("B"), g.Node("C"), g.Node("D"), g.Node("E")};
    struct Case {
        int32_t start, length, dest;
        const char* result;
    };
    // dest is where the segment's first node ends up, counted in the finished order: moving B,C
    // (start 1, length 2) to 3 gives A,D,E,B,C. An empty segment, or one already at dest, changes
    // nothing.
    const Case cases[] = {
        {0, 1, 4, "B,C,D,E,A"}, {4, 1, 0, "E,A,B,C,D"}, {1, 2, 3, "A,D,E,B,C"},
        {2, 1, 2, "A,B,C,D,E"}, {3, 2, 0, "D,E,A,B,C"}, {0, 0, 2, "A,B,C,D,E"},
    };
    for (const Case& test : cases) {
        bndlist order;
        for (bnode* node : nodes) order.add(node);
        bndlist scratch;
        MoveNodeSegment_bn(&order, test.start, test.length, test.dest, &scratch);
        EXPECT_EQ(Joined(order), test.result) << test.start << " " << test.length << " " << test.dest;
        order.freearray();
        scratch.freearray();
    }
}

TEST_F(ElimOrderTest, MoveNodeSegmentRefusesSegmentsOutsideTheOrder) {
    GraphNet g(env);
    bndlist order;
    order.add(g.Node("A"));
    order.add(g.Node("B"));
    bndlist scratch;
    ExpectInternalErrors(1);
    // Start 1 and length 2 would end at 3, past the two nodes, so one internal error is raised and
    // the order stays untouched.
    MoveNodeSegment_bn(&order, 1, 2, 0, &scratch);
    EXPECT_EQ(Joined(order), "A,B");
    order.freearray();
    scratch.freearray();
}

TEST_F(ElimOrderTest, OrderCostTextsAcrossThresholds) {
    ShowMessages(false);
    const std::string start = std::string(77, ' ') + "\rMax Required:";
    struct Case {
        double cost, secondsperstep;
        const char* text;
    };
    // Memory is 4 bytes a cell: 1000 cells give 3.9 KB, cut to 3, and 2500000 cells are the first
    // to show as MB. Times come out at 80 * cost * secondsperstep: 2500000 * 1e-8 * 80 = 2.00 sec.
    // The first case, at 80 microseconds, shows no time, and the RAM remark goes with seconds and
    // hours but not with milliseconds.
    const Case cases[] = {
        {1000, 1e-9, " Memory = 3 KB"},
        {2499999, 1e-9, " Memory = 9765 KB   Time = 199 ms"},
        {2500000, 1e-8, " Memory = 9.54 MB   Time = 2.00 sec (with sufficient RAM)"},
        {3e10, 1e-6, " Memory = 114441 MB   Time = 666.667 hour (with sufficient RAM)"},
        {2.4e10, 1e-12, " Memory = 91552.73 MB   Time = 1.92 sec (with sufficient RAM)"},
        {std::ldexp(1.0, 40), std::ldexp(1.0, -50), " Memory = 4.1943e+06 MB   Time = 78 ms"},
    };
    for (const Case& test : cases) {
        display.messages.clear();
        ReportOrderCost_bn(test.cost, test.secondsperstep);
        EXPECT_EQ(display.messages, start + test.text + "    \r") << test.cost;
    }
}

}  // namespace
