// Finding texts as exact strings: intervals of ordered states and thresholds, entry lists
// and their "~" form, state names, numbers and labels, and the text for no finding, each
// as a case file and as a report writes it.
#include "Bn/io/CaseText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "NetModel/Node.h"
#include "Bn/env/Environ.h"
#include "support/StartedEnvFixture.h"
#include "support/HandNodes.h"

namespace {

std::string CaseText(const bnode* node) {
    CharBuf buffer;
    FindingToCaseText_bn(node, &buffer);
    // The return type makes a copy of the characters before the buffer goes away.
    return buffer.c_str();
}

std::string ReportText(const bnode* node, const char* none = "none") {
    CharBuf buffer;
    FindingToText_bn(node, &buffer, none);
    return buffer.c_str();
}

class CaseTextTest : public StartedEnvFixture {
  protected:
    void TearDown() override {
        // The mark is a global that one of the tests changes, so it is put back for those that
        // follow.
        MissingDataChar_pz = '*';
        StartedEnvFixture::TearDown();
    }
    // Gives the node a likelihood finding (the node owns the vector).
    static void Likelihood(bnode* node, std::vector<float> entries) {
        // The node owns its vector, so an earlier one is released before the pointer is replaced.
        node->finding.freelikelihood();
        // A plain state is cleared so that the likelihood is the finding.
        node->finding.state = UNDEF_STATE;
        node->finding.likelihood = newarray_ut<float>(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            node->finding.likelihood[i] = entries[i];
    }

    HandNodes nodes;
};

TEST_F(CaseTextTest, LikelihoodsOfFourNamedStates) {
    bnode* node = nodes.Make("D", {"low", "mid", "high", "top"});
    struct Text {
        int32_t measure;
        std::vector<float> likelihood;
        const char* casetext;
    };
    const float third = 1.0f / 3;
    // Unless the measure is NOMINAL or LOCAL, an unbroken run of ones among zeros becomes an
    // interval that includes both states it names, and a side reaching the first or last state is
    // left out. Any other weight forces a list, which omits zeros and gives no number for 1. The
    // "~" form lists what differs from 1 instead, here a single entry. All ones say nothing and
    // give an empty text.
    const Text texts[] = {
        {ORDINAL, {0, 1, 1, 0}, ">mid<high"},
        {ORDINAL, {1, 1, 0, 0}, "<mid"},
        {INTERVAL, {0, 0, 1, 1}, ">high"},
        {UNKNOWN_MEASURE, {0, 1, 0, 0}, ">mid<mid"},
        {ORDINAL, {1, 1, 1, 1}, ""},
        {ORDINAL, {0.5f, 1, 1, 0}, "(low 0.5, mid, high)"},
        {NOMINAL, {0, 1, 1, 0}, "(mid, high)"},
        {NOMINAL, {0.5f, 0, 1, 0}, "(low 0.5, high)"},
        {NOMINAL, {1, 1, 1, 0}, "~(top)"},
        {NOMINAL, {1, 1, 1, 0.25f}, "~(top 0.25)"},
        {LOCAL, {1, 1, 0.25f, 0}, "(low, mid, high 0.25)"},
        {NOMINAL, {third, 1, 0, 0}, "(low 0.33333334, mid)"},
    };
    // The report check after the loop uses the likelihood of the last row, so the row with the
    // thirds has to stay last.
    for (const Text& t : texts) {
        node->var.measure = t.measure;
        Likelihood(node, t.likelihood);
        EXPECT_EQ(CaseText(node), t.casetext) << t.casetext;
    }
    // Reports name states by label and keep six digits.
    EXPECT_EQ(ReportText(node), "(low 0.333333, mid)");
    node->var.measure = ORDINAL;
    Likelihood(node, {0, 1, 1, 0});
    // Only the second state has a label; the others fall back on their names. Case texts ignore
    // labels altogether.
    char* titles[] = {nullptr, const_cast<char*>("Middle"), nullptr, nullptr};
    node->var.statetitles = titles;
    EXPECT_EQ(ReportText(node), ">Middle<high");
    EXPECT_EQ(CaseText(node), ">mid<high");
    // The array is local to this test, so the node must not keep pointing to it.
    node->var.statetitles = nullptr;
}

TEST_F(CaseTextTest, StatesValuesAndNoFinding) {
    bnode* named = nodes.Make("N", {"low", "high"});
    bnode* unnamed = nodes.Make("U", {});
    // Three states without names: a case file writes the number counted from 0 after "#", a report
    // writes it after "state".
    unnamed->var.numstates = 3;
    bnode* real = nodes.Levels("X", CONTINUOUS, {0, 10});
    // Without states the node is written by its real value.
    real->var.numstates = 0;

    named->finding.state = 1;
    EXPECT_EQ(CaseText(named), "high");
    EXPECT_EQ(ReportText(named), "high");
    unnamed->finding.state = 2;
    EXPECT_EQ(CaseText(unnamed), "#2");
    EXPECT_EQ(ReportText(unnamed), "state2");

    struct Number {
        double value;
        const char* casetext;
        const char* reporttext;
    };
    // Case texts carry enough digits to read back the same number, sixteen for a third, while
    // reports stop at six, which turns 1234567 into 1.23457e+06.
    const Number numbers[] = {
        {2.5, "2.5", "2.5"},
        {0.1, "0.1", "0.1"},
        {1234567, "1234567", "1.23457e+06"},
        {-1e-7, "-1e-07", "-1e-07"},
        {1.0 / 3, "0.3333333333333333", "0.333333"},
    };
    for (const Number& n : numbers) {
        real->finding.value = n.value;
        EXPECT_EQ(CaseText(real), n.casetext);
        EXPECT_EQ(ReportText(real), n.reporttext);
    }

    real->finding.value = UNDEF_DBL;
    EXPECT_EQ(CaseText(real), "*");
    EXPECT_EQ(ReportText(real), "none");
    EXPECT_EQ(ReportText(real, nullptr), "");
    MissingDataChar_pz = '?';
    EXPECT_EQ(CaseText(real), "?");
    // A null character as the mark writes nothing at all.
    MissingDataChar_pz = '\0';
    EXPECT_EQ(CaseText(real), "");
}

TEST_F(CaseTextTest, IntervalsOfADiscretisedNodeAreItsThresholds) {
    // Four levels bound three states, so state 1 runs from 1.2345678 to 5. Ones for states 1 and 2
    // need just the lower threshold, ones for 0 and 1 just the upper, and a one for state 1 alone
    // needs both.
    bnode* node = nodes.Levels("T", CONTINUOUS, {0, 1.2345678, 5, 10});
    node->var.measure = INTERVAL;
    Likelihood(node, {0, 1, 1});
    EXPECT_EQ(CaseText(node), ">1.2345678");
    EXPECT_EQ(ReportText(node), ">1.23457");
    Likelihood(node, {1, 1, 0});
    EXPECT_EQ(CaseText(node), "<5");
    Likelihood(node, {0, 1, 0});
    EXPECT_EQ(CaseText(node), ">1.2345678<5");
}

} // namespace
