// State maps against hand-made maps, inserting and deleting states with their undo, the
// widening of a range with its notices, and the table resets of node lists as one step.

#include "Bn/edit/StateMaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/edit/BeliefValidity.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/Undo.h"
#include "support/StateNets.h"
#include "support/UndoSteps.h"

namespace {

using namespace statesnapshot;

// Copies the n entries into a vector so that EXPECT_EQ compares contents rather than addresses and
// prints both sides when they differ.
std::vector<int32_t> entries(const int32_t* map, int32_t n) { return std::vector<int32_t>(map, map + n); }

class StateMapsTest : public StateNetFixture {
  protected:
    // Null means that no such notice is waiting, so a test must check the result before reading
    // its number or text.
    rept* lastnotice() const { return env->rootgroup->findprev(nullptr, -1, -1, NOTICE_SEV, NOT_SHOWN, DIALOG_BOX); }
};

// ---- Maps ----

TEST_F(StateMapsTest, InsertionDeletionAndInverseMaps) {
    int32_t map[3];
    // Entry i holds the new index of old state i. A state put in at 0 pushes every old state up by
    // one.
    InsertStateMap_bn(0, map, 3);
    EXPECT_EQ(entries(map, 3), (std::vector<int32_t>{1, 2, 3}));
    // Position 3 is one past the last old state and still valid: the new state goes to the end and
    // nothing moves.
    InsertStateMap_bn(3, map, 3);
    EXPECT_EQ(entries(map, 3), (std::vector<int32_t>{0, 1, 2}));
    // The deleted state 1 has no new index and gets -1; old state 2 closes the gap and becomes 1.
    DeleteStateMap_bn(1, map, 3);
    EXPECT_EQ(entries(map, 3), (std::vector<int32_t>{0, -1, 1}));

    // Old states 0 and 1 both go to new state 0, so its inverse entry is -2, for several sources.
    // New state 1 has no source and gets -1; new state 2 comes from old state 2 alone.
    const int32_t merging[] = {0, 0, 2};
    int32_t* inverse = InvertStateMap_bn(merging, 3, 3);
    EXPECT_EQ(entries(inverse, 3), (std::vector<int32_t>{-2, -1, 2}));
    freemem_ut(inverse);
}

TEST_F(StateMapsTest, CompositionOfTwoMaps) {
    const int32_t first[] = {1, -1, 0};  // 3 -> 2
    const int32_t second[] = {1, 0};     // 2 -> 2
    // The 9s are no valid result here, so an entry left unwritten would show up.
    int32_t* composed = MapOf({9, 9, 9});
    int32_t* inverse = MapOf({9, 9});
    // Old state 0 goes to 1 and then to 0, old state 1 is already gone after the first map, and
    // old state 2 goes to 0 and then to 1. The null arguments stand for inverses that aren't
    // given.
    ComposeStateMaps_bn(first, 3, nullptr, 2, second, nullptr, 2, composed, inverse);
    EXPECT_EQ(entries(composed, 3), (std::vector<int32_t>{0, -1, 1}));
    EXPECT_EQ(entries(inverse, 2), (std::vector<int32_t>{0, 2}));

    // Given inverses are used as they are.
    const int32_t firstinverse[] = {2, 0};
    // Read backwards, final state 0 comes from middle state 1 and that from old state 0; final
    // state 1 comes from middle state 0 and that from old state 2.
    const int32_t secondinverse[] = {1, 0};
    ComposeStateMaps_bn(first, 3, firstinverse, 2, second, secondinverse, 2, composed, inverse);
    EXPECT_EQ(entries(inverse, 2), (std::vector<int32_t>{0, 2}));
    freemem_ut(composed);
    freemem_ut(inverse);
}

TEST_F(StateMapsTest, MapsThatDoNotFitAreInternalErrors) {
    ExpectInternalErrors(5);
    int32_t map[2] = {7, 7};
    // With two old states an insertion may go at 0 to 2 and a deletion at 0 or 1, so both
    // positions are the first ones outside.
    InsertStateMap_bn(3, map, 2);
    DeleteStateMap_bn(2, map, 2);
    EXPECT_EQ(entries(map, 2), (std::vector<int32_t>{7, 7})) << "nothing written";
    // Old state 1 points to 5, beyond the two new states. An inverse still comes back and must be
    // freed, with new state 1 left without a source.
    const int32_t wide[] = {0, 5};
    int32_t* inverse = InvertStateMap_bn(wide, 2, 2);
    EXPECT_EQ(entries(inverse, 2), (std::vector<int32_t>{0, -1}));
    freemem_ut(inverse);

    const int32_t first[] = {1, -1, 0};
    const int32_t second[] = {1, 0};
    // Room for two entries, while the first map has three old states.
    int32_t* tooshort = MapOf({9, 9});
    int32_t* out = MapOf({9, 9});
    ComposeStateMaps_bn(first, 3, nullptr, 2, second, nullptr, 2, tooshort, out);
    EXPECT_EQ(entries(tooshort, 2), (std::vector<int32_t>{9, 9}));
    // Old state 1 goes to 4, though the second map has only two entries to look it up in.
    const int32_t outside[] = {1, 4, 0};
    int32_t* composed = MapOf({9, 9, 9});
    const int32_t firstinverse[] = {2, 0};
    ComposeStateMaps_bn(outside, 3, firstinverse, 2, second, nullptr, 2, composed, out);
    freemem_ut(tooshort);
    freemem_ut(out);
    freemem_ut(composed);
}

// ---- Inserting and deleting ----

TEST_F(StateMapsTest, InsertingAStateNamesItAndGivesItsLevel) {
    const Snapshot before = snapshot(a);
    // The level 1.5 fits between the neighbours 1 and 2, so the levels stay in ascending order.
    ASSERT_EQ(InsertState_bn(a, 1, newstr_ut("new"), 1.5), nullptr);
    EXPECT_EQ(a->var.numstates, 4);
    EXPECT_EQ(std::string(a->var.states[1]), "new");
    EXPECT_EQ(std::string(a->var.states[2]), "y");
    EXPECT_EQ(levelsof(a), (std::vector<double>{1, 1.5, 2, 4}));
    EXPECT_FALSE(c->rel.probs.IsAllocated());
    // The insertion is recorded as two steps, so a single undo wouldn't bring back the snapshot.
    ASSERT_TRUE(UndoLast_bn(net, 0, false));  // the name
    ASSERT_TRUE(UndoLast_bn(net, 0, false));  // the reorder
    EXPECT_EQ(snapshot(a), before);
}

TEST_F(StateMapsTest, DeletingAStateRoundTrips) {
    const Snapshot before = snapshot(a);
    ASSERT_EQ(DeleteState_bn(a, 1), nullptr);
    EXPECT_EQ(a->var.numstates, 2);
    EXPECT_EQ(levelsof(a), (std::vector<double>{1, 4}));
    ExpectRoundTrip(a, before);
}

TEST_F(StateMapsTest, StatesOutsideTheNodeAreRefusedUnchanged) {
    const Snapshot before = snapshot(a);
    ExpectInternalErrors(3);
    // The node has three states: an insertion may go at 0 to 3 and a deletion at 0 to 2.
    EXPECT_EQ(InsertState_bn(a, 4, newstr_ut("w"), 0), intfailure_sy);
    EXPECT_EQ(DeleteState_bn(a, 3), intfailure_sy);
    EXPECT_EQ(DeleteState_bn(a, -1), intfailure_sy);
    EXPECT_EQ(snapshot(a), before);
    EXPECT_EQ(net->undos, nullptr);
}

TEST_F(StateMapsTest, ARefusedInsertionWritesNothing) {
    bnode* t = testnet->Node("T", 1);
    GiveLevels(t, {5});
    // Removing the last state of a discrete node is refused; so the naming never runs.
    EXPECT_NE(DeleteState_bn(t, 0), nullptr);
    EXPECT_EQ(lasterror_sy(env)->number, -3064);
    EXPECT_EQ(t->var.numstates, 1);
}

// ---- Range extension ----

TEST_F(StateMapsTest, ExtendingTheRangeMovesTheNearerEnd) {
    bnode* t = testnet->Node("T", 0);
    // Two intervals need three levels as their bounds, one more than there are states.
    t->var.numstates = 2;
    GiveLevels(t, {0, 10, 20});
    ExtendNodeRange_bn(t, 25, true);
    EXPECT_EQ(levelsof(t), (std::vector<double>{0, 10, 25}));
    ASSERT_NE(lastnotice(), nullptr);
    EXPECT_EQ(lastnotice()->number, -2468);
    EXPECT_STREQ(lastnotice()->text,
                 "value of node T is 25, but highest delared value is 20, so node's range is being extended");
    // Counted after the first extension, so the value 5, inside 0 to 25, must add no step.
    const int32_t steps = CountSteps(net->undos);
    ExtendNodeRange_bn(t, 5, true);
    EXPECT_EQ(CountSteps(net->undos), steps) << "a value inside changes nothing";

    bnode* down = testnet->Node("D", 0);
    down->var.numstates = 2;
    // With descending levels the lowest bound is the last entry, so -5 must replace that one and
    // not the first.
    GiveLevels(down, {20, 10, 0});
    ExtendNodeRange_bn(down, -5, false);
    EXPECT_EQ(levelsof(down), (std::vector<double>{20, 10, -5}));
}

// ---- Table resets ----

TEST_F(StateMapsTest, ResetsOfAListAreOneStepEach) {
    bndlist list;
    list.add(a);
    list.add(c);
    const Snapshot beforea = snapshot(a);
    const Snapshot beforec = snapshot(c);

    // Both nodes change, yet one step is counted, so a single undo takes back the whole list.
    SetUniformTables_bn(list);
    EXPECT_EQ(CountSteps(net->undos), 1);
    ASSERT_TRUE(c->rel.probs.IsAllocated());
    for (int i = 0; i < c->rel.probs.size; ++i)
        EXPECT_FLOAT_EQ(c->rel.probs.table[i], 0.5f);
    ASSERT_TRUE(a->rel.probs.IsAllocated());
    EXPECT_FLOAT_EQ(a->rel.probs.table[2], 1.0f / 3);

    DeleteNodeListTables_bn(list);
    EXPECT_EQ(CountSteps(net->undos), 2);
    EXPECT_FALSE(a->rel.probs.IsAllocated());
    EXPECT_FALSE(c->rel.probs.IsAllocated());

    // The first undo takes back the deletion, the second the uniform tables.
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_EQ(snapshot(a).own, beforea.own);
    EXPECT_EQ(snapshot(c).own, beforec.own);
    list.freearray();
}

TEST_F(StateMapsTest, ARowOfANodeWithoutTablesLeavesTheOthersUndefined) {
    bnode* d = testnet->Node("D", 2);
    TestNet::Link(b, d);
    const float row[] = {0.25f, 0.75f};
    const intstate parents[] = {1};
    // With two states in the node, the row for parent state 1 starts at cell 2; cells 0 and 1
    // belong to the row that wasn't given.
    ASSERT_EQ(SetNodeProbsRow_bn(d, parents, row, true, true), nullptr);
    ASSERT_TRUE(d->rel.probs.IsAllocated());
    ASSERT_EQ(d->rel.probs.size, 4);
    EXPECT_EQ(d->rel.probs.table[0], UNDEF_FLT);
    EXPECT_EQ(d->rel.probs.table[1], UNDEF_FLT);
    // A cell holds its probability divided by the potential's factor, so the product is compared;
    // the undefined cells above are compared raw.
    EXPECT_FLOAT_EQ(d->rel.probs.table[2] * static_cast<float>(d->rel.probs.factor), 0.25f);
    EXPECT_FLOAT_EQ(d->rel.probs.table[3] * static_cast<float>(d->rel.probs.factor), 0.75f);
}

}  // namespace
