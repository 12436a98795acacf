// Processing case files: control texts to items or report numbers, and whole output files.
#include "Bn/io/ProcessCases.h"

#include <gtest/gtest.h>

#include "Bn/evidence/Findings.h"
#include "Face/Display.h"
#include "support/CaseFiles.h"

namespace {

// A -> T; P(T = t0 | a0) = 0.8, P(t0 | a1) = 0.1; A uniform. D a decision alone.
const char* const PROC_NET = R"(// ~->[DNET-1]->~
bnet Proc {
node A { kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.5, 0.5); };
node T { kind = NATURE; discrete = TRUE; states = (t0, t1); parents = (A); probs = ((0.8, 0.2), (0.1, 0.9)); };
node D { kind = DECISION; discrete = TRUE; states = (go, stay); parents = (); };
};
)";

class ProcessCasesTest : public CaseFileFixture {
  protected:
    void SetUp() override {
        CaseFileFixture::SetUp();
        FreeNetWithViews_bn(net);
        inchanrec_sy* chan = openinchan_sy(PROC_NET, nullptr, FROM_STRING);
        net = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
        ASSERT_NE(net, nullptr);
    }
    std::string Process(const char* control, const std::string& cases) {
        std::vector<processitem> items = ParseControlText_bn(control, net);
        WriteWholeFile(Path("c.cas"), cases);
        EXPECT_EQ(ProcessCaseFile_bn(items, Spec("c.cas"), Spec("out.txt"), net), 0);
        return ReadWholeFile(Path("out.txt"));
    }
};

TEST_F(ProcessCasesTest, ControlTextsToItemsOrReports) {
    struct Row {
        const char* text;
        size_t items;
        std::vector<int32_t> reports;
    } rows[] = {
        {"", 0, {}},
        {"IDnum() freq() caseprob()", 3, {}},
        {"bel(A, a0) belvec(T) mostprob(A) mostprob(A, 2)", 4, {}},
        {"IDnum", 0, {-2409}},
        {"IDnum(x) freq()", 1, {-2410, -2409}},
        {"bel(Q, a0) bel(A, a0)", 1, {-2411}},
        {"bel(A, zz)", 0, {-2414}},
        {"mostprob(A, 3)", 1, {-2415}},
        {"expval(A)", 0, {-2416}},
        {"stddev(A)", 0, {-2417}},
        {"nosuch(A) freq()", 1, {-2418}},
        {"util(A, a0)", 0, {-2471}},
        {"bel(D, go)", 0, {-2412}},
        {"finding(T) // comment\n /* block */ freq() /# other #/", 2, {}},
        {")", 0, {-2409}},
        {"bel(A, a0", 0, {-2413}},
        {"freq() /* never closed", 1, {-4091}},
        {"IDnum freq()", 1, {-2409}},
        {"mostprob(A, x) best(D, 0)", 2, {-2415, -2415}},
        {"utilvec(D) expval(Z)", 1, {-2411}},
        {"// to a lone CR\rfreq()\r\nIDnum()", 2, {}},
    };
    for (const Row& row : rows) {
        std::vector<processitem> items;
        EXPECT_EQ(ReportsOf([&] { items = ParseControlText_bn(row.text, net); }), row.reports) << row.text;
        EXPECT_EQ(items.size(), row.items) << row.text;
    }
}

// A control file's reports name the file and the line of the refused item.
TEST_F(ProcessCasesTest, ControlFileReportsNameTheirPlace) {
    WriteWholeFile(Path("ctl.txt"), "IDnum()\r\nbel(A, zz)\r\nfreq()\r\n");
    std::vector<processitem>* items = nullptr;
    EXPECT_EQ(ReportsOf([&] { items = ReadControlFile_bn(Spec("ctl.txt"), net); }), std::vector<int32_t>{-2414});
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->size(), 2u);
    delete items;
    const std::string text = LastText();
    EXPECT_NE(text.find("unknown state 'zz' of node A"), std::string::npos) << text;
    EXPECT_NE(text.find("ctl.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("line 2"), std::string::npos) << text;
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(ReadControlFile_bn(Spec("none.txt"), net), nullptr); }).size(), 1u);
}

TEST_F(ProcessCasesTest, OutputFiles) {
    EXPECT_EQ(Process("", "A\tT\na0\tt0\n*\tt1\n"), "\n\n\n");
    // No IDnum column: -1; "*" for a node without finding; rank 2 picks the second state.
    EXPECT_EQ(Process("IDnum() freq() finding(A) mostprob(A) mostprob(A, 2) bel(A, a0)", "A\tT\na0\tt0\n*\tt1\n"),
              "IDnum\tfreq\tfinding A\tmost-prob A\t2nd most-prob A\tP(A=a0)\n"
              "-1\t1\ta0\ta0\ta1\t1\n"
              "-1\t1\t*\ta1\ta0\t0.181818\n");
    EXPECT_EQ(Node("T")->finding.state, UNDEF_STATE);
}

TEST_F(ProcessCasesTest, KeptFindingsAreUsedInEveryCase) {
    EnterStateFinding_bn(Node("T"), 0, false);
    // No interaction: the question's default is yes, so findings are retracted and the
    // case values used.
    EXPECT_EQ(Process("belvec(A)", "NumCases\tT\n2\tt1\n"), "probabilities of A\n(0.181818 0.818182)\n");
}

// Answering no keeps the findings: T's column is dropped, its finding is used for every
// case and is still there after the run, while A's values come from the file.
TEST_F(ProcessCasesTest, FindingsKeptWhenTheUserSaysNo) {
    EnterStateFinding_bn(Node("T"), 0, false);
    ShowMessages(true);
    ScriptAnswers({DisplayAnswer_fc::No});
    EXPECT_EQ(Process("finding(T) finding(A) bel(A, a0)", "A\tT\na0\tt1\n*\tt1\n"),
              "finding T\tfinding A\tP(A=a0)\n"
              "t0\ta0\t1\n"
              "t0\t*\t0.888889\n");
    EXPECT_EQ(display.CountOf(DisplayKind_fc::YesNo), 1);
    EXPECT_EQ(Node("T")->finding.state, 0);
    EXPECT_EQ(Node("A")->finding.state, UNDEF_STATE);
}

TEST_F(ProcessCasesTest, OutputFailuresStopTheRun) {
    std::vector<processitem> items = ParseControlText_bn("IDnum() belvec(A)", net);
    WriteWholeFile(Path("c.cas"), "IDnum\tT\n4\tt0\n9\tt1\n");
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(ProcessCaseFile_bn(items, Spec("c.cas"), Spec("no/such/out.txt"), net), -1); }),
              std::vector<int32_t>{-2419});
    std::vector<int32_t> reports =
        ReportsOf([&] { EXPECT_EQ(ProcessCaseFile_bn(items, Spec("c.cas"), Spec("/dev/full"), net), -1); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2470});
    EXPECT_EQ(Node("T")->finding.state, UNDEF_STATE);
    // A halt keeps the lines written and says how far it got.
    ScriptHalt_fc(1);
    reports = ReportsOf([&] { EXPECT_EQ(ProcessCaseFile_bn(items, Spec("c.cas"), Spec("h.txt"), net), 0); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2420});
    EXPECT_EQ(ReadWholeFile(Path("h.txt")), "IDnum\tprobabilities of A\n4\t(0.888889 0.111111)\n");
}

// The command asks the control file, the case file and the output file in turn.
TEST_F(ProcessCasesTest, TheCommandAsksItsThreeFiles) {
    WriteWholeFile(Path("ctl.txt"), "IDnum() mostprob(A)");
    WriteWholeFile(Path("c.cas"), "IDnum\tT\n3\tt0\n");
    ShowMessages(true);
    display.ScriptTexts({Path("ctl.txt").c_str(), Path("c.cas").c_str(), Path("out.txt").c_str()});
    ProcessCasesCmd_bn(net);
    EXPECT_EQ(ReadWholeFile(Path("out.txt")), "IDnum\tmost-prob A\n3\ta0\n");
}

}  // namespace
