// The rule for other hands, member by member: every member the declarations do not say leaves
// the nets as they are, called on a net that a person's command holds, is refused with the
// busy report before anything changes, and the net saves to the same bytes; the members that
// leave it are answered. The members are the type library's, so a new one is called here by
// default until it is declared.
#include "Win_Face/COMFace/MemberUses.h"

#include "NetModel/Holds.h"
#include "Win_Face/COMFace/TypeLib.h"
#include "support/ComMembersFixture.h"
#include "support/NetText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pf = platform;
using pf::Get;
using pf::Kind;
using pf::Method;
using pf::ObjectRef;
using pf::Put;

namespace {

class MemberUsesTest : public ComMembersFixture {
  protected:
    void SetUp() override {
        ComMembersFixture::SetUp();
        net = newnet("Held");
        a = newnode(net, "A", 2);
        b = newnode(net, "B", 2);
        link(a, b);
        list = made(net, "NewNodeList", {pf::Value::arrayOf(Kind::Any, {pf::Value::objectOf(a), pf::Value::objectOf(b)})});
        condition = made(list, "NewCondition", {pf::Value::boolean(false)});
        sensitivity = made(b, "NewSensitivity", {pf::Value::objectOf(list), pf::Value::int32(2)}); // entropy
        streamer = made(app, "FileNamed", {pf::Value::utf8(logdir.file("cases.cas"))});
    }

    // The objects go while the environment lives, which frees what they own.
    void TearDown() override {
        for (ObjectRef* o : {&sensitivity, &condition, &list, &streamer, &a, &b, &net}) o->reset();
        ComMembersFixture::TearDown();
    }

    // The net as a save writes it, through a member that only reads.
    std::string saved(const char* name) {
        const std::string path = logdir.file(name);
        EXPECT_EQ(call(net, "SaveAs", Method, {pf::Value::utf8(path)}), pf::result::Ok) << description();
        return WithoutCreationLine(ReadWholeFile(path));
    }

    // An argument of the declared type, made of the held net's objects where it is one.
    pf::Value argumentOf(const pf::TypeRef& type) {
        const std::string name = type.name ? type.name : "";
        switch (type.kind) {
        case Kind::Text: return pf::Value::utf8("x");
        case Kind::Int16: return pf::Value::int16(1);
        case Kind::Int32: return pf::Value::int32(name.empty() ? 1 : 0);
        case Kind::Byte: return pf::Value::byte('?');
        case Kind::Bool: return pf::Value::boolean(true);
        case Kind::Float:
        case Kind::Double: return pf::Value::real8(0.5);
        case Kind::Object:
            if (name == "IBNet") return pf::Value::objectOf(net);
            if (name == "IBNodes") return pf::Value::objectOf(list);
            if (name == "IStreamer") return pf::Value::objectOf(streamer);
            return pf::Value::objectOf(a);
        default: return pf::Value::objectOf(a); // Any: a node, which most such arguments take
        }
    }

    ObjectRef net, a, b, list, condition, sensitivity, streamer;
};

TEST_F(MemberUsesTest, EveryMemberThatChangesAHeldNetIsRefusedAndTheNetSavesTheSame) {
    // The objects that reach the held net, one of each class.
    const std::map<std::string, ObjectRef> objects{
        {"BNet", net}, {"BNode", b}, {"BNodes", list}, {"Condition", condition}, {"Sensitivity", sensitivity}};
    const std::string before = saved("before.dne");
    int refused = 0;
    {
        Hold_bn waiting(netof(net), Holder_bn::Command);
        const pf::TypeLibrary& library = TarvekTypeLibrary_fc();
        for (const pf::ClassInfo& c : library.classes) {
            const auto object = objects.find(c.name);
            if (object == objects.end()) {
                // Only the classes whose objects reach no net may be left out.
                EXPECT_TRUE(std::string(c.name) == "Application" || std::string(c.name) == "Streamer") << c.name;
                continue;
            }
            for (const pf::MemberInfo& f : library.interfaceNamed(c.interfaceName)->functions) {
                if (MemberLeavesNets_fc(c.name, f.name, f.access)) continue;
                std::vector<pf::Value> args;
                for (const pf::ParamInfo& p : f.params) args.push_back(argumentOf(p.type));
                const std::string what = std::string(c.name) + "." + f.name + " (" + std::to_string(f.access) + ")";
                EXPECT_EQ(code(object->second, f.name, f.access, args), report(-5174)) << what;
                EXPECT_NE(description().find("Net 'Held' is in use by a command Tarvek is running; try again once it is finished"),
                          std::string::npos)
                    << what;
                ++refused;
            }
        }
        EXPECT_EQ(saved("held.dne"), before);
        // What only reads is answered meanwhile.
        EXPECT_EQ(text(get(b, "Name")), "B");
        EXPECT_EQ(get(list, "Count").integer, 2);
    }
    EXPECT_GT(refused, 40);
    EXPECT_EQ(saved("after.dne"), before);
    // Once the command has returned, the same calls run.
    EXPECT_EQ(code(b, "DeleteLink", Method, {pf::Value::int32(0)}), pf::result::Ok) << description();
}

// A net reached only through an argument is held too: nodes of a held net are not copied
// into it, and a list of the held net's nodes is not absorbed from another object's call.
TEST_F(MemberUsesTest, AHeldNetReachedThroughAnArgumentRefusesTheCall) {
    ObjectRef other = newnet("Other");
    ObjectRef c = newnode(other, "C", 2);
    ObjectRef others = made(other, "NewNodeList", {pf::Value::arrayOf(Kind::Any, {pf::Value::objectOf(c)})});
    Hold_bn waiting(netof(net), Holder_bn::Question);
    EXPECT_EQ(code(others, "DuplicateNodes", Method, {pf::Value::objectOf(net)}), report(-5174));
    EXPECT_NE(description().find("in use by a question Tarvek is asking"), std::string::npos);
    EXPECT_EQ(get(net, "Nodes").object->table().info().name, std::string("IBNodes"));
    // The other net itself is not held.
    EXPECT_EQ(code(c, "title", Put, {pf::Value::utf8("free")}), pf::result::Ok) << description();
}

// Each declaration names a member of the library, once.
TEST_F(MemberUsesTest, EveryDeclarationNamesOneMemberOfTheLibrary) {
    const pf::TypeLibrary& library = TarvekTypeLibrary_fc();
    std::map<std::string, int> seen;
    for (const MemberUse_fc& m : MembersLeavingNets_fc()) {
        const pf::ClassInfo* c = library.classNamed(m.className);
        ASSERT_NE(c, nullptr) << m.className;
        bool found = false;
        for (const pf::MemberInfo& f : library.interfaceNamed(c->interfaceName)->functions)
            found = found || (std::string(f.name) == m.member && f.access == m.access);
        EXPECT_TRUE(found) << m.className << "." << m.member;
        EXPECT_EQ(++seen[std::string(m.className) + "." + m.member + std::to_string(m.access)], 1)
            << m.className << "." << m.member;
    }
}

} // namespace
