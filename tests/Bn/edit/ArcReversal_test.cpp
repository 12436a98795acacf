// Reversing one link: the joint (and expected utility) against brute-force enumeration on
// hand-made and random nets, pruning, dropping, real-valued children, the warnings about
// lost tables, undo and redo restoring everything bit for bit, and an allocation failure
// that leaves the net as it was.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/api/ReversalApi.h"
#include "Bn/edit/ArcReversal.h"
#include "Bn/edit/ReverseLinks.h"
#include "Bn/edit/Undo.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/ApiFixture.h"
#include "support/BruteForce.h"
#include "support/GraphNetFixture.h"
#include "support/JuncTreeNets.h"

namespace {

// The weights of every configuration of the net's nature and decision nodes, in order.
std::vector<double> JointOf(const bnet* net) {
    // Two such lists can be compared by index only while the net keeps its node order, since that
    // order says which configuration an entry stands for.
    std::vector<double> weights;
    ForEachWeightedConfig(net, [&](const std::vector<int>&, double w) { weights.push_back(w); });
    return weights;
}

// The weighted utility summed over the configurations.
double ExpectedUtility(const bnet* net) {
    double total = 0;
    ForEachWeightedConfig(net, [&](const std::vector<int>& states, double w) { total += w * UtilityOf(net, states); });
    return total;
}

// The size check ends the function on a mismatch, so the loop can't index past the shorter list.
// The tolerance allows for tables stored as floats.
void ExpectSameJoint(const std::vector<double>& a, const std::vector<double>& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-5) << what << " config " << i;
}

// The order of the list is kept, so the tests check the order of parents and not just which they
// are.
std::vector<std::string> NamesOf(const bndlist& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.count; ++i) names.push_back(list.items[i]->var.name);
    return names;
}

// Everything a reversal changes on a node, compared bit for bit.
struct NodeState {
    std::vector<bnode*> family, children, cptnodes;
    std::vector<float> cpt, reals;
    // Held as an address, not as contents: two states are equal only if the node has the very same
    // delay array again.
    const double* delays;
    bool operator==(const NodeState&) const = default;
};

NodeState StateOf(const bnode* node) {
    NodeState s;
    s.family.assign(node->preds_self.items, node->preds_self.items + node->preds_self.count);
    s.children.assign(node->succs.items, node->succs.items + node->succs.count);
    const Potential& p = node->rel.probs;
    s.cptnodes.assign(p.nodes.items, p.nodes.items + p.nodes.count);
    // A node without a table leaves the vector empty, so gaining or losing a table shows up as a
    // difference.
    if (p.table) s.cpt.assign(p.table, p.table + p.size);
    // The function table is read only if realblock_ut accepts the pointer; it holds one value for
    // each configuration of the parents.
    if (realblock_ut(node->rel.realfunctable))
        s.reals.assign(node->rel.realfunctable, node->rel.realfunctable + node->rel.NumParentConfigs());
    s.delays = node->delays;
    return s;
}

std::vector<NodeState> StatesOf(const bnet* net) {
    std::vector<NodeState> states;
    for (int32_t i = 0; i < net->nodes.count; ++i) states.push_back(StateOf(net->nodes.items[i]));
    return states;
}

class ArcReversalTest : public GraphNetFixture {
  protected:
    // The fixed seed gives the same tables on each run, so a failure can be repeated.
    std::mt19937 random{7};
};

TEST_F(ArcReversalTest, ParentsOfBothBecomeTheUnionAndTheJointStays) {
    auto [p, q, a, b] = graph->Nodes("P", "Q", "A", "B");
    graph->Link(p, a);
    graph->Link(a, b);
    graph->Link(q, b);
    for (bnode* node : {p, q, a, b}) GiveRandomCPT(node, random);
    const std::vector<double> before = JointOf(net);

    // The two flags are pruning and dropping, in that order. With both off, B takes over A's
    // parent P beside its own Q, and A gets the same parents plus B.
    ASSERT_EQ(ReverseLinkCore_bn(a, b, false, false), 0);
    EXPECT_EQ(NamesOf(b->preds), (std::vector<std::string>{"P", "Q"}));
    EXPECT_EQ(NamesOf(a->preds), (std::vector<std::string>{"P", "Q", "B"}));
    EXPECT_EQ(NamesOf(a->succs), std::vector<std::string>{});
    EXPECT_EQ(NamesOf(b->succs), std::vector<std::string>{"A"});
    ExpectSameJoint(JointOf(net), before, "after reversal");
}

TEST_F(ArcReversalTest, RandomNetsKeepTheirJointWithAndWithoutPruning) {
    int total = 0;
    for (int seed = 0; seed < 40; ++seed) {
        GraphNet g(env);
        // One generator builds the net and picks the parents, so the seed in a failure message is
        // enough to rebuild the case.
        std::mt19937 rnd(seed);
        BuildRandomNet(g, rnd, 6);
        const std::vector<double> before = JointOf(g.net);
        int reversed = 0;
        for (int32_t c = 0; c < g.net->nodes.count && reversed < 3; ++c) {
            bnode* child = g.net->nodes.items[c];
            if (child->preds.count == 0) continue;
            bnode* parent = child->preds.items[rnd() % child->preds.count];
            // A nonzero verdict means that the link can't be reversed, for one because a cycle
            // would form; such links are passed over, not counted as failures.
            if (LinkReversalVerdict_bn(parent, child, nullptr) != 0) continue;
            // Even seeds prune and odd ones don't. Up to three reversals follow each other in the
            // same net, so later ones work on tables made by earlier ones.
            ASSERT_EQ(ReverseLinkCore_bn(parent, child, seed % 2 == 0, false), 0);
            ++reversed;
        }
        ExpectSameJoint(JointOf(g.net), before, "seed " + std::to_string(seed));
        total += reversed;
    }
    // Guards against a run that passes because hardly any link was reversed: the 40 nets must give
    // more than one reversal each on average.
    EXPECT_GT(total, 40);
}

TEST_F(ArcReversalTest, PruningDropsParentsWithoutEffect) {
    auto [q, a, b] = graph->Nodes("Q", "A", "B");
    graph->Link(a, b);
    graph->Link(q, b);
    GiveRandomCPT(q, random);
    GiveRandomCPT(a, random);
    GiveCPT(b, {0.2f, 0.8f, 0.2f, 0.8f, 0.6f, 0.4f, 0.6f, 0.4f});  // over (A, Q, B): Q has no effect
    const std::vector<double> before = JointOf(net);

    ASSERT_EQ(ReverseLinkCore_bn(a, b, true, false), 0);
    // Q would have become a parent of both nodes. Its two rows agree for each state of A (0.2, 0.8
    // twice, then 0.6, 0.4 twice), so it is dropped from both and ends up without children.
    EXPECT_EQ(NamesOf(b->preds), std::vector<std::string>{});
    EXPECT_EQ(NamesOf(a->preds), std::vector<std::string>{"B"});
    EXPECT_EQ(NamesOf(q->succs), std::vector<std::string>{});
    ExpectSameJoint(JointOf(net), before, "after pruning");
}

TEST_F(ArcReversalTest, DropLeavesTheParentWithoutATable) {
    auto [p, a, b] = graph->Chain("P", "A", "B");
    for (bnode* node : {p, a, b}) GiveRandomCPT(node, random);
    // Dropping leaves out only A's new table. The links change as usual, and B still gets a table
    // of its own.
    ASSERT_EQ(ReverseLinkCore_bn(a, b, false, true), 0);
    EXPECT_EQ(NamesOf(a->preds), (std::vector<std::string>{"P", "B"}));
    EXPECT_FALSE(a->rel.probs.IsAllocated());
    EXPECT_TRUE(b->rel.probs.IsAllocated());
}

TEST_F(ArcReversalTest, RealValuedChildGetsItsFunctionAveragedOverTheParent) {
    auto [p, a] = graph->Chain("P", "A");
    bnode* u = graph->Node("U", UTILITY_NODE, 0);
    graph->Link(a, u);
    GiveCPT(p, {0.3f, 0.7f});
    GiveCPT(a, {0.9f, 0.1f, 0.4f, 0.6f});
    GiveUtilities(u, {10.0f, -5.0f});
    // With p0 the utility averages 0.9 * 10 - 0.1 * 5 = 8.5 and with p1 0.4 * 10 - 0.6 * 5 = 1, so
    // the expected utility is 0.3 * 8.5 + 0.7 * 1 = 3.25. Averaging over A must keep this sum.
    const double expected = ExpectedUtility(net);
    const std::vector<double> before = JointOf(net);

    ASSERT_EQ(ReverseLinkCore_bn(a, u, false, false), 0);
    // A is gone from U's parents and A's own parent P has taken its place, so the new function has
    // one value for each state of P.
    EXPECT_EQ(NamesOf(u->preds), std::vector<std::string>{"P"});
    ASSERT_TRUE(realblock_ut(u->rel.realfunctable));
    EXPECT_NEAR(u->rel.realfunctable[0], 0.9 * 10 + 0.1 * -5, 1e-5);
    EXPECT_NEAR(u->rel.realfunctable[1], 0.4 * 10 + 0.6 * -5, 1e-5);
    EXPECT_FALSE(u->rel.probs.IsAllocated());
    // A keeps its own table, spread over its new parents (which lack U).
    EXPECT_EQ(NamesOf(a->preds), std::vector<std::string>{"P"});
    ASSERT_TRUE(a->rel.probs.IsAllocated());
    EXPECT_EQ(std::vector<float>(a->rel.probs.table, a->rel.probs.table + 4),
              (std::vector<float>{0.9f, 0.1f, 0.4f, 0.6f}));
    ExpectSameJoint(JointOf(net), before, "nature nodes");
    EXPECT_NEAR(ExpectedUtility(net), expected, 1e-5);
}

TEST_F(ArcReversalTest, UndoRestoresEverythingBitForBitAndRedoReversesAgain) {
    auto [p, q, a, b] = graph->Nodes("P", "Q", "A", "B");
    bnode* x = graph->Node("X");
    graph->Link(p, a, 1.0);  // gives the net a time dimension and A a delay array
    graph->Link(a, x);
    graph->Link(a, b);
    graph->Link(q, b);
    std::fill(a->delays, a->delays + a->preds.count, 0.0);  // undelayed, but an array
    for (bnode* node : {p, q, a, b, x}) GiveRandomCPT(node, random);
    // The net is compiled first, so that the check after the reversal shows the junction tree
    // being given up.
    MakeJunctionTree(net);
    const std::vector<NodeState> before = StatesOf(net);

    ASSERT_EQ(ReverseLinkCore_bn(a, b, true, false), 0);
    EXPECT_EQ(net->JuncStep, NOT_COMPILED_JS);
    // The reversal leaves A without a delay array. Since the saved states hold its address, undo
    // has to bring back the original array and not an equal copy.
    EXPECT_EQ(a->delays, nullptr);
    const std::vector<NodeState> after = StatesOf(net);
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_TRUE(StatesOf(net) == before) << "after undo";
    ASSERT_TRUE(RedoLast_bn(net, LLONG_MAX));
    EXPECT_TRUE(StatesOf(net) == after) << "after redo";
    // A second undo shows that redo leaves the step ready to be undone again.
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_TRUE(StatesOf(net) == before) << "after the second undo";
}

TEST_F(ArcReversalTest, UndoOffFreesTheStepAtOnce) {
    // The number of undo levels is global, so it is kept here and restored at the end for the
    // tests that follow.
    const int32_t levels = NumUndos_bn;
    NumUndos_bn = 0;
    auto [a, b] = graph->Chain("A", "B");
    GiveRandomCPT(a, random);
    GiveRandomCPT(b, random);
    // A failed EXPECT lets the test run on to the line that restores the undo levels, where an
    // ASSERT would return before it.
    EXPECT_EQ(ReverseLinkCore_bn(a, b, false, false), 0);
    EXPECT_EQ(net->undos, nullptr);
    NumUndos_bn = levels;
}

// Each case: how the two nodes' tables stand, and the warning made (none: "").
struct LostTablesCase {
    // The name becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything and get both
    // nodes and the generator as arguments.
    void (*tables)(bnode* a, bnode* b, std::mt19937& random);
    bool utilitychild;
    // Zero stands for no warning at all, and the text is then not looked at.
    int32_t number;
    const char* text;
};

class LostTablesTest : public ArcReversalTest, public testing::WithParamInterface<LostTablesCase> {};

TEST_P(LostTablesTest, WarnsAndLeavesTheNewListsWithoutTables) {
    const LostTablesCase& c = GetParam();
    bnode* a = graph->Node("A");
    bnode* b = graph->Node("B", c.utilitychild ? UTILITY_NODE : NATURE_NODE, c.utilitychild ? 0 : 2);
    graph->Link(a, b);
    c.tables(a, b, random);
    // The group may already hold reports, so a new one is recognised by the growth of the count.
    const int32_t before = env->rootgroup->nummembers;
    // Losing tables is a warning and not a failure: the reversal still returns 0 and the links are
    // turned round.
    ASSERT_EQ(ReverseLinkCore_bn(a, b, false, false), 0);
    const bool reported = env->rootgroup->nummembers > before;
    if (c.number == 0) {
        EXPECT_FALSE(reported);
        return;
    }
    ASSERT_TRUE(reported);
    const rept* last = env->rootgroup->members[env->rootgroup->nummembers - 1];
    EXPECT_EQ(last->number, c.number);
    EXPECT_STREQ(last->text, c.text);
    // This warning announces that both nodes lose their relation, so neither may keep a table. For
    // the other one only the report is checked.
    if (c.number == -2145) {
        EXPECT_FALSE(a->rel.probs.IsAllocated());
        EXPECT_FALSE(b->rel.probs.IsAllocated());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, LostTablesTest,
    testing::Values(
        LostTablesCase{"ParentWithoutTable", [](bnode*, bnode* b, std::mt19937& r) { GiveRandomCPT(b, r); }, false, -2145,
                       "nodes will lose their relation during link reversal, because no relation table is defined for node 'A'"},
        LostTablesCase{"IncompleteParent",
                       [](bnode* a, bnode* b, std::mt19937& r) {
                           // One undefined entry is enough to make the whole table unusable for
                           // the reversal.
                           GiveCPT(a, {0.5f, UNDEF_FLT});
                           GiveRandomCPT(b, r);
                       },
                       false, -2145,
                       "nodes will lose their relation during link reversal, because not all probabilities of node 'A' are defined"},
        LostTablesCase{"IncompleteUtility",
                       [](bnode* a, bnode* b, std::mt19937& r) {
                           GiveRandomCPT(a, r);
                           GiveUtilities(b, {1.0f, UNDEF_FLT});
                       },
                       true, -2145,
                       "nodes will lose their relation during link reversal, because not all function values of node 'B' are defined"},
        LostTablesCase{"NeitherHasATable", [](bnode*, bnode*, std::mt19937&) {}, false, 0, ""},
        LostTablesCase{"ImpossibleRowsEverywhere",
                       [](bnode* a, bnode* b, std::mt19937& r) {
                           GiveRandomCPT(a, r);
                           // Both rows are all zeros, so B has no possible state whatever A is,
                           // and no row of the new tables can be normalised.
                           GiveCPT(b, {0, 0, 0, 0});
                       },
                       false, -2491,
                       "the CPT of some node contains erroneous \"impossible condition\" indicators (row of Xs, or vector of all zeros)"}),
    [](const testing::TestParamInfo<LostTablesCase>& info) { return std::string(info.param.name); });

// ---- The programming interface ----

class ReverseLinkApiTest : public GraphNetOn<ApiFixture> {
  protected:
    std::mt19937 random{3};
};

TEST_F(ReverseLinkApiTest, AllocationFailureReportsAndLeavesTheNetAsItWas) {
    // 40 states each: A's new table (P, Q, B, A) needs 10 MB, everything else far less.
    bnode* p = graph->Node("P", NATURE_NODE, 40);
    bnode* q = graph->Node("Q", NATURE_NODE, 40);
    bnode* a = graph->Node("A", NATURE_NODE, 40);
    bnode* b = graph->Node("B", NATURE_NODE, 40);
    graph->Link(p, a);
    graph->Link(a, b);
    graph->Link(q, b);
    for (bnode* node : {p, q, a, b}) GiveRandomCPT(node, random);
    const std::vector<NodeState> before = StatesOf(net);
    // A's new table takes 40^4 floats of 4 bytes, 10,240,000 in all, while B's over P, Q and B
    // takes 256,000. The limit lies between them, so the failure hits A's table alone.
    memsystemfails_ut = [](size_t size) { return size > 4000000; };
    const std::vector<int32_t> reports = ReportsOf([&] { ReverseLink_bn(a, b); });
    // The hook is global and is taken off right after the call, before the checks allocate memory
    // of their own.
    memsystemfails_ut = nullptr;
    EXPECT_EQ(reports, std::vector<int32_t>{-2143});
    EXPECT_TRUE(StatesOf(net) == before);
    // No undo step may be left behind for a reversal that didn't happen.
    EXPECT_EQ(net->undos, nullptr);
}

TEST_F(ReverseLinkApiTest, RefusesWhatTheVerdictRefusesAtEveryLevel) {
    auto [a, b, c] = graph->Chain("A", "B", "C");
    graph->Link(a, c);
    // With A -> B -> C in place, turning A -> C round would close the cycle C -> A -> B -> C.
    EXPECT_EQ(ReportsOf([&] { ReverseLink_bn(a, c); }), std::vector<int32_t>{-5543});
    EXPECT_STREQ(LastText(), "can't reverse link from node 'A' to node 'C' because it would form a directed cycle");
    // The missing link is reported under the same number as the cycle, so only the text tells the
    // two apart.
    EXPECT_EQ(ReportsOf([&] { ReverseLink_bn(c, a); }), std::vector<int32_t>{-5543});
    EXPECT_STREQ(LastText(), "can't reverse link from node 'C' to node 'A' because it doesn't exist");
    // Without argument checking nothing is reported, but the link must still be refused: C keeps
    // its parents in their old order and no undo step appears.
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { ReverseLink_bn(a, c); }), std::vector<int32_t>{});
    EXPECT_EQ(NamesOf(c->preds), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(net->undos, nullptr);
    ReverseLink_bn(nullptr, c);  // refused silently, never a crash
}

TEST_F(ReverseLinkApiTest, ReversesAReversibleLink) {
    auto [a, b] = graph->Chain("A", "B");
    GiveRandomCPT(a, random);
    GiveRandomCPT(b, random);
    // The plain case through the interface: no report at all, and A ends up as the child of B.
    EXPECT_EQ(ReportsOf([&] { ReverseLink_bn(a, b); }), std::vector<int32_t>{});
    EXPECT_EQ(NamesOf(a->preds), std::vector<std::string>{"B"});
}

}  // namespace
