// Joint probabilities against the joint distribution enumerated, on both roads (the clique
// with its cache, and the chain rule), with findings of every kind; the cache's life; and
// what the chain rule leaves behind.
#include "Bn/inference/JointProb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/inference/Clique.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/inference/Propagate.h"
#include "support/BruteForce.h"
#include "support/StartedEnvFixture.h"
#include "support/GraphNets.h"
#include "support/JuncTreeNets.h"
#include "support/NetFindings.h"

namespace {

constexpr double TOL = 1e-5;

// A list borrowing the vector's nodes.
bndlist ViewOf(std::vector<bnode*>& nodes) {
    bndlist list;
    list.items = nodes.data();
    list.count = list.capacity = static_cast<int32_t>(nodes.size());
    return list;
}

std::vector<int> RandomStates(const std::vector<bnode*>& nodes, std::mt19937& random) {
    std::vector<int> states;
    for (const bnode* node : nodes)
        states.push_back(std::uniform_int_distribution<int>(0, node->var.numstates - 1)(random));
    return states;
}

// Up to three members of one clique, in a random order.
std::vector<bnode*> NodesOfOneClique(bnet* net, std::mt19937& random) {
    const cliquelist* cliques = NetCliques_bn(net);
    const clique* cliq = cliques->items[std::uniform_int_distribution<int>(0, cliques->count - 1)(random)];
    std::vector<bnode*> nodes(cliq->membs.items, cliq->membs.items + cliq->membs.count);
    std::shuffle(nodes.begin(), nodes.end(), random);
    nodes.resize(std::min<size_t>(nodes.size(), std::uniform_int_distribution<size_t>(1, 3)(random)));
    return nodes;
}

// Two to four nodes of the whole net, which mostly lie in no one clique.
std::vector<bnode*> SpreadNodes(bnet* net, std::mt19937& random) {
    std::vector<bnode*> nodes(net->nodes.items, net->nodes.items + net->nodes.count);
    std::shuffle(nodes.begin(), nodes.end(), random);
    nodes.resize(std::min<size_t>(nodes.size(), std::uniform_int_distribution<size_t>(2, 4)(random)));
    return nodes;
}

class JointProbTest : public StartedEnvFixture {};

TEST_F(JointProbTest, BothRoadsAgreeWithTheJointOnRandomNetsWithFindings) {
    int compared = 0;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        BuildRandomNet(graph, random, 4 + static_cast<int>(seed % 9));
        EnterRandomFindings(graph.net, random);
        MakeJunctionTree(graph.net);
        if (EnumerateJoint(graph.net).probfindings < 1e-12) continue;
        const std::vector<FindingCopy> findings = FindingsOf(graph.net);
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<bnode*> nodes = trial % 2 ? SpreadNodes(graph.net, random) : NodesOfOneClique(graph.net, random);
            const std::vector<int> states = RandomStates(nodes, random);
            const double truth = BruteJointProb(graph.net, nodes, states);
            const std::string where = "seed " + std::to_string(seed) + " trial " + std::to_string(trial);
            EXPECT_NEAR(GetJointProbCore_bn(ViewOf(nodes), states.data()), truth, TOL) << where;
            EXPECT_NEAR(GetJointProbByFindings_bn(ViewOf(nodes), states.data()), truth, TOL) << where;
            ++compared;
        }
        EXPECT_EQ(FindingsOf(graph.net), findings) << seed;
        EXPECT_TRUE(graph.net->autoupdate);
        EXPECT_FALSE(graph.net->mpemode);
    }
    EXPECT_GT(compared, 60);
}

// A and B in one clique, C apart from A; B has a likelihood finding.
class SmallJointTest : public JointProbTest {
  protected:
    void SetUp() override {
        JointProbTest::SetUp();
        graph = std::make_unique<GraphNet>(env);
        a = graph->Node("A", NATURE_NODE, 2);
        b = graph->Node("B", NATURE_NODE, 3);
        c = graph->Node("C", NATURE_NODE, 2);
        graph->Link(a, b);
        graph->Link(b, c);
        GiveCPT(a, {0.3f, 0.7f});
        GiveCPT(b, {0.2f, 0.5f, 0.3f, 0.6f, 0.1f, 0.3f});
        GiveCPT(c, {0.9f, 0.1f, 0.4f, 0.6f, 0.5f, 0.5f});
        SetLikelihoodFinding(b, {0.2f, 1.0f, 0.5f});
        MakeJunctionTree(graph->net);
    }
    void TearDown() override {
        graph.reset();
        JointProbTest::TearDown();
    }
    double Joint(std::vector<bnode*> nodes, std::vector<int> states) {
        return GetJointProbCore_bn(ViewOf(nodes), states.data());
    }
    double Chain(std::vector<bnode*> nodes, std::vector<int> states) {
        return GetJointProbByFindings_bn(ViewOf(nodes), states.data());
    }
    double Truth(const std::vector<bnode*>& nodes, const std::vector<int>& states) const {
        return BruteJointProb(graph->net, nodes, states);
    }

    std::unique_ptr<GraphNet> graph;
    bnode* a = nullptr;
    bnode* b = nullptr;
    bnode* c = nullptr;
};

// The second question on the same list is read from the cache: a factor put into it shows.
// A finding or a CPT changed in between is seen.
TEST_F(SmallJointTest, TheCacheAnswersTheSameListUntilTheNetChanges) {
    EXPECT_NEAR(Joint({b, a}, {1, 0}), Truth({b, a}, {1, 0}), TOL);
    ASSERT_TRUE(graph->net->jointprobs.IsAllocated());
    const float* table = graph->net->jointprobs.table;
    graph->net->jointprobs.factor *= 2;
    EXPECT_NEAR(Joint({b, a}, {2, 1}), 2 * Truth({b, a}, {2, 1}), TOL);
    EXPECT_EQ(graph->net->jointprobs.table, table);
    EXPECT_EQ(graph->net->JuncStep, PROPAGATED_JS);
    // Another order is another list.
    EXPECT_NEAR(Joint({a, b}, {1, 2}), Truth({a, b}, {1, 2}), TOL);

    EnterFinding_bn(c, 1);
    EXPECT_FALSE(graph->net->jointprobs.IsAllocated());
    EXPECT_NEAR(Joint({a, b}, {1, 2}), Truth({a, b}, {1, 2}), TOL);

    const float row[] = {0.9f, 0.05f, 0.05f};
    const intstate parent[] = {1};
    ASSERT_EQ(SetNodeCPTRow_bn(b, parent, row, true, true), nullptr);
    EXPECT_NEAR(Joint({a, b}, {1, 0}), Truth({a, b}, {1, 0}), TOL);
    EXPECT_NEAR(Chain({a, b}, {1, 0}), Truth({a, b}, {1, 0}), TOL);
}

// States against a state finding give 0 on both roads, a repeated node only on the chain
// rule (the cache holds a node once); impossible findings give the marker.
TEST_F(SmallJointTest, ContradictionsRepeatsAndImpossibleFindings) {
    SetStateFinding(c, 0);
    graph->net->JuncStep = std::min(graph->net->JuncStep, int32_t{HAS_JUNC_TREE_JS});
    EXPECT_EQ(Joint({c, b}, {1, 0}), 0);
    EXPECT_EQ(Chain({c, b}, {1, 0}), 0);
    EXPECT_NEAR(Joint({b, c}, {0, 0}), Truth({b}, {0}), TOL);
    EXPECT_NEAR(Joint({a, b, a}, {1, 2, 1}), Truth({a, b}, {1, 2}), TOL);
    EXPECT_EQ(Joint({a, b, a}, {1, 2, 0}), 0);
    EXPECT_EQ(Joint({}, {}), 1.0);

    const std::vector<FindingCopy> findings = FindingsOf(graph->net);
    GiveCPT(c, {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f});
    SetStateFinding(c, 1);
    FreeCliqueTables_bn(graph->net);
    EXPECT_EQ(Joint({a}, {0}), double{IMPOSS_FLT});
    EXPECT_EQ(Chain({a, c}, {0, 1}), double{IMPOSS_FLT});
    EXPECT_NE(FindingsOf(graph->net), findings);  // c's finding is the new one, kept
    EXPECT_EQ(FindingsOf(graph->net)[2].state, 1);
}

// The chain rule puts back the findings, the automatic-update flag and the MPE mode.
TEST_F(SmallJointTest, TheChainRuleLeavesFindingsFlagAndModeAsTheyWere) {
    graph->net->mpemode = true;
    for (bool autoupdate : {false, true}) {
        graph->net->autoupdate = autoupdate;
        const std::vector<FindingCopy> findings = FindingsOf(graph->net);
        EXPECT_NEAR(Chain({c, a}, {1, 1}), Truth({c, a}, {1, 1}), TOL);
        EXPECT_EQ(FindingsOf(graph->net), findings);
        EXPECT_EQ(graph->net->autoupdate, autoupdate);
        EXPECT_TRUE(graph->net->mpemode);
    }
}

TEST_F(SmallJointTest, AnUncompiledNetIsReported) {
    UncompileNet_bn(graph->net);
    EXPECT_EQ(Joint({a}, {0}), UNDEF_DBL);
    EXPECT_EQ(lasterror_sy(env)->number, -2337);
}

}  // namespace
