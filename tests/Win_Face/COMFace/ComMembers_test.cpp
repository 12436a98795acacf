// The members the bus drives, through the in-process loopback: a net of two nodes built,
// compiled, beliefs read before and after a finding against hand-computed values; the
// checked handles: objects of freed nodes and nets are refused at every checking level; and
// every member's frame names that member, as the type library spells it.
#include "Win_Face/COMFace/ComMembers.h"

#include "Bn/api/NetApi.h"
#include "Bn/api/NodeApi.h"
#include "NetModel/Net.h"
#include "Bn/env/ApiFrame.h"
#include "Win_Face/COMFace/ComCall.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/COMFace/ComObjects.h"
#include "Win_Face/COMFace/TypeLib.h"
#include "Win_Face/FaceState.h"
#include "support/ComMembersFixture.h"

#include <gtest/gtest.h>

#include <cctype>

namespace pf = platform;
using pf::Kind;
using pf::ObjectRef;
using pf::ResultCode;
using pf::Method;
using pf::Get;
using pf::Put;
namespace result = platform::result;

namespace {

class ComMembersTest : public ComMembersFixture {
  protected:
    double belief(const ObjectRef& node, int32_t state) {
        return get(node, "GetBelief", Method, {pf::Value::int32(state)}).real;
    }
};

TEST_F(ComMembersTest, ANetBuiltByItsMembersGivesHandComputedBeliefs) {
    ObjectRef net = made(app, "NewBNet", {pf::Value::utf8("Weather")});
    ObjectRef a = made(net, "NewNode", {pf::Value::utf8("A"), pf::Value::int32(2), pf::Value::int32(0)});
    ObjectRef b = made(net, "NewNode", {pf::Value::utf8("B"), pf::Value::int32(2), pf::Value::int32(5)});
    pf::Value index;
    ASSERT_EQ(call(b, "AddLink", Method, {pf::Value::objectOf(a)}, &index), result::Ok);
    EXPECT_EQ(index.integer, 0);
    ASSERT_EQ(call(a, "CPTable", Put, {ints({}), reals({0.3, 0.7})}), result::Ok);
    ASSERT_EQ(call(b, "CPTable", Put, {ints({0}), reals({0.9, 0.1})}), result::Ok);
    ASSERT_EQ(call(b, "CPTable", Put, {ints({1}), reals({0.2, 0.8})}), result::Ok);
    // The states are unnamed: a name is no state of the parent, and nothing is set.
    EXPECT_TRUE(pf::failed(call(b, "CPTable", Put, {pf::Value::utf8("state1"), reals({0.5, 0.5})})));
    ASSERT_EQ(call(net, "Compile", Method, {}), result::Ok);
    EXPECT_NEAR(belief(b, 0), 0.3 * 0.9 + 0.7 * 0.2, 1e-6);
    ASSERT_EQ(call(b, "EnterFinding", Method, {pf::Value::int32(0)}), result::Ok);
    EXPECT_NEAR(belief(a, 0), 0.27 / 0.41, 1e-6);

    EXPECT_EQ(static_cast<uint32_t>(call(b, "EnterFinding", Method, {pf::Value::utf8("nosuch")})), 0x800414B5u);
    EXPECT_EQ(pf::takeErrorRecord()->description, "BNode.EnterFinding: Node 'B' doesn't have a state named 'nosuch'");
    EXPECT_TRUE(pf::failed(call(a, "GetBelief", Method, {pf::Value::int32(2)}))); // outside the node's states
    EXPECT_TRUE(pf::failed(call(b, "CPTable", Put, {ints({0}), reals({0.5, 0.25, 0.25})}))); // one entry too many

    pf::Value visible, user;
    ASSERT_EQ(call(app, "Visible", Get, {}, &visible), result::Ok);
    ASSERT_EQ(call(app, "UserControl", Get, {}, &user), result::Ok);
    EXPECT_EQ(user.integer, -1); // started by a user
}

TEST_F(ComMembersTest, AFailedNameLeavesTheUntitledNetAndGivesNoObject) {
    pf::Value result;
    EXPECT_TRUE(pf::failed(call(app, "NewBNet", Method, {pf::Value::utf8("not a name")}, &result)));
    EXPECT_FALSE(result.object);
}

TEST_F(ComMembersTest, ObjectsOfFreedRecordsAreRefusedAtEveryLevel) {
    ObjectRef net = made(app, "NewBNet", {pf::Value::utf8("N")});
    ObjectRef a = made(net, "NewNode", {pf::Value::utf8("A"), pf::Value::int32(2), pf::Value::int32(0)});
    ObjectRef b = made(net, "NewNode", {pf::Value::utf8("B"), pf::Value::int32(2), pf::Value::int32(0)});
    DeleteNode_bn(static_cast<BNodeObj_fc*>(a.get())->node.get<bnode>());
    for (int32_t level : {NoCheck, QuickCheck, RegularCheck, CompleteCheck}) {
        SCOPED_TRACE(level);
        ArgumentChecking_pz(level, env);
        EXPECT_EQ(static_cast<uint32_t>(call(a, "GetBelief", Method, {pf::Value::int32(0)})), 0x80041418u); // -5144
        // Such a node passed as an argument is some other object.
        EXPECT_EQ(static_cast<uint32_t>(call(b, "AddLink", Method, {pf::Value::objectOf(a)})),
                  static_cast<uint32_t>(ComResultOfReport_fc(-5304)));
    }
    ArgumentChecking_pz(RegularCheck, env);
    FreeNet_bn(static_cast<BNetObj_fc*>(net.get())->net.get<bnet>());
    for (int32_t level : {NoCheck, CompleteCheck}) {
        ArgumentChecking_pz(level, env);
        EXPECT_EQ(static_cast<uint32_t>(call(net, "NewNode", Method, {pf::Value::utf8("C"), pf::Value::int32(2), pf::Value::int32(0)})),
                  0x80041417u); // -5143
        EXPECT_EQ(static_cast<uint32_t>(call(b, "GetBelief", Method, {pf::Value::int32(0)})), 0x80041418u);
    }
    ArgumentChecking_pz(RegularCheck, env);
}

// The frame's name is what a client reads first in every error and the person in every
// trace line: each member, called on an object of its own, prints one line naming its class
// and itself ("BNet.NewNode", "BNode.get_Name"), names compared without regard to case.
TEST_F(ComMembersTest, EveryMembersFrameNamesThatMember) {
    const pf::TypeLibrary& library = TarvekTypeLibrary_fc();
    const std::string streamerpath = logdir.file("cases.cas");
    int32_t nets = 0;
    auto objectof = [&](const std::string& classname) -> ObjectRef {
        if (classname == "Application") return app;
        if (classname == "Streamer") return made(app, "FileNamed", {pf::Value::utf8(streamerpath)});
        ObjectRef net = newnet(("Frame" + std::to_string(++nets)).c_str());
        if (classname == "BNet") return net;
        ObjectRef node = newnode(net, "A", 2);
        if (classname == "BNode") return node;
        ObjectRef nodes = made(net, "NewNodeList", {pf::Value::objectOf(node)});
        if (classname == "BNodes") return nodes;
        if (classname == "Condition") return made(nodes, "NewCondition", {pf::Value::boolean(false)});
        return made(node, "NewSensitivity", {pf::Value::objectOf(nodes), pf::Value::int32(2)});
    };
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const pf::ClassInfo& c : library.classes) {
        const pf::InterfaceInfo* i = library.interfaceNamed(c.interfaceName);
        ASSERT_NE(i, nullptr) << c.name;
        for (const pf::MemberInfo& f : i->functions) {
            const std::string member = std::string(c.name) + "." + f.name;
            if (member == "Application.UndefDbl" || member == "Application.Infinity") continue; // no frame
            ObjectRef object = objectof(c.name);
            ASSERT_TRUE(object) << member;
            traces();
            call(object, f.name, f.access, std::vector<pf::Value>(f.params.size()));
            const std::string expected =
                std::string(c.name) + "." + (f.access == Get ? "get_" : f.access == Put ? "put_" : "") + f.name;
            std::vector<std::string> printed = traces();
            ASSERT_FALSE(printed.empty()) << member << " printed no trace line: " << description();
            EXPECT_EQ(lower(printed.front()), lower(expected)) << member;
        }
    }
    QuitRequested_fc = false;
}

} // namespace
