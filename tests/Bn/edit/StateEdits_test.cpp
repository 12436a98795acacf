// State edits: a round trip of every code against a deep snapshot of the node and its
// children, the conversions of discreteness, carrying the finding, reordering with its
// levels and names, the refusals with their reports, and maps that would reach outside.

#include "Bn/edit/StateEdits.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/StateNames.h"
#include "Bn/edit/Undo.h"
#include "support/StateNets.h"

namespace {

using namespace statesnapshot;

std::vector<std::string> namesof(const bnode* node) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < node->var.numstates; ++i)
        names.push_back(node->var.states[i] ? node->var.states[i] : "<none>");
    return names;
}

// The state net with a finding on A's state y and experience for C.
class StateEditsTest : public StateNetFixture {
  protected:
    void SetUp() override {
        StateNetFixture::SetUp();
        // The entries run from 10 to 15, all different, so a lost or swapped one shows up in a
        // snapshot.
        c->rel.experience = newarray_ut<float>(6);
        for (int i = 0; i < 6; ++i)
            c->rel.experience[i] = static_cast<float>(10 + i);
        // The three parts of the finding agree: state 1 is y, 2 is y's level, and the likelihood
        // is 1 for y alone.
        a->finding.state = 1;
        a->finding.value = 2;
        a->finding.likelihood = newarray_ut<float>(3);
        for (int i = 0; i < 3; ++i)
            a->finding.likelihood[i] = i == 1 ? 1.0f : 0.0f;
        // The kinds settled, as compiling leaves them: an undo gives them back with the tables.
        for (bnode* node : {a, b, c}) node->rel.SettleKind();
    }
    // A continuous node with thresholds 0, 10 (one state) whose parent P (2 states) gives
    // it the real table {2, 12}.
    bnode* RealTableNode() {
        bnode* p = testnet->Node("P", 2);
        // Nothing here sets thresholds on R; the test that uses it supplies them.
        bnode* r = testnet->Node("R", 0);
        TestNet::Link(p, r);
        // One entry for each state of P. The 12 matters most: it lies beyond a top threshold of
        // 10.
        r->rel.realfunctable = newarray_ut<float>(2);
        r->rel.realfunctable[0] = 2;
        r->rel.realfunctable[1] = 12;
        return r;
    }

    // The edits that return an int say only -1 on failure, so the tests read the reason from the
    // environment's latest report; 0 stands for no report.
    int lasterror() const { return lasterror_sy(env) ? lasterror_sy(env)->number : 0; }
};

// ---- Round trips ----

TEST_F(StateEditsTest, EveryCodeRoundTripsFieldByField) {
    // The number that opens each text is the code of the undo step the edit is meant to record.
    struct Case {
        const char* what;
        std::function<bnode*()> edit;  // makes one step, answers the node it changed
    };
    // The lambdas reach a, b and c through the fixture when they are called, so they find the
    // nodes of the net built anew for each case and not those that stood when this list was made.
    const std::vector<Case> cases = {
        {"4108 discrete to continuous with levels",
         [&] { EXPECT_EQ(ChangeNodeDiscrete_bn(a, CONTINUOUS, false), 0); return a; }},
        {"4108 losing states", [&] { EXPECT_EQ(ChangeNodeDiscrete_bn(b, CONTINUOUS, false), 0); return b; }},
        {"4112 number of states",
         [&] {
             EXPECT_EQ(ChangeNodeStates_bn(a, 2, NamesOf({"p", "q"}), nullptr, nullptr, nullptr, nullptr, nullptr), 0);
             return a;
         }},
        {"5300 reorder",
         [&] { EXPECT_EQ(ReorderStates_bn(a, MapOf({1, 2, 0}), nullptr, 3), nullptr); return a; }},
        {"5300 merge", [&] { EXPECT_EQ(ReorderStates_bn(a, MapOf({0, 0, 1}), nullptr, 2), nullptr); return a; }},
        {"4125 names", [&] { EXPECT_EQ(ChangeStateNames_bn(a, NamesOf({"u", "v", "w"})), 0); return a; }},
        {"4127 one name", [&] { EXPECT_EQ(ChangeStateName_bn(a, 2, newstr_ut("zz"), 0), 0); return a; }},
        {"4130 titles", [&] { EXPECT_EQ(ChangeStateTitles_bn(a, NamesOf({"X", nullptr, "Z"})), 0); return a; }},
        {"4132 one title", [&] { EXPECT_EQ(ChangeStateTitle_bn(a, 0, newstr_ut("First")), 0); return a; }},
        {"4140 levels", [&] {
             // A discrete node takes one level for each state, so three here; a continuous one
             // takes one threshold more than it has states.
             double* levels = newarray_ut<double>(3);
             levels[0] = 1, levels[1] = 3, levels[2] = 5;
             EXPECT_EQ(ChangeNodeLevels_bn(a, levels), 0);
             return a;
         }},
        {"4135 one level", [&] { EXPECT_EQ(ChangeNodeLevel_bn(a, 3.0, 2), 0); return a; }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // Each case gets a net of its own, so the undo steps and dropped tables of one case cannot
        // affect the next. The calls stay paired with the ones GoogleTest makes around the test.
        TearDown();
        SetUp();
        // Both nodes are recorded, because only the edit's answer tells which of them was changed.
        const Snapshot beforea = snapshot(a), beforeb = snapshot(b);
        bnode* node = each.edit();
        ExpectRoundTrip(node, node == a ? beforea : beforeb);
    }
}

TEST_F(StateEditsTest, ConversionOfARealTableRoundTripsWithTheChildren) {
    bnode* p = testnet->Node("P", 2);
    bnode* q = testnet->Node("Q", 2);
    bnode* r = testnet->Node("R", 0);
    bnode* child = testnet->Node("S", 2);
    TestNet::Links({p, q}, r);
    TestNet::Link(r, child);
    r->rel.realfunctable = newarray_ut<float>(4);
    // Four entries for the 2 x 2 states of P and Q. The middle two differ as floats but are close
    // enough to become one level, so the node gets three states and the table reads 0, 1, 1, 2.
    const float reals[] = {1.0f, 2.0f, 2.000001f, 3.0f};
    for (int i = 0; i < 4; ++i)
        r->rel.realfunctable[i] = reals[i];
    // R has no states yet, so one entry is enough for S. Once R has three states this table no
    // longer fits and must go.
    child->rel.functable = newarray_ut<int32_t>(1);
    child->rel.functable[0] = 1;
    const Snapshot before = snapshot(r);

    ASSERT_EQ(ChangeNodeDiscrete_bn(r, DISCRETE, false), 0);
    EXPECT_EQ(r->var.numstates, 3);
    EXPECT_EQ(levelsof(r), (std::vector<double>{1, 2, 3}));
    ASSERT_NE(r->rel.functable, nullptr);
    EXPECT_EQ(std::vector<int32_t>(r->rel.functable, r->rel.functable + 4), (std::vector<int32_t>{0, 1, 1, 2}));
    EXPECT_EQ(r->rel.realfunctable, nullptr);
    EXPECT_EQ(child->rel.functable, nullptr) << "the child's table was laid out over no states";
    // The undo has to bring back the child's table along with R's own, since the conversion
    // dropped it.
    ExpectRoundTrip(r, before);
}

// ---- Discreteness ----

TEST_F(StateEditsTest, DiscreteValuesBecomeThresholdsRepeatingTheLast) {
    // The probabilities are taken away so that A is given by its function table alone. A has no
    // parents, so that table has one entry, state 2, which is z.
    a->rel.probs.FreePotTable();
    a->rel.functable = newarray_ut<int32_t>(1);
    a->rel.functable[0] = 2;
    ASSERT_EQ(ChangeNodeDiscrete_bn(a, CONTINUOUS, false), 0);
    // Three states need four thresholds, so the levels 1, 2, 4 are followed by a second 4.
    EXPECT_EQ(levelsof(a), (std::vector<double>{1, 2, 4, 4}));
    ASSERT_NE(a->rel.realfunctable, nullptr);
    // The table's state 2 turns into that state's level, 4.
    EXPECT_EQ(a->rel.realfunctable[0], 4.0f);
    EXPECT_EQ(a->rel.functable, nullptr);
    EXPECT_EQ(a->finding.value, 2) << "the finding's value stays";
}

TEST_F(StateEditsTest, ANodeWithoutLevelsGetsZeroThresholdsOrLosesItsStates) {
    // With true the node keeps its states: two states and no levels give three zero thresholds.
    // With false, as for c below, the states are given up.
    ASSERT_EQ(ChangeNodeDiscrete_bn(b, CONTINUOUS, true), 0);
    EXPECT_EQ(levelsof(b), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(b->var.numstates, 2);

    bnode* none = testnet->Node("N", 0);
    none->var.discrete = DISCRETE;
    ASSERT_EQ(ChangeNodeDiscrete_bn(none, CONTINUOUS, true), 0);
    // Even without states the node ends up with two thresholds, a lower and an upper end.
    EXPECT_EQ(levelsof(none), (std::vector<double>{0, 0}));

    ASSERT_EQ(ChangeNodeDiscrete_bn(c, CONTINUOUS, false), 0);
    EXPECT_EQ(c->var.numstates, 0);
    EXPECT_FALSE(c->rel.probs.IsAllocated());
    // The answer 1 means there was nothing to do, as c is continuous by now.
    EXPECT_EQ(ChangeNodeDiscrete_bn(c, CONTINUOUS, false), 1);
}

TEST_F(StateEditsTest, AConversionWithoutMemoryLeavesTheNodeAsItWas) {
    constexpr int configs = 3000;  // tables large enough to be told apart by their size
    bnode* p = testnet->Node("P", configs);
    bnode* cont = testnet->Node("R", 0);
    TestNet::Link(p, cont);
    cont->rel.realfunctable = newarray_ut<float>(configs);
    // The values repeat from 0 to 6, so the 3000 entries give only seven different levels.
    for (int i = 0; i < configs; ++i)
        cont->rel.realfunctable[i] = static_cast<float>(i % 7);
    bnode* disc = testnet->Node("S", 2);
    TestNet::Link(p, disc);
    GiveLevels(disc, {1, 2});
    disc->rel.functable = newarray_ut<int32_t>(configs);
    for (int i = 0; i < configs; ++i)
        disc->rel.functable[i] = i % 2;
    struct Case {
        bnode* node;
        int32_t discrete;
        int32_t report;
    };
    // One conversion in each direction, because each builds a different table and has its own
    // report when that fails.
    for (const Case& each : {Case{cont, DISCRETE, -3069}, Case{disc, CONTINUOUS, -3078}}) {
        const Snapshot before = snapshot(each.node);
        // Only large requests fail: a table of 3000 four-byte entries needs 12000 bytes, while
        // small arrays are still granted. The failure therefore comes in the middle of the
        // conversion.
        memsystemfails_ut = [](size_t size) { return size > 10000; };
        const int result = ChangeNodeDiscrete_bn(each.node, each.discrete, false);
        // The hook is global, so it is taken away before the checks below or any later test
        // allocates.
        memsystemfails_ut = nullptr;
        EXPECT_EQ(result, -1);
        EXPECT_EQ(lasterror(), each.report);
        EXPECT_EQ(snapshot(each.node), before);
        // A failed edit must not leave a step behind either, or a later undo would take back
        // something that never happened.
        EXPECT_EQ(net->undos, nullptr);
    }
}

TEST_F(StateEditsTest, AUtilityNodeWithoutLevelsStaysContinuous) {
    bnode* u = testnet->Node("U", 0, UTILITY_NODE);
    EXPECT_EQ(ChangeNodeDiscrete_bn(u, DISCRETE, false), -1);
    EXPECT_EQ(lasterror(), -3084);
    EXPECT_EQ(u->var.discrete, CONTINUOUS);
    EXPECT_EQ(net->undos, nullptr);
}

// ---- Number of states ----

TEST_F(StateEditsTest, NewStatesLeaveNodeAndChildrenWithoutTables) {
    // After the count come the names, levels, probabilities and experience; the last argument is
    // the map from old states to new. A null leaves that part out.
    ASSERT_EQ(ChangeNodeStates_bn(a, 4, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(a->var.numstates, 4);
    EXPECT_FALSE(a->rel.probs.IsAllocated());
    // C's tables were laid out for three states of A, so they cannot stay when A has four.
    EXPECT_FALSE(c->rel.probs.IsAllocated());
    EXPECT_EQ(c->rel.experience, nullptr);
    EXPECT_EQ(a->var.levels, nullptr);
    ASSERT_NE(a->belief, nullptr);
    // The belief is spread evenly over the new states, 1/4 each.
    EXPECT_FLOAT_EQ(a->belief[3], 0.25f);
    EXPECT_EQ(a->finding.state, UNDEF_STATE) << "no map and no names";
    // Brings back the three states, so that the second half starts from the fixture's node again.
    ASSERT_TRUE(UndoLast_bn(net, 0, false));

    float* cpt = newarray_ut<float>(2);
    cpt[0] = 0.25f, cpt[1] = 0.75f;
    // A has no parents, so its experience is a single entry, here an undefined one.
    float* undefined = newarray_ut<float>(1);
    undefined[0] = UNDEF_FLT;
    ASSERT_EQ(ChangeNodeStates_bn(a, 2, nullptr, nullptr, cpt, undefined, nullptr, nullptr), 0);
    ASSERT_TRUE(a->rel.probs.IsAllocated());
    EXPECT_EQ(a->rel.probs.size, 2);
    EXPECT_EQ(a->rel.probs.table[1], 0.75f);
    EXPECT_EQ(a->rel.experience, nullptr) << "an all-undefined table counts as none";
}

TEST_F(StateEditsTest, TheFindingFollowsTheMapOrTheName) {
    struct Case {
        const char* what;
        std::function<int()> edit;
        intstate expected;
    };
    // The finding is on old state 1, so the middle entry of a map decides: {3, 2, 1} moves it to
    // 2. Without a map the name y is looked up among the new names. An entry that is no new state
    // loses the finding, but the edit still succeeds.
    const std::vector<Case> cases = {
        {"map", [&] { return ChangeNodeStates_bn(a, 4, nullptr, nullptr, nullptr, nullptr, nullptr, MapOf({3, 2, 1})); }, 2},
        {"name", [&] { return ChangeNodeStates_bn(a, 2, NamesOf({"y", "q"}), nullptr, nullptr, nullptr, nullptr, nullptr); }, 0},
        {"name absent", [&] { return ChangeNodeStates_bn(a, 2, NamesOf({"p", "q"}), nullptr, nullptr, nullptr, nullptr, nullptr); }, UNDEF_STATE},
        {"map -1", [&] { return ChangeNodeStates_bn(a, 4, nullptr, nullptr, nullptr, nullptr, nullptr, MapOf({0, -1, 1})); }, UNDEF_STATE},
        {"map beyond the new states", [&] { return ChangeNodeStates_bn(a, 2, nullptr, nullptr, nullptr, nullptr, nullptr, MapOf({0, 7, 1})); }, UNDEF_STATE},
        {"map below -1", [&] { return ChangeNodeStates_bn(a, 2, nullptr, nullptr, nullptr, nullptr, nullptr, MapOf({0, -9, 1})); }, UNDEF_STATE},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        TearDown();
        SetUp();
        ASSERT_EQ(each.edit(), 0);
        EXPECT_EQ(a->finding.state, each.expected);
    }
}

TEST_F(StateEditsTest, NewStatesAreRefusedWithTheirReports) {
    EXPECT_EQ(ChangeNodeStates_bn(a, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(lasterror(), -3054);
    bnode* cont = testnet->Node("K", 0);
    // K is continuous, and a bare number of states without thresholds is refused for it.
    EXPECT_EQ(ChangeNodeStates_bn(cont, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(lasterror(), -3085);
    EXPECT_EQ(ChangeNodeStates_bn(a, 2, NamesOf({"p", "p"}), nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(lasterror(), -3068);
    // Levels must be defined for all the states or for none, so 5 beside an undefined one is
    // refused.
    double* halfdefined = newarray_ut<double>(2);
    halfdefined[0] = 5, halfdefined[1] = UNDEF_DBL;
    EXPECT_EQ(ChangeNodeStates_bn(a, 2, nullptr, halfdefined, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_NE(std::string(lasterror_sy(env)->text).find("because new ones"), std::string::npos);
    // Checked after all the refusals together: none of them recorded a step or changed the three
    // states.
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(a->var.numstates, 3);
}

// ---- Reordering ----

TEST_F(StateEditsTest, ReorderingMovesNamesLevelsFindingAndChildren) {
    // Entry i of the map is the new place of old state i: x goes to 1, y to 2 and z to 0, which
    // reads z, x, y. The finding on y moves from 1 to 2 with its state.
    ASSERT_EQ(ReorderStates_bn(a, MapOf({1, 2, 0}), nullptr, 3), nullptr);
    EXPECT_EQ(namesof(a), (std::vector<std::string>{"z", "x", "y"}));
    EXPECT_EQ(levelsof(a), (std::vector<double>{4, 1, 2}));
    EXPECT_EQ(a->finding.state, 2);
    // The child's table is dropped and not rearranged, even for a plain change of order.
    EXPECT_FALSE(c->rel.probs.IsAllocated());
    EXPECT_EQ(a->belief, nullptr);
}

TEST_F(StateEditsTest, DroppingMergingAndAddingStates) {
    // The -1 drops y, the state the finding is on, so the finding goes with it.
    ASSERT_EQ(ReorderStates_bn(a, MapOf({0, -1, 1}), nullptr, 2), nullptr);
    EXPECT_EQ(a->finding.state, UNDEF_STATE);
    EXPECT_EQ(namesof(a), (std::vector<std::string>{"x", "z"}));
    ASSERT_TRUE(UndoLast_bn(net, 0, false));

    // x and y both go to state 0. Their levels 1 and 2 give 1.5, and the name is that of the
    // first, x.
    ASSERT_EQ(ReorderStates_bn(a, MapOf({0, 0, 1}), nullptr, 2), nullptr);
    EXPECT_EQ(levelsof(a), (std::vector<double>{1.5, 4})) << "merged states take the mean";
    EXPECT_EQ(namesof(a), (std::vector<std::string>{"x", "z"}));
    ASSERT_TRUE(UndoLast_bn(net, 0, false));

    // No old state goes to new state 2, so it gets a name made from its index and an undefined
    // level.
    ASSERT_EQ(ReorderStates_bn(a, MapOf({0, 1, 3}), nullptr, 4), nullptr);
    EXPECT_EQ(namesof(a), (std::vector<std::string>{"x", "y", "State_2", "z"}));
    EXPECT_EQ(a->var.levels[2], UNDEF_DBL);
}

TEST_F(StateEditsTest, ThresholdsFollowKeptMergedAndNewStates) {
    bnode* t = testnet->Node("T", 0);
    t->var.numstates = 3;
    GiveLevels(t, {0, 10, 20, 30});
    // The states are 0-10, 10-20 and 20-30. Merging the first two removes the threshold 10 between
    // them.
    ASSERT_EQ(ReorderStates_bn(t, MapOf({0, 0, 1}), nullptr, 2), nullptr);
    EXPECT_EQ(levelsof(t), (std::vector<double>{0, 20, 30}));
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    // The first state is dropped, so the thresholds start at 10. New state 1 comes from no old
    // state and gets an empty range from 20 to 20, between 10-20 and 20-30.
    ASSERT_EQ(ReorderStates_bn(t, MapOf({-1, 0, 2}), nullptr, 3), nullptr);
    EXPECT_EQ(levelsof(t), (std::vector<double>{10, 20, 20, 30}));
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    // A continuous node may lose all its states; the outer ends 0 and 30 remain.
    ASSERT_EQ(ReorderStates_bn(t, MapOf({-1, -1, -1}), nullptr, 0), nullptr);
    EXPECT_EQ(levelsof(t), (std::vector<double>{0, 30}));
}

TEST_F(StateEditsTest, AMapThatChangesNothingRecordsNothing) {
    // The answer is nullptr, just as for a real change, so only the missing undo step and C's
    // surviving table show that nothing was done.
    EXPECT_EQ(ReorderStates_bn(a, MapOf({0, 1, 2}), nullptr, 3), nullptr);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_TRUE(c->rel.probs.IsAllocated());
}

TEST_F(StateEditsTest, ReorderRefusalsChangeNothing) {
    const Snapshot before = snapshot(a);
    // Too few states is an ordinary refusal with a report for the user; the four bad maps below
    // count as internal errors.
    rept* small = ReorderStates_bn(a, MapOf({-1, -1, -1}), nullptr, 0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->number, -3064);
    EXPECT_STREQ(small->text, "couldn't change the states of node 'A', because the new number of states, 0, is too small for a DISCRETE node");

    ExpectInternalErrors(4);
    EXPECT_NE(ReorderStates_bn(a, MapOf({0, 5, 1}), nullptr, 3), nullptr) << "old-to-new entry beyond the new count";
    // The old-to-new map is fine by itself here; the entry 9 in the new-to-old map is what must be
    // caught, since only old states 0 to 2 exist.
    EXPECT_NE(ReorderStates_bn(a, MapOf({0, 1, 2}), MapOf({0, 1, 9}), 3), nullptr) << "new-to-old beyond the old count";
    EXPECT_NE(ReorderStates_bn(a, MapOf({0, 1}), nullptr, 3), nullptr) << "a map too short";
    // -1 is the one negative entry a map may hold, for a dropped state.
    EXPECT_NE(ReorderStates_bn(a, MapOf({0, 1, -3}), nullptr, 3), nullptr);
    EXPECT_EQ(snapshot(a), before);
    EXPECT_EQ(net->undos, nullptr);
}

TEST_F(StateEditsTest, ChildrenTablesAreNotPutBackIntoAnotherChildList) {
    ASSERT_EQ(ChangeNodeStates_bn(a, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    bnode* d = testnet->Node("D", 2);
    // The undo step holds tables for the children A had at the edit. With D added, the saved list
    // no longer matches, and putting tables back by position could give one to the wrong child.
    TestNet::Link(a, d);
    ExpectInternalErrors(1);
    ScriptAnswers({DisplayAnswer_fc::Proceed});
    // UndoLast_bn answers true although nothing was put back, so the state count below is what
    // shows that it stopped.
    EXPECT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_EQ(a->var.numstates, 2) << "stopped even when told to proceed";
    EXPECT_FALSE(c->rel.probs.IsAllocated());
}

TEST_F(StateEditsTest, ABadMapStopsEvenWhenToldToProceed) {
    const Snapshot before = snapshot(a);
    ExpectInternalErrors(1);
    ScriptAnswers({DisplayAnswer_fc::Proceed});
    // With three new states the valid entries are 0 to 2, so 3 is just past the end. Going on
    // would write outside the new arrays, which is why the answer Proceed is not followed.
    EXPECT_EQ(ReorderStates_bn(a, MapOf({0, 1, 3}), nullptr, 3), intfailure_sy);
    EXPECT_EQ(snapshot(a), before);
}

// ---- Names and titles ----

TEST_F(StateEditsTest, NamingOneStateOfAnUnnamedNodeNamesTheOthers) {
    // C has no names, and a name list cannot be left half filled, so state 1 is called Unnamed_1
    // after its index.
    ASSERT_EQ(ChangeStateName_bn(c, 0, newstr_ut("first"), 0), 0);
    EXPECT_EQ(namesof(c), (std::vector<std::string>{"first", "Unnamed_1"}));
    ASSERT_EQ(ChangeStateName_bn(c, 1, nullptr, 0), 0);
    EXPECT_EQ(c->var.states, nullptr) << "no name without skip bits removes them all";
    EXPECT_EQ(ChangeStateName_bn(c, 1, nullptr, 0), 1);
}

TEST_F(StateEditsTest, NamesEqualToAStandardListShareIt) {
    const bool started = TrueFalseNames_bn != nullptr;
    // The standard lists may or may not exist already; the test makes them only when they are
    // missing and then removes them itself at the end.
    if (!started) InitVariables_bn(true);
    ASSERT_EQ(ChangeStateNames_bn(b, NamesOf({"true", "false"})), 0);
    // Compares pointers, not text: the node must use the shared list itself.
    EXPECT_EQ(b->var.states, TrueFalseNames_bn);
    const Snapshot shared = snapshot(b);
    ASSERT_EQ(ChangeStateName_bn(b, 1, newstr_ut("no"), 0), 0);
    EXPECT_NE(b->var.states, TrueFalseNames_bn) << "renaming a state takes a private copy";
    // The rename must not write into the shared list, or every node using it would be renamed too.
    EXPECT_STREQ(TrueFalseNames_bn[1], "false");
    ExpectRoundTrip(b, shared);
    testnet.reset();  // releases the steps before the lists go
    if (!started) InitVariables_bn(false);
}

TEST_F(StateEditsTest, NameAndTitleRefusals) {
    // A has states 0 to 2, so 3 is the first index outside.
    EXPECT_EQ(ChangeStateName_bn(a, 3, newstr_ut("w"), 0), -1);
    EXPECT_EQ(lasterror(), -3091);
    EXPECT_EQ(ChangeStateTitle_bn(a, 3, newstr_ut("W")), -1);
    EXPECT_EQ(lasterror(), -3092);
    // y is already the name of state 1. Giving state 1 its own name again, further down, is no
    // clash and answers 1 for nothing to do.
    EXPECT_EQ(ChangeStateName_bn(a, 0, newstr_ut("y"), 0), -1);
    EXPECT_EQ(lasterror(), -3065);
    EXPECT_EQ(ChangeStateNames_bn(a, NamesOf({"a b", "c", "d"})), -1);
    EXPECT_EQ(lasterror(), -3053);
    EXPECT_EQ(ChangeStateName_bn(a, 1, newstr_ut("y"), 0), 1);
    EXPECT_EQ(ChangeStateNames_bn(a, NamesOf({"x", "y", "z"})), 1);
    EXPECT_EQ(net->undos, nullptr);
}

// ---- Levels ----

TEST_F(StateEditsTest, LevelsMustCoverTheRealTable) {
    bnode* r = RealTableNode();
    double* levels = newarray_ut<double>(2);
    // The table of R holds 2 and 12, and thresholds 0 to 10 leave out the 12.
    levels[0] = 0, levels[1] = 10;
    EXPECT_EQ(ChangeNodeLevels_bn(r, levels), -1);
    EXPECT_EQ(lasterror(), -3058);
    GiveLevels(r, {0, 12});
    r->var.numstates = 1;
    // Lowering the top from 12 to 11 would leave out the 12, and raising the bottom to 3 would
    // leave out the 2.
    EXPECT_EQ(ChangeNodeLevel_bn(r, 11, 1), -1);
    EXPECT_EQ(lasterror(), -3060);
    EXPECT_EQ(ChangeNodeLevel_bn(r, 3, 0), -1);
    EXPECT_EQ(lasterror(), -3052);
    // One state has two thresholds, with indexes 0 and 1, so -1 and 2 fall outside on either side.
    EXPECT_EQ(ChangeNodeLevel_bn(r, 1, -1), -1);
    EXPECT_EQ(lasterror(), -3066);
    EXPECT_EQ(ChangeNodeLevel_bn(r, 1, 2), -1);
    EXPECT_EQ(lasterror(), -3067);
    EXPECT_EQ(ChangeNodeLevel_bn(r, 13, 1), 0);
}

TEST_F(StateEditsTest, NewThresholdsDropAFindingValueOutsideThem) {
    bnode* t = testnet->Node("T", 0);
    t->var.numstates = 1;
    GiveLevels(t, {0, 10});
    t->finding.value = 5;
    t->finding.state = 0;
    const Snapshot before = snapshot(t);
    double* levels = newarray_ut<double>(2);
    // The finding's value 5 lies below the new range 6 to 9. The state is dropped along with the
    // value, and the undo must bring back both.
    levels[0] = 6, levels[1] = 9;
    ASSERT_EQ(ChangeNodeLevels_bn(t, levels), 0);
    EXPECT_EQ(t->finding.value, UNDEF_DBL);
    EXPECT_EQ(t->finding.state, UNDEF_STATE);
    ExpectRoundTrip(t, before);
}

TEST_F(StateEditsTest, UndefinedLevelsRemoveThemFromADiscreteNodeOnly) {
    double* undefined = newarray_ut<double>(3);
    for (int i = 0; i < 3; ++i)
        undefined[i] = UNDEF_DBL;
    // For a discrete node, all undefined means no levels. The finding's value was one of those
    // levels, so it goes too.
    ASSERT_EQ(ChangeNodeLevels_bn(a, undefined), 0);
    EXPECT_EQ(a->var.levels, nullptr);
    EXPECT_EQ(a->finding.value, UNDEF_DBL);

    bnode* t = testnet->Node("T", 0);
    t->var.numstates = 1;
    GiveLevels(t, {0, 10});
    double* twoundefined = newarray_ut<double>(2);
    twoundefined[0] = twoundefined[1] = UNDEF_DBL;
    // A continuous node cannot do without thresholds, so the same request is refused.
    EXPECT_EQ(ChangeNodeLevels_bn(t, twoundefined), -1);
    EXPECT_EQ(lasterror(), -3086);
}

TEST_F(StateEditsTest, ALevelEditFixesTheFinding) {
    // State 1 carries the finding, so its value goes from 2 to 3 with the level.
    ASSERT_EQ(ChangeNodeLevel_bn(a, 3, 1), 0);
    EXPECT_EQ(a->finding.value, 3) << "a discrete node's finding takes its state's level";
    // Setting one level on a node without any fills the whole list with that value, so no
    // undefined entry remains.
    ASSERT_EQ(ChangeNodeLevel_bn(b, 7, 0), 0) << "a node without levels gets them all";
    EXPECT_EQ(levelsof(b), (std::vector<double>{7, 7}));
}

// ---- Release ----

TEST_F(StateEditsTest, EditsWithoutANetFreeWhatTheyReplace) {
    // Without a net there is no undo list to take over the replaced names, levels and tables, so
    // the edits must free them. The checks here cover only the results; a leak would show under a
    // memory checker.
    bnode* loose = NewBNode_bn(nullptr, newstr_ut("Loose"));
    loose->var.discrete = DISCRETE;
    loose->var.numstates = 3;
    loose->var.states = NamesOf({"x", "y", "z"});
    GiveLevels(loose, {1, 2, 3});
    EXPECT_EQ(ChangeStateNames_bn(loose, NamesOf({"p", "q", "r"})), 0);
    EXPECT_EQ(ReorderStates_bn(loose, MapOf({2, 1, 0}), nullptr, 3), nullptr);
    EXPECT_EQ(namesof(loose), (std::vector<std::string>{"r", "q", "p"}));
    EXPECT_EQ(ChangeNodeStates_bn(loose, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ChangeNodeDiscrete_bn(loose, CONTINUOUS, false), 0);
    // No net owns this node, so the test deletes it itself.
    DeleteBNode_bn(loose);
}

}  // namespace
