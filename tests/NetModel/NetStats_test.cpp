/*
 * Runs counters over the node lists of small nets and compares them with counts done by hand, then
 * checks the flags that say whether beliefs are current. The counters hand back results through
 * pointers or as return values, so they are tested apart from the statistics fields of the net.
 * Belief validity has a flag on the node and a summary on the net: SetBeliefValid_bn marks a node
 * and makes the summary undecided (-1), and AreNetBeliefsValid_bn settles it to 0 or 1.
 */
#include "NetModel/NetStats.h"

#include <gtest/gtest.h>

#include <climits>

#include "Basic/Memory.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/BeliefFlags.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/BNUtilsFixture.h"
#include "support/TestNets.h"

namespace {

class NetStatsTest : public BNUtilsFixture {};

TEST_F(NetStatsTest, NewNetHasNothingComputed) {
    TestNet t(env);
    const bnet* net = t.net;
    // -1 stands for not computed, which keeps 0 free as a real count; numsubnets is the exception
    // and starts at 0.
    for (int32_t count : {net->numcycles, net->numnaturenodes, net->numdecnnodes, net->numutilnodes,
                          net->numconstnodes, net->numlinks, net->numstublinks, net->numdelaylinks,
                          net->numloops, net->nozeroprobs, net->numevidnodes,
                          net->numlikelihoodnodes})
        EXPECT_EQ(count, -1);
    EXPECT_EQ(net->numcptentries, -1.0);
    EXPECT_EQ(net->numdecnconds, -1.0);
    EXPECT_EQ(net->numsubnets, 0);
    EXPECT_FALSE(net->statsvalid);
}

TEST_F(NetStatsTest, NodesCountByKindAndFinding) {
    TestNet t(env);
    bnode* nature = t.Node("N", 2, NATURE_NODE);
    bnode* withlikelihood = t.Node("L", 2, NATURE_NODE);
    bnode* both = t.Node("Both", 2, NATURE_NODE);
    bnode* decision = t.Node("D", 2, DECISION_NODE);
    bnode* utility = t.Node("U", 0, UTILITY_NODE);
    bnode* constant = t.Node("K", 0, CONSTANT_NODE);
    // This kind falls into none of the tallies, so the kind counts below add up to 7 for 8 nodes.
    t.Node("Other", 2, ADVERSARY_NODE);
    bnode* stub = NewStubNode_bn(newstr_ut("S"));  // counted from the node list here
    t.net->nodes.add(stub);
    nature->finding.state = 1;
    withlikelihood->finding.likelihood = newarray_ut<float>(2);
    both->finding.likelihood = newarray_ut<float>(2);
    both->finding.state = 0;  // a state too: a finding, not a likelihood
    decision->finding.state = 0;
    utility->finding.value = 3.5;
    constant->finding.value = 1.0;  // a constant counts as constant only

    int32_t stubs = 0, natures = 0, decisions = 0, utilities = 0, constants = 0, findings = 0,
            likelihoods = 0;
    CountNodeKinds_bn(t.net->nodes, &stubs, &natures, &decisions, &utilities, &constants,
                      &findings, &likelihoods);
    EXPECT_EQ(stubs, 1);
    EXPECT_EQ(natures, 3);
    EXPECT_EQ(decisions, 1);
    EXPECT_EQ(utilities, 1);
    EXPECT_EQ(constants, 1);
    // N, Both, D and U have findings; L has only a likelihood and K is left out.
    EXPECT_EQ(findings, 4);
    EXPECT_EQ(likelihoods, 1);
    CountNodeKinds_bn(t.net->nodes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(NetStatsTest, LinksFromPlaceholdersAndDelays) {
    TestNet t(env);
    bnode* a = t.Node("A");
    bnode* c = t.Node("C");
    bnode* stub = t.Stub("S");
    // The same parent twice makes two links, and each is counted.
    TestNet::Links({stub, stub}, a);
    int32_t real = -1, fromstubs = -1;
    CountLinks_bn(t.net->nodes, &real, &fromstubs);
    EXPECT_EQ(real, 0);
    EXPECT_EQ(fromstubs, 2);

    TestNet::Links({a, a, stub}, c);
    CountLinks_bn(t.net->nodes, &real, &fromstubs);
    EXPECT_EQ(real, 2);
    // The counts start afresh at each call: one new placeholder link beside the two of A gives 3,
    // where adding to the earlier 2 would give 5.
    EXPECT_EQ(fromstubs, 3);

    EXPECT_EQ(CountDelayedLinks_bn(t.net->nodes), 0);
    t.net->numdimensions = 2;
    // C has three parents and the net two dimensions, so 3 x 2 = 6 values. A link counts once if
    // either of its values is non-zero: 0,0 does not, 1,0 and 0,2 do.
    c->delays = newarray_ut<double>(6);
    const double delays[6] = {0, 0, 1, 0, 0, 2};  // slot-major: slots 1 and 2 delayed
    for (int i = 0; i < 6; ++i)
        c->delays[i] = delays[i];
    EXPECT_EQ(CountDelayedLinks_bn(t.net->nodes), 2);
}

TEST_F(NetStatsTest, FirstZeroCellAmongNatureNodes) {
    TestNet t(env);
    bnode* decision = t.Node("D", 2, DECISION_NODE);
    bnode* full = t.Node("Full", 2);
    bnode* zero = t.Node("Zero", 2);
    for (bnode* node : {decision, full, zero}) {
        node->rel.probs.AllocPotTable();
        node->rel.probs.FillPot(0.5f);
    }
    EXPECT_EQ(FirstZeroProbNode_bn(t.net->nodes), nullptr);
    // A zero in a decision node's table is passed over.
    decision->rel.probs.table[0] = 0;
    EXPECT_EQ(FirstZeroProbNode_bn(t.net->nodes), nullptr);
    zero->rel.probs.table[1] = 0;
    EXPECT_EQ(FirstZeroProbNode_bn(t.net->nodes), zero);
}

TEST_F(NetStatsTest, TableSizesCountOnlyTablesThatAreThere) {
    TestNet t(env);
    bnode* p = t.Node("P", 3);
    bnode* q = t.Node("Q", 3);
    bnode* n = t.Node("N", 2);
    bnode* d = t.Node("D", 2, DECISION_NODE);
    bnode* u = t.Node("U", 0, UTILITY_NODE);
    TestNet::Links({p, q}, n);
    TestNet::Link(p, d);
    TestNet::Links({d, n}, u);
    double nature = 0, conditions = 0;

    // Nothing but the parentless nodes' absent CPTs: entries counted, no total.
    EXPECT_EQ(TotalTableSize_bn(t.net->nodes, &nature, &conditions), 0);
    // Worked out from state counts, without a table: P 3, Q 3, and N 2 x 3 x 3 = 18.
    EXPECT_EQ(nature, 3 + 3 + 18);
    // D has one condition for each of the 3 states of its parent P.
    EXPECT_EQ(conditions, 3);

    n->rel.probs.AllocPotTable();
    EXPECT_EQ(TotalTableSize_bn(t.net->nodes, &nature, &conditions), 18);
    d->rel.functable = NewFullFuncTable_bn(&d->rel, 0);
    EXPECT_EQ(TotalTableSize_bn(t.net->nodes, &nature, &conditions), 18 + 3);
    // U gets one value for each combination of its parents' states, 2 x 2 = 4.
    u->rel.realfunctable = NewFullRealTable_bn(&u->rel, 0.0f);
    EXPECT_EQ(TotalTableSize_bn(t.net->nodes, nullptr, nullptr), 18 + 3 + 4);
}

TEST_F(NetStatsTest, TotalBeyondAnIntIsCappedAfterAnInternalError) {
    TestNet t(env);
    // 65536 x 32768 is 2147483648 parent combinations, one more than INT_MAX. C's CPT would have
    // twice as many entries, 4294967296, which the double holds uncapped.
    bnode* a = t.Node("A", 65536);
    bnode* b = t.Node("B", 32768);
    bnode* c = t.Node("C", 2);
    TestNet::Links({a, b}, c);
    // Counts only whether a table is there; a small block stands for the huge one.
    c->rel.functable = newarray_ut<intstate>(1);
    double nature = 0;
    ExpectInternalErrors(1);
    EXPECT_EQ(TotalTableSize_bn(t.net->nodes, &nature, nullptr), INT_MAX);
    EXPECT_EQ(nature, 65536.0 + 32768.0 + 4294967296.0);
}

// ---- Belief flags

TEST_F(NetStatsTest, BeliefSummaryIsUndecidedUntilSettled) {
    TestNet t(env);
    bnode* a = t.Node("A");
    bnode* b = t.Node("B");
    t.Node("K", 0, CONSTANT_NODE);
    t.Node("U", 0, UTILITY_NODE);
    SetBeliefValid_bn(a);
    EXPECT_TRUE(a->beliefvalid);
    EXPECT_EQ(t.net->beliefvalid, -1);
    EXPECT_FALSE(AreNetBeliefsValid_bn(t.net));
    EXPECT_EQ(t.net->beliefvalid, 0);
    SetBeliefValid_bn(b);
    EXPECT_EQ(t.net->beliefvalid, -1);
    EXPECT_TRUE(AreNetBeliefsValid_bn(t.net));
    EXPECT_EQ(t.net->beliefvalid, 1);
}

TEST_F(NetStatsTest, DecisionBeliefsFollowPropagation) {
    TestNet t(env);
    bnode* d = t.Node("D", 2, DECISION_NODE);
    d->beliefvalid = true;  // never consulted
    EXPECT_FALSE(IsNetCompiled_bn(d));
    EXPECT_FALSE(AreNetBeliefsValid_bn(t.net));
    t.net->JuncStep = PROPAGATED_JS;
    EXPECT_TRUE(IsNetCompiled_bn(d));
    // The node's own flag is false now, yet the answer below is true, since for a decision node
    // the net's step decides.
    d->beliefvalid = false;
    EXPECT_TRUE(AreNetBeliefsValid_bn(t.net));
    // Nothing was really compiled; the step is put back so the net is not torn down as if it had
    // been.
    t.net->JuncStep = NOT_COMPILED_JS;

    bnode* loose = NewBNode_bn(nullptr, nullptr);
    EXPECT_FALSE(IsNetCompiled_bn(loose));
    DeleteBNode_bn(loose);
}

TEST_F(NetStatsTest, OnlyConstantsAndUtilitiesAreAlwaysCurrent) {
    TestNet t(env);
    t.Node("K", 0, CONSTANT_NODE);
    t.Node("U", 0, UTILITY_NODE);
    EXPECT_TRUE(AreNetBeliefsValid_bn(t.net));
    EXPECT_EQ(t.net->beliefvalid, 1);
}

}  // namespace
