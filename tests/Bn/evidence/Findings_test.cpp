// Single-node findings: the table of entry cases with their reports, that a refused entry
// changes nothing, undo and redo of each step kind, what an entry tells the junction tree,
// and beliefs after entries on a compiled net against the hand-computed posterior.
#include "Bn/evidence/Findings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Bn/api/Setters.h"
#include "Bn/inference/Compile.h"
#include "Bn/api/CompileApi.h"
#include "Bn/inference/Propagate.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeList.h"
#include "Bn/edit/Undo.h"
#include "support/BruteForce.h"
#include "support/FindingValues.h"
#include "support/GraphNetFixture.h"
#include "support/JuncTreeNets.h"

namespace {

constexpr float NAN_FLT = std::numeric_limits<float>::quiet_NaN();
constexpr float INF_FLT = std::numeric_limits<float>::infinity();
constexpr tik ALL_STEPS = std::numeric_limits<tik>::max();

// What a refused entry must leave as it was.
struct Snapshot {
    intstate state;
    double value;
    std::vector<float> likelihood;
    int32_t numevid, numlik;
    double findingsprob;
    undorec* undos;
    bool operator==(const Snapshot&) const = default;
};

std::vector<float> Likelihood(const bnode* node) {
    if (!node->finding.likelihood) return {};
    return {node->finding.likelihood, node->finding.likelihood + node->var.numstates};
}

class FindingsTest : public GraphNetFixture {
  protected:
    void SetUp() override {
        GraphNetFixture::SetUp();
        net->numevidnodes = 0;
        net->numlikelihoodnodes = 0;
        net->findingsprob = 0.8;
        a = graph->Node("A", NATURE_NODE, 3);
        GiveCPT(a, {0.2f, 0.3f, 0.5f});
    }
    Snapshot Snap(const bnode* node) const {
        return {node->finding.state, node->finding.value, Likelihood(node), net->numevidnodes,
                net->numlikelihoodnodes, net->findingsprob, net->undos};
    }

    bnode* a = nullptr;
};

std::string TextOf(const rept* report) { return report && report->text ? report->text : ""; }

TEST_F(FindingsTest, StateEntriesAddReplaceAndRetract) {
    ASSERT_EQ(EnterStateFinding_bn(a, 1, true), nullptr);
    EXPECT_EQ(a->finding.state, 1);
    EXPECT_EQ(net->numevidnodes, 1);
    EXPECT_EQ(a->calcval.state, 1);
    ASSERT_TRUE(a->belief);
    EXPECT_EQ(a->belief[1], 1.0f);

    // The same state again: nothing to do and no step.
    undorec* before = net->undos;
    EXPECT_EQ(EnterStateFinding_bn(a, 1, true), noaction_sy);
    EXPECT_EQ(net->undos, before);

    rept* refused = EnterStateFinding_bn(a, 2, true);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->number, -3310);
    EXPECT_EQ(TextOf(refused), "can't enter finding for node 'A', because new finding 'state2' contradicts "
                               "previous finding 'state1' for this node");

    ASSERT_EQ(EnterStateFinding_bn(a, 2, false), nullptr);
    EXPECT_EQ(a->finding.state, 2);
    EXPECT_EQ(net->numevidnodes, 1);

    EXPECT_EQ(EnterStateFinding_bn(a, UNDEF_STATE, true), noaction_sy);
    ASSERT_EQ(EnterStateFinding_bn(a, UNDEF_STATE, false), nullptr);
    EXPECT_EQ(a->finding.state, UNDEF_STATE);
    EXPECT_EQ(net->numevidnodes, 0);
    EXPECT_EQ(EnterStateFinding_bn(a, UNDEF_STATE, false), noaction_sy);
}

TEST_F(FindingsTest, LikelihoodEntriesAgainstWhatTheNodeHolds) {
    struct Case {
        const char* what;
        std::vector<float> held;  // a likelihood finding held first; empty: the state 0
        std::vector<float> entered;
        int32_t number;           // 0 success, 1 "No action required", else the error
        intstate state;           // the finding's state afterwards
        double prob;              // the probability of the findings afterwards
    };
    const Case cases[] = {
        {"agreeing factor keeps the state, weighed", {}, {0.5f, 1, 0}, 0, 0, 0.4},
        {"factor of 1 changes nothing", {}, {1, 0.5f, 0}, 1, 0, 0.8},
        {"excluding the state", {}, {0, 1, 1}, -3306, 0, 0.8},
        {"product with one non-zero entry", {0, 1, 1}, {1, 0, 1}, 0, 2, 0.8},
        {"product of all zeros", {0, 1, 1}, {1, 0, 0}, -3307, UNDEF_STATE, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterStateFinding_bn(a, UNDEF_STATE, false);
        net->findingsprob = 0.8;
        if (c.held.empty())
            ASSERT_EQ(EnterStateFinding_bn(a, 0, false), nullptr);
        else
            ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector(c.held), false), nullptr);
        const Snapshot held = Snap(a);
        rept* report = EnterLikelihoodFinding_bn(a, NewVector(c.entered), true);
        if (c.number == 0) {
            EXPECT_EQ(report, nullptr);
        } else if (c.number == 1) {
            EXPECT_EQ(report, noaction_sy);
        } else {
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->number, c.number);
            EXPECT_EQ(Snap(a), held);
        }
        EXPECT_EQ(a->finding.state, c.state);
        EXPECT_DOUBLE_EQ(net->findingsprob, c.prob);
    }
}

TEST_F(FindingsTest, RefusalsNameStatesByTitleElseName) {
    SetNodeStateName_bn(a, 0, "yes");
    SetNodeStateName_bn(a, 1, "no");
    SetNodeStateName_bn(a, 2, "maybe");
    SetNodeStateTitle_bn(a, 2, "Perhaps so");
    bnode* w = graph->Node("W", NATURE_NODE, 2);  // current beliefs rule out state 1
    SetNodeStateName_bn(w, 0, "up");
    SetNodeStateName_bn(w, 1, "down");
    w->belief = NewVector({1, 0});
    w->beliefvalid = true;
    ASSERT_EQ(EnterStateFinding_bn(a, 0, true), nullptr);
    struct Case {
        std::function<rept*()> enter;
        int32_t number;
        const char* text;
    };
    const Case cases[] = {
        {[&] { return EnterStateFinding_bn(a, 1, true); }, -3310,
         "can't enter finding for node 'A', because new finding 'no' contradicts previous finding 'yes' for this node"},
        {[&] { return EnterStateFinding_bn(a, 2, true); }, -3310,
         "can't enter finding for node 'A', because new finding 'Perhaps so' contradicts previous finding 'yes' for "
         "this node"},
        {[&] { return EnterStateFinding_bn(w, 1, false); }, -3302,
         "can't enter finding for node 'W', because new finding 'down' is inconsistent with findings for other "
         "nodes, according to this model"},
    };
    for (const Case& c : cases) {
        rept* report = c.enter();
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->number, c.number);
        EXPECT_EQ(TextOf(report), c.text);
    }
    ASSERT_EQ(EnterStateFinding_bn(a, UNDEF_STATE, false), nullptr);
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({1, 0, 1}), false), nullptr);
    rept* excluded = EnterStateFinding_bn(a, 1, true);
    ASSERT_NE(excluded, nullptr);
    EXPECT_EQ(TextOf(excluded), "can't enter finding for node 'A', because new finding 'no' contradicts previous "
                                "negative or likelihood findings for this node");
}

TEST_F(FindingsTest, ASingleNonZeroEntryBecomesAStateFinding) {
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({0, 0.3f, 0}), true), nullptr);
    EXPECT_EQ(a->finding.state, 1);
    EXPECT_EQ(a->finding.likelihood, nullptr);
    EXPECT_NEAR(net->findingsprob, 0.8 * 0.3, 1e-7);
    EXPECT_EQ(net->numevidnodes, 1);
}

TEST_F(FindingsTest, RefusedEntriesChangeNothingAndSayWhy) {
    bnode* d = graph->Node("D", DECISION_NODE, 3);
    bnode* v = graph->Node("V", NATURE_NODE, 3);
    v->var.discrete = DISCRETE;
    GiveLevels(v, {1, 2, 3});
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({1, 0.5f, 0}), false), nullptr);
    ASSERT_EQ(EnterValueFinding_bn(v, 3, false), nullptr);
    bnode* z = graph->Node("Z", NATURE_NODE, 3);
    GiveCPT(z, {0.5f, 0.5f, 0});
    bnode* w = graph->Node("W", NATURE_NODE, 3);  // current beliefs rule out state 2
    w->belief = NewVector({0.5f, 0.5f, 0});
    w->beliefvalid = true;

    struct Case {
        const char* what;
        bnode* node;
        std::function<rept*()> enter;
        int32_t number;
        const char* text;
    };
    const Case cases[] = {
        {"all zeros", a, [&] { return EnterLikelihoodFinding_bn(a, NewVector({0, 0, 0}), false); }, -3303,
         "can't enter negative or likelihood finding for node 'A', because it consists of all zeroes"},
        {"negative entry", a, [&] { return EnterLikelihoodFinding_bn(a, NewVector({0.5f, 1, -0.1f}), false); },
         -3318, "can't enter negative or likelihood finding for node 'A', because it has a negative value (-0.1) at index 2"},
        {"not a number", a, [&] { return EnterLikelihoodFinding_bn(a, NewVector({1, NAN_FLT, 1}), false); },
         -3318, "can't enter negative or likelihood finding for node 'A', because it has a negative value (nan) at index 1"},
        {"infinite entry", a, [&] { return EnterLikelihoodFinding_bn(a, NewVector({INF_FLT, 1, 1}), true); },
         -3318, "can't enter negative or likelihood finding for node 'A', because it has a negative value (inf) at index 0"},
        {"decision node", d, [&] { return EnterLikelihoodFinding_bn(d, NewVector({1, 0, 1}), false); }, -3304,
         "can't enter negative or likelihood finding for node 'D', because negative or likelihood findings are "
         "not allowed for DECISION nodes"},
        {"state too large", a, [&] { return EnterStateFinding_bn(a, 3, false); }, -3300,
         "can't enter finding for node 'A', because new finding is too large (3, but states are numbered from 0 to 2)"},
        {"negative state", a, [&] { return EnterStateFinding_bn(a, -4, false); }, -3301,
         "can't enter finding for node 'A', because new finding is negative (-4), and is not UNDEF_STATE (-3)"},
        {"state excluded by the likelihood", a, [&] { return EnterStateFinding_bn(a, 2, true); }, -3313, nullptr},
        {"value off the old one", v, [&] { return EnterValueFinding_bn(v, 3.0001, true); }, -3311,
         "can't enter value for node 'V', because new value 3.0001 contradicts old value 3"},
        {"value not a number", v, [&] { return EnterValueFinding_bn(v, std::nan(""), false); }, -3314,
         "can't enter value for node 'V', because new value nan is not allowed"},
        {"value infinite", v, [&] { return EnterValueFinding_bn(v, HUGE_VAL, false); }, -3314, nullptr},
        {"state the model rules out", z, [&] { return EnterStateFinding_bn(z, 2, false); }, -3315,
         "can't enter finding for node 'Z', because new finding 'state2' is inconsistent with the model's "
         "stated value for this node"},
        {"state other findings rule out", w, [&] { return EnterStateFinding_bn(w, 2, false); }, -3302, nullptr},
        {"likelihood other findings rule out", w, [&] { return EnterLikelihoodFinding_bn(w, NewVector({0, 0, 1}), false); },
         -3305, nullptr},
        {"value of a discrete node without levels", a, [&] { return EnterValueFinding_bn(a, 1, false); }, -3317, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Snapshot before = Snap(c.node);
        rept* report = c.enter();
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->number, c.number);
        if (c.text) {
            EXPECT_EQ(TextOf(report), c.text);
        }
        EXPECT_EQ(Snap(c.node), before);
    }
    // Within the tolerance the value is taken.
    EXPECT_EQ(EnterValueFinding_bn(v, 3.00001, true), nullptr);
    EXPECT_EQ(v->finding.value, 3.00001);
}

TEST_F(FindingsTest, AValueTakesTheStateOfItsLevelAndKeepsItself) {
    bnode* v = graph->Node("V", NATURE_NODE, 3);
    v->var.discrete = DISCRETE;
    GiveLevels(v, {1, 2, 3});
    ASSERT_EQ(EnterValueFinding_bn(v, 2.00001, true), nullptr);
    EXPECT_EQ(v->finding.state, 1);
    EXPECT_EQ(v->finding.value, 2.00001);
    EXPECT_EQ(net->numevidnodes, 1);
    // A state finding of a node with levels carries the level.
    ASSERT_EQ(EnterStateFinding_bn(v, 2, false), nullptr);
    EXPECT_EQ(v->finding.value, 3.0);
}

TEST_F(FindingsTest, TheNodesOwnVectorIsEnteredAsACopy) {
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({1, 0.5f, 0.5f}), false), nullptr);
    EXPECT_EQ(EnterLikelihoodFinding_bn(a, a->finding.likelihood, false), noaction_sy);
    EXPECT_EQ(Likelihood(a), (std::vector<float>{1, 0.5f, 0.5f}));
    EXPECT_EQ(EnterLikelihoodCopy_bn(a, a->finding.likelihood, true), nullptr);
    EXPECT_EQ(Likelihood(a), (std::vector<float>{1, 0.25f, 0.25f}));
    EXPECT_EQ(net->numlikelihoodnodes, 1);
}

TEST_F(FindingsTest, UndoAndRedoRestoreFindingsAndCounts) {
    bnode* v = graph->Node("V", NATURE_NODE, 0);
    v->var.discrete = CONTINUOUS;
    ASSERT_EQ(EnterStateFinding_bn(a, 1, true), nullptr);
    ASSERT_EQ(EnterValueFinding_bn(v, 7.5, true), nullptr);
    EXPECT_EQ(net->numevidnodes, 2);
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({1, 0.5f, 0}), false), nullptr);
    EXPECT_EQ(net->numlikelihoodnodes, 1);

    ASSERT_TRUE(UndoLast_bn(net, 0, false));  // 4417
    EXPECT_EQ(a->finding.state, 1);
    EXPECT_EQ(a->finding.likelihood, nullptr);
    EXPECT_EQ(net->numlikelihoodnodes, 0);
    ASSERT_TRUE(UndoLast_bn(net, 0, false));  // 4415
    EXPECT_EQ(v->finding.value, UNDEF_DBL);
    EXPECT_EQ(net->numevidnodes, 1);
    ASSERT_TRUE(UndoLast_bn(net, 0, false));  // 4410
    EXPECT_EQ(a->finding.state, UNDEF_STATE);
    EXPECT_EQ(net->numevidnodes, 0);
    EXPECT_EQ(a->calcval.state, UNDEF_STATE);

    ASSERT_TRUE(RedoLast_bn(net, ALL_STEPS));
    EXPECT_EQ(a->finding.state, 1);
    ASSERT_TRUE(RedoLast_bn(net, ALL_STEPS));
    EXPECT_EQ(v->finding.value, 7.5);
    ASSERT_TRUE(RedoLast_bn(net, ALL_STEPS));
    EXPECT_EQ(Likelihood(a), (std::vector<float>{1, 0.5f, 0}));
    EXPECT_EQ(net->numevidnodes, 2);
    EXPECT_EQ(net->numlikelihoodnodes, 1);
}

TEST_F(FindingsTest, WithUndoOffNothingIsKeptAndNoStepListed) {
    const int32_t levels = NumUndos_bn;
    NumUndos_bn = 0;
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({1, 0.5f, 0}), false), nullptr);
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({0.5f, 0.5f, 1}), false), nullptr);
    EXPECT_EQ(net->undos, nullptr);
    NumUndos_bn = levels;
}

// ---- The compiled path ----

// A with the given prior and child B, P(b0 | A) = (0.9, 0.2) unless given (and child C when
// its CPT is given), compiled.
class TwoNodeFindingsTest : public GraphNetFixture {
  protected:
    void Build(const std::vector<float>& prior, const std::vector<float>& cpt = {0.9f, 0.1f, 0.2f, 0.8f},
               const std::vector<float>& cptc = {}) {
        a = graph->Node("A");
        b = graph->Node("B");
        graph->Link(a, b);
        GiveCPT(a, prior);
        GiveCPT(b, cpt);
        if (!cptc.empty()) {
            bnode* c = graph->Node("C");
            graph->Link(a, c);
            GiveCPT(c, cptc);
        }
        CompileNet_bn(net);
        ASSERT_GE(net->JuncStep, HAS_JUNC_TREE_JS);
    }
    bnode* a = nullptr;
    bnode* b = nullptr;
};

class CompiledFindingsTest : public TwoNodeFindingsTest {
  protected:
    void SetUp() override {
        TwoNodeFindingsTest::SetUp();
        Build({0.3f, 0.7f});
    }
};

TEST_F(CompiledFindingsTest, BeliefsFollowEnteredFindings) {
    net->autoupdate = true;
    ASSERT_EQ(EnterStateFinding_bn(b, 0, true), nullptr);
    ASSERT_EQ(net->JuncStep, PROPAGATED_JS);
    EXPECT_NEAR(a->belief[0], 0.3 * 0.9 / (0.3 * 0.9 + 0.7 * 0.2), 1e-6);
    EXPECT_NEAR(net->findingsprob, 0.41, 1e-6);

    ASSERT_EQ(EnterStateFinding_bn(b, UNDEF_STATE, false), nullptr);
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({0.25f, 1}), true), nullptr);
    ASSERT_EQ(net->JuncStep, PROPAGATED_JS);
    const JointAnswer truth = EnumerateJoint(net);
    for (int s = 0; s < 2; ++s) {
        EXPECT_NEAR(a->belief[s], truth.beliefs[0][static_cast<size_t>(s)], 1e-6);
        EXPECT_NEAR(b->belief[s], truth.beliefs[1][static_cast<size_t>(s)], 1e-6);
    }
}

TEST_F(CompiledFindingsTest, ANewFindingMultipliesInAndAReplacedOneRefills) {
    net->autoupdate = true;
    ASSERT_EQ(EnterStateFinding_bn(a, UNDEF_STATE, false), noaction_sy);
    AutoUpdateBeliefs_bn(net, true);
    ASSERT_EQ(net->JuncStep, PROPAGATED_JS);
    net->autoupdate = false;

    ASSERT_EQ(EnterStateFinding_bn(b, 1, true), nullptr);
    EXPECT_EQ(net->JuncStep, FINDINGS_ENTERED_JS);
    ASSERT_EQ(EnterStateFinding_bn(b, 0, false), nullptr);
    EXPECT_EQ(net->JuncStep, TABLES_ALLOC_JS);

    net->autoupdate = true;
    AutoUpdateBeliefs_bn(net, true);
    net->autoupdate = false;
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({0.5f, 1}), true), nullptr);
    EXPECT_EQ(net->JuncStep, FINDINGS_ENTERED_JS);
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({1, 0.5f}), false), nullptr);
    EXPECT_EQ(net->JuncStep, TABLES_ALLOC_JS);

    net->autoupdate = true;
    AutoUpdateBeliefs_bn(net, true);
    EXPECT_NEAR(a->belief[0], 0.3 * 0.9 / (0.3 * 0.9 + 0.7 * 0.2 * 0.5), 1e-6);
}

// A (0.5, 0.5) with child B, P(b0 | A) = (0.9, 0.2), and B = b0 propagated.
class IncrementalFindingsTest : public TwoNodeFindingsTest {
  protected:
    void SetUp() override {
        TwoNodeFindingsTest::SetUp();
        Build({0.5f, 0.5f});
        net->autoupdate = true;
        ASSERT_EQ(EnterStateFinding_bn(b, 0, true), nullptr);
        ASSERT_EQ(net->JuncStep, PROPAGATED_JS);
    }
    // The beliefs of A and P(e) now, then those of the same findings from refilled tables.
    void ExpectRefillAgrees(double belief0, double probability) {
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "incremental" : "refilled");
            ASSERT_EQ(UpdateBeliefs_bn(net, false, false, true), nullptr);
            EXPECT_NEAR(a->belief[0], belief0, 1e-6);
            EXPECT_NEAR(net->findingsprob / probability, 1, 1e-6);
            const JointAnswer truth = EnumerateJoint(net);
            EXPECT_NEAR(net->findingsprob / truth.probfindings, 1, 1e-6);
            InvalidateCliqueTables_bn(net);
        }
    }
};

TEST_F(IncrementalFindingsTest, ASecondLikelihoodMultipliesOnlyItsOwnFactorIn) {
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({0.2f, 0.9f}), true), nullptr);
    ExpectRefillAgrees(0.5, 0.18);
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({0.7f, 0.4f}), true), nullptr);
    EXPECT_EQ(Likelihood(a), (std::vector<float>{0.2f * 0.7f, 0.9f * 0.4f}));
    ExpectRefillAgrees(0.126 / (0.126 + 0.072), 0.099);
    // A neutral factor changes nothing, P(e) included.
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({1, 1}), true), nullptr);
    ExpectRefillAgrees(0.126 / (0.126 + 0.072), 0.099);
}

// A likelihood that leaves one state possible becomes that state, and its weight stays in
// P(e) whichever road the findings took.
TEST_F(IncrementalFindingsTest, ALikelihoodsWeightStaysWithTheStateItBecomes) {
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({0.01f, 0}), true), nullptr);
    EXPECT_EQ(a->finding.state, 0);
    EXPECT_EQ(a->finding.likelihood, nullptr);
    ExpectRefillAgrees(1, 0.0045);
    // The same state again adds nothing.
    EXPECT_EQ(EnterStateFinding_bn(a, 0, true), noaction_sy);
    ExpectRefillAgrees(1, 0.0045);
    // B retracted and entered again refills the tables.
    ASSERT_EQ(EnterStateFinding_bn(b, UNDEF_STATE, false), nullptr);
    EXPECT_NEAR(net->findingsprob, 0.005, 1e-8);
    ASSERT_EQ(EnterStateFinding_bn(b, 0, true), nullptr);
    ExpectRefillAgrees(1, 0.0045);
    // A further factor at the state weighs it again; undo and redo take the weight along.
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({0.5f, 1}), true), nullptr);
    ExpectRefillAgrees(1, 0.00225);
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    ExpectRefillAgrees(1, 0.0045);
    ASSERT_TRUE(RedoLast_bn(net, ALL_STEPS));
    ExpectRefillAgrees(1, 0.00225);
    // Replaced by the plain state, the weight goes.
    ASSERT_EQ(EnterStateFinding_bn(a, 0, false), nullptr);
    ExpectRefillAgrees(1, 0.45);
}

// A likelihood of 0 for every state, which a net file may hold though no entry takes it,
// leaves no state possible: the findings are reported as inconsistent, never taken for an
// internal error, and the net answers again once the finding goes.
TEST_F(GraphNetFixture, ALikelihoodOfNoPossibleStateReadFromAFileIsReportedAsInconsistent) {
    const char* text = "// ~->[DNET-1]->~\n\nbnet z {\n"
                       "node A {kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); "
                       "probs = (0.5, 0.5); likelihood = (0, 0);};\n"
                       "node B {kind = NATURE; discrete = TRUE; states = (b0, b1); parents = (A); "
                       "probs = ((0.9, 0.1), (0.2, 0.8));};\n};\n";
    inchanrec_sy* chan = openinchan_sy(text, nullptr, FROM_STRING);
    ASSERT_NE(chan, nullptr);
    bnet* read = ReadNetText_bn(chan, nullptr);
    closeinchan_sy(&chan);
    ASSERT_NE(read, nullptr);
    bnode* a = read->nodes.items[0];
    ASSERT_NE(a->finding.likelihood, nullptr);
    CompileNet_bn(read);
    ASSERT_GE(read->JuncStep, HAS_JUNC_TREE_JS);
    const rept* report = UpdateBeliefs_bn(read, false, false, false);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(rept::hasflags(report, INCONSISTENT_FINDINGS_MASK)) << report->number;
    ASSERT_EQ(EnterStateFinding_bn(a, UNDEF_STATE, false), nullptr);
    ASSERT_EQ(UpdateBeliefs_bn(read, false, false, true), nullptr);
    EXPECT_NEAR(read->nodes.items[1]->belief[0], 0.55, 1e-6);
    FreeNetWithViews_bn(read);
}

// Likelihoods whose product lies below float's range are kept scaled, their scale kept
// with the finding, on every road.
TEST_F(IncrementalFindingsTest, AProductOfTinyLikelihoodsKeepsItsDigits) {
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({1e-25f, 3e-25f}), true), nullptr);
    ExpectRefillAgrees(0.9 / (0.9 + 0.6), 0.5 * (0.9e-25 + 0.6e-25));
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({2e-25f, 1e-25f}), true), nullptr);
    ExpectRefillAgrees(1.8 / (1.8 + 0.6), 0.5 * (1.8e-50 + 0.6e-50));
    // A tiny vector that leaves one state possible weighs that state by its entry.
    ASSERT_EQ(EnterStateFinding_bn(a, UNDEF_STATE, false), nullptr);
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({0, 1e-40f}), true), nullptr);
    EXPECT_EQ(a->finding.state, 1);
    ExpectRefillAgrees(0, 0.5 * 0.2 * static_cast<double>(1e-40f));
}

// Likelihoods whose product lies above float's range are kept scaled too: four factors of
// 2e10 and 1e10 would overflow a float's entries to infinity.
TEST_F(IncrementalFindingsTest, AProductOfHugeLikelihoodsStaysInRange) {
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({2e10f, 1e10f}), true), nullptr);
    ExpectRefillAgrees(0.9 * 16 / (0.9 * 16 + 0.2), 0.5 * (0.9 * 16e40 + 0.2 * 1e40));
}

// A state added over a likelihood keeps what the likelihood gave it.
TEST_F(IncrementalFindingsTest, AStateAddedOverALikelihoodKeepsItsEntry) {
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({0.2f, 0.9f}), true), nullptr);
    ASSERT_EQ(UpdateBeliefs_bn(net, false, false, true), nullptr);
    ASSERT_EQ(EnterStateFinding_bn(a, 1, true), nullptr);
    ExpectRefillAgrees(0, 0.5 * 0.2 * 0.9);
}

// A root whose first state has a prior below the smallest normal float, entered as found
// on a propagated net: the cut tables are rescaled, so no message overflows the float cells
// and every belief is a number near the joint's, as after a refill.
TEST_F(GraphNetFixture, AFindingOfDenormalPriorLeavesBeliefsThatAreNumbers) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        GraphNet graph(env);
        BuildRandomNet(graph, random, 7);
        bnode* root = graph.net->nodes.items[0];
        std::vector<float> prior(static_cast<size_t>(root->var.numstates), 0.5f);
        prior[0] = 3.3e-40f;
        GiveCPT(root, prior);
        CompileNet_bn(graph.net);
        graph.net->autoupdate = true;
        ASSERT_EQ(UpdateBeliefs_bn(graph.net, false, false, true), nullptr);
        ASSERT_EQ(EnterStateFinding_bn(root, 0, true), nullptr);
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(UpdateBeliefs_bn(graph.net, false, false, true), nullptr);
            const JointAnswer truth = EnumerateJoint(graph.net);
            EXPECT_NEAR(graph.net->findingsprob / truth.probfindings, 1, 1e-3);
            for (int i = 0; i < graph.net->nodes.count; ++i) {
                const bnode* node = graph.net->nodes.items[i];
                for (int s = 0; s < node->var.numstates; ++s)
                    ASSERT_NEAR(node->belief[s], truth.beliefs[static_cast<size_t>(i)][static_cast<size_t>(s)], 1e-3)
                        << node->var.name << " pass " << pass;
            }
            InvalidateCliqueTables_bn(graph.net);
        }
    }
}

// Nets whose findings take float tables to the edges of their range: every road gives the
// joint's answer, or reports the findings when float cannot hold them, never beliefs that
// are no number.
class FloatEdgeFindingsTest : public TwoNodeFindingsTest {
  protected:
    // The net with the given CPTs, updated by hand.
    void Build(const std::vector<float>& prior, const std::vector<float>& cpt, const std::vector<float>& cptc = {}) {
        TwoNodeFindingsTest::Build(prior, cpt, cptc);
        net->autoupdate = false;
        ASSERT_EQ(UpdateBeliefs_bn(net, false, false, true), nullptr);
    }
    // The findings as they stand, then from tables filled afresh: the joint's beliefs and
    // P(e) both times.
    void ExpectBothRoadsGiveTheJoint() {
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "as entered" : "refilled");
            ASSERT_EQ(UpdateBeliefs_bn(net, false, false, true), nullptr);
            const JointAnswer truth = EnumerateJoint(net);
            EXPECT_NEAR(net->findingsprob / truth.probfindings, 1, 1e-6);
            for (int32_t i = 0; i < net->nodes.count; ++i)
                for (int32_t s = 0; s < 2; ++s)
                    EXPECT_NEAR(net->nodes.items[i]->belief[s], truth.beliefs[static_cast<size_t>(i)][static_cast<size_t>(s)],
                                1e-6);
            InvalidateCliqueTables_bn(net);
        }
    }
    // The update reports the findings as inconsistent, and leaves no belief to read that is
    // no number.
    void ExpectReportedWithoutBeliefs() {
        const rept* report = UpdateBeliefs_bn(net, false, false, true);
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE(rept::hasflags(report, INCONSISTENT_FINDINGS_MASK)) << report->number;
        for (int32_t i = 0; i < net->nodes.count; ++i)
            for (int32_t s = 0; s < 2; ++s)
                EXPECT_TRUE(std::isfinite(net->nodes.items[i]->belief[s])) << net->nodes.items[i]->var.name;
    }
};

// Likelihoods far above 1 on both nodes of a clique: their product would overflow float
// cells, while what a likelihood reads back stays as entered.
TEST_F(FloatEdgeFindingsTest, LikelihoodsFarAboveOneInOneClique) {
    Build({0.3f, 0.7f}, {0.9f, 0.1f, 0.2f, 0.8f});
    ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({1e20f, 3e19f}), true), nullptr);
    ASSERT_EQ(UpdateBeliefs_bn(net, false, false, true), nullptr);
    ASSERT_EQ(EnterLikelihoodFinding_bn(b, NewVector({2e19f, 1e20f}), true), nullptr);
    ExpectBothRoadsGiveTheJoint();
    EXPECT_EQ(Likelihood(a), (std::vector<float>{1e20f, 3e19f}));
    EXPECT_EQ(Likelihood(b), (std::vector<float>{2e19f, 1e20f}));
}

// A finding of probability 1e-44, a product of ordinary floats, whose cells float holds
// only among its subnormal numbers: answered as the joint gives it, on both roads.
TEST_F(FloatEdgeFindingsTest, AFindingBelowFloatsRangeMadeOfOrdinaryFactors) {
    Build({1e-22f, 1}, {1e-22f, 1, 0, 1});
    ASSERT_EQ(EnterStateFinding_bn(b, 0, true), nullptr);
    ExpectBothRoadsGiveTheJoint();
    EXPECT_NEAR(net->findingsprob / (static_cast<double>(1e-22f) * 1e-22f), 1, 1e-6);
}

// A finding whose probability lies among float's subnormal numbers, found on a propagated
// net: a message's ratio then lies beyond float's range, and beliefs came out as no number.
// The findings are answered as the joint gives them, on both roads.
TEST_F(FloatEdgeFindingsTest, AFindingOfSubnormalProbabilityOnAPropagatedNet) {
    Build({1e-40f, 1}, {0.5f, 0.5f, 0, 1}, {0, 1, 1e-38f, 1});
    ASSERT_EQ(EnterStateFinding_bn(b, 0, true), nullptr);
    ExpectBothRoadsGiveTheJoint();
    EXPECT_EQ(a->belief[0], 1.0f);
}

// A finding of subnormal probability added to propagated tables is answered from tables
// filled afresh, and the line the update prints still gives the new finding's probability
// given the findings before it, not the probability of all of them.
TEST_F(FloatEdgeFindingsTest, ARefilledUpdatePrintsTheNewFindingsOwnProbability) {
    Build({1e-40f, 1}, {0.5f, 0.5f, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f});
    ShowMessages(true);
    bnode* c = net->nodes.items[2];
    ASSERT_EQ(EnterStateFinding_bn(c, 0, true), nullptr);
    ASSERT_EQ(UpdateBeliefs_bn(net, false, true, true), nullptr);
    EXPECT_EQ(display.messages, "Probability of new finding = 50 %, of all findings = 50 %.\n");
    display.messages.clear();
    ASSERT_EQ(EnterStateFinding_bn(b, 0, true), nullptr);
    ASSERT_EQ(UpdateBeliefs_bn(net, false, true, true), nullptr);
    EXPECT_NEAR(net->findingsprob / (0.25 * static_cast<double>(1e-40f)), 1, 1e-6);
    char line[200];
    std::snprintf(line, sizeof line, "Probability of new finding = %g %%, of all findings = %g %%.\n",
                  net->findingsprob / 0.5 * 100, net->findingsprob * 100);
    EXPECT_EQ(display.messages, line);
}

// A weight that leaves double's range (many tiny factors on one node) is reported, never
// answered with P(e) no number; a refused entry leaves the net as it was, the report
// included; the node's finding replaced, the net answers again.
TEST_F(FloatEdgeFindingsTest, AWeightBeyondDoubleIsReportedUntilReplaced) {
    Build({0.5f, 0.5f}, {0.9f, 0.1f, 0.2f, 0.8f});
    ASSERT_EQ(EnterStateFinding_bn(b, 0, true), nullptr);
    ASSERT_EQ(UpdateBeliefs_bn(net, false, false, true), nullptr);
    for (int k = 0; k < 16; ++k) ASSERT_EQ(EnterLikelihoodFinding_bn(a, NewVector({1e-25f, 1e-25f}), true), nullptr);
    ExpectReportedWithoutBeliefs();
    const rept* refused = EnterStateFinding_bn(b, 1, true);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->number, -3310);
    ExpectReportedWithoutBeliefs();
    ASSERT_EQ(EnterStateFinding_bn(a, 0, false), nullptr);
    ExpectBothRoadsGiveTheJoint();
    EXPECT_NEAR(net->findingsprob, 0.45, 1e-6);
}

}  // namespace
