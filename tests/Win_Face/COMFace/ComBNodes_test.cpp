// BNodes' members: enumeration as a snapshot of new objects, indexed access by integer,
// name and object, editing owned lists and refusing constant ones, Delete and Absorb
// leaving the object empty (the absorbed list freed whether the engine takes it or not),
// duplicating nodes, the joint probability by hand, and cases written and read back
// through a Streamer with the position and ID returned by reference.
#include "Bn/api/Getters.h"
#include "Bn/api/NodeListApi.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/ComMembersFixture.h"

#include <gtest/gtest.h>

namespace pf = platform;
using pf::Get;
using pf::Kind;
using pf::Method;
using pf::ObjectRef;
using pf::Put;
namespace result = platform::result;

namespace {

class ComBNodesTest : public ComMembersFixture {
  protected:
    void SetUp() override {
        ComMembersFixture::SetUp();
        net = newnet("Lists");
        a = newnode(net, "A", 2);
        b = newnode(net, "B", 2);
        c = newnode(net, "C", 2);
        nodes = get(net, "Nodes").object;
        traces();
    }
    // The node names of a list, through its members.
    std::string names(const ObjectRef& list) {
        std::string s;
        int32_t n = get(list, "Count").integer;
        for (int32_t i = 0; i < n; ++i) {
            ObjectRef node = get(list, "Item", Get, {pf::Value::int32(i)}).object;
            s += nodeof(node) ? text(get(node, "Name")) : "_";
        }
        return s;
    }
    std::vector<float> cpt(const ObjectRef& n) {
        std::vector<float> out;
        pf::Value v = get(n, "CPTable", Get, {ints({})});
        for (const pf::Value& e : v.items->values) out.push_back(static_cast<float>(e.real));
        return out;
    }
    ObjectRef owned(std::vector<ObjectRef> members) {
        std::vector<pf::Value> items;
        for (const ObjectRef& m : members) items.push_back(pf::Value::objectOf(m));
        return made(net, "NewNodeList", {pf::Value::arrayOf(Kind::Object, std::move(items))});
    }
    // A list of the engine's with an empty entry between two nodes: a client can no longer
    // make one, but the engine's own lists may hold such entries.
    ObjectRef withempty(const ObjectRef& first, const ObjectRef& last) {
        ObjectRef made(new BNodesObj_fc);
        auto* obj = static_cast<BNodesObj_fc*>(made.get());
        obj->owned = NewNodeList_bn(3, env);
        SetNthNode_bn(obj->owned, 0, nodeof(first));
        SetNthNode_bn(obj->owned, 2, nodeof(last));
        obj->net = RecordHandle_fc::of(netof(net));
        NoteListEntries_fc(*obj);
        return made;
    }
    ObjectRef net, a, b, c, nodes;
};

TEST_F(ComBNodesTest, AnEnumerationIsASnapshotOfNewObjectsInListOrder) {
    ObjectRef enumerator = get(nodes, "_NewEnum").object;
    EXPECT_EQ(traces(), std::vector<std::string>{"BNodes.get__NewEnum"});
    newnode(net, "D", 2); // added during the loop: not visited
    auto* e = dynamic_cast<pf::ValueEnumerator*>(enumerator.get());
    ASSERT_TRUE(e);
    std::string visited;
    for (std::vector<pf::Value> one = e->next(1); !one.empty(); one = e->next(1)) {
        ASSERT_EQ(one[0].kind, Kind::Object);
        EXPECT_NE(one[0].object.get(), a.get()); // a new object for each node
        visited += text(get(one[0].object, "Name"));
    }
    EXPECT_EQ(visited, "ABC");
    EXPECT_EQ(names(nodes), "ABCD"); // the lent list follows the net
}

// The enumerator is all a client may keep: it keeps the net it walks, which goes with the
// last object that reaches it.
TEST_F(ComBNodesTest, AnEnumeratorAloneKeepsItsNet) {
    ObjectRef kept = newnet("Kept");
    ObjectRef node = newnode(kept, "K", 2);
    ObjectRef list = get(kept, "Nodes").object;
    ObjectRef walker = get(list, "_NewEnum").object;
    for (const ObjectRef& o : {kept, node, list, walker}) o->handedOut(); // as the bus hands them
    kept.reset();
    node.reset();
    list.reset();
    auto* e = dynamic_cast<pf::ValueEnumerator*>(walker.get());
    ASSERT_TRUE(e);
    std::vector<pf::Value> one = e->next(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(text(get(one[0].object, "Name")), "K");
    ObjectRef got = one[0].object;
    got->handedOut();
    one.clear();
    walker.reset();
    EXPECT_EQ(text(get(got, "Name")), "K"); // the node handed out keeps it still
    const RecordHandle_fc handle = RecordHandle_fc::of(netof(get(got, "Net").object));
    ASSERT_TRUE(handle.get<bnet>());
    got.reset();
    EXPECT_FALSE(handle.get<bnet>()); // the last object went, and the net with it
}

// An entry of NewNodeList that is no node is refused, Empty, Null and a null object as a
// number or a text is, and no list is made.
TEST_F(ComBNodesTest, NewNodeListRefusesEntriesThatAreNoNode) {
    for (const pf::Value& entry : {pf::Value::empty(), pf::Value::null(), pf::Value::objectOf(ObjectRef()),
                                   pf::Value::int32(1), pf::Value::utf8("A")}) {
        pf::Value list;
        EXPECT_EQ(static_cast<uint32_t>(call(net, "NewNodeList", Method,
                                             {pf::Value::arrayOf(Kind::Any, {pf::Value::objectOf(a), entry})}, &list)),
                  report(-5342));
        EXPECT_FALSE(list.object);
    }
}

TEST_F(ComBNodesTest, ItemsAreFoundByIndexNameAndObject) {
    struct Case {
        pf::Value index;
        const char* name; // "" for a failure
        int32_t number;
    };
    const Case cases[] = {
        {pf::Value::int32(-1), "C", 0},
        {pf::Value::utf8("B"), "B", 0},
        {pf::Value::objectOf(a), "A", 0},
        {pf::Value::utf8("Z"), "", -5309},
        {pf::Value::int32(7), "", -5212},
    };
    for (const Case& k : cases) {
        pf::Value got;
        uint32_t rc = code(nodes, "Item", Get, {k.index}, &got);
        if (k.number) {
            EXPECT_EQ(rc, report(k.number)) << description();
            EXPECT_FALSE(got.object);
        } else {
            ASSERT_EQ(rc, 0u) << description();
            EXPECT_EQ(text(get(got.object, "Name")), k.name);
        }
    }
    // An empty entry gives an object of no node; Count counts it.
    ObjectRef room = withempty(a, b);
    EXPECT_EQ(names(room), "A_B");
    // The item of an empty list's last entry is an object of no node, and the call succeeds.
    ObjectRef none = made(net, "NewNodeList", {pf::Value::empty()});
    pf::Value last;
    EXPECT_EQ(code(none, "Item", Get, {pf::Value::int32(-1)}, &last), 0u);
    EXPECT_TRUE(last.object);
    EXPECT_EQ(code(last.object, "Name", Get), report(-5105));
}

TEST_F(ComBNodesTest, OwnedListsChangeAndConstantListsRefuse) {
    ObjectRef list = owned({a});
    ASSERT_EQ(call(list, "Add", Method, {pf::Value::utf8("C")}), result::Ok) << description(); // to the end
    ASSERT_EQ(call(list, "Add", Method, {pf::Value::objectOf(b), pf::Value::int32(0)}), result::Ok) << description();
    EXPECT_EQ(names(list), "BAC");
    ASSERT_EQ(call(list, "Item", Put, {pf::Value::int32(1), pf::Value::utf8("C")}), result::Ok) << description();
    pf::Value removed;
    ASSERT_EQ(call(list, "Remove", Method, {}, &removed), result::Ok) << description(); // the last
    EXPECT_EQ(text(get(removed.object, "Name")), "C");
    EXPECT_EQ(names(list), "BC");

    ObjectRef parents = get(c, "Parents").object;
    const char* constant = ": Can't change an item of this bnodes, because it is a constant list"; // no vocabulary lists the marker
    struct Case {
        const char* member;
        uint8_t kind;
        std::vector<pf::Value> args;
        int32_t number;
        const char* trace;
    };
    const Case cases[] = {
        {"Item", Put, {pf::Value::int32(0), pf::Value::objectOf(a)}, -5315, "BNodes.put_Item"},
        {"Add", Method, {pf::Value::objectOf(a)}, -5347, "BNodes.Add"},
        {"Remove", Method, {}, -5348, "BNodes.Remove"},
    };
    traces();
    for (const Case& k : cases) {
        EXPECT_EQ(code(parents, k.member, k.kind, k.args), report(k.number));
        EXPECT_EQ(description(), std::string(k.trace) + constant);
    }
    EXPECT_EQ(get(parents, "Count").integer, 0); // the node's parents unchanged
    EXPECT_EQ(traces().size(), 4u);
}

TEST_F(ComBNodesTest, DeleteAndAbsorbLeaveTheObjectEmpty) {
    ObjectRef list = owned({a, b});
    ASSERT_EQ(call(list, "Delete", Method, {}), result::Ok);
    EXPECT_EQ(get(list, "Count").integer, 0);
    EXPECT_EQ(code(list, "Item", Get, {pf::Value::int32(0)}), report(-5110));
    EXPECT_EQ(description(), "BNodes.get_Item: NULL passed for the bnodes");
    ObjectRef enumerator = get(list, "_NewEnum").object;
    auto* e = dynamic_cast<pf::ValueEnumerator*>(enumerator.get());
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->next(1).empty());

    // Absorbing a lent list hands over a copy; the net's list then lacks the node.
    link(a, b);
    ASSERT_EQ(call(a, "CPTable", Put, {ints({}), reals({0.5, 0.5})}), result::Ok);
    ASSERT_EQ(call(b, "CPTable", Put, {ints({0}), reals({0.9, 0.1})}), result::Ok);
    ASSERT_EQ(call(b, "CPTable", Put, {ints({1}), reals({0.3, 0.7})}), result::Ok);
    ObjectRef onlya = owned({a});
    ASSERT_EQ(call(onlya, "Absorb", Method, {}), result::Ok) << description();
    EXPECT_EQ(get(onlya, "Count").integer, 0);
    EXPECT_EQ(code(onlya, "Add", Method, {pf::Value::objectOf(c)}), report(-5347));
    EXPECT_EQ(names(nodes), "BC");
    EXPECT_EQ(cpt(b), (std::vector<float>{0.6f, 0.4f})); // the joint of the others is kept

    // A list the engine refuses (one with a deleted node) is still freed, and the object
    // still ends empty: the sanitizer sees no leak.
    ObjectRef refused = withempty(c, b);
    EXPECT_TRUE(pf::failed(call(refused, "Absorb", Method, {})));
    EXPECT_EQ(get(refused, "Count").integer, 0);
    EXPECT_EQ(code(refused, "Add", Method, {pf::Value::objectOf(b)}), report(-5347));
}

TEST_F(ComBNodesTest, DuplicatesGoIntoTheNetPassedAndJointProbabilitiesAreByHand) {
    ObjectRef other = newnet("Other");
    pf::Value dups;
    ASSERT_EQ(call(owned({a, b}), "DuplicateNodes", Method, {pf::Value::objectOf(other)}, &dups), result::Ok)
        << description();
    EXPECT_EQ(names(dups.object), "AB");
    EXPECT_EQ(LengthNodeList_bn(GetNetNodes_bn(netof(other))), 2);
    EXPECT_EQ(code(nodes, "DuplicateNodes", Method, {pf::Value::objectOf({})}), report(-5104));
    EXPECT_EQ(description().rfind("BNodes.DuplicateNodes: ", 0), 0u);

    link(a, b);
    ASSERT_EQ(call(a, "CPTable", Put, {ints({}), reals({0.3, 0.7})}), result::Ok);
    ASSERT_EQ(call(b, "CPTable", Put, {ints({0}), reals({0.9, 0.1})}), result::Ok);
    ASSERT_EQ(call(b, "CPTable", Put, {ints({1}), reals({0.2, 0.8})}), result::Ok);
    ASSERT_EQ(call(c, "CPTable", Put, {ints({}), reals({0.5, 0.5})}), result::Ok);
    ASSERT_EQ(call(net, "Compile", Method, {}), result::Ok) << description();
    ObjectRef ab = owned({a, b});
    EXPECT_NEAR(get(ab, "JointProbability", Method, {ints({1, 0})}).real, 0.7 * 0.2, 1e-6);
    ObjectRef condition = made(ab, "NewCondition", {pf::Value::boolean(false)});
    ASSERT_EQ(call(condition, "SetState", Method, {pf::Value::utf8("A"), pf::Value::int32(0)}), result::Ok);
    ASSERT_EQ(call(condition, "SetState", Method, {pf::Value::utf8("B"), pf::Value::int32(1)}), result::Ok);
    EXPECT_NEAR(get(ab, "JointProbability", Method, {pf::Value::objectOf(condition)}).real, 0.3 * 0.1, 1e-6);
    EXPECT_EQ(code(ab, "JointProbability", Method, {ints({1})}), report(-5321));
    EXPECT_EQ(description(), "BNodes.JointProbability: Vector of states passed should contain 2 entries, but it has "
                             "1 entries");
    ASSERT_EQ(call(condition, "Delete", Method, {}), result::Ok);
}

// An array of empty variants gives a list of empty entries; whatever walks them refuses
// them with the interface's report instead of reading through them.
TEST_F(ComBNodesTest, AListOfEmptyEntriesIsRefusedByTheMembersThatWalkIt) {
    std::vector<pf::Value> empties(6, pf::Value::empty());
    pf::Value none;
    EXPECT_EQ(static_cast<uint32_t>(call(net, "NewNodeList", Method, {pf::Value::arrayOf(Kind::Any, std::move(empties))}, &none)),
              report(-5342));
    EXPECT_FALSE(none.object);
    // An engine's list with an empty entry is refused where it is walked.
    ObjectRef holes = withempty(a, b);
    EXPECT_EQ(get(holes, "Count").integer, 3);
    EXPECT_EQ(code(holes, "JointProbability", Method, {pf::Value::utf8("yes")}), report(-5120));
    EXPECT_EQ(description(), "BNodes.JointProbability: Node list passed contains a NULL (entry 1)");
}

// The net's own list grows while its nodes are copied into the same net.
TEST_F(ComBNodesTest, DuplicatingTheNetsOwnListIntoItCopiesEachNodeOnce) {
    pf::Value dups;
    ASSERT_EQ(call(nodes, "DuplicateNodes", Method, {pf::Value::objectOf(net)}, &dups), result::Ok) << description();
    EXPECT_EQ(get(dups.object, "Count").integer, 3);
    EXPECT_EQ(get(nodes, "Count").integer, 6);
    EXPECT_EQ(names(nodes).substr(0, 3), "ABC");
}

TEST_F(ComBNodesTest, CasesAreWrittenAndReadBackThroughAStreamer) {
    ASSERT_EQ(call(net, "Delete", Method, {}), result::Ok);
    net = newnet("Cases");
    a = newnode(net, "A", 2);
    b = newnode(net, "B", 2);
    ObjectRef list = owned({a, b});
    std::string path = logdir.file("cases.cas");
    ObjectRef stream = made(app, "FileNamed", {pf::Value::utf8(path)});
    const int32_t states[][2] = {{0, 1}, {1, 1}};
    for (const auto& s : states) {
        ASSERT_EQ(call(a, "EnterFinding", Method, {pf::Value::int32(s[0])}), result::Ok);
        ASSERT_EQ(call(b, "EnterFinding", Method, {pf::Value::int32(s[1])}), result::Ok);
        ASSERT_EQ(call(list, "WriteCase", Method, {pf::Value::objectOf(stream)}), result::Ok) << description();
        ASSERT_EQ(call(net, "RetractFindings", Method, {}), result::Ok);
    }
    // A frequency of -1 is none; -0.5 is refused by the programming interface.
    ASSERT_EQ(call(list, "WriteCase", Method, {pf::Value::objectOf(stream), pf::Value::int32(9), pf::Value::real8(-1)}),
              result::Ok)
        << description();
    EXPECT_TRUE(pf::failed(call(list, "WriteCase", Method,
                                {pf::Value::objectOf(stream), pf::Value::int32(9), pf::Value::real8(-0.5)})));
    EXPECT_EQ(code(list, "WriteCase", Method, {pf::Value::objectOf({})}), report(-5103));

    // Read them back: the position and the ID come back through their references.
    pf::Value posn = pf::Value::reference(pf::Value::int32(-15)); // FirstCase
    pf::Value id = pf::Value::reference(pf::Value::int32(0));
    std::vector<int32_t> positions;
    for (int32_t guard = 0; guard < 10; ++guard) {
        ASSERT_EQ(call(list, "ReadCase", Method, {posn, pf::Value::objectOf(stream), id}), result::Ok) << description();
        if (posn.deref().integer == -13) break; // NoMoreCases
        positions.push_back(posn.deref().integer);
        posn.deref() = pf::Value::int32(-14); // NextCase
    }
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_LT(positions[0], positions[1]);
    EXPECT_LT(positions[1], positions[2]);
    EXPECT_EQ(traces().back(), "BNodes.ReadCase");
    // The last case read is entered as findings.
    EXPECT_EQ(get(a, "GetFinding", Method).integer, -8); // not in the third case (written without findings)
}

} // namespace
