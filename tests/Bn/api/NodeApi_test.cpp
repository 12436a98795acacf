// Making and deleting nodes and links through the programming interface and the group
// operations: generated names and kinds of new nodes, each argument report at its checking
// level, links warned and added, tables cut at the removed parent's finding, placeholders
// left by disconnection and deletion, one Undo taking a group back, links across nets
// refused, and a link list out of grouping stopping after the children done.
#include "Bn/api/NodeApi.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/Strings.h"
#include "Basic/Symbol.h"
#include "Bn/api/NetFileApi.h"
#include "Bn/api/Setters.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/expr/Equation.h"
#include "support/ApiNets.h"
#include "support/TempDir.h"

namespace {

using Numbers = std::vector<int32_t>;

// Each test builds its nodes in graph, a net named 'Home' that the base fixture supplies together
// with env, and changes them through the interface calls. ReportsOf runs a call and gives the
// numbers of the reports it made, and LastText gives the wording of the latest one. Tests of group
// operations look at the newest entry of net->undos and then take it back with Undo. Tests that
// need a second net put it in other.
class NodeApiTest : public ApiNetFixture {
  protected:
    // The second net has to go before the base teardown. Left to the destructor it would outlive
    // TearDown, though it was built on the fixture's env.
    void TearDown() override {
        other.reset();
        ApiNetFixture::TearDown();
    }

    // Returns a copy, so the values can still be compared after a later call has cut or replaced
    // the node's table.
    static std::vector<float> Table(const bnode* node) {
        const Potential& probs = node->rel.probs;
        return {probs.table, probs.table + probs.size};
    }
    // The node's CPT over its family with cell i holding i.
    static void NumberedCPT(bnode* node) {
        // GiveCPT makes the table first; its fill value is then overwritten cell by cell. With the
        // index in each cell, a cut table shows which rows were kept: under a 3-state parent, the
        // row of state 2 of a 2-state child reads 4, 5.
        GraphNet::GiveCPT(node, 0);
        for (int i = 0; i < node->rel.probs.size; ++i)
            node->rel.probs.table[i] = static_cast<float>(i);
    }
    // Null except in tests that link across nets.
    std::unique_ptr<GraphNet> other;
};

// ---- New nodes ----

TEST_F(NodeApiTest, PrototypesStandWhileTheEnvironmentRuns) {
    const bnode* discrete = ProtoDiscreteNode_bn();
    const bnode* continuous = ProtoContinuousNode_bn();
    ASSERT_TRUE(discrete && continuous);
    EXPECT_EQ(discrete->kind, NATURE_NODE);
    EXPECT_EQ(discrete->var.discrete, DISCRETE);
    EXPECT_EQ(continuous->var.discrete, CONTINUOUS);
    // Both prototypes have zero states, so only var.discrete tells the discrete one from the
    // continuous one.
    EXPECT_EQ(discrete->var.numstates, 0);
    EXPECT_EQ(continuous->var.numstates, 0);
    EXPECT_EQ(discrete->innet, nullptr);
    EXPECT_EQ(discrete->preds.count, 0);
}

TEST_F(NodeApiTest, NewNodesGetGeneratedNamesAndTheirKindFromTheStateCount) {
    // Zero states make a continuous node and three a discrete one. A null name asks for a
    // generated one.
    bnode* first = NewNode_bn(nullptr, 0, graph->net);
    bnode* second = NewNode_bn(nullptr, 3, graph->net);
    bnode* named = NewNode_bn("Named", 2, graph->net);
    ASSERT_TRUE(first && second && named);
    EXPECT_STREQ(first->var.name, "N1");
    EXPECT_EQ(first->var.discrete, CONTINUOUS);
    EXPECT_EQ(first->var.numstates, 0);
    EXPECT_STREQ(second->var.name, "N2");
    EXPECT_EQ(second->var.discrete, DISCRETE);
    EXPECT_EQ(second->var.numstates, 3);
    EXPECT_EQ(first->kind, NATURE_NODE);
    EXPECT_EQ(named->innet, graph->net);
    EXPECT_EQ(FindNodeNamed_bn("Named", graph->net), named);
    // The net keeps its nodes in the order they were made.
    EXPECT_EQ(Members(graph->net->nodes), (std::vector<bnode*>{first, second, named}));

    // One Undo takes the last one out again.
    ASSERT_TRUE(Undo());
    // Only the newest of the three creations is undone, so the two generated nodes stay.
    EXPECT_EQ(FindNodeNamed_bn("Named", graph->net), nullptr);
    EXPECT_EQ(graph->net->nodes.count, 2);
}

// One refused call of NewNode_bn: the checking level, the arguments, and the reports expected at
// that level.
struct NewNodeCase {
    CheckingLevel level;
    const char* name;
    int32_t numstates;
    Numbers reports;  // none when the node is made
};

TEST_F(NodeApiTest, NewNodeArgumentsAreCheckedByLevel) {
    // This node must exist before the cases run, or the name 'Taken' would not collide.
    ASSERT_TRUE(NewNode_bn("Taken", 2, graph->net));
    // The name collision is tried from the regular level up only, because below it namesakes are
    // let in. An empty name is already reported at the quick level. Bad state counts are refused
    // at NoCheck too, only without a report; 10001 is the first count above the maximum of 10000.
    const NewNodeCase cases[] = {
        {RegularCheck, "Taken", 2, {-5512}},
        {CompleteCheck, "Taken", 2, {-5512}},
        {RegularCheck, "", 2, {-5142}},
        {QuickCheck, "", 2, {-5142}},
        {RegularCheck, "no good", 2, {-5118}},
        {QuickCheck, "Free1", -1, {-5513}},
        {NoCheck, "Free2", -1, {}},  // refused all the same, silently
        {QuickCheck, "Huge", 2147483647, {-5587}},
        {NoCheck, "Huge", 10001, {}},
    };
    for (const NewNodeCase& c : cases) {
        ArgumentChecking_pz(c.level, env);
        // Taken afresh for each case, so that a refused node left behind in the net would show.
        const int32_t before = graph->net->nodes.count;
        bnode* made = nullptr;
        // The whole list of reports is compared, so a second, unexpected report fails the case as
        // well.
        EXPECT_EQ(ReportsOf([&] { made = NewNode_bn(c.name, c.numstates, graph->net); }), c.reports)
            << c.name << " at " << c.level;
        EXPECT_EQ(made, nullptr) << c.name;
        EXPECT_EQ(graph->net->nodes.count, before) << c.name;
    }
    // The last case leaves the level at NoCheck, where the calls below would report nothing and
    // LastText would be stale.
    ArgumentChecking_pz(RegularCheck, env);
    ReportsOf([&] { NewNode_bn("Taken", 2, graph->net); });
    EXPECT_STREQ(LastText(), "name 'Taken' is already used by another node in net 'Home'");
    ReportsOf([&] { NewNode_bn(nullptr, -2, graph->net); });
    EXPECT_STREQ(LastText(), "argument 'num_states' is negative (=-2), adding node to net 'Home'");
    ReportsOf([&] { NewNode_bn(nullptr, 2147483647, graph->net); });
    EXPECT_STREQ(LastText(),
                 "argument 'num_states' is too large (=2147483647, but maximum is 10000), adding node to net 'Home'");
    // The maximum itself is allowed: 10000 states pass where 10001 were refused.
    EXPECT_NE(NewNode_bn("Widest", 10000, graph->net), nullptr);
    EXPECT_EQ(ReportsOf([&] { NewNode_bn(nullptr, 2, nullptr); }), (Numbers{-5104}));
}

// Every entry of the net's name table is a node of the net under that node's own name
// pointer, every node has one, and each is found by its name.
void ExpectSoundNameTable(const bnet* net) {
    const symtab_sy* table = net->nametable;
    ASSERT_NE(table, nullptr);
    const bndlist& nodes = net->nodes;
    bnode** end = nodes.items + nodes.count;
    // Walks the whole slot array, not just num entries, since used slots may have empty ones
    // between them.
    for (int32_t slot = 0; slot < table->len; ++slot) {
        if (!table->names[slot]) continue;
        // The entry is looked up among the live nodes by address alone. A stale entry may point to
        // freed memory, so it must not be read before the assertion below has passed.
        const bool live = std::find(nodes.items, end, static_cast<bnode*>(table->objs[slot])) != end;
        ASSERT_TRUE(live) << "slot " << slot << " holds a node that has left the net";
        // Compares pointers, not text: the key has to be the node's own name buffer, which goes
        // away with the node or its old name.
        EXPECT_EQ(table->names[slot], static_cast<const bnode*>(table->objs[slot])->var.name) << slot;
    }
    // A missing entry leaves no slot to look at, so the total has to be checked too.
    EXPECT_EQ(table->num, nodes.count + net->stubs.count);
    // Lookup by name can give only one node per name, so this also fails if two nodes still share
    // one.
    for (bnode* const* node = nodes.items; node != end; ++node)
        EXPECT_EQ(FindNodeNamed_bn((*node)->var.name, net), *node) << (*node)->var.name;
}

// Saves the net for the sake of the check that WriteNet_bn runs, which may rename nodes; the
// callers look at the net afterwards and not at the file. The file spec gets its own copy of the
// path and is freed here.
void SaveInto(const TempDir& dir, bnet* net, environ_pz* env) {
    filespec* file = newfilespec_ut(newstr_ut(dir.file("saved.dne").c_str()), env);
    WriteNet_bn(net, file);
    freefilespec_ut(file);
}

// Below the regular level a client may give two nodes one name. Each node keeps its own
// entry in the net's name table, keyed by its own copy of the name: deleting, renaming or
// the saving check's renaming of one must take that entry with the name it frees.
TEST_F(NodeApiTest, NamesakesMadeBelowTheRegularLevelLeaveTheNameTableSound) {
    // Only below the regular level can the same name be given twice.
    ArgumentChecking_pz(NoCheck, env);
    bnode* twin = NewNode_bn("Twin", 2, graph->net);
    bnode* second = NewNode_bn("Twin", 2, graph->net);
    bnode* third = NewNode_bn("Twin", 2, graph->net);
    bnode* pair = NewNode_bn("Pair", 2, graph->net);
    bnode* gone = NewNode_bn("Pair", 2, graph->net);
    ArgumentChecking_pz(RegularCheck, env);
    ASSERT_TRUE(twin && second && third && pair && gone);
    // The namesake stays in the net, so removing an entry by its text alone could take the wrong
    // one and leave a pointer to the deleted node.
    DeleteNode_bn(gone);
    // The same hazard for renaming: two other nodes are still called Twin, and their entries must
    // stay.
    SetNodeName_bn(third, "Third");
    TempDir dir;
    SaveInto(dir, graph->net, env);  // its check renames the second Twin
    EXPECT_STRNE(second->var.name, "Twin");
    ExpectSoundNameTable(graph->net);
}

// The saving check makes illegal names legal by rewriting their text, which the name table
// is keyed by: each node's entry follows its name, namesakes among them included.
TEST_F(NodeApiTest, NamesTheSavingCheckRewritesKeepTheirEntries) {
    // At the regular level names like these would be refused, and there would be nothing for the
    // saving check to rewrite.
    ArgumentChecking_pz(NoCheck, env);
    std::vector<bnode*> made;
    // Two equal illegal names, a leading digit, a space, and a name of 37 characters.
    for (const char* name : {"0.5625", "0.5625", "9lives", "has space", "Abcdefghijklmnopqrstuvwxyz_0123456789"})
        made.push_back(NewNode_bn(name, 2, graph->net));
    ArgumentChecking_pz(RegularCheck, env);
    for (bnode* node : made) ASSERT_NE(node, nullptr);
    TempDir dir;
    SaveInto(dir, graph->net, env);
    // The leading 0 becomes x and the dot an underscore. The second "0.5625" would come out the
    // same, so it must end up with another name for the table check below to pass.
    EXPECT_STREQ(made[0]->var.name, "x_5625");
    EXPECT_STREQ(made[2]->var.name, "xlives");
    ExpectSoundNameTable(graph->net);
}

// ---- Links ----

TEST_F(NodeApiTest, AddLinkWarnsOfDoubleLinksAndCyclesAndAddsThem) {
    bnode* a = NewNode_bn("A", 2, graph->net);
    bnode* b = NewNode_bn("B", 2, graph->net);
    // Starts at a value that is neither an index nor the -1 of a refusal, so the 0 below must come
    // from the call.
    int32_t index = -2;
    EXPECT_EQ(ReportsOf([&] { index = AddLink_bn(a, b); }), Numbers{});
    EXPECT_EQ(index, 0);
    // The second link between the same two nodes is reported but still made. The result is the
    // position of the new parent among the child's parents, here 1.
    EXPECT_EQ(ReportsOf([&] { index = AddLink_bn(a, b); }), (Numbers{-3208}));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Members(b->preds), (std::vector<bnode*>{a, a}));
    // This link closes the cycle from A to B and back. It is a warning only, and B becomes the
    // first parent of A, so the index is 0.
    EXPECT_EQ(ReportsOf([&] { index = AddLink_bn(b, a); }), (Numbers{-3200}));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Members(a->preds), (std::vector<bnode*>{b}));
}

TEST_F(NodeApiTest, LinksBetweenNetsAreRefused) {
    other = std::make_unique<GraphNet>(env, "Away");
    bnode* a = NewNode_bn("A", 2, graph->net);
    bnode* x = other->Node("X");
    bnode* b = NewNode_bn("B", 2, graph->net);
    GraphNet::GiveCPT(b, 0.5f);
    AddLink_bn(a, b);
    // Set to a valid index, so that the -1 expected below can only come from the refused call.
    int32_t index = 0;
    EXPECT_EQ(ReportsOf([&] { index = AddLink_bn(x, b); }), (Numbers{-5190}));
    EXPECT_EQ(index, -1);
    EXPECT_STREQ(LastText(), "can't connect node 'X' to node 'B', because they are not in the same net");
    // Switching a parent and adding children are refused with the same number as adding a single
    // link.
    EXPECT_EQ(ReportsOf([&] { SwitchNodeParent_bn(0, b, x); }), (Numbers{-5190}));
    bndlist children = ListOf({b});
    EXPECT_EQ(ReportsOf([&] { AddChildren_bn(x, &children); }), (Numbers{-5190}));
    children.freearray();
    EXPECT_EQ(Members(b->preds), (std::vector<bnode*>{a}));
    // The other end is checked too: a link refused halfway could have left B among the children of
    // X.
    EXPECT_EQ(x->succs.count, 0);
}

TEST_F(NodeApiTest, DeletingALinkKeepsTheRowsOfTheParentsFinding) {
    bnode* a = graph->Node("A", NATURE_NODE, 3);
    bnode* b = graph->Node("B");
    graph->Link(a, b);
    NumberedCPT(b);  // rows a0: 0 1, a1: 2 3, a2: 4 5
    // The finding picks the row to keep: state 2 leaves cells 4 and 5 of the six.
    a->finding.state = 2;
    DeleteLink_bn(0, b);
    EXPECT_EQ(b->preds.count, 0);
    EXPECT_EQ(Table(b), (std::vector<float>{4, 5}));
    EXPECT_EQ(a->succs.count, 0);

    ASSERT_TRUE(Undo());
    EXPECT_EQ(Members(b->preds), (std::vector<bnode*>{a}));
    EXPECT_EQ(Table(b), (std::vector<float>{0, 1, 2, 3, 4, 5}));
    // The finding is cleared by hand. Without one, the row of the parent's first state is kept,
    // cells 0 and 1.
    a->finding.state = UNDEF_STATE;
    DeleteLink_bn(0, b);
    EXPECT_EQ(Table(b), (std::vector<float>{0, 1}));
}

TEST_F(NodeApiTest, ParentIndexIsCheckedAtEveryLevelAndReportedFromQuickCheck) {
    // Plain variables, not a structured binding: lambdas capture them with every compiler.
    const auto ab = graph->Nodes("A", "B");
    bnode *a = ab[0], *b = ab[1];
    graph->Link(a, b);
    GraphNet::GiveCPT(b, 0.5f);
    // B has one parent, so 0 is the only valid index, and -1 and 1 are the nearest wrong ones on
    // either side.
    for (int32_t bad : {-1, 1}) {
        EXPECT_EQ(ReportsOf([&] { DeleteLink_bn(bad, b); }), (Numbers{-5109}));
        EXPECT_EQ(ReportsOf([&] { SwitchNodeParent_bn(bad, b, nullptr); }), (Numbers{-5109}));
    }
    // This is the text of the last call in the loop, the switch with index 1.
    EXPECT_STREQ(LastText(), "passed parent_index (=1) for node 'B' is out of bounds (node has 1 "
                             "parents, so it must be between 0 and 0 inclusive)");
    // Without checking the bad index is no longer reported but must still be refused, as the
    // unchanged parent list shows.
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { DeleteLink_bn(3, b); }), Numbers{});
    EXPECT_EQ(ReportsOf([&] { SwitchNodeParent_bn(-4, b, nullptr); }), Numbers{});
    EXPECT_EQ(Members(b->preds), (std::vector<bnode*>{a}));
}

TEST_F(NodeApiTest, SwitchingToNoParentLeavesAPlaceholderAndTheTable) {
    bnode* a = graph->Node("A", NATURE_NODE, 3);
    bnode* b = graph->Node("B");
    graph->Link(a, b);
    NumberedCPT(b);
    const std::vector<float> table = Table(b);
    SwitchNodeParent_bn(0, b, nullptr);
    bnode* stub = b->preds.items[0];
    ASSERT_TRUE(stub && stub->IsStub());
    // The placeholder takes over the three states of A, so the six cells of B's table still fit
    // its parents.
    EXPECT_EQ(stub->var.numstates, 3);
    EXPECT_EQ(Table(b), table);
    // The slot keeps the name of the parent that left as its input name.
    ASSERT_TRUE(b->rel.inputs && b->rel.inputs[0]);
    EXPECT_STREQ(b->rel.inputs[0], "A");
    EXPECT_EQ(a->succs.count, 0);

    // Switching the placeholder's slot back to a real node of the net.
    SwitchNodeParent_bn(0, b, a);
    EXPECT_EQ(Members(b->preds), (std::vector<bnode*>{a}));
}

TEST_F(NodeApiTest, DeletingANodeLeavesPlaceholdersAndOneUndoBringsAllBack) {
    auto [a, c, d] = graph->Nodes("A", "C", "D");
    graph->Link(a, c);
    graph->Link(a, d);
    GraphNet::GiveCPT(c, 0.5f);
    GraphNet::GiveCPT(d, 0.5f);
    DeleteNode_bn(a);
    EXPECT_EQ(Members(graph->net->nodes), (std::vector<bnode*>{c, d}));
    // Each child keeps its parent slot, now filled by a placeholder, instead of losing the parent.
    for (bnode* child : {c, d}) {
        ASSERT_EQ(child->preds.count, 1);
        EXPECT_TRUE(child->preds.items[0]->IsStub());
    }
    ASSERT_NE(graph->net->undos, nullptr);
    // The newest undo entry is the compound of the whole deletion, which is why a single Undo
    // below restores the node and both links.
    EXPECT_EQ(graph->net->undos->code, DELETE_NODES_COMPOUND);
    // Zero again means that the compound was closed when the call returned.
    EXPECT_EQ(graph->net->sublevel, 0);

    ASSERT_TRUE(Undo());
    EXPECT_EQ(graph->net->nodes.count, 3);
    EXPECT_EQ(Members(c->preds), (std::vector<bnode*>{a}));
    EXPECT_EQ(Members(d->preds), (std::vector<bnode*>{a}));
    // The child list holds both again, in whatever order the links came back.
    EXPECT_EQ(a->succs.count, 2);
    EXPECT_TRUE(IsChild(a, c) && IsChild(a, d));
}

TEST_F(NodeApiTest, AddChildrenSkipsPresentChildrenAndDropsThemFromTheList) {
    auto [a, b, c] = graph->Nodes("A", "B", "C");
    graph->Link(a, b);
    // B is already a child of A, and only C is new.
    bndlist list = ListOf({b, c});
    AddChildren_bn(a, &list);
    // The caller's list is changed: children that were present are taken out, so it names just the
    // links that were made.
    EXPECT_EQ(Members(list), (std::vector<bnode*>{c}));
    // B still has A once, with no double link added.
    EXPECT_EQ(Members(b->preds), (std::vector<bnode*>{a}));
    EXPECT_EQ(Members(c->preds), (std::vector<bnode*>{a}));
    EXPECT_EQ(graph->net->undos->code, ADD_CHILDREN_COMPOUND);
    list.freearray();
}

TEST_F(NodeApiTest, DeletingAndDisconnectingListsOfLinks) {
    auto [a, b, c] = graph->Nodes("A", "B", "C");
    graph->Link(a, c);
    graph->Link(b, c);
    graph->Link(a, b);
    GraphNet::GiveCPT(b, 0.5f);
    GraphNet::GiveCPT(c, 0.5f);
    // Each entry is a child and the position of one parent in it.
    LinkList links;
    links.add(c, 0);
    // Positions count as they stood before the call. Once parent 0 of C is gone the other moves
    // down to 0, so a 1 taken literally during the deletion would miss it.
    links.add(c, 1);
    links.add(b, 0);
    DeleteLinks_bn(links);
    EXPECT_EQ(c->preds.count, 0);
    EXPECT_EQ(b->preds.count, 0);
    EXPECT_EQ(graph->net->undos->code, DELETE_LINKS_COMPOUND);
    ASSERT_TRUE(Undo());
    // One Undo brings both parents back in their old order.
    EXPECT_EQ(Members(c->preds), (std::vector<bnode*>{a, b}));

    LinkList one;
    // Only the link from B is listed, so A must keep its slot.
    one.add(c, 1);
    DisconnectLinks_bn(one);
    EXPECT_EQ(c->preds.items[0], a);
    EXPECT_TRUE(c->preds.items[1]->IsStub());
    EXPECT_EQ(graph->net->undos->code, DISCONNECT_LINKS_COMPOUND);
}

TEST_F(NodeApiTest, ALinkListOutOfGroupingStopsAfterTheChildrenDone) {
    auto [a, b, c] = graph->Nodes("A", "B", "C");
    graph->Link(a, b);
    graph->Link(a, c);
    // A is now parent 0 of B and C is parent 1.
    graph->Link(c, b);
    GraphNet::GiveCPT(b, 0.5f);
    GraphNet::GiveCPT(c, 0.5f);
    LinkList links;
    links.add(b, 0);
    links.add(c, 0);
    // B comes up again after C, so its links are not next to each other in the list.
    links.add(b, 1);
    // Announced before the call, because the broken grouping is expected to raise one internal
    // error.
    ExpectInternalErrors(1);
    DeleteLinks_bn(links);
    // The first entry for B and the one for C were carried out. The call stopped at the second
    // entry for B, so the link from C survives.
    EXPECT_EQ(Members(b->preds), (std::vector<bnode*>{c}));
    EXPECT_EQ(Members(c->preds), (std::vector<bnode*>{}));
    // The undo group is closed even though the call stopped early.
    EXPECT_EQ(graph->net->sublevel, 0);
}

TEST_F(NodeApiTest, DisconnectingAllParentsOfNodes) {
    auto [a, b, c] = graph->Nodes("A", "B", "C");
    graph->Link(a, b);
    graph->Link(a, c);
    graph->Link(b, c);
    GraphNet::GiveCPT(b, 0.5f);
    GraphNet::GiveCPT(c, 0.5f);
    bndlist list = ListOf({b, c});
    DisconnectNodesParents_bn(list);
    list.freearray();
    for (bnode* node : {b, c})
        for (int32_t i = 0; i < node->preds.count; ++i)
            EXPECT_TRUE(node->preds.items[i]->IsStub());
    // B was in the list as a child and is also a parent of C; A, which was not listed, must still
    // lose both its children.
    EXPECT_EQ(a->succs.count, 0);
    EXPECT_EQ(graph->net->undos->code, DISCONNECT_PARENTS_COMPOUND);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Members(c->preds), (std::vector<bnode*>{a, b}));
}

TEST_F(NodeApiTest, RemovingAParentAndDeletingANodeWithItsLinks) {
    bnode* a = graph->Node("A", NATURE_NODE, 3);
    bnode* b = graph->Node("B");
    graph->Link(a, b);
    NumberedCPT(b);
    a->finding.state = 1;
    DeleteNodeAndLinks_bn(a);
    // The slot itself is gone here, whereas DeleteNode_bn leaves a placeholder in it.
    EXPECT_EQ(b->preds.count, 0);
    // The finding on state 1 picks the second row, cells 2 and 3.
    EXPECT_EQ(Table(b), (std::vector<float>{2, 3}));
    EXPECT_EQ(Members(graph->net->nodes), (std::vector<bnode*>{b}));
}

TEST_F(NodeApiTest, NodesLikeAPrototypeTakeAFreeNameFromTheirBase) {
    // Without a prototype and a base name the node is a nature node with two states, named "Node".
    bnode* first = NewNodeLike_bn(graph->net, nullptr, nullptr, 10, 20);
    bnode* second = NewNodeLike_bn(graph->net, nullptr, nullptr, 10, 20);
    bnode* continuous = NewNodeLike_bn(graph->net, ProtoContinuousNode_bn(), "Temp", 0, 0);
    ASSERT_TRUE(first && second && continuous);
    EXPECT_STREQ(first->var.name, "Node");
    // The base name is taken by now. The test asks only for a different name and does not fix
    // which.
    EXPECT_STRNE(second->var.name, "Node");
    EXPECT_EQ(first->var.numstates, 2);
    EXPECT_EQ(first->kind, NATURE_NODE);
    EXPECT_STREQ(continuous->var.name, "Temp");
    EXPECT_EQ(continuous->var.discrete, CONTINUOUS);
    EXPECT_EQ(continuous->innet, graph->net);
}

TEST_F(NodeApiTest, ADelayOnListedLinksKeepsTheOthers) {
    auto [a, b, c] = graph->Nodes("A", "B", "C");
    graph->Link(a, c);
    graph->Link(b, c);
    GraphNet::GiveCPT(c, 0.5f);
    exprn* delay = NewNumExprn_pz(1);
    LinkList links;
    // Position 1 is the link from B; the link from A is not listed.
    links.add(c, 1);
    SetLinksDelay_bn(delay, links, 0, graph->net);
    // Freed before the node's delays are read, so the node must hold an expression of its own.
    FreeExprn_pz(delay);
    EXPECT_EQ(graph->net->numdimensions, 1);
    ASSERT_TRUE(c->delayeqns);
    // Either marker counts as no delay on this link.
    EXPECT_TRUE(c->delayeqns[0] == nullptr || c->delayeqns[0] == UNDEF_PTR);
    // Both markers have to be ruled out before the expression is read.
    ASSERT_TRUE(c->delayeqns[1] && c->delayeqns[1] != UNDEF_PTR);
    EXPECT_EQ(c->delayeqns[1]->getNum()->value, 1.0);
    EXPECT_EQ(graph->net->undos->code, LINK_DELAYS_COMPOUND);
}

TEST_F(NodeApiTest, DeletingSeveralParentsOfOneChildInAnyOrder) {
    auto [a, b, c, d] = graph->Nodes("A", "B", "C", "D");
    // The links are made so that C has the parents B, A and D in this order, while A is also a
    // parent of B.
    graph->Link(b, c);
    graph->Link(a, c);
    graph->Link(a, b);
    graph->Link(d, c);
    GraphNet::GiveCPT(b, 0.5f);
    GraphNet::GiveCPT(c, 0.5f);
    // Listed in the opposite order to their slots in C, and B is both a deleted node and a child
    // of another one.
    bndlist gone = ListOf({a, b});
    DeleteNodes_bn(gone);
    gone.freearray();
    EXPECT_EQ(Members(graph->net->nodes), (std::vector<bnode*>{c, d}));
    // C keeps three slots: placeholders in the first two, and D still in the third.
    ASSERT_EQ(c->preds.count, 3);
    EXPECT_TRUE(c->preds.items[0]->IsStub());
    EXPECT_TRUE(c->preds.items[1]->IsStub());
    EXPECT_EQ(c->preds.items[2], d);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Members(c->preds), (std::vector<bnode*>{b, a, d}));
    // The link between the two deleted nodes comes back as well.
    EXPECT_EQ(Members(b->preds), (std::vector<bnode*>{a}));
}

}  // namespace
