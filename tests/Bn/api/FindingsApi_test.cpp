// The interface's finding functions: finding codes, negative findings, the lent vectors
// and values, retracting a net's findings as one undoable command, calculated states from
// function tables with their conflicts, and each refusal at its checking level.
#include "Bn/api/FindingsApi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/evidence/Findings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/Undo.h"
#include "Bn/equations/CalcValue.h"
#include "support/ApiFixture.h"
#include "support/GraphNetFixture.h"
#include "support/JuncTreeNets.h"

namespace {

// Copies n floats into a vector so that a test can compare a whole likelihood by value. The
// pointer must be non-null and have n readable entries, because nothing here checks it.
std::vector<float> Vec(const float* v, int n) { return {v, v + n}; }

// Each test starts with a new net holding A with three states and B with two, without links or
// findings. The tests change findings through the interface and then look both at the node records
// and at the newest error report. The helpers never clear old reports, so a number stays visible
// until a newer error takes its place.
class FindingsApiTest : public GraphNetOn<ApiFixture> {
  protected:
    void SetUp() override {
        GraphNetOn::SetUp();
        a = graph->Node("A", NATURE_NODE, 3);
        b = graph->Node("B", NATURE_NODE, 2);
        ShowMessages(false);
    }
    // Null when no report matches. The pointer itself is useful too: an unchanged pointer shows
    // that a call added no new error.
    rept* lastreport() { return env->rootgroup->findprev(nullptr, -1, -1, ERROR_SEV, NOT_SHOWN, DIALOG_BOX); }
    // Gives 0 when there is no report, so a comparison with 0 means that nothing has gone wrong
    // since the test began.
    int32_t lasterrornumber() {
        rept* report = lastreport();
        return report ? report->number : 0;
    }
    // A missing report or text becomes an empty string, so a comparison fails normally instead of
    // reading through null.
    std::string lasterrortext() {
        rept* report = lastreport();
        return report && report->text ? report->text : "";
    }
    // A continuous node without states.
    bnode* Continuous(const char* name) {
        // With zero states and no levels, the node can hold a real value but has no state to
        // enter, which is what the refusal cases rely on.
        bnode* node = graph->Node(name, NATURE_NODE, 0);
        node->var.discrete = CONTINUOUS;
        return node;
    }

    bnode* a = nullptr;
    bnode* b = nullptr;
};

TEST_F(FindingsApiTest, FindingCodesOfEachKindOfLikelihood) {
    struct Case {
        std::vector<float> likelihood;
        int32_t code;
    };
    // One zero is enough for a negative finding, whatever the other entries are: (0.2, 0, 0.2)
    // counts as one just as (0, 1, 1) does. Without a zero, unequal entries give a likelihood
    // finding, and all ones give no finding.
    const Case cases[] = {
        {{1, 1, 1}, NO_FINDING_bn},
        {{0.2f, 0.8f, 0.8f}, LIKELIHOOD_FINDING_bn},
        {{0, 1, 1}, NEGATIVE_FINDING_bn},
        {{0.5f, 0.5f, 0}, NEGATIVE_FINDING_bn},
        {{0.2f, 0, 0.2f}, NEGATIVE_FINDING_bn},
    };
    for (const Case& c : cases) {
        // Each case must begin without the previous case's finding, so that the vector read back
        // is the entered one alone.
        RetractNodeFindings_bn(a);
        EnterNodeLikelihood_bn(a, c.likelihood.data());
        EXPECT_EQ(GetNodeFinding_bn(a), c.code);
        // The entries come back exactly as entered. They are not normalised: (0.2, 0.8, 0.8) adds
        // up to 1.8 and stays so.
        EXPECT_EQ(Vec(GetNodeLikelihood_bn(a), 3), c.likelihood);
    }
    // Two states: (1, 1) is a likelihood finding that tells nothing.
    const float ones[] = {1, 1};
    EnterNodeLikelihood_bn(b, ones);
    EXPECT_EQ(GetNodeFinding_bn(b), NO_FINDING_bn);
    // The code says there is no finding, yet the node does hold a vector. It lies in other memory
    // than the caller's array, so the two addresses must differ.
    ASSERT_NE(b->finding.likelihood, nullptr);
    EXPECT_NE(b->finding.likelihood, ones);
    EXPECT_EQ(lasterrornumber(), 0);
}

TEST_F(FindingsApiTest, NegativeFindingsNarrowToAState) {
    // Ruling out state 0 of three leaves states 1 and 2 open. Ruling out state 1 as well leaves
    // only 2, so the node ends with a plain state finding and its likelihood vector is gone.
    EnterFindingNot_bn(a, 0);
    EXPECT_EQ(GetNodeFinding_bn(a), NEGATIVE_FINDING_bn);
    EnterFindingNot_bn(a, 1);
    EXPECT_EQ(GetNodeFinding_bn(a), 2);
    EXPECT_EQ(a->finding.likelihood, nullptr);

    // With two states a single exclusion already decides the state: not 1 means 0. The likelihood
    // getter then answers (1, 0) for that state finding.
    EnterFindingNot_bn(b, 1);
    EXPECT_EQ(GetNodeFinding_bn(b), 0);
    EXPECT_EQ(Vec(GetNodeLikelihood_bn(b), 2), (std::vector<float>{1, 0}));

    // Ruling out the only state would leave nothing possible, so the call is refused and must not
    // leave a vector behind.
    bnode* one = graph->Node("One", NATURE_NODE, 1);
    EnterFindingNot_bn(one, 0);
    EXPECT_EQ(lasterrornumber(), -2327);
    EXPECT_EQ(lasterrortext(), "can't enter a negative finding for node 'One', since it has only 1 state");
    EXPECT_EQ(one->finding.likelihood, nullptr);
}

TEST_F(FindingsApiTest, LentVectorsAndValues) {
    // Without a finding each state is equally open, so the getter answers all ones. A state
    // finding of 1 gives a one in that place and zeros elsewhere.
    EXPECT_EQ(Vec(GetNodeLikelihood_bn(a), 3), (std::vector<float>{1, 1, 1}));
    EnterFinding_bn(a, 1);
    EXPECT_EQ(Vec(GetNodeLikelihood_bn(a), 3), (std::vector<float>{0, 1, 0}));
    // Entering the same state again is accepted silently. A different state is an error, and the
    // first finding stays until it is retracted.
    EnterFinding_bn(a, 1);
    EXPECT_EQ(lasterrornumber(), 0);
    EnterFinding_bn(a, 2);
    EXPECT_EQ(lasterrornumber(), -3310);
    EXPECT_EQ(a->finding.state, 1);

    b->var.discrete = DISCRETE;
    // A discrete node has one level for each state, so state 1 stands for the value 20. Entering
    // the state is enough for the value getters to answer 20.
    b->var.levels = newarray_ut<double>(2);
    b->var.levels[0] = 10;
    b->var.levels[1] = 20;
    EnterFinding_bn(b, 1);
    EXPECT_EQ(GetNodeValueEntered_bn(b), 20.0);
    EXPECT_EQ(GetNodeCalcValue_bn(b), 20.0);
    EXPECT_EQ(GetNodeCalcState_bn(b), 1);

    bnode* x = Continuous("X");
    EnterNodeValue_bn(x, 4.5);
    EXPECT_EQ(GetNodeValueEntered_bn(x), 4.5);
    // NaN is refused before it can replace the stored value, so 4.5 is still there.
    EnterNodeValue_bn(x, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(lasterrornumber(), -3314);
    EXPECT_EQ(GetNodeValueEntered_bn(x), 4.5);
}

TEST_F(FindingsApiTest, RetractingAllIsOneUndoableCommandThatSparesConstants) {
    bnode* c = graph->Node("C", CONSTANT_NODE, 2);
    bnode* x = Continuous("X");
    EnterFinding_bn(a, 2);
    // B has two states, so this becomes state finding 1, which is the value the undo must bring
    // back.
    EnterFindingNot_bn(b, 0);
    EnterFindingNot_bn(a, 0);  // refused: the state finding 2 stays
    EnterNodeValue_bn(x, 1.5);
    ASSERT_EQ(EnterStateFinding_bn(c, 1, false), nullptr);
    const float weights[] = {0.2f, 0.7f, 1};
    bnode* d = graph->Node("D", NATURE_NODE, 3);
    EnterNodeLikelihood_bn(d, weights);
    // Arbitrary marks. The retraction has to overwrite both fields, and the undo has to restore
    // these very numbers instead of counting the findings again.
    net->caseposn = 7;
    net->numevidnodes = 4;

    RetractAllFindings_bn(net);
    EXPECT_EQ(a->finding.state, UNDEF_STATE);
    EXPECT_EQ(b->finding.state, UNDEF_STATE);
    EXPECT_EQ(x->finding.value, UNDEF_DBL);
    EXPECT_EQ(d->finding.likelihood, nullptr);
    // The constant keeps its finding, and the evidence count of 1 below agrees with that one
    // remaining finding.
    EXPECT_EQ(c->finding.state, 1);
    EXPECT_EQ(net->caseposn, -2);
    EXPECT_EQ(net->numevidnodes, 1);
    EXPECT_TRUE(net->autoupdate);

    // A single undo must restore the state, value and likelihood findings together with both net
    // fields. If each node had its own command, only part of this would come back.
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_EQ(a->finding.state, 2);
    EXPECT_EQ(b->finding.state, 1);
    EXPECT_EQ(x->finding.value, 1.5);
    EXPECT_EQ(Vec(d->finding.likelihood, 3), (std::vector<float>{0.2f, 0.7f, 1}));
    EXPECT_EQ(net->caseposn, 7);
    EXPECT_EQ(net->numevidnodes, 4);

    ASSERT_TRUE(RedoLast_bn(net, std::numeric_limits<tik>::max()));
    EXPECT_EQ(a->finding.state, UNDEF_STATE);
    EXPECT_EQ(net->caseposn, -2);
}

TEST_F(FindingsApiTest, CalculatedStatesComeFromTheFunctionTable) {
    bnode* f = graph->Node("F", NATURE_NODE, 3);
    graph->Link(a, f);
    graph->Link(b, f);
    // Six entries for 3 x 2 parent states. The order of the two links fixes the order of the
    // parents, so the index is A x 2 + B. With A = 1 and B = 0 that is entry 2, which holds state
    // 2.
    f->rel.functable = newarray_ut<intstate>(6);
    const intstate table[] = {0, 1, 2, 2, 1, 0};  // rows over (A, B), B fastest
    for (int i = 0; i < 6; ++i) f->rel.functable[i] = table[i];

    EXPECT_EQ(GetNodeCalcState_bn(f), UNDEF_STATE);  // parents unknown
    EnterFinding_bn(a, 1);
    // One known parent is not enough: with A = 1 the table still allows 2 or 1, depending on B.
    EXPECT_EQ(GetNodeCalcState_bn(f), UNDEF_STATE);
    EnterFinding_bn(b, 0);
    EXPECT_EQ(GetNodeCalcState_bn(f), 2);
    EXPECT_EQ(lasterrornumber(), 0);

    // An entered finding is the node's value at once; checking it against the parents
    // shows the conflict and keeps the finding.
    EnterFinding_bn(f, 0);
    EXPECT_EQ(GetNodeCalcState_bn(f), 0);
    EXPECT_EQ(lasterrornumber(), 0);
    CheckNodeCalcValue_bn(f, true);
    // The entered state 0 wins over the calculated state 2. The conflict is only reported.
    EXPECT_EQ(f->calcval.state, 0);
    EXPECT_EQ(lasterrornumber(), -2437);
    EXPECT_EQ(lasterrortext(), "inconsistency between the finding entered for node F (= state0), and its state "
                               "calculated from its parents' values (= state2)");
}

TEST_F(FindingsApiTest, CalculatedValuesConflictBeyondTheirTolerance) {
    bnode* x = Continuous("X");
    graph->Link(b, x);
    // One real value for each state of B, so B = 1 selects 5.
    x->rel.realfunctable = newarray_ut<float>(2);
    x->rel.realfunctable[0] = 3;
    x->rel.realfunctable[1] = 5;
    EnterFinding_bn(b, 1);
    EXPECT_EQ(GetNodeCalcValue_bn(x), 5.0);
    // This is 0.00005 away from the calculated 5 and passes as equal. The value 4 entered further
    // down is off by 1 and is reported, but it still remains the node's value.
    EnterNodeValue_bn(x, 5.00005);
    EXPECT_TRUE(CalcNodeValue_bn(x));
    CheckNodeCalcValue_bn(x, true);
    EXPECT_EQ(lasterrornumber(), 0);
    RetractNodeFindings_bn(x);
    EnterNodeValue_bn(x, 4);
    CalcNodeValue_bn(x);
    CheckNodeCalcValue_bn(x, true);
    EXPECT_EQ(lasterrornumber(), -2438);
    EXPECT_EQ(lasterrortext(), "inconsistency between the value entered for node X (= 4), and its value calculated "
                               "from its parents' values (= 5)");
    EXPECT_EQ(x->calcval.value, 4.0);
}

TEST_F(FindingsApiTest, RefusalsAtTheirCheckingLevels) {
    bnode* x = Continuous("X");
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t quick;  // the report at QuickCheck
        int32_t none;   // at NoCheck (0: nothing reported)
    };
    // The checks inside the getter lambdas run at both levels, so the failure value must be the
    // same whether or not a report comes with it. At NoCheck the bad states still give an error,
    // though with another number, while the null arguments and the getters stay silent.
    const Case cases[] = {
        {"state too large", [&] { EnterFinding_bn(a, 3); }, -5106, -3300},
        {"negative state", [&] { EnterFinding_bn(a, -1); }, -5106, -3301},
        {"negative of a state too large", [&] { EnterFindingNot_bn(a, 5); }, -5106, -3300},
        {"state of a node without states", [&] { EnterFinding_bn(x, 0); }, -5106, -3316},
        {"NULL likelihood", [&] { EnterNodeLikelihood_bn(a, nullptr); }, -5514, 0},
        {"NULL node", [&] { EnterFinding_bn(nullptr, 0); }, -5105, 0},
        {"NULL net", [&] { RetractAllFindings_bn(nullptr); }, -5104, 0},
        {"finding code without states", [&] { EXPECT_EQ(GetNodeFinding_bn(x), NO_FINDING_bn); }, -5515, 0},
        {"likelihood without states", [&] { EXPECT_EQ(GetNodeLikelihood_bn(x)[0], 0.0f); }, -5560, 0},
        {"value entered without levels", [&] { EXPECT_EQ(GetNodeValueEntered_bn(a), UNDEF_DBL); }, -5578, 0},
        {"calculated state without states", [&] { EXPECT_EQ(GetNodeCalcState_bn(x), UNDEF_STATE); }, -5579, 0},
        {"calculated value without levels", [&] { EXPECT_EQ(GetNodeCalcValue_bn(a), UNDEF_DBL); }, -5564, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArgumentChecking_pz(QuickCheck, env);
        const rept* before = lastreport();
        c.call();
        EXPECT_EQ(lasterrornumber(), c.quick);
        // Taken after the QuickCheck call, whose report is now the newest. If the NoCheck call is
        // silent, the search must find this same record again.
        before = lastreport();
        ArgumentChecking_pz(NoCheck, env);
        c.call();
        if (c.none == 0) {
            EXPECT_EQ(lastreport(), before);
        } else {
            EXPECT_EQ(lasterrornumber(), c.none);
        }
    }
    // None of the refused calls may have stored anything on either node.
    EXPECT_EQ(a->finding.state, UNDEF_STATE);
    EXPECT_EQ(x->finding.state, UNDEF_STATE);

    // The loop ended at NoCheck, where these calls report other numbers, so the level is set again
    // before the texts are compared.
    ArgumentChecking_pz(QuickCheck, env);
    EnterFinding_bn(a, 3);
    EXPECT_EQ(lasterrortext(),
              "passed >-intstate (=3) for node 'A' is out of bounds (it must be between 0 and 2 inclusive)");
    EnterFinding_bn(x, 0);
    EXPECT_EQ(lasterrortext(), "passed >-intstate (=0) is illegal (can't use this function with node 'X' since "
                               "it isn't continuous, and hasn't been discretized)");
}

}  // namespace
