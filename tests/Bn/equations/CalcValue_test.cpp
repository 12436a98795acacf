// Calculated values: conflicts between a node's tables, equation and finding, table
// states the node does not have, directed cycles and long chains walked without
// recursion, and a compiled net whose deterministic node takes its calculated state as a
// working finding.
#include "Bn/equations/CalcValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/inference/Propagate.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/EquationNetFixture.h"
#include "support/BruteForce.h"
#include "support/GraphNets.h"
#include "support/JuncTreeNets.h"

namespace {

class CalcValueTest : public EquationNetFixture {
  protected:
    // Overwrites the pointer without freeing an earlier table, so a caller that replaces one must
    // free it first.
    static void GiveStates(bnode* node, std::vector<intstate> states) {
        node->rel.functable = newarray_ut<intstate>(states.size());
        for (size_t i = 0; i < states.size(); ++i) node->rel.functable[i] = states[i];
    }
    // The newest report is the last member of the root group. Null stands for an empty group,
    // which LastNumber turns into 0.
    const rept* Last() const { return env->rootgroup->nummembers ? env->rootgroup->members[env->rootgroup->nummembers - 1] : nullptr; }
    int32_t LastNumber() const { return Last() ? Last()->number : 0; }
};

TEST_F(CalcValueTest, EquationValueOutsideTheTablesStateWarnsAndStands) {
    bnode* a = Node("a", 2);
    bnode* x = Continuous("x", {0, 10, 20});
    AddParent_bn(a, x);
    SetNodeEquation_bn(x, "x (a) = a * 15");
    a->finding.state = 1;
    // The parent is calculated first, since the equation of x reads the value of a.
    CalcNodeValue_bn(a);
    // The equation gives 1 * 15 = 15, which lies in state 1, from 10 to 20. A table saying 1
    // agrees and nothing is reported. A table saying 0 stands for 0 to 10 and brings the warning,
    // but the value stays 15 and the call still succeeds.
    for (bool stale : {false, true}) {
        SCOPED_TRACE(stale);
        freemem_ut(x->rel.functable);
        GiveStates(x, {0, stale ? 0 : 1});  // a = 1 gives 15, in state 1
        const int32_t before = env->rootgroup->nummembers;
        EXPECT_TRUE(CalcNodeValue_bn(x));
        EXPECT_EQ(x->calcval.value, 15);
        if (stale) {
            EXPECT_EQ(LastNumber(), -2436);
            EXPECT_EQ(Last()->severity, WARNING_SEV);
            EXPECT_NE(std::string(Last()->text).find("(gives range [0-10]) and the equation (gives 15) of node x"),
                      std::string::npos)
                << Last()->text;
        } else {
            EXPECT_EQ(env->rootgroup->nummembers, before);
        }
    }
}

TEST_F(CalcValueTest, CalculatedStateAgainstTheEnteredOneIsAConflict) {
    bnode* a = Node("a", 2);
    bnode* x = Node("x", 2);
    AddParent_bn(a, x);
    SetNodeEquation_bn(x, "x (a) = a");
    a->finding.state = 1;
    x->finding.state = 0;
    CalcNodeValue_bn(a);
    CalcNodeValue_bn(x);
    // The equation makes x equal to a, so it gives 1 while the entered finding is 0. The conflict
    // is reported as -2437, and calcval keeps the entered state 0.
    CheckNodeCalcValue_bn(x, true);
    EXPECT_EQ(LastNumber(), -2437);
    EXPECT_EQ(x->calcval.state, 0);
}

// A table state past the node's states (a file may hold "#7") is no value.
TEST_F(CalcValueTest, TableStateOutsideTheStatesIsNotTaken) {
    bnode* a = Node("a", 2);
    bnode* x = Node("x", 3);
    AddParent_bn(a, x);
    GiveStates(x, {1, 7});
    // Given 0, the table holds 1, one of the states 0 to 2, and it is taken. Given 1, it holds 7,
    // so the calculation fails and calcval.state is left undefined.
    for (intstate given : {0, 1}) {
        a->finding.state = given;
        EXPECT_EQ(CalcNodeValue_bn(x), given == 0);
        EXPECT_EQ(x->calcval.state, given == 0 ? 1 : UNDEF_STATE);
    }
}

TEST_F(CalcValueTest, DirectedCycleCountsAsUnknown) {
    GraphNet graph(env);
    bnode* x = graph.Node("x");
    bnode* y = graph.Node("y");
    graph.Link(y, x);
    graph.Link(x, y);
    GiveStates(x, {1, 0});
    GiveStates(y, {1, 0});
    // Neither node has a finding, so each value waits for the other. The walk has to notice this
    // and end, whichever node it starts from.
    EXPECT_FALSE(CalcNodeValue_bn(x));
    EXPECT_FALSE(CalcNodeValue_bn(y));
}

TEST_F(CalcValueTest, LongChainIsWalkedWithoutRecursion) {
    // Long enough that one stack frame or more for each node would be likely to exhaust the stack.
    constexpr int LENGTH = 100000;
    GraphNet graph(env);
    bnode* previous = graph.Node("n0");
    previous->finding.state = 0;
    for (int i = 1; i < LENGTH; ++i) {
        bnode* node = graph.Node(("n" + std::to_string(i)).c_str());
        graph.Link(previous, node);
        GiveStates(node, {1, 0});  // each flips its parent
        previous = node;
    }
    EXPECT_TRUE(CalcNodeValue_bn(previous));
    // Node n0 is in state 0 and each later node flips the one before, so node i is in state i % 2.
    // The last is n99999, in state 1.
    EXPECT_EQ(previous->calcval.state, (LENGTH - 1) % 2);
}

// x = a + b with its own 0/1 CPT; the update enters x's calculated state as a working
// finding, and every belief still agrees with the joint.
TEST_F(CalcValueTest, CompiledNetEntersTheCalculatedStateOfADeterministicChild) {
    GraphNet graph(env);
    bnode* a = graph.Node("a");
    bnode* b = graph.Node("b");
    bnode* x = graph.Node("x", NATURE_NODE, 3);
    bnode* y = graph.Node("y");
    graph.Link(a, x);
    graph.Link(b, x);
    graph.Link(x, y);
    GiveCPT(a, {0.3f, 0.7f});
    GiveCPT(b, {0.6f, 0.4f});
    // One row for each pair of a and b, with the sums 0, 1, 1 and 2 as the certain state of x. The
    // CPT has to say the same as the equation set below, or the beliefs could not agree with the
    // calculated state.
    GiveCPT(x, {1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1});
    GiveCPT(y, {0.9f, 0.1f, 0.5f, 0.5f, 0.2f, 0.8f});
    x->rel.equation = newstr_ut("x (a, b) = a + b");
    SetStateFinding(a, 1);
    SetLikelihoodFinding(y, {0.3f, 0.6f});
    for (int bstate : {0, 1}) {
        SCOPED_TRACE(bstate);
        SetStateFinding(b, bstate);
        MakeJunctionTree(graph.net);
        ASSERT_EQ(AdvanceJuncStep_bn(graph.net, false, false, true), nullptr);
        // The finding on a is 1, so x is 1 when b is 0 and 2 when b is 1. Its own finding must
        // stay undefined: the calculated state works in the update but is not recorded as one the
        // user entered.
        EXPECT_EQ(x->calcval.state, 1 + bstate);
        EXPECT_EQ(x->finding.state, UNDEF_STATE);
        // The reference comes from summing the whole joint and not from the junction tree. For b =
        // 0 the findings weigh 0.7 * 0.6 * (0.5 * 0.3 + 0.5 * 0.6) = 0.189; for b = 1 they weigh
        // 0.7 * 0.4 * (0.2 * 0.3 + 0.8 * 0.6) = 0.1512.
        const JointAnswer truth = EnumerateJoint(graph.net);
        EXPECT_NEAR(graph.net->findingsprob, truth.probfindings, 1e-6);
        for (int i = 0; i < graph.net->nodes.count; ++i) {
            const bnode* node = graph.net->nodes.items[i];
            for (int s = 0; s < node->var.numstates; ++s)
                EXPECT_NEAR(node->belief[s], truth.beliefs[size_t(i)][size_t(s)], 1e-6) << node->var.name;
        }
    }
}

}  // namespace
