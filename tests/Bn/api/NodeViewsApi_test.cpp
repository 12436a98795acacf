// Node centres and duplication through the programming interface with no view in
// existence: the argument reports by level, the view stand-in's report, duplicates in the
// same net and across nets (placeholders for parents left behind, one copy per placeholder
// of another net), time dimensions raised, and a failed addition taken back whole.
#include "Bn/api/NodeViewsApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "NetModel/Net.h"
#include "Bn/edit/NetNodes.h"
#include "NetModel/Node.h"
#include "Bn/api/Getters.h"
#include "Bn/api/NodeListApi.h"
#include "Bn/edit/Undo.h"
#include "support/ApiFixture.h"
#include "support/GraphNets.h"

namespace {

using Numbers = std::vector<int32_t>;

// Fixture with two small nets in the same environment. Home holds the nodes to copy; Away starts
// empty and serves as the foreign target, so a test can count exactly what a copy brought with it.
class NodeViewsApiTest : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        home = std::make_unique<GraphNet>(env, "Home");
        away = std::make_unique<GraphNet>(env, "Away");
        // C -> A -> B, S -> B with S a placeholder of Home.
        c = home->Node("C");
        a = home->Node("A");
        // B has 3 states while the others take the helper's default, and its parents are linked in
        // the order A, S. The tests on preds and on the table's node list depend on that order.
        b = home->Node("B", NATURE_NODE, 3);
        s = home->Stub("S");
        home->Link(c, a);
        home->Link(a, b);
        home->Link(s, b);
        GraphNet::GiveCPT(a, 0.5f);
        GraphNet::GiveCPT(b, 0.25f);
    }
    // Both nets were made in env, so they must go before the base fixture takes its part down.
    void TearDown() override {
        home.reset();
        away.reset();
        ApiFixture::TearDown();
    }

    // Builds a node list of the interface's own type from the given nodes, in order, NULL entries
    // included. The caller releases the result with FreeNodeList_bn.
    static nodelist_bn* List(std::initializer_list<bnode*> nodes) {
        bndlist list;
        for (bnode* node : nodes)
            list.add(node);
        return WrapNodeList_bn(&list);
    }

    std::unique_ptr<GraphNet> home;
    std::unique_ptr<GraphNet> away;
    bnode* a = nullptr;
    bnode* b = nullptr;
    bnode* c = nullptr;
    bnode* s = nullptr;
};

TEST_F(NodeViewsApiTest, CentreIsZeroWithoutViewsAndViewsAreRefused) {
    // The 7s are markers: 0 afterwards proves that the call wrote the value, and 7 proves that it
    // left the variable alone.
    int32_t x = 7, y = 7;
    EXPECT_EQ(ReportsOf([&] { GetNodeCenter_bn(a, nullptr, &x, &y); }), Numbers{});
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Both outputs may be NULL. There is nothing to compare, so the check is that the call
    // returns.
    GetNodeCenter_bn(a, nullptr, nullptr, nullptr);

    // Any non-NULL pointer serves here, because a view argument is refused for being there at all.
    // The node's address merely stands for one.
    vnet* someview = reinterpret_cast<vnet*>(a);
    x = y = 7;
    EXPECT_EQ(ReportsOf([&] { GetNodeCenter_bn(a, someview, &x, &y); }), Numbers{-5570});
    EXPECT_STREQ(LastText(), "argument 'vis' must be 0 with this version of Tarvek");
    EXPECT_EQ(x, 7);
    EXPECT_EQ(ReportsOf([&] { GetNodeCenter_bn(nullptr, nullptr, &x, &y); }), Numbers{-5105});
    // A placeholder is a valid pointer but not a full node, so it gets a number of its own,
    // different from that for NULL, and the output stays as it was.
    EXPECT_EQ(ReportsOf([&] { GetNodeCenter_bn(s, nullptr, &x, &y); }), Numbers{-5138});
    EXPECT_EQ(x, 7);
}

TEST_F(NodeViewsApiTest, PlacingANodeNeedsAViewThatCantBeMadeYet) {
    // One call of SetNodeCenter_bn. The reports must match exactly, so an empty list means that
    // the call stays silent.
    struct Case {
        CheckingLevel level;
        bool view;
        int32_t x;
        Numbers reports;
    };
    const Case cases[] = {
        {RegularCheck, false, 10, {-2195}}, // the view is made by the stand-in
        {RegularCheck, true, 10, {-5567}},
        {RegularCheck, false, -1, {-5568}},
        {NoCheck, false, -1, {-2195}}, // placed anyway; the view keeps it in bounds
        {NoCheck, true, 10, {}},       // refused silently: no view pointer can be valid
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.level << " " << k.view << " " << k.x);
        // The level outlasts the loop pass, which is why RegularCheck is set again before the
        // message texts are compared below.
        ArgumentChecking_pz(k.level, env);
        vnet* vis = k.view ? reinterpret_cast<vnet*>(b) : nullptr;
        EXPECT_EQ(ReportsOf([&] { SetNodeCenter_bn(a, vis, k.x, 5); }), k.reports);
        EXPECT_EQ(home->net->visnet, nullptr);
    }
    ArgumentChecking_pz(RegularCheck, env);
    SetNodeCenter_bn(a, nullptr, -1, 5);
    EXPECT_STREQ(LastText(), "argument 'x' is less than 0 (it is -1)");
    SetNodeCenter_bn(a, nullptr, 3, 5);
    EXPECT_STREQ(LastText(), "that is not yet implemented");
}

TEST_F(NodeViewsApiTest, DuplicateInTheSameNetKeepsOutsideParents) {
    // The NULL entry and the placeholder S can't be duplicated here, yet they keep their places.
    // The result therefore has 4 entries, with the copies of A and B at 0 and 3 and NULL at 1 and
    // 2.
    nodelist_bn* nodes = List({a, nullptr, s, b});
    const tik before = home->net->curstamp;
    nodelist_bn* copies = DuplicateNodes_bn(nodes, home->net);
    ASSERT_NE(copies, nullptr);
    ASSERT_EQ(copies->count, 4);
    bnode* a2 = copies->items[0];
    bnode* b2 = copies->items[3];
    EXPECT_EQ(copies->items[1], nullptr);
    EXPECT_EQ(copies->items[2], nullptr);
    ASSERT_NE(a2, nullptr);
    ASSERT_NE(b2, nullptr);
    // The sources still hold their names in this net, so the copies need new ones, which must also
    // differ from each other.
    EXPECT_STRNE(a2->var.name, "A");
    EXPECT_STRNE(b2->var.name, "B");
    EXPECT_NE(std::string(a2->var.name), b2->var.name);

    EXPECT_EQ(Members(a2->preds), (std::vector<bnode*>{c}));     // C stays a real parent
    EXPECT_EQ(Members(b2->preds), (std::vector<bnode*>{a2, s})); // the link among copies
    // The table's node list has to name the copy's own parents and then the copy itself. An entry
    // still pointing at A or B would tie the copied table to the source.
    EXPECT_EQ(Members(b2->rel.probs.nodes), (std::vector<bnode*>{a2, s, b2}));
    // The fixture filled B's table with 0.25, so a later entry shows that the numbers came over
    // and not just the shape.
    EXPECT_EQ(b2->rel.probs.table[5], 0.25f);
    EXPECT_TRUE(IsChild(c, a2));
    EXPECT_TRUE(IsChild(a2, b2));
    // Three nodes and two copies make 5. S already lives in this net, so B's copy links to it
    // directly and the placeholder count stays 1.
    EXPECT_EQ(home->net->nodes.count, 5);
    EXPECT_EQ(home->net->stubs.count, 1);
    EXPECT_GT(home->net->curstamp, before);

    // The addition is one undoable step.
    EXPECT_TRUE(UndoLast_bn(home->net, 0, false));
    // One undo takes back both copies. The outside parent C must lose its new child as well, or
    // its child list would point at a node no longer in the net.
    EXPECT_EQ(home->net->nodes.count, 3);
    EXPECT_FALSE(IsChild(c, a2));
    FreeNodeList_bn(copies);
    FreeNodeList_bn(nodes);
}

TEST_F(NodeViewsApiTest, DuplicateIntoAnotherNetGivesPlaceholders) {
    bnode* d = home->Node("D");
    // D gets S first and C second, so in its copy slot 0 belongs to S and slot 1 to C. B has A in
    // slot 0 and S in slot 1.
    home->Link(s, d);
    home->Link(c, d);
    GraphNet::GiveCPT(d, 0.5f);
    nodelist_bn* nodes = List({b, d});
    nodelist_bn* copies = DuplicateNodes_bn(nodes, away->net);
    ASSERT_NE(copies, nullptr);
    bnode* b2 = copies->items[0];
    bnode* d2 = copies->items[1];
    EXPECT_STREQ(b2->var.name, "B"); // free in the other net
    EXPECT_EQ(b2->innet, away->net);

    // A and C stay behind: each slot gets a placeholder of its own, the link keeps a name.
    bnode* forA = b2->preds.items[0];
    // C is not among the nodes copied, so the copy of D can't link to it across nets and gets a
    // placeholder in the same slot.
    bnode* forC = d2->preds.items[1];
    ASSERT_TRUE(forA->IsStub());
    ASSERT_TRUE(forC->IsStub());
    // The placeholder must have as many states as A, because the copied table of B is laid out by
    // that number.
    EXPECT_EQ(forA->var.numstates, a->var.numstates);
    ASSERT_NE(b2->rel.inputs, nullptr);
    EXPECT_NE(b2->rel.inputs[0], nullptr);
    // Home's placeholder S is copied once for both nodes.
    EXPECT_EQ(b2->preds.items[1], d2->preds.items[0]);
    // The shared entry must be a new node owned by Away. A link to Home's S would join the two
    // nets.
    EXPECT_NE(b2->preds.items[1], s);
    EXPECT_EQ(b2->preds.items[1]->innet, away->net);
    EXPECT_EQ(Members(b2->rel.probs.nodes), (std::vector<bnode*>{forA, b2->preds.items[1], b2}));

    EXPECT_EQ(away->net->nodes.count, 2);
    // The three placeholders are the ones for A and for C, and the single copy of S that both
    // nodes share.
    EXPECT_EQ(away->net->stubs.count, 3);
    // Home keeps its three fixture nodes and D. Its own C must not have gained the foreign copy as
    // a child.
    EXPECT_EQ(home->net->nodes.count, 4);
    EXPECT_FALSE(IsChild(c, d2));
    FreeNodeList_bn(copies);
    FreeNodeList_bn(nodes);
}

// The net's own list grows while its nodes are copied: each copy must still stand at the
// position of its source, and no entry read after the growth.
TEST_F(NodeViewsApiTest, DuplicatingTheNetsOwnNodesIntoItCopiesEachOnce) {
    // This is the list held by the net, not a private one, so own->count changes during the call.
    // The test must not use it afterwards to find the sources.
    const nodelist_bn* own = GetNetNodes_bn(home->net);
    ASSERT_EQ(own->count, 3);
    // The snapshot is taken before the call, so that the sources can still be told from the copies
    // once the list has grown.
    const std::vector<bnode*> sources = Members(*own);
    nodelist_bn* copies = DuplicateNodes_bn(own, home->net);
    ASSERT_NE(copies, nullptr);
    ASSERT_EQ(copies->count, 3);
    EXPECT_EQ(home->net->nodes.count, 6);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        bnode* copy = copies->items[i];
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->innet, home->net);
        EXPECT_EQ(copy->var.numstates, sources[i]->var.numstates);
        // A copy that is itself one of the sources would mean that an entry was returned in place
        // of being duplicated.
        EXPECT_EQ(std::count(sources.begin(), sources.end(), copy), 0);
    }
    FreeNodeList_bn(copies);
}

// A node whose parents have more configurations than an int counts has no tables: copying
// it is no fault.
TEST_F(NodeViewsApiTest, DuplicatingANodeWithTooManyParentConfigurations) {
    bnode* child = home->Node("K");
    // Three parents of 2000 states give 2000 * 2000 * 2000 = 8,000,000,000 configurations, beyond
    // the 2,147,483,647 a 32-bit int holds. Two such parents would give only 4,000,000 and miss
    // the case.
    for (const char* name : {"P1", "P2", "P3"}) home->Link(home->Node(name, NATURE_NODE, 2000), child);
    nodelist_bn* nodes = List({child});
    nodelist_bn* copies = DuplicateNodes_bn(nodes, home->net);
    FreeNodeList_bn(nodes);
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(copies->count, 1);
    FreeNodeList_bn(copies);
}

TEST_F(NodeViewsApiTest, DuplicateChecksItsArguments) {
    nodelist_bn* nodes = List({a});
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(DuplicateNodes_bn(nodes, nullptr), nullptr); }),
              Numbers{-5104});
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(DuplicateNodes_bn(nullptr, home->net), nullptr); }),
              Numbers{-5110});
    // One node from each net: the list must belong to a single net, and the mix is refused as a
    // whole with NULL. This list is a plain local one, so its array is released with freearray and
    // not FreeNodeList_bn.
    bndlist mixed = ListOf({a});
    mixed.add(away->Node("X"));
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(DuplicateNodes_bn(&mixed, home->net), nullptr); }),
              Numbers{-5121});
    mixed.freearray();

    nodelist_bn* none = List({});
    // No nodes to copy is a success: the answer is an empty list, which the caller must still
    // free. NULL is kept for refused calls.
    nodelist_bn* empty = DuplicateNodes_bn(none, home->net);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0);
    EXPECT_EQ(home->net->nodes.count, 3);
    FreeNodeList_bn(empty);
    FreeNodeList_bn(none);
    FreeNodeList_bn(nodes);
}

TEST_F(NodeViewsApiTest, CopyRaisesTheTargetsTimeDimensions) {
    bnode* e = home->Node("E");
    // The delay of 1.0 makes this a link through time, which raises Home to one time dimension.
    // Away must follow when it receives the copy, even though the parent C stays behind as a
    // placeholder.
    home->Link(c, e, 1.0);
    ASSERT_EQ(home->net->numdimensions, 1);
    bndlist nodes = ListOf({e});
    bndlist copies = CopyNodesWithViews_bn(nodes, nullptr, away->net, 3, false, 0, 0, false);
    ASSERT_EQ(copies.count, 1);
    EXPECT_EQ(away->net->numdimensions, 1);
    EXPECT_TRUE(copies.items[0]->preds.items[0]->IsStub());
    copies.freearray();
    nodes.freearray();
}

TEST_F(NodeViewsApiTest, FailedAdditionLeavesTheTargetAsItWas) {
    bnode* e = home->Node("E");
    home->Link(c, e, 1.0);
    auto [x, y] = away->Nodes("X", "Y");
    // Away gets a link of its own, so the test can see that the rollback removes only what the
    // copy added and leaves X's child list whole.
    away->Link(x, y);
    // E would raise the time dimensions and B would bring placeholders, so the failure has both to
    // take back.
    bndlist nodes = ListOf({e, b});
    const tik stamp = away->net->curstamp;

    // The hook throws just before the addition is completed, when the copies already exist. It is
    // a global, so it must be cleared after the call or later copies would fail too.
    BeforeCopyAddition_bn = [](bnet*) { throwrept_sy(showerror_sy(-1, "the addition fails")); };
    bndlist copies = CopyNodesWithViews_bn(nodes, nullptr, away->net, 3, false, 0, 0, false);
    BeforeCopyAddition_bn = nullptr;
    EXPECT_EQ(copies.count, 0);
    EXPECT_EQ(Members(away->net->nodes), (std::vector<bnode*>{x, y}));
    EXPECT_EQ(away->net->stubs.count, 0);
    EXPECT_EQ(away->net->auxnodes.count, 0);
    EXPECT_EQ(Members(x->succs), (std::vector<bnode*>{y}));
    // E's delayed link would have made this 1, so 0 shows that the dimensions were put back along
    // with the nodes.
    EXPECT_EQ(away->net->numdimensions, 0);
    EXPECT_EQ(away->net->curstamp, stamp);
    // A failed addition must leave no undo entry either, or a later undo would try to remove nodes
    // that are gone.
    EXPECT_EQ(away->net->undos, nullptr);

    // Same net: the copies had entered their parents' child lists.
    BeforeCopyAddition_bn = [](bnet*) { throwrept_sy(showerror_sy(-1, "the addition fails")); };
    copies = CopyNodesWithViews_bn(nodes, nullptr, home->net, 2, false, 0, 0, false);
    BeforeCopyAddition_bn = nullptr;
    EXPECT_EQ(copies.count, 0);
    // The copy of E would have joined C's children and the copy of B those of A. Both lists must
    // be back to their first members in the same order.
    EXPECT_EQ(Members(c->succs), (std::vector<bnode*>{a, e}));
    EXPECT_EQ(Members(a->succs), (std::vector<bnode*>{b}));
    EXPECT_EQ(home->net->nodes.count, 4);
    nodes.freearray();
}

TEST_F(NodeViewsApiTest, AppendGrowsToTwiceTheNewCount) {
    bndlist list;
    bnode* entries[3] = {a, b, c};
    // Three entries appended to an empty list need room for at least 2 * 3 = 6, which spares later
    // appends a new allocation. Appending none must change nothing.
    AppendNodes_bn(&list, entries, 3);
    EXPECT_EQ(Members(list), (std::vector<bnode*>{a, b, c}));
    EXPECT_GE(list.capacity, 6);
    AppendNodes_bn(&list, entries, 0);
    EXPECT_EQ(list.count, 3);
    list.freearray();
}

} // namespace
