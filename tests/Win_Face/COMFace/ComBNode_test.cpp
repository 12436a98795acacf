// BNode's members on identity, kind, states, texts, place and user fields: each member's
// trace line and result, the state names joined and scanned (with the count errors and the
// names set before them), the centre through a two-entry vector, and the object after Delete.
#include "Bn/api/Getters.h"
#include "Bn/api/NodeListApi.h"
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

class ComBNodeTest : public ComMembersFixture {
  protected:
    void SetUp() override {
        ComMembersFixture::SetUp();
        net = newnet("Weather");
        rain = newnode(net, "Rain", 3);
        traces();
    }
    std::string statenames(const ObjectRef& n) { return text(get(n, "StateNames")); }
    ObjectRef net, rain;
};

TEST_F(ComBNodeTest, MembersReadBackWhatWasSetWithOneTraceLineEach) {
    struct Case {
        const char* member;
        std::vector<pf::Value> where; // arguments before the value
        pf::Value value;
        const char* getter;
        const char* setter;
    };
    const Case cases[] = {
        {"Name", {}, pf::Value::utf8("Storm"), "BNode.get_Name", "BNode.put_Name"},
        {"title", {}, pf::Value::utf8("Storm tonight"), "BNode.get_Title", "BNode.put_Title"},
        {"Comment", {}, pf::Value::utf8("from the radio"), "BNode.get_Comment", "BNode.put_Comment"},
        {"StateName", {pf::Value::int32(1)}, pf::Value::utf8("light"), "BNode.get_StateName", "BNode.put_StateName"},
        {"StateTitle", {pf::Value::int32(2)}, pf::Value::utf8("Heavy rain"), "BNode.get_StateTitle",
         "BNode.put_StateTitle"},
        {"UserField", {pf::Value::utf8("source")}, pf::Value::utf8("abc"), "BNode.get_UserField", "BNode.put_UserField"},
        {"Kind", {}, pf::Value::int32(2), "BNode.get_Kind", "BNode.put_Kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        std::vector<pf::Value> args = c.where;
        args.push_back(c.value);
        EXPECT_EQ(call(rain, c.member, Put, args), result::Ok) << description();
        pf::Value v = get(rain, c.member, Get, c.where);
        EXPECT_EQ(text(v), text(c.value));
        EXPECT_EQ(v.integer, c.value.integer);
        EXPECT_EQ(traces(), (std::vector<std::string>{c.setter, c.getter}));
    }
    // The user field is stored with its NUL.
    int32_t length = 0;
    GetNodeUserField_bn(nodeof(rain), "source", &length, 0);
    EXPECT_EQ(length, 4);

    // Reads and their results.
    EXPECT_EQ(get(rain, "Discrete").integer, -1); // the automation true, not 1
    EXPECT_EQ(get(rain, "NumberStates").integer, 3);
    EXPECT_EQ(get(rain, "GetStateNumber", Method, {pf::Value::utf8("light")}).integer, 1);
    EXPECT_EQ(traces(), (std::vector<std::string>{"BNode.get_Discrete", "BNode.get_NumberStates", "BNode.GetStateNumber"}));
    pf::Value state;
    EXPECT_TRUE(pf::failed(call(rain, "GetStateNumber", Method, {pf::Value::utf8("none")}, &state)));
    EXPECT_EQ(state.integer, -3);
    // A kind the programming interface refuses keeps the old one.
    EXPECT_TRUE(pf::failed(call(rain, "Kind", Put, {pf::Value::int32(4)})));
    EXPECT_EQ(description().rfind("BNode.put_Kind: ", 0), 0u);
    EXPECT_EQ(get(rain, "Kind").integer, 2);
}

TEST_F(ComBNodeTest, NetGivesANewObjectForTheSameNetEachTime) {
    ObjectRef first = get(rain, "Net").object;
    ObjectRef second = get(rain, "Net").object;
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(netof(first), netof(net));
    EXPECT_EQ(netof(second), netof(net));
    EXPECT_EQ(traces(), (std::vector<std::string>{"BNode.get_Net", "BNode.get_Net"}));
}

TEST_F(ComBNodeTest, StateNamesAreJoinedAndScannedFromOneText) {
    ASSERT_EQ(call(rain, "StateNames", Put, {pf::Value::utf8("low, medium, high")}), result::Ok);
    EXPECT_EQ(statenames(rain), "low, medium, high");
    EXPECT_EQ(traces(), (std::vector<std::string>{"BNode.put_StateNames", "BNode.get_StateNames"}));

    struct Case {
        const char* given;
        int32_t number; // 0: accepted
        const char* after;
        const char* message;
    };
    const std::string forty(40, 'x');
    const std::string longtext = "a;b;" + forty;
    const Case cases[] = {
        {"a;b\tc", 0, "a, b, c", ""},
        {"a\nb  c", 0, "a, b, c", ""},
        {longtext.c_str(), 0, "a, b, xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", ""},
        {"d e", -5345, "a, b, c", "BNode.put_StateNames: Not enough state names were passed (BNode Rain has 3 states, but only 2 were passed)"},
        {"p,q,r,s", -5346, "a, b, c", "BNode.put_StateNames: Too many state names were passed (BNode Rain has 3 states, so state 's' is extra)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_EQ(call(rain, "StateNames", Put, {pf::Value::utf8("a, b, c")}), result::Ok);
        uint32_t got = code(rain, "StateNames", Put, {pf::Value::utf8(c.given)});
        EXPECT_EQ(got, c.number ? report(c.number) : 0u);
        EXPECT_EQ(description(), c.message);
        EXPECT_EQ(statenames(rain), c.after); // a refused call leaves the names as they were
    }
    // A continuous node without states joins nothing.
    ObjectRef depth = newnode(net, "Depth", 0);
    EXPECT_EQ(statenames(depth), "");
}

TEST_F(ComBNodeTest, TheCentreTravelsAsTwoIntegersAndAnyViewNameGivesTheSamePoint) {
    ASSERT_EQ(call(rain, "VisualCenter", Put, {pf::Value::utf8("V1"), ints({120, 80})}), result::Ok) << description();
    for (pf::Value view : {pf::Value::utf8("V1"), pf::Value::utf8("Other")}) {
        pf::Value point = get(rain, "VisualCenter", Get, {view});
        ASSERT_TRUE(point.array);
        ASSERT_EQ(point.items->count(), 2u);
        EXPECT_EQ(point.items->values[0].integer, 120);
        EXPECT_EQ(point.items->values[1].integer, 80);
    }
    pf::Value defaulted;
    EXPECT_EQ(call(rain, "VisualCenter", Get, {}, &defaulted), result::Ok); // the view name is optional
    EXPECT_EQ(defaulted.items->values[0].integer, 120);
    // Three numbers fail in the conversion and leave the node where it was.
    EXPECT_EQ(code(rain, "VisualCenter", Put, {pf::Value::utf8("V1"), ints({1, 2, 3})}), report(-5321));
    EXPECT_EQ(description(),
              "BNode.put_VisualCenter: Vector of X and Y coordinates should contain 2 entries, but it has 3 entries");
    EXPECT_EQ(get(rain, "VisualCenter", Get, {pf::Value::utf8("V1")}).items->values[1].integer, 80);
}

TEST_F(ComBNodeTest, LevelsAreReadAndChangedByState) {
    ASSERT_EQ(call(rain, "StateNames", Put, {pf::Value::utf8("low medium high")}), result::Ok);
    for (int32_t s : {0, 2, 1}) // the first sets every level; the others keep them ascending
        ASSERT_EQ(call(rain, "level", Put, {pf::Value::int32(s), pf::Value::real8(10.0 * s)}), result::Ok) << description();
    ASSERT_EQ(call(rain, "level", Put, {pf::Value::utf8("medium"), pf::Value::real8(15)}), result::Ok) << description();
    EXPECT_DOUBLE_EQ(get(rain, "level", Get, {pf::Value::int32(1)}).real, 15);
    EXPECT_EQ(traces().back(), "BNode.get_Level");
    // A state that does not convert changes no level.
    EXPECT_EQ(code(rain, "level", Put, {pf::Value::utf8("none"), pf::Value::real8(99)}), report(-5301));
    EXPECT_EQ(description().rfind("BNode.put_Level: ", 0), 0u);
    for (int32_t s = 0; s < 3; ++s)
        EXPECT_NE(get(rain, "level", Get, {pf::Value::int32(s)}).real, 99);
}

// After Delete the object says that its node is gone, as any other object of that node does.
TEST_F(ComBNodeTest, AfterDeleteEveryMemberIsRefusedAsOnADeletedNode) {
    ObjectRef other = get(get(net, "Nodes").object, "Item", Get, {pf::Value::int32(0)}).object;
    ASSERT_EQ(call(rain, "Delete", Method, {}), result::Ok);
    EXPECT_EQ(LengthNodeList_bn(GetNetNodes_bn(netof(net))), 0);
    pf::Value name;
    EXPECT_EQ(code(rain, "Name", Get, {}, &name), report(-5144));
    EXPECT_EQ(description(), "BNode.get_Name: Damaged or deleted BNode passed");
    EXPECT_EQ(text(name), "error");
    EXPECT_EQ(code(rain, "Delete", Method), report(-5144)); // a second Delete fails the same way
    EXPECT_EQ(code(rain, "StateNames", Put, {pf::Value::utf8("a b c")}), report(-5144));
    EXPECT_EQ(code(rain, "level", Put, {pf::Value::int32(0), pf::Value::real8(1)}), report(-5144));
    EXPECT_EQ(code(other, "Name", Get), report(-5144));
    EXPECT_EQ(description(), "BNode.get_Name: Damaged or deleted BNode passed");
}

} // namespace
