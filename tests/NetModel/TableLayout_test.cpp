// Table sizes and indices against brute-force enumeration, their refusals (the cap, bad
// positions and states), and the odometers: plain, on current states, over ranges, over
// intervals and threshold points of continuous nodes.
#include "NetModel/TableLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Basic/Memory.h"
#include "support/EnvFixture.h"
#include "support/TableNodes.h"

namespace {

// Nodes and lists come from `nodes`, and refusals are checked through the displays that EnvFixture
// records.
class TableLayout : public EnvFixture {
  protected:
    // Looks at the latest internal error alone, so a check on the text concerns the call just
    // before it. With no error so far the answer is empty, and a search in it fails.
    std::string lasterrortext() const {
        auto calls = CallsOf(DisplayKind_fc::InternalError);
        return calls.empty() ? "" : calls.back().text;
    }
    // The nodes are separate, so a list of them has 2^count configurations.
    std::vector<bnode*> twostatenodes(int count) {
        std::vector<bnode*> list;
        for (int i = 0; i < count; ++i)
            list.push_back(nodes.Discrete(2));
        return list;
    }
    TableNodes nodes;
};

TEST_F(TableLayout, IndexOfEveryConfigurationAndBack) {
    bndlist& bnds = nodes.List({nodes.Discrete(2), nodes.Discrete(3), nodes.Discrete(2)});
    EXPECT_EQ(NumProduct(bnds), 12);
    const intstate config[] = {1, 2, 0};
    // The last node runs fastest: (1 * 3 + 2) * 2 + 0 = 10.
    EXPECT_EQ(ConfigIndex_bn(bnds, config), 10);
    ForEachConfig(bnds, [&](const std::vector<int>& states, int index) {
        EXPECT_EQ(ConfigIndex_bn(bnds, states.data()), index);
        // The -9 is no valid state, so a position that IndexToConfig_bn left unwritten would fail
        // the comparison.
        std::vector<intstate> back(3, -9);
        EXPECT_TRUE(IndexToConfig_bn(index, bnds, back.data()));
        EXPECT_EQ(back, states);
        // This direction goes through the nodes themselves: the index is spread over their current
        // states and then computed back from them.
        EXPECT_TRUE(SetCurrentConfig_bn(index, bnds));
        EXPECT_EQ(CurrentConfigIndex_bn(bnds), index);
    });
    intstate states[3];
    // Valid indices run from 0 to 11, so 12 and -1 are the nearest refused values on either side.
    EXPECT_FALSE(IndexToConfig_bn(12, bnds, states));
    EXPECT_FALSE(IndexToConfig_bn(-1, bnds, states));
    EXPECT_FALSE(SetCurrentConfig_bn(12, bnds));
    // The product of the state counts behind a position is also that node's step in the table: 3 *
    // 2 = 6 for the first, 2 for the second, and the empty product 1 for the last.
    EXPECT_EQ(NumProductAfter_bn(0, bnds), 6);
    EXPECT_EQ(NumProductAfter_bn(1, bnds), 2);
    EXPECT_EQ(NumProductAfter_bn(2, bnds), 1);
}

TEST_F(TableLayout, EmptyListAndNodeWithoutStates) {
    bndlist& empty = nodes.List({});
    // An empty product is 1: a list without nodes has one configuration, index 0. No state is read
    // or written for it, which is why a null array will do.
    EXPECT_EQ(NumProduct(empty), 1);
    EXPECT_EQ(NumConfigsReal_bn(empty), 1);
    EXPECT_EQ(ConfigIndex_bn(empty, nullptr), 0);
    EXPECT_EQ(CurrentConfigIndex_bn(empty), 0);
    EXPECT_TRUE(IndexToConfig_bn(0, empty, nullptr));
    EXPECT_FALSE(IndexToConfig_bn(1, empty, nullptr));

    // One node without states brings the product to 0, so even index 0 is out of range.
    bndlist& none = nodes.List({nodes.Discrete(3), nodes.Discrete(0)});
    EXPECT_EQ(NumProduct(none), 0);
    EXPECT_EQ(NumConfigsReal_bn(none), 0);
    intstate states[2];
    EXPECT_FALSE(IndexToConfig_bn(0, none, states));
}

TEST_F(TableLayout, ProductsPastTheCap) {
    // 2^30 still passes the check before the last multiplication, as 2^29 is below INT_MAX / 2 =
    // 1073741823.
    EXPECT_EQ(NumProduct(nodes.List(twostatenodes(30))), 1 << 30);
    ExpectInternalErrors(1);
    // With 31 nodes the product stands at 2^30 = 1073741824 before the last factor, no longer
    // below 1073741823. The int version reports and answers -1, while the double version still
    // gives the exact count.
    bndlist& big = nodes.List(twostatenodes(31));
    EXPECT_EQ(NumProduct(big), -1);
    EXPECT_NE(lasterrortext().find("num < INT_MAX / bnd->var.numstates"), std::string::npos);
    EXPECT_EQ(NumConfigsReal_bn(big), 2147483648.0);

    // 62 nodes of 100000 states make 1e310, past the double cap.
    std::vector<bnode*> wide;
    for (int i = 0; i < 62; ++i)
        wide.push_back(nodes.Discrete(100000));
    EXPECT_EQ(NumConfigsReal_bn(nodes.List(wide)), MAX_NUM_CONFIGS_REAL);
    wide.pop_back();
    // 61 nodes make 1e305, which a double holds. The comparison is relative because the repeated
    // multiplication may round.
    EXPECT_NEAR(NumConfigsReal_bn(nodes.List(wide)) / 1e305, 1, 1e-12);
}

// Going on after these reports would read outside the list or the table, so the neutral
// result comes back whatever the answer.
TEST_F(TableLayout, BadPositionsAndStatesGiveNeutralResults) {
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(3);
    bndlist& bnds = nodes.List({a, b});
    // Five reports: two from NumProductAfter_bn, one from CurrentConfigIndex_bn and two from
    // CalcValConfigIndex_bn. The first four use up the scripted answers and the fifth gets the
    // default.
    ExpectInternalErrors(5);
    ScriptAnswers({DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed,
                   DisplayAnswer_fc::Proceed});
    EXPECT_EQ(NumProductAfter_bn(2, bnds), 1);
    EXPECT_EQ(NumProductAfter_bn(-1, bnds), 1);
    EXPECT_NE(lasterrortext().find("0 <= ofbndn && ofbndn < bnds.num()"), std::string::npos);

    a->state39 = 1;
    // A three-state node has states 0 to 2, so 3 is the first one refused.
    b->state39 = 3;
    EXPECT_EQ(CurrentConfigIndex_bn(bnds), -1);
    EXPECT_NE(lasterrortext().find("bnd->state39 < bnd->var.numstates"), std::string::npos);
    b->state39 = -1;  // a negative state is "none", not an error
    EXPECT_EQ(CurrentConfigIndex_bn(bnds), -1);

    a->calcval.state = 1;
    // An undefined state gives -1 without a report, just as a negative current state does.
    b->calcval.state = UNDEF_STATE;
    EXPECT_EQ(CalcValConfigIndex_bn(bnds), -1);
    // Both states are valid now: 1 * 3 + 2 = 5, the last cell of the table.
    b->calcval.state = 2;
    EXPECT_EQ(CalcValConfigIndex_bn(bnds), 5);
    b->calcval.state = 7;
    EXPECT_EQ(CalcValConfigIndex_bn(bnds), -1);  // answered Proceed
    b->calcval.state = 4;
    EXPECT_EQ(CalcValConfigIndex_bn(bnds), -1);  // default answer
    EXPECT_NE(lasterrortext().find("bnd->calcval.GetState() < bnd->var.numstates"), std::string::npos);
}

// ---- Odometers ----

TEST_F(TableLayout, NextConfigVisitsInTableOrderAndWraps) {
    bndlist& bnds = nodes.List({nodes.Discrete(2), nodes.Discrete(2)});
    // The new array starts at all zeros, the first configuration, and is the caller's to free.
    intstate* states = NewConfigStates_bn(bnds);
    const std::vector<std::vector<intstate>> visits = {{0, 1}, {1, 0}, {1, 1}};
    // The carry length tells how many nodes the next step changes. From {0, 0} only the last
    // moves, from {0, 1} both do, and at {1, 1} the answer is 3, one more than the list has,
    // because the step wraps.
    const std::vector<int> carry = {1, 2, 1, 3};
    EXPECT_EQ(ConfigCarryLength_bn(states, bnds), carry[0]);
    for (size_t v = 0; v < visits.size(); ++v) {
        EXPECT_FALSE(NextConfig_bn(states, bnds));
        EXPECT_EQ(std::vector<intstate>(states, states + 2), visits[v]);
        EXPECT_EQ(ConfigCarryLength_bn(states, bnds), carry[v + 1]);
    }
    // True means the odometer has wrapped, and the states are then back at the first
    // configuration.
    EXPECT_TRUE(NextConfig_bn(states, bnds));
    EXPECT_EQ(std::vector<intstate>(states, states + 2), std::vector<intstate>({0, 0}));
    freemem_ut(states);

    // The same odometer over the current states; an empty list wraps at once.
    bndlist& mixed = nodes.List({nodes.Discrete(3), nodes.Discrete(2)});
    SetCurrentConfig_bn(0, mixed);
    // Starts at 1 for the configuration set above, so five steps before the wrap make 3 * 2 = 6.
    int steps = 1;
    while (!NextCurrentConfig_bn(mixed)) {
        EXPECT_EQ(CurrentConfigIndex_bn(mixed), steps);
        ++steps;
    }
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(CurrentConfigIndex_bn(mixed), 0);
    bndlist& empty = nodes.List({});
    EXPECT_TRUE(NextCurrentConfig_bn(empty));
    EXPECT_TRUE(NextConfig_bn(nullptr, empty));
}

TEST_F(TableLayout, NextConfigInRangesRunsFromFirstToLast) {
    const int first[] = {1, 0, 5};
    const int last[] = {2, 1, 5};
    // The values must start at `first`, since the odometer only moves on from what it is given.
    int values[] = {1, 0, 5};
    std::vector<std::vector<int>> seen = {{1, 0, 5}};
    while (!NextConfigInRanges_bn(values, first, last, 3))
        seen.push_back({values[0], values[1], values[2]});
    // Both ends of a range belong to it, and a range of one value, here 5 to 5, never moves: 2 * 2
    // * 1 = 4 visits.
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 0, 5}, {1, 1, 5}, {2, 0, 5}, {2, 1, 5}}));
    EXPECT_EQ(std::vector<int>(values, values + 3), std::vector<int>({1, 0, 5}));
}

TEST_F(TableLayout, IntervalsKeepTheirBoundsInStep) {
    bnode* d = nodes.Discrete(2);
    // Three thresholds make two states, the intervals 0 to 1 and 1 to 5.
    bnode* c = nodes.Continuous({0, 1, 5});
    bndlist& bnds = nodes.List({d, c});
    double *lower = nullptr, *upper = nullptr;
    // Allocates the states and both bound arrays, so three blocks have to be freed at the end.
    intstate* states = StartIntervalConfig_bn(bnds, &lower, &upper);
    using Bounds = std::vector<double>;
    std::vector<Bounds> seen;
    // The start is already a configuration to visit, hence the test after the body.
    do {
        seen.push_back({lower[0], upper[0], lower[1], upper[1]});
    } while (!NextIntervalConfig_bn(states, lower, upper, bnds));
    // A discrete node has its state as both lower and upper bound, so its interval has no width.
    EXPECT_EQ(seen, (std::vector<Bounds>{{0, 0, 0, 1}, {0, 0, 1, 5}, {1, 1, 0, 1}, {1, 1, 1, 5}}));
    EXPECT_EQ(std::vector<intstate>(states, states + 2), std::vector<intstate>({0, 0}));
    freemem_ut(states);
    freemem_ut(lower);
    freemem_ut(upper);
}

TEST_F(TableLayout, PointsVisitEveryThresholdAndTheStatesAroundThem) {
    bnode* c = nodes.Continuous({0, 1, 5});
    bndlist& single = nodes.List({c});
    double* values = nullptr;
    int* indices = StartPointConfig_bn(single, &values);
    std::vector<double> seen;
    std::vector<std::vector<intstate>> around;
    do {
        seen.push_back(values[0]);
        intstate below, above;
        EXPECT_EQ(ThresholdStates_bn(indices, single, &below, &above), 1);
        around.push_back({below, above});
    } while (!NextPointConfig_bn(indices, values, single));
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 5}));
    // An end threshold touches a single interval, which counts as both below and above. The inner
    // threshold 1 lies between states 0 and 1.
    EXPECT_EQ(around, (std::vector<std::vector<intstate>>{{0, 0}, {0, 1}, {1, 1}}));
    freemem_ut(indices);
    freemem_ut(values);

    // A discrete node's points are its states, with its own state on both sides.
    bndlist& pair = nodes.List({nodes.Discrete(3), c});
    // The earlier blocks are freed by now, and this call sets `values` to a new one.
    indices = StartPointConfig_bn(pair, &values);
    int count = 1;
    while (!NextPointConfig_bn(indices, values, pair)) {
        ++count;
        EXPECT_EQ(values[0], indices[0]);
    }
    // Points outnumber configurations: 3 states times 3 thresholds give 9, where the table of this
    // list has 3 * 2 = 6 cells.
    EXPECT_EQ(count, 9);
    // State 1 of the discrete node and the last threshold, 5, of the continuous one, whose only
    // neighbour is state 1.
    const int point[] = {1, 2};
    intstate below[2], above[2];
    ThresholdStates_bn(point, pair, below, above);
    EXPECT_EQ(below[0], 1);
    EXPECT_EQ(above[0], 1);
    EXPECT_EQ(below[1], 1);
    EXPECT_EQ(above[1], 1);
    freemem_ut(indices);
    freemem_ut(values);
}

}  // namespace
