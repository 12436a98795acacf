// The argument conversions, one table per routine over the kinds a client can pass: the
// result, the report's number and counts in its text, and what a failure leaves behind.
#include "Win_Face/COMFace/ComArgs.h"

#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Bn/api/NetApi.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/NodeListApi.h"
#include "Bn/api/Setters.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeList.h"
#include "Win_Face/COMFace/ComObjects.h"
#include "support/StartedEnvFixture.h"

#include <gtest/gtest.h>

namespace pf = platform;
using pf::Kind;
using pf::ObjectRef;
using V = pf::Value;

namespace {

// The net used by the tests: Grass with the states low, mid and high, whose parents are Rain (yes,
// no) and Sprinkler (false, true). The expected indexes in the tables rest on this order of states
// and parents.
class ComArgsTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        StartedEnvFixture::SetUp();
        StartRecordHandles_fc();
        net = NewBNet_bn(nullptr, newstr_ut("N"), env);
        yesno = named("Rain", {"yes", "no"});
        falsetrue = named("Sprinkler", {"false", "true"});
        three = named("Grass", {"low", "mid", "high"});
        // The order of the links sets the order of Grass's parents: Rain is 0 and Sprinkler 1.
        AddLink_bn(yesno, three);
        AddLink_bn(falsetrue, three);
        clear();
    }
    void TearDown() override {
        FreeNet_bn(net);
        StartedEnvFixture::TearDown();
    }
    bnode* named(const char* name, std::vector<const char*> states) {
        bnode* node = NewNode_bn(name, static_cast<int32_t>(states.size()), net);
        for (size_t i = 0; i < states.size(); ++i) SetNodeStateName_bn(node, static_cast<int32_t>(i), states[i]);
        return node;
    }
    // The number of the first pending error, 0 for none; the group is emptied.
    int32_t reported(std::string* text = nullptr) {
        // Members below ERROR_SEV are passed over. The text is copied before clear discards the
        // reports, and stays untouched when there is no error.
        int32_t number = 0;
        rept* g = env->curgroup;
        for (int32_t i = 0; g && i < g->nummembers; ++i)
            if (g->members[i]->severity >= ERROR_SEV) {
                number = g->members[i]->number;
                if (text) *text = g->members[i]->text ? g->members[i]->text : "";
                break;
            }
        clear();
        return number;
    }
    void clear() {
        if (env->curgroup) env->curgroup->discard(ERROR_SEV);
    }
    // The object keeps a record handle, not the node pointer, so it can outlive its node; the test
    // with the deleted node relies on that.
    V objectOf(bnode* node) {
        auto* obj = new BNodeObj_fc;
        obj->node = RecordHandle_fc::of(node);
        return V::objectOf(ObjectRef(obj));
    }
    static V ints(Kind kind, std::vector<int32_t> xs) {
        std::vector<V> v;
        for (int32_t x : xs) v.push_back(kind == Kind::Int16 ? V::int16(static_cast<int16_t>(x)) : V::int32(x));
        return V::arrayOf(kind, std::move(v));
    }
    static V reals(Kind kind, std::vector<double> xs) {
        std::vector<V> v;
        for (double x : xs) v.push_back(kind == Kind::Float ? V::real4(static_cast<float>(x)) : V::real8(x));
        return V::arrayOf(kind, std::move(v));
    }
  public:
    // Public because the tables form pointers such as &ComArgsTest::three inside the test classes
    // derived from this one, and C++ forbids that for a protected member named through the base
    // class.
    bnet* net = nullptr;
    bnode *yesno = nullptr, *falsetrue = nullptr, *three = nullptr;
};

TEST_F(ComArgsTest, StateArgByExactKind) {
    struct Case {
        const char* name;
        V arg;
        bnode* ComArgsTest::*node;
        int32_t state;
        int32_t report;
    };
    // An int32 isn't held to the node's range, so 7 passes for a node of three states. A boolean
    // follows what the states are called, not their numbers, so true is state 0 on yes/no but 1 on
    // false/true. A failure gives -6 as well as a report.
    const Case cases[] = {
        {"int16", V::int16(1), &ComArgsTest::three, 1, 0},
        {"int32 passed as it is", V::int32(7), &ComArgsTest::three, 7, 0},
        {"name", V::utf8("high"), &ComArgsTest::three, 2, 0},
        {"unknown name", V::utf8("none"), &ComArgsTest::three, -6, -5301},
        {"null text", V::wide(pf::WideText::null()), &ComArgsTest::three, -6, -5301},
        {"true on yes/no", V::boolean(true), &ComArgsTest::yesno, 0, 0},
        {"false on yes/no", V::boolean(false), &ComArgsTest::yesno, 1, 0},
        {"true on false/true", V::boolean(true), &ComArgsTest::falsetrue, 1, 0},
        {"false on false/true", V::boolean(false), &ComArgsTest::falsetrue, 0, 0},
        {"boolean on three states", V::boolean(true), &ComArgsTest::three, -6, -5300},
        {"double on a discrete node", V::real8(1), &ComArgsTest::three, -6, -5303},
        {"empty", V(), &ComArgsTest::three, -6, -5303},
        {"by reference is not followed", V::reference(V::int32(1)), &ComArgsTest::three, -6, -5303},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StateArg_fc(c.arg, this->*c.node), c.state) << c.name;
        // Read on each row even when 0 is expected, since it also empties the group for the next.
        EXPECT_EQ(reported(), c.report) << c.name;
    }
}

TEST_F(ComArgsTest, NodeArgAndObjectsOfFreedNodes) {
    struct Case {
        const char* name;
        V arg;
        bnode* node;
        int32_t report;
    };
    bnode* gone = named("Gone", {"a", "b"});
    // Made while the node still exists, so the object's handle goes stale with the deletion; the
    // conversion must then give no node and report -5304, not return a dangling pointer.
    V goneobject = objectOf(gone);
    DeleteNode_bn(gone);
    clear();
    // A number is refused, as nodes aren't looked up by position here, and a null object gets the
    // same report as a deleted node.
    const Case cases[] = {
        {"name", V::utf8("Rain"), yesno, 0},
        {"by reference", V::variantReference(V::utf8("Grass")), three, 0},
        {"no such name", V::utf8("Snow"), nullptr, -5305},
        {"object", objectOf(three), three, 0},
        {"deleted node", goneobject, nullptr, -5304},
        {"no object", V::objectOf({}), nullptr, -5304},
        {"number", V::int32(0), nullptr, -5306},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NodeArg_fc(c.arg, net), c.node) << c.name;
        EXPECT_EQ(reported(), c.report) << c.name;
    }
    NodeArg_fc(V::utf8("Snow"), net);
    std::string text;
    reported(&text);
    EXPECT_EQ(text, "BNet 'N' doesn't have a node named 'Snow'");
}

TEST_F(ComArgsTest, NodeListArgMakesTheCallersList) {
    // An empty argument stands for an empty list, not an error: the result is non-null, and the
    // caller has to free it like the other lists returned here.
    bndlist* list = NodeListArg_fc(V(), net);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    FreeNodeList_bn(list);
    list = NodeListArg_fc(objectOf(three), net);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(list->items[0], three);
    FreeNodeList_bn(list);
    // A null element is an empty entry; a name or a number is no BNode, and is refused
    // rather than left as an empty entry that every later call fails on.
    list = NodeListArg_fc(V::arrayOf(Kind::Any, {objectOf(yesno), V::null(), objectOf(three)}), net);
    ASSERT_NE(list, nullptr);
    // The null element keeps its place, so the entries after it aren't shifted.
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->items[1], nullptr);
    EXPECT_EQ(list->items[2], three);
    FreeNodeList_bn(list);
    EXPECT_EQ(reported(), 0);
    for (V element : {V::utf8("Grass"), V::int32(2)}) {
        FreeNodeList_bn(NodeListArg_fc(V::arrayOf(Kind::Any, {objectOf(yesno), element}), net));
        // One bad element is reported as -5342, whereas an argument unusable as a whole gives
        // -5344 and a null list.
        EXPECT_EQ(reported(), -5342);
    }
    EXPECT_EQ(NodeListArg_fc(V::int32(3), net), nullptr);
    EXPECT_EQ(reported(), -5344);
    EXPECT_EQ(NodeListArg_fc(V::reference(V::arrayOf(Kind::Any, {})), net), nullptr); // by reference to variants
    EXPECT_EQ(reported(), -5344);
    list = NodeListArg_fc(ints(Kind::Int32, {1}), net);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(reported(), -5344);
}

TEST_F(ComArgsTest, IndexesOfListsAndParents) {
    bndlist& parents = three->preds;
    struct Case {
        const char* name;
        V arg;
        int32_t list, parent;        // results against the parent list, and as parent of Grass
        int32_t listreport, parentreport;
    };
    // Each argument goes through both routines, which have their own report numbers but agree on
    // the result in the rows after the first. They differ on -1: against the list it means the
    // last of the two parents, index 1, while as a parent index it is returned as it is with no
    // report. A -1 from ParentIndexArg_fc is therefore not by itself a failure.
    const Case cases[] = {
        {"last", V::int32(-1), 1, -1, 0, 0},
        {"integer", V::int16(0), 0, 0, 0, 0},
        {"name", V::utf8("Sprinkler"), 1, 1, 0, 0},
        {"unknown name", V::utf8("Snow"), -1, -1, -5309, -5313},
        {"member", objectOf(yesno), 0, 0, 0, 0},
        {"not a member", objectOf(three), -1, -1, -5308, -5312},
        {"no object", V::objectOf({}), -1, -1, -5307, -5311},
        {"double", V::real8(1), -1, -1, -5310, -5314},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListIndexArg_fc(c.arg, &parents), c.list) << c.name;
        EXPECT_EQ(reported(), c.listreport) << c.name;
        EXPECT_EQ(ParentIndexArg_fc(c.arg, three), c.parent) << c.name;
        EXPECT_EQ(reported(), c.parentreport) << c.name;
    }
}

TEST_F(ComArgsTest, ParentStatesByKind) {
    std::vector<intstate> states;
    ASSERT_NE(ParentStatesArg_fc(ints(Kind::Int16, {1, 0}), &three->preds, three, states), nullptr);
    EXPECT_EQ(states[0], 1);
    // Names are given in parent order, separated by a comma: no is state 1 of Rain and true is
    // state 1 of Sprinkler.
    ASSERT_NE(ParentStatesArg_fc(V::utf8("no, true"), &three->preds, three, states), nullptr);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 1);
    std::string text;
    EXPECT_EQ(ParentStatesArg_fc(ints(Kind::Int32, {1}), &three->preds, three, states), nullptr);
    EXPECT_EQ(reported(&text), -5321);
    EXPECT_EQ(text, "vector of states for each parent should contain 2 entries, but it has 1 entries");
    EXPECT_EQ(ParentStatesArg_fc(V::null(), &three->preds, three, states), nullptr);
    EXPECT_EQ(reported(), -5317);
    EXPECT_EQ(ParentStatesArg_fc(V(), &three->preds, three, states), nullptr);
    EXPECT_EQ(reported(), -5318);
    EXPECT_EQ(ParentStatesArg_fc(objectOf(three), &three->preds, three, states), nullptr);
    EXPECT_EQ(reported(), -5316);
}

TEST_F(ComArgsTest, ReadingVectors) {
    struct Case {
        const char* name;
        V arg;
        // The number the caller asks for, which need not be the size of the array; the count row
        // passes three elements where two are wanted.
        int32_t count;
        int32_t intreport, realreport;
    };
    V twodims = ints(Kind::Int32, {1, 2, 3, 4});
    // Reshapes the four elements to two by two. The count asked for is also 4, so the refusal
    // comes from the number of dimensions and not from the total.
    twodims.items->counts = {2, 2};
    V locked = reals(Kind::Double, {1, 2});
    // An array of doubles is refused for integers. An array of variants is converted element by
    // element, so the text 2 is accepted there, while an array of texts is refused by both
    // routines.
    const Case cases[] = {
        {"int16", ints(Kind::Int16, {1, 2}), 2, 0, 0},
        {"double", reals(Kind::Double, {0.5, 1.5}), 2, -5324, 0},
        {"variants", V::arrayOf(Kind::Any, {V::int32(1), V::utf8("2")}), 2, 0, 0},
        {"texts", V::arrayOf(Kind::Text, {V::utf8("1"), V::utf8("2")}), 2, -5324, -5329},
        {"count", ints(Kind::Int32, {1, 2, 3}), 2, -5321, -5326},
        {"dimensions", twodims, 4, -5320, -5325},
        {"no array", V::int32(1), 1, -5324, -5329},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> is(static_cast<size_t>(c.count));
        std::vector<float> fs(static_cast<size_t>(c.count));
        ArgToIntVector_fc(is.data(), c.arg, c.count, "states passed");
        EXPECT_EQ(reported(), c.intreport) << c.name;
        ArgToRealVector_fc(fs.data(), c.arg, c.count, "probabilities for each state");
        EXPECT_EQ(reported(), c.realreport) << c.name;
        // The plain int32 has no array behind it, hence no lock to look at; for the others the
        // failing calls must unlock too.
        if (c.arg.items) {
            EXPECT_FALSE(c.arg.items->locked()) << c.name; // every lock released
        }
    }
    std::vector<float> fs(2);
    // Null is the sign of success here, the opposite of ParentStatesArg_fc, and the text 2.5 is
    // converted to the number.
    ASSERT_EQ(ArgToRealVector_fc(fs.data(), V::arrayOf(Kind::Any, {V::int32(1), V::utf8("2.5")}), 2, "x"), nullptr);
    EXPECT_EQ(fs[1], 2.5f);
}

TEST_F(ComArgsTest, WritingVectors) {
    // 70000 lies above 32767, the largest short integer, so the Int16 array fails at the second
    // value and the third is never written.
    const int32_t values[] = {1, 70000, 3};
    const float probs[] = {0.25f, 0.75f};
    V shorts = ints(Kind::Int16, {0, 0, 0});
    std::string text;
    EXPECT_NE(IntVectorToArg_fc(shorts, values, 3, "states"), nullptr);
    EXPECT_EQ(reported(&text), -5333);
    EXPECT_EQ(text, "states vector must be able to hold long integer numbers (to hold 70000), but it holds short integers");
    EXPECT_EQ(shorts.items->values[0].integer, 1); // written up to the value that did not fit
    EXPECT_EQ(shorts.items->values[1].integer, 0);

    // An empty target is given a new Float array; a target that already has one is kept to its
    // size and kind, as the refusals below show.
    V fresh;
    ASSERT_EQ(RealVectorToArg_fc(fresh, probs, 2, "probabilities"), nullptr);
    ASSERT_TRUE(fresh.array);
    EXPECT_EQ(fresh.kind, Kind::Float);
    EXPECT_EQ(fresh.items->values[1].real, 0.75f);

    V small = reals(Kind::Double, {0});
    EXPECT_NE(RealVectorToArg_fc(small, probs, 2, "probabilities"), nullptr);
    EXPECT_EQ(reported(), -5336);
    V intarray = ints(Kind::Int32, {0, 0});
    EXPECT_NE(RealVectorToArg_fc(intarray, probs, 2, "probabilities"), nullptr);
    EXPECT_EQ(reported(), -5338);
    V textarray = V::arrayOf(Kind::Text, {V::utf8(""), V::utf8("")});
    EXPECT_NE(IntVectorToArg_fc(textarray, values, 2, "x"), nullptr);
    EXPECT_EQ(reported(), -5334);

    // Variants: a double element and references take the value, others become integers.
    V target = V::real8(0);
    V variants = V::arrayOf(Kind::Any, {V::real8(9), V::reference(V::real4(0)), V::utf8("x")});
    // The double element stays a double and takes 1, the reference passes 70000 through to the
    // float it points to, and the text is replaced by an int32 element, so its old contents play
    // no part.
    ASSERT_EQ(IntVectorToArg_fc(variants, values, 3, "x"), nullptr);
    EXPECT_EQ(variants.items->values[0].real, 1.0);
    EXPECT_EQ(variants.items->values[1].target->real, 70000.0f);
    EXPECT_EQ(variants.items->values[2].kind, Kind::Int32);
}

} // namespace
