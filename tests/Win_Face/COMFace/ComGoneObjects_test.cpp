// Objects that outlive what they wrap: BNode, BNodes (lent by a net or a node, or owned),
// Condition and Sensitivity objects after their net is deleted (by BNet.Delete or by the
// engine), after their node is deleted through another object, or absorbed. Every member
// that needs what is gone gets the report of a deleted record at every checking level,
// never touching freed memory; Delete still frees what the object itself holds.
#include "Bn/api/NetApi.h"
#include "Bn/api/SensitivityApi.h"
#include "NetModel/Net.h"
#include "Bn/env/ApiFrame.h"
#include "support/ComMembersFixture.h"

#include <gtest/gtest.h>


namespace pf = platform;
using pf::Get;
using pf::Method;
using pf::ObjectRef;
using pf::Put;
namespace result = platform::result;

namespace {

constexpr int32_t DELETED_NET = -5143;
constexpr int32_t DELETED_NODE = -5144;
constexpr int32_t NO_LIST = -5110;

class ComGoneObjectsTest : public ComMembersFixture {
  protected:
    // A net Q -> F with tables, compiled, and every kind of object over it.
    void build() {
        net = newnet("Doomed");
        q = newnode(net, "Q", 2);
        f = newnode(net, "F", 2);
        link(q, f);
        ASSERT_EQ(call(q, "CPTable", Put, {ints({}), reals({0.3, 0.7})}), result::Ok);
        ASSERT_EQ(call(f, "CPTable", Put, {ints({0}), reals({0.9, 0.1})}), result::Ok);
        ASSERT_EQ(call(f, "CPTable", Put, {ints({1}), reals({0.2, 0.8})}), result::Ok);
        ASSERT_EQ(call(net, "Compile", Method, {}), result::Ok);
        qagain = get(get(net, "Nodes").object, "Item", Get, {pf::Value::utf8("Q")}).object;
        nodes = get(net, "Nodes").object;
        parents = get(f, "Parents").object;
        children = get(q, "Children").object;
        owned = made(net, "NewNodeList", {pf::Value::objectOf(nodes)});
        condition = made(owned, "NewCondition", {pf::Value::boolean(false)});
        sensitivity = made(f, "NewSensitivity", {pf::Value::objectOf(owned), pf::Value::int32(2)});
        ASSERT_TRUE(condition && sensitivity);
    }
    struct Expect {
        ObjectRef* object;
        const char* member;
        uint8_t kind;
        std::vector<pf::Value> args;
        int32_t number; // 0: succeeds
    };
    void expectAll(const std::vector<Expect>& expects) {
        for (int32_t level : {NoCheck, QuickCheck, RegularCheck, CompleteCheck}) {
            ArgumentChecking_pz(level, env);
            for (const Expect& e : expects) {
                SCOPED_TRACE(std::string(e.member) + " at level " + std::to_string(level));
                EXPECT_EQ(code(*e.object, e.member, e.kind, e.args), e.number ? report(e.number) : 0u) << description();
            }
        }
        ArgumentChecking_pz(RegularCheck, env);
    }
    // Delete frees what the objects hold; the sanitizer reports anything left.
    void deleteHeld() {
        for (ObjectRef* o : {&condition, &sensitivity, &owned})
            EXPECT_EQ(call(*o, "Delete", Method, {}), result::Ok) << description();
    }
    ObjectRef net, q, f, qagain, nodes, parents, children, owned, condition, sensitivity;
};

TEST_F(ComGoneObjectsTest, EveryObjectOfADeletedNetIsRefused) {
    for (bool byengine : {false, true}) {
        SCOPED_TRACE(byengine ? "freed by the engine" : "BNet.Delete");
        build();
        if (byengine) FreeNet_bn(netof(net));
        else ASSERT_EQ(call(net, "Delete", Method, {}), result::Ok);
        expectAll({
            {&q, "Name", Get, {}, DELETED_NODE},
            {&f, "GetBelief", Method, {pf::Value::int32(0)}, DELETED_NODE},
            {&q, "StateNames", Put, {pf::Value::utf8("a b")}, DELETED_NODE},
            {&q, "level", Put, {pf::Value::int32(0), pf::Value::real8(1)}, DELETED_NODE},
            {&nodes, "Count", Get, {}, DELETED_NET},
            {&parents, "Item", Get, {pf::Value::int32(0)}, DELETED_NET},
            {&owned, "Count", Get, {}, DELETED_NET},
            {&owned, "JointProbability", Method, {ints({0, 0})}, DELETED_NET},
            {&condition, "Next", Method, {}, DELETED_NET},
            {&condition, "GetState", Method, {pf::Value::utf8("Q")}, DELETED_NET},
            {&sensitivity, "MutualInfo", Method, {pf::Value::utf8("Q")}, DELETED_NODE},
        });
        // The enumeration of a gone list fails rather than reading it.
        EXPECT_EQ(code(nodes, "_NewEnum", Get), report(DELETED_NET));
        deleteHeld();
    }
}

TEST_F(ComGoneObjectsTest, ObjectsOfANodeDeletedThroughAnotherObjectAreRefused) {
    build();
    ASSERT_EQ(call(qagain, "Delete", Method, {}), result::Ok);
    expectAll({
        {&q, "Name", Get, {}, DELETED_NODE},
        {&q, "EnterFinding", Method, {pf::Value::int32(0)}, DELETED_NODE},
        {&children, "Count", Get, {}, NO_LIST},
        {&parents, "Count", Get, {}, 0}, // F lives on
        {&condition, "Zero", Method, {}, DELETED_NODE},
        {&owned, "Item", Get, {pf::Value::int32(1)}, DELETED_NODE}, // an owned list that holds Q
        {&owned, "Add", Method, {pf::Value::objectOf(f)}, DELETED_NODE},
        {&owned, "Count", Get, {}, DELETED_NODE},
        {&f, "Name", Get, {}, 0},
    });
    // Enumerating the owned list fails as its other members do, rather than reading Q.
    EXPECT_EQ(code(owned, "_NewEnum", Get), report(DELETED_NODE));
    // The link is left disconnected: a placeholder stands for the parent.
    EXPECT_EQ(get(parents, "Count").integer, 1);
    ObjectRef placeholder = get(parents, "Item", Get, {pf::Value::int32(0)}).object;
    EXPECT_EQ(get(placeholder, "Kind").integer, 4);
    // The measurer of F over the nodes of the net, Q among them, was detached by the engine.
    EXPECT_TRUE(pf::failed(call(sensitivity, "MutualInfo", Method, {pf::Value::utf8("F")})));
    deleteHeld();
}

TEST_F(ComGoneObjectsTest, AbsorbedNodesAreGoneForTheirObjects) {
    build();
    ObjectRef onlyq = made(net, "NewNodeList", {pf::Value::objectOf(q)});
    ASSERT_EQ(call(onlyq, "Absorb", Method, {}), result::Ok) << description();
    expectAll({
        {&q, "Name", Get, {}, DELETED_NODE},
        {&children, "Count", Get, {}, NO_LIST},
        {&condition, "Next", Method, {}, DELETED_NODE},
        {&f, "NumberStates", Get, {}, 0},
    });
    deleteHeld();
}

// A measurer the engine freed behind its object is refused in the words of the programming
// interface's check of a measurer.
TEST_F(ComGoneObjectsTest, AMeasurerFreedByTheEngineIsRefusedAsTheCheckSaysIt) {
    build();
    const RecordHandle_fc measurer = static_cast<SensitivityObj_fc*>(sensitivity.get())->measurer;
    DeleteSensToFinding_bn(measurer.get<sensv>());
    ASSERT_TRUE(measurer.gone());
    EXPECT_EQ(code(sensitivity, "MutualInfo", Method, {pf::Value::utf8("Q")}), report(-5156));
    EXPECT_EQ(description(), "Sensitivity.MutualInfo: Damaged or deleted sensv_bn passed");
    sensitivity.reset(); // its Delete is refused too: nothing is left for it to free
    for (ObjectRef* o : {&condition, &owned}) EXPECT_EQ(call(*o, "Delete", Method, {}), result::Ok);
}

// A condition or a measurer whose object goes without Delete goes with it, also after its
// net was deleted: nothing is left that no client can reach.
TEST_F(ComGoneObjectsTest, ConditionsAndMeasurersGoWithTheirObjects) {
    for (bool netdeleted : {false, true}) {
        SCOPED_TRACE(netdeleted ? "net deleted first" : "net alive");
        build();
        const RecordHandle_fc setting = static_cast<ConditionObj_fc*>(condition.get())->setting;
        const RecordHandle_fc measurer = static_cast<SensitivityObj_fc*>(sensitivity.get())->measurer;
        ASSERT_TRUE(setting.held() && measurer.held());
        if (netdeleted) {
            ASSERT_EQ(call(net, "Delete", Method, {}), result::Ok);
        }
        condition.reset();
        sensitivity.reset();
        EXPECT_TRUE(setting.gone());
        EXPECT_TRUE(measurer.gone());
        EXPECT_EQ(call(owned, "Delete", Method, {}), result::Ok) << description();
        if (!netdeleted) {
            EXPECT_EQ(call(net, "Delete", Method, {}), result::Ok) << description();
        }
    }
}

} // namespace

// The program frees the nets made through automation when it ends, at whatever checking
// level a client left behind: a net the complete check finds fault with is freed too.
TEST_F(ComGoneObjectsTest, TheProgramFreesItsNetsAtAnyCheckingLevel) {
    net = newnet("Faulty");
    bnet* record = netof(net);
    const RecordHandle_fc handle = RecordHandle_fc::of(record);
    record->locked = 7;  // reported by the complete check
    ArgumentChecking_pz(CompleteCheck, env);
    FreeAutomationNets_fc();
    ArgumentChecking_pz(RegularCheck, env);
    EXPECT_TRUE(handle.gone());
}
