// BNet's members through the dispatch: the texts and settings read back as set with one
// trace line each, the user field stored with its NUL, the node lists lent or copied, the
// elimination order set, removed and refused, the probability of the findings against a
// hand-computed value, and the object after Delete.
#include "Bn/api/Getters.h"
#include "Bn/api/NodeListApi.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Win_Face/COMFace/ComCall.h"
#include "support/ComMembersFixture.h"
#include "support/NetText.h"

#include <gtest/gtest.h>

namespace pf = platform;
using pf::Get;
using pf::Kind;
using pf::Method;
using pf::ObjectRef;
using pf::Put;
namespace result = platform::result;

namespace {

// Every test starts with a net of two linked-to-nothing nodes, A and B, of two states each, all
// made through the dispatch as a client would make them. The tests then call members by name, and
// compare what comes back with the bnet and bnode records behind the objects. Reading traces()
// also empties it, so SetUp ends with a call that drops its own lines and each test sees just the
// trace of its own calls.
class ComBNetTest : public ComMembersFixture {
  protected:
    void SetUp() override {
        ComMembersFixture::SetUp();
        net = made(app, "NewBNet", {pf::Value::utf8("Weather")});
        a = node("A");
        b = node("B");
        traces();
    }
    ObjectRef node(const char* name) {
        return made(net, "NewNode", {pf::Value::utf8(name), pf::Value::int32(2), pf::Value::int32(0)});
    }
    // The pointer is fetched from the object at each call and not kept, so a check after a change
    // sees the present record. The cast is unchecked: net must hold a BNetObj_fc.
    bnet* record() const { return static_cast<BNetObj_fc*>(net.get())->net.get<bnet>(); }
    static bnode* record(const ObjectRef& n) { return static_cast<BNodeObj_fc*>(n.get())->node.get<bnode>(); }
    // The names of the nodes of a BNodes object's list, "-" for no list.
    static std::string names(const ObjectRef& list) {
        // The list is asked for again at each call, so the same lent object can give "AB" at first
        // and "ABC" once a node is added. No list gives "-" and an empty list gives "", which
        // keeps the two cases apart.
        const bndlist* l = static_cast<BNodesObj_fc*>(list.get())->list();
        if (!l) return "-";
        std::string s;
        // Node names here are single letters, so the joined string checks membership and order at
        // once: "BA" is not "AB".
        for (int32_t i = 0; i < LengthNodeList_bn(l); ++i) s += NthNode_bn(l, i)->var.name;
        return s;
    }
    ObjectRef net, a, b;
};

TEST_F(ComBNetTest, TextsAndSettingsReadBackAsSetWithOneTraceLineEach) {
    struct Case {
        const char* member;
        pf::Value value;
        // Kept apart from value because the two can differ: a null wide text put into Comment
        // reads back as an empty text.
        pf::Value readback;
        const char* getter;
        const char* setter;
    };
    // The rows run in order on one net. The null Comment therefore has a text to clear, and
    // AutoUpdate is switched off before it is switched on. The lower-case "title" reaches the
    // member that traces itself as Title.
    const Case cases[] = {
        {"Name", pf::Value::utf8("Rain"), pf::Value::utf8("Rain"), "BNet.get_Name", "BNet.put_Name"},
        {"title", pf::Value::utf8("Will it rain?"), pf::Value::utf8("Will it rain?"), "BNet.get_Title", "BNet.put_Title"},
        {"Comment", pf::Value::utf8("Line 1\nLine 2"), pf::Value::utf8("Line 1\nLine 2"), "BNet.get_Comment",
         "BNet.put_Comment"},
        {"Comment", pf::Value::wide(pf::WideText::null()), pf::Value::utf8(""), "BNet.get_Comment", "BNet.put_Comment"},
        {"AutoUpdate", pf::Value::int16(0), pf::Value::int16(0), "BNet.get_AutoUpdate", "BNet.put_AutoUpdate"},
        {"AutoUpdate", pf::Value::int16(1), pf::Value::int16(1), "BNet.get_AutoUpdate", "BNet.put_AutoUpdate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        EXPECT_EQ(call(net, c.member, Put, {c.value}), result::Ok) << description();
        pf::Value v = get(net, c.member);
        // Kind, integer and text are compared for every row, so the fields that a kind does not
        // use must also match those of the expected value.
        EXPECT_EQ(v.kind, c.readback.kind);
        EXPECT_EQ(v.integer, c.readback.integer);
        EXPECT_EQ(pf::toUtf8(v.text), pf::toUtf8(c.readback.text));
        // One put and one get must leave exactly these two lines, in this order. Reading them also
        // clears the trace for the next row.
        EXPECT_EQ(traces(), (std::vector<std::string>{c.setter, c.getter}));
    }
    // A name the programming interface refuses keeps the old one.
    EXPECT_TRUE(pf::failed(call(net, "Name", Put, {pf::Value::utf8("no name")})));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the description begins with this prefix.
    EXPECT_EQ(description().rfind("BNet.put_Name: ", 0), 0u);
    EXPECT_EQ(pf::toUtf8(get(net, "Name").text), "Rain");
}

TEST_F(ComBNetTest, AUserFieldIsStoredWithItsNulAndReadBackWithout) {
    // The field's name comes first and the new value last, as for every property put that takes an
    // index.
    ASSERT_EQ(call(net, "UserField", Put, {pf::Value::utf8("source"), pf::Value::utf8("abc")}), result::Ok);
    int32_t length = 0;
    const char* data = GetNetUserField_bn(record(), "source", &length, 0);
    // Three letters and the closing NUL make 4.
    EXPECT_EQ(length, 4);
    // Both strings are built with an explicit length. Built from the pointer alone they would stop
    // at the NUL, and the check would no longer cover it.
    EXPECT_EQ(std::string(data, 4), std::string("abc\0", 4));
    EXPECT_EQ(pf::toUtf8(get(net, "UserField", Get, {pf::Value::utf8("source")}).text), "abc");
    EXPECT_EQ(pf::toUtf8(get(net, "UserField", Get, {pf::Value::utf8("other")}).text), ""); // as the interface gives none
}

TEST_F(ComBNetTest, NodesAreLentAndNewNodeListCopies) {
    ObjectRef lent = get(net, "Nodes").object;
    ObjectRef empty = made(net, "NewNodeList", {pf::Value::empty()});
    ObjectRef copy = made(net, "NewNodeList", {pf::Value::objectOf(lent)});
    ObjectRef one = made(net, "NewNodeList", {pf::Value::objectOf(b)});
    // C is added after all the lists were taken; only this later change can tell a lent list from
    // a copied one, since both read "AB" before it.
    node("C");
    EXPECT_EQ(names(lent), "ABC"); // follows the net
    EXPECT_EQ(names(copy), "AB");  // does not follow its source
    EXPECT_EQ(names(empty), "");
    EXPECT_EQ(names(one), "B");
    // The flag agrees with the behaviour above: the copy has a list of its own, while the lent
    // object refers to the net's.
    EXPECT_TRUE(static_cast<BNodesObj_fc*>(copy.get())->owned);
    EXPECT_FALSE(static_cast<BNodesObj_fc*>(lent.get())->owned);

    pf::Value none;
    // The application is an object, but neither a node nor a node list, so the argument is refused
    // and no object comes back.
    EXPECT_EQ(static_cast<uint32_t>(call(net, "NewNodeList", Method, {pf::Value::objectOf(app)}, &none)),
              static_cast<uint32_t>(ComResultOfReport_fc(-5343)));
    EXPECT_FALSE(none.object);
}

TEST_F(ComBNetTest, TheEliminationOrderIsSetRemovedAndRefusedFromOtherObjects) {
    EXPECT_EQ(names(get(net, "ElimOrder").object), "-"); // none yet: the object holds no list
    ObjectRef order = made(net, "NewNodeList", {pf::Value::objectOf(b)});
    ASSERT_EQ(call(b, "AddLink", Method, {pf::Value::objectOf(a)}), result::Ok);
    // B comes before A, the reverse of the order in which the nodes were made. Reading back "BA"
    // thus shows that the given order was kept and not replaced by the net's own.
    pf::Value list = pf::Value::arrayOf(Kind::Object, {pf::Value::objectOf(b), pf::Value::objectOf(a)});
    order = made(net, "NewNodeList", {list});
    // Drops the lines of the list making and the link, so that the comparison below holds just the
    // put and the get.
    traces();
    ASSERT_EQ(call(net, "ElimOrder", Put, {pf::Value::objectOf(order)}), result::Ok) << description();
    ObjectRef got = get(net, "ElimOrder").object;
    EXPECT_EQ(names(got), "BA");
    EXPECT_EQ(traces(), (std::vector<std::string>{"BNet.put_ElimOrder", "BNet.get_ElimOrder"}));

    // Another object is refused and changes nothing; no object removes the order.
    EXPECT_EQ(static_cast<uint32_t>(call(net, "ElimOrder", Put, {pf::Value::objectOf(app)})),
              static_cast<uint32_t>(ComResultOfReport_fc(-5351)));
    EXPECT_EQ(description().rfind("BNet.put_ElimOrder: ", 0), 0u);
    EXPECT_EQ(names(got), "BA");
    ASSERT_EQ(call(net, "ElimOrder", Put, {pf::Value::objectOf(ObjectRef())}), result::Ok) << description();
    // Asks the net itself, so the removal is checked without relying on get_ElimOrder.
    EXPECT_EQ(GetNetElimOrder_bn(record()), nullptr);
    EXPECT_EQ(names(got), "-"); // the lent list is asked of the net
}

TEST_F(ComBNetTest, TheProbabilityOfTheFindingsIsTheHandComputedOne) {
    ASSERT_EQ(call(b, "AddLink", Method, {pf::Value::objectOf(a)}), result::Ok);
    // A has no parents, so its single row is chosen by an empty list of parent states. B needs one
    // row for each state of A.
    ASSERT_EQ(call(a, "CPTable", Put, {ints({}), reals({0.3, 0.7})}), result::Ok);
    ASSERT_EQ(call(b, "CPTable", Put, {ints({0}), reals({0.9, 0.1})}), result::Ok);
    ASSERT_EQ(call(b, "CPTable", Put, {ints({1}), reals({0.2, 0.8})}), result::Ok);
    ASSERT_EQ(call(net, "Compile", Method, {}), result::Ok);
    ASSERT_EQ(call(b, "EnterFinding", Method, {pf::Value::int32(0)}), result::Ok);
    // B = 0 arises with A = 0, 0.3 * 0.9 = 0.27, or with A = 1, 0.7 * 0.2 = 0.14, together 0.41.
    EXPECT_NEAR(get(net, "GetCaseProbability", Method).real, 0.3 * 0.9 + 0.7 * 0.2, 1e-6);
    get(net, "RetractFindings", Method);
    // With no findings left nothing is conditioned on, and the probability is 1.
    EXPECT_NEAR(get(net, "GetCaseProbability", Method).real, 1.0, 1e-6);
}

TEST_F(ComBNetTest, AfterDeleteEveryMemberIsRefusedAsItsNetGone) {
    // The list and the second net are taken before Delete: the first shows what becomes of an
    // object that outlives its net, the second that Delete touches one net only.
    ObjectRef lent = get(net, "Nodes").object;
    ObjectRef other = made(app, "NewBNet", {pf::Value::utf8("Other")});
    bnet* second = static_cast<BNetObj_fc*>(other.get())->net.get<bnet>();
    ASSERT_EQ(call(net, "Delete", Method, {}), result::Ok);
    pf::Value name;
    EXPECT_EQ(static_cast<uint32_t>(call(net, "Name", Get, {}, &name)), static_cast<uint32_t>(ComResultOfReport_fc(-5143)));
    EXPECT_EQ(description(), "BNet.get_Name: Damaged or deleted BNet passed");
    // The refused get still fills its result, with the text "error", so a caller must go by the
    // result code and not by the text.
    EXPECT_EQ(pf::toUtf8(name.text), "error");
    for (const char* member : {"Nodes", "AutoUpdate", "ElimOrder", "GetCaseProbability"}) {
        SCOPED_TRACE(member);
        // GetCaseProbability is called as a method, while the other three are property reads.
        uint8_t kind = std::string(member) == "GetCaseProbability" ? Method : Get;
        EXPECT_EQ(static_cast<uint32_t>(call(net, member, kind, {})), static_cast<uint32_t>(ComResultOfReport_fc(-5143)));
    }
    EXPECT_EQ(static_cast<BNodesObj_fc*>(lent.get())->list(), nullptr); // the lent list went with its net
    EXPECT_FALSE(record(a));
    EXPECT_EQ(static_cast<BNetObj_fc*>(other.get())->net.get<bnet>(), second); // other nets stay
    EXPECT_EQ(pf::toUtf8(get(other, "Name").text), "Other");
}

} // namespace

namespace {

TEST_F(ComBNetTest, SaveAsAndWriteGiveTheSameFileWhichReadsBackWithItsView) {
    const std::string saved = logdir.file("saved.dne");
    ASSERT_EQ(call(net, "SaveAs", Method, {pf::Value::utf8(saved)}), result::Ok) << description();
    // SaveAs also records the path in the net as its file name.
    EXPECT_EQ(std::string(record()->filename), saved);
    const std::string text = ReadWholeFile(saved);
    EXPECT_NE(text.find("\tvisual V"), std::string::npos) << text; // NewBNet's net has a view

    const std::string written = logdir.file("written.dne");
    ObjectRef stream = made(app, "FileNamed", {pf::Value::utf8(written)});
    traces();
    ASSERT_EQ(call(net, "Write", Method, {pf::Value::objectOf(stream)}), result::Ok) << description();
    EXPECT_EQ(traces(), std::vector<std::string>{"BNet.Write"});
    // The files' opening comments give their save times, which may fall in different seconds.
    EXPECT_EQ(WithoutCreationLine(ReadWholeFile(written)), WithoutCreationLine(text));

    // The stream comes from the application and ReadBNet is called on the stream, giving a new net
    // object beside the first. Its two nodes are A and B.
    ObjectRef back = made(made(app, "FileNamed", {pf::Value::utf8(saved)}), "ReadBNet", {pf::Value::int16(0)});
    ASSERT_TRUE(back) << description();
    EXPECT_EQ(get(get(back, "Nodes").object, "Count").integer, 2);
}

TEST_F(ComBNetTest, WriteWithoutAStreamerIsRefusedAndWritesNothing) {
    // An empty object reference and an object of the wrong class are both refused.
    EXPECT_TRUE(pf::failed(call(net, "Write", Method, {pf::Value::objectOf(ObjectRef())})));
    EXPECT_TRUE(pf::failed(call(net, "Write", Method, {pf::Value::objectOf(a)}))); // a BNode, no Streamer
}

} // namespace
