// State names and real values of nodes: names and case-file texts to states, reals to
// states by mode with their reports, a variable's own conversion, the match of two
// variables, and expected values checked against hand-computed moments.
#include "NetModel/StateValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Basic/ArrayStrings.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/env/Engine.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/EnvFixture.h"
#include "support/TableNodes.h"

namespace {

// Shared ground for the tests of names, real values and matching: it builds nodes with state names
// or levels, tells whether a call made a new error report, and frees the name arrays it handed
// out. ExpectedValueTest builds on it for nodes with beliefs.
class StateValuesTest : public EnvFixture {
  protected:
    // The count of 8 must equal the slots Name allocates. The base TearDown runs last, after the
    // name arrays have been given back.
    void TearDown() override {
        for (char** names : namearrays_) freestrs_ut(names, 8);
        EnvFixture::TearDown();
    }
    // Names the node's states (at most 8); NULL entries stay unnamed.
    void Name(bnode* node, std::vector<const char*> names) {
        // Eight zeroed slots whatever the number of names, so the unused ones are NULL and
        // TearDown can free each array with one fixed count. A ninth name would be written past
        // the end.
        char** array = static_cast<char**>(newzeromem_ut(8, sizeof(char*)));
        for (size_t i = 0; i < names.size(); ++i) array[i] = names[i] ? newstr_ut(names[i]) : nullptr;
        node->var.states = array;
        namearrays_.push_back(array);
    }
    // Gives one level per state, so {5, 6, 7} makes three states. A continuous node instead has
    // one threshold more than it has states.
    bnode* DiscreteWithLevels(std::vector<double> levels) {
        bnode* node = nodes.Discrete(static_cast<int>(levels.size()));
        node->var.levels = newarray_ut<double>(levels.size());
        for (size_t i = 0; i < levels.size(); ++i) node->var.levels[i] = levels[i];
        return node;
    }
    // The number of the newest error report, 0 when none was made since `since`.
    int32_t NewErrorSince(const rept* since) const {
        // Reports are told apart by address, so `since` must be fetched just before the call under
        // test. Only the newest report is seen: two made by one call show as the second one's
        // number.
        rept* last = lasterror_sy(env);
        return last && last != since ? last->number : 0;
    }
    TableNodes nodes;

  private:
    std::vector<char**> namearrays_;
};

// ---- Names ----

TEST_F(StateValuesTest, StateOfName) {
    // Each node resolves a bare number differently: one has ordinary names, one has names that are
    // themselves digits in another order, one has no names and one has levels.
    bnode* named = nodes.Discrete(3);
    Name(named, {"low", "med", "high"});
    bnode* numbered = nodes.Discrete(3);
    Name(numbered, {"2", "0", "1"});
    bnode* unnamed = nodes.Discrete(3);
    bnode* levelled = DiscreteWithLevels({5, 6, 7});
    struct Case {
        const char* text;
        const bnode* node;
        intstate state;
    };
    // After '#' comes a state index that must be in range and have nothing behind it, though a
    // lone "#" gives 0. 4294967296 is 2^32, which would wrap to state 0 in 32 bits, so it has to
    // be refused. A name wins over a number: "2" is state 0 of `numbered`, whose first name is
    // "2". With levels a bare "1" is refused, as it is none of 5, 6 and 7, while "#1" still works.
    const std::vector<Case> cases = {
        {"#2", named, 2},         {"#3", named, -6},           {"#2x", named, -6},
        {"#", named, 0},          {"#-1", named, -6},          {"#4294967296", named, -6},
        {"#99999999999999999999", named, -6},                  {"@undef", named, -3},
        {"@imposs", named, -4},   {"@other", named, -6},       {"", named, -6},
        {"high", named, 2},       {"HIGH", named, -6},         {"1", named, 1},
        {"0", numbered, 1},       {"2", numbered, 0},          {"1", unnamed, 1},
        {"3", unnamed, -6},       {"1x", unnamed, -6},         {"1", levelled, -6},
        {"#1", levelled, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(StateOfName_bn(c.text, c.node), c.state) << c.text;

    ExpectInternalErrors(1);
    EXPECT_EQ(StateOfName_bn(nullptr, named), -6);
}

TEST_F(StateValuesTest, CaseValueToStateFallsBackOnCaseAndOnOther) {
    // The nodes differ in their catch-all state: none, one exact "other", two that match only when
    // case is ignored, and two exact ones.
    bnode* plain = nodes.Discrete(3);
    Name(plain, {"low", "med", "high"});
    bnode* withother = nodes.Discrete(3);
    Name(withother, {"low", "high", "other"});
    bnode* othersfirst = nodes.Discrete(3);
    Name(othersfirst, {"OTHER", "Other", "x"});
    bnode* exactlast = nodes.Discrete(3);
    Name(exactlast, {"other", "x", "other"});
    bnode* unnamed = nodes.Discrete(3);
    struct Case {
        const char* text;
        const bnode* node;
        intstate state;
    };
    // Unlike StateOfName_bn, "HIGH" finds "high" here. Text that resolves to no state, "@undef"
    // and "@imposs" included, goes to the "other" state, or gives -3 when there is none. Among
    // names that differ from "other" in case the first is taken (0 for `othersfirst`), among exact
    // ones the last (2 for `exactlast`).
    const std::vector<Case> cases = {
        {"HIGH", plain, 2},         {"nothing", plain, -3},    {"@undef", plain, -3},
        {"@imposs", plain, -3},     {"", plain, -3},           {"#1", plain, 1},
        {"nothing", withother, 2},  {"@undef", withother, 2},  {"@imposs", withother, 2},
        {"HIGH", withother, 1},     {"zzz", othersfirst, 0},   {"zzz", exactlast, 2},
        {"zzz", unnamed, -3},       {"2", unnamed, 2},         {"@undef", unnamed, -3},
    };
    for (const Case& c : cases) EXPECT_EQ(CaseValueToState_bn(c.text, c.node), c.state) << c.text;

    // A NULL text is an internal error and gives -3 even though this node has an "other" state to
    // fall back on.
    ExpectInternalErrors(1);
    EXPECT_EQ(CaseValueToState_bn(nullptr, withother), -3);
}

// ---- Real values ----

TEST_F(StateValuesTest, ValueToStateByModeWithItsReports) {
    bnode* levelled = DiscreteWithLevels({1.0, 2.0, 3.0});
    bnode* ascending = nodes.Continuous({0, 10, 20});
    bnode* descending = nodes.Continuous({20, 10, 0});
    bnode* counted = nodes.Discrete(3);
    bnode* undiscretised = nodes.Continuous({0, 1});
    // Leaves thresholds without states, so no interval can be chosen and even a value beyond the
    // range gives -6, not -12.
    undiscretised->var.numstates = 0;
    for (bnode* node : {levelled, ascending, descending, counted, undiscretised}) node->var.name = const_cast<char*>("N");
    struct Case {
        double value;
        bnode* node;
        int mode;
        intstate state;
        int32_t report;  // 0: none
    };
    // Mode 0 reports nothing; for levels and counted states mode 1 reports, for thresholds mode 3
    // does. A threshold belongs to the interval it opens, so 10 is state 1, but the last one
    // closes the top interval, so 20 is state 1 too. Below the range is -11 and above it -12 by
    // value, not by position: 25 is -12 also when the thresholds descend. An undefined value gives
    // -3 with no report in mode 3. Modes 1 and 2 are left out for values outside thresholds,
    // because there they change the node.
    const std::vector<Case> cases = {
        {2.00001, levelled, 1, 1, 0},   {2.5, levelled, 0, -6, 0},       {2.5, levelled, 1, -6, -2557},
        {0, ascending, 0, 0, 0},        {10, ascending, 0, 1, 0},        {20, ascending, 0, 1, 0},
        {-1, ascending, 0, -11, 0},     {21, ascending, 0, -12, 0},      {-1, ascending, 3, -11, -2023},
        {21, ascending, 3, -12, -2025}, {15, descending, 0, 0, 0},       {5, descending, 3, 1, 0},
        {25, descending, 3, -12, -2025},{2, counted, 1, 2, 0},           {1.5, counted, 0, -6, 0},
        {1.5, counted, 1, -6, -2558},   {-1, counted, 1, -11, -2022},    {5, counted, 1, -12, -2024},
        {5, counted, 0, -12, 0},        {3, undiscretised, 2, -6, 0},    {3, undiscretised, 3, -6, -2556},
        {UNDEF_DBL, ascending, 3, -3, 0}, {UNDEF_DBL, levelled, 3, -3, 0},
    };
    for (const Case& c : cases) {
        // Taken afresh for each case, so that a report left by an earlier case is not counted
        // again.
        rept* before = lasterror_sy(env);
        EXPECT_EQ(ValueToState_bn(c.value, c.node, c.mode), c.state) << c.value << " mode " << c.mode;
        EXPECT_EQ(NewErrorSince(before), c.report) << c.value << " mode " << c.mode;
    }
    // Repeats a failing case so that the newest report is a known one before its text is read.
    ValueToState_bn(-1, ascending, 3);
    const std::string text = lasterror_sy(env)->text;
    EXPECT_NE(text.find("'N' is -1, which is less than its declared lowest value (0)"), std::string::npos) << text;
}

TEST_F(StateValuesTest, ValueToStateWithoutThresholdsIsRefused) {
    // Turning a discrete node without levels into a continuous one leaves it no thresholds to
    // search. The same call is made under both answers, and neither may yield a state.
    bnode* bare = nodes.Discrete(2);
    bare->var.discrete = CONTINUOUS;
    ExpectInternalErrors(2);
    ScriptAnswers({DisplayAnswer_fc::Skip, DisplayAnswer_fc::Proceed});
    EXPECT_EQ(ValueToState_bn(1, bare, 0), -6);
    EXPECT_EQ(ValueToState_bn(1, bare, 0), -6);
}

TEST_F(StateValuesTest, ValuesToStatesMarksFailedEntries) {
    bnode* a = nodes.Continuous({0, 10, 20});
    bnode* b = DiscreteWithLevels({1, 2, 3});
    // `a` is listed twice, so results must be stored by position in the list and not by node.
    bndlist& list = nodes.List({a, b, a});
    intstate states[3];
    // 15 lies in the second interval and 2 is the second level. The undefined value gives -3 but
    // is no failure, so the return is still 0.
    const double good[3] = {15, 2, UNDEF_DBL};
    EXPECT_EQ(ValuesToStates_bn(good, list, states), 0);
    EXPECT_EQ(std::vector<intstate>(states, states + 3), (std::vector<intstate>{1, 1, -3}));
    // 25 is above the range and 2.5 is no level. Both become -3 instead of the -12 and -6 that a
    // single conversion gives, and the return is -1. The last entry is still converted, 5 to state
    // 0, so a failure does not stop the loop.
    const double bad[3] = {25, 2.5, 5};
    EXPECT_EQ(ValuesToStates_bn(bad, list, states), -1);
    EXPECT_EQ(std::vector<intstate>(states, states + 3), (std::vector<intstate>{-3, -3, 0}));
}

TEST_F(StateValuesTest, StateOfValueCheckedReportsEachFailure) {
    bnode* counted = nodes.Discrete(3);
    bnode* bare = nodes.Discrete(3);
    bare->var.discrete = CONTINUOUS;
    bnode* levelled = DiscreteWithLevels({1, 2, 3});
    bnode* descending = nodes.Continuous({20, 10, 0});
    for (bnode* node : {counted, bare, levelled, descending}) node->var.name = const_cast<char*>("V");
    struct Case {
        bnode* node;
        double value;
        intstate state;
        int32_t report;
        const char* text;
    };
    // The value 2.5 is equally far from 2 and 3, and the message names the lower. For the
    // descending node the lowest value quoted is its last threshold, 0, and the highest its first,
    // 20.
    const std::vector<Case> cases = {
        {counted, 1, -6, -2559, "variable V cannot have a real value, because it is discrete, and hasn't been given output levels"},
        {bare, 1, -6, -2560, "variable V cannot have a state value, because it is not discrete, and hasn't been discretized"},
        {levelled, 2.5, -6, -2561, "value of variable 'V' is 2.5, which is too far from its nearest allowable value (2)"},
        {descending, -1, -11, -2562, "value of variable V is -1, which is less than its declared lowest value (0)"},
        {descending, 21, -12, -2563, "value of variable V is 21, which is greater than its declared highest value (20)"},
        {descending, UNDEF_DBL, -3, 0, ""},
        {descending, 12, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // The plain conversion runs before `before` is fetched, so only the checked one is
        // measured for reports. Both must give the same state.
        EXPECT_EQ(c.node->var.StateOfValue(c.value), c.state) << c.report;
        rept* before = lasterror_sy(env);
        EXPECT_EQ(c.node->var.StateOfValueChecked(c.value), c.state) << c.report;
        EXPECT_EQ(NewErrorSince(before), c.report);
        // Without an expected report there may be no last error at all, so its text is read only
        // when a number is expected.
        if (c.report) {
            EXPECT_NE(std::string(lasterror_sy(env)->text).find(c.text), std::string::npos) << c.text;
        }
    }
}

// ---- Matching variables ----

TEST_F(StateValuesTest, CheckNodeVarsMatchGivesTheFirstMismatch) {
    // Three thresholds make two states, the count that the "states" case quotes.
    bnode* required = nodes.Continuous({0, 5, 10});
    required->var.measure = INTERVAL;
    struct Case {
        const char* what;
        int32_t discrete;
        int32_t measure;
        std::vector<double> levels;
        const char* message;  // NULL: they match
    };
    // Each case departs from `required` in one respect. A higher measure passes because the
    // requirement is a minimum, and 5 + 5e-15 passes as equal to 5. The messages keep their %s, as
    // they are formats into which the two variables' names are still to be put.
    const std::vector<Case> cases = {
        {"same", CONTINUOUS, INTERVAL, {0, 5, 10}, nullptr},
        {"higher measure", CONTINUOUS, RATIO, {0, 5, 10}, nullptr},
        {"nearly same level", CONTINUOUS, INTERVAL, {0, 5 + 5e-15, 10}, nullptr},
        {"type", DISCRETE, INTERVAL, {0, 5, 10}, "%s is a DISCRETE variable, but %s must be a CONTINUOUS variable"},
        {"measure", CONTINUOUS, ORDINAL, {0, 5, 10}, "%s is a ORDINAL variable, but %s must be at least a INTERVAL variable"},
        {"states", CONTINUOUS, INTERVAL, {0, 5, 10, 15}, "%s has 3 states, but %s must have 2 states"},
        {"level", CONTINUOUS, INTERVAL, {0, 6, 10}, "level 1 of %s is 6, but that level of %s must be 5"},
    };
    for (const Case& c : cases) {
        bnode* node = nodes.Continuous({0});
        // The array made with the node holds a single threshold, so it is replaced by one of the
        // case's length, and the state count is set again to one less than that length.
        freemem_ut(node->var.levels);
        node->var.levels = newarray_ut<double>(c.levels.size());
        for (size_t i = 0; i < c.levels.size(); ++i) node->var.levels[i] = c.levels[i];
        node->var.numstates = static_cast<int32_t>(c.levels.size()) - 1;
        node->var.discrete = c.discrete;
        node->var.measure = c.measure;
        char message[VARS_MATCH_MESG_LEN] = "";
        EXPECT_EQ(CheckNodeVarsMatch_bn(node, required, message), c.message == nullptr) << c.what;
        if (c.message) {
            EXPECT_STREQ(message, c.message) << c.what;
        }
    }
    // With no mismatch to describe, the message buffer may be NULL.
    EXPECT_TRUE(CheckNodeVarsMatch_bn(required, required, nullptr));
}

// ---- Expected value ----

class ExpectedValueTest : public StateValuesTest {
  protected:
    // Puts a node in the condition in which ExpectedValue_bn computes a mean: a nature node, in a
    // net, with valid beliefs, one per state. Tests that expect failure then undo one of these.
    bnode* Nature(bnode* node, std::vector<float> beliefs) {
        node->kind = NATURE_NODE;
        node->innet = &net;
        node->beliefvalid = true;
        node->belief = newarray_ut<float>(beliefs.size());
        for (size_t i = 0; i < beliefs.size(); ++i) node->belief[i] = beliefs[i];
        withbeliefs_.push_back(node);
        return node;
    }
    void TearDown() override {
        for (bnode* node : withbeliefs_) freemem_ut(node->belief);
        StateValuesTest::TearDown();
    }
    // Shared by the test's nodes, so a change to its mode or step touches every node made by
    // Nature.
    bnet net;

  private:
    std::vector<bnode*> withbeliefs_;
};

TEST_F(ExpectedValueTest, MomentsOfIntervalsAndLevels) {
    double deviation = -1;
    // The midpoints 5 and 15 give the mean 10 and a variance of 25; a uniform spread within each
    // interval of width 10 adds 100 / 12. Together that is 100 / 3, the variance of a uniform over
    // 0 to 20.
    bnode* intervals = Nature(nodes.Continuous({0, 10, 20}), {0.5f, 0.5f});
    EXPECT_DOUBLE_EQ(ExpectedValue_bn(intervals, &deviation), 10);
    EXPECT_DOUBLE_EQ(deviation, std::sqrt(100.0 / 3));

    // Levels 1 and 3 with beliefs 1/4, 3/4: mean 2.5, second moment 7, variance 0.75.
    bnode* levels = Nature(DiscreteWithLevels({1, 3}), {0.25f, 0.75f});
    EXPECT_DOUBLE_EQ(ExpectedValue_bn(levels, &deviation), 2.5);
    EXPECT_DOUBLE_EQ(deviation, std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(ExpectedValue_bn(levels, nullptr), 2.5);

    bnode* found = Nature(nodes.Continuous({0, 10, 20}), {0.5f, 0.5f});
    // A real-valued finding overrides the beliefs, whose mean would be 10, and leaves no spread.
    found->finding.value = 7;
    EXPECT_EQ(ExpectedValue_bn(found, &deviation), 7);
    EXPECT_EQ(deviation, 0);
}

// A small spread far from zero keeps its digits: the second moment less the squared mean
// would cancel 1e12 against 1e12 and leave rounding noise of about 1e-4 in a variance of 1e-6.
TEST_F(ExpectedValueTest, ASmallSpreadFarFromZeroKeepsItsDigits) {
    double deviation = -1;
    bnode* levels = Nature(DiscreteWithLevels({1e6, 1e6 + 0.002}), {0.5f, 0.5f});
    EXPECT_DOUBLE_EQ(ExpectedValue_bn(levels, &deviation), 1e6 + 0.001);
    // The bound is absolute because levels near 1e6 are themselves rounded by about 1e-10, too
    // much for a comparison to the last digits.
    EXPECT_NEAR(deviation, 0.001, 1e-9);

    // Two intervals of width 0.002 beside each other: the spread of the midpoints (0.001) and
    // of a uniform over each (0.002^2 / 12).
    bnode* intervals = Nature(nodes.Continuous({1e6, 1e6 + 0.002, 1e6 + 0.004}), {0.5f, 0.5f});
    EXPECT_DOUBLE_EQ(ExpectedValue_bn(intervals, &deviation), 1e6 + 0.002);
    EXPECT_NEAR(deviation, std::sqrt(1e-6 + 0.002 * 0.002 / 12), 1e-9);
}

TEST_F(ExpectedValueTest, UndefinedWhenItCannotBeComputed) {
    // An interval with an infinite end has no midpoint, so one such interval leaves the whole mean
    // undefined. The other nodes lack finite levels, valid beliefs or a net.
    bnode* infinitetop = Nature(nodes.Continuous({0, 10, INFINITY_DBL}), {0.5f, 0.5f});
    bnode* infinitebottom = Nature(nodes.Continuous({NEG_INFINITY_DBL, 10, 20}), {0.5f, 0.5f});
    bnode* infinitelevel = Nature(DiscreteWithLevels({1, INFINITY_DBL}), {0.5f, 0.5f});
    bnode* nolevels = Nature(nodes.Discrete(2), {0.5f, 0.5f});
    bnode* stale = Nature(nodes.Continuous({0, 10, 20}), {0.5f, 0.5f});
    stale->beliefvalid = false;
    bnode* outside = Nature(nodes.Continuous({0, 10, 20}), {0.5f, 0.5f});
    outside->innet = nullptr;
    bnode* decision = Nature(nodes.Continuous({0, 10, 20}), {0.5f, 0.5f});
    decision->kind = DECISION_NODE;
    for (bnode* node : {infinitetop, infinitebottom, infinitelevel, nolevels, stale, outside})
        EXPECT_EQ(ExpectedValue_bn(node, nullptr), UNDEF_DBL);

    ExpectInternalErrors(1);
    // A wrong kind is only reported: with Proceed the mean of the midpoints 5 and 15 is still
    // computed.
    ScriptAnswers({DisplayAnswer_fc::Proceed});  // not a nature node: go on with it
    net.JuncStep = PROPAGATED_JS;
    EXPECT_DOUBLE_EQ(ExpectedValue_bn(decision, nullptr), 10);

    // This node meets every condition, so the undefined result comes from the net's mode alone.
    // The mode is set last because it would affect the cases above as well.
    bnode* ready = Nature(nodes.Continuous({0, 10, 20}), {0.5f, 0.5f});
    net.mpemode = true;
    EXPECT_EQ(ExpectedValue_bn(ready, nullptr), UNDEF_DBL);
}

TEST_F(ExpectedValueTest, NoNodeOrNoBeliefsGivesUndefinedWhateverTheAnswer) {
    bnode* nobeliefs = Nature(nodes.Continuous({0, 10, 20}), {0.5f, 0.5f});
    freemem_ut(nobeliefs->belief);
    // TearDown frees the belief array of each node made by Nature, so the pointer must be cleared
    // here or the array would be freed twice.
    nobeliefs->belief = nullptr;
    ExpectInternalErrors(4);
    // Each of the two faults is met once with Skip and once with Proceed. Unlike the wrong kind of
    // node, neither leaves anything to compute from, so Proceed gives no mean either.
    ScriptAnswers({DisplayAnswer_fc::Skip, DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Skip,
                   DisplayAnswer_fc::Proceed});
    EXPECT_EQ(ExpectedValue_bn(nullptr, nullptr), UNDEF_DBL);
    EXPECT_EQ(ExpectedValue_bn(nullptr, nullptr), UNDEF_DBL);
    EXPECT_EQ(ExpectedValue_bn(nobeliefs, nullptr), UNDEF_DBL);
    EXPECT_EQ(ExpectedValue_bn(nobeliefs, nullptr), UNDEF_DBL);
}

}  // namespace

namespace {

TEST_F(StateValuesTest, ModesOneAndTwoWidenTheRangeToTakeTheValue) {
    RegisterEngine_bn();  // widening a range is the engine's work, which the net model alone lacks
    bnode* ascending = nodes.Continuous({0, 10, 20});
    bnode* descending = nodes.Continuous({20, 10, 0});
    ascending->var.name = descending->var.name = const_cast<char*>("N");
    rept* before = lasterror_sy(env);
    // The outer threshold on the value's side moves to the value itself: 20 becomes 21, and 21
    // then falls in the last interval. For the descending node the last threshold is the lowest,
    // so -5 replaces 0 and is again state 1.
    EXPECT_EQ(ValueToState_bn(21, ascending, 1), 1);
    EXPECT_EQ(ascending->var.levels[2], 21);
    EXPECT_EQ(ValueToState_bn(-5, descending, 2), 1);
    EXPECT_EQ(descending->var.levels[2], -5);
    EXPECT_EQ(NewErrorSince(before), 0) << "the widened range takes the value without an error";
    // The change to the node is told by a notice, which has to be looked up by its severity
    // because the last-error check above does not show it.
    rept* notice = env->rootgroup->findprev(nullptr, -1, -1, NOTICE_SEV, NOT_SHOWN, DIALOG_BOX);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->number, -2469);
}

}  // namespace
