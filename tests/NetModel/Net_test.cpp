/*
 * Covers a net's life from construction to freeing, and the names that go with it: unique node
 * names, unique labels and the arrays of input names. Nets are built through the TestNet helper or
 * directly, and some are filled by hand, field by field, so that freeing has many parts to deal
 * with. An input name array is either private to its holder or one of the registered arrays that
 * InitBNUtils_bn sets up for sharing; the last tests check which of the two a call hands back,
 * since a registered one must not be freed.
 */
#include "NetModel/Net.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Symbol.h"
#include "Bn/api/NetApi.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Node.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/Setters.h"
#include "Face/Display.h"
#include "support/ApiFixture.h"
#include "support/TestNets.h"

namespace {

class NetTest : public ApiFixture {
  protected:
    // The base fixture goes up first and comes down last. InitBNUtils_bn(true) sets up the
    // registered name arrays, which the last tests need, and false drops them again.
    void SetUp() override {
        ApiFixture::SetUp();
        InitBNUtils_bn(true);
    }
    void TearDown() override {
        InitBNUtils_bn(false);
        ApiFixture::TearDown();
    }

    int32_t LastErrorNumber() {
        rept* report = lasterror_sy(env);
        return report ? report->number : 0;
    }

    static std::string Unique(const char* model, const bnet* net, int32_t method) {
        char* name = UniqueNodeName_bn(model, net, method);
        std::string result = name;
        freemem_ut(name);
        return result;
    }

    // Builds a private array with exactly one slot per name and no end marker, so whoever frees it
    // needs the same count. A null entry stays null, as for an input without a name.
    static char** OwnedNames(std::initializer_list<const char*> names) {
        char** array = static_cast<char**>(newzeromem_ut(names.size(), sizeof(char*)));
        size_t i = 0;
        for (const char* name : names)
            array[i++] = name ? newstr_ut(name) : nullptr;
        return array;
    }
};

// ---- Construction

TEST_F(NetTest, NewNetStartsModifiedWithNothingComputed) {
    TestNet t(env, "Fresh");
    const bnet* net = t.net;
    EXPECT_EQ(net->type, BNET_TYPE);
    EXPECT_STREQ(net->name, "Fresh");
    EXPECT_EQ(net->env, env);
    EXPECT_EQ(net->whenchanged, 0);
    EXPECT_TRUE(net->autoupdate);
    EXPECT_TRUE(net->conxvalid);
    EXPECT_TRUE(net->caseundo);
    EXPECT_EQ(net->elimorder.count, -1);
    EXPECT_EQ(net->caseposn, -2);
    EXPECT_EQ(net->nodecounter, 1);
    EXPECT_EQ(net->paramcounter, 1);
    EXPECT_EQ(net->beliefvalid, -1);
    EXPECT_EQ(net->nametable, nullptr);
    EXPECT_EQ(net->savedstamp, zerotik_ut);
    EXPECT_NE(net->curstamp, net->secondstamp);
    EXPECT_TRUE(net->IsModified());

    bnet* copy = NewBNet_bn(net, newstr_ut("Copy"), env);
    EXPECT_GT(copy->whenchanged, 0);
    FreeNetWithViews_bn(copy);
}

// ---- Unique node names

TEST_F(NetTest, UniqueNodeNames) {
    const std::string full(MAX_NAME_LEN_SY, 'A');
    const std::string cut(MAX_NAME_LEN_SY - 1, 'A');
    const std::string toolong = full + "B";
    struct Case {
        const char* model;
        // As the cases show: 0 keeps the model if it is free and otherwise adds a number; 1 steps
        // a one-letter name through the alphabet, wrapping from Z to A, and numbers longer names;
        // 2 adds a number even if the model is free; 5 counts on from the number at the end of the
        // model, free or not; 6 does so only if the model is taken. A number too big to hold is
        // dropped, and counting starts at 1.
        int32_t method;
        std::vector<std::string> taken;
        // In the last case the model already has the full length, so its last letter gives way to
        // the digit; cut + "1" is taken and cut + "2" comes out.
        std::string expected;
    } cases[] = {
        {"Free", 0, {"Other"}, "Free"},
        {"Used", 0, {"Used"}, "Used1"},
        {"A", 1, {"A", "B"}, "C"},
        {"A", 1, {"B"}, "A"},
        {"H", 1, {"H"}, "J"},   // I is never handed out
        {"N", 1, {"N"}, "Q"},   // nor O or P
        {"I", 1, {}, "J"},      // not even as the model
        {"h", 1, {"h"}, "i"},   // lower-case letters are all tried
        {"Z", 1, {"Z"}, "A"},
        {"Ab", 1, {"Ab"}, "Ab1"},
        {"Temp", 2, {}, "Temp1"},
        {"Temp", 2, {"Temp1", "Temp2"}, "Temp3"},
        {"Temp12", 5, {"Temp12"}, "Temp13"},
        {"Temp12", 5, {}, "Temp13"},
        {"Temp", 5, {"Temp"}, "Temp1"},
        {"Temp12", 6, {}, "Temp12"},
        {"Temp12", 6, {"Temp12", "Temp13"}, "Temp14"},
        {"T99999999999999999999999", 5, {}, "T1"},
        // Never longer than a legal name: the base gives way to the number.
        {toolong.c_str(), 0, {}, full},
        {full.c_str(), 2, {full, cut + "1"}, cut + "2"},
    };
    for (const Case& c : cases) {
        TestNet t(env);
        for (const std::string& name : c.taken)
            t.Node(name.c_str());
        std::string got = Unique(c.model, t.net, c.method);
        EXPECT_EQ(got, c.expected) << c.model << " method " << c.method;
        EXPECT_LE(got.size(), static_cast<size_t>(MAX_NAME_LEN_SY));
    }
}

TEST_F(NetTest, NodeCounterKeepsTheLastNumberUntilANodeTakesIt) {
    TestNet t(env);
    EXPECT_EQ(Unique("Node", t.net, 2), "Node1");
    // Asking does not reserve the name; until a node takes it the same answer comes back.
    EXPECT_EQ(Unique("Node", t.net, 2), "Node1");
    t.Node("Node1");
    EXPECT_EQ(Unique("Node", t.net, 2), "Node2");
    EXPECT_EQ(t.net->nodecounter, 2);
    EXPECT_EQ(t.net->paramcounter, 1);
}

// Numbering remembers the numbers it found taken; nodes deleted or renamed and copies given
// up free numbers again. Every answer is checked against a count over the net's records.
TEST_F(NetTest, NumberingFollowsDeletionsRenamesAndCopiesGivenUp) {
    bnet* net = NewBNet_bn(nullptr, newstr_ut("Names"), env);
    std::mt19937 rng(1214);
    // A name counts as taken in any of these four node lists, not only in the main one.
    auto taken = [net](const std::string& name) {
        for (const bndlist* list : {&net->nodes, &net->stubs, &net->definenodes, &net->auxnodes})
            for (int32_t i = 0; i < list->count; ++i)
                if (name == list->items[i]->var.name) return true;
        return false;
    };
    // The plain answer to compare with: counts up from start until a number is free, with no
    // memory of earlier calls.
    auto firstfree = [&taken](const std::string& base, int64_t start) {
        int64_t n = start;
        while (taken(base + std::to_string(n))) ++n;
        return n;
    };
    const char* const bases[] = {"A", "Tmp"};
    for (int step = 0; step < 800; ++step) {
        const std::string base = bases[rng() % 2];
        const int64_t start = 1 + static_cast<int64_t>(rng() % 6);
        char buffer[MAX_NAME_LEN_SY + 1];
        std::snprintf(buffer, sizeof buffer, "%s", base.c_str());
        const int64_t expected = firstfree(base, start);
        // The buffer goes in as the base and comes back with the number added, so it needs room
        // for a full name and its end byte.
        ASSERT_EQ(UniqueNodeNumber_bn(buffer, start, net), expected) << "step " << step;
        ASSERT_EQ(buffer, base + std::to_string(expected));
        const int32_t count = net->nodes.count;
        bnode* some = count > 0 ? net->nodes.items[rng() % static_cast<uint32_t>(count)] : nullptr;
        const std::string other = base + std::to_string(1 + rng() % 12);
        // Half the draws (4 to 7) make a node, and one in eight each delete, rename, add a loose
        // copy or drop the loose copies, so the net tends to grow while numbers also come free.
        switch (rng() % 8) {
            case 0:
                if (some) DeleteNode_bn(some);
                break;
            case 1:
                if (some && !taken(other)) SetNodeName_bn(some, other.c_str());
                break;
            case 2:
                net->auxnodes.add(NewBNode_bn(nullptr, newstr_ut(buffer)));
                break;
            case 3:
                for (int32_t i = 0; i < net->auxnodes.count; ++i) DeleteBNode_bn(net->auxnodes.items[i]);
                // The list still holds the deleted pointers until here, and taken() reads through
                // this list at the next step.
                net->auxnodes.clear();
                break;
            default:
                ASSERT_NE(NewNode_bn(buffer, 2, net), nullptr);
        }
    }
    for (int32_t i = 0; i < net->auxnodes.count; ++i) DeleteBNode_bn(net->auxnodes.items[i]);
    net->auxnodes.clear();
    FreeNetWithViews_bn(net);
}

TEST_F(NetTest, NamesWithoutNetAreNumberedProcessWide) {
    // The counter is shared by the whole process, so the first number depends on what ran before;
    // only the step of one can be tested.
    std::string first = Unique("Var", nullptr, 9);
    std::string second = Unique("Var", nullptr, 9);
    ASSERT_EQ(first.rfind("Var", 0), 0u);
    EXPECT_EQ(std::stol(second.substr(3)), std::stol(first.substr(3)) + 1);
}

TEST_F(NetTest, UniqueNameRefusesMissingArgumentsWhateverTheAnswer) {
    TestNet t(env);
    // One internal error and one scripted answer for each of the three calls, set up beforehand;
    // whatever is answered, the caller gets an "error" string of its own to free.
    ExpectInternalErrors(3);
    ScriptAnswers({DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Skip, DisplayAnswer_fc::Proceed});
    EXPECT_EQ(Unique(nullptr, t.net, 0), "error");
    EXPECT_EQ(Unique("A", nullptr, 2), "error");
    EXPECT_EQ(Unique("A", nullptr, 1), "error");
}

// ---- Unique labels

TEST_F(NetTest, LabelsWarnBeforeTheyRecycle) {
    SetUniqueLabelCounter_bn(500);
    EXPECT_EQ(NewUniqueLabel_bn(), 500);
    EXPECT_EQ(NewUniqueLabel_bn(), 501);

    SetUniqueLabelCounter_bn(INT64_MAX - 10000000);
    EXPECT_EQ(NewUniqueLabel_bn(), INT64_MAX - 10000000);
    const rept* group = env->curgroup;
    ASSERT_GT(group->nummembers, 0);
    EXPECT_EQ(group->members[group->nummembers - 1]->number, -2241);

    // INT64_MAX - 101 is still given out, then the counter falls back to 100, so from there on
    // labels can repeat.
    SetUniqueLabelCounter_bn(INT64_MAX - 101);
    EXPECT_EQ(NewUniqueLabel_bn(), INT64_MAX - 101);
    EXPECT_EQ(NewUniqueLabel_bn(), 100);
    EXPECT_EQ(NewUniqueLabel_bn(), 101);
}

// ---- Destruction

// A net holding one of every part it owns; the sanitizer reports anything left behind.
TEST_F(NetTest, FullNetIsFreedCompletely) {
    TestNet t(env);
    bnet* net = t.net;
    bnode* a = t.Node("A", 2);
    bnode* b = t.Node("B", 3);
    bnode* c = t.Node("C", 2);
    bnode* stub = t.Stub("S", 2);
    TestNet::Links({a, b, stub}, c);
    c->rel.probs.AllocPotTable();
    c->rel.experience = NewFullExperienceTable_bn(&c->rel, 1.0f);
    c->rel.inputs = OwnedNames({"a", nullptr, "s"});
    c->rel.equation = newstr_ut("C = A");
    // A registered array, not one owned by the node; freeing the net must leave it alone.
    a->rel.inputs = const_cast<char**>(DefaultArgNames_bn());
    c->belief = newarray_ut<float>(2);
    b->finding.likelihood = newarray_ut<float>(3);
    c->title = newstr_ut("Child");
    c->fields.SetUserField_bn("note", "x", 1);
    net->fields.SetUserField_bn("owner", "me", 2);
    net->numdimensions = 1;
    c->delays = newarray_ut<double>(3);
    // Holds the constant NADDR and no allocated block, so freeing has to tell the two apart.
    c->persist = static_cast<double*>(NADDR);
    a->succs.add(c);

    bnode* defining = NewBNode_bn(nullptr, newstr_ut("D"));
    defining->innet = net;
    net->definenodes.add(defining);

    net->nametable = newsymtab_sy(16, true, 0.5, 2.0);
    for (bnode* node : {a, b, c, stub})
        insertsym_sy(net->nametable, node->var.name, node, true);
    net->elimorder.count = 0;
    net->elimorder.add(a);
    net->title = newstr_ut("title");
    net->filename = newstr_ut("net.dne");
    net->visnet = static_cast<vnetlist*>(newzeromem_ut(1, sizeof(vnetlist)));
    net->visnet->items = static_cast<vnet**>(newzeromem_ut(4, sizeof(vnet*)));
    net->linkswitches.items = static_cast<linkswitch_bn**>(newzeromem_ut(2, sizeof(linkswitch_bn*)));
    net->linkswitches.items[0] = static_cast<linkswitch_bn*>(newzeromem_ut(1, sizeof(linkswitch_bn)));
    net->linkswitches.items[0]->block = newmem_ut(10);
    net->linkswitches.count = 1;
    net->linkswitches.capacity = 2;
    net->subnets = static_cast<bndlist*>(newzeromem_ut(1, sizeof(bndlist)));
    net->numsubnets = 1;
    net->workpots[0].InitPotOverNodes(c->preds_self);
    net->workpots[0].AllocPotTable();

    FreeNet_bn(t.net);
    // Keeps TestNet from freeing the net a second time.
    t.net = nullptr;
    EXPECT_EQ(LastErrorNumber(), 0);
}

TEST_F(NetTest, DestroyedNetIsTaggedAndRefusedByFreeNet) {
    // InitBNet_bn and FreeBNet_bn work on memory held by the caller, so the type can still be read
    // afterwards and the block is freed at the end of the test.
    bnet* net = static_cast<bnet*>(newmem_ut(sizeof(bnet)));
    InitBNet_bn(net, nullptr, newstr_ut("Gone"), env);
    FreeBNet_bn(net);
    EXPECT_EQ(net->type, DELETED_TYPE);

    FreeNet_bn(net);  // RegularCheck
    EXPECT_EQ(LastErrorNumber(), -5143);
    EXPECT_EQ(apiname_pz, nullptr);

    // Below QuickCheck nothing is said, but a deleted net is still never freed twice.
    ArgumentChecking_pz(NoCheck, env);
    rept* before = lasterror_sy(env);
    FreeNet_bn(net);
    EXPECT_EQ(lasterror_sy(env), before);
    freemem_ut(net);
}

TEST_F(NetTest, FreeNetOfNullDoesNothing) {
    rept* before = lasterror_sy(env);
    FreeNet_bn(nullptr);
    EXPECT_EQ(lasterror_sy(env), before);
}

TEST_F(NetTest, PurgeKeepsOnlyPlaceholdersStillUsed) {
    TestNet t(env);
    bnet* net = t.net;
    bnode* child = t.Node("Child");
    bnode* used = t.Stub("Used");
    bnode* unused = t.Stub("Unused");
    bnode* bydefine = t.Stub("ByDefine");
    TestNet::Link(used, child);
    bnode* defining = NewBNode_bn(nullptr, newstr_ut("D"));
    defining->innet = net;
    net->definenodes.add(defining);
    TestNet::Link(bydefine, defining);
    // Enough extra placeholders to make the list's array grow, so the capacity check below shows
    // that it was shrunk.
    for (int i = 0; i < 40; ++i)
        t.Stub(("Spare" + std::to_string(i)).c_str());
    net->nametable = newsymtab_sy(64, true, 0.5, 2.0);
    for (int32_t i = 0; i < net->stubs.count; ++i)
        insertsym_sy(net->nametable, net->stubs.items[i]->var.name, net->stubs.items[i], true);

    PurgeUnmarkedNodes_bn(net);
    ASSERT_EQ(net->stubs.count, 2);
    EXPECT_EQ(net->stubs.items[0], used);
    EXPECT_EQ(net->stubs.items[1], bydefine);
    EXPECT_LE(net->stubs.capacity, net->stubs.count + 2);
    // Names of purged nodes must leave the table as well, or it would point to nodes that are
    // gone.
    EXPECT_EQ(findsym_sy(net->nametable, "Unused"), -1);
    EXPECT_EQ(findsymobj_sy(net->nametable, "Used"), used);
    (void)unused;
}

// ---- Static name arrays

TEST_F(NetTest, EqualArraysGiveWayToRegisteredOnes) {
    struct Case {
        // A match needs each name to equal the one at the same place in a registered array, which
        // may be longer: x, y, z matches, while x, y, q fails at the third and a null entry fails
        // too.
        std::initializer_list<const char*> names;
        const char* firstofregistered;  // NULL: the array stays its own
    } cases[] = {
        {{"x0", "x1"}, "x0"},
        {{"x1", "x2", "x3"}, "x1"},
        {{"Arg0"}, "Arg0"},
        {{"arg1", "arg2"}, "arg1"},
        {{"x", "y", "z"}, "x"},
        {{"X", "Y", "Z", "U", "V", "W"}, "X"},
        {{"x", "y", "q"}, nullptr},
        {{"x0", nullptr}, nullptr},
    };
    for (const Case& c : cases) {
        int32_t count = static_cast<int32_t>(c.names.size());
        // Takes over the array passed in; on a match that one is given up and the registered one
        // returned, so only the result may be used.
        char** names = UseStaticNames_bn(OwnedNames(c.names), count);
        if (c.firstofregistered) {
            EXPECT_TRUE(IsStaticNameArray_bn(names)) << *c.names.begin();
            EXPECT_STREQ(names[0], c.firstofregistered);
        } else {
            EXPECT_FALSE(IsStaticNameArray_bn(names)) << *c.names.begin();
        }
        // True means a registered array that was left in place, false a private one that was
        // freed.
        EXPECT_EQ(FreeNameArray_bn(names, count), c.firstofregistered != nullptr);
    }
    EXPECT_EQ(UseStaticNames_bn(OwnedNames({nullptr, nullptr}), 2), nullptr);
    char* const* tooshort = UseStaticNames_bn(OwnedNames({"x", "y", "z", "u", "v", "w", "t"}), 7);
    EXPECT_FALSE(IsStaticNameArray_bn(tooshort));
    FreeNameArray_bn(const_cast<char**>(tooshort), 7);
}

TEST_F(NetTest, RegisteredArraysAreSharedOrCopiedByMode) {
    char** args = const_cast<char**>(DefaultArgNames_bn());
    ASSERT_NE(args, nullptr);
    EXPECT_STREQ(args[20], "Arg20");
    EXPECT_EQ(args[21], nullptr);

    // Mode 0 shares a registered array; 1 and 2 make a private copy of it. For a private array 0
    // and 1 work the other way round: mode 1 hands back the same array and mode 0 copies it.
    EXPECT_EQ(CopyOrShareArray_bn(args, 3, 0), args);
    for (int32_t mode : {1, 2}) {
        char** copy = CopyOrShareArray_bn(args, 3, mode);
        EXPECT_NE(copy, args);
        EXPECT_STREQ(copy[2], "Arg2");
        EXPECT_FALSE(FreeNameArray_bn(copy, 3));
    }
    char** own = OwnedNames({"p", "q"});
    EXPECT_EQ(CopyOrShareArray_bn(own, 2, 1), own);
    char** copy = CopyOrShareArray_bn(own, 2, 0);
    EXPECT_NE(copy, own);
    EXPECT_STREQ(copy[1], "q");
    FreeNameArray_bn(copy, 2);
    FreeNameArray_bn(own, 2);

    EXPECT_EQ(CopyOrShareArray_bn(nullptr, 2, 0), nullptr);
    char** blank = CopyOrShareArray_bn(nullptr, 2, 1);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank[0], nullptr);
    EXPECT_EQ(blank[1], nullptr);
    freemem_ut(blank);
    EXPECT_EQ(CopyOrShareArray_bn(nullptr, 0, 2), nullptr);

    // A private copy longer than the registered array has no names past its end.
    char** xs = UseStaticNames_bn(OwnedNames({"x1"}), 1);
    // Registered x1 to x20 fill slots 0 to 19, and slots 20 to 24 stay null.
    char** longer = PrivateStaticNames_bn(xs, 25);
    EXPECT_STREQ(longer[19], "x20");
    EXPECT_EQ(longer[20], nullptr);
    EXPECT_EQ(longer[24], nullptr);
    FreeNameArray_bn(longer, 25);
    EXPECT_EQ(PrivateStaticNames_bn(own = OwnedNames({"p"}), 1), own);
    FreeNameArray_bn(own, 1);

    // From here on args is only compared, not read, since its array is no longer registered. The
    // last call sets things up again for TearDown to undo.
    InitBNUtils_bn(false);
    EXPECT_FALSE(IsStaticNameArray_bn(args));
    EXPECT_EQ(DefaultArgNames_bn(), nullptr);
    InitBNUtils_bn(true);
}

}  // namespace
