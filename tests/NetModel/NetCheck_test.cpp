/*
 * Damages a small net by hand and runs the net checker on it, as a rule first without repair to
 * see what is reported and then with repair to see what is changed. A repairing pass through
 * Check() still returns false when it found something, so a last pass without repair shows that
 * the net is now sound. Reading Reports() or Numbers() also empties the list, which is why tests
 * read it between passes even when they ignore the result.
 */
#include "NetModel/NetCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Symbol.h"
#include "NetModel/FieldTables.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/CheckFixture.h"
#include "support/EnvFixture.h"
#include "support/TestNets.h"

namespace {

class NetCheckTest : public CheckFixture {
  protected:
    // The expected report texts below quote this net name.
    NetCheckTest() : CheckFixture("Net1") {}
    // The check the net file writer runs, with or without repair.
    bool Check(bool repair, bool quiet = false) {
        return CheckNetRecord_bn(net->net, false, repair, quiet, true, true, false);
    }
};

TEST_F(NetCheckTest, SoundNetPassesAndGetsItsNameTableSilently) {
    bnode* a = net->Node("A");
    bnode* b = net->Node("B");
    TestNet::Link(a, b);
    net->Stub("P");
    // The net must start without a table, or the lookups below would not prove that the check
    // built it.
    ASSERT_EQ(nullptr, net->net->nametable);
    EXPECT_TRUE(CheckNet_bn(net->net, false, true, true, true));
    EXPECT_TRUE(Reports().empty());
    ASSERT_NE(nullptr, net->net->nametable);
    EXPECT_EQ(a, findsymobj_sy(net->net->nametable, "A"));
    EXPECT_NE(nullptr, findsymobj_sy(net->net->nametable, "P"));
    EXPECT_TRUE(CheckNet_bn(net->net, false, true, true, true));  // now against the table
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NetCheckTest, NodeListedTwice) {
    bnode* a = net->Node("A");
    // Lists the same pointer twice, so the count is 2 for one node; repair drops the extra entry
    // and keeps the node.
    net->net->nodes.add(a);
    EXPECT_FALSE(Check(false));
    EXPECT_EQ(std::vector<int32_t>{-1407}, Numbers());
    EXPECT_EQ(2, net->net->nodes.count);
    EXPECT_FALSE(Check(true));
    std::vector<MadeReport> made = Reports();
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(WAS_PATCHED, made[0].fixstate);
    EXPECT_EQ("`nodes` of bnet 'Net1' contains duplicate node(s) (eg, node 'A' is duplicated)", made[0].text);
    EXPECT_EQ(1, net->net->nodes.count);
    EXPECT_TRUE(Check(false));
}

TEST_F(NetCheckTest, NameClashIsRenamedFromFix) {
    net->Node("A");
    bnode* second = net->Node("A");
    EXPECT_FALSE(Check(false));
    std::vector<int32_t> numbers = Numbers();
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(-1406, numbers[0]);
    EXPECT_STREQ("A", second->var.name);
    EXPECT_FALSE(Check(true));
    EXPECT_EQ(0, std::strncmp(second->var.name, "Fix", 3)) << second->var.name;
    // The table must follow the rename, or the node could no longer be found by its name.
    EXPECT_EQ(second, findsymobj_sy(net->net->nametable, second->var.name));
    Reports();
    EXPECT_TRUE(Check(false));
}

TEST_F(NetCheckTest, MissingChildLinkQuietlyRepaired) {
    bnode* a = net->Node("A");
    bnode* b = net->Node("B");
    TestNet::Link(a, b);
    // Cuts only the parent's side of the link; B still lists A as its parent, and from that the
    // missing entry can be rebuilt.
    a->succs.count = 0;
    EXPECT_FALSE(Check(false));
    EXPECT_EQ((std::vector<int32_t>{-1412, -1426}), Numbers());
    EXPECT_EQ(0, a->succs.count);
    // Repair is off and quiet is on, but the last two flags are the reverse of those in Check().
    // With them the child link is put back, no report is made and the result is true.
    EXPECT_TRUE(CheckNetRecord_bn(net->net, false, false, true, true, false, true));
    EXPECT_TRUE(Reports().empty());
    ASSERT_EQ(1, a->succs.count);
    EXPECT_EQ(b, a->succs.items[0]);
}

TEST_F(NetCheckTest, DefinitionFlagOnAnOrdinaryNode) {
    bnode* a = net->Node("A");
    a->isdef = true;
    EXPECT_FALSE(Check(false));
    std::vector<MadeReport> made = Reports();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(-1455, made[0].number);
    EXPECT_EQ("`nodes` of bnet 'Net1' contains node 'A', whose `isdefine` field is TRUE", made[0].text);
    EXPECT_TRUE(a->isdef);
    EXPECT_FALSE(Check(true));
    EXPECT_EQ(WAS_FIXED, Reports()[0].fixstate);
    EXPECT_FALSE(a->isdef);
    EXPECT_TRUE(Check(false));
}

TEST_F(NetCheckTest, BadEliminationOrderReportedPerListRemovedOnce) {
    bnode* a = net->Node("A");
    net->Node("B");
    // A count of -1 means there is no order, so it is set to 0 before adding. The order then holds
    // A but not B.
    net->net->elimorder.count = 0;
    net->net->elimorder.add(a);
    EXPECT_FALSE(Check(false));
    std::vector<MadeReport> made = Reports();
    ASSERT_EQ(3u, made.size());
    for (const MadeReport& m : made) EXPECT_EQ(0u, m.text.find("the elimination order of network 'Net1' ")) << m.text;
    EXPECT_FALSE(Check(true));
    made = Reports();
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(0u, made[0].text.find("removing elimination order of network 'Net1', because it ")) << made[0].text;
    EXPECT_EQ(WAS_PATCHED, made[0].fixstate);
    EXPECT_EQ(-1, net->net->elimorder.count);
    EXPECT_TRUE(Check(false));
}

TEST_F(NetCheckTest, WrongEntriesAreReportedNeverFollowed) {
    net->Node("A");
    net->net->nodes.add(nullptr);
    bnode* stub = NewStubNode_bn(newstr_ut("P"));  // a placeholder where nodes belong
    net->net->nodes.add(stub);
    EXPECT_FALSE(Check(false));
    std::vector<MadeReport> made = Reports();
    ASSERT_EQ(2u, made.size());
    EXPECT_EQ(-1408, made[0].number);
    EXPECT_NE(std::string::npos, made[0].text.find("(its type is NULL)")) << made[0].text;
    EXPECT_EQ(-1408, made[1].number);
    EXPECT_FALSE(Check(true));
    // Both wrong entries are taken out and only A remains. The placeholder itself is not deleted
    // by the repair, so the test does that at the end.
    EXPECT_EQ(1, net->net->nodes.count);
    Reports();
    EXPECT_TRUE(Check(false));
    DeleteBNode_bn(stub);
}

TEST_F(NetCheckTest, NodeOfAnotherNetAndDamagedNodes) {
    TestNet other(env, "Other");
    // Zero states on a discrete node is the second fault, beside the wrong net set below; repair
    // raises the count to 1.
    bnode* a = net->Node("A", 0);
    a->var.discrete = DISCRETE;
    a->innet = other.net;
    EXPECT_FALSE(Check(false));
    EXPECT_EQ((std::vector<int32_t>{-1410, -1421}), Numbers());
    EXPECT_FALSE(Check(true));
    EXPECT_EQ(net->net, a->innet);
    EXPECT_EQ(1, a->var.numstates);
    Reports();
    EXPECT_TRUE(Check(false));
}

TEST_F(NetCheckTest, NullAndDeletedNets) {
    EXPECT_FALSE(CheckNet_bn(nullptr, false, true, true, true));
    net->net->type = DELETED_TYPE;
    EXPECT_FALSE(CheckNet_bn(net->net, false, true, true, true));
    // Put back because FreeNet_bn refuses a net tagged as deleted.
    net->net->type = BNET_TYPE;
    std::vector<MadeReport> made = Reports();
    ASSERT_EQ(2u, made.size());
    EXPECT_EQ(-1400, made[0].number);
    EXPECT_EQ("bnet is NULL", made[0].text);
    EXPECT_EQ(-1401, made[1].number);
}

TEST_F(NetCheckTest, ContextIsRestored) {
    // Sets known values with repair off; the repairing pass below must leave all three as they
    // were, even though it fails on the node's kind.
    checkscope_sy outer(nullptr, "outer", "O", false);
    net->Node("A")->kind = 9;
    EXPECT_FALSE(Check(true));
    EXPECT_STREQ("outer", checkkind_sy);
    EXPECT_STREQ("O", checkobject_sy);
    EXPECT_FALSE(checkrepair_sy);
}

TEST_F(NetCheckTest, NameLockAndStatisticsCaller) {
    net->net->locked = 5;
    freemem_ut(net->net->name);
    net->net->name = nullptr;
    EXPECT_FALSE(Check(false));
    EXPECT_EQ((std::vector<int32_t>{-1450, -1403}), Numbers());
    EXPECT_FALSE(Check(true));
    EXPECT_EQ(0, net->net->locked);
    ASSERT_NE(nullptr, net->net->name);
    EXPECT_EQ(0, std::strncmp(net->net->name, "FixNet", 6));
    Reports();
    EXPECT_TRUE(Check(false));
}

}  // namespace
