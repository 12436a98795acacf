// Forward sampling against exact beliefs by enumeration, seeded, with bounds of 4
// standard errors; the case-file run and the interface's checks.
#include "Bn/inference/Simulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Basic/RandomNum.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/evidence/Findings.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/InferenceServices.h"
#include "Bn/model/Relation.h"
#include "Tarvek/ApiFrame.h"
#include "support/BruteForce.h"
#include "support/CaseFiles.h"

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
    void LoadText(const char* text) {
        FreeNetWithViews_bn(net);
        inchanrec_sy* chan = openinchan_sy(text, nullptr, FROM_STRING);
        net = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
        ASSERT_NE(net, nullptr);
    }

    // Frequencies of every node's states over n sampled cases (forward, or from the junction
    // tree) against the exact posteriors, within 4 standard errors.
    void ExpectFrequenciesMatch(int n, bool jt = false) {
        const JointAnswer exact = EnumerateJoint(net);
        bndlist order;
        int64_t stamp = 0;
        ASSERT_EQ(ForwardSamplingOrder_bn(net->nodes, &order, &stamp), nullptr);
        if (jt) {
            ASSERT_EQ(CompileJunctionTree_bn(net, false, false, false), nullptr);
            ASSERT_EQ(UpdateBeliefs_bn(net, false, false, true), nullptr);
        }
        std::vector<std::vector<double>> counts(net->nodes.num());
        for (int32_t i = 0; i < net->nodes.num(); ++i) counts[i].assign(net->nodes.nth(i)->var.numstates, 0);
        for (int c = 0; c < n; ++c) {
            if (jt)
                ASSERT_EQ(SampleCaseJT_bn(net->nodes), nullptr);
            else
                ASSERT_EQ(ForwardSampleCase_bn(order, stamp, 100000), 0);
            for (int32_t i = 0; i < net->nodes.num(); ++i) counts[i][net->nodes.nth(i)->state39] += 1;
        }
        order.freearray();
        for (int32_t i = 0; i < net->nodes.num(); ++i)
            for (size_t s = 0; s < counts[i].size(); ++s) {
                const double p = exact.beliefs[i][s];
                const double se = std::sqrt(p * (1 - p) / n) + 1e-9;
                EXPECT_NEAR(counts[i][s] / n, p, 4 * se) << nameof(net->nodes.nth(i)) << " state " << s;
            }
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
    EXPECT_EQ(RandomCase_bn(List({}), 2, 1), 0);
    EXPECT_EQ(RandomCase_bn(List({"A", "B"}), 2, 10), 0);
    EXPECT_GE(Node("A")->finding.state, 0);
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

}  // namespace
