// Decision optimisation against the brute-force maximum over all policies on random
// decision nets, the net left as it was but for the policies, the refusals before
// absorbing, the no-forgetting links, and the failures that print no expected utility.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/edit/Undo.h"
#include "Bn/inference/OptimizeDecisions.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Messages.h"
#include "support/BruteForce.h"
#include "support/GraphNetFixture.h"
#include "support/JuncTreeNets.h"
#include "support/NetText.h"
#include "support/UndoSteps.h"

namespace {

// Gives the node's place in the net, which is also its place in a vector of states, or -1 if it is
// absent. Callers index with the result at once, so the node must belong to the net.
int IndexOf(const bnet* net, const bnode* node) {
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (net->nodes.items[i] == node) return i;
    return -1;
}

// The configuration index of the node's parents (last parent fastest).
int ParentConfig(const bnet* net, const bnode* node, const std::vector<int>& states) {
    // Parents in states 2 of 3 and 1 of 2 give 0 x 3 + 2 = 2, then 2 x 2 + 1 = 5. Without parents
    // the index is 0.
    int index = 0;
    for (int32_t j = 0; j < node->preds.count; ++j)
        index = index * node->preds.items[j]->var.numstates + states[static_cast<size_t>(IndexOf(net, node->preds.items[j]))];
    return index;
}

using Policy = std::vector<int>;  // one state per parent configuration

// The highest expected utility, the policies that first reached it, and the next value. A second
// combination that equals the best goes into runnerup, so a tie shows as a difference of zero.
struct BestPolicies {
    double best = -1e300, runnerup = -1e300;
    std::vector<Policy> policies;
};

// The expected utility of every combination of policies of the decisions; the best.
BestPolicies BrutePolicies(const bnet* net, const std::vector<bnode*>& decisions) {
    std::vector<int> configs;
    for (bnode* d : decisions) configs.push_back(d->rel.NumParentConfigs());
    std::vector<Policy> current;
    // The search starts with every entry at state 0.
    for (size_t k = 0; k < decisions.size(); ++k) current.emplace_back(static_cast<size_t>(configs[k]), 0);
    BestPolicies answer;
    // The number of rounds is the product of states to the power of parent configurations. A
    // two-state decision with 2 configurations and another with 8 take 4 x 256 = 1024 rounds, so
    // this suits only tiny nets.
    for (;;) {
        double eu = 0;
        ForEachWeightedConfig(net, [&](const std::vector<int>& states, double w) {
            // A configuration counts only if each decision is in the state its policy prescribes
            // for the parents' states. The return leaves just the lambda, which skips this one
            // configuration.
            for (size_t k = 0; k < decisions.size(); ++k)
                if (states[static_cast<size_t>(IndexOf(net, decisions[k]))] !=
                    current[k][static_cast<size_t>(ParentConfig(net, decisions[k], states))])
                    return;
            eu += w * UtilityOf(net, states);
        });
        if (eu > answer.best) {
            // The old best has to move down before it is overwritten.
            answer.runnerup = answer.best;
            answer.best = eu;
            answer.policies = current;
        } else if (eu > answer.runnerup) {
            answer.runnerup = eu;
        }
        // Next combination, like an odometer over every decision's every entry.
        size_t k = 0;
        // An entry that passes its last state returns to 0 and carries into the next entry, then
        // into the next decision. With two states, {1, 0} becomes {0, 1}, and {1, 1} becomes {0,
        // 0} with a carry. When the carry runs past the last decision, all combinations have been
        // tried.
        for (; k < decisions.size(); ++k) {
            size_t e = 0;
            for (; e < current[k].size(); ++e) {
                if (++current[k][e] < decisions[k]->var.numstates) break;
                current[k][e] = 0;
            }
            if (e < current[k].size()) break;
        }
        if (k == decisions.size()) return answer;
    }
}

class OptimizeTest : public GraphNetFixture {
  protected:
    // Optimises over a copy of the net's node list, which has its own array and is freed here. The
    // error goes to result, null meaning success, and only the text printed by this call is
    // returned.
    std::string OptimizeAndPrint(rept** result) {
        bndlist nodes;
        nodes.copy(net->nodes);
        ShowMessages(false);
        // Messages gather in one string, so the earlier length marks where this call's output
        // begins.
        const size_t before = display.messages.size();
        *result = OptimizeDecisions_bn(nodes);
        nodes.freearray();
        return display.messages.substr(before);
    }
    // The net's text with every decision's policy left out, and the times of change, which
    // undo does not take back.
    std::string TextWithoutPolicies() {
        // The tables are taken out of the nodes while the text is made and the same pointers are
        // put back afterwards. They are matched by position, so the node order must not change in
        // between.
        std::vector<intstate*> held;
        for (int32_t i = 0; i < net->nodes.count; ++i) held.push_back(std::exchange(net->nodes.items[i]->rel.functable, nullptr));
        const std::string text = NetText(net, env);
        for (int32_t i = 0; i < net->nodes.count; ++i) net->nodes.items[i]->rel.functable = held[static_cast<size_t>(i)];
        return std::regex_replace(text, std::regex("\\s*whenchanged = [0-9]+;"), "");
    }

    // A fixed seed, and a fresh fixture for each test, give the same nets on every run.
    std::mt19937 random{5};
};

// X1 -> D1 -> X2 (-> D2) -> X3, U over a random part of them.
std::vector<bnode*> BuildDecisionNet(GraphNet& g, std::mt19937& random, bool twodecisions) {
    bnode* x1 = g.Node("X1");
    bnode* d1 = g.Node("D1", DECISION_NODE);
    bnode* x2 = g.Node("X2");
    g.Link(x1, d1);
    g.Link(x1, x2);
    g.Link(d1, x2);
    std::vector<bnode*> decisions{d1};
    bnode* last = d1;
    if (twodecisions) {
        bnode* d2 = g.Node("D2", DECISION_NODE);
        // D2 sees everything before it, D1 and D1's parent X1 included, so no no-forgetting link
        // is missing.
        for (bnode* parent : {x1, d1, x2}) g.Link(parent, d2);
        decisions.push_back(d2);
        last = d2;
    }
    bnode* x3 = g.Node("X3");
    g.Link(x2, x3);
    if (random() % 2) g.Link(last, x3);
    bnode* u = g.Node("U", UTILITY_NODE, 0);
    // The last decision is always linked to U, so its choice matters directly; each of the others
    // is linked about two times in three. With one decision, last is D1 and already in the list,
    // so it is not added twice.
    std::vector<bnode*> candidates{x1, x2, x3, d1};
    if (last != d1) candidates.push_back(last);
    for (bnode* parent : candidates)
        if (parent == last || random() % 3) g.Link(parent, u);
    for (bnode* node : {x1, x2, x3}) GiveRandomCPT(node, random);
    std::uniform_real_distribution<float> value(-10, 10);
    // The table needs one value per parent configuration, so it can be sized only after U has all
    // its links.
    std::vector<float> utilities(static_cast<size_t>(u->rel.NumParentConfigs()));
    for (float& v : utilities) v = value(random);
    GiveUtilities(u, utilities);
    return decisions;
}

TEST_F(OptimizeTest, ExpectedUtilityAndPoliciesAreTheBruteForceBest) {
    int unique = 0;
    for (int seed = 0; seed < 24; ++seed) {
        graph = std::make_unique<GraphNet>(env);
        // The fixture's raw pointer has to follow the new graph, as the old net is gone.
        net = graph->net;
        std::mt19937 rnd(seed);
        // Odd seeds give two decisions and even seeds one.
        const std::vector<bnode*> decisions = BuildDecisionNet(*graph, rnd, seed % 2 == 1);
        const BestPolicies brute = BrutePolicies(net, decisions);
        ASSERT_EQ(CheckNoForgetLinks_bn(net), nullptr);  // puts the net's nodes parents-first
        // Taken after the reordering above, which would otherwise show up as a change made by the
        // optimisation.
        const std::string before = TextWithoutPolicies();
        const undorec* undos = net->undos;
        const tik stamp = net->curstamp;

        rept* result = nullptr;
        const std::string printed = OptimizeAndPrint(&result);
        ASSERT_EQ(result, nullptr) << "seed " << seed << ": " << result->number << " " << result->text;
        const size_t at = printed.find("Expected utility = ");
        ASSERT_NE(at, std::string::npos) << printed;
        // The 19 skips the label "Expected utility = ". The tolerance grows with the size of the
        // value, as the printed number is rounded.
        EXPECT_NEAR(std::stod(printed.substr(at + 19)), brute.best, 1e-3 * (1 + std::fabs(brute.best))) << "seed " << seed;

        EXPECT_EQ(TextWithoutPolicies(), before) << "seed " << seed;
        // The same top record as before, and no redo records, show that the temporary changes left
        // no trace in the undo history.
        EXPECT_EQ(net->undos, undos);
        EXPECT_EQ(net->redos, nullptr);
        // The text is equal apart from the policies, but the stamp has to move because the
        // policies are new.
        EXPECT_NE(net->curstamp, stamp);
        // When two combinations are almost equally good, rounding may favour either, so the
        // policies are compared only when the best is clear.
        if (brute.best - brute.runnerup < 1e-4) continue;
        ++unique;
        for (size_t k = 0; k < decisions.size(); ++k) {
            const bnode* d = decisions[k];
            // The table must exist before it is read as a range of one state per parent
            // configuration.
            ASSERT_TRUE(realblock_ut(d->rel.functable)) << d->var.name;
            EXPECT_EQ(Policy(d->rel.functable, d->rel.functable + d->rel.NumParentConfigs()), brute.policies[k])
                << "seed " << seed << " " << d->var.name;
        }
    }
    // Guards against a run in which near-ties skip almost all the policy comparisons.
    EXPECT_GT(unique, 8);
}

// Each case builds a net with one defect and expects its error number and exact text, no expected
// utility, and an unchanged net.
TEST_F(OptimizeTest, RefusesNetsItCannotOptimise) {
    struct Case {
        const char* name;
        void (*build)(GraphNet& g);
        int32_t number;
        const char* text;
    };
    const Case cases[] = {
        {"two utility nodes",
         [](GraphNet& g) {
             g.Node("U1", UTILITY_NODE, 0);
             g.Node("U2", UTILITY_NODE, 0);
         },
         -2113, "there is more than one utility node (e.g. 'U1' and 'U2')"},
        {"no utility node", [](GraphNet& g) { g.Node("D", DECISION_NODE); }, -2262, "there is no utility node"},
        {"no decision node",
         [](GraphNet& g) {
             bnode* u = g.Node("U", UTILITY_NODE, 0);
             // U has no parents and thus a single configuration, so the net lacks nothing but a
             // decision.
             GiveUtilities(u, {1.0f});
         },
         -2105, "there are no decision nodes"},
        {"one missing link",
         [](GraphNet& g) {
             bnode* d1 = g.Node("D1", DECISION_NODE);
             bnode* x = g.Node("X");
             bnode* d2 = g.Node("D2", DECISION_NODE);
             bnode* u = g.Node("U", UTILITY_NODE, 0);
             // D1 reaches D2 only through X. Its choice is not a parent of D2, and that is the one
             // missing link.
             g.Link(d1, x);
             g.Link(x, d2);
             g.Link(d2, u);
             std::mt19937 r(1);
             GiveRandomCPT(x, r);
             GiveUtilities(u, {1.0f, 2.0f});
         },
         -2263, "has a missing no-forgetting link ('D1' -> 'D2')"},
        {"several missing links",
         [](GraphNet& g) {
             bnode* p = g.Node("P");
             bnode* d1 = g.Node("D1", DECISION_NODE);
             bnode* x = g.Node("X");
             bnode* d2 = g.Node("D2", DECISION_NODE);
             bnode* u = g.Node("U", UTILITY_NODE, 0);
             // P is known at D1 and so has to be known at D2 too. With D1 itself that makes two
             // missing links, of which the message names the first.
             g.Link(p, d1);
             g.Link(d1, x);
             g.Link(x, d2);
             g.Link(d2, u);
             std::mt19937 r(1);
             GiveRandomCPT(p, r);
             GiveRandomCPT(x, r);
             GiveUtilities(u, {1.0f, 2.0f});
         },
         -2264, "has 2 missing no-forgetting links (e.g., 'P' -> 'D2')"},
    };
    for (const Case& c : cases) {
        graph = std::make_unique<GraphNet>(env);
        net = graph->net;
        c.build(*graph);
        const std::string before = NetText(net, env);
        rept* result = nullptr;
        const std::string printed = OptimizeAndPrint(&result);
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(result->number, c.number) << c.name;
        EXPECT_STREQ(result->text, c.text) << c.name;
        EXPECT_EQ(printed.find("Expected utility"), std::string::npos) << c.name;
        // The whole text is compared here, policies included, since a refused net should gain
        // none.
        EXPECT_EQ(NetText(net, env), before) << c.name;
    }
}

TEST_F(OptimizeTest, AddingTheNoForgettingLinksLetsItOptimise) {
    bnode* d1 = graph->Node("D1", DECISION_NODE);
    bnode* x = graph->Node("X");
    bnode* d2 = graph->Node("D2", DECISION_NODE);
    bnode* u = graph->Node("U", UTILITY_NODE, 0);
    graph->Link(d1, x);
    graph->Link(x, d2);
    graph->Link(d2, u);
    graph->Link(x, u);
    GiveRandomCPT(x, random);
    // U's parents are D2 and then X, with X running fastest: D2 = 0 gives 1 and 2 for the states
    // of X, D2 = 1 gives 5 and -1. The better choice is therefore D2 = 1 when X is 0 and D2 = 0
    // when X is 1.
    GiveUtilities(u, {1.0f, 2.0f, 5.0f, -1.0f});
    EXPECT_EQ(AddNoForgetLinks_bn(net), nullptr);
    ASSERT_EQ(d2->preds.count, 2);
    // The new parent goes after X, so the existing link keeps its place.
    EXPECT_EQ(d2->preds.items[1], d1);
    ASSERT_NE(net->undos, nullptr);
    // Adding the links is an edit that can be undone, so its record is on top.
    EXPECT_EQ(net->undos->code, 640);
    EXPECT_EQ(CheckNoForgetLinks_bn(net), nullptr);
    rept* result = nullptr;
    EXPECT_NE(OptimizeAndPrint(&result).find("Expected utility = "), std::string::npos);
    EXPECT_EQ(result, nullptr);
    // X's state is known at D2: the policy takes the better utility in each row.
    ASSERT_TRUE(realblock_ut(d2->rel.functable));
    // X and D1 have two states each, which makes four rows, though D1 has no influence on the
    // better choice.
    EXPECT_EQ(d2->rel.NumParentConfigs(), 4);
}

TEST_F(OptimizeTest, ACycleHasNoNoForgettingLinks) {
    auto [a, b] = graph->Nodes("A", "B");
    graph->Link(a, b);
    // The second link closes the cycle, so no order puts parents before children and the search
    // for missing links has to report an error.
    graph->Link(b, a);
    bndlist parents, decisions;
    rept* result = FindMissingNoForgetLinks_bn(net, &parents, &decisions);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->number, -2265);
    // The lists belong to the caller, so they are freed here even though the call failed.
    parents.freearray();
    decisions.freearray();
}

TEST_F(OptimizeTest, WithoutUndoLevelsItStopsWithAnInternalErrorAndChangesNothing) {
    BuildDecisionNet(*graph, random, false);
    const std::string before = NetText(net, env);
    // The number of undo levels is global, so it is saved here and restored before the checks,
    // where a failure could not leave it at 0.
    const int32_t levels = NumUndos_bn;
    NumUndos_bn = 0;
    ExpectInternalErrors();
    rept* result = nullptr;
    const std::string printed = OptimizeAndPrint(&result);
    NumUndos_bn = levels;
    // This result is one shared record, so it is compared by address.
    EXPECT_EQ(result, intfailure_sy);
    EXPECT_EQ(printed.find("Expected utility"), std::string::npos);
    abortstate_ut = 0;  // the internal error's question stopped the command
    EXPECT_EQ(NetText(net, env), before);
}

TEST_F(OptimizeTest, AHaltDuringMaximisationIsAnErrorWithoutAnExpectedUtility) {
    BuildDecisionNet(*graph, random, false);
    // The halt is already pending when the call starts, and is cleared straight afterwards so that
    // it does not reach later tests.
    abortstate_ut = USER_ABORT;
    rept* result = nullptr;
    const std::string printed = OptimizeAndPrint(&result);
    abortstate_ut = 0;
    ASSERT_NE(result, nullptr);
    // A halt must come back as an error at least, so that it cannot pass for a finished
    // optimisation.
    EXPECT_GE(result->severity, ERROR_SEV);
    EXPECT_EQ(printed.find("Expected utility"), std::string::npos);
}

}  // namespace
