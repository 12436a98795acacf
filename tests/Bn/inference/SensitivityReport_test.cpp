// The sensitivity report on the hand-worked net: its exact text (every number worked by
// hand from the net's tables), the bounds asked for a discretised query with infinite ends
// and put back bit for bit, and the errors that end it.
#include "Bn/inference/SensitivityReport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Bn/api/Setters.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Display.h"
#include "Face/Waits.h"
#include "support/JuncTreeNets.h"
#include "support/NetFindings.h"
#include "support/SensitivityNets.h"
#include "support/StartedEnvFixture.h"

namespace {

// Q's sensitivity to G, F and H: sorted by the real mean's variance, G (d-separated from Q)
// left out of the details but listed in the summary.
constexpr const char* Q_REPORT =
    "-------------------------------------------------------------------------\n"
    "\n"
    "Sensitivity of 'Q' to findings at 'F':\n"
    "\n"
    "  Probability ranges:   Min         Current     Max         |  RMS Change\n"
    "  low                   0.05085     0.3         0.6585      |  0.2989    \n"
    "  high                  0.3415      0.7         0.9492      |  0.2989    \n"
    "\n"
    "  Mean of Real Value:   3.415       7           9.492       |  2.989     \n"
    "\n"
    "  Variance reduction = 8.933  (42.5 %)\n"
    "  Entropy reduction  = 0.3305  (37.5 %)\n"
    "  Belief Variance    = 0.08933  (42.5 %)\n"
    "-------------------------------------------------------------------------\n"
    "\n"
    "Sensitivity of 'Q' to findings at 'H':\n"
    "\n"
    "  Probability ranges:   Min         Current     Max         |  RMS Change\n"
    "  low                   0.2248      0.3         0.4197      |  0.0949    \n"
    "  high                  0.5803      0.7         0.7752      |  0.0949    \n"
    "\n"
    "  Mean of Real Value:   5.803       7           7.752       |  0.949     \n"
    "\n"
    "  Variance reduction = 0.9006  (4.29 %)\n"
    "  Entropy reduction  = 0.03049  (3.46 %)\n"
    "  Belief Variance    = 0.009006  (4.29 %)\n"
    "-------------------------------------------------------------------------\n"
    "\n"
    "Sensitivity of 'Q' due to a finding at another node:\n"
    "\n"
    "Node                Variance    Mutual      Variance of \n"
    "----                Reduction   Info        Beliefs     \n"
    "F                   8.933       0.33045     0.0893303   \n"
    "H                   0.9006      0.03049     0.0090059   \n"
    "G                   0           0.00000     0.0000000   \n"
    "\n";

class SensitivityReportTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        StartedEnvFixture::SetUp();
        hand = std::make_unique<SensitivityNet>();
        // Console text on, no questions.
        env->ConsoleOutput = 1;
        env->HasUserInteraction = -1;
    }
    void TearDown() override {
        hand.reset();
        StartedEnvFixture::TearDown();
    }

    bnode* Node(const char* name) const { return (*hand)[name]; }
    rept* Report(const char* query, const std::vector<const char*>& names) {
        bndlist list;
        for (const char* name : names) list.add(Node(name));
        rept* result = ReportFindingSensitivity_bn(Node(query), list);
        list.freearray();
        return result;
    }
    // The Messages text from the first line of dashes to the summary's closing blank line
    // (the wait's progress lines come before, its closing line after).
    std::string ReportText() const {
        const std::string& text = display.messages;
        const size_t start = text.find("-----");
        if (start == std::string::npos) return "";
        return text.substr(start, text.rfind("\n\n") + 2 - start);
    }
    std::vector<double> LevelsOf(const char* name) const {
        const Variable& var = Node(name)->var;
        return std::vector<double>(var.levels, var.levels + var.NumLevels());
    }
    static bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    }

    std::unique_ptr<SensitivityNet> hand;
};

TEST_F(SensitivityReportTest, TheReportOfADiscreteQueryWithLevels) {
    const std::vector<FindingCopy> findings = FindingsOf(hand->net);
    EXPECT_EQ(Report("Q", {"G", "F", "H"}), nullptr);
    EXPECT_EQ(ReportText(), Q_REPORT);
    EXPECT_EQ(FindingsOf(hand->net), findings);
    EXPECT_EQ(hand->net->sensitivities.count, 0);
    EXPECT_TRUE(Waits_fc().empty());
}

// The summary shows every name whole: a name longer than the first column widens it for
// every row and the headings, with a space before the first number; short names keep the
// column as it was.
TEST_F(SensitivityReportTest, TheSummaryShowsLongNamesWhole) {
    SetNodeName_bn(Node("F"), "tuberculosis_or_lung_cancer");
    EXPECT_EQ(Report("Q", {"tuberculosis_or_lung_cancer", "H"}), nullptr);
    const std::string text = ReportText();
    const std::string gap(24, ' ');
    EXPECT_NE(text.find("\nNode" + gap + "Variance    Mutual      Variance of \n----" + gap +
                        "Reduction   Info        Beliefs     \n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\ntuberculosis_or_lung_cancer 8.933       0.33045     0.0893303   \n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nH" + std::string(27, ' ') + "0.9006      0.03049     0.0090059   \n"), std::string::npos)
        << text;
    SetNodeName_bn(Node("tuberculosis_or_lung_cancer"), "F");
    display.messages.clear();
    EXPECT_EQ(Report("Q", {"F", "H"}), nullptr);
    EXPECT_NE(ReportText().find("\nH                   0.9006      0.03049     0.0090059   \n"), std::string::npos)
        << ReportText();
}

// An observed query can't be moved: no detail section, and one finding node no summary.
TEST_F(SensitivityReportTest, AnObservedQueryHasNoDetails) {
    SetStateFinding(Node("Q"), 1);
    EXPECT_EQ(Report("Q", {"F"}), nullptr);
    EXPECT_EQ(display.messages.find("Sensitivity of"), std::string::npos);
    EXPECT_NE(display.messages.find("-----"), std::string::npos);
}

// U's ends are infinite: without questions the bounds are two widths (2) beyond the finite
// levels, -3 and 7, so the states' values are -1, 2 and 5; asked, the answers stand
// instead. Either way the levels come back bit for bit.
TEST_F(SensitivityReportTest, InfiniteEndsTakeBoundsThatLastOnlyForTheReport) {
    const std::vector<double> levels = LevelsOf("U");
    EXPECT_EQ(Report("U", {"Q", "G", "H"}), nullptr);
    // Given Q: means 2.12 and 0.86 around 1.238.
    EXPECT_NE(ReportText().find("  Mean of Real Value:   0.86        1.238       2.12        |  0.5774    \n"),
              std::string::npos)
        << ReportText();
    EXPECT_TRUE(SameBits(LevelsOf("U"), levels));
    EXPECT_TRUE(display.CallsOf(DisplayKind_fc::Text).empty());

    display.messages.clear();
    ShowMessages(true);
    display.ScriptTexts({"-5", "9"});
    EXPECT_EQ(Report("U", {"Q", "G", "H"}), nullptr);
    const std::vector<DisplayCall_fc> asked = display.CallsOf(DisplayKind_fc::Text);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].text.find("Enter a realistic lower bound for the first state of U"), std::string::npos);
    EXPECT_NE(asked[1].text.find("Enter a realistic upper bound for the last state of U"), std::string::npos);
    // Values -2, 2 and 6: means 2.16 and 0.48 around 0.984.
    EXPECT_NE(ReportText().find("  Mean of Real Value:   0.48        0.984       2.16        |  "), std::string::npos)
        << ReportText();
    EXPECT_TRUE(SameBits(LevelsOf("U"), levels));

    // An end answered as infinite leaves no real results: their cells read "undef" and the
    // variance reduction goes unprinted.
    display.messages.clear();
    display.ScriptTexts({"-INFINITY", "9"});
    EXPECT_EQ(Report("U", {"Q", "G", "H"}), nullptr);
    EXPECT_NE(ReportText().find("Q                   undef       0.0081168   \n"), std::string::npos) << ReportText();
    EXPECT_EQ(ReportText().find("Variance reduction"), std::string::npos);
    EXPECT_TRUE(SameBits(LevelsOf("U"), levels));
}

// Each way the report ends early leaves the levels, the findings and no measurer behind.
TEST_F(SensitivityReportTest, AHaltACancelAndAConstantNodeEndTheReport) {
    const std::vector<double> levels = LevelsOf("U");
    const std::vector<FindingCopy> findings = FindingsOf(hand->net);
    struct Case {
        const char* what;
        void (*script)(NoDisplay_fc&);
        std::vector<const char*> nodes;
        int32_t number;
    };
    const Case cases[] = {
        {"cancelling the second bound", [](NoDisplay_fc& d) { d.ScriptTexts({"-5", nullptr}); }, {"Q", "H"}, -2328},
        {"a halt", [](NoDisplay_fc&) { ScriptHalt_fc(1); }, {"Q", "H"}, -2328},
        {"a constant among the nodes", [](NoDisplay_fc& d) { d.ScriptTexts({"-5", "9"}); }, {"Q", "K", "H"}, -2376},
    };
    ShowMessages(true);
    for (const Case& c : cases) {
        c.script(display);
        rept* result = Report("U", c.nodes);
        ASSERT_NE(result, nullptr) << c.what;
        EXPECT_EQ(result->number, c.number) << c.what;
        EXPECT_TRUE(SameBits(LevelsOf("U"), levels)) << c.what;
        EXPECT_EQ(FindingsOf(hand->net), findings) << c.what;
        EXPECT_EQ(hand->net->sensitivities.count, 0) << c.what;
        EXPECT_TRUE(Waits_fc().empty()) << c.what;
        abortstate_ut = 0;
        ScriptHalt_fc(0);
    }
}

}  // namespace
