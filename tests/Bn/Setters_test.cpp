// The interface's setters: each argument report at its checking level (bounds refused
// silently at NoCheck), the change made through its undoable edit and taken back by one
// Undo, and the table setters' choices of table (new experience table, CPT row as a unit
// vector, state table made first).
#include "Bn/Setters.h"

#include <gtest/gtest.h>

#include <bit>

#include <climits>
#include <memory>
#include <vector>

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "Bn/Net.h"
#include "Bn/Node.h"
#include "Bn/NodeApi.h"
#include "Bn/Undo.h"
#include "support/ApiNets.h"

namespace {

using Numbers = std::vector<int32_t>;

// The tests below rely on a having three states and no parents, and b having two states with a as
// its sole parent. So b's CPT is three rows of two floats, and index p * 2 + s holds the entry for
// parent state p and own state s.
class SettersTest : public ApiParentChildFixture {};

TEST_F(SettersTest, AutoUpdateOutsideZeroOneIsRefusedButSetAtNoCheck) {
    // Starts from false so that a refused call shows as no change and the accepted one at NoCheck
    // shows as a change.
    graph->net->autoupdate = false;
    EXPECT_EQ(ReportsOf([&] { SetNetAutoUpdate_bn(graph->net, 2); }), (Numbers{-5524}));
    EXPECT_STREQ(LastText(), "argument 'autoupdate' is 2, but should be between 0 and 1 inclusive");
    EXPECT_FALSE(graph->net->autoupdate);
    // The range check is dropped at NoCheck, so the same 2 that was refused above goes through and
    // the field then reads as true.
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { SetNetAutoUpdate_bn(graph->net, 2); }), Numbers{});
    EXPECT_TRUE(graph->net->autoupdate);
}

TEST_F(SettersTest, KindsOutsideTheSettableOnesAreRefused) {
    struct Case {
        int32_t kind;
        int32_t report;
    };
    // Two reports are told apart: -5505 for kinds that exist but cannot be set on a node, and
    // -5501 for values outside the range altogether.
    for (const Case c : {Case{DISCONNECT_NODE, -5505}, Case{ADVERSARY_NODE, -5505}, Case{UNKNOWN_KIND, -5501},
                         Case{-1, -5501}})
        EXPECT_EQ(ReportsOf([&] { SetNodeKind_bn(b, c.kind); }), (Numbers{c.report})) << c.kind;
    // LastText() holds the report of the final loop pass, so the case with -1 must stay last in
    // the list for this text to match.
    EXPECT_STREQ(LastText(), "argument 'kind' passed for node 'B' is -1, but it must be between 0 and 3 inclusive");
    EXPECT_EQ(b->kind, NATURE_NODE);
    SetNodeKind_bn(b, DECISION_NODE);
    EXPECT_EQ(b->kind, DECISION_NODE);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(b->kind, NATURE_NODE);
}

TEST_F(SettersTest, StateNamesAndTitles) {
    SetNodeStateName_bn(a, 0, "low");
    SetNodeStateName_bn(a, 1, "high");
    ASSERT_TRUE(a->var.states);
    EXPECT_STREQ(a->var.states[1], "high");
    // An empty name is refused with its own report, unlike the NULL name further down, which is a
    // request to remove names.
    EXPECT_EQ(ReportsOf([&] { SetNodeStateName_bn(a, 1, ""); }), (Numbers{-5142}));
    EXPECT_EQ(ReportsOf([&] { SetNodeStateName_bn(a, 3, "x"); }), (Numbers{-5106}));
    EXPECT_STREQ(LastText(), "passed >-intstate (=3) for node 'A' is out of bounds (it must be between 0 and 2 inclusive)");
    // A NULL name goes to the state-name edit without skip bits, which removes every name.
    SetNodeStateName_bn(a, 1, nullptr);
    EXPECT_EQ(a->var.states, nullptr);
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(a->var.states);
    // State 0 is checked although the call named state 1: the removal took the whole array, so the
    // Undo has to bring back the other names as well.
    EXPECT_STREQ(a->var.states[0], "low");

    SetNodeStateTitle_bn(a, 2, "Very high");
    ASSERT_TRUE(a->var.statetitles);
    EXPECT_STREQ(a->var.statetitles[2], "Very high");
    ArgumentChecking_pz(NoCheck, env);
    // State -1 is out of bounds, yet NoCheck makes no report of it. The earlier title of state 2
    // is set before the level is lowered.
    EXPECT_EQ(ReportsOf([&] { SetNodeStateTitle_bn(a, -1, "x"); }), Numbers{});
}

TEST_F(SettersTest, UserFieldsCheckNameNetKindAndLength) {
    const char data[] = "abc";
    // The valid arguments stay the same from call to call while one at a time is spoiled, so each
    // report can be tied to a single argument. Nets and nodes report a nonzero kind under
    // different numbers, -5584 and -5585.
    EXPECT_EQ(ReportsOf([&] { SetNetUserField_bn(graph->net, nullptr, data, 3, 1); }), (Numbers{-5114}));
    EXPECT_EQ(ReportsOf([&] { SetNetUserField_bn(nullptr, "F", data, 3, 1); }), (Numbers{-5104}));
    EXPECT_EQ(ReportsOf([&] { SetNetUserField_bn(graph->net, "F", data, 3, 1); }), (Numbers{-5584}));
    EXPECT_STREQ(LastText(), "argument 'kind' is 1, but with this version of Tarvek it must be 0");
    EXPECT_EQ(ReportsOf([&] { SetNodeUserField_bn(b, "F", data, 3, 2); }), (Numbers{-5585}));
    // The data is four bytes long, so these lengths must be refused before anything is copied. The
    // two largest also leave no room for arithmetic: INT32_MAX - 1 plus 2 no longer fits in 32
    // bits.
    for (int32_t length : {-1, INT32_MAX - 1, INT32_MAX}) {
        EXPECT_EQ(ReportsOf([&] { SetNetUserField_bn(graph->net, "F", data, length, 0); }),
                  (Numbers{USER_FIELD_LENGTH_ERROR_bn}))
            << length;
        EXPECT_EQ(ReportsOf([&] { SetNodeUserField_bn(b, "F", data, length, 0); }),
                  (Numbers{USER_FIELD_LENGTH_ERROR_bn}))
            << length;
    }
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { SetNodeUserField_bn(b, "F", data, -5, 0); }), Numbers{});
    // The negative length is refused even at NoCheck, silently, and no field of that name is left
    // behind. The valid call below then creates it under the same name.
    EXPECT_EQ(b->fields.UserFieldNamed_bn("F"), nullptr);
    ArgumentChecking_pz(RegularCheck, env);
    SetNodeUserField_bn(b, "F", data, 3, 0);
    EXPECT_NE(b->fields.UserFieldNamed_bn("F"), nullptr);
}

TEST_F(SettersTest, NamesTitlesAndCommentsAreCopiedAndUndone) {
    // A writable array, so that it can be changed after the call: the node must keep "Renamed" and
    // not follow the caller's buffer to "Xenamed".
    char name[] = "Renamed";
    SetNodeName_bn(b, name);
    name[0] = 'X';
    EXPECT_STREQ(b->var.name, "Renamed");
    EXPECT_EQ(ReportsOf([&] { SetNodeName_bn(b, ""); }), (Numbers{-5142}));
    SetNetTitle_bn(graph->net, "A title");
    SetNodeComment_bn(b, "Why");
    EXPECT_STREQ(graph->net->title, "A title");
    EXPECT_STREQ(b->comment, "Why");
    // The comment was the latest edit, so one Undo takes back just that. The node had no comment
    // before, hence the null pointer.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(b->comment, nullptr);
    SetNodeInputName_bn(b, 0, "cause");
    ASSERT_TRUE(b->rel.inputs);
    EXPECT_STREQ(b->rel.inputs[0], "cause");
    // b has one parent, so 0 is the only valid input index and 1 is already past the end.
    EXPECT_EQ(ReportsOf([&] { SetNodeInputName_bn(b, 1, "x"); }), (Numbers{-5109}));
}

TEST_F(SettersTest, ElimOrderNullRemovesIt) {
    bndlist order = ListOf({a, b});
    SetNetElimOrder_bn(graph->net, &order);
    EXPECT_EQ(graph->net->elimorder.count, 2);
    // Adding a a second time makes the list a, b, a, and a node that appears twice in an
    // elimination order is refused with -5122.
    order.add(a);
    EXPECT_EQ(ReportsOf([&] { SetNetElimOrder_bn(graph->net, &order); }), (Numbers{-5122}));
    // A damaged count is refused at every level, silently at NoCheck.
    const int32_t count = order.count;
    order.count = -1;
    EXPECT_EQ(ReportsOf([&] { SetNetElimOrder_bn(graph->net, &order); }), (Numbers{-5119}));
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { SetNetElimOrder_bn(graph->net, &order); }), Numbers{});
    ArgumentChecking_pz(RegularCheck, env);
    // After the refusals for the duplicate and for the damaged count, the net still holds the
    // order of two nodes set at the start.
    EXPECT_EQ(graph->net->elimorder.count, 2);
    order.count = count;
    order.freearray();
    SetNetElimOrder_bn(graph->net, nullptr);
    // A count of -1 is how the net shows that it has no elimination order.
    EXPECT_EQ(graph->net->elimorder.count, -1);
}

TEST_F(SettersTest, ProbsRowsWithParentStatesCheckedAtEachLevel) {
    GraphNet::GiveCPT(b, 0.5f);
    const float row[] = {0.25f, 0.75f};
    const intstate two[] = {2};
    SetNodeProbs_bn(b, two, row);
    // Parent state 2 selects the row starting at 2 * 2 = 4, so the two values land in entries 4
    // and 5, while row 0 keeps its 0.5.
    EXPECT_EQ(b->rel.probs.table[4], 0.25f);
    EXPECT_EQ(b->rel.probs.table[5], 0.75f);
    EXPECT_EQ(b->rel.probs.table[0], 0.5f);

    const intstate outside[] = {3};
    // For the state outside the range just one report is required, whatever its number. The two
    // NULL arguments must give the same numbers at both levels.
    for (CheckingLevel level : {QuickCheck, RegularCheck}) {
        ArgumentChecking_pz(level, env);
        EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(b, outside, row); }).size(), 1u) << level;
        EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(b, nullptr, row); }), (Numbers{-5112})) << level;
        EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(b, two, nullptr); }), (Numbers{-5113})) << level;
    }
    // At NoCheck a vector outside the table is still refused, without a report.
    ArgumentChecking_pz(NoCheck, env);
    const std::vector<float> before(b->rel.probs.table, b->rel.probs.table + 6);
    // Covers the first state past the end, -1, two special state markers and the lowest integer.
    // Used as an index without a check, such a value would write outside the six entries compared
    // here.
    for (intstate entry : {3, -1, UNDEF_STATE, IMPOSS_STATE, INT32_MIN}) {
        const intstate states[] = {entry};
        EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(b, states, row); }), Numbers{}) << entry;
        EXPECT_EQ(std::vector<float>(b->rel.probs.table, b->rel.probs.table + 6), before) << entry;
    }
    const intstate every[] = {EVERY_STATE};
    EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(b, every, row); }), Numbers{});
    // Row 0 still held 0.5 until this call, so finding 0.25 there shows that EVERY_STATE is taken
    // as a wildcard that includes state 0, where the markers above were refused.
    EXPECT_EQ(b->rel.probs.table[0], 0.25f);
    ArgumentChecking_pz(RegularCheck, env);

    // A node without parents takes a NULL vector of parent states.
    GraphNet::GiveCPT(a, 0.0f);
    const float third[] = {0.5f, 0.25f, 0.25f};
    EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(a, nullptr, third); }), Numbers{});
    EXPECT_EQ(a->rel.probs.table[0], 0.5f);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(a->rel.probs.table[0], 0.0f);
}

TEST_F(SettersTest, ExperienceMakesATableOfMinusOneFirst) {
    GraphNet::GiveCPT(b, 0.5f);
    const intstate one[] = {1};
    EXPECT_EQ(ReportsOf([&] { SetNodeExperience_bn(b, one, -2.0); }), (Numbers{-5506}));
    // The refused value must not leave a table behind, so the checks come before the table is
    // made.
    EXPECT_EQ(b->rel.experience, nullptr);
    SetNodeExperience_bn(b, one, 7.0);
    ASSERT_TRUE(b->rel.experience);
    // The experience table has one entry per parent configuration, three here, not one per CPT
    // cell. Parent state 1 gets 7 and the untouched entries keep the filler -1.
    EXPECT_EQ(std::vector<float>(b->rel.experience, b->rel.experience + 3), (std::vector<float>{-1, 7, -1}));
}

TEST_F(SettersTest, FuncStateSetsTheCPTRowOrAStateTable) {
    GraphNet::GiveCPT(b, 0.5f);
    const intstate zero[] = {0};
    SetNodeFuncState_bn(b, zero, 1);
    // Because b already has a CPT, the state is written as the row {0, 1} and no state table is
    // made beside it.
    EXPECT_EQ(b->rel.functable, nullptr);
    EXPECT_EQ(b->rel.probs.table[0], 0.0f);
    EXPECT_EQ(b->rel.probs.table[1], 1.0f);
    EXPECT_EQ(ReportsOf([&] { SetNodeFuncState_bn(b, zero, 2); }), (Numbers{-5508}));
    EXPECT_STREQ(LastText(),
                 "argument 'state' is 2, but it must be between 0 and 1 inclusive, because node 'B' is discrete with 2 states");

    // Without a CPT a state table is made, the other configurations left undefined.
    SetNodeFuncState_bn(a, nullptr, 2);
    ASSERT_TRUE(a->rel.functable);
    // Without parents a has a single configuration, so its one entry is at index 0.
    EXPECT_EQ(a->rel.functable[0], 2);
    EXPECT_EQ(ReportsOf([&] { SetNodeFuncReal_bn(a, nullptr, 1.5); }), (Numbers{-5607}));
}

// The undefined double is stored as the undefined float, not as the float it rounds to.
TEST_F(SettersTest, FuncRealKeepsTheUndefinedMarker) {
    bnode* u = NewNode_bn("U", 0, graph->net);
    SetNodeKind_bn(u, UTILITY_NODE);
    AddLink_bn(a, u);
    const intstate first[] = {0};
    const intstate second[] = {1};
    SetNodeFuncReal_bn(u, first, 2.5);
    SetNodeFuncReal_bn(u, second, UNDEF_DBL);
    ASSERT_TRUE(u->rel.realfunctable);
    // The table of u is indexed by the state of a, so the two calls fill entries 0 and 1. The
    // value 2.5 is exact in a float, which allows an exact comparison.
    EXPECT_EQ(u->rel.realfunctable[0], 2.5f);
    EXPECT_EQ(std::bit_cast<uint32_t>(u->rel.realfunctable[1]), std::bit_cast<uint32_t>(UNDEF_FLT));
}

}  // namespace
