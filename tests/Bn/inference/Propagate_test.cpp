#include "Bn/inference/Propagate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/CliqueTables.h"
#include "Bn/inference/RunKernels.h"
#include "Bn/inference/TableThreads.h"
#include "support/BruteForce.h"
#include "support/StartedEnvFixture.h"
#include "support/GraphNets.h"
#include "support/JuncTreeNets.h"
#include "support/TableWalks.h"

namespace {

constexpr double TOL = 1e-5;

class PropagateTest : public StartedEnvFixture {
  protected:
    rept* Update(bnet* net, bool print = false) { return AdvanceJuncStep_bn(net, false, print, true); }

    // Every nature node's beliefs and the probability of the findings agree with the joint.
    static void ExpectMatchesJoint(bnet* net, const std::string& where) {
        const JointAnswer truth = EnumerateJoint(net);
        EXPECT_NEAR(net->findingsprob, truth.probfindings, TOL * std::max(1.0, truth.probfindings)) << where;
        for (int i = 0; i < net->nodes.count; ++i) {
            const bnode* node = net->nodes.items[i];
            if (node->kind != NATURE_NODE) continue;
            ASSERT_TRUE(node->belief) << where;
            EXPECT_TRUE(node->beliefvalid) << where;
            for (int s = 0; s < node->var.numstates; ++s)
                EXPECT_NEAR(node->belief[s], truth.beliefs[static_cast<size_t>(i)][static_cast<size_t>(s)], TOL)
                    << where << " node " << node->var.name << " state " << s;
        }
    }

    // A random net of `numnodes` nodes, changed by `alter` (when given), with random
    // findings and its junction tree; false when the findings are impossible.
    static bool BuildNetWithFindings(GraphNet& graph, std::mt19937& random, int numnodes,
                                     const std::function<void(bnet*)>& alter = nullptr) {
        BuildRandomNet(graph, random, numnodes);
        if (alter) alter(graph.net);
        EnterRandomFindings(graph.net, random);
        MakeJunctionTree(graph.net);
        return EnumerateJoint(graph.net).probfindings >= 1e-12;
    }
};

class WalkedPropagateTest : public PropagateTest, public ::testing::WithParamInterface<tablewalk> {
  protected:
    TableWalkScope scope{GetParam().threads, GetParam().largecells};
};

INSTANTIATE_TEST_SUITE_P(Walks, WalkedPropagateTest, ::testing::ValuesIn(TABLE_WALKS),
                         [](const ::testing::TestParamInfo<tablewalk>& info) { return TableWalkName(info.param); });

// ---- Against the joint distribution ----

TEST_P(WalkedPropagateTest, RandomNetsMatchTheJointWithFindingsAtOnce) {
    for (unsigned seed = 1; seed <= 25; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        BuildRandomNet(graph, random, 4 + static_cast<int>(seed % 9));
        MakeJunctionTree(graph.net);
        ASSERT_EQ(Update(graph.net), nullptr) << seed;
        EXPECT_EQ(graph.net->JuncStep, PROPAGATED_JS);
        ExpectMatchesJoint(graph.net, "prior, seed " + std::to_string(seed));

        EnterRandomFindings(graph.net, random);
        graph.net->JuncStep = TABLES_ALLOC_JS;
        rept* report = Update(graph.net);
        if (EnumerateJoint(graph.net).probfindings < 1e-12) continue;
        ASSERT_EQ(report, nullptr) << seed;
        ExpectMatchesJoint(graph.net, "findings, seed " + std::to_string(seed));
    }
}

TEST_P(WalkedPropagateTest, FindingsEnteredOneByOneEqualARefill) {
    for (unsigned seed = 30; seed <= 45; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        BuildRandomNet(graph, random, 6 + static_cast<int>(seed % 7));
        MakeJunctionTree(graph.net);
        ASSERT_EQ(Update(graph.net), nullptr);
        std::vector<bnode*> found = EnterRandomFindings(graph.net, random);
        if (EnumerateJoint(graph.net).probfindings < 1e-12) continue;
        // Back to no findings, then one by one as the net model enters a new finding.
        std::vector<Value> saved(found.size());
        for (size_t k = 0; k < found.size(); ++k) {
            std::swap(saved[k].state, found[k]->finding.state);
            std::swap(saved[k].likelihood, found[k]->finding.likelihood);
        }
        for (size_t k = 0; k < found.size(); ++k) {
            std::swap(saved[k].state, found[k]->finding.state);
            std::swap(saved[k].likelihood, found[k]->finding.likelihood);
            EnterRecordedFindingInClique(found[k]);
            graph.net->JuncStep = FINDINGS_ENTERED_JS;
            ASSERT_EQ(Update(graph.net), nullptr) << seed << " finding " << k;
        }
        ExpectMatchesJoint(graph.net, "incremental, seed " + std::to_string(seed));
        const double incremental = graph.net->findingsprob;
        graph.net->JuncStep = TABLES_ALLOC_JS;
        ASSERT_EQ(Update(graph.net), nullptr);
        EXPECT_NEAR(graph.net->findingsprob, incremental, TOL * incremental);
        ExpectMatchesJoint(graph.net, "refill, seed " + std::to_string(seed));
    }
}

// Every node's first state ruled out: every clique's table begins with zeros, which the
// messages find as they write them and leave unread after, until a finding entered later
// cuts tables down to new layouts. Beliefs match the joint after the first update, the
// added finding and a refill.
TEST_P(WalkedPropagateTest, TablesThatBeginWithZerosMatchTheJoint) {
    for (unsigned seed = 80; seed <= 92; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        BuildRandomNet(graph, random, 6 + static_cast<int>(seed % 7));
        for (int i = 0; i < graph.net->nodes.count; ++i) SetNegativeFinding(graph.net->nodes.items[i], 0);
        MakeJunctionTree(graph.net);
        if (EnumerateJoint(graph.net).probfindings < 1e-12) continue;
        ASSERT_EQ(Update(graph.net), nullptr) << seed;
        ExpectMatchesJoint(graph.net, "first update, seed " + std::to_string(seed));

        bnode* later = graph.net->nodes.items[seed % static_cast<unsigned>(graph.net->nodes.count)];
        SetStateFinding(later, later->var.numstates - 1);
        if (EnumerateJoint(graph.net).probfindings < 1e-12) continue;
        EnterRecordedFindingInClique(later);
        graph.net->JuncStep = FINDINGS_ENTERED_JS;
        ASSERT_EQ(Update(graph.net), nullptr) << seed;
        ExpectMatchesJoint(graph.net, "added finding, seed " + std::to_string(seed));

        graph.net->JuncStep = TABLES_ALLOC_JS;
        ASSERT_EQ(Update(graph.net), nullptr) << seed;
        ExpectMatchesJoint(graph.net, "refill, seed " + std::to_string(seed));
    }
}

TEST_F(PropagateTest, MostProbableConfigurationModeGivesMaxMarginals) {
    for (unsigned seed = 50; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        BuildRandomNet(graph, random, 5 + static_cast<int>(seed % 6));
        EnterRandomFindings(graph.net, random);
        graph.net->mpemode = true;
        MakeJunctionTree(graph.net);
        const JointAnswer truth = EnumerateJoint(graph.net);
        if (truth.probfindings < 1e-12) continue;
        ASSERT_EQ(Update(graph.net), nullptr);
        for (int i = 0; i < graph.net->nodes.count; ++i) {
            const bnode* node = graph.net->nodes.items[i];
            for (int s = 0; s < node->var.numstates; ++s)
                EXPECT_NEAR(node->belief[s], truth.maxbeliefs[static_cast<size_t>(i)][static_cast<size_t>(s)], TOL)
                    << seed << " " << node->var.name << " " << s;
        }
    }
}

// ---- The probability-of-findings line and its edge cases ----

class TwoNodeTest : public PropagateTest {
  protected:
    void SetUp() override {
        PropagateTest::SetUp();
        graph = new GraphNet(env);
        a = graph->Node("A");
        b = graph->Node("B");
        graph->Link(a, b);
        GiveCPT(a, {0.3f, 0.7f});
        GiveCPT(b, {0.9f, 0.1f, 0.2f, 0.8f});
        MakeJunctionTree(graph->net);
        ShowMessages(false);
    }
    void TearDown() override {
        delete graph;
        PropagateTest::TearDown();
    }
    GraphNet* graph = nullptr;
    bnode* a = nullptr;
    bnode* b = nullptr;
};

TEST_F(TwoNodeTest, NoFindingsPrintNothing) {
    ASSERT_EQ(Update(graph->net, true), nullptr);
    EXPECT_EQ(display.messages, "");
    EXPECT_NEAR(b->belief[0], 0.3 * 0.9 + 0.7 * 0.2, TOL);
}

TEST_F(TwoNodeTest, AFindingPrintsItsPriorTwiceThenTheConditionalOfTheNext) {
    SetStateFinding(b, 0);  // P(B = 0) = 0.41
    ASSERT_EQ(Update(graph->net, true), nullptr);
    EXPECT_EQ(display.messages, "Probability of new finding = 41 %, of all findings = 41 %.\n");
    EXPECT_NEAR(a->belief[0], 0.27 / 0.41, TOL);

    display.messages.clear();
    SetStateFinding(a, 1);  // P(A = 1 | B = 0) = 0.14 / 0.41
    EnterRecordedFindingInClique(a);
    graph->net->JuncStep = FINDINGS_ENTERED_JS;
    ASSERT_EQ(Update(graph->net, true), nullptr);
    char line[200];
    std::snprintf(line, sizeof line, "Probability of new finding = %g %%, of all findings = %g %%.\n",
                  graph->net->findingsprob / 0.41 * 100, graph->net->findingsprob * 100);
    EXPECT_EQ(display.messages, line);
    EXPECT_NEAR(graph->net->findingsprob, 0.14, TOL);
}

TEST_F(TwoNodeTest, AnEvenLikelihoodChangesNothingAndPrintsFiftyPercent) {
    SetLikelihoodFinding(a, {0.5f, 0.5f});
    ASSERT_EQ(Update(graph->net, true), nullptr);
    EXPECT_EQ(display.messages, "Probability of new finding = 50 %, of all findings = 50 %.\n");
    EXPECT_NEAR(a->belief[0], 0.3, TOL);
    EXPECT_NEAR(b->belief[0], 0.41, TOL);
}

TEST_F(TwoNodeTest, ImpossibleFindingsKeepLevelFourAndMarkNothingValid) {
    GiveCPT(b, {1.0f, 0.0f, 1.0f, 0.0f});
    SetStateFinding(b, 1);
    rept* report = Update(graph->net);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2078);
    EXPECT_EQ(graph->net->JuncStep, FINDINGS_ENTERED_JS);
    EXPECT_EQ(graph->net->findingsprob, 0);
    EXPECT_FALSE(a->beliefvalid);
    // Asking again without a retraction gives the same answer.
    report = Update(graph->net);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2078);
}

TEST_F(TwoNodeTest, AZeroRootRowWithoutFindingsIsInconsistentToo) {
    GiveCPT(a, {0.0f, 0.0f});
    rept* report = Update(graph->net);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2078);
    EXPECT_EQ(graph->net->JuncStep, FINDINGS_ENTERED_JS);
    EXPECT_FALSE(a->beliefvalid);
    EXPECT_FALSE(b->beliefvalid);
}

TEST_F(TwoNodeTest, AnUncompiledNetComplainsOrFailsQuietly) {
    bnet* net = graph->net;
    UncompileNet_bn(net);
    net->JuncStep = NOT_COMPILED_JS;
    rept* report = AdvanceJuncStep_bn(net, false, false, true);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2077);
    EXPECT_EQ(AdvanceJuncStep_bn(net, false, false, false), genfailure_sy);
    net->JuncStep = HAS_JUNC_TREE_JS;
}

TEST_F(TwoNodeTest, UpToDateBeliefsReturnAtOnce) {
    ASSERT_EQ(Update(graph->net), nullptr);
    b->belief[0] = 42;  // not recomputed while everything is current
    EXPECT_EQ(Update(graph->net), nullptr);
    EXPECT_EQ(b->belief[0], 42);
}

TEST_F(TwoNodeTest, AutomaticUpdatesActOnlyWhereThereIsSomethingToDo) {
    bnet* net = graph->net;
    EXPECT_EQ(AutoUpdateBeliefs_bn(nullptr, false), noaction_sy);
    net->autoupdate = false;
    EXPECT_EQ(AutoUpdateBeliefs_bn(net, false), noaction_sy);
    EXPECT_EQ(net->JuncStep, HAS_JUNC_TREE_JS);
    net->autoupdate = true;
    for (int level = HAS_JUNC_TREE_JS; level <= FINDINGS_ENTERED_JS; ++level) {
        net->JuncStep = level == HAS_JUNC_TREE_JS ? level : std::min(net->JuncStep, level);
        EXPECT_EQ(AutoUpdateBeliefs_bn(net, false), nullptr) << level;
        EXPECT_EQ(net->JuncStep, PROPAGATED_JS) << level;
    }
    EXPECT_EQ(AutoUpdateBeliefs_bn(net, false), noaction_sy);
    net->JuncStep = FINDINGS_ENTERED_JS;
    net->env->isappl = true;  // a linked environment's application updates for itself
    EXPECT_EQ(AutoUpdateBeliefs_bn(net, false), nullptr);
    EXPECT_EQ(net->JuncStep, FINDINGS_ENTERED_JS);
    net->env->isappl = false;
    UncompileNet_bn(net);
    EXPECT_EQ(AutoUpdateBeliefs_bn(net, false), noaction_sy);
}

TEST_F(TwoNodeTest, NodeBeliefsUpdateOnDemandAndWrongKindsGetZeros) {
    SetStateFinding(b, 1);
    const float* beliefs = ComputeNodeBeliefs_bn(a);
    ASSERT_TRUE(beliefs);
    EXPECT_NEAR(beliefs[0], 0.3 * 0.1 / (0.3 * 0.1 + 0.7 * 0.8), TOL);

    bnode* d = graph->Node("D", DECISION_NODE, 2);
    beliefs = ComputeNodeBeliefs_bn(d);
    EXPECT_EQ(lasterror_sy(env)->number, -2364);
    EXPECT_EQ(std::vector<float>(beliefs, beliefs + 2), std::vector<float>(2, 0.0f));
    const float* utilities = ComputeNodeExpectedUtils_bn(a);
    EXPECT_EQ(lasterror_sy(env)->number, -2365);
    EXPECT_EQ(std::vector<float>(utilities, utilities + 2), std::vector<float>(2, 0.0f));

    UncompileNet_bn(graph->net);
    a->beliefvalid = false;
    beliefs = ComputeNodeBeliefs_bn(a);
    EXPECT_EQ(lasterror_sy(env)->number, -2077);
    EXPECT_EQ(std::vector<float>(beliefs, beliefs + 2), std::vector<float>(2, 0.0f));
}

// A refill under the instantiated nodes of the refill before skips the look at the
// members; findings that come, change state, move to another node and go must each be seen.
TEST_F(PropagateTest, RefillsFollowStateFindingsThatComeChangeMoveAndGo) {
    for (unsigned seed = 80; seed <= 86; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        BuildRandomNet(graph, random, 8);
        MakeJunctionTree(graph.net);
        bnode* a = graph.net->nodes.items[2];
        bnode* b = graph.net->nodes.items[5];
        const std::vector<std::pair<int, int>> steps = {{-1, -1}, {0, -1}, {1, -1}, {1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {-1, -1}};
        for (size_t k = 0; k < steps.size(); ++k) {
            ClearFinding(a);
            ClearFinding(b);
            if (steps[k].first >= 0) SetStateFinding(a, steps[k].first);
            if (steps[k].second >= 0) SetStateFinding(b, steps[k].second);
            graph.net->JuncStep = TABLES_ALLOC_JS;
            if (EnumerateJoint(graph.net).probfindings < 1e-12) continue;
            ASSERT_EQ(Update(graph.net), nullptr) << seed << " step " << k;
            ExpectMatchesJoint(graph.net, "seed " + std::to_string(seed) + " step " + std::to_string(k));
        }
    }
}

// ---- Tables whose runs outnumber the kept layout ----

// A clique whose members alternate in and out of its sepset more often than the kept run
// layout holds: Y's parents interleave the nodes X's clique shares (A) with nodes it
// doesn't (B), and the order eliminates X, then Y, then the parents in that interleaving.
// Its messages take the general walk and still agree with the joint. The B nodes have a
// single state each, so the tables stay small while every one of them still starts a run.
TEST_F(PropagateTest, CliquesWithMoreRunsThanTheLayoutHoldsTakeTheGeneralWalk) {
    std::mt19937 random(11);
    GraphNet graph(env);
    bnode* x = graph.Node("X");
    bnode* y = graph.Node("Y");
    std::vector<bnode*> order = {x, y};
    for (int i = 0; i <= MAX_SEPSET_RUNS / 2; ++i) {
        bnode* a = graph.Node(("A" + std::to_string(i)).c_str());
        graph.Link(a, x);
        graph.Link(a, y);
        order.push_back(a);
        if (i == MAX_SEPSET_RUNS / 2) break;
        bnode* b = graph.Node(("B" + std::to_string(i)).c_str(), NATURE_NODE, 1);
        graph.Link(b, y);
        order.push_back(b);
    }
    for (int i = 0; i < graph.net->nodes.count; ++i) GiveRandomCPT(graph.net->nodes.items[i], random);
    MakeJunctionTree(graph.net, order);
    ASSERT_EQ(Update(graph.net), nullptr);
    ExpectMatchesJoint(graph.net, "prior");

    clique* big = y->homecliq;
    ASSERT_TRUE(big);
    ASSERT_EQ(big->neighs.count, 1);
    const clique* sepset = big->SepsetWith(0);
    ASSERT_TRUE(sepset->runs);
    const sepsetruns& runs = sepset->runs[0].owner == big ? sepset->runs[0] : sepset->runs[1];
    EXPECT_EQ(runs.owner, big);
    EXPECT_EQ(runs.numruns, -1);

    SetStateFinding(x, 1);
    SetLikelihoodFinding(order[4], {0.3f, 0.9f});
    SetNegativeFinding(order.back(), 0);
    graph.net->JuncStep = TABLES_ALLOC_JS;
    ASSERT_EQ(Update(graph.net), nullptr);
    ExpectMatchesJoint(graph.net, "findings");
}

// ---- Tables of 1s left unwritten ----

// f(table) for every clique's probability table, in clique order.
template <typename F> void EachCliqueTable(const cliquelist* cliques, F f) {
    for (int c = 0; c < cliques->count; ++c) f(cliques->items[c]->probs);
}

// Every clique table's true values, in clique order.
std::vector<double> TrueCells(const cliquelist* cliques) {
    std::vector<double> cells;
    EachCliqueTable(cliques, [&](const Potential& table) {
        for (int k = 0; k < table.size; ++k) cells.push_back(table.table[k] * table.factor);
    });
    return cells;
}

// A refill leaves the 1s of sepsets and of cliques without CPTs unwritten, and the first
// message through them is taken as is. Against the same update over written 1s, on nets
// whose zero CPT cells and negative findings put zeros into the first messages.
TEST_F(PropagateTest, UnwrittenOnesPropagateAsWrittenOnes) {
    int marked = 0;
    for (unsigned seed = 50; seed <= 70; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        const auto zerosomecells = [](bnet* net) {
            for (int i = 0; i < net->nodes.count; i += 2) {
                Potential& cpt = net->nodes.items[i]->rel.probs;
                for (int row = 0; row < cpt.size; row += 2 * net->nodes.items[i]->var.numstates)
                    cpt.table[row] = 0;  // a row may go all but one state
            }
        };
        if (!BuildNetWithFindings(graph, random, 7 + static_cast<int>(seed % 6), zerosomecells)) continue;
        ASSERT_EQ(Update(graph.net), nullptr) << seed;
        ExpectMatchesJoint(graph.net, "seed " + std::to_string(seed));
        const std::vector<double> unwritten = TrueCells(NetCliques_bn(graph.net));
        std::vector<std::vector<float>> beliefs;
        for (int i = 0; i < graph.net->nodes.count; ++i) {
            const bnode* node = graph.net->nodes.items[i];
            beliefs.emplace_back(node->belief, node->belief + node->var.numstates);
        }
        const double prob = graph.net->findingsprob;

        cliquelist* cliques = NetCliques_bn(graph.net);
        ASSERT_EQ(FillCliqueTables_bn(cliques, graph.net->nodes, false), nullptr);
        for (int c = 0; c < cliques->count; ++c) {
            marked += cliques->items[c]->ones;
            for (int i = 0; i < cliques->items[c]->neighs.count; ++i) marked += cliques->items[c]->SepsetWith(i)->ones;
        }
        WriteAllOnes_bn(cliques);
        EnterAllFindings_bn(graph.net->nodes);
        graph.net->findingsprob = 1;
        graph.net->JuncStep = FINDINGS_ENTERED_JS;
        InvalidateBeliefs_bn(graph.net->nodes);
        ASSERT_EQ(Update(graph.net), nullptr) << seed;

        EXPECT_NEAR(graph.net->findingsprob, prob, 1e-6 * prob) << seed;
        const std::vector<double> written = TrueCells(cliques);
        ASSERT_EQ(written.size(), unwritten.size()) << seed;
        for (size_t k = 0; k < written.size(); ++k)
            EXPECT_NEAR(unwritten[k], written[k], 1e-6 * std::fabs(written[k])) << seed << " cell " << k;
        for (int i = 0; i < graph.net->nodes.count; ++i) {
            const bnode* node = graph.net->nodes.items[i];
            for (int s = 0; s < node->var.numstates; ++s)
                EXPECT_NEAR(node->belief[s], beliefs[static_cast<size_t>(i)][static_cast<size_t>(s)], 1e-6)
                    << seed << " node " << i;
        }
    }
    EXPECT_GT(marked, 0);
}

// ---- Kept CPT products ----

// Every clique's raw cells and factor after an update, bit patterns compared.
std::vector<float> RawCells(const cliquelist* cliques) {
    std::vector<float> cells;
    EachCliqueTable(cliques, [&](const Potential& table) {
        cells.insert(cells.end(), table.table, table.table + table.size);
        cells.push_back(static_cast<float>(table.factor));
    });
    return cells;
}

// A refill copies a clique's kept CPT product only while every CPT it was made from and
// every member's observed state stand as they were: after each edit the refilled update
// leaves the very cells an update from freshly built tables (nothing kept) leaves.
TEST_F(PropagateTest, KeptCPTProductsServeOnlyWhileTheirCPTsAndStatesStand) {
    int edits = 0;
    for (unsigned seed = 90; seed <= 97; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        if (!BuildNetWithFindings(graph, random, 9)) continue;
        ASSERT_EQ(Update(graph.net), nullptr) << seed;
        bnode* edited = graph.net->nodes.items[6];
        bnode* observed = graph.net->nodes.items[3];
        Potential& cpt = edited->rel.probs;
        const std::vector<float> original(cpt.table, cpt.table + cpt.size);
        const std::vector<std::pair<const char*, std::function<void()>>> steps = {
            {"nothing changed", [] {}},
            {"one CPT redrawn in place", [&] { GiveRandomCPT(edited, random); }},
            {"the CPT put back as an undo would", [&] { GiveCPT(edited, original); }},
            {"an observed state moved", [&] { ClearFinding(observed); SetStateFinding(observed, 1); }},
            {"observed at another state", [&] { ClearFinding(observed); SetStateFinding(observed, 0); }},
            {"a CPT entry left undefined", [&] { cpt.table[0] = UNDEF_FLT; edited->rel.probsokay = -1; }},
            {"the CPT complete again", [&] { GiveCPT(edited, original); }},
        };
        for (const auto& [what, edit] : steps) {
            const std::string where = "seed " + std::to_string(seed) + ", " + what;
            edit();
            graph.net->JuncStep = TABLES_ALLOC_JS;
            InvalidateBeliefs_bn(graph.net->nodes);
            // The joint can't be enumerated over an undefined entry.
            const bool complete = cpt.table[0] != UNDEF_FLT;
            const bool possible = !complete || EnumerateJoint(graph.net).probfindings >= 1e-12;
            const bool refilled = Update(graph.net) == nullptr;
            ASSERT_TRUE(!complete || refilled == possible) << where;
            if (!refilled) continue;
            const std::vector<float> kept = RawCells(NetCliques_bn(graph.net));
            FreeCliquePots_bn(NetCliques_bn(graph.net));
            graph.net->JuncStep = HAS_JUNC_TREE_JS;
            ASSERT_EQ(Update(graph.net), nullptr) << where;
            const std::vector<float> fresh = RawCells(NetCliques_bn(graph.net));
            ASSERT_EQ(kept.size(), fresh.size()) << where;
            EXPECT_EQ(std::memcmp(kept.data(), fresh.data(), sizeof(float) * kept.size()), 0) << where;
            if (complete) ExpectMatchesJoint(graph.net, where);
            ++edits;
        }
    }
    EXPECT_GT(edits, 20);
}

// ---- Allocation ----

size_t numallocations = 0;
bool countallocation(size_t) {
    ++numallocations;
    return false;
}

TEST_P(WalkedPropagateTest, RefillingAndPropagatingAgainAllocatesNothing) {
    std::mt19937 random(7);
    GraphNet graph(env);
    ASSERT_TRUE(BuildNetWithFindings(graph, random, 12));
    ASSERT_EQ(Update(graph.net), nullptr);
    // The first refill keeps the CPT products (the first filling keeps none); from then on
    // updating allocates nothing.
    graph.net->JuncStep = TABLES_ALLOC_JS;
    ASSERT_EQ(Update(graph.net), nullptr);
    // Level 3 is only ever reached by filling the tables, which level 2 covers.
    for (int level : {TABLES_ALLOC_JS, FINDINGS_ENTERED_JS, PROPAGATED_JS}) {
        graph.net->JuncStep = level;
        InvalidateBeliefs_bn(graph.net->nodes);
        numallocations = 0;
        memsystemfails_ut = countallocation;
        rept* report = Update(graph.net);
        memsystemfails_ut = nullptr;
        ASSERT_EQ(report, nullptr);
        EXPECT_EQ(numallocations, 0u) << "from level " << level;
        ExpectMatchesJoint(graph.net, "level " + std::to_string(level));
    }
}

// ---- Threads ----

// A band of nodes of eleven states, each a child of the five before it: cliques of six
// nodes, 1771561 cells each, large enough to be cut into chunks for the table threads.
// Likelihoods on every node keep the tables whole; a state finding at the end shrinks one.
void BuildBandNet(GraphNet& graph, std::mt19937& random, int numnodes) {
    std::vector<bnode*> nodes;
    std::uniform_real_distribution<float> weight(0.05f, 1.0f);
    for (int i = 0; i < numnodes; ++i) {
        bnode* node = graph.Node(("B" + std::to_string(i)).c_str(), NATURE_NODE, 11);
        for (int j = std::max(0, i - 5); j < i; ++j) graph.Link(nodes[static_cast<size_t>(j)], node);
        nodes.push_back(node);
    }
    for (bnode* node : nodes) GiveRandomCPT(node, random);
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        std::vector<float> likelihood(11);
        for (float& l : likelihood) l = weight(random);
        SetLikelihoodFinding(nodes[i], likelihood);
    }
    SetStateFinding(nodes.back(), 3);
}

// The beliefs of every node and P(e), as bits.
std::vector<float> BeliefBits(const bnet* net) {
    std::vector<float> bits;
    const double prob = net->findingsprob;
    float halves[2];
    std::memcpy(halves, &prob, sizeof prob);
    bits.assign(halves, halves + 2);
    for (int i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        bits.insert(bits.end(), node->belief, node->belief + node->var.numstates);
    }
    return bits;
}

TEST_F(PropagateTest, ThreadCountsGiveTheSameBeliefsBitForBit) {
    std::vector<std::vector<float>> results;
    for (const int threads : {1, 8, 2}) {
        SetTableThreads_bn(threads);
        std::mt19937 random(11);
        GraphNet graph(env);
        BuildBandNet(graph, random, 8);
        MakeJunctionTree(graph.net);
        ASSERT_EQ(Update(graph.net), nullptr) << threads << " threads";
        // A refill and a propagation over tables already made, as every later update.
        graph.net->JuncStep = TABLES_ALLOC_JS;
        InvalidateBeliefs_bn(graph.net->nodes);
        ASSERT_EQ(Update(graph.net), nullptr) << threads << " threads";
        results.push_back(BeliefBits(graph.net));
    }
    SetTableThreads_bn(0);
    for (size_t i = 1; i < results.size(); ++i) {
        ASSERT_EQ(results[i].size(), results[0].size());
        EXPECT_EQ(std::memcmp(results[i].data(), results[0].data(), results[0].size() * sizeof(float)), 0)
            << "run " << i;
    }
}

// Random nets whose every clique counts as large: one and eight threads give the same
// beliefs and P(e) bit for bit, after the first update and after a refill.
TEST_F(PropagateTest, RandomNetsWithLargeCliquesGiveTheSameBitsWithOneAndEightThreads) {
    int compared = 0;
    for (unsigned seed = 50; seed <= 55; ++seed) {
        std::vector<std::vector<float>> results;
        for (const int threads : {1, 8}) {
            TableWalkScope scope(threads, SMALL_LARGE_TABLE);
            std::mt19937 random(seed);
            GraphNet graph(env);
            if (!BuildNetWithFindings(graph, random, 9 + static_cast<int>(seed % 6))) break;
            ASSERT_EQ(Update(graph.net), nullptr) << seed << ", " << threads << " threads";
            std::vector<float> bits = BeliefBits(graph.net);
            graph.net->JuncStep = TABLES_ALLOC_JS;
            InvalidateBeliefs_bn(graph.net->nodes);
            ASSERT_EQ(Update(graph.net), nullptr) << seed << ", " << threads << " threads";
            const std::vector<float> refilled = BeliefBits(graph.net);
            bits.insert(bits.end(), refilled.begin(), refilled.end());
            results.push_back(bits);
        }
        if (results.size() < 2) continue;
        ++compared;
        ASSERT_EQ(results[1].size(), results[0].size());
        EXPECT_EQ(std::memcmp(results[1].data(), results[0].data(), results[0].size() * sizeof(float)), 0)
            << "seed " << seed;
    }
    EXPECT_GE(compared, 4);
}

// A bushy net: each node a child of a random earlier node and of that node's parent, of 3
// to 6 states, so the junction tree branches at every level. With `components` above 1 the
// nodes fall into that many separate trees, each collected and normalised on its own.
std::vector<bnode*> BuildBushyNet(GraphNet& graph, std::mt19937& random, int numnodes, int components) {
    std::vector<bnode*> nodes;
    std::vector<int> parent;
    for (int i = 0; i < numnodes; ++i) {
        bnode* node = graph.Node(("N" + std::to_string(i)).c_str(), NATURE_NODE, 3 + static_cast<int>(random() % 4));
        int p = -1;
        if (i >= components) {
            // Earlier nodes of the same tree: those with the same index modulo `components`.
            const int choices = i / components;
            p = i % components + components * static_cast<int>(random() % static_cast<unsigned>(choices));
            graph.Link(nodes[static_cast<size_t>(p)], node);
            if (parent[static_cast<size_t>(p)] >= 0) graph.Link(nodes[static_cast<size_t>(parent[static_cast<size_t>(p)])], node);
        }
        nodes.push_back(node);
        parent.push_back(p);
    }
    for (bnode* node : nodes) GiveRandomCPT(node, random);
    return nodes;
}

// What a walk leaves in the junction tree: each clique's state and sent flags.
std::vector<int> WalkTrace(const bnet* net) {
    std::vector<int> trace;
    const cliquelist* cliques = NetCliques_bn(net);
    for (int32_t c = 0; cliques && c < cliques->count; ++c) {
        const clique* cliq = cliques->items[c];
        trace.push_back(cliq->state);
        trace.insert(trace.end(), cliq->sent, cliq->sent + cliq->neighs.count);
    }
    return trace;
}

// Calls record after each of three updates: the first, one after a finding on `added` is
// entered into its clique of a propagated net and propagated alone, and one after a refill.
template <typename Record> void UpdateThreeWays(bnet* net, bnode* added, int state, Record&& record) {
    record("first update");
    SetStateFinding(added, state);
    EnterRecordedFindingInClique(added);
    net->JuncStep = FINDINGS_ENTERED_JS;
    InvalidateBeliefs_bn(net->nodes);
    record("added finding");
    net->JuncStep = TABLES_ALLOC_JS;
    InvalidateBeliefs_bn(net->nodes);
    record("refill");
}

struct bushyrun {
    std::vector<float> bits;  // beliefs and P(e) after each update
    std::vector<int> trace;   // the walk's traces after each update
};

// The messages of a bushy junction tree's subtrees run at once, each clique taking its
// messages in the order one thread gives: beliefs, P(e) and what the walk leaves in the
// tree are the same bit for bit for 1, 2 and 8 threads, after a first update, an added
// finding propagated alone and a refill; in one tree and in a forest of three.
TEST_F(PropagateTest, BushyJunctionTreesGiveTheSameBitsWhateverTheThreads) {
    for (const int components : {1, 3}) {
        std::vector<bushyrun> runs;
        for (const int threads : {1, 2, 8}) {
            // Every message a task, large tables cut into chunks as well.
            TableWalkScope scope(threads, SMALL_LARGE_TABLE);
            std::mt19937 random(21 + static_cast<unsigned>(components));
            GraphNet graph(env);
            const std::vector<bnode*> nodes = BuildBushyNet(graph, random, 30, components);
            SetStateFinding(nodes[7], 1);
            SetLikelihoodFinding(nodes[12], std::vector<float>(static_cast<size_t>(nodes[12]->var.numstates), 0.5f));
            nodes[12]->finding.likelihood[0] = 0.9f;
            SetStateFinding(nodes[25], 0);
            MakeJunctionTree(graph.net);
            bushyrun run;
            auto record = [&](const std::string& when) {
                ASSERT_EQ(Update(graph.net), nullptr) << when << ", " << threads << " threads";
                const std::vector<float> bits = BeliefBits(graph.net);
                run.bits.insert(run.bits.end(), bits.begin(), bits.end());
                const std::vector<int> trace = WalkTrace(graph.net);
                run.trace.insert(run.trace.end(), trace.begin(), trace.end());
            };
            UpdateThreeWays(graph.net, nodes[18], 2, record);
            runs.push_back(run);
        }
        for (size_t i = 1; i < runs.size(); ++i) {
            ASSERT_EQ(runs[i].bits.size(), runs[0].bits.size());
            EXPECT_EQ(std::memcmp(runs[i].bits.data(), runs[0].bits.data(), runs[0].bits.size() * sizeof(float)), 0)
                << components << " components, run " << i;
            EXPECT_EQ(runs[i].trace, runs[0].trace) << components << " components, run " << i;
        }
    }
}

// What an update leaves, as bits: P(e), every nature node's beliefs, every decision
// node's expected utilities, and every clique's and sepset's table with its factor.
std::vector<uint32_t> UpdateBits(const bnet* net) {
    std::vector<uint32_t> bits;
    auto add = [&](const void* from, size_t bytes) {
        const size_t at = bits.size();
        bits.resize(at + (bytes + 3) / 4, 0);
        std::memcpy(bits.data() + at, from, bytes);
    };
    add(&net->findingsprob, sizeof net->findingsprob);
    for (int i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        const float* values = node->kind == DECISION_NODE ? node->exputils : node->belief;
        if (values) add(values, sizeof(float) * static_cast<size_t>(node->var.numstates));
    }
    auto addtable = [&](const Potential& pot) {
        add(&pot.factor, sizeof pot.factor);
        if (pot.IsAllocated()) add(pot.table, sizeof(float) * static_cast<size_t>(pot.size));
    };
    const cliquelist* cliques = NetCliques_bn(net);
    for (int32_t c = 0; cliques && c < cliques->count; ++c) {
        const clique* cliq = cliques->items[c];
        addtable(cliq->probs);
        for (int32_t i = 0; i < cliq->neighs.count; ++i) addtable(cliq->SepsetWith(i)->probs);
    }
    return bits;
}

// With more than one thread a message of the distribution into a large table sums the
// table onto the sepset of the next message from it in the same pass. The tables and
// beliefs it leaves are those of the walk one message at a time, bit for bit: after a
// first update, after a finding added to a propagated net and propagated alone, and after
// a refill. A decision net and most-probable-configuration mode, which walk one message at
// a time, read and write the same tables whatever the threads.
TEST_F(PropagateTest, FoldedMessagesLeaveTheTablesOfTheWalkOneMessageAtATime) {
    enum netkind { PLAIN, DECISIONS, MAX_MARGINALS };
    for (const netkind kind : {PLAIN, DECISIONS, MAX_MARGINALS}) {
        std::vector<std::vector<uint32_t>> runs;
        for (const int threads : {1, 8}) {
            TableWalkScope scope(threads, SMALL_LARGE_TABLE);
            std::mt19937 random(33);
            GraphNet graph(env);
            const std::vector<bnode*> nodes = BuildBushyNet(graph, random, 24, 1);
            if (kind == DECISIONS) {
                bnode* decision = graph.Node("D", DECISION_NODE, 3);
                bnode* utility = graph.Node("U", UTILITY_NODE, 0);
                graph.Link(decision, utility);
                graph.Link(nodes[5], utility);
                std::vector<float> utilities(static_cast<size_t>(3 * nodes[5]->var.numstates));
                for (size_t i = 0; i < utilities.size(); ++i) utilities[i] = static_cast<float>(i % 7) - 2.5f;
                GiveUtilities(utility, utilities);
            }
            graph.net->mpemode = kind == MAX_MARGINALS;
            SetStateFinding(nodes[9], 1);
            MakeJunctionTree(graph.net);
            std::vector<uint32_t> run;
            auto record = [&](const std::string& when) {
                ASSERT_EQ(Update(graph.net), nullptr) << when << ", " << threads << " threads";
                const std::vector<uint32_t> bits = UpdateBits(graph.net);
                run.insert(run.end(), bits.begin(), bits.end());
            };
            UpdateThreeWays(graph.net, nodes[17], 0, record);
            runs.push_back(run);
        }
        ASSERT_EQ(runs.size(), 2u) << kind;
        EXPECT_EQ(runs[1], runs[0]) << "net kind " << kind;
    }
}

// A refill leaves the large tables it folds from their CPTs to the first message into each
// clique, which makes the table with its own product in one pass, or to whatever reads the
// table first. The tables, their factors, beliefs and P(e) are those of the first update,
// which folds and multiplies apart, bit for bit: with likelihood findings too, which are
// multiplied into their cliques before the propagation reads them (small enough that
// their messages are rescaled), and under most-probable-configuration mode, whose messages
// take the table the general way.
TEST_F(PropagateTest, FoldsLeftToTheFirstMessagesGiveTheBitsOfTheFirstUpdate) {
    for (const int threads : {1, 8}) {
        for (const bool maxmarginals : {false, true}) {
            const std::string where = std::to_string(threads) + " threads" + (maxmarginals ? ", max marginals" : "");
            TableWalkScope scope(threads, SMALL_LARGE_TABLE);
            std::mt19937 random(41);
            GraphNet graph(env);
            const std::vector<bnode*> nodes = BuildBushyNet(graph, random, 30, 1);
            graph.net->mpemode = maxmarginals;
            SetStateFinding(nodes[7], 1);
            // Likelihoods so small that the messages from their cliques are rescaled.
            for (const int n : {12, 21}) {
                SetLikelihoodFinding(nodes[n], std::vector<float>(static_cast<size_t>(nodes[n]->var.numstates), 5e-13f));
                nodes[n]->finding.likelihood[0] = 9e-13f;
            }
            MakeJunctionTree(graph.net);
            ASSERT_EQ(Update(graph.net), nullptr) << where;
            const std::vector<uint32_t> first = UpdateBits(graph.net);
            graph.net->JuncStep = TABLES_ALLOC_JS;
            InvalidateBeliefs_bn(graph.net->nodes);
            ASSERT_EQ(Update(graph.net), nullptr) << where;
            EXPECT_EQ(UpdateBits(graph.net), first) << where;
        }
    }
}

// Findings of probability 0 in one tree of a forest stop the walk at that tree's
// normalising, whether it comes before the other tree's or after: the report, P(e) and the
// states and sent flags left behind are those of one thread, and so is the update after
// the retraction.
TEST_F(PropagateTest, AZeroProbabilityStopLeavesTheTreeAsOneThreadDoes) {
    for (const int impossible : {0, 1}) {
        std::vector<bushyrun> runs;
        for (const int threads : {1, 8}) {
            TableWalkScope scope(threads, SMALL_LARGE_TABLE);
            std::mt19937 random(5);
            GraphNet graph(env);
            const std::vector<bnode*> nodes = BuildBushyNet(graph, random, 16, 2);
            // Node `impossible` roots its tree; its child's CPT rules out state 0 under all
            // parents, and the finding asks for it.
            bnode* child = nodes[static_cast<size_t>(impossible + 2)];
            const int32_t n = child->var.numstates;
            for (int32_t row = 0; row + n <= child->rel.probs.size; row += n) {
                child->rel.probs.table[row] = 0;
                for (int32_t s = 1; s < n; ++s) child->rel.probs.table[row + s] = 1.0f / static_cast<float>(n - 1);
            }
            SetStateFinding(child, 0);
            SetStateFinding(nodes[static_cast<size_t>(1 - impossible + 4)], 1);
            MakeJunctionTree(graph.net);
            bushyrun run;
            rept* report = Update(graph.net);
            ASSERT_NE(report, nullptr) << threads << " threads";
            EXPECT_EQ(report->number, -2078);
            EXPECT_EQ(graph.net->JuncStep, FINDINGS_ENTERED_JS);
            run.trace = WalkTrace(graph.net);
            ClearFinding(child);
            graph.net->JuncStep = TABLES_ALLOC_JS;
            InvalidateBeliefs_bn(graph.net->nodes);
            ASSERT_EQ(Update(graph.net), nullptr) << threads << " threads";
            run.bits = BeliefBits(graph.net);
            const std::vector<int> trace = WalkTrace(graph.net);
            run.trace.insert(run.trace.end(), trace.begin(), trace.end());
            runs.push_back(run);
        }
        EXPECT_EQ(runs[1].trace, runs[0].trace) << "impossible tree " << impossible;
        ASSERT_EQ(runs[1].bits.size(), runs[0].bits.size());
        EXPECT_EQ(std::memcmp(runs[1].bits.data(), runs[0].bits.data(), runs[0].bits.size() * sizeof(float)), 0)
            << "impossible tree " << impossible;
    }
}

}  // namespace
