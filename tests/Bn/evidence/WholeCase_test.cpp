// Whole cases as findings: what an entry clears, enters and reports, its one undo step and
// what Undo and Redo bring back (beliefs of a compiled net against enumeration included),
// constants, entries outside their nodes' states, sampled values as findings, and the state
// a value stands for.
#include "Bn/evidence/WholeCase.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "Basic/Memory.h"
#include "Basic/Ticks.h"
#include "Bn/evidence/Case.h"
#include "Bn/inference/Compile.h"
#include "Bn/api/CompileApi.h"
#include "Bn/evidence/Findings.h"
#include "Bn/inference/Propagate.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/Variable.h"
#include "support/BruteForce.h"
#include "support/FindingValues.h"
#include "support/GraphNetFixture.h"
#include "support/JuncTreeNets.h"
#include "support/UndoSteps.h"

namespace {

using Floats = std::vector<float>;

// A finding as a comparable record.
struct Finding {
    intstate state;
    double value;
    Floats likelihood;
    bool operator==(const Finding&) const = default;
};

// Copies the likelihood's entries into the record, so a snapshot taken before an entry stays valid
// when the node's vector is replaced or freed. A node without a vector compares equal to a record
// with an empty Floats.
Finding FindingOf(const bnode* node) {
    return {node->finding.state, node->finding.value,
            Entries(node->finding.likelihood, node->var.numstates)};
}

// A node list over the vector's storage.
struct ListOf {
    // The parameter hides the member of the same name and has been moved from by the time the body
    // runs, hence this->nodes. The list borrows the vector's buffer, so the vector must not grow
    // after construction.
    explicit ListOf(std::vector<bnode*> nodes) : nodes(std::move(nodes)) {
        list.items = this->nodes.data();
        list.count = list.capacity = static_cast<int32_t>(this->nodes.size());
    }
    std::vector<bnode*> nodes;
    bndlist list;
};

// A setting over nodes of its own list, freed with it.
class TestCase {
  public:
    // Entry i of icase belongs to node i of the vector passed in, which is how the tests address
    // entries. The member nodes_ is built before this body runs and destroyed after the
    // destructor's body, so its list is there for both InitCase_bn and FreeCaseValueArray_bn.
    explicit TestCase(std::vector<bnode*> nodes) : nodes_(std::move(nodes)) {
        InitCase_bn(&icase, &nodes_.list, false);
    }
    ~TestCase() { FreeCaseValueArray_bn(&icase); }
    // The destructor frees the value array, so a copy sharing it would free it a second time.
    TestCase(const TestCase&) = delete;
    TestCase& operator=(const TestCase&) = delete;

    Case icase;

  private:
    ListOf nodes_;
};

class WholeCaseTest : public GraphNetFixture {
  protected:
    void SetUp() override {
        // The base must come first, because it provides the graph used below. The state counts 2,
        // 3 and 2 fix the length of each likelihood vector the tests hand to these nodes.
        GraphNetFixture::SetUp();
        a = graph->Node("A", NATURE_NODE, 2);
        b = graph->Node("B", NATURE_NODE, 3);
        c = graph->Node("C", NATURE_NODE, 2);
    }
    bool Undo() { return UndoLast_bn(net, zerotik_ut, false); }
    bool Redo() { return RedoLast_bn(net, maxtik_ut); }

    bnode* a = nullptr;
    bnode* b = nullptr;
    bnode* c = nullptr;
};

TEST_F(WholeCaseTest, ListedNodesOutsideTheSettingLoseFindingsAndOneUndoRestoresAll) {
    // Findings are written straight into the nodes, which leaves no undo step behind, so the one
    // step counted later is that of the entry.
    a->finding.state = 0;
    c->finding.likelihood = NewVector({1, 0.5f});
    const Finding before[] = {FindingOf(a), FindingOf(b), FindingOf(c)};
    TestCase setting({a, b});
    setting.icase.entries[0].state = 1;
    setting.icase.entries[1].likelihood = NewVector({0, 1, 0.5f});
    // C is listed but has no entry in the setting, so the entry must take its likelihood away.
    ListOf list({a, b, c});

    bool had = false, changed = false;
    EnterICase_bn(setting.icase, &list.list, CASE_UNDO_STEP, false, &had, &changed);
    // Both flags are true here: A and C held findings beforehand, and each of the three nodes ends
    // with a different one.
    EXPECT_TRUE(had);
    EXPECT_TRUE(changed);
    const Finding after[] = {
        {1, UNDEF_DBL, {}}, {UNDEF_STATE, UNDEF_DBL, {0, 1, 0.5f}}, {UNDEF_STATE, UNDEF_DBL, {}}};
    EXPECT_EQ(FindingOf(a), after[0]);
    EXPECT_EQ(FindingOf(b), after[1]);
    EXPECT_EQ(FindingOf(c), after[2]);
    // The node holds a vector of its own. Sharing the setting's would leave it dangling once
    // TestCase frees the entries.
    EXPECT_NE(b->finding.likelihood, setting.icase.entries[1].likelihood);
    // The belief follows the finding even though this net was not compiled: state 1 of 2 gives {0,
    // 1}, and the undo below, back to state 0, gives {1, 0}.
    EXPECT_EQ(Entries(a->belief, 2), (Floats{0, 1}));

    ASSERT_EQ(CountSteps(net->undos), 1);
    EXPECT_EQ(net->undos->code, CASE_ENTRY_UNDO_bn);
    EXPECT_EQ(net->undos->weight, (3 + 7) * 16);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(FindingOf(a), before[0]);
    EXPECT_EQ(FindingOf(b), before[1]);
    EXPECT_EQ(FindingOf(c), before[2]);
    EXPECT_EQ(Entries(a->belief, 2), (Floats{1, 0}));
    ASSERT_TRUE(Redo());
    EXPECT_EQ(FindingOf(a), after[0]);
    EXPECT_EQ(FindingOf(b), after[1]);
    EXPECT_EQ(FindingOf(c), after[2]);
}

TEST_F(WholeCaseTest, SecondEntryOfTheSameSettingChangesNothingAndUndoModesDecideTheStep) {
    TestCase setting({a, b});
    setting.icase.entries[0].state = 1;
    setting.icase.entries[1].likelihood = NewVector({0, 1, 0.5f});
    bool had = false, changed = false;
    // With a null list, just the setting's own nodes are handled. CASE_UNDO_NONE lets the findings
    // change without adding a step.
    EnterICase_bn(setting.icase, nullptr, CASE_UNDO_NONE, false, &had, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(CountSteps(net->undos), 0);
    // The same likelihood bytes in another vector count as unchanged.
    EnterICase_bn(setting.icase, nullptr, CASE_UNDO_BY_NET, false, &had, &changed);
    // The findings left by the first entry count as had, although entering them again changes
    // nothing. A step is still recorded for such an entry.
    EXPECT_TRUE(had);
    EXPECT_FALSE(changed);
    EXPECT_EQ(CountSteps(net->undos), 1); // the net's flag is set when it is made

    // With the flag off, CASE_UNDO_BY_NET adds no step, so the count stays at 1 even though this
    // entry does change B.
    net->caseundo = false;
    // Entry 1 now has neither a state nor a likelihood, which means that B is to have no finding.
    // A's entry still matches its node, so the reported change comes from B alone.
    setting.icase.entries[1].freelikelihood(); // no vector against the node's vector
    EnterICase_bn(setting.icase, nullptr, CASE_UNDO_BY_NET, false, &had, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(b->finding.likelihood, nullptr);
    EXPECT_EQ(CountSteps(net->undos), 1);

    // Outputs are optional; an empty setting with no list changes nothing.
    TestCase empty({});
    // CASE_UNDO_STEP asks for a step, yet none is added when there is no node to handle.
    EnterICase_bn(empty.icase, nullptr, CASE_UNDO_STEP, false, nullptr, nullptr);
    EXPECT_EQ(CountSteps(net->undos), 1);
    EnterICase_bn(empty.icase, nullptr, CASE_UNDO_STEP, false, &had, &changed);
    // A still holds state 1 at this point, so this flag tells about the nodes the call handles and
    // not about the whole net.
    EXPECT_FALSE(had);
    EXPECT_FALSE(changed);
}

TEST_F(WholeCaseTest, SkippedConstantsKeepTheirFindingsUnlessListedOutsideTheSetting) {
    bnode* k = graph->Node("K", CONSTANT_NODE, 2);
    bnode* l = graph->Node("L", CONSTANT_NODE, 2);
    k->finding.state = 0;
    l->finding.state = 1;
    TestCase setting({a, k});
    setting.icase.entries[0].state = 1;
    setting.icase.entries[1].state = 1;
    ListOf list({a, k, l});
    bool had = false, changed = false;
    // Skipping protects a constant that has an entry: K keeps 0 although its entry says 1. L has
    // no entry and is listed, so it is cleared in spite of the skipping.
    EnterICase_bn(setting.icase, &list.list, CASE_UNDO_NONE, true, &had, &changed);
    EXPECT_EQ(a->finding.state, 1);
    EXPECT_EQ(k->finding.state, 0);
    EXPECT_EQ(l->finding.state, UNDEF_STATE);

    // The same setting without skipping now reaches K and replaces its 0 by 1.
    EnterICase_bn(setting.icase, &list.list, CASE_UNDO_NONE, false, &had, &changed);
    EXPECT_EQ(k->finding.state, 1);
}

TEST_F(WholeCaseTest, EntriesOutsideTheirNodesStatesArePassedOver) {
    TestCase setting({a, b});
    // A has states 0 and 1, so 5 is outside them. The 2 for B is the last valid state of three,
    // which lets the test tell a skipped entry from an abandoned call.
    setting.icase.entries[0].state = 5;
    setting.icase.entries[1].state = 2;
    // One error is expected from each of the two calls below, as each meets the bad entry for A
    // once.
    ExpectInternalErrors(2);
    bool had = false, changed = false;
    EnterICase_bn(setting.icase, nullptr, CASE_UNDO_NONE, false, &had, &changed); // Skip: gives up
    // Giving up at A also leaves B without its valid state. Automatic updating must be on again
    // afterwards, even on this early way out.
    EXPECT_EQ(a->finding.state, UNDEF_STATE);
    EXPECT_EQ(b->finding.state, UNDEF_STATE);
    EXPECT_TRUE(net->autoupdate);
    // IMPOSS_STATE is refused as a finding in the same way as a number past the last state.
    setting.icase.entries[0].state = IMPOSS_STATE;
    // The scripted key answers the error with Proceed, so the loop goes on to B and enters its 2.
    ScriptKeys("P");
    EnterICase_bn(setting.icase, nullptr, CASE_UNDO_NONE, false, &had,
                  &changed); // Proceed: passes over
    EXPECT_EQ(a->finding.state, UNDEF_STATE);
    EXPECT_EQ(b->finding.state, 2);
}

// ---- A compiled net ----

class CompiledCaseTest : public WholeCaseTest {
  protected:
    void SetUp() override {
        WholeCaseTest::SetUp();
        // The links come before the tables because a table's size depends on the parents. B's six
        // numbers are two rows of three: {0.5, 0.3, 0.2} for A = 0 and {0.1, 0.1, 0.8} for A = 1.
        graph->Link(a, b);
        graph->Link(a, c);
        GiveCPT(a, {0.3f, 0.7f});
        GiveCPT(b, {0.5f, 0.3f, 0.2f, 0.1f, 0.1f, 0.8f});
        GiveCPT(c, {0.9f, 0.1f, 0.4f, 0.6f});
        CompileNet_bn(net);
        ASSERT_GE(net->JuncStep, HAS_JUNC_TREE_JS);
        // Automatic updating is turned on after compiling, and the net must be propagated at once,
        // so each test starts from up-to-date beliefs.
        AutoUpdateBeliefs_bn(net, true);
        ASSERT_EQ(net->JuncStep, PROPAGATED_JS);
    }
    // EnumerateJoint is run afresh on each call, so the comparison uses the findings the net holds
    // at that moment. Its beliefs are indexed by position in net->nodes, which is why the loop
    // keeps the index i when it passes over nodes of other kinds.
    void ExpectBeliefsOfEnumeration() {
        const JointAnswer truth = EnumerateJoint(net);
        for (int32_t i = 0; i < net->nodes.num(); ++i) {
            const bnode* node = net->nodes[i];
            if (node->kind != NATURE_NODE) continue;
            for (int32_t s = 0; s < node->var.numstates; ++s)
                EXPECT_NEAR(node->belief[s],
                            truth.beliefs[static_cast<size_t>(i)][static_cast<size_t>(s)], 1e-6)
                    << node->var.name << " " << s;
        }
    }
};

TEST_F(CompiledCaseTest, BeliefsFollowTheEntryItsUndoAndItsRedo) {
    // C gets a finding that the setting does not repeat: its entry for C stays empty, so entering
    // the setting has to clear it.
    ASSERT_EQ(EnterStateFinding_bn(c, 1, true), nullptr);
    TestCase setting({b, c});
    // With this vector on B and C cleared, A = 0 weighs 0.3 * (0.25 * 0.5 + 0.3) = 0.1275 and A =
    // 1 weighs 0.7 * (0.25 * 0.1 + 0.1) = 0.0875, so the belief in A = 0 becomes about 0.593.
    setting.icase.entries[0].likelihood = NewVector({0.25f, 1, 0});
    EnterICase_bn(setting.icase, nullptr, CASE_UNDO_STEP, false, nullptr, nullptr);
    EXPECT_TRUE(net->autoupdate);
    ASSERT_EQ(net->JuncStep, PROPAGATED_JS);
    EXPECT_EQ(c->finding.state, UNDEF_STATE);
    ExpectBeliefsOfEnumeration();

    // Undo must propagate too and not just restore findings. With C = 1 alone, the weights are 0.3
    // * 0.1 = 0.03 and 0.7 * 0.6 = 0.42, so the belief in A = 0 falls to about 0.067.
    ASSERT_TRUE(Undo());
    ASSERT_EQ(net->JuncStep, PROPAGATED_JS);
    EXPECT_EQ(c->finding.state, 1);
    EXPECT_EQ(b->finding.likelihood, nullptr);
    ExpectBeliefsOfEnumeration();
    ASSERT_TRUE(Redo());
    ExpectBeliefsOfEnumeration();

    // Without automatic updating the entry leaves the clique tables to be refilled.
    net->autoupdate = false;
    setting.icase.entries[1].state = 0;
    EnterICase_bn(setting.icase, nullptr, CASE_UNDO_NONE, false, nullptr, nullptr);
    EXPECT_FALSE(net->autoupdate);
    EXPECT_EQ(net->JuncStep, TABLES_ALLOC_JS);
}

TEST_F(CompiledCaseTest, AConstantsChangedFindingUncompilesTheNet) {
    bnode* k = graph->Node("K", CONSTANT_NODE, 2);
    k->finding.state = 0;
    // A's entry is empty and A has no finding, so the loss of K's finding is the one change this
    // entry makes.
    TestCase setting({a});
    ListOf list({a, k});
    EnterICase_bn(setting.icase, &list.list, CASE_UNDO_NONE, false, nullptr, nullptr);
    EXPECT_EQ(k->finding.state, UNDEF_STATE);
    EXPECT_EQ(net->JuncStep, NOT_COMPILED_JS);
}

// ---- Sampled values ----

TEST_F(WholeCaseTest, SampledStatesAndValuesBecomeFindings) {
    bnode* levels = graph->Node("Levels", NATURE_NODE, 3);
    // Three levels for three states are point values, one per state. The continuous node below has
    // three thresholds for two states, so its state i covers the range from threshold i to
    // threshold i + 1.
    GiveLevels(levels, {1, 2, 3});
    bnode* ranges = graph->Node("Ranges", NATURE_NODE, 2);
    ranges->var.discrete = CONTINUOUS;
    GiveLevels(ranges, {0, 5, 10});
    bnode* k = graph->Node("K", CONSTANT_NODE, 2);
    k->finding.state = 1;
    // The sampled state must replace this likelihood and not sit beside it.
    a->finding.likelihood = NewVector({1, 0.5f});

    struct Sample {
        bnode* node;
        intstate state39;
        double curvalue;
        Finding finding;
    };
    // The value 2.00001 is close enough to level 2 to give state 1, and 7.5 lies between 5 and 10,
    // which is also state 1. The value is stored as sampled, not rounded to the level. B has
    // neither a state nor a value and so ends without a finding.
    const Sample samples[] = {
        {a, 1, UNDEF_DBL, {1, UNDEF_DBL, {}}},
        {levels, UNDEF_STATE, 2.00001, {1, 2.00001, {}}},
        {ranges, UNDEF_STATE, 7.5, {1, 7.5, {}}},
        {b, UNDEF_STATE, UNDEF_DBL, {UNDEF_STATE, UNDEF_DBL, {}}},
    };
    std::vector<bnode*> nodes;
    for (const Sample& s : samples) {
        s.node->state39 = s.state39;
        s.node->curvalue = s.curvalue;
        nodes.push_back(s.node);
    }
    // K's sampled state differs from its finding of 1, so the check below shows that the true
    // argument makes the call skip constants.
    k->state39 = 0;
    nodes.push_back(k);
    ListOf list(nodes);
    bool had = false, changed = false;
    EnterSampledValues_bn(list.list, true, &had, &changed);
    for (const Sample& s : samples)
        EXPECT_EQ(FindingOf(s.node), s.finding) << s.node->var.name;
    EXPECT_EQ(k->finding.state, 1);
    EXPECT_TRUE(had);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Entries(a->belief, 2), (Floats{0, 1}));
    // B has no finding, parents or table, and its belief is uniform over its three states.
    EXPECT_EQ(Entries(b->belief, 3), (Floats{1.0f / 3, 1.0f / 3, 1.0f / 3}));
    EXPECT_EQ(CountSteps(net->undos), 0);

    // A value outside the thresholds is kept without a state; a state gives its level.
    ranges->curvalue = 12;
    levels->state39 = 2;
    levels->curvalue = UNDEF_DBL;
    EnterSampledValues_bn(list.list, true, &had, &changed);
    EXPECT_EQ(FindingOf(ranges), (Finding{UNDEF_STATE, 12, {}}));
    EXPECT_EQ(FindingOf(levels), (Finding{2, 3, {}}));

    // The same sample again changes nothing.
    levels->curvalue = 3;
    EnterSampledValues_bn(list.list, true, &had, &changed);
    EXPECT_TRUE(had);
    EXPECT_FALSE(changed);

    ExpectInternalErrors(1);
    // B's states are 0 to 2, so 3 is the first number past the end. It is reported as an internal
    // error and B stays without a finding.
    b->state39 = 3;
    EnterSampledValues_bn(list.list, true, &had, &changed);
    EXPECT_EQ(b->finding.state, UNDEF_STATE);
}

TEST(StateWithValue, NearestLevelWithinTheTolerance) {
    Variable var;
    var.discrete = DISCRETE;
    var.numstates = 3;
    double levels[] = {1, 2, 3};
    var.levels = levels;
    // A difference of 0.00001 is accepted, while 0.0001 from level 3 is already too much. The
    // value 2.5, halfway between two levels, gets no state instead of being rounded to a
    // neighbour.
    EXPECT_EQ(StateWithValue_bn(var, 2.00001), 1);
    EXPECT_EQ(StateWithValue_bn(var, 2.5), UNDEF_STATE);
    EXPECT_EQ(StateWithValue_bn(var, 3.0001), UNDEF_STATE);
    // When two states share a level, the first of them is the answer.
    double repeated[] = {1, 1, 3};
    var.levels = repeated;
    EXPECT_EQ(StateWithValue_bn(var, 1), 0);
    // Without levels, no value can be matched to a state, even for a variable that has states.
    var.levels = nullptr;
    EXPECT_EQ(StateWithValue_bn(var, 1), UNDEF_STATE);
}

} // namespace
