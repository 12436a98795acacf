// Belief validity: prior beliefs from parentless CPTs (undefined entries, scale factors,
// counts) and the uniform fallback; invalidation along d-connection after findings and
// edits, sparing nodes that hold their own finding; and the structure-change notice on an
// uncompiled net.
#include "Bn/edit/BeliefValidity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Basic/Ticks.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/SliceVector.h"
#include "support/BNUtilsFixture.h"
#include "support/GraphNetFixture.h"

namespace {

// Prior-belief tests fill a parentless node's table, have its beliefs computed and compare the
// resulting array with the values worked out by hand. Invalidation tests start from a small net
// whose nodes are flagged current, set findings directly on the nodes, run one invalidation and
// read back which flags were cleared. The net and its flags are shared within a test, so
// AllCurrent has to run before a further invalidation, or Stale would also report nodes left over
// from the previous one.
class BeliefValidityTest : public GraphNetOn<BNUtilsFixture> {
  protected:
    // A parentless node of three states whose CPT holds `cells`.
    bnode* Prior(const char* name, std::vector<float> cells, double factor = 1.0) {
        // The state count follows the number of cells, so a two-cell list makes a two-state node.
        bnode* node = graph->Node(name, NATURE_NODE, static_cast<int32_t>(cells.size()));
        GraphNet::GiveCPT(node, 0.0f);
        for (size_t i = 0; i < cells.size(); ++i)
            node->rel.probs.table[i] = cells[i];
        node->rel.probs.factor = factor;
        return node;
    }
    static std::vector<float> Beliefs(const bnode* node) {
        // A node without a belief array gives an empty vector, so a comparison fails on its size
        // instead of reading through null.
        if (!node->belief) return {};
        return {node->belief, node->belief + node->var.numstates};
    }
    void AllCurrent() {
        for (int32_t i = 0; i < net->nodes.num(); ++i)
            net->nodes[i]->beliefvalid = true;
        // The net has a flag of its own beside those of the nodes: -1 is the value set here, and
        // tests expect 0 once beliefs have been invalidated.
        net->beliefvalid = -1;
    }
    std::string Stale() const {
        // Names are joined in net order without a separator, which stays readable because the
        // invalidation nodes have one-letter names.
        std::string names;
        for (int32_t i = 0; i < net->nodes.num(); ++i)
            if (!net->nodes[i]->beliefvalid) names += net->nodes[i]->var.name;
        return names;
    }

};

void ExpectBeliefs(const std::vector<float>& got, const std::vector<float>& want) {
    // A size mismatch leaves this helper at once, so the loop cannot index past the end of the
    // shorter vector.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}

TEST_F(BeliefValidityTest, ParentlessCPTGivesItsProbabilities) {
    const float U = UNDEF_FLT;
    struct Case {
        std::vector<float> cells;
        double factor;
        std::vector<float> beliefs;
    };
    // Undefined cells share what the defined ones leave of 1: after 0.2, the two others get 0.8 /
    // 2 = 0.4. Where the defined cells already exceed 1, as 0.7 + 0.5 does, the undefined one gets
    // 0 and the others are not rescaled.
    const Case cases[] = {
        {{0.2f, U, U}, 1.0, {0.2f, 0.4f, 0.4f}},
        {{0.7f, 0.5f, U}, 1.0, {0.7f, 0.5f, 0.0f}},
        {{0.1f, 0.6f, 0.3f}, 1.0, {0.1f, 0.6f, 0.3f}},
        {{2.0f, 6.0f, U}, 0.1, {0.2f, 0.6f, 0.2f}}, // cells are scaled by the factor
    };
    for (const Case& c : cases) {
        bnode* node = Prior("P", c.cells, c.factor);
        ComputePriorBeliefs_bn(node);
        ExpectBeliefs(Beliefs(node), c.beliefs);
    }
}

TEST_F(BeliefValidityTest, CountsAreNormalisedAndTheTableKept) {
    bnode* counted = Prior("C", {2.0f, 6.0f, 0.0f}, 0.5);
    // With this flag off the cells are counts: 2 and 6 of 8 give 0.25 and 0.75, and the factor of
    // 0.5 cancels out.
    counted->rel.probscurrent = false;
    ComputePriorBeliefs_bn(counted);
    ExpectBeliefs(Beliefs(counted), {0.25f, 0.75f, 0.0f});
    // Normalising happens in the belief array alone; the flag, cells and factor must come through
    // unchanged.
    EXPECT_FALSE(counted->rel.probscurrent);
    EXPECT_EQ(counted->rel.probs.table[1], 6.0f);
    EXPECT_EQ(counted->rel.probs.factor, 0.5);

    bnode* nothing = Prior("Z", {0.0f, 0.0f, 0.0f});
    // Counts that sum to zero cannot be divided by their sum, so the result is uniform.
    nothing->rel.probscurrent = false;
    ComputePriorBeliefs_bn(nothing);
    ExpectBeliefs(Beliefs(nothing), {1 / 3.0f, 1 / 3.0f, 1 / 3.0f});
}

TEST_F(BeliefValidityTest, OtherNodesGetUniformOrNothing) {
    bnode* parent = Prior("A", {0.9f, 0.1f});
    bnode* child = graph->Node("B", NATURE_NODE, 4);
    graph->Link(parent, child);
    // The table is there but must not be used: the cells of 0.5 would show up in beliefs that are
    // expected to be 1/4.
    GraphNet::GiveCPT(child, 0.5f);
    bnode* bare = graph->Node("C", DECISION_NODE, 2);
    bnode* constant = graph->Node("K", CONSTANT_NODE, 2);
    bnode* utility = graph->Node("U", UTILITY_NODE, 0);
    for (bnode* node : {child, bare, constant, utility})
        ComputePriorBeliefs_bn(node);
    ExpectBeliefs(Beliefs(child), {0.25f, 0.25f, 0.25f, 0.25f});
    ExpectBeliefs(Beliefs(bare), {0.5f, 0.5f});
    EXPECT_EQ(constant->belief, nullptr);
    EXPECT_EQ(utility->belief, nullptr);
}

// A -> B -> C, and D -> E <- F; nothing else is linked.
class InvalidationTest : public BeliefValidityTest {
  protected:
    void SetUp() override {
        BeliefValidityTest::SetUp();
        for (const char* name : {"A", "B", "C", "D", "E", "F"})
            graph->Node(name);
        // Indices follow the order of creation, so 0 to 5 stand for A to F.
        graph->Link(n(0), n(1));
        graph->Link(n(1), n(2));
        graph->Link(n(3), n(4));
        graph->Link(n(5), n(4));
        AllCurrent();
    }
    bnode* n(int32_t i) const { return net->nodes[i]; }
};

TEST_F(InvalidationTest, FindingReachesTheDConnectedNodesButNotObservedOnes) {
    n(1)->finding.state = 0;
    InvalidateBeliefsByFinding_bn(n(1));
    EXPECT_EQ(Stale(), "AC"); // B keeps its flag: its finding decides it
    EXPECT_EQ(net->beliefvalid, 0);

    // B's finding stays set, which does not matter here because no link joins its chain to D, E
    // and F.
    AllCurrent();
    n(4)->finding.state = 1; // the collider observed opens D - E - F
    InvalidateBeliefsByFinding_bn(n(4));
    EXPECT_EQ(Stale(), "DF");
}

TEST_F(InvalidationTest, EditReachesDownstreamAndStopsAtUnobservedColliders) {
    n(1)->finding.state = 0;
    InvalidateBeliefsByEdit_bn(n(0));
    EXPECT_EQ(Stale(), "A"); // B's finding blocks C

    AllCurrent();
    InvalidateBeliefsByEdit_bn(n(3));
    EXPECT_EQ(Stale(), "DE"); // F is behind the unobserved collider E

    AllCurrent();
    // A state of -1 must not count as a finding, or C would be missing from the stale names below.
    n(2)->finding.state = -1; // no finding: from B on, the chain is open
    n(1)->finding.state = UNDEF_STATE;
    bndlist start;
    start.add(n(0));
    start.add(n(5));
    // A reaches B and C, and F reaches its child E, but D stays current behind the unobserved
    // collider.
    InvalidateListBeliefsByEdit_bn(start);
    start.freearray();
    EXPECT_EQ(Stale(), "ABCEF");
}

TEST_F(InvalidationTest, RealFindingsOfContinuousNodesCountAsTheirOwn) {
    n(2)->var.discrete = CONTINUOUS;
    // With no states, the finding is the real number in finding.value, and that alone must keep C
    // current.
    n(2)->var.numstates = 0;
    n(2)->finding.value = 3.5;
    InvalidateNetBeliefs_bn(net);
    EXPECT_EQ(Stale(), "ABDEF");
}

TEST_F(InvalidationTest, DecisionNodesAreTakenWhenTheNetIsPropagated) {
    bnode* decision = graph->Node("G", DECISION_NODE);
    decision->finding.state = 0;
    bndlist only = ListOf({decision});

    InvalidateUnfoundBeliefs_bn(only); // not propagated: its beliefs are not current
    // This is still the -1 that SetUp left.
    EXPECT_EQ(net->beliefvalid, -1);

    net->JuncStep = PROPAGATED_JS; // stands for a compiled, propagated net
    InvalidateUnfoundBeliefs_bn(only);
    EXPECT_EQ(net->beliefvalid, 0);
    net->JuncStep = NOT_COMPILED_JS;
    only.freearray();
}

TEST_F(InvalidationTest, StructureNoticeOnAnUncompiledNet) {
    bnode* constant = graph->Node("K", CONSTANT_NODE);
    constant->finding.state = 1;
    AllCurrent();
    n(0)->samplebounds = NewSliceVector_bn(n(0), 1.0);
    // Making the stamps equal lets the later comparison show that the notice moved the current
    // one.
    net->savedstamp = net->curstamp;
    const tik before = net->curstamp;

    EXPECT_EQ(NoteStructureChanged_bn(constant), constant);
    EXPECT_EQ(Stale(), "ABCDEF"); // the constant holds its value
    EXPECT_EQ(net->beliefvalid, 0);
    EXPECT_EQ(n(0)->samplebounds, nullptr);
    EXPECT_EQ(net->JuncStep, NOT_COMPILED_JS);
    EXPECT_GT(net->curstamp, before);
    EXPECT_NE(constant->whenchanged, 0);

    // A node in no net, like a null one, is simply handed back; the test still has to delete it.
    bnode* loose = NewBNode_bn(nullptr, newstr_ut("Loose"));
    EXPECT_EQ(NoteStructureChanged_bn(loose), loose);
    EXPECT_EQ(NoteStructureChanged_bn(nullptr), nullptr);
    DeleteBNode_bn(loose);
}

} // namespace
