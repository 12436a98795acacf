// Node lists through the programming interface: contents after each call, every error
// number, the end index, growth and shrink rules, the silent NULLs, the refusal of lists a
// net lends, and which checks still refuse (silently) at NoCheck.
#include "Bn/api/NodeListApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/ApiFixture.h"
#include "support/TestNets.h"

namespace {

// Every test gets a fresh net with three nodes, builds caller-owned lists of them, and checks the
// contents after each call. The checking level is part of many tests: a call is run once where it
// reports and again at NoCheck, where it must refuse in silence. Lists made with List or
// NewNodeList_bn have to be freed by the test itself.
class NodeListApiTest : public ApiFixture {
  protected:
    // The numbers of the reports made while `call` ran.

    nodelist_bn* List(std::initializer_list<bnode*> nodes) {
        // Starts empty and grows by appending, so the capacity ends up above the count.
        nodelist_bn* list = NewNodeList_bn(0, env);
        for (bnode* node : nodes)
            AddNodeToList_bn(node, list, END_OF_LIST_bn);
        return list;
    }
    // Copies the used entries only; spare capacity is not part of the result.
    static std::vector<bnode*> Entries(const nodelist_bn* list) {
        return {list->items, list->items + list->count};
    }

    void SetUp() override {
        ApiFixture::SetUp();
        net = std::make_unique<TestNet>(env);
        a = net->Node("A");
        b = net->Node("B");
        c = net->Node("C");
    }
    void TearDown() override {
        // The net was built on env, so it goes before the base teardown.
        net.reset();
        ApiFixture::TearDown();
    }

    std::unique_ptr<TestNet> net;
    bnode* a = nullptr;
    bnode* b = nullptr;
    bnode* c = nullptr;
};

using Nodes = std::vector<bnode*>;
using Numbers = std::vector<int32_t>;

TEST_F(NodeListApiTest, NewListsHoldNullsAndBadLengthsAreRefused) {
    nodelist_bn* list = NewNodeList_bn(3, env);
    ASSERT_NE(list, nullptr);
    // The entries of a new list are set to null and can be read at once.
    EXPECT_EQ(Entries(list), (Nodes{nullptr, nullptr, nullptr}));
    EXPECT_EQ(list->capacity, 3);
    EXPECT_EQ(LengthNodeList_bn(list), 3);
    FreeNodeList_bn(list);

    // The inner check covers the returned value and the outer one the reports, both from a single
    // call.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(NewNodeList_bn(-1, env), nullptr); }), Numbers{-5204});
    EXPECT_STREQ(LastText(), "argument 'length' is less than 0");
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(NewNodeList_bn(-1, env), nullptr); }), Numbers{});
    ArgumentChecking_pz(RegularCheck, env);

    // A length the allocator refuses is a report, not a stop.
    memsystemfails_ut = [](size_t size) { return size >= 8000000; };
    // With 8-byte pointers a million entries take 8000000 bytes, just enough for the hook to
    // refuse them.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(NewNodeList_bn(1000000, env), nullptr); }), Numbers{-5205});
    // The hook is global, so it is taken out before anything else allocates.
    memsystemfails_ut = nullptr;
    EXPECT_NE(std::string(LastText()).find("to make node list of length 1000000"), std::string::npos);
}

TEST_F(NodeListApiTest, AddInsertsBeforeTheIndexAndTheEndIndexAppends) {
    nodelist_bn* list = List({a, b});
    // C goes in front of the entry that was at index 1, which moves up.
    AddNodeToList_bn(c, list, 1);
    EXPECT_EQ(Entries(list), (Nodes{a, c, b}));
    AddNodeToList_bn(nullptr, list, 3);  // the count appends too
    AddNodeToList_bn(a, list, END_OF_LIST_bn);
    EXPECT_EQ(Entries(list), (Nodes{a, c, b, nullptr, a}));
    // The list has five entries, so 5 would still append and 6 is the first index refused.
    EXPECT_EQ(ReportsOf([&] { AddNodeToList_bn(a, list, 6); }), Numbers{-5207});
    EXPECT_STREQ(LastText(), "argument 'index' is more than the number of nodes (it is 6)");
    EXPECT_EQ(ReportsOf([&] { AddNodeToList_bn(a, list, -1); }), Numbers{-5206});
    EXPECT_STREQ(LastText(), "argument 'index' is less than 0 (it is -1)");
    bnode* stub = net->Stub("P");
    // A placeholder is no valid entry, even at a valid index.
    EXPECT_EQ(ReportsOf([&] { AddNodeToList_bn(stub, list, 0); }), Numbers{-5138});
    // None of the three refused calls changed the list.
    EXPECT_EQ(list->count, 5);
    FreeNodeList_bn(list);
}

TEST_F(NodeListApiTest, FullListsGrowToTwiceTheCountPlusTen) {
    nodelist_bn* list = NewNodeList_bn(2, env);
    // The two null entries fill the list, so this insertion has to grow it. The new capacity comes
    // from the count before the insertion: 2 x 2 + 10 = 14.
    AddNodeToList_bn(a, list, 0);
    EXPECT_EQ(list->capacity, 2 * 2 + 10);
    EXPECT_EQ(Entries(list), (Nodes{a, nullptr, nullptr}));
    // Only the next growth (to 2 x 14 + 10 entries) is refused.
    memsystemfails_ut = [](size_t size) { return size == 38 * sizeof(bnode*); };
    // Eleven more entries take the count from 3 to 14, which fills the array exactly without
    // another growth.
    for (int i = 0; i < 11; ++i)
        AddNodeToList_bn(b, list, END_OF_LIST_bn);
    EXPECT_EQ(list->count, 14);
    EXPECT_EQ(ReportsOf([&] { AddNodeToList_bn(c, list, 0); }), Numbers{-5208});
    memsystemfails_ut = nullptr;
    // A refused growth leaves the list as it was. The insertion was meant for index 0, so A still
    // being there shows that no entry was moved.
    EXPECT_EQ(list->count, 14);
    EXPECT_EQ(list->items[0], a);
    FreeNodeList_bn(list);
}

TEST_F(NodeListApiTest, RemoveTakesOutTheEntryAndShrinksAMostlyEmptyArray) {
    nodelist_bn* list = List({a, b, c});
    // The array has room for 10 after its first growth from empty. With two entries left, 10 is
    // above 4 x 2, so it shrinks to 2 here.
    EXPECT_EQ(RemoveNthNode_bn(list, END_OF_LIST_bn), c);
    EXPECT_EQ(RemoveNthNode_bn(list, 0), a);
    EXPECT_EQ(Entries(list), (Nodes{b}));
    // One entry is left, so index 1 is already past the end.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(RemoveNthNode_bn(list, 1), nullptr); }), Numbers{-5210});
    EXPECT_STREQ(LastText(), "argument 'index' is >= the number of nodes (it is 1)");
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(RemoveNthNode_bn(list, -2), nullptr); }), Numbers{-5209});
    EXPECT_EQ(RemoveNthNode_bn(list, 0), b);
    EXPECT_EQ(list->capacity, 2);  // 2 is not above 0 + 2: kept
    // Taking the last entry of an empty list gives null without a report, unlike an explicit index
    // out of range.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(RemoveNthNode_bn(list, END_OF_LIST_bn), nullptr); }), Numbers{});
    FreeNodeList_bn(list);

    // Shrinks only when the capacity exceeds both four times the count and the count + 2.
    struct Case {
        // The count is the one before the removal, while the rule uses the count after it. For
        // {20, 5, 4} four entries remain, and 20 exceeds both 16 and 6, so the capacity drops to
        // 4. For {8, 3, 8} two remain, and 8 does not exceed 8, so it stays.
        int32_t capacity, count, after;
    } cases[] = {{20, 5, 4}, {10, 3, 2}, {8, 3, 8}, {5, 2, 1}, {4, 2, 4}, {3, 1, 0}, {2, 1, 2}};
    for (const Case& k : cases) {
        nodelist_bn* sized = NewNodeList_bn(k.capacity, env);
        // Lowering the count by hand gives a list with exactly the spare room the case needs.
        sized->count = k.count;
        RemoveNthNode_bn(sized, 0);
        EXPECT_EQ(sized->capacity, k.after) << k.capacity << " " << k.count;
        // When the capacity falls to zero the array is released and the pointer is null.
        EXPECT_EQ(sized->items == nullptr, k.after == 0);
        FreeNodeList_bn(sized);
    }
}

TEST_F(NodeListApiTest, ReadingAndSettingEntries) {
    nodelist_bn* list = List({a, b, c});
    EXPECT_EQ(NthNode_bn(list, 2), c);
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(NthNode_bn(list, 3), nullptr); }), Numbers{-5212});
    EXPECT_STREQ(LastText(), "argument 'index' (3) is >= the number of nodes (3)");
    // Negative and too large indexes have separate numbers, and reading and setting differ as
    // well.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(NthNode_bn(list, -1), nullptr); }), Numbers{-5211});
    EXPECT_EQ(ReportsOf([&] { SetNthNode_bn(list, 3, a); }), Numbers{-5214});
    EXPECT_EQ(ReportsOf([&] { SetNthNode_bn(list, -1, a); }), Numbers{-5213});
    // Any node reference is stored; a later regular check sees the mix of nets.
    TestNet other(env, "Other");
    bnode* x = other.Node("X");
    SetNthNode_bn(list, 1, x);
    EXPECT_EQ(Entries(list), (Nodes{a, x, c}));
    // The regular check finds nodes of two nets, so even asking for the length is refused, with -1
    // as the result.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(LengthNodeList_bn(list), -1); }), Numbers{-5121});
    EXPECT_STREQ(LastText(), "node list passed contains nodes from 2 different nets ('Net' and 'Other')");
    // The quick check does not look for mixed nets, so the length comes back and the list can be
    // freed before the other net goes out of scope.
    ArgumentChecking_pz(QuickCheck, env);
    EXPECT_EQ(LengthNodeList_bn(list), 3);
    FreeNodeList_bn(list);
}

TEST_F(NodeListApiTest, NullListsAndDuplicates) {
    // A null list is accepted for length, copying and freeing; the calls below, which work on a
    // single entry, report it.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(LengthNodeList_bn(nullptr), 0); }), Numbers{});
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(DupNodeList_bn(nullptr), nullptr); }), Numbers{});
    EXPECT_EQ(ReportsOf([&] { FreeNodeList_bn(nullptr); }), Numbers{});
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(NthNode_bn(nullptr, 0), nullptr); }), Numbers{-5110});
    EXPECT_EQ(ReportsOf([&] { AddNodeToList_bn(a, nullptr, 0); }), Numbers{-5110});
    EXPECT_EQ(ReportsOf([&] { RemoveNthNode_bn(nullptr, 0); }), Numbers{-5110});
    EXPECT_EQ(ReportsOf([&] { SetNthNode_bn(nullptr, 0, a); }), Numbers{-5110});

    nodelist_bn* list = List({a, nullptr, a});
    nodelist_bn* copy = DupNodeList_bn(list);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->items, list->items);
    // Null entries and repeated nodes are copied as they stand.
    EXPECT_EQ(Entries(copy), (Nodes{a, nullptr, a}));
    // The copy is made to fit its three entries and does not take over the spare room of the
    // source.
    EXPECT_EQ(copy->capacity, 3);
    FreeNodeList_bn(copy);
    FreeNodeList_bn(list);
}

// Below RegularCheck a damaged count is freed as it is; from there it is refused.
TEST_F(NodeListApiTest, FreeRefusesANegativeCountFromRegularCheck) {
    nodelist_bn* list = List({a});
    // Damages the list on purpose; a count can't be negative through the calls.
    list->count = -4;
    // The refused call frees nothing, which is why the same list can be passed again below.
    EXPECT_EQ(ReportsOf([&] { FreeNodeList_bn(list); }), Numbers{-5216});
    EXPECT_STREQ(LastText(),
                 "node list passed has been damaged (it has a \"negative\" number of nodes (-4))");
    ArgumentChecking_pz(QuickCheck, env);
    EXPECT_EQ(ReportsOf([&] { FreeNodeList_bn(list); }), Numbers{});  // freed (sanitizers watch)
}

TEST_F(NodeListApiTest, ListsANetLendsAreReadButNeverChangedOrFreed) {
    // Gives the net's own node list out for reading; no copy is made.
    const nodelist_bn* lent = LendNodeList_bn(&net->net->nodes);
    // The const is cast away so that the changing calls can be tried on the lent list.
    nodelist_bn* nodes = const_cast<nodelist_bn*>(lent);
    EXPECT_EQ(LengthNodeList_bn(lent), 3);
    EXPECT_EQ(NthNode_bn(lent, 1), b);
    nodelist_bn* copy = DupNodeList_bn(lent);
    AddNodeToList_bn(c, copy, 0);  // a copy is the caller's
    FreeNodeList_bn(copy);
    const char* refusal = "can't change an item of this >-bnodes, because it is a constant list";
    struct Case {
        const char* what;
        // Held as a function because each call is made twice, once at each level.
        std::function<void()> call;
        int32_t number;
    } cases[] = {
        {"set", [&] { SetNthNode_bn(nodes, 0, c); }, -5315},
        {"add", [&] { AddNodeToList_bn(c, nodes, 0); }, -5347},
        {"remove", [&] { RemoveNthNode_bn(nodes, 0); }, -5348},
        {"free", [&] { FreeNodeList_bn(nodes); }, -5348},
    };
    // Each call must give its own number at the regular level and then be refused again without a
    // report.
    for (const Case& k : cases) {
        EXPECT_EQ(ReportsOf(k.call), Numbers{k.number}) << k.what;
        EXPECT_STREQ(LastText(), refusal);
        ArgumentChecking_pz(NoCheck, env);  // refused silently even here
        EXPECT_EQ(ReportsOf(k.call), Numbers{}) << k.what;
        ArgumentChecking_pz(RegularCheck, env);
    }
    // After eight refused calls the net still has its nodes in order.
    EXPECT_EQ(Entries(nodes), (Nodes{a, b, c}));
    // An ordinary list of 32 places with two entries left would have been shrunk, so the kept
    // capacity shows that the removal never started.
    EXPECT_EQ(net->net->nodes.capacity, 32);
}

// At NoCheck nothing is reported, but what would touch memory wrongly is still refused.
TEST_F(NodeListApiTest, NoCheckStillRefusesSilently) {
    nodelist_bn* list = List({a, b});
    ArgumentChecking_pz(NoCheck, env);
    // The member count of the environment's root group is compared before and after, since these
    // calls must leave nothing behind in it.
    const int32_t before = env->rootgroup->nummembers;
    EXPECT_EQ(NthNode_bn(list, 2), nullptr);
    EXPECT_EQ(NthNode_bn(nullptr, 0), nullptr);
    EXPECT_EQ(RemoveNthNode_bn(list, 5), nullptr);
    SetNthNode_bn(list, -1, c);
    AddNodeToList_bn(c, list, 9);
    AddNodeToList_bn(c, nullptr, 0);
    // A valid call still works at this level and shows that the refused ones left the count alone.
    EXPECT_EQ(LengthNodeList_bn(list), 2);
    EXPECT_EQ(env->rootgroup->nummembers, before);
    EXPECT_EQ(Entries(list), (Nodes{a, b}));
    FreeNodeList_bn(list);
}

TEST_F(NodeListApiTest, ListsOfALinkEnvironmentsNodesAreRefused) {
    nodelist_bn* list = List({a, b});
    nodelist_bn* empty = NewNodeList_bn(0, env);
    // The flag is on just for the two calls. Their results are stored so that it is off again
    // before they are compared and before the lists are freed.
    env->isappl = true;
    const Numbers remote = ReportsOf([&] { EXPECT_EQ(LengthNodeList_bn(list), -1); });
    const Numbers none = ReportsOf([&] { EXPECT_EQ(LengthNodeList_bn(empty), 0); });
    env->isappl = false;
    EXPECT_EQ(remote, Numbers{-5151});
    // An empty list has no node that could belong to such an environment, so it passes and its
    // length is 0.
    EXPECT_EQ(none, Numbers{});
    FreeNodeList_bn(list);
    FreeNodeList_bn(empty);
}

}  // namespace
