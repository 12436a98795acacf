// Forward sampling against exact beliefs by enumeration, seeded, with bounds of 4
// standard errors; the case-file run and the interface's checks.
#include "Bn/inference/Simulate.h"
#include "Bn/api/SimulateApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Basic/RandomNum.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/edit/TimeDelays.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/evidence/Findings.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "NetModel/Potential.h"
#include "NetModel/Relation.h"
#include "Bn/env/ApiFrame.h"
#include "support/BruteForce.h"
#include "support/CaseFiles.h"
#include "support/DynamicNets.h"

namespace {

class SimulateTest : public CaseFileFixture {
  protected:
    void SetUp() override {
        CaseFileFixture::SetUp();
        seedrandgen_ut(11, globalrandgen_ut);
    }
    void Load(const std::string& path) {
        FreeNetWithViews_bn(net);
        inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
        ASSERT_NE(chan, nullptr);
        net = ReadNetText_bn(chan, path.c_str());
        closeinchan_sy(&chan);
        ASSERT_NE(net, nullptr);
    }
    static bnet* ReadText(const char* text) {
        inchanrec_sy* chan = openinchan_sy(text, nullptr, FROM_STRING);
        bnet* read = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
        return read;
    }
    void LoadText(const char* text) {
        FreeNetWithViews_bn(net);
        net = ReadText(text);
        ASSERT_NE(net, nullptr);
    }

    // Frequencies of every node's states and of every pair's configurations over n sampled
    // cases (forward, or from the junction tree) against the exact posteriors of `truth`
    // (the sampled net itself unless given; its nodes in the same order), within 4
    // standard errors.
    void ExpectFrequenciesMatch(int n, bool jt = false, const bnet* truth = nullptr) {
        if (!truth) truth = net;
        const JointAnswer exact = EnumerateJoint(truth);
        bndlist order;
        int64_t stamp = 0;
        ASSERT_EQ(ForwardSamplingOrder_bn(net->nodes, &order, &stamp), nullptr);
        if (jt) {
            ASSERT_EQ(CompileJunctionTree_bn(net, false, false, false), nullptr);
            ASSERT_EQ(UpdateBeliefs_bn(net, false, false, true), nullptr);
        }
        const int32_t num = net->nodes.num();
        std::vector<std::vector<double>> counts(num);
        std::vector<std::vector<std::vector<double>>> pairs(num, std::vector<std::vector<double>>(num));
        for (int32_t i = 0; i < num; ++i) {
            counts[i].assign(net->nodes.nth(i)->var.numstates, 0);
            for (int32_t k = 0; k < num; ++k)
                pairs[i][k].assign(size_t(net->nodes.nth(i)->var.numstates * net->nodes.nth(k)->var.numstates), 0);
        }
        for (int c = 0; c < n; ++c) {
            if (jt)
                ASSERT_EQ(SampleCaseJT_bn(net->nodes), nullptr);
            else
                ASSERT_EQ(ForwardSampleCase_bn(order, stamp, 100000), 0);
            for (int32_t i = 0; i < num; ++i) {
                const intstate si = net->nodes.nth(i)->state39;
                counts[i][si] += 1;
                for (int32_t k = i + 1; k < num; ++k)
                    pairs[i][k][size_t(si * net->nodes.nth(k)->var.numstates + net->nodes.nth(k)->state39)] += 1;
            }
        }
        order.freearray();
        auto expectnear = [n](double count, double p, const std::string& what) {
            const double se = std::sqrt(p * (1 - p) / n) + 1e-9;
            EXPECT_NEAR(count / n, p, 4 * se) << what;
        };
        for (int32_t i = 0; i < num; ++i) {
            const std::string name = nameof(net->nodes.nth(i));
            for (size_t s = 0; s < counts[i].size(); ++s)
                expectnear(counts[i][s], exact.beliefs[i][s], name + " state " + std::to_string(s));
            for (int32_t k = i + 1; k < num; ++k) {
                const auto joint = BrutePairJoint(truth, truth->nodes.nth(i), truth->nodes.nth(k));
                const int32_t nk = net->nodes.nth(k)->var.numstates;
                for (size_t cell = 0; cell < pairs[i][k].size(); ++cell)
                    expectnear(pairs[i][k][cell], joint[cell / nk][cell % nk],
                               name + "," + nameof(net->nodes.nth(k)) + " cell " + std::to_string(cell));
            }
        }
    }
    // Pearson's chi-square of n sampled cases (forward, or from the junction tree) over the
    // configurations of all the net's nodes, against the exact joint under the findings;
    // configurations expected fewer than 5 times share one cell. A case the joint rules out
    // counts in `impossible`.
    struct ChiSquare {
        double value = 0;
        int freedom = 0;
        int impossible = 0;
    };
    ChiSquare JointChiSquare(int n, bool jt) {
        std::vector<double> exact;
        double total = 0;
        ForEachWeightedConfig(net, [&](const std::vector<int>&, double weight) {
            exact.push_back(weight);
            total += weight;
        });
        std::vector<double> counts(exact.size(), 0);
        bndlist order;
        int64_t stamp = 0;
        EXPECT_EQ(ForwardSamplingOrder_bn(net->nodes, &order, &stamp), nullptr);
        if (jt) {
            EXPECT_EQ(CompileJunctionTree_bn(net, false, false, false), nullptr);
            EXPECT_EQ(UpdateBeliefs_bn(net, false, false, true), nullptr);
        }
        for (int c = 0; c < n; ++c) {
            if (jt)
                EXPECT_EQ(SampleCaseJT_bn(net->nodes), nullptr);
            else
                EXPECT_EQ(ForwardSampleCase_bn(order, stamp, 100000), 0);
            size_t config = 0;  // as ForEachWeightedConfig counts them: last node fastest
            for (int32_t i = 0; i < net->nodes.num(); ++i)
                config = config * size_t(net->nodes.nth(i)->var.numstates) + size_t(net->nodes.nth(i)->state39);
            counts[config] += 1;
        }
        order.freearray();
        ChiSquare result;
        double pooledcount = 0, pooledexpected = 0;
        int cells = 0;
        for (size_t k = 0; k < exact.size(); ++k) {
            const double expected = n * exact[k] / total;
            if (expected == 0) {
                result.impossible += int(counts[k]);
            } else if (expected < 5) {
                pooledcount += counts[k];
                pooledexpected += expected;
            } else {
                result.value += (counts[k] - expected) * (counts[k] - expected) / expected;
                ++cells;
            }
        }
        if (pooledexpected > 0) {
            result.value += (pooledcount - pooledexpected) * (pooledcount - pooledexpected) / pooledexpected;
            ++cells;
        }
        result.freedom = cells - 1;
        return result;
    }
    // Switches the console on, runs `call` and answers the Messages text it wrote.
    std::string ConsoleText(const std::function<void()>& call) {
        ShowMessages(true);
        display.messages.clear();
        call();
        return display.messages;
    }
    static const char* nameof(const bnode* node) { return node->var.name; }
};

TEST_F(SimulateTest, AsiaFrequenciesMatchExactBeliefs) {
    Load(std::string(TARVEK_NETS_DIR) + "/asia.dne");
    RetractAllFindings_bn(net);
    ExpectFrequenciesMatch(20000);
    ExpectFrequenciesMatch(20000, true);
    // A state finding on a child, and a likelihood with an entry above 1.
    EnterStateFinding_bn(net->nodes.nth(net->nodes.num() - 1), 0, false);
    bnode* second = net->nodes.nth(1);
    const float lik[2] = {2.0f, 0.5f};
    EnterLikelihoodCopy_bn(second, lik, false);
    ExpectFrequenciesMatch(20000);
    ExpectFrequenciesMatch(20000, true);
    EXPECT_EQ(net->nodes.nth(net->nodes.num() - 1)->state39, 0);
}

// The chi-square a sound sample exceeds with probability 1e-4 (Wilson and Hilferty's
// approximation, z = 3.719).
double ChiSquareLimit(int freedom) {
    const double f = freedom, h = 2 / (9 * f);
    return f * std::pow(1 - h + 3.719 * std::sqrt(h), 3);
}

// Each node's table and each pair can match while the joint drifts: 300,000 cases of asia
// from each sampler, without findings and with a state finding on a child and a likelihood
// on a parent, against the joint enumerated from the tables.
TEST_F(SimulateTest, ManyCasesFollowTheWholeJoint) {
    Load(std::string(TARVEK_NETS_DIR) + "/asia.dne");
    for (bool findings : {false, true}) {
        RetractAllFindings_bn(net);
        if (findings) {
            EnterStateFinding_bn(net->nodes.nth(net->nodes.num() - 1), 0, false);
            const float lik[2] = {2.0f, 0.5f};
            EnterLikelihoodCopy_bn(net->nodes.nth(1), lik, false);
        }
        for (bool jt : {false, true}) {
            const std::string what = std::string(jt ? "junction tree" : "forward") +
                                     (findings ? " with findings" : " without findings");
            const ChiSquare c = JointChiSquare(300000, jt);
            EXPECT_EQ(c.impossible, 0) << what;
            EXPECT_LT(c.value, ChiSquareLimit(c.freedom)) << what << ", " << c.freedom << " degrees of freedom";
        }
    }
}

const char* const SMALL = R"(// ~->[DNET-1]->~
bnet Small {
node A { kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.3, 0.7); };
node B { kind = NATURE; discrete = TRUE; states = (b0, b1, b2); parents = (A); probs = ((0, 0.5, 0.5), (0.2, 0, 0.8)); };
};
)";

TEST_F(SimulateTest, DrawStateNeverLandsOnZeroMass) {
    const float probs[3] = {0, 0.5f, 0.4999f};
    for (int i = 0; i < 2000; ++i) EXPECT_NE(DrawState_bn(probs, 3), 0);
    const float none[2] = {0, 0};
    EXPECT_EQ(DrawState_bn(none, 2), -1);
}

// The walk over B's cells with A at its current state: the walk's own total is the mass,
// cells without mass are never drawn, and a row without mass or with a marker is no draw.
TEST_F(SimulateTest, DrawSubConfigWalksTheMatchingCells) {
    LoadText(SMALL);
    Potential pot;
    pot.SetPotNodes(*List({"A", "B"}));
    pot.AllocPotTable();
    const float cells[6] = {0, 0, 0, 0.1f, 0, 0.3f};  // the a1 row sums to 0.4, not 1
    std::copy(cells, cells + 6, pot.table);
    Node("A")->state39 = 1;
    int64_t cell = -1;
    EXPECT_EQ(DrawSubConfig(pot, *List({"B"}), 0.2, &cell), 0);
    EXPECT_EQ(cell, 3);
    EXPECT_EQ(DrawSubConfig(pot, *List({"B"}), 0.3, &cell), 2);
    EXPECT_EQ(cell, 5);
    EXPECT_EQ(DrawSubConfig(pot, *List({"B"}), 0.999999, &cell), 2);
    // Both nodes drawn: the configuration (a1, b2) is 5 of the whole table.
    EXPECT_EQ(DrawSubConfig(pot, *List({"A", "B"}), 0.5, &cell), 5);
    Node("A")->state39 = 0;
    EXPECT_EQ(DrawSubConfig(pot, *List({"B"}), 0.5, &cell), -1);
    Node("A")->state39 = 1;
    pot.table[4] = UNDEF_FLT;
    EXPECT_EQ(DrawSubConfig(pot, *List({"B"}), 0.5, &cell), -1);
}

TEST_F(SimulateTest, CaseFileRunsWithMissingValuesAndRejections) {
    LoadText(SMALL);
    bndlist* nodes = List({"A", "B"});
    ASSERT_EQ(SimulateCasesForward_bn(*nodes, 50, Path("all.cas").c_str(), 1, 0, false), 0);
    const std::string all = ReadWholeFile(Path("all.cas"));
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 51);
    EXPECT_EQ(all.find('*'), std::string::npos);
    ASSERT_EQ(SimulateCasesForward_bn(*nodes, 20, Path("none.cas").c_str(), -1, 1.0, false), 0);
    const std::string none = ReadWholeFile(Path("none.cas"));
    EXPECT_EQ(std::count(none.begin(), none.end(), '*'), 40);
    // A finding B = b0 rejects every try that draws A = a0.
    EnterStateFinding_bn(Node("B"), 0, false);
    LoggedBy([&] {
        ASSERT_EQ(SimulateCasesForward_bn(*nodes, 30, Path("f.cas").c_str(), 1, 0, false), 0);
    });
    const std::string f = ReadWholeFile(Path("f.cas"));
    EXPECT_EQ(f.find("a0"), std::string::npos);
    EXPECT_EQ(std::count(f.begin(), f.end(), '\n'), 31);
}

TEST_F(SimulateTest, RandomCaseChecksAndEntersFindings) {
    LoadText(SMALL);
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(RandomCase_bn(List({"A"}), 2, 0), -1); }), std::vector<int32_t>{-5525});
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(RandomCase_bn(List({"A"}), 2, 3e9), -1); }), std::vector<int32_t>{-5525});
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(RandomCase_bn(List({"A"}), 5, 1), -1); }), std::vector<int32_t>{-5541});
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(RandomCase_bn(nullptr, 2, 1), -1); }), std::vector<int32_t>{-5110});
    EXPECT_EQ(RandomCase_bn(List({}), 2, 1), 0);
    EXPECT_EQ(RandomCase_bn(List({"A", "B"}), 2, 10), 0);
    EXPECT_GE(Node("A")->finding.state, 0);
    EXPECT_GE(Node("B")->finding.state, 0);
    // An empty entry of the list is passed over.
    RetractAllFindings_bn(net);
    EXPECT_EQ(RandomCase_bn(List({"", "B"}), 2, 10), 0);
    EXPECT_GE(Node("B")->finding.state, 0);
    // One try against a finding it can't meet: -1, nothing entered, no message.
    RetractAllFindings_bn(net);
    const float lik[3] = {1, 0, 0};
    EnterLikelihoodCopy_bn(Node("B"), lik, false);
    int failures = 0;
    for (int i = 0; i < 20; ++i) {
        std::vector<int32_t> reports = ReportsOf([&] { failures += RandomCase_bn(List({"A"}), 2, 1) == -1; });
        EXPECT_TRUE(reports.empty());
    }
    EXPECT_GT(failures, 0);
}

// R has only a probability equation, which forward sampling draws from; its truth is a
// twin whose R holds the table converted from the same equation.
const char* const EQUATION_NET = R"net(// ~->[DNET-1]->~
bnet Eqn {
node A { kind = NATURE; discrete = TRUE; states = (f, t); parents = (); probs = (0.4, 0.6); };
node B { kind = NATURE; discrete = TRUE; states = (f, t); parents = (); probs = (0.7, 0.3); };
node R { kind = NATURE; discrete = TRUE; states = (f, t); parents = (A, B);
         equation = "P (R | A, B) = NoisyOrDist (R, 0.1, A, 0.6, B, 0.5)"; };
node C { kind = NATURE; discrete = TRUE; states = (c0, c1); parents = (R); probs = ((0.9, 0.1), (0.2, 0.8)); };
};
)net";

TEST_F(SimulateTest, EquationNodeFrequenciesMatchItsTable) {
    LoadText(EQUATION_NET);
    bnet* sampled = net;
    bnet* truth = ReadText(EQUATION_NET);
    ASSERT_NE(truth, nullptr);
    EquationToTable_bn(FindNodeNamed_bn("R", truth), 1, 0, 0);
    ASSERT_TRUE(FindNodeNamed_bn("R", truth)->rel.probs.IsAllocated());
    ASSERT_FALSE(Node("R")->rel.probs.IsAllocated());
    ExpectFrequenciesMatch(20000, false, truth);
    // A finding on the child and a likelihood above 1 on a parent, in both nets.
    const float lik[2] = {2.0f, 0.5f};
    for (bnet* n : {sampled, truth}) {
        EnterStateFinding_bn(FindNodeNamed_bn("C", n), 1, false);
        EnterLikelihoodCopy_bn(FindNodeNamed_bn("A", n), lik, false);
    }
    ExpectFrequenciesMatch(20000, false, truth);
    FreeNetWithViews_bn(truth);
}

// A discrete equation node with levels takes the state of the level drawn, whatever order
// the levels run in, a permutation of the state numbers included; its child then samples
// from the row of that state. The equation names K's states by their levels (k0's and k2's).
TEST_F(SimulateTest, LevelledEquationNodeSamplesTheStateOfItsLevel) {
    struct Case {
        const char* levels;
        const char* k0;
        const char* k2;
    };
    for (const Case& c : {Case{"(10, 20, 30)", "10", "30"}, Case{"(30, 20, 10)", "30", "10"}, Case{"(2, 0, 1)", "2", "1"}}) {
        SCOPED_TRACE(c.levels);
        const std::string text =
            std::string("// ~->[DNET-1]->~\nbnet Levels {\n"
                        "node D { kind = NATURE; discrete = TRUE; states = (d0, d1); parents = (); probs = (0.4, 0.6); };\n"
                        "node K { kind = NATURE; discrete = TRUE; states = (k0, k1, k2); levels = ") +
            c.levels + "; parents = (D);\n  equation = \"P (K | D) = D == 0 ? (K == " + c.k0 + " ? 0.6 : 0.2) : (K == " +
            c.k2 + " ? 0.7 : 0.15)\"; };\n"
                   "node C { kind = NATURE; discrete = TRUE; states = (c0, c1); parents = (K); "
                   "probs = ((0.9, 0.1), (0.5, 0.5), (0.1, 0.9)); };\n};\n";
        LoadText(text.c_str());
        bnet* truth = ReadText(text.c_str());
        ASSERT_NE(truth, nullptr);
        EquationToTable_bn(FindNodeNamed_bn("K", truth), 1, 0, 0);
        const float* table = FindNodeNamed_bn("K", truth)->rel.probs.table;
        ASSERT_NE(table, nullptr);
        const float byhand[6] = {0.6f, 0.2f, 0.2f, 0.15f, 0.15f, 0.7f};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(table[i], byhand[i], 1e-6) << i;
        ExpectFrequenciesMatch(3000, false, truth);
        FreeNetWithViews_bn(truth);
    }
}

// Discretised continuous nodes get real values inside the drawn interval from both
// samplers; Y's last interval is open-ended.
TEST_F(SimulateTest, ContinuousValuesFallInsideTheirIntervals) {
    LoadText(R"(// ~->[DNET-1]->~
bnet Cont {
node A { kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.5, 0.5); };
node X { kind = NATURE; discrete = FALSE; levels = (0, 1, 3, 10); parents = (A); probs = ((0.2, 0.3, 0.5), (0.6, 0.3, 0.1)); };
node Y { kind = NATURE; discrete = FALSE; levels = (-2, 1, INFINITY); parents = (X); probs = ((0.5, 0.5), (0.1, 0.9), (0.9, 0.1)); };
};
)");
    ASSERT_EQ(CompileJunctionTree_bn(net, false, false, false), nullptr);
    ASSERT_EQ(UpdateBeliefs_bn(net, false, false, true), nullptr);
    bndlist order;
    int64_t stamp = 0;
    ASSERT_EQ(ForwardSamplingOrder_bn(net->nodes, &order, &stamp), nullptr);
    int beyond = 0;
    for (int c = 0; c < 4000; ++c) {
        if (c % 2)
            ASSERT_EQ(SampleCaseJT_bn(net->nodes), nullptr);
        else
            ASSERT_EQ(ForwardSampleCase_bn(order, stamp, 1), 0);
        for (const char* name : {"X", "Y"}) {
            const bnode* node = Node(name);
            const intstate s = node->state39;
            ASSERT_GE(s, 0) << name;
            EXPECT_GE(node->curvalue, node->var.levels[s]) << name;
            EXPECT_LT(node->curvalue, node->var.levels[s + 1]) << name;
        }
        beyond += Node("Y")->curvalue > 5;
    }
    order.freearray();
    EXPECT_GT(beyond, 0);  // the open interval reaches beyond any bound of the closed ones
}

// Acceptance ratio only after rejections; a finding that is rarely met asks whether to
// go on, and yes stops the run with the abort state and the cases written so far.
TEST_F(SimulateTest, AcceptanceRatioAndTheRejectionQuestion) {
    LoadText(SMALL);
    bndlist* nodes = List({"A", "B"});
    std::string text = ConsoleText([&] {
        EXPECT_EQ(SimulateCasesForward_bn(*nodes, 40, Path("n.cas").c_str(), 1, 0, false), 0);
    });
    EXPECT_EQ(text.find("Acceptance ratio"), std::string::npos) << text;
    EnterStateFinding_bn(Node("B"), 0, false);
    text = ConsoleText([&] {
        EXPECT_EQ(SimulateCasesForward_bn(*nodes, 40, Path("r.cas").c_str(), 1, 0, false), 0);
    });
    EXPECT_NE(text.find("Acceptance ratio = "), std::string::npos) << text;

    // P(B = b0) = 0.001 x 0.2: far more than 40 tries per case.
    Node("A")->rel.probs.table[0] = 0.999f;
    Node("A")->rel.probs.table[1] = 0.001f;
    ScriptAnswers({DisplayAnswer_fc::Yes});
    EXPECT_EQ(SimulateCasesForward_bn(*nodes, 10, Path("q.cas").c_str(), 1, 0, false), -1);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    abortstate_ut = 0;
    EXPECT_EQ(display.CountOf(DisplayKind_fc::YesNo), 1);
    EXPECT_NE(ReadWholeFile(Path("q.cas")).find("IDnum"), std::string::npos);
}

TEST_F(SimulateTest, FailuresNameTheirCause) {
    // A directed cycle: -2098 through -2138, and no file is made.
    DynamicNet cyclic(env, "Cyclic");
    auto [p, q] = cyclic.Nodes("P", "Q");
    DynamicNet::Link(p, q);
    DynamicNet::Link(q, p);
    bndlist pq;
    pq.add(p);
    pq.add(q);
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(SimulateCasesForward_bn(pq, 5, Path("cyc.cas").c_str(), 1, 0, false), -1); }),
              (std::vector<int32_t>{-2098, -2138}));
    EXPECT_FALSE(std::filesystem::exists(Path("cyc.cas")));
    pq.freearray();
    // A delayed link: -2099 naming the node.
    DynamicNet dynamic(env);
    auto [d0, d1] = dynamic.Nodes("D0", "D1");
    DynamicNet::Link(d0, d1);
    DynamicNet::Delays(d1, {1});
    ASSERT_TRUE(EvalNetDelays_bn(dynamic.net));
    bndlist one;
    one.add(d1);
    bndlist order;
    int64_t stamp = 0;
    EXPECT_EQ(ReportsOf([&] { EXPECT_NE(ForwardSamplingOrder_bn(one, &order, &stamp), nullptr); }),
              std::vector<int32_t>{-2099});
    EXPECT_NE(std::string(LastText()).find("(D1)"), std::string::npos) << LastText();
    one.freearray();
    order.freearray();

    // A node without a relation is named: -2139 for one case, -2101 for a file run.
    LoadText(R"(// ~->[DNET-1]->~
bnet Bare {
node A { kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.3, 0.7); };
node B { kind = NATURE; discrete = TRUE; states = (b0, b1); parents = (A); };
};
)");
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(RandomCase_bn(List({"B"}), 2, 5), -1); }), std::vector<int32_t>{-2139});
    EXPECT_STREQ(LastText(), "relation (e.g. CPT) missing for node 'B'");
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(SimulateCasesForward_bn(*List({"B"}), 5, Path("b.cas").c_str(), 1, 0, false), -1); }),
              std::vector<int32_t>{-2101});
    EXPECT_STREQ(LastText(), "relation (e.g. CPT) missing for node 'B'");

    // A full disk fails the run with a report.
    LoadText(SMALL);
    std::vector<int32_t> reports = ReportsOf(
        [&] { EXPECT_EQ(SimulateCasesForward_bn(*List({"A", "B"}), 5000, "/dev/full", 1, 0, false), -1); });
    EXPECT_FALSE(reports.empty());
    ASSERT_EQ(CompileJunctionTree_bn(net, false, false, false), nullptr);
    reports = ReportsOf([&] { EXPECT_NE(SimulateCasesJT_bn(*List({"A", "B"}), 5000, "/dev/full", 1, 0, false), nullptr); });
    EXPECT_FALSE(reports.empty());
}

// A state finding is kept: junction-tree sampling writes it in every case, and a random
// case by method 1 leaves it in place. In most-probable-configuration mode the tables hold
// max-marginals: junction-tree sampling refuses, and method 0 samples forward.
TEST_F(SimulateTest, FindingsKeptAndMaxMarginalsRefused) {
    LoadText(SMALL);
    EnterStateFinding_bn(Node("B"), 2, false);
    ASSERT_EQ(CompileJunctionTree_bn(net, false, false, false), nullptr);
    ASSERT_EQ(SimulateCasesJT_bn(*List({"A", "B"}), 30, Path("kept.cas").c_str(), -1, 0, false), nullptr);
    const std::string kept = ReadWholeFile(Path("kept.cas"));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 31);
    size_t b2 = 0;
    for (size_t at = kept.find("b2"); at != std::string::npos; at = kept.find("b2", at + 1)) ++b2;
    EXPECT_EQ(b2, 30u);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(RandomCase_bn(List({"A", "B"}), 1, 1), 0);
        EXPECT_EQ(Node("B")->finding.state, 2);
        RetractNodeFindings_bn(Node("A"));
    }
    net->mpemode = true;
    EXPECT_EQ(ReportsOf([&] { EXPECT_NE(SampleCaseJT_bn(net->nodes), nullptr); }), std::vector<int32_t>{-2481});
    RetractNodeFindings_bn(Node("B"));
    EXPECT_EQ(RandomCase_bn(List({"A"}), 0, 10), 0);
    EXPECT_GE(Node("A")->finding.state, 0);
    net->mpemode = false;
}

// The command asks the count, the file, the missing percentage and whether to compile.
TEST_F(SimulateTest, SimulateCasesCommandAsksItsQuestions) {
    LoadText(SMALL);
    EXPECT_EQ(ReportsOf([&] { SimulateCasesCmd_bn(*List({})); }), std::vector<int32_t>{-2097});
    ShowMessages(true);
    const std::string path = Path("cmd.cas");
    display.ScriptTexts({"7", path.c_str(), "100"});
    ScriptAnswers({DisplayAnswer_fc::Yes});
    SimulateCasesCmd_bn(*List({"A", "B"}));
    EXPECT_GE(net->JuncStep, HAS_JUNC_TREE_JS);
    const std::string text = ReadWholeFile(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
    EXPECT_EQ(std::count(text.begin(), text.end(), '*'), 14);
    // Cancelling the missing percentage ends the command without a file.
    display.ScriptTexts({"3", Path("none.cas").c_str(), nullptr});
    SimulateCasesCmd_bn(*List({"A", "B"}));
    EXPECT_FALSE(std::filesystem::exists(Path("none.cas")));
}

}  // namespace
