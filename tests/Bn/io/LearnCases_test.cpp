// Learning tables from case files and from findings, counted by hand on small files.
#include "Bn/io/LearnCases.h"
#include "Bn/api/LearnCasesApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "NetModel/StateValues.h"
#include "Bn/io/CaseFileRead.h"
#include "Bn/evidence/Findings.h"
#include "Bn/inference/Simulate.h"
#include "Face/Display.h"
#include "NetModel/Relation.h"
#include "Bn/env/ApiFrame.h"
#include "support/CaseFiles.h"

namespace {

// A -> B, A -> D (a function of A), D -> C; Dec a decision parent of E; U a utility and K
// a constant; D2 the same function of A as an equation, parent of C2. No tables on B, C
// and C2; A has a CPT with experience 4.
const char* const LEARN_NET = R"(// ~->[DNET-1]->~
bnet Learn {
node A { kind = NATURE; discrete = TRUE; states = (yes, no); parents = (); probs = (0.25, 0.75); numcases = 4; };
node B { kind = NATURE; discrete = TRUE; states = (lo, hi); parents = (A); };
node D { kind = NATURE; discrete = TRUE; states = (d0, d1); parents = (A); functable = (d1, d0); };
node C { kind = NATURE; discrete = TRUE; states = (c0, c1); parents = (D); };
node Dec { kind = DECISION; discrete = TRUE; states = (go, stay); parents = (); };
node E { kind = NATURE; discrete = TRUE; states = (e0, e1); parents = (Dec); };
node U { kind = UTILITY; discrete = FALSE; parents = (A); };
node K { kind = CONSTANT; discrete = TRUE; states = (k0, k1); parents = (); };
node D2 { kind = NATURE; discrete = TRUE; states = (d0, d1); parents = (A); equation = "D2 (A) = 1 - A"; };
node C2 { kind = NATURE; discrete = TRUE; states = (c0, c1); parents = (D2); };
};
)";

class LearnCasesTest : public CaseFileFixture {
  protected:
    void SetUp() override {
        CaseFileFixture::SetUp();
        FreeNetWithViews_bn(net);
        inchanrec_sy* chan = openinchan_sy(LEARN_NET, nullptr, FROM_STRING);
        net = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
        ASSERT_NE(net, nullptr);
    }

    filespec* File(const std::string& name, const std::string& text) {
        WriteWholeFile(Path(name), text);
        return Spec(name);
    }

    // The node's CPT as probabilities, then its experience per row.
    std::vector<double> Probs(const char* name) {
        rel& r = Node(name)->rel;
        r.MakeProbsCurrent();
        std::vector<double> out;
        for (int i = 0; i < r.probs.size; ++i) out.push_back(r.probs.table[i] * r.probs.factor);
        return out;
    }
    std::vector<double> Experience(const char* name) {
        rel& r = Node(name)->rel;
        r.MakeProbsCurrent();
        std::vector<double> out;
        for (int i = 0; i < r.NumParentConfigs(); ++i) out.push_back(r.experience ? r.experience[i] : -1);
        return out;
    }
    // The raw cells (counts or probabilities) and experience, exactly.
    std::vector<float> Cells(const char* name) {
        rel& r = Node(name)->rel;
        std::vector<float> out(r.probs.table, r.probs.table + r.probs.size);
        if (r.experience) out.insert(out.end(), r.experience, r.experience + r.NumParentConfigs());
        out.push_back(r.probscurrent ? 1.0f : 0.0f);
        return out;
    }
};

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "entry " << i;
}

// Weights: NumCases x degree; a missing parent teaches that node nothing; a -3 line
// (unknown state) and a likelihood teach nothing; A starts from 4 cases (1 yes, 3 no).
TEST_F(LearnCasesTest, CountsByHandFromAFileWithNumCases) {
    filespec* fs = File("a.cas",
                        "IDnum\tNumCases\tA\tB\n"
                        "1\t3\tyes\thi\n"
                        "2\t1\tyes\tlo\n"
                        "3\t1\tno\t*\n"
                        "4\t1\t*\thi\n"
                        "5\t1\tmaybe\thi\n"
                        "6\t1\tno\t(0.3 0.7)\n");
    EXPECT_EQ(LearnFromCaseFile_bn(net, *List({"A", "B"}), fs, 2.0), NO_MORE_CASES);
    // A: yes 1 + 6 + 2 = 9, no 3 + 2 + 2 = 7.
    ExpectNear(Probs("A"), {9.0 / 16, 7.0 / 16});
    ExpectNear(Experience("A"), {16});
    // B | yes: lo 1 + 2, hi 1 + 6; B | no untouched defaults 1, 1.
    ExpectNear(Probs("B"), {0.3, 0.7, 0.5, 0.5});
    ExpectNear(Experience("B"), {10, 2});
}

// The parent's state is calculated per case, from a function table or an equation.
TEST_F(LearnCasesTest, ADeterministicParentWithoutAColumnIsCalculatedPerCase) {
    filespec* fs = File("d.cas", "A\tC\tC2\nyes\tc1\tc1\nno\tc0\tc0\nno\tc0\tc0\n");
    EXPECT_EQ(LearnFromCaseFile_bn(net, *List({"C", "C2"}), fs, 1.0), NO_MORE_CASES);
    // D = d1 when A = yes, d0 when A = no.
    ExpectNear(Probs("C"), {3.0 / 4, 1.0 / 4, 1.0 / 3, 2.0 / 3});
    ExpectNear(Probs("C2"), {3.0 / 4, 1.0 / 4, 1.0 / 3, 2.0 / 3});
}

// A halt keeps what was learned and says how far it got.
TEST_F(LearnCasesTest, AHaltKeepsTheCasesLearnedSoFar) {
    filespec* fs = File("h.cas", "A\nyes\nyes\nyes\nyes\n");
    ShowMessages(true);
    display.messages.clear();
    ScriptHalt_fc(2);
    EXPECT_EQ(LearnFromCaseFile_bn(net, *List({"A"}), fs, 1.0), 0);
    ExpectNear(Experience("A"), {6});
    EXPECT_NE(display.messages.find("Only 2 cases were incorporated before action was halted ("), std::string::npos)
        << display.messages;
}

// Incorp Case File asks the file, then the degree until it is a finite number.
TEST_F(LearnCasesTest, IncorpCaseFileAsksTheFileAndAFiniteDegree) {
    EXPECT_EQ(ReportsOf([&] { IncorpCaseFileCmd_bn(*List({})); }), std::vector<int32_t>{-2096});
    File("c.cas", "A\nyes\n");
    ShowMessages(true);
    display.ScriptTexts({Path("c.cas").c_str(), "INFINITY", "3"});
    IncorpCaseFileCmd_bn(*List({"A"}));
    ExpectNear(Experience("A"), {7});
    ExpectNear(Probs("A"), {4.0 / 7, 3.0 / 7});
}

TEST_F(LearnCasesTest, LearningThenUnlearningRestoresTheCells) {
    filespec* fs = File("u.cas", "A\tB\nyes\thi\nno\tlo\n");
    ASSERT_EQ(LearnFromCaseFile_bn(net, *List({"A"}), fs, 1.0), NO_MORE_CASES);
    Node("A")->rel.MakeProbsCounts();
    const std::vector<float> counts = Cells("A");
    ASSERT_EQ(LearnFromCaseFile_bn(net, *List({"A"}), fs, 1.0), NO_MORE_CASES);
    ASSERT_EQ(LearnFromCaseFile_bn(net, *List({"A"}), fs, -1.0), NO_MORE_CASES);
    EXPECT_EQ(Cells("A"), counts);
}

// Unlearning more than was learned stops with -2189 and leaves every table as it was,
// with undo on and off; the failed run leaves nothing to undo or redo.
TEST_F(LearnCasesTest, UnlearningTooMuchLeavesEveryTableAsBefore) {
    filespec* fs = File("x.cas", "IDnum\tA\tB\n7\tyes\thi\n8\tyes\thi\n9\tyes\thi\n");
    const int32_t saved = NumUndos_bn;
    for (int32_t undos : {saved, 0}) {
        NumUndos_bn = undos;
        const std::vector<float> a = Cells("A");
        undorec* head = net->undos;
        std::vector<int32_t> reports;
        int32_t result = 0;
        reports = ReportsOf([&] { result = LearnFromCaseFile_bn(net, *List({"B", "A"}), fs, -1.0); });
        EXPECT_EQ(result, -1);
        EXPECT_NE(std::find(reports.begin(), reports.end(), -2189), reports.end());
        EXPECT_NE(std::string(LastText()).find("(at case 8)"), std::string::npos) << LastText();
        EXPECT_EQ(Cells("A"), a);
        EXPECT_FALSE(Node("B")->rel.probs.IsAllocated());
        EXPECT_EQ(net->undos, head);
        EXPECT_EQ(net->redos, nullptr);
    }
    // A case count past what a table holds stops the same way, with its own report.
    filespec* huge = File("huge.cas", "IDnum\tNumCases\tA\n4\t1e38\tyes\n");
    const std::vector<float> a = Cells("A");
    int32_t result = 0;
    EXPECT_EQ(ReportsOf([&] { result = LearnFromCaseFile_bn(net, *List({"A"}), huge, 10.0); }),
              std::vector<int32_t>{-2588});
    EXPECT_EQ(result, -1);
    EXPECT_NE(std::string(LastText()).find("(at case 4)"), std::string::npos) << LastText();
    EXPECT_EQ(Cells("A"), a);
    NumUndos_bn = saved;
}

TEST_F(LearnCasesTest, OneUndoTakesBackALearningRun) {
    if (NumUndos_bn == 0) GTEST_SKIP() << "undo off";
    filespec* fs = File("o.cas", "A\tB\nyes\thi\n");
    const std::vector<float> a = Cells("A");
    ASSERT_EQ(LearnFromCaseFile_bn(net, *List({"A", "B"}), fs, 1.0), NO_MORE_CASES);
    EXPECT_NE(Cells("A"), a);
    EXPECT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_EQ(Cells("A"), a);
    EXPECT_FALSE(Node("B")->rel.probs.IsAllocated());
}

TEST_F(LearnCasesTest, AddCaseFileNodesAddsNodesAndStatesAndUndoesAsOne) {
    WriteWholeFile(Path("n.cas"), "A\tNew\tB\nyes\tred\tvery\nno\tblue\tlo\n");
    ShowMessages(true);
    display.ScriptTexts({Path("n.cas").c_str()});
    AddCaseFileNodesCmd_bn(net);
    EXPECT_EQ(display.files.size(), 1u);
    ASSERT_NE(Node("New"), nullptr);
    EXPECT_EQ(Node("New")->var.numstates, 2);
    EXPECT_EQ(Node("B")->var.numstates, 3);
    if (NumUndos_bn == 0) return;
    EXPECT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_EQ(Node("New"), nullptr);
    EXPECT_EQ(Node("B")->var.numstates, 2);
}

// Findings as one case: decision nodes and nodes with an unknown family member are
// skipped; unlearning below zero gives -2190 and the cell stays.
TEST_F(LearnCasesTest, FindingsAsOneCase) {
    EnterStateFinding_bn(Node("A"), 0, false);
    EnterStateFinding_bn(Node("B"), 1, false);
    EnterStateFinding_bn(Node("Dec"), 0, false);
    EnterStateFinding_bn(Node("K"), 1, false);
    LearnFindingsAsCase_bn(*List({"A", "B", "Dec", "E", "U", "K"}), 1.0);
    ExpectNear(Experience("A"), {5});
    ExpectNear(Probs("A"), {2.0 / 5, 3.0 / 5});
    ExpectNear(Probs("B"), {1.0 / 3, 2.0 / 3, 0.5, 0.5});
    EXPECT_FALSE(Node("E")->rel.probs.IsAllocated());
    EXPECT_FALSE(Node("Dec")->rel.probs.IsAllocated());
    EXPECT_FALSE(Node("K")->rel.probs.IsAllocated());
    EXPECT_FALSE(Node("U")->rel.probs.IsAllocated());

    Node("B")->rel.MakeProbsCounts();
    const std::vector<float> b = Cells("B");
    std::vector<int32_t> reports = ReportsOf([&] { LearnFindingsAsCase_bn(*List({"B"}), -5.0); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2190});
    EXPECT_EQ(Cells("B"), b);

    // A weight no table cell can hold is refused the same way, and the table stays usable.
    reports = ReportsOf([&] { LearnFindingsAsCase_bn(*List({"B"}), 1e300); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2428});
    EXPECT_STREQ(LastText(), "couldn't learn (degree = 1e+300) for node 'B', because a count of its table would be "
                             "beyond the largest a table holds");
    EXPECT_EQ(Cells("B"), b);
    if (NumUndos_bn > 0) {  // the refused count's step takes nothing back
        EXPECT_TRUE(UndoLast_bn(net, zerotik_ut, false));
        EXPECT_EQ(Cells("B"), b);
    }
    EXPECT_TRUE(Node("B")->rel.MakeProbsCurrent());
    ExpectNear(Probs("B"), {1.0 / 3, 2.0 / 3, 0.5, 0.5});
}

TEST_F(LearnCasesTest, InterfaceChecksUpdatingAndDegree) {
    filespec* fs = File("i.cas", "A\nyes\n");
    const std::vector<float> a = Cells("A");
    EXPECT_EQ(ReportsOf([&] { CaseFileRevisesProbs_bn(fs, List({"A"}), 1, 1.0); }), std::vector<int32_t>{-5539});
    EXPECT_EQ(ReportsOf([&] { CaseRevisesProbs_bn(List({"A"}), 1, 1.0); }), std::vector<int32_t>{-5540});
    EXPECT_EQ(ReportsOf([&] { CaseRevisesProbs_bn(List({"A"}), 0, INFINITY_DBL); }), std::vector<int32_t>{-5586});
    EXPECT_EQ(ReportsOf([&] { CaseRevisesProbs_bn(List({"A"}), 0, std::nan("")); }), std::vector<int32_t>{-5586});
    EXPECT_EQ(Cells("A"), a);
    ArgumentChecking_pz(NoCheck, env);
    CaseFileRevisesProbs_bn(fs, List({"A"}), 1, 1.0);
    ExpectNear(Experience("A"), {5});
}

TEST_F(LearnCasesTest, CanDetermineNodeEndsOnCycles) {
    const int64_t col = NewUniqueLabel_bn(), known = NewUniqueLabel_bn();
    // D's parent A has no column and no function: neither D nor its child C is known.
    EXPECT_FALSE(CanDetermineNode_bn(Node("C"), col, known, false));
    Node("A")->label = col;
    EXPECT_TRUE(CanDetermineNode_bn(Node("D"), col, known, true));
    EXPECT_EQ(Node("D")->label2, known);
    EXPECT_FALSE(CanDetermineNode_bn(Node("B"), col, known, false));
    // D made a parent of itself (by hand, past the edits' checks): the walk meets D on its
    // own path, answers no and ends.
    const int64_t fresh = NewUniqueLabel_bn();
    bndlist& preds = Node("D")->preds;
    preds.add(Node("D"));
    EXPECT_FALSE(CanDetermineNode_bn(Node("D"), col, fresh, true));
    EXPECT_FALSE(CanDetermineNode_bn(Node("C"), col, fresh, false));
    preds.count -= 1;
}

}  // namespace

namespace {

bnet* ReadNetFile(const std::string& path) {
    inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
    bnet* read = ReadNetText_bn(chan, path.c_str());
    closeinchan_sy(&chan);
    return read;
}

// Cases simulated from alarm and learned into a copy without tables: every cell is the
// default experience plus the file's own tally of its configuration, and every row with
// at least 500 cases lies within 4 standard errors (plus the experience's pull) of the
// original CPT.
class LearnAlarmTest : public CaseFileFixture {};

TEST_F(LearnAlarmTest, SimulatedCasesLearnedBackIntoACopyWithoutTables) {
    seedrandgen_ut(3, globalrandgen_ut);
    bnet* original = ReadNetFile(std::string(TARVEK_NETS_DIR) + "/alarm.dne");
    ASSERT_NE(original, nullptr);
    const int64_t numcases = 20000;
    ASSERT_EQ(SimulateCasesForward_bn(original->nodes, numcases, Path("alarm.cas").c_str(), -1, 0, false), 0);
    FreeNetWithViews_bn(net);
    net = ReadNetFile(std::string(TARVEK_NETS_DIR) + "/alarm.dne");
    ASSERT_NE(net, nullptr);
    for (int32_t i = 0; i < net->nodes.num(); ++i) DeleteNodeTables_bn(net->nodes.nth(i));
    ASSERT_EQ(LearnFromCaseFile_bn(net, net->nodes, Spec("alarm.cas"), 1.0), NO_MORE_CASES);

    // The test's own tally, column by column.
    std::ifstream in(Path("alarm.cas"));
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    {
        std::istringstream header(line);
        for (std::string w; header >> w;) names.push_back(w);
    }
    std::vector<std::vector<int>> rows;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<int> states;
        for (size_t c = 0; c < names.size(); ++c) {
            std::string w;
            fields >> w;
            states.push_back(StateOfName_bn(w.c_str(), FindNodeNamed_bn(names[c].c_str(), net)));
        }
        rows.push_back(states);
    }
    ASSERT_EQ(static_cast<int64_t>(rows.size()), numcases);
    for (int32_t i = 0; i < net->nodes.num(); ++i) {
        bnode* node = net->nodes.nth(i);
        bnode* was = FindNodeNamed_bn(node->var.name, original);
        const bndlist& family = node->preds_self;
        std::vector<int> columns;
        for (int32_t m = 0; m < family.num(); ++m)
            columns.push_back(int(std::find(names.begin(), names.end(), family.nth(m)->var.name) - names.begin()));
        std::vector<double> tally(static_cast<size_t>(node->rel.probs.size), 0);
        for (const auto& r : rows) {
            int64_t cell = 0;
            for (size_t m = 0; m < columns.size(); ++m) cell = cell * family.nth(int32_t(m))->var.numstates + r[columns[m]];
            tally[size_t(cell)] += 1;
        }
        rel& learned = node->rel;
        ASSERT_FALSE(learned.probscurrent) << node->var.name;
        for (int c = 0; c < learned.probs.size; ++c)
            ASSERT_NEAR(learned.probs.table[c] * learned.probs.factor, 1.0 + tally[c], 1e-3) << node->var.name;
        learned.MakeProbsCurrent();
        was->rel.MakeProbsCurrent();
        const int32_t n = node->var.numstates;
        for (int32_t row = 0; row < learned.NumParentConfigs(); ++row) {
            const double total = learned.experience[row] - n;
            if (total < 500) continue;
            for (int32_t s = 0; s < n; ++s) {
                const double p = was->rel.probs.table[row * n + s] * was->rel.probs.factor;
                const double got = learned.probs.table[row * n + s] * learned.probs.factor;
                const double se = std::sqrt(p * (1 - p) / total);
                EXPECT_NEAR(got, p, 4 * se + double(n) / total) << node->var.name << " row " << row;
            }
        }
    }
    FreeNetWithViews_bn(original);
}

}  // namespace
