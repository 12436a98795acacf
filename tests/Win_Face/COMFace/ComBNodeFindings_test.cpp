// BNode's members on findings, beliefs and sensitivity, and the Sensitivity and Condition
// objects they lead to, on a net of two nodes whose numbers are computed by hand: Q (low,
// high) with P(Q) = (0.3, 0.7), and F (no, yes) with P(F | Q) = (0.9, 0.1), (0.2, 0.8).
#include "Basic/SpecialVals.h"
#include "support/ComMembersFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pf = platform;
using pf::Get;
using pf::Method;
using pf::ObjectRef;
using pf::Put;
namespace result = platform::result;

namespace {

// Setup builds and compiles the net, so a test can enter findings and read beliefs at once. The
// tests pass nodes and states by name, number or object, and check the result code, the
// description and the trace lines of each road. The helpers finding and belief are calls through
// the dispatch too, so each adds a trace line of its own wherever the trace is compared.
class ComBNodeFindingsTest : public ComMembersFixture {
  protected:
    void SetUp() override {
        // The base comes first, as the net is made through what it prepares. A failed ASSERT below
        // ends SetUp, and the test body is then not run.
        ComMembersFixture::SetUp();
        net = newnet("Hand");
        q = newnode(net, "Q", 2);
        f = newnode(net, "F", 2);
        // The states are named before the tables are filled, because F's rows are chosen by Q's
        // state names "low" and "high".
        ASSERT_EQ(call(q, "StateNames", Put, {pf::Value::utf8("low, high")}), result::Ok);
        ASSERT_EQ(call(f, "StateNames", Put, {pf::Value::utf8("no, yes")}), result::Ok);
        link(q, f);
        ASSERT_EQ(call(q, "CPTable", Put, {ints({}), reals({0.3, 0.7})}), result::Ok);
        ASSERT_EQ(call(f, "CPTable", Put, {pf::Value::utf8("low"), reals({0.9, 0.1})}), result::Ok) << description();
        ASSERT_EQ(call(f, "CPTable", Put, {pf::Value::utf8("high"), reals({0.2, 0.8})}), result::Ok);
        ASSERT_EQ(call(net, "Compile", Method, {}), result::Ok) << description();
        traces();
    }
    // Zero or more is the number of the state found. The negative results seen in these tests are
    // -6 for a likelihood, -7 for a negative finding and -8 for none.
    int32_t finding(const ObjectRef& n) { return get(n, "GetFinding", Method).integer; }
    double belief(const ObjectRef& n, pf::Value state) { return get(n, "GetBelief", Method, {std::move(state)}).real; }
    // The zero case is split off because log2(0) is minus infinity and 0 times that is not a
    // number, whereas the term's limit is 0. For example, h(0.5) is 0.5.
    static double h(double p) { return p > 0 ? -p * std::log2(p) : 0; } // in bits
    ObjectRef net, q, f;
};

TEST_F(ComBNodeFindingsTest, FindingsEnteredReadBackAsTheirKinds) {
    struct Case {
        const char* member;
        pf::Value arg;
        int32_t finding;
    };
    const Case cases[] = {
        {"EnterFinding", pf::Value::utf8("yes"), 1},
        {"EnterFinding", pf::Value::boolean(true), 1}, // states no, yes read as a boolean pair
        {"EnterFindingNot", pf::Value::int32(0), 1},    // not no, of two: yes
        {"EnterLikelihood", reals({0.2, 0.8}), -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // Each row starts without a finding; otherwise a row could pass on what the row before it
        // had entered.
        ASSERT_EQ(call(f, "RetractFindings", Method, {}), result::Ok);
        EXPECT_EQ(finding(f), -8);
        ASSERT_EQ(call(f, c.member, Method, {c.arg}), result::Ok) << description();
        EXPECT_EQ(finding(f), c.finding);
        EXPECT_EQ(traces(), (std::vector<std::string>{"BNode.RetractFindings", "BNode.GetFinding",
                                                      std::string("BNode.") + c.member, "BNode.GetFinding"}));
    }
    // The last row's likelihood is still in place after the loop, so state no has its 0.2.
    EXPECT_NEAR(get(f, "GetLikelihood", Method, {pf::Value::utf8("no")}).real, 0.2, 1e-7);

    // A negative finding on one of three states reads as negative.
    ObjectRef t = newnode(net, "T", 3);
    // Ruling out one state of three leaves two possible, so it stays a negative finding. On F,
    // with two states, the same step leaves one and reads as that state.
    ASSERT_EQ(call(t, "EnterLikelihood", Method, {reals({0, 1, 1})}), result::Ok) << description();
    EXPECT_EQ(finding(t), -7);
    // Conversions that fail enter nothing.
    ASSERT_EQ(call(t, "RetractFindings", Method, {}), result::Ok);
    // Two entries cannot cover three states. T's states have no names either, so the text and the
    // boolean below find no state to stand for.
    EXPECT_EQ(code(t, "EnterLikelihood", Method, {reals({0.5, 0.5})}), report(-5326));
    EXPECT_EQ(code(t, "EnterFinding", Method, {pf::Value::utf8("yes")}), report(-5301)); // another node's state
    EXPECT_EQ(code(t, "EnterFinding", Method, {pf::Value::boolean(true)}), report(-5300));
    EXPECT_EQ(finding(t), -8);
}

// Findings added one after another give what the same findings give at once, whichever road
// they took: F = no, then Q's likelihoods. A second likelihood multiplies only its own factor
// in; a likelihood that leaves one state keeps its weight in P(e), also after a refill.
TEST_F(ComBNodeFindingsTest, FindingsAddedOneByOneGiveWhatTheyGiveAtOnce) {
    // The probability is compared as a ratio, so the tolerance is relative. At 0.0027 an absolute
    // 1e-6 would allow an error of almost 0.04 percent.
    const auto expect = [&](double qlow, double probability) {
        EXPECT_NEAR(belief(q, pf::Value::utf8("low")), qlow, 1e-6);
        EXPECT_NEAR(get(net, "GetCaseProbability", Method).real / probability, 1, 1e-6);
    };
    // With updating on, the beliefs follow each finding without a further call, so every step can
    // be checked before the next is entered.
    ASSERT_EQ(call(net, "AutoUpdate", Put, {pf::Value::int32(1)}), result::Ok) << description();
    ASSERT_EQ(call(f, "EnterFinding", Method, {pf::Value::utf8("no")}), result::Ok);
    // F = no leaves 0.3 * 0.9 = 0.27 for low and 0.7 * 0.2 = 0.14 for high, together 0.41.
    expect(0.27 / 0.41, 0.41);
    ASSERT_EQ(call(q, "EnterLikelihood", Method, {reals({0.2, 0.9})}), result::Ok) << description();
    // The likelihood scales these to 0.27 * 0.2 = 0.054 and 0.14 * 0.9 = 0.126, so P(e) is 0.18
    // and the belief in low is 0.3.
    expect(0.054 / (0.054 + 0.126), 0.18);
    ASSERT_EQ(call(q, "EnterLikelihood", Method, {reals({0.7, 0.4})}), result::Ok) << description();
    // The two likelihoods multiply state by state: 0.2 * 0.7 = 0.14 for low and 0.9 * 0.4 = 0.36
    // for high. Counting the first one twice would change both numbers.
    const double low = 0.27 * 0.14, high = 0.14 * 0.36;
    expect(low / (low + high), low + high);
    // A likelihood of all ones tells nothing, so belief and probability must stay as they were.
    ASSERT_EQ(call(q, "EnterLikelihood", Method, {reals({1, 1})}), result::Ok) << description();
    expect(low / (low + high), low + high);

    // One state left possible: the state, weighed.
    ASSERT_EQ(call(q, "RetractFindings", Method, {}), result::Ok);
    // F = no still stands, since only Q was retracted. The finding reads as plain state 0, but
    // P(e) is 0.27 * 0.01 = 0.0027.
    ASSERT_EQ(call(q, "EnterLikelihood", Method, {reals({0.01, 0})}), result::Ok) << description();
    EXPECT_EQ(finding(q), 0);
    expect(1, 0.0027);
    // Naming the state that is already the only one left adds no new evidence. If it replaced the
    // likelihood, the weight 0.01 would be lost and P(e) would be 0.27.
    ASSERT_EQ(call(q, "EnterFinding", Method, {pf::Value::utf8("low")}), result::Ok);
    expect(1, 0.0027);
    // F is taken back and entered again while Q keeps its finding, so Q's weight must survive the
    // retraction as well.
    ASSERT_EQ(call(f, "RetractFindings", Method, {}), result::Ok);
    ASSERT_EQ(call(f, "EnterFinding", Method, {pf::Value::utf8("no")}), result::Ok);
    expect(1, 0.0027);
}

TEST_F(ComBNodeFindingsTest, BeliefsAreTheHandComputedOnesAndStatesOutsideAreRefused) {
    EXPECT_NEAR(belief(f, pf::Value::utf8("no")), 0.3 * 0.9 + 0.7 * 0.2, 1e-6);
    EXPECT_EQ(get(f, "IsBeliefUpdated", Method).integer, -1);
    ASSERT_EQ(call(f, "EnterFinding", Method, {pf::Value::utf8("no")}), result::Ok);
    double low = 0.27 / 0.41;
    // Compared exactly: the expected value is narrowed to float and widened again, as the belief
    // is, so both carry the same rounding.
    EXPECT_EQ(belief(q, pf::Value::int32(0)), static_cast<double>(static_cast<float>(low))); // widened from float
    struct Case {
        pf::Value state;
        int32_t number;
        const char* message;
    };
    // State 2 is one past Q's last state, and "yes" is a state of F but not of Q.
    const Case cases[] = {
        {pf::Value::int32(2), -5106, "BNode.GetBelief: Passed state (=2) for node 'Q' is out of bounds (it must be "
                                     "between 0 and 1 inclusive)"},
        {pf::Value::utf8("yes"), -5301, "BNode.GetBelief: Node 'Q' doesn't have a state named 'yes'"},
    };
    // The refusal, its message and the result of 0 must be the same at both checking levels.
    for (int32_t level : {23, 26}) {
        ASSERT_EQ(call(app, "ArgumentChecking", Put, {pf::Value::int32(level)}), result::Ok);
        for (const Case& c : cases) {
            pf::Value got;
            EXPECT_EQ(code(q, "GetBelief", Method, {c.state}, &got), report(c.number));
            EXPECT_EQ(description(), c.message);
            EXPECT_EQ(got.real, 0);
        }
    }
    // With automatic updating off a new finding leaves the beliefs stale.
    ASSERT_EQ(call(net, "AutoUpdate", Put, {pf::Value::int16(0)}), result::Ok);
    ASSERT_EQ(call(net, "RetractFindings", Method, {}), result::Ok);
    ASSERT_EQ(call(f, "EnterFinding", Method, {pf::Value::utf8("yes")}), result::Ok);
    EXPECT_EQ(get(q, "IsBeliefUpdated", Method).integer, 0);
}

TEST_F(ComBNodeFindingsTest, SensitivityMeasuresTheHandComputedMutualInformation) {
    ObjectRef list = made(net, "NewNodeList", {pf::Value::objectOf(f)});
    ObjectRef sensitivity = made(q, "NewSensitivity", {pf::Value::objectOf(list), pf::Value::int32(2)});
    ASSERT_TRUE(sensitivity);
    // I(Q; F) = H(Q) - sum over f of P(f) H(Q | f).
    double pno = 0.3 * 0.9 + 0.7 * 0.2;
    double hq = h(0.3) + h(0.7);
    // The joint probabilities 0.27, 0.14, 0.03 and 0.56 are divided by P(f) to give Q's
    // distribution under each state of F. H(Q) is about 0.881 bits and the weighted remainder
    // about 0.551, which leaves about 0.33 bits.
    double given = pno * (h(0.27 / pno) + h(0.14 / pno)) + (1 - pno) * (h(0.03 / (1 - pno)) + h(0.56 / (1 - pno)));
    EXPECT_NEAR(get(sensitivity, "MutualInfo", Method, {pf::Value::utf8("F")}).real, hq - given, 1e-6);

    pf::Value none;
    EXPECT_EQ(code(sensitivity, "MutualInfo", Method, {pf::Value::utf8("Nowhere")}, &none), report(-5305));
    // A refused MutualInfo gives UNDEF_DBL, unlike GetBelief, whose refused result is 0.
    EXPECT_EQ(none.real, UNDEF_DBL);
    EXPECT_EQ(description(), "Sensitivity.MutualInfo: BNet 'Hand' doesn't have a node named 'Nowhere'");
    ASSERT_EQ(call(sensitivity, "Delete", Method, {}), result::Ok);
    EXPECT_TRUE(pf::failed(call(sensitivity, "MutualInfo", Method, {pf::Value::utf8("F")})));
    // A call leaves its trace line even when it is refused, so MutualInfo appears three times:
    // answered, unknown node, and after Delete.
    EXPECT_EQ(traces(), (std::vector<std::string>{"BNet.NewNodeList", "BNode.NewSensitivity", "Sensitivity.MutualInfo",
                                                  "Sensitivity.MutualInfo", "Sensitivity.Delete", "Sensitivity.MutualInfo"}));
    // No list object passes no list on.
    pf::Value refused;
    EXPECT_EQ(code(q, "NewSensitivity", Method, {pf::Value::objectOf({}), pf::Value::int32(2)}, &refused), report(-5110));
    EXPECT_FALSE(refused.object);
}

TEST_F(ComBNodeFindingsTest, AConditionStepsLikeAnOdometerAndLoadsTheMostProbableStates) {
    ObjectRef t = newnode(net, "T", 3);
    ObjectRef two = made(net, "NewNodeList", {pf::Value::arrayOf(pf::Kind::Object, {pf::Value::objectOf(q), pf::Value::objectOf(t)})});
    ObjectRef condition = made(two, "NewCondition", {pf::Value::boolean(false)});
    ASSERT_TRUE(condition);
    ASSERT_EQ(call(condition, "Zero", Method, {}), result::Ok) << description();
    // Q has 2 states and T has 3, which makes 6 configurations. From all zeros five steps reach
    // the last one, and the sixth reports -1 because none is left.
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(get(condition, "Next", Method).integer, i == 6 ? -1 : 0) << i;
    traces();

    ASSERT_EQ(call(condition, "SetState", Method, {pf::Value::utf8("Q"), pf::Value::utf8("high")}), result::Ok);
    EXPECT_EQ(get(condition, "GetState", Method, {pf::Value::objectOf(q)}).integer, 1);
    EXPECT_EQ(code(condition, "SetState", Method, {pf::Value::utf8("Nowhere"), pf::Value::int32(0)}), report(-5305));
    EXPECT_EQ(code(condition, "SetState", Method, {pf::Value::utf8("Q"), pf::Value::utf8("middle")}), report(-5301));
    // Still 1, so neither the unknown node nor the unknown state changed the condition.
    EXPECT_EQ(get(condition, "GetState", Method, {pf::Value::utf8("Q")}).integer, 1);
    EXPECT_EQ(traces(), (std::vector<std::string>{"Condition.SetState", "Condition.GetState", "Condition.SetState",
                                                  "Condition.SetState", "Condition.GetState"}));

    // The most probable configuration of the whole net, given F = yes: Q high.
    ASSERT_EQ(call(t, "Delete", Method, {}), result::Ok);
    ASSERT_EQ(call(f, "EnterFinding", Method, {pf::Value::utf8("yes")}), result::Ok);
    ObjectRef all = made(get(net, "Nodes").object, "NewCondition", {pf::Value::boolean(false)});
    ASSERT_EQ(call(all, "MostProbable", Method, {}), result::Ok) << description();
    // With F = yes, high has 0.7 * 0.8 = 0.56 against 0.3 * 0.1 = 0.03 for low, so Q must be in
    // state 1.
    EXPECT_EQ(get(all, "GetState", Method, {pf::Value::utf8("Q")}).integer, 1);
    ASSERT_EQ(call(all, "Delete", Method, {}), result::Ok);
    EXPECT_EQ(code(all, "Zero", Method, {}), report(-5157)); // later calls pass none
    ASSERT_EQ(call(condition, "Delete", Method, {}), result::Ok);
}

} // namespace
