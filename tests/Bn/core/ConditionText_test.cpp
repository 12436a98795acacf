/*
 * Checks the short texts written for a variable: a condition such as X=high or 0<X<10 for one of
 * its states, and a belief value fitted into a given room. The tests share a fixture whose single
 * node stands outside any net and is shaped by hand, with either state names or levels. Each test
 * must shape the node before asking for a text, and a second shape needs a fresh node.
 */
#include "Bn/core/ConditionText.h"

#include <gtest/gtest.h>

#include <string>

#include "Basic/CharBuf.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/Node.h"
#include "support/EnvFixture.h"

namespace {

class ConditionTextTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        InitBNode_bn(&node, nullptr, newstr_ut("X"));
    }
    void TearDown() override {
        // The node is released first, while the environment that the base fixture takes down is
        // still there.
        FreeBNode_bn(&node);
        EnvFixture::TearDown();
    }

    // Expects a node without names, since the old array would be overwritten. Each name is copied,
    // so that FreeBNode_bn can free it.
    void setstates(std::initializer_list<const char*> names) {
        node.var.discrete = DISCRETE;
        node.var.numstates = static_cast<int32_t>(names.size());
        node.var.states = static_cast<char**>(newzeromem_ut(names.size(), sizeof(char*)));
        int i = 0;
        for (const char* n : names) node.var.states[i++] = newstr_ut(n);
    }
    // The number of levels is passed apart from numstates: discrete variables have one per state,
    // continuous ones a threshold more.
    void setlevels(int discrete, std::initializer_list<double> levels, int32_t numstates) {
        node.var.discrete = discrete;
        node.var.numstates = numstates;
        node.var.levels = static_cast<double*>(newmem_ut(levels.size() * sizeof(double)));
        int i = 0;
        for (double l : levels) node.var.levels[i++] = l;
    }
    std::string condition(intstate state, const char* name = nullptr) {
        CharBuf out;
        PrintVarCondition_bn(&node, name, state, &out);
        return out.c_str();
    }

    bnode node;
};

TEST_F(ConditionTextTest, NamedStatesAndBooleanWords) {
    setstates({"low", "high"});
    EXPECT_EQ(condition(1), "X=high");
    EXPECT_EQ(condition(0, "Link"), "Link=low");
    EXPECT_EQ(condition(UNDEF_STATE), "X=@undef");
    EXPECT_EQ(condition(IMPOSS_STATE), "X=@imposs");
}

TEST_F(ConditionTextTest, BooleanStatesGivePlusAndMinus) {
    setstates({"false", "true"});
    EXPECT_EQ(condition(0), "-X");
    EXPECT_EQ(condition(1), "+X");
}

TEST_F(ConditionTextTest, LevelsAndIntervals) {
    setlevels(DISCRETE, {1.5, 2.5}, 2);
    EXPECT_EQ(condition(1), "X=2.5");
    FreeBNode_bn(&node);
    InitBNode_bn(&node, nullptr, newstr_ut("X"));
    // A lower end equal to the threshold before it is open.
    setlevels(CONTINUOUS, {NEG_INFINITY_DBL, 0, 0, 10, INFINITY_DBL}, 4);
    // State i lies between levels i and i + 1. An infinite end is left out, so state 0 becomes X<0
    // and state 3 becomes 10<X.
    EXPECT_EQ(condition(0), "X<0");
    EXPECT_EQ(condition(1), "0<=X<0");
    EXPECT_EQ(condition(2), "0<X<10");
    EXPECT_EQ(condition(3), "10<X");
}

TEST_F(ConditionTextTest, StateBeyondTheVariableWritesNothing) {
    setstates({"a", "b"});
    // Announces the one internal error that the call for state 2 of a two-state variable raises.
    ExpectInternalErrors(1);
    EXPECT_EQ(condition(2), "");
}

TEST_F(ConditionTextTest, LongNamesGrowTheBuffer) {
    std::string longname(2000, 'n');
    setstates({"s"});
    EXPECT_EQ(condition(0, longname.c_str()), longname + "=s");
}

}  // namespace

// An expected utility takes as many digits as its room holds, the last one rounded.
TEST_F(ConditionTextTest, BeliefTextsRoundTheirLastDigit) {
    setstates({"a", "b"});
    node.beliefvalid = true;
    struct Case {
        double value;
        const char* text;
    };
    // Room 6 gives seven characters with the point: 9.99999999 rounds up to 10.0000, and 123456.78
    // needs an exponent.
    for (const Case& c : {Case{86.66666666, "86.6667"}, Case{9.99999999, "10.0000"}, Case{0.66666666, "0.66667"},
                          Case{-2.5, "-2.5000"}, Case{123456.78, "1.235e5"}, Case{95.4, "95.4000"}}) {
        CharBuf out;
        BeliefText_bn(c.value, &node, 6, &out);
        EXPECT_STREQ(out.c_str(), c.text) << c.value;
    }
}
