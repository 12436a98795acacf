/*
 * Checks the text of a probability as a percentage: its four-character field, the cases without
 * beliefs, the error above 100 % and the buffer bound. The tests share a node whose belief pointer
 * is lent an array of the fixture.
 */
#include "Bn/core/ProbPrint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NetModel/Node.h"
#include "support/EnvFixture.h"

namespace {

class ProbPrintTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        node.belief = beliefs;
    }
    // The array belongs to the fixture, so the node must let go of it before it is destroyed.
    void TearDown() override {
        node.belief = nullptr;
        EnvFixture::TearDown();
    }

    std::string Percent(double p, int digits) {
        char buf[16];
        return ProbPercentText_bn(p, &node, digits, buf, sizeof buf);
    }

    float beliefs[2] = {0.5f, 0.5f};
    bnode node;
};

TEST_F(ProbPrintTest, PercentagesFillFourCharacters) {
    struct Case {
        double p;
        int digits;
        const char* text;
    };
    // A value too small to show gives " 0 +", which keeps it apart from a true zero.
    const Case cases[] = {
        {0.4567, 3, "45.7"}, {0.05, 3, "5.00"},   {0.005, 3, "0.50"}, {0.0005, 3, ".050"},
        {0.00005, 3, ".005"}, {1.0, 3, " 100"},   {0.0, 3, "   0"},  {1e-6, 3, " 0 +"},
        {-0.5, 3, " 0 +"},   {0.4567, 2, "  46"}, {0.0005, 2, "0.05"},
        // Two digits below 0.01 %: one significant digit, as with three.
        {0.00005, 2, ".005"},
        {0.4567, 20, "45.6"},  // the field caps the digits (cut, not rounded)
    };
    for (const Case& c : cases)
        EXPECT_EQ(Percent(c.p, c.digits), c.text) << c.p << " with " << c.digits << " digits";
}

TEST_F(ProbPrintTest, NoBeliefsNoText) {
    node.belief = nullptr;
    EXPECT_EQ(Percent(0.5, 3), "");
    // Filled beforehand, so an empty result proves that the terminator was written.
    char buf[4] = "xyz";
    EXPECT_STREQ(ProbPercentText_bn(0.5, nullptr, 3, buf, sizeof buf), "");
}

TEST_F(ProbPrintTest, AboveOneHundredPercentIsAnInternalError) {
    ExpectInternalErrors(1);
    EXPECT_EQ(Percent(1.5, 3), "high");
}

TEST_F(ProbPrintTest, NeverWritesPastTheBuffer) {
    const double values[] = {0.4567, 0.0005, 0.0, 1e-6};
    for (double p : values) {
        // The function is told 3 bytes of 8; a write beyond them would replace a '#'.
        char buf[8];
        std::memset(buf, '#', sizeof buf);
        ProbPercentText_bn(p, &node, 3, buf, 3);
        EXPECT_LT(std::strlen(buf), 3u) << p;
        EXPECT_EQ(std::string(buf + 3, 5), "#####") << p;
    }
}

}  // namespace
