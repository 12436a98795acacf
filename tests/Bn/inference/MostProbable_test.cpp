// The most probable configuration against the joint distribution enumerated, with and
// without ties; the choice of a best state; and the report printed after an update in MPE
// mode.
#include "Bn/inference/MostProbable.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "Bn/inference/ElimOrder.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/inference/Propagate.h"
#include "support/BruteForce.h"
#include "support/StartedEnvFixture.h"
#include "support/GraphNets.h"
#include "support/JuncTreeNets.h"
#include "support/NetFindings.h"

namespace {

TEST(BestStateOf, FirstLargestWinsAndNearlyEqualValuesTie) {
    struct Row {
        std::vector<float> values;
        intstate best, second;
        bool tie;
    };
    const std::vector<Row> rows = {
        {{}, 0, UNDEF_STATE, false},
        {{0.7f}, 0, UNDEF_STATE, false},
        {{0.2f, 0.8f}, 1, 0, false},
        {{0.4f, 0.1f, 0.5f}, 2, 0, false},
        {{0.5f, 0.5f}, 0, 1, true},
        {{0.3f, 1.0f, 0.3f, 1.0f}, 1, 3, true},
        {{1.0f, 0.999999f}, 0, 1, true},   // 1e-6 apart
        {{0.99999f, 1.0f}, 1, 0, false},   // 1e-5 apart
        {{0.0f, 0.0f}, 0, 1, true},
    };
    for (const Row& row : rows) {
        intstate best = -9, second = -9;
        const bool tie = BestStateOf_bn(row.values.data(), static_cast<int32_t>(row.values.size()), &best, &second);
        EXPECT_EQ(best, row.best) << row.values.size();
        EXPECT_EQ(second, row.second) << row.values.size();
        EXPECT_EQ(tie, row.tie) << row.values.size();
    }
}

class MostProbableTest : public StartedEnvFixture {
  protected:
    void TearDown() override {
        SetUserBreakCheck_bn(nullptr);
        StartedEnvFixture::TearDown();
    }
    static std::vector<int> StatesOf(bnet* net, bool* found) {
        std::vector<intstate> states(static_cast<size_t>(net->nodes.count), -9);
        *found = MostProbableStates_bn(net->nodes, states.data());
        return {states.begin(), states.end()};
    }
};

// With one best configuration the states are it; with several (uniform CPTs give ties) the
// answer is one of them. The findings, the mode and the automatic-update flag stay.
TEST_F(MostProbableTest, RandomNetsGiveAMostProbableConfiguration) {
    int unique = 0, tied = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        BuildRandomNet(graph, random, 3 + static_cast<int>(seed % 8));
        if (seed % 2 == 0)
            for (int i = 0; i < graph.net->nodes.count; i += 2)
                GraphNet::GiveCPT(graph.net->nodes.items[i], 1.0f / static_cast<float>(graph.net->nodes.items[i]->var.numstates));
        EnterRandomFindings(graph.net, random);
        MakeJunctionTree(graph.net);
        const MostProbableAnswer truth = BruteMostProbable(graph.net);
        if (truth.best < 1e-12) continue;
        const std::vector<FindingCopy> findings = FindingsOf(graph.net);
        bool found = false;
        const std::vector<int> states = StatesOf(graph.net, &found);
        ASSERT_TRUE(found) << seed;
        if (truth.bestconfigs.size() == 1 && truth.runnerup < truth.best * (1 - 1e-4)) {
            EXPECT_EQ(states, truth.bestconfigs[0]) << seed;
            ++unique;
        } else {
            EXPECT_NEAR(BruteConfigWeight(graph.net, states), truth.best, 1e-5 * truth.best) << seed;
            tied += truth.bestconfigs.size() > 1;
        }
        EXPECT_EQ(FindingsOf(graph.net), findings) << seed;
        EXPECT_FALSE(graph.net->mpemode);
        EXPECT_TRUE(graph.net->autoupdate);
    }
    EXPECT_GT(unique, 5);
    EXPECT_GT(tied, 5);
}

// A (2 states, uniform) and B (3 states) with B | A. A's max-marginals tie (the best B for
// either state of A gives 0.5 x 0.6), B's don't.
class SmallMostProbableTest : public MostProbableTest {
  protected:
    void SetUp() override {
        MostProbableTest::SetUp();
        graph = std::make_unique<GraphNet>(env);
        a = graph->Node("A", NATURE_NODE, 2);
        b = graph->Node("B", NATURE_NODE, 3);
        graph->Link(a, b);
        GiveCPT(a, {0.5f, 0.5f});
        GiveCPT(b, {0.2f, 0.6f, 0.2f, 0.1f, 0.6f, 0.3f});
        MakeJunctionTree(graph->net);
        ShowMessages(false);
    }
    void TearDown() override {
        graph.reset();
        MostProbableTest::TearDown();
    }

    std::unique_ptr<GraphNet> graph;
    bnode* a = nullptr;
    bnode* b = nullptr;
};

// A ties in its max-marginal: the tie-break picks A's first state, then B's best given it.
TEST_F(SmallMostProbableTest, TiesAreBrokenNodeByNodeAndConstantsTakeTheirFinding) {
    bnode* c = graph->Node("C", CONSTANT_NODE, 2);
    bool found = false;
    EXPECT_EQ(StatesOf(graph->net, &found), (std::vector<int>{0, 1, UNDEF_STATE}));
    EXPECT_TRUE(found);
    c->finding.state = 1;
    EXPECT_EQ(StatesOf(graph->net, &found), (std::vector<int>{0, 1, 1}));
    c->finding.state = UNDEF_STATE;
}

// A halt within the tie-break ends it; the findings and the mode are as before.
TEST_F(SmallMostProbableTest, AHaltInTheTieBreakLeavesFindingsAndModeAsTheyWere) {
    SetLikelihoodFinding(b, {1.0f, 1.0f, 0.5f});
    const std::vector<FindingCopy> findings = FindingsOf(graph->net);
    SetUserBreakCheck_bn([] { return true; });
    bool found = true;
    StatesOf(graph->net, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(FindingsOf(graph->net), findings);
    EXPECT_FALSE(graph->net->mpemode);
}

TEST_F(SmallMostProbableTest, OnlyTheNetsOwnNodeListIsTaken) {
    bndlist reversed;
    reversed.add(b);
    reversed.add(a);
    intstate states[2] = {-9, -9};
    EXPECT_FALSE(MostProbableStates_bn(reversed, states));
    EXPECT_EQ(lasterror_sy(env)->number, -2350);
    EXPECT_EQ(states[0], -9);
    reversed.freearray();
    EXPECT_TRUE(MostProbableStates_bn(bndlist(), states));
}

// ---- The report after an update in MPE mode ----

TEST_F(SmallMostProbableTest, OneTiedNodeIsNotReportedTwoAre) {
    graph->net->mpemode = true;
    ASSERT_EQ(AdvanceJuncStep_bn(graph->net, false, true, true), nullptr);
    // A ties, alone: the configuration (0, 1) has probability 0.5 x 0.6.
    EXPECT_EQ(display.messages, "The probability of the most probable configuration is 30 %.\n");

    GiveCPT(b, {0.4f, 0.4f, 0.2f, 0.4f, 0.4f, 0.2f});
    graph->net->JuncStep = TABLES_ALLOC_JS;
    display.messages.clear();
    ASSERT_EQ(AdvanceJuncStep_bn(graph->net, false, true, true), nullptr);
    EXPECT_EQ(display.messages,
              "Multiple configurations are possible (add artificial \"findings\" to break ties).\n");
}

TEST_F(MostProbableTest, OneUniformNodeIsFiftyPercent) {
    GraphNet graph(env);
    bnode* a = graph.Node("A");
    GiveCPT(a, {0.5f, 0.5f});
    MakeJunctionTree(graph.net);
    graph.net->mpemode = true;
    ShowMessages(false);
    ASSERT_EQ(AdvanceJuncStep_bn(graph.net, false, true, true), nullptr);
    EXPECT_EQ(display.messages, "The probability of the most probable configuration is 50 %.\n");
}

// Beliefs as an update leaves them, with the CPT cell of the configuration a marker, and a
// node whose beliefs reach no state at the threshold.
TEST_F(SmallMostProbableTest, MarkerCellsAndBeliefsBelowTheThreshold) {
    graph->net->mpemode = true;
    ASSERT_EQ(AdvanceJuncStep_bn(graph->net, false, false, true), nullptr);
    b->belief[1] = 1.0f;  // the configuration (0, 1)
    struct Case {
        float cell;
        const char* text;
    };
    for (const Case& c : {Case{IMPOSS_FLT, "The most probable configuration is one for which an \"impossible\" (x) "
                                           "probability was declared.\n"},
                          Case{UNDEF_FLT, "The most probable configuration is one for which not all probabilities "
                                          "were defined.\n"}}) {
        b->rel.probs.table[1] = c.cell;
        display.messages.clear();
        ReportMostProbableConfig_bn(graph->net);
        EXPECT_EQ(display.messages, c.text);
    }
    b->belief[1] = 0.9999f;
    display.messages.clear();
    ReportMostProbableConfig_bn(graph->net);
    EXPECT_EQ(display.messages, "");
}

}  // namespace
