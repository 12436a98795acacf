#include "Bn/inference/DecisionMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/Propagate.h"
#include "Bn/edit/Undo.h"
#include "support/BruteForce.h"
#include "support/StartedEnvFixture.h"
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

    // D1 -> X -> D2 (D2 sees X) with one utility U over X and D2, and over D1 first when
    // `d1paysoff`.
    struct DecisionChain {
        bnode *d1, *x, *d2, *u;
    };
    static DecisionChain MakeChain(GraphNet& graph, int xstates, int d2states, bool d1paysoff = false) {
        DecisionChain chain{graph.Node("D1", DECISION_NODE, 2), graph.Node("X", NATURE_NODE, xstates),
                            graph.Node("D2", DECISION_NODE, d2states), graph.Node("U", UTILITY_NODE, 0)};
        graph.Link(chain.d1, chain.x);
        graph.Link(chain.x, chain.d2);
        if (d1paysoff) graph.Link(chain.d1, chain.u);
        graph.Link(chain.x, chain.u);
        graph.Link(chain.d2, chain.u);
        return chain;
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

// With U depending on D1 too, D1 shares D2's home clique: D2's expected utilities wait for
// the first decision and are defined once it is made. Compiling made D2's parents the
// members after it (X and D1), so its policy is written; once that change is undone the
// policy's layout no longer fits and the table is left alone.
TEST_F(DecisionNetTest, ALaterDecisionWaitsForTheEarlierOne) {
    std::mt19937 random(3);
    GraphNet graph(env);
    auto [d1, x, d2, u] = MakeChain(graph, 2, 2, true);
    GiveRandomCPT(x, random);
    const std::vector<float> utilities = RandomUtilities(random, 8);  // over D1, X, D2
    GiveUtilities(u, utilities);
    MakeJunctionTree(graph.net, {d2, x, d1});
    ASSERT_EQ(d2->preds.count, 2);
    ASSERT_EQ(Update(graph.net), nullptr);
    ASSERT_TRUE(d2->exputils);
    EXPECT_EQ(d2->exputils[0], UNDEF_FLT);
    EXPECT_EQ(d2->exputils[1], UNDEF_FLT);

    SetStateFinding(d1, 1);
    graph.net->JuncStep = TABLES_ALLOC_JS;
    ASSERT_EQ(Update(graph.net), nullptr);
    const std::vector<double> truth = BruteExpectedUtils(graph.net, d2);
    for (int s = 0; s < 2; ++s) EXPECT_NEAR(d2->exputils[s], truth[static_cast<size_t>(s)], TOL);
    ASSERT_TRUE(d2->rel.functable);
    for (int xs = 0; xs < 2; ++xs) {
        int index = 0;
        for (int i = 0; i < d2->preds.count; ++i) index = index * 2 + (d2->preds.items[i] == x ? xs : 1);
        const float stay = utilities[static_cast<size_t>(4 + xs * 2)], swap = utilities[static_cast<size_t>(5 + xs * 2)];
        EXPECT_EQ(d2->rel.functable[index], stay >= swap ? 0 : 1) << xs;
    }

    ASSERT_TRUE(UndoLast_bn(graph.net, 0, false));
    ASSERT_EQ(d2->preds.count, 1);
    if (graph.net->JuncStep < HAS_JUNC_TREE_JS) GTEST_SKIP() << "undoing uncompiled the net";
    if (!d2->rel.functable) d2->rel.functable = static_cast<intstate*>(newmem_ut(2 * sizeof(intstate)));
    d2->rel.functable[0] = 1;
    d2->rel.functable[1] = 0;
    graph.net->JuncStep = TABLES_ALLOC_JS;
    ASSERT_EQ(Update(graph.net), nullptr);
    for (int s = 0; s < 2; ++s) EXPECT_NEAR(d2->exputils[s], truth[static_cast<size_t>(s)], TOL);
    EXPECT_EQ(d2->rel.functable[0], 1);
    EXPECT_EQ(d2->rel.functable[1], 0);
}

// A deterministic X leaves sepset configurations of probability 0; their utility message
// is 0, never NaN, and the expected utilities stay finite.
TEST_F(DecisionNetTest, ImpossibleSepsetConfigurationsCarryZeroUtility) {
    GraphNet graph(env);
    auto [d1, x, d2, u] = MakeChain(graph, 3, 2);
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

size_t failingsize = 0;
bool failsize(size_t size) {
    return size == failingsize;
}

// Without room for the marginalisation's work tables the send fails, and the update
// returns that error instead of beliefs built on a missing marginal.
TEST_F(DecisionNetTest, AMessageWithoutWorkTablesFailsTheUpdate) {
    std::mt19937 random(5);
    GraphNet graph(env);
    auto [d1, x, d2, u] = MakeChain(graph, 3, 2);
    GiveRandomCPT(x, random);
    GiveUtilities(u, RandomUtilities(random, 6));
    MakeJunctionTree(graph.net, {d2, x, d1});
    ASSERT_EQ(Update(graph.net), nullptr);

    for (Potential& pot : graph.net->workpots) pot.FreePot();
    failingsize = 6 * sizeof(float);  // a work table over a clique of two and three states
    memsystemfails_ut = failsize;
    graph.net->JuncStep = TABLES_ALLOC_JS;
    rept* report = Update(graph.net);
    memsystemfails_ut = nullptr;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2367);
    EXPECT_LT(graph.net->JuncStep, PROPAGATED_JS);
}

TEST_F(DecisionNetTest, AnUndecidedEarlierDecisionRefusesExpectedUtilities) {
    std::mt19937 random(9);
    GraphNet graph(env);
    auto [d1, x, d2, u] = MakeChain(graph, 2, 3);
    GiveRandomCPT(x, random);
    GiveUtilities(u, RandomUtilities(random, 6));
    MakeJunctionTree(graph.net, {d2, x, d1});
    const float* utilities = ComputeNodeExpectedUtils_bn(d2);
    ASSERT_TRUE(utilities);
    EXPECT_EQ(std::vector<float>(utilities, utilities + 3), std::vector<float>(3, 0.0f));
    EXPECT_EQ(lasterror_sy(env)->number, -2366);

    SetStateFinding(d1, 0);
    utilities = ComputeNodeExpectedUtils_bn(d2);
    const std::vector<double> truth = BruteExpectedUtils(graph.net, d2);
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(utilities[s], truth[static_cast<size_t>(s)], TOL);
}

}  // namespace
