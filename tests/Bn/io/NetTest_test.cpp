// Testing a net with cases: statistics and whole reports against hand-computed values.
#include "Bn/io/NetTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Bn/evidence/Findings.h"
#include "Bn/inference/Compile.h"
#include "NetModel/Value.h"
#include "Face/Display.h"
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

// Each test gets TEST_NET read and compiled afresh in net. The tests address nodes by name, run
// cases through Run, and compare either the raw sums in the statistics or the printed report taken
// from ConsoleText.
class NetTestTest : public CaseFileFixture {
  protected:
    void SetUp() override {
        CaseFileFixture::SetUp();
        // The net held by the base fixture goes first, because the pointer is overwritten when
        // TEST_NET is read.
        FreeNetWithViews_bn(net);
        inchanrec_sy* chan = openinchan_sy(TEST_NET, nullptr, FROM_STRING);
        net = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
        ASSERT_NE(net, nullptr);
        // Testing against cases needs a compiled net: with JuncStep at 0 the same call is refused
        // with report -2448. A null result means that the compilation succeeded.
        ASSERT_EQ(CompileJunctionTree_bn(net, false, false, false), nullptr);
    }
    // The text goes to the same t.cas on each call, so a second call replaces the cases of the
    // first.
    filespec* File(const std::string& text) {
        WriteWholeFile(Path("t.cas"), text);
        return Spec("t.cas");
    }
    // Runs the test of the nodes and answers its statistics (the test kept until TearDown).
    nettest* Run(std::initializer_list<const char*> names, const std::string& text) {
        // The old pointer is overwritten without being freed, so a test that calls Run twice must
        // call FreeNetTest_bn(test_) in between.
        test_ = NewNetTest_bn(*List(names), nullptr);
        EXPECT_NE(test_, nullptr);
        EXPECT_EQ(TestNetWithCaseFile_bn(test_, File(text), nullptr), nullptr);
        return test_;
    }
    void TearDown() override {
        // The test refers to nodes of the net, so it is freed before the base fixture tears down.
        // Tests that made none pass null here.
        FreeNetTest_bn(test_);
        CaseFileFixture::TearDown();
    }
    // Collects what a call prints. Console output and user interaction are both switched on for
    // the call and put back afterwards, and earlier messages are cleared first, so the answer
    // holds the text of this call alone.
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
    // The counts are multiplicities: 3 + 1 + 1 cases with a known A give a total of 5. The last
    // row, weight 2, has no value for A and therefore adds nothing to A's statistics.
    nettest* t = Run({"A"}, "NumCases\tA\tT\n3\ta0\tt0\n1\ta1\tt0\n1\ta1\tt1\n2\t*\tt1\n");
    const nodeteststats& st = t->stats[0];
    // The uniform prior of A cancels, which leaves the likelihoods: 0.8 / (0.8 + 0.1) = 0.889 for
    // t0 and 0.2 / (0.2 + 0.9) = 0.182 for t1.
    const double p0 = 0.8 / 0.9, p1 = 0.2 / 1.1;
    EXPECT_DOUBLE_EQ(st.total, 5);
    // Predicted a0 on t0 (4 cases: 3 right, 1 wrong), a1 on t1 (right).
    EXPECT_DOUBLE_EQ(st.confusion[0], 3);
    // Rows are actual states and columns predicted ones, so the index is actual * numstates +
    // predicted: 1 * 2 + 0 = 2 is the a1 case taken for a0.
    EXPECT_DOUBLE_EQ(st.confusion[2], 1);
    EXPECT_DOUBLE_EQ(st.confusion[3], 1);
    EXPECT_DOUBLE_EQ(st.errors, 1);
    // The statistics hold weighted sums, and the division by the total comes with the report. Here
    // the sum is 3 * 0.118 + 2.197 + 0.201 = 2.751. The tolerance allows for beliefs kept as
    // floats.
    const double log = 3 * -std::log(p0) + -std::log(1 - p0) + -std::log(1 - p1);
    EXPECT_NEAR(st.logloss, log, 1e-5);
    // pa is the belief in the actual state and p the belief in a0; the squares of both beliefs
    // enter whichever state was right. With p = 8/9 the loss is 0.025 when a0 is right and 1.580
    // when a1 is.
    auto quad = [](double pa, double p) { return 1 - 2 * pa + p * p + (1 - p) * (1 - p); };
    EXPECT_NEAR(st.quadloss, 3 * quad(p0, p0) + quad(1 - p0, p0) + quad(1 - p1, p1), 1e-5);
    // The belief in the actual state is divided by the length of the belief vector, so higher is
    // better: 0.889 / 0.896 = 0.992 for a0 on t0.
    auto sph = [](double pa, double p) { return pa / std::sqrt(p * p + (1 - p) * (1 - p)); };
    EXPECT_NEAR(st.spherical, 3 * sph(p0, p0) + sph(1 - p0, p0) + sph(1 - p1, p1), 1e-5);
    // Beliefs after the run: no findings on the file's nodes.
    EXPECT_EQ(Node("T")->finding.state, UNDEF_STATE);
}

// The last bin is not kept for certainty: 0.999 falls in it together with 1. The exact end values
// must also stay inside the array, at its first and last bins.
TEST_F(NetTestTest, BinsAtTheEnds) {
    EXPECT_EQ(TestBinOf_bn(0), 0);
    EXPECT_EQ(TestBinOf_bn(1), NUM_TEST_BINS - 1);
    EXPECT_EQ(TestBinOf_bn(0.999), NUM_TEST_BINS - 1);
    EXPECT_EQ(TestBinOf_bn(0.5), 18);
}

TEST_F(NetTestTest, ReportsInfinityAndNoApplicableCases) {
    // Z = z1 makes A = a1 certain: the belief in a0 is 0 where the actual state is a0,
    // and the spherical payoff stays a number.
    nettest* t = Run({"A", "T"}, "A\tT\tZ\na1\t*\tz1\na0\t*\tz1\n");
    // With beliefs (0, 1) and a0 as the actual state the payoff is 0 / sqrt(0 + 1) = 0.
    EXPECT_FALSE(std::isnan(t->stats[0].spherical));
    EXPECT_EQ(t->stats[1].total, 0);
    std::string out = ConsoleText([&] { ReportNodeTest_bn(Node("T"), &t->stats[1]); });
    EXPECT_EQ(out, "\nFor T:\n-----\n\nNo applicable cases\n");
    // A case with belief 0 in the actual state, three times over.
    nodeteststats st;
    // These statistics stand outside a nettest, so the arrays that the initialization sets up are
    // freed by hand at the end of the test.
    InitTestStats_bn(Node("A"), &st);
    // AddTestCase_bn takes the prediction from the node's current beliefs, so writing them
    // directly sets up the case without a case file or an update.
    float* belief = Node("A")->belief;
    belief[0] = 0;
    belief[1] = 1;
    Value actual;
    actual.state = 0;
    AddTestCase_bn(Node("A"), 3, &st, actual);
    // Bins are laid out state by state, NUM_TEST_BINS to a state. The belief 0 in a0 lands in the
    // first bin of row 0 and the belief 1 in a1 in the last bin of row 1, each with the weight 3.
    EXPECT_EQ(st.predictedbins[0 * NUM_TEST_BINS + 0], 3);
    EXPECT_EQ(st.predictedbins[1 * NUM_TEST_BINS + NUM_TEST_BINS - 1], 3);
    EXPECT_EQ(st.errors, 3);
    out = ConsoleText([&] { ReportNodeTest_bn(Node("A"), &st); });
    // The loss of a zero belief is -log(0), which the report writes as a word instead of leaving
    // it to number formatting.
    EXPECT_NE(out.find("  Logarithmic loss = INFINITY\n"), std::string::npos) << out;
    // A two-state node gets the cutoff table "Quality of Test"; the three-state Z further down
    // gets "Sensitivity of Test" in its place.
    EXPECT_NE(out.find("Quality of Test"), std::string::npos);
    EXPECT_EQ(out.find("Sensitivity of Test"), std::string::npos);
    EXPECT_NE(out.find("Confusion:\n  ...Predicted..\n      a0      a1    Actual\n"), std::string::npos) << out;
    // A multiplicity beyond the int range prints as the largest int, not as whatever the
    // conversion would make of it.
    AddTestCase_bn(Node("A"), 1e12, &st, actual);
    out = ConsoleText([&] { ReportNodeTest_bn(Node("A"), &st); });
    EXPECT_NE(out.find("       0  2147483647    a0\n"), std::string::npos) << out;
    // The struct itself is on the stack, so only its three arrays are released.
    freemem_ut(st.confusion);
    freemem_ut(st.actualbins);
    freemem_ut(st.predictedbins);
}

TEST_F(NetTestTest, RefusesUncompiledAndDecisionNets) {
    // A zero JuncStep makes the net count as uncompiled. Making the test still works; it is the
    // run over the case file that is refused.
    net->JuncStep = 0;
    test_ = NewNetTest_bn(*List({"A"}), nullptr);
    EXPECT_EQ(ReportsOf([&] { TestNetWithCaseFile_bn(test_, File("A\na0\n"), nullptr); }),
              std::vector<int32_t>{-2448});
}

// Whole reports, written out by hand from the beliefs P(a0 | t0) = 8/9 and
// P(a0 | t1) = 2/11 (and Z's mixtures of them), with multiplicities large enough to close
// several calibration groups and to print rows between the ends of the cutoff table.
TEST_F(NetTestTest, WholeReportsOfTwoAndThreeStateNodes) {
    // The weights add up to 55. The prediction is a0 on t0 and a1 on t1, so 10 + 5 cases are
    // wrong: 15 / 55 = 27.27%. The logarithmic loss is 36.04 / 55 = 0.6552.
    nettest* t = Run({"A"}, "NumCases\tA\tT\n30\ta0\tt0\n10\ta1\tt0\n10\ta1\tt1\n5\ta0\tt1\n");
    // Calibration sets a belief against the observed share: a0 was believed at 0.889 in 40 cases
    // and was right in 30, hence 75. In the cutoff table a0 is the positive state: at 20 the
    // sensitivity is 30 / 35 = 85.71 and the specificity 10 / 20 = 50.
    EXPECT_EQ(ConsoleText([&] { ReportNodeTest_bn(Node("A"), &t->stats[0]); }),
        "\n"
        "For A:\n"
        "-----\n"
        "\n"
        "Confusion:\n"
        "  ...Predicted..\n"
        "      a0      a1    Actual\n"
        "  ------  ------    ------\n"
        "      30       5    a0\n"
        "      10      10    a1\n"
        "\n"
        "Error rate = 27.27%\n"
        "\n"
        "Scoring Rule Results:\n"
        "  Logarithmic loss = 0.6552\n"
        "  Quadratic loss   = 0.4345\n"
        "  Spherical payoff = 0.761\n"
        "\n"
        "Calibration:\n"
        "  a0         0-20:     33.3 | 20-90:    75   | \n"
        "  a1         0-15:     25   | 15-85:    66.7 | \n"
        "  Total      0-15:     25   | 15-20:    33.3 | 20-85:    66.7 | 85-90:    75   | \n"
        "\n"
        "Times Surprised (percentage):\n"
        "               .................Predicted Probability....................\n"
        "  State        < 1%             < 10%             > 90%             > 99%\n"
        "  -----        ----             -----             -----             -----\n"
        "  a0           0.00 (0/0)       0.00 (0/0)        0.00 (0/0)        0.00 (0/0)\n"
        "  a1           0.00 (0/0)       0.00 (0/0)        0.00 (0/0)        0.00 (0/0)\n"
        "  Total        0.00 (0/0)       0.00 (0/0)        0.00 (0/0)        0.00 (0/0)\n"
        "\n"
        "Quality of Test:\n"
        "  Cutoff   Sensitivity   Specificity    Predictive   Predict-Neg\n"
        "       0        100.00          0.00         63.64        100.00\n"
        "      20         85.71         50.00         75.00         66.67\n"
        "      90          0.00        100.00        100.00         36.36\n"
        "     100          0.00        100.00        100.00         36.36\n"
        "\n"
        "-------------------------------------------------------------------------------\n");
    // Run would otherwise lose the first test; t is not used again until it is assigned below.
    FreeNetTest_bn(test_);
    // On t0 the beliefs in Z are (0.917, 0.028, 0.056), so z0 is predicted; on t1 they are (0.386,
    // 0.205, 0.409), so z2 is. Wrong cases are 5 + 8 + 7 = 20 of 70, or 28.57%.
    t = Run({"Z"}, "NumCases\tZ\tT\n40\tz0\tt0\n5\tz1\tt0\n10\tz2\tt1\n8\tz1\tt1\n7\tz0\tt1\n");
    // The surprise table counts misses at confident beliefs: z0 was believed above 90% in the 45
    // cases with t0 and was not the state in 5 of them, which prints as 11.11 (5/45).
    EXPECT_EQ(ConsoleText([&] { ReportNodeTest_bn(Node("Z"), &t->stats[0]); }),
        "\n"
        "For Z:\n"
        "-----\n"
        "\n"
        "Confusion:\n"
        "  .......Predicted......\n"
        "      z0      z1      z2    Actual\n"
        "  ------  ------  ------    ------\n"
        "      40       0       7    z0\n"
        "       5       0       8    z1\n"
        "       0       0      10    z2\n"
        "\n"
        "Error rate = 28.57%\n"
        "\n"
        "Scoring Rule Results:\n"
        "  Logarithmic loss = 0.7098\n"
        "  Quadratic loss   = 0.3782\n"
        "  Spherical payoff = 0.7735\n"
        "\n"
        "Calibration:\n"
        "  z0         0-40:     28   | 40-95:    88.9 | \n"
        "  z1         0-5:      11.1 | 5-30:     32   | \n"
        "  z2         0-10:     0    | 10-50:    40   | \n"
        "  Total      0-5:      11.1 | 5-10:     0    | 10-30:    32   | 30-40:    28   | 40-50:    40   | 50-95:    88.9 | \n"
        "\n"
        "Times Surprised (percentage):\n"
        "               .................Predicted Probability....................\n"
        "  State        < 1%             < 10%             > 90%             > 99%\n"
        "  -----        ----             -----             -----             -----\n"
        "  z0           0.00 (0/0)       0.00 (0/0)       11.11 (5/45)       0.00 (0/0)\n"
        "  z1           0.00 (0/0)      11.11 (5/45)       0.00 (0/0)        0.00 (0/0)\n"
        "  z2           0.00 (0/0)       0.00 (0/45)       0.00 (0/0)        0.00 (0/0)\n"
        "  Total        0.00 (0/0)       5.56 (5/90)      11.11 (5/45)       0.00 (0/0)\n"
        "\n"
        "Sensitivity of Test:\n"
        "  z0         0     100    | 95    0      | 100   0      | \n"
        "  z1         0     100    | 30    0      | 100   0      | \n"
        "  z2         0     100    | 50    0      | 100   0      | \n"
        "\n"
        "-------------------------------------------------------------------------------\n");
}

// Copies the statistics into one flat vector, so that two runs can be compared after the first
// test is freed. The bin arrays have one row more than the node has states, hence numstates + 1.
std::vector<double> Snapshot(const nodeteststats& st) {
    std::vector<double> all(st.confusion, st.confusion + st.numstates * st.numstates);
    all.insert(all.end(), st.actualbins, st.actualbins + (st.numstates + 1) * st.numbins);
    all.insert(all.end(), st.predictedbins, st.predictedbins + (st.numstates + 1) * st.numbins);
    for (double v : {st.total, st.errors, st.logloss, st.quadloss, st.spherical}) all.push_back(v);
    return all;
}

// A case whose findings are impossible (Z = z1 never goes with A = a0) counts for
// nothing; the statistics are those of the other cases alone.
TEST_F(NetTestTest, AnImpossibleCaseLeavesTheStatisticsAlone) {
    // The snapshot is a copy, so it stays valid when the test is freed on the next line to make
    // room for the second run.
    const std::vector<double> alone = Snapshot(Run({"T"}, "A\tZ\tT\na1\tz1\tt0\n")->stats[0]);
    FreeNetTest_bn(test_);
    std::vector<int32_t> reports;
    // Impossible cases stand both before and after the good one, so a trace left by a rejected
    // case in the sums or in the next case's findings would show.
    const std::vector<double> with =
        Snapshot(Run({"T"}, "A\tZ\tT\na0\tz1\tt1\na1\tz1\tt0\na0\tz1\tt0\n")->stats[0]);
    // Exact equality is right here, because both runs add up the same single case.
    EXPECT_EQ(with, alone);
    for (double v : with) EXPECT_FALSE(std::isnan(v));
}

// Columns that name no node are listed once; findings on the file's nodes are removed
// with a warning each; decision nets are refused; auto-update comes back on every exit.
TEST_F(NetTestTest, FileColumnsFindingsAndRefusals) {
    // T is a column of the file below, so this finding would get in the way of the cases' own
    // values for T.
    EnterStateFinding_bn(Node("T"), 0, false);
    std::vector<int32_t> reports;
    // The two collectors are nested so that one run yields both the printed text and the report
    // numbers.
    const std::string text = ConsoleText([&] {
        reports = ReportsOf([&] { Run({"A"}, "A\tNope\tT\tOther\na0\tx\tt0\ta\na1\ty\tt1\tb\n"); });
    });
    // The finding on T gives the single report; the unknown columns are printed as text and add no
    // number.
    EXPECT_EQ(reports, std::vector<int32_t>{-2335});
    const std::string listed = "referred to these nodes not in net 'Tested':\n  Nope, Other\n";
    // This must stop the test on failure, because the search for a second listing starts one past
    // the position found here.
    ASSERT_NE(text.find(listed), std::string::npos) << text;
    EXPECT_EQ(text.find(listed, text.find(listed) + 1), std::string::npos);
    // Unknown columns do not spoil a case: both rows still count.
    EXPECT_EQ(test_->stats[0].total, 2);
    EXPECT_EQ(Node("T")->finding.state, UNDEF_STATE);

    // Both flags are on before a run that fails at opening its file, since missing.cas was never
    // written. The error exit has to restore them just as a finished run does.
    net->autoupdate = net->autoupdatemode = true;
    FreeNetTest_bn(test_);
    test_ = NewNetTest_bn(*List({"A"}), nullptr);
    EXPECT_NE(TestNetWithCaseFile_bn(test_, Spec("missing.cas"), nullptr), nullptr);
    EXPECT_TRUE(net->autoupdate);
    EXPECT_TRUE(net->autoupdatemode);

    FreeNetWithViews_bn(net);
    inchanrec_sy* chan = openinchan_sy(R"(// ~->[DNET-1]->~
bnet Decide {
node A { kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.5, 0.5); };
node D { kind = DECISION; discrete = TRUE; states = (go, stay); parents = (A); };
};
)", nullptr, FROM_STRING);
    net = ReadNetText_bn(chan, nullptr);
    closeinchan_sy(&chan);
    nettest* refused = nullptr;
    // The decision node D is enough for a refusal, although the list names only the nature node A.
    // No test is made, so the answer is null.
    EXPECT_EQ(ReportsOf([&] { refused = NewNetTest_bn(*List({"A"}), nullptr); }), std::vector<int32_t>{-2363});
    EXPECT_EQ(refused, nullptr);
}

// A halt prints the reports of the cases read so far and warns how far it got.
TEST_F(NetTestTest, AHaltReportsTheCasesSoFar) {
    WriteWholeFile(Path("h.cas"), "A\tT\na0\tt0\na1\tt1\na0\tt0\na1\tt1\n");
    // Scripts the user's halt, so that the run stops before it has finished the four cases.
    ScriptHalt_fc(2);
    std::vector<int32_t> reports;
    const std::string text = ConsoleText([&] { reports = ReportsOf([&] { RunNetTest_bn(*List({"A"}), Spec("h.cas")); }); });
    // The halt is reported as one warning, and the report for A is printed all the same.
    EXPECT_EQ(reports, std::vector<int32_t>{-2336});
    EXPECT_NE(text.find("\nFor A:"), std::string::npos) << text;
}

TEST_F(NetTestTest, TheCommandAsksForTheFile) {
    // An empty node list is refused with its own report, before a file name is scripted for the
    // prompt.
    EXPECT_EQ(ReportsOf([&] { TestWithCasesCmd_bn(*List({})); }), std::vector<int32_t>{-2334});
    WriteWholeFile(Path("cmd.cas"), "A\tT\na0\tt0\n");
    ShowMessages(true);
    // The scripted text is the answer to the command's question for the case file.
    display.ScriptTexts({Path("cmd.cas").c_str()});
    const std::string text = ConsoleText([&] { TestWithCasesCmd_bn(*List({"A"})); });
    EXPECT_NE(text.find("\nFor A:\n-----\n\nConfusion:"), std::string::npos) << text;
}

}  // namespace
