#include "Bn/DecisionMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Basic/SpecialVals.h"
#include "Bn/Clique.h"
#include "Bn/InferenceServices.h"
#include "Bn/Propagate.h"
#include "support/BruteForce.h"
#include "support/EnvFixture.h"
#include "support/GraphNets.h"
#include "support/JuncTreeNets.h"

namespace {

constexpr double TOL = 1e-4;

class DecisionNetTest : public StartedEnvFixture {
  protected:
    rept* Update(bnet* net) {
        for (int i = 0; i < net->nodes.count; ++i) net->nodes.items[i]->beliefvalid = false;
        return AdvanceJuncStep_bn(net, false, false, true);
    }

    static std::vector<float> RandomUtilities(std::mt19937& random, size_t count) {
        std::uniform_real_distribution<float> value(-10, 10);
        std::vector<float> reals(count);
        for (float& r : reals) r = value(random);
        return reals;
    }
};

// D chooses, X happens independently, U(D, X): EU(d) = sum over x of P(x) U(d, x).
TEST_F(DecisionNetTest, OneDecisionGivesExpectedUtilitiesAndTheBestPolicy) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        bnode* d = graph.Node("D", DECISION_NODE, 3);
        bnode* x = graph.Node("X", NATURE_NODE, 2 + static_cast<int>(seed % 3));
        bnode* u = graph.Node("U", UTILITY_NODE, 0);
        graph.Link(d, u);
        graph.Link(x, u);
        GiveRandomCPT(x, random);
        GiveUtilities(u, RandomUtilities(random, static_cast<size_t>(3 * x->var.numstates)));
        MakeJunctionTree(graph.net, {x, d});
        ASSERT_EQ(Update(graph.net), nullptr) << seed;

        const std::vector<double> truth = BruteExpectedUtils(graph.net, d);
        ASSERT_TRUE(d->exputils);
        for (int s = 0; s < 3; ++s) EXPECT_NEAR(d->exputils[s], truth[static_cast<size_t>(s)], TOL) << seed;
        const int best = static_cast<int>(std::max_element(truth.begin(), truth.end()) - truth.begin());
        ASSERT_TRUE(d->rel.functable);
        EXPECT_EQ(d->rel.functable[0], best) << seed;
    }
}

// D1 -> X -> D2 (D2 sees X), U1(D1), U2(X, D2): the best first choice is worth what an
// exhaustive search over D1 and every policy of D2 finds.
TEST_F(DecisionNetTest, TwoDecisionsReachTheMaximumOfAnExhaustivePolicySearch) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        bnode* d1 = graph.Node("D1", DECISION_NODE, 2);
        bnode* x = graph.Node("X", NATURE_NODE, 3);
        bnode* d2 = graph.Node("D2", DECISION_NODE, 2);
        bnode* u1 = graph.Node("U1", UTILITY_NODE, 0);
        bnode* u2 = graph.Node("U2", UTILITY_NODE, 0);
        graph.Link(d1, x);
        graph.Link(x, d2);
        graph.Link(d1, u1);
        graph.Link(x, u2);
        graph.Link(d2, u2);
        GiveRandomCPT(x, random);
        const std::vector<float> cost = RandomUtilities(random, 2);
        const std::vector<float> payoff = RandomUtilities(random, 6);
        GiveUtilities(u1, cost);
        GiveUtilities(u2, payoff);
        MakeJunctionTree(graph.net, {d2, x, d1});
        ASSERT_EQ(Update(graph.net), nullptr) << seed;

        double best = -1e30;
        for (int c1 = 0; c1 < 2; ++c1)
            for (int policy = 0; policy < 8; ++policy) {  // D2's state for each state of X
                double value = cost[static_cast<size_t>(c1)];
                for (int s = 0; s < 3; ++s)
                    value += x->rel.probs.table[c1 * 3 + s] * payoff[static_cast<size_t>(s * 2 + ((policy >> s) & 1))];
                best = std::max(best, value);
            }
        ASSERT_TRUE(d1->exputils);
        EXPECT_NEAR(std::max(d1->exputils[0], d1->exputils[1]), best, TOL) << seed;
    }
}

// With U2 depending on D1 too, D1 shares D2's home clique: D2's expected utilities wait for
// the first decision and are defined once it is made.
TEST_F(DecisionNetTest, ALaterDecisionWaitsForTheEarlierOne) {
    std::mt19937 random(3);
    GraphNet graph(env);
    bnode* d1 = graph.Node("D1", DECISION_NODE, 2);
    bnode* x = graph.Node("X", NATURE_NODE, 2);
    bnode* d2 = graph.Node("D2", DECISION_NODE, 2);
    bnode* u = graph.Node("U", UTILITY_NODE, 0);
    graph.Link(d1, x);
    graph.Link(x, d2);
    graph.Link(d1, u);
    graph.Link(x, u);
    graph.Link(d2, u);
    GiveRandomCPT(x, random);
    GiveUtilities(u, RandomUtilities(random, 8));
    MakeJunctionTree(graph.net, {d2, x, d1});
    ASSERT_EQ(Update(graph.net), nullptr);
    ASSERT_TRUE(d2->exputils);
    EXPECT_EQ(d2->exputils[0], UNDEF_FLT);
    EXPECT_EQ(d2->exputils[1], UNDEF_FLT);

    SetStateFinding(d1, 1);
    graph.net->JuncStep = TABLES_ALLOC_JS;
    ASSERT_EQ(Update(graph.net), nullptr);
    const std::vector<double> truth = BruteExpectedUtils(graph.net, d2);
    for (int s = 0; s < 2; ++s) EXPECT_NEAR(d2->exputils[s], truth[static_cast<size_t>(s)], TOL);
    // D2's parents (X) are not the members after it (X, D1): its policy is left alone.
    ASSERT_TRUE(d2->rel.functable);
    EXPECT_EQ(d2->rel.functable[0], UNDEF_STATE);
    EXPECT_EQ(d2->rel.functable[1], UNDEF_STATE);
}

// A deterministic X leaves sepset configurations of probability 0; their utility message
// is 0, never NaN, and the expected utilities stay finite.
TEST_F(DecisionNetTest, ImpossibleSepsetConfigurationsCarryZeroUtility) {
    GraphNet graph(env);
    bnode* d1 = graph.Node("D1", DECISION_NODE, 2);
    bnode* x = graph.Node("X", NATURE_NODE, 3);
    bnode* d2 = graph.Node("D2", DECISION_NODE, 2);
    bnode* u = graph.Node("U", UTILITY_NODE, 0);
    graph.Link(d1, x);
    graph.Link(x, d2);
    graph.Link(x, u);
    graph.Link(d2, u);
    GiveCPT(x, {1, 0, 0, 0, 1, 0});  // X = 2 never happens
    GiveUtilities(u, {1, 2, 3, 4, 5, 6});
    MakeJunctionTree(graph.net, {d2, x, d1});
    ASSERT_EQ(Update(graph.net), nullptr);
    cliquelist* cliques = NetCliques_bn(graph.net);
    for (int c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        for (int i = 0; i < cliq->neighs.count; ++i) {
            const Potential& message = cliq->SepsetWith(i)->utils;
            for (int k = 0; message.IsAllocated() && k < message.size; ++k)
                EXPECT_FALSE(std::isnan(message.table[k]));
        }
    }
    for (int s = 0; s < 2; ++s) EXPECT_FALSE(std::isnan(d1->exputils[s]));
    EXPECT_NEAR(std::max(d1->exputils[0], d1->exputils[1]), 4.0, TOL);  // D1 = 1 makes X = 1, then D2 = 1
}

}  // namespace
