// Node groups: membership kept on both sides through additions (each node once), removals
// and the destruction of nodes, groups and nets; exact lookup by name; names cut by
// characters; and the group's text in its four forms.

#include "NetModel/NodeGroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/CharBuf.h"
#include "NetModel/Net.h"
#include "Bn/api/NodeApi.h"
#include "Bn/edit/Undo.h"
#include "support/StartedEnvFixture.h"
#include "support/NodeLists.h"
#include "support/TestNets.h"

namespace {

// Copies the members in list order, so the comparisons in the tests check the order as well as the
// content. An empty list is answered without reading items.
std::vector<bnode*> members(const nodegroup* group) {
    const bndlist& list = group->members;
    return list.count > 0 ? std::vector<bnode*>(list.items, list.items + list.count) : std::vector<bnode*>{};
}

// The other side of the membership: the groups a node believes it is in. The tests compare both
// sides, because a change must keep them in step.
std::vector<nodegroup*> groupsof(const bnode* node) {
    const grouplist_bn& list = node->groups;
    return list.count > 0 ? std::vector<nodegroup*>(list.items, list.items + list.count)
                          : std::vector<nodegroup*>{};
}

class NodeGroupsTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        StartedEnvFixture::SetUp();
        // Made after the base SetUp, which provides env, and deleted before the base TearDown for
        // the same reason.
        test = new TestNet(env);
        a = test->Node("A");
        b = test->Node("B");
        c = test->Node("C");
    }
    void TearDown() override {
        delete test;
        StartedEnvFixture::TearDown();
    }
    // The list is temporary and its array is freed right after the call, so what the tests see
    // later is the group's own list.
    void add(nodegroup* group, std::initializer_list<bnode*> nodes) {
        bndlist list = ListOf(nodes);
        AddNodesToGroup_bn(group, list);
        list.freearray();
    }
    void remove(nodegroup* group, std::initializer_list<bnode*> nodes) {
        bndlist list = ListOf(nodes);
        RemoveNodesFromGroup_bn(group, list);
        list.freearray();
    }

    TestNet* test = nullptr;
    bnode *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(NodeGroupsTest, AddingTakesEachNodeOnce) {
    nodegroup* group = NewNodeGroup_bn("G", test->net);
    add(group, {b});
    // B is a member already and keeps its place, while A goes to the end, giving [B, A].
    add(group, {a, b});
    EXPECT_EQ(members(group), (std::vector<bnode*>{b, a}));
    EXPECT_EQ(groupsof(a), std::vector<nodegroup*>{group});
    EXPECT_EQ(groupsof(b), std::vector<nodegroup*>{group});

    // Here the repeat is inside a single call. C is listed once on each side, so one removal
    // clears it from both.
    add(group, {c, c});
    EXPECT_EQ(members(group), (std::vector<bnode*>{b, a, c}));
    EXPECT_EQ(groupsof(c), std::vector<nodegroup*>{group});
    remove(group, {c});
    EXPECT_EQ(members(group), (std::vector<bnode*>{b, a}));
    EXPECT_TRUE(groupsof(c).empty());
}

TEST_F(NodeGroupsTest, RemovingLeavesNonMembersAlone) {
    nodegroup* group = NewNodeGroup_bn("G", test->net);
    nodegroup* other = NewNodeGroup_bn("H", test->net);
    add(group, {a, b});
    add(other, {c, b});
    // C is not a member of this group, and the second B is already gone by the time it is reached.
    // Neither may disturb the group H, which holds both nodes.
    remove(group, {b, c, b});
    EXPECT_EQ(members(group), std::vector<bnode*>{a});
    EXPECT_EQ(groupsof(b), std::vector<nodegroup*>{other});
    EXPECT_EQ(groupsof(c), std::vector<nodegroup*>{other});
    EXPECT_EQ(members(other), (std::vector<bnode*>{c, b}));
}

TEST_F(NodeGroupsTest, AFreedNodeLeavesItsGroups) {
    nodegroup* group = NewNodeGroup_bn("G", test->net);
    nodegroup* other = NewNodeGroup_bn("H", test->net);
    add(group, {a, b, c});
    add(other, {b});
    // The removal step holds the node until the history lets it go.
    DeleteNode_bn(b);
    EXPECT_EQ(members(group), (std::vector<bnode*>{a, b, c}));
    // Clearing the history frees the node, and only then does it leave both groups. The pointer b
    // must not be used after this.
    ClearUndoHistory_bn(0, test->net);
    EXPECT_EQ(members(group), (std::vector<bnode*>{a, c}));
    EXPECT_TRUE(members(other).empty());
}

// Freeing a net frees its groups, and a member from another net forgets them.
TEST_F(NodeGroupsTest, AFreedNetTakesItsGroupsWithIt) {
    TestNet* second = new TestNet(env, "Second");
    nodegroup* group = NewNodeGroup_bn("G", second->net);
    // A belongs to the first net, so it outlives the group. If its own list still named the group
    // after the delete, that pointer would dangle.
    add(group, {second->Node("X"), a});
    delete second;
    EXPECT_TRUE(groupsof(a).empty());

    nodegroup* own = NewNodeGroup_bn("Own", test->net);
    add(own, {a});
    // The same rule when a single group is freed: its member forgets it, and the net's list of
    // groups no longer counts it.
    FreeNodeGroup_bn(own);
    EXPECT_TRUE(groupsof(a).empty());
    EXPECT_EQ(test->net->groups.count, 0);
}

TEST_F(NodeGroupsTest, FindingIsExactAndNamesAreCutByCharacters) {
    nodegroup* sensors = NewNodeGroup_bn("Sensors", test->net);
    EXPECT_EQ(FindGroupNamed_bn(test->net, "Sensors"), sensors);
    // A different case or a mere prefix of the name does not match.
    EXPECT_EQ(FindGroupNamed_bn(test->net, "sensors"), nullptr);
    EXPECT_EQ(FindGroupNamed_bn(test->net, "Sensor"), nullptr);

    std::string accented;
    // Each character takes two bytes, so 31 of them make 62 bytes. The limit is 30 characters,
    // which keeps 60 bytes; a limit of 30 bytes would have kept only 15 characters.
    for (int i = 0; i < 31; ++i) accented += "\xC3\xA9";  // e acute
    nodegroup* cut = NewNodeGroup_bn(accented.c_str(), test->net);
    EXPECT_EQ(std::string(cut->name), accented.substr(0, 60));
    nodegroup* plain = NewNodeGroup_bn("abcdefghijklmnopqrstuvwxyz0123456789", test->net);
    // Of the 36 characters the 26 letters and the first four digits remain. The group is then
    // found under the shortened name.
    EXPECT_STREQ(plain->name, "abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(FindGroupNamed_bn(test->net, plain->name), plain);
}

TEST_F(NodeGroupsTest, TextInEachForm) {
    TestNet net(env);
    nodegroup* group = NewNodeGroup_bn("Sensors", net.net);
    add(group, {net.Node("T1"), net.Node("T2")});
    // A tab as separator also drops the colon after the group's name. When the text is not inlined
    // each name has its own line, and the colon is all that the separator still decides.
    struct Case {
        bool inlined;
        const char* separator;
        const char* text;
    } cases[] = {
        {true, ", ", "Sensors: T1, T2\n"},
        {false, ", ", "Sensors:\nT1\nT2\n"},
        {true, "\t", "Sensors\tT1\tT2\n"},
        {false, "\t", "Sensors\nT1\nT2\n"},
    };
    for (const Case& t : cases) {
        CharBuf buffer;
        GroupText_bn(group, &buffer, t.inlined, t.separator);
        EXPECT_STREQ(buffer.c_str(), t.text);
    }
}

}  // namespace
