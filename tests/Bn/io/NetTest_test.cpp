// Testing a net with cases: statistics and whole reports against hand-computed values.
#include "Bn/io/NetTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Bn/evidence/Findings.h"
#include "Bn/inference/Compile.h"
#include "Bn/model/Value.h"
#include "Face/Messages.h"
#include "support/CaseFiles.h"

namespace {

// A -> T with P(T = t0 | a0) = 0.8, P(t0 | a1) = 0.1; A uniform.
const char* const TEST_NET = R"(// ~->[DNET-1]->~
bnet Tested {
node A { kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.5, 0.5); };
node T { kind = NATURE; discrete = TRUE; states = (t0, t1); parents = (A); probs = ((0.8, 0.2), (0.1, 0.9)); };
node Z { kind = NATURE; discrete = TRUE; states = (z0, z1, z2); parents = (A); probs = ((1, 0, 0), (0.25, 0.25, 0.5)); };
};
)";

class NetTestTest : public CaseFileFixture {
  protected:
    void SetUp() override {
        CaseFileFixture::SetUp();
        FreeNetWithViews_bn(net);
        inchanrec_sy* chan = openinchan_sy(TEST_NET, nullptr, FROM_STRING);
        net = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
        ASSERT_NE(net, nullptr);
        ASSERT_EQ(CompileJunctionTree_bn(net, false, false, false), nullptr);
    }
    filespec* File(const std::string& text) {
        WriteWholeFile(Path("t.cas"), text);
        return Spec("t.cas");
    }
    // Runs the test of the nodes and answers its statistics (the test kept until TearDown).
    nettest* Run(std::initializer_list<const char*> names, const std::string& text) {
        test_ = NewNetTest_bn(*List(names), nullptr);
        EXPECT_NE(test_, nullptr);
        EXPECT_EQ(TestNetWithCaseFile_bn(test_, File(text), nullptr), nullptr);
        return test_;
    }
    void TearDown() override {
        FreeNetTest_bn(test_);
        CaseFileFixture::TearDown();
    }
    std::string ConsoleText(const std::function<void()>& call) {
        const int32_t saved = env->ConsoleOutput, user = env->HasUserInteraction;
        env->ConsoleOutput = env->HasUserInteraction = 1;
        display.messages.clear();
        call();
        env->ConsoleOutput = saved;
        env->HasUserInteraction = user;
        return display.messages;
    }
    nettest* test_ = nullptr;
};

// Given T = t0, P(a0) = 0.8 / 0.9; given t1, P(a0) = 0.2 / 1.1.
TEST_F(NetTestTest, StatisticsByHand) {
    nettest* t = Run({"A"}, "NumCases\tA\tT\n3\ta0\tt0\n1\ta1\tt0\n1\ta1\tt1\n2\t*\tt1\n");
    const nodeteststats& st = t->stats[0];
    const double p0 = 0.8 / 0.9, p1 = 0.2 / 1.1;
    EXPECT_DOUBLE_EQ(st.total, 5);
    // Predicted a0 on t0 (4 cases: 3 right, 1 wrong), a1 on t1 (right).
    EXPECT_DOUBLE_EQ(st.confusion[0], 3);
    EXPECT_DOUBLE_EQ(st.confusion[2], 1);
    EXPECT_DOUBLE_EQ(st.confusion[3], 1);
    EXPECT_DOUBLE_EQ(st.errors, 1);
    const double log = 3 * -std::log(p0) + -std::log(1 - p0) + -std::log(1 - p1);
    EXPECT_NEAR(st.logloss, log, 1e-5);
    auto quad = [](double pa, double p) { return 1 - 2 * pa + p * p + (1 - p) * (1 - p); };
    EXPECT_NEAR(st.quadloss, 3 * quad(p0, p0) + quad(1 - p0, p0) + quad(1 - p1, p1), 1e-5);
    auto sph = [](double pa, double p) { return pa / std::sqrt(p * p + (1 - p) * (1 - p)); };
    EXPECT_NEAR(st.spherical, 3 * sph(p0, p0) + sph(1 - p0, p0) + sph(1 - p1, p1), 1e-5);
    // Beliefs after the run: no findings on the file's nodes.
    EXPECT_EQ(Node("T")->finding.state, UNDEF_STATE);
}

TEST_F(NetTestTest, BinsAtTheEnds) {
    EXPECT_EQ(TestBinOf_bn(0), 0);
    EXPECT_EQ(TestBinOf_bn(1), NUM_TEST_BINS - 1);
    EXPECT_EQ(TestBinOf_bn(0.999), NUM_TEST_BINS - 1);
    EXPECT_EQ(TestBinOf_bn(0.5), 18);
}

TEST_F(NetTestTest, ReportsInfinityAndNoApplicableCases) {
    // Z = z1 makes A = a1 certain: the belief in a0 is 0 where the actual state is a0
    // (an impossible case is skipped, leaving no nan).
    nettest* t = Run({"A", "T"}, "A\tT\tZ\na1\t*\tz1\na0\t*\tz1\n");
    EXPECT_FALSE(std::isnan(t->stats[0].spherical));
    EXPECT_EQ(t->stats[1].total, 0);
    std::string out = ConsoleText([&] { ReportNodeTest_bn(Node("T"), &t->stats[1]); });
    EXPECT_EQ(out, "\nFor T:\n-----\n\nNo applicable cases\n");
    // A case with belief 0 in the actual state, three times over.
    nodeteststats st;
    InitTestStats_bn(Node("A"), &st);
    float* belief = Node("A")->belief;
    belief[0] = 0;
    belief[1] = 1;
    Value actual;
    actual.state = 0;
    AddTestCase_bn(Node("A"), 3, &st, actual);
    EXPECT_EQ(st.predictedbins[0 * NUM_TEST_BINS + 0], 3);
    EXPECT_EQ(st.predictedbins[1 * NUM_TEST_BINS + NUM_TEST_BINS - 1], 3);
    EXPECT_EQ(st.errors, 3);
    out = ConsoleText([&] { ReportNodeTest_bn(Node("A"), &st); });
    EXPECT_NE(out.find("  Logarithmic loss = INFINITY\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Quality of Test"), std::string::npos);
    EXPECT_EQ(out.find("Sensitivity of Test"), std::string::npos);
    EXPECT_NE(out.find("Confusion:\n  ...Predicted..\n      a0      a1    Actual\n"), std::string::npos) << out;
    freemem_ut(st.confusion);
    freemem_ut(st.actualbins);
    freemem_ut(st.predictedbins);
}

TEST_F(NetTestTest, RefusesUncompiledAndDecisionNets) {
    net->JuncStep = 0;
    test_ = NewNetTest_bn(*List({"A"}), nullptr);
    EXPECT_EQ(ReportsOf([&] { TestNetWithCaseFile_bn(test_, File("A\na0\n"), nullptr); }),
              std::vector<int32_t>{-2448});
}

}  // namespace
