// BNode's members on links, equations and tables: the lent parent list following later
// links, parent arguments by index, name and object (an integer passed back unchanged, -1
// a silent no-op, an index outside the parents refused before the list is read), the four
// tables row by row with the shared trace names of the function tables, a node of 11
// parents like one of 10, and a wrong-sized vector that changes nothing.
#include "Bn/api/Getters.h"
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

class ComBNodeLinksTest : public ComMembersFixture {
  protected:
    void SetUp() override {
        ComMembersFixture::SetUp();
        net = newnet("Garden");
        a = newnode(net, "A", 2);
        b = newnode(net, "B", 2);
        c = newnode(net, "C", 4);
        traces();
    }
    std::vector<float> cpt(const ObjectRef& n, pf::Value parents) {
        pf::Value v = get(n, "CPTable", Get, {std::move(parents)});
        std::vector<float> out;
        if (v.array)
            for (const pf::Value& e : v.items->values) out.push_back(static_cast<float>(e.real));
        return out;
    }
    ObjectRef net, a, b, c;
};

TEST_F(ComBNodeLinksTest, ParentArgumentsAndTheLentListsFollowTheLinks) {
    ObjectRef parents = get(c, "Parents").object;
    ObjectRef children = get(a, "Children").object;
    EXPECT_EQ(get(parents, "Count").integer, 0);
    link(a, c);
    link(b, c);
    EXPECT_EQ(get(parents, "Count").integer, 2); // the same object shows the later links
    EXPECT_EQ(get(children, "Count").integer, 1);
    traces();

    struct Case {
        pf::Value parent;
        int32_t index;
        int32_t number; // 0: no report
    };
    const Case cases[] = {
        {pf::Value::int32(7), 7, 0}, // an integer comes back as it was passed
        {pf::Value::utf8("B"), 1, 0},
        {pf::Value::objectOf(b), 1, 0},
        {pf::Value::utf8("Z"), -1, -5313},
        {pf::Value::objectOf(c), -1, -5312}, // a node that is no parent
    };
    for (const Case& k : cases) {
        pf::Value got;
        EXPECT_EQ(code(c, "GetInputIndex", Method, {k.parent}, &got), k.number ? report(k.number) : 0u);
        EXPECT_EQ(got.integer, k.index);
    }
    EXPECT_EQ(traces().size(), 5u);

    // A new parent by a name the net lacks: -1 and no link.
    pf::Value index;
    EXPECT_EQ(code(a, "AddLink", Method, {pf::Value::utf8("Nowhere")}, &index), report(-5305));
    EXPECT_EQ(index.integer, -1);
    // An index outside the parents is refused, -1 as any other: it is no parent either.
    for (const char* member : {"DeleteLink", "ReverseLink", "SwitchParent"})
        for (int32_t index : {-1, 5}) {
            std::vector<pf::Value> args{pf::Value::int32(index)};
            if (std::string(member) == "SwitchParent") args.push_back(pf::Value::objectOf(a));
            EXPECT_EQ(code(c, member, Method, args), report(-5109)) << member << " " << index << " " << description();
        }
    EXPECT_EQ(code(c, "ReverseLink", Method, {pf::Value::int32(5)}), report(-5109));
    EXPECT_EQ(description(), "BNode.ReverseLink: Passed parent_index (=5) for node 'C' is out of bounds (node has 2 "
                             "parents, so it must be between 0 and 1 inclusive)");
    EXPECT_EQ(get(parents, "Count").integer, 2);

    // Switching and deleting by name; the input names travel by index.
    ObjectRef d = newnode(net, "D", 2);
    ASSERT_EQ(call(c, "SwitchParent", Method, {pf::Value::utf8("A"), pf::Value::objectOf(d)}), result::Ok) << description();
    ASSERT_EQ(call(c, "InputName", Put, {pf::Value::int32(0), pf::Value::utf8("moisture")}), result::Ok) << description();
    EXPECT_EQ(text(get(c, "InputName", Get, {pf::Value::int32(0)})), "moisture");
    EXPECT_EQ(get(c, "GetInputIndex", Method, {pf::Value::utf8("moisture")}).integer, 0);
    ASSERT_EQ(call(c, "DeleteLink", Method, {pf::Value::utf8("B")}), result::Ok) << description();
    EXPECT_EQ(NthNode_bn(GetNodeParents_bn(nodeof(c)), 0), nodeof(d));
    EXPECT_EQ(get(parents, "Count").integer, 1);
}

TEST_F(ComBNodeLinksTest, TablesAreReadAndWrittenRowByRow) {
    link(a, c);
    ASSERT_EQ(call(c, "CPTable", Put, {ints({1}), reals({0.1, 0.2, 0.3, 0.4})}), result::Ok) << description();
    EXPECT_EQ(cpt(c, ints({1})), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(get(c, "HasTable", Method).integer, -1);
    // Three entries on four states fail in the conversion and change nothing.
    EXPECT_EQ(code(c, "CPTable", Put, {ints({1}), reals({0.5, 0.25, 0.25})}), report(-5326));
    EXPECT_EQ(description().rfind("BNode.put_CPTable: Vector of probabilities for each state should contain 4", 0), 0u);
    EXPECT_EQ(cpt(c, ints({1})), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    // Parent states by name need named states; a wrong count of states is refused.
    EXPECT_EQ(code(c, "CPTable", Get, {ints({0, 1})}), report(-5321));
    EXPECT_EQ(description(), "BNode.get_CPTable: Vector of states for each parent should contain 1 entries, but it "
                             "has 2 entries");
    ASSERT_EQ(call(c, "ExperTable", Put, {ints({1}), pf::Value::real8(7)}), result::Ok) << description();
    EXPECT_DOUBLE_EQ(get(c, "ExperTable", Get, {ints({1})}).real, 7);
    ASSERT_EQ(call(c, "DeleteTable", Method, {}), result::Ok);
    EXPECT_EQ(get(c, "HasTable", Method).integer, 0);
    traces();

    // Each function table prints and reports its own member's name.
    ASSERT_EQ(call(c, "StateFuncTable", Put, {ints({0}), pf::Value::int32(3)}), result::Ok) << description();
    EXPECT_EQ(get(c, "StateFuncTable", Get, {ints({0})}).integer, 3);
    EXPECT_EQ(get(c, "IsDeterministic", Method).integer, -1);
    EXPECT_EQ(traces(), (std::vector<std::string>{"BNode.put_StateFuncTable", "BNode.get_StateFuncTable", "BNode.IsDeterministic"}));
    EXPECT_TRUE(pf::failed(call(c, "RealFuncTable", Put, {ints({0}), pf::Value::real8(2.5)})));
    EXPECT_EQ(description().rfind("BNode.put_RealFuncTable: ", 0), 0u);
    EXPECT_EQ(traces(), std::vector<std::string>{"BNode.put_RealFuncTable"});
}

TEST_F(ComBNodeLinksTest, ANodeOfElevenParentsWorksAsOneOfTen) {
    std::vector<ObjectRef> parents;
    for (int32_t i = 0; i < 11; ++i) {
        std::string name = "P" + std::to_string(i);
        parents.push_back(newnode(net, name.c_str(), 2));
        link(parents.back(), c);
    }
    std::vector<int32_t> row(11, 1);
    row[3] = 0;
    ASSERT_EQ(call(c, "CPTable", Put, {ints(row), reals({0.4, 0.3, 0.2, 0.1})}), result::Ok) << description();
    EXPECT_EQ(cpt(c, ints(row)), (std::vector<float>{0.4f, 0.3f, 0.2f, 0.1f}));
    EXPECT_EQ(cpt(c, ints(std::vector<int32_t>(11, 0))).size(), 4u);
}

TEST_F(ComBNodeLinksTest, EquationsTurnIntoTables) {
    link(a, b);
    ASSERT_EQ(call(b, "Equation", Put, {pf::Value::utf8("P (B | A) = A == 1 ? 0.5 : (B == 0 ? 0.25 : 0.75)")}), result::Ok)
        << description();
    EXPECT_EQ(text(get(b, "Equation")), "P (B | A) = A == 1 ? 0.5 : (B == 0 ? 0.25 : 0.75)");
    ASSERT_EQ(call(b, "EquationToTable", Method, {pf::Value::int32(1), pf::Value::boolean(false), pf::Value::boolean(false)}),
              result::Ok)
        << description();
    EXPECT_EQ(cpt(b, ints({0})), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(cpt(b, ints({1})), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(traces().back(), "BNode.get_CPTable");
}

} // namespace
