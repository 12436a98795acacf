// Node absorption: the joint of the remaining nodes against brute-force enumeration given
// the absorbed nodes' findings, the order the costs give, barren deletion, likelihood
// findings, inconsistent evidence, the reasons a list gets stuck, undo, nets with cycles,
// the expected utility of a real-valued child, and the programming-interface checks.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "Bn/api/NodeListApi.h"
#include "Bn/api/ReversalApi.h"
#include "Bn/edit/Undo.h"
#include "Bn/inference/Absorb.h"
#include "Bn/inference/Barren.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "support/ApiFixture.h"
#include "support/BruteForce.h"
#include "support/GraphNetFixture.h"
#include "support/JuncTreeNets.h"
#include "support/NetText.h"
#include "support/UndoSteps.h"

namespace {

// P(nodes = states | findings) for every configuration of `nodes`, keyed by their states.
std::map<std::vector<int>, double> MarginalOf(const bnet* net, const std::vector<bnode*>& nodes) {
    std::map<std::vector<int>, double> marginal;
    double total = 0;
    ForEachWeightedConfig(net, [&](const std::vector<int>& states, double w) {
        // The key follows the order of the nodes argument and not that of the net. Nodes are found
        // by pointer because absorbing others shifts positions in net->nodes, and this way keys
        // from before and after remain comparable.
        std::vector<int> key;
        for (bnode* node : nodes)
            for (int32_t i = 0; i < net->nodes.count; ++i)
                if (net->nodes.items[i] == node) key.push_back(states[static_cast<size_t>(i)]);
        marginal[key] += w;
        total += w;
    });
    // The total is the probability of the findings, so dividing by it gives the posterior: weights
    // 0.03 and 0.42 become about 0.067 and 0.933. The findings must be possible, or this would
    // divide by zero.
    for (auto& [key, w] : marginal) w /= total;
    return marginal;
}

// Averages the utility over the configurations, weighted by their joint probability with the
// findings. Dividing by the summed weight conditions on those findings, so the result can be
// compared with a table that has already been normalized.
double ExpectedUtility(const bnet* net) {
    double total = 0, weight = 0;
    ForEachWeightedConfig(net, [&](const std::vector<int>& states, double w) {
        total += w * UtilityOf(net, states);
        weight += w;
    });
    return total / weight;
}


// Absorbs the nodes (a list of the test's own) and answers the report.
rept* Absorb(std::initializer_list<bnode*> nodes) {
    // The order of the arguments becomes the order of the list. The list is handed to
    // AbsorbNodeList_bn and not used again here.
    bndlist list;
    for (bnode* node : nodes) list.add(node);
    return AbsorbNodeList_bn(&list);
}

// Copies the names as strings, so the result can be compared after nodes have been deleted from
// the net.
std::vector<std::string> NamesOf(const bndlist& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.count; ++i) names.push_back(list.items[i]->var.name);
    return names;
}

class AbsorbTest : public GraphNetFixture {
  protected:
    // The fixed seed makes the random tables the same in every run.
    std::mt19937 random{11};
};

TEST_F(AbsorbTest, RemainingJointIsTheBruteForceJointGivenTheAbsorbedFindings) {
    int checked = 0;
    for (int seed = 0; seed < 40; ++seed) {
        // Each seed gets a net and a generator of its own, so a failing seed can be run alone with
        // the same structure, findings and choice of nodes.
        GraphNet g(env);
        std::mt19937 rnd(seed);
        BuildRandomNet(g, rnd, 7);
        EnterRandomFindings(g.net, rnd);
        // Evidence with practically no probability has no usable posterior to compare with.
        if (EnumerateJoint(g.net).probfindings < 1e-9) continue;
        std::vector<bnode*> absorbed, kept;
        for (int32_t i = 0; i < g.net->nodes.count; ++i)
            (rnd() % 2 ? absorbed : kept).push_back(g.net->nodes.items[i]);
        if (kept.empty()) continue;
        // The joint has to be taken before absorbing, since the findings of the absorbed nodes
        // vanish with them and must by then be worked into the remaining tables.
        const auto before = MarginalOf(g.net, kept);
        bndlist list;
        for (bnode* node : absorbed) list.add(node);
        // An empty selection is a case of its own: the answer is noaction_sy, while a successful
        // absorption answers nullptr.
        ASSERT_EQ(AbsorbNodeList_bn(&list), absorbed.empty() ? noaction_sy : nullptr) << "seed " << seed;
        ASSERT_EQ(g.net->nodes.count, static_cast<int32_t>(kept.size())) << "seed " << seed;
        const auto after = MarginalOf(g.net, kept);
        // A configuration missing from the second map makes at() throw, so a lost state cannot
        // pass unnoticed. The tolerance leaves room for rounding in the stored tables.
        for (const auto& [key, p] : before) EXPECT_NEAR(after.at(key), p, 1e-4) << "seed " << seed;
        ++checked;
    }
    // The skips above could silently empty this test, so more than half of the 40 seeds must have
    // been compared.
    EXPECT_GT(checked, 20);
}

TEST_F(AbsorbTest, AChainWithoutFindingsGoesAsBarrenAtOnce) {
    auto [a, b, c] = graph->Chain("A", "B", "C");
    for (bnode* node : {a, b, c}) GiveRandomCPT(node, random);
    const std::string before = NetText(net, env);
    // No node has a finding and the whole chain is listed, so nothing that stays depends on it.
    EXPECT_EQ(Absorb({a, b, c}), nullptr);
    EXPECT_EQ(net->nodes.count, 0);
    ASSERT_NE(net->undos, nullptr);
    EXPECT_EQ(net->undos->code, 1600);
    // The three deletions form one step: a single undo brings back the complete text of the net,
    // tables included.
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_EQ(NetText(net, env), before);
}

TEST_F(AbsorbTest, WithAFindingAtTheEndTheCostsGiveBThenCThenA) {
    auto [a, b, c] = graph->Chain("A", "B", "C");
    for (bnode* node : {a, b, c}) GiveRandomCPT(node, random);
    // The finding at the end of the chain makes B and A matter to what is known, so they can no
    // longer be dropped as barren.
    SetStateFinding(c, 1);
    bndlist list;
    for (bnode* node : {a, b, c}) list.add(node);
    // The list is numbered before any cost is asked for, and the same list is then used for the
    // choice.
    NumberNodes_bn(list);
    // B is cheapest at 1020, against 1030 for A. C's cost is infinite while B is still its parent,
    // so it is not a candidate yet.
    EXPECT_EQ(AbsorbCost_bn(a, INFINITY_DBL), 1030);
    EXPECT_EQ(AbsorbCost_bn(b, INFINITY_DBL), 1020);
    EXPECT_EQ(AbsorbCost_bn(c, INFINITY_DBL), INFINITY_DBL);
    // The starting value is no valid index, so the 1 expected below, B's place in the list, must
    // have been written by the call.
    int32_t position = -1;
    EXPECT_EQ(ChooseNodeToAbsorb_bn(list, &position), b);
    EXPECT_EQ(position, 1);
    // This list went only to the numbering, cost and choice calls and was never absorbed, so the
    // test releases its array itself.
    list.freearray();

    // Taken while C still carries its finding, because afterwards A's own table is the only place
    // where that evidence survives.
    const auto posterior = MarginalOf(net, {a});
    EXPECT_EQ(Absorb({b, c}), nullptr);
    // B was summed out (C's parent is now A), then C instantiated: A holds P(A | C = 1).
    ASSERT_EQ(net->nodes.count, 1);
    EXPECT_EQ(a->succs.count, 0);
    EXPECT_NEAR(a->rel.probs.table[0], posterior.at({0}), 1e-5);
    // A now has neither children nor a finding, so it can go like any barren node and leaves the
    // net empty.
    EXPECT_EQ(Absorb({a}), nullptr);
    EXPECT_EQ(net->nodes.count, 0);
}

TEST_F(AbsorbTest, ALikelihoodFindingIsAbsorbedThroughALikelihoodChild) {
    auto [a, b] = graph->Chain("A", "B");
    GiveRandomCPT(a, random);
    GiveRandomCPT(b, random);
    // The posterior of A = a is proportional to P(a) * (0.2 * P(B = 0 | a) + 0.9 * P(B = 1 | a)),
    // which is what A's table must hold once B is gone.
    SetLikelihoodFinding(b, {0.2f, 0.9f});
    const auto posterior = MarginalOf(net, {a});
    EXPECT_EQ(Absorb({b}), nullptr);
    // The child that carries the likelihood during the absorption must not remain in the net
    // either.
    EXPECT_EQ(NamesOf(net->nodes), std::vector<std::string>{"A"});
    EXPECT_NEAR(a->rel.probs.table[0], posterior.at({0}), 1e-5);
    EXPECT_NEAR(a->rel.probs.table[1], posterior.at({1}), 1e-5);
}

TEST_F(AbsorbTest, InconsistentEvidenceStopsWithTheReasonAndKeepsWhatWasDone) {
    struct Case {
        std::vector<float> cpt;
        int32_t number;
        const char* text;
    };
    // Both tables give the observed state 1 probability zero, but the reports differ. With {1, 0}
    // the model is valid and rules the evidence out, while {0, 0} is not a distribution at all and
    // is reported as a faulty table.
    for (const Case& c : {Case{{1.0f, 0.0f}, -2491, "couldn't absorb node A, because according to this model, the evidence entered is inconsistent"},
                          Case{{0.0f, 0.0f}, -2490, "couldn't absorb node A, because the CPT of some node contains erroneous \"impossible condition\" indicators (row of Xs, or vector of all zeros)"}}) {
        GraphNet g(env);
        bnode* x = g.Node("X");
        bnode* a = g.Node("A");
        // X has no links and no finding, so nothing about the evidence on A depends on it.
        GiveRandomCPT(x, random);
        GiveCPT(a, c.cpt);
        SetStateFinding(a, 1);
        bndlist list;
        list.add(x);
        list.add(a);
        rept* report = AbsorbNodeList_bn(&list);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->number, c.number);
        EXPECT_STREQ(report->text, c.text);
        // X went as barren before A stopped the list: one undoable step brings it back.
        EXPECT_EQ(NamesOf(g.net->nodes), std::vector<std::string>{"A"});
        // The error does not roll back the work already done. That work is recorded as one step,
        // so the caller can undo it after a failed call.
        ASSERT_EQ(CountSteps(g.net->undos), 1);
        ASSERT_TRUE(UndoLast_bn(g.net, 0, false));
        EXPECT_EQ(NamesOf(g.net->nodes), (std::vector<std::string>{"X", "A"}));
    }
}

TEST_F(AbsorbTest, AStuckListSaysWhy) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing. Each build
        // receives a fresh net and returns the list to absorb, which may leave out nodes it
        // created.
        std::vector<bnode*> (*build)(GraphNet& g);
        int32_t number;
        const char* text;
    };
    const Case cases[] = {
        {"utility with an unabsorbed parent",
         [](GraphNet& g) {
             bnode* a = g.Node("A");
             bnode* u = g.Node("U", UTILITY_NODE, 0);
             g.Link(a, u);
             // A is left out of the list on purpose: with its parent staying, the utility node
             // cannot be removed.
             return std::vector<bnode*>{u};
         },
         -2402, "can't absorb utility node 'U', because it has unabsorbed parent 'A'"},
        {"decision with two utility children",
         [](GraphNet& g) {
             bnode* d = g.Node("D", DECISION_NODE);
             bnode* u1 = g.Node("U1", UTILITY_NODE, 0);
             bnode* u2 = g.Node("U2", UTILITY_NODE, 0);
             g.Link(d, u1);
             g.Link(d, u2);
             // Both utility nodes are unlisted, so neither can be absorbed first to leave D with a
             // single one.
             return std::vector<bnode*>{d};
         },
         -2058, "can't absorb decision node 'D', because it has more than one child utility node ('U1' and 'U2')"},
        {"nature node above a decision",
         [](GraphNet& g) {
             bnode* x = g.Node("X");
             bnode* d = g.Node("D", DECISION_NODE);
             g.Link(x, d);
             return std::vector<bnode*>{x};
         },
         -2059, "can't absorb nature node 'X', because child 'D' is not a nature or utility node"},
        {"nature node with a delayed link",
         [](GraphNet& g) {
             bnode* x = g.Node("X");
             bnode* c = g.Node("C");
             // The third argument gives the link a delay, which alone is enough to refuse a node
             // that would otherwise have an ordinary nature child.
             g.Link(x, c, 1.0);
             return std::vector<bnode*>{x};
         },
         -2059, "can't absorb nature node 'X', because link to 'C' is a delay link"},
        {"a directed cycle",
         [](GraphNet& g) {
             bnode* a = g.Node("A");
             bnode* b = g.Node("B");
             g.Link(a, b);
             g.Link(b, a);
             // Both nodes are stuck for the same reason, and the report names the first one in the
             // list.
             return std::vector<bnode*>{a, b};
         },
         -2059, "can't absorb nature node 'A', because child there are links going both ways between nodes 'A' and 'B'"},
        // A client's links and kinds are not checked for these: each gets a report of its own.
        {"a utility node linked to itself",
         [](GraphNet& g) {
             bnode* u = g.Node("U", UTILITY_NODE, 0);
             g.Link(u, u);
             // The node is its own parent, so listing it does not help: it can never see its
             // parent absorbed before itself.
             return std::vector<bnode*>{u};
         },
         -2402, "can't absorb utility node 'U', because it has unabsorbed parent 'U'"},
        {"a utility node with a child",
         [](GraphNet& g) {
             bnode* u = g.Node("U", UTILITY_NODE, 0);
             bnode* c = g.Node("C");
             g.Link(u, c);
             return std::vector<bnode*>{u};
         },
         -2426, "can't absorb utility node 'U', because it has child 'C'"},
        {"a node of no absorbable kind",
         [](GraphNet& g) {
             bnode* x = g.Node("X");
             bnode* c = g.Node("C");
             g.Link(x, c);
             // The kind is overwritten after the links are made, so the graph is built as for an
             // ordinary nature node and only the absorption meets the unusual kind.
             x->kind = ADVERSARY_NODE;
             return std::vector<bnode*>{x};
         },
         -2427, "can't absorb node 'X', because it is not a nature, decision or utility node"},
    };
    for (const Case& c : cases) {
        // A fresh net per row keeps the nodes left behind by one refusal out of the next case. The
        // row's name is added to each check to show which one failed.
        GraphNet g(env);
        const std::vector<bnode*> nodes = c.build(g);
        bndlist list;
        for (bnode* node : nodes) list.add(node);
        rept* report = AbsorbNodeList_bn(&list);
        ASSERT_NE(report, nullptr) << c.name;
        EXPECT_EQ(report->number, c.number) << c.name;
        EXPECT_STREQ(report->text, c.text) << c.name;
    }
}

TEST_F(AbsorbTest, ACycleWithAFindingEndsWithAnError) {
    auto [a, b] = graph->Nodes("A", "B");
    graph->Link(a, b);
    graph->Link(b, a);
    GiveRandomCPT(a, random);
    GiveRandomCPT(b, random);
    // The finding changes the outcome: a cycle of two nodes without one is reported as a stuck
    // list with -2059 in the table above, whereas this one fails during the absorption with -2142.
    SetStateFinding(a, 0);
    rept* report = Absorb({a, b});
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2142);
}

// A likelihood finding is absorbed without the usual test of the children's links, so a
// link to itself, which reversing the links to its children leaves, must stop it.
TEST_F(AbsorbTest, ANodeLinkedToItselfWithALikelihoodFindingEndsWithAnError) {
    bnode* b = graph->Node("B");
    graph->Link(b, b);
    SetLikelihoodFinding(b, {0.2f, 0.9f});
    rept* report = Absorb({b});
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2059);
    // The text nests two reports: the outer one names the node being absorbed and the inner one
    // gives the refusal met on the way.
    EXPECT_STREQ(report->text, "couldn't absorb node B, because can't absorb nature node 'B', because child there "
                               "are links going both ways between nodes 'B' and 'B'");
    // B is still there, and no child made for its likelihood is left beside it.
    EXPECT_EQ(NamesOf(net->nodes), std::vector<std::string>{"B"});
}

TEST_F(AbsorbTest, AnEmptyListNeedsNothing) {
    // Doing nothing has an answer of its own, distinct from the nullptr of success, and must not
    // add an empty step to the undo history.
    EXPECT_EQ(Absorb({}), noaction_sy);
    EXPECT_EQ(net->undos, nullptr);
}

TEST_F(AbsorbTest, DecisionReasonsAsATable) {
    auto [a, d] = graph->Nodes("A", "D");
    d->kind = DECISION_NODE;
    bnode* u = graph->Node("U", UTILITY_NODE, 0);
    bnode* x = graph->Node("X");
    char reason[MAX_ERR_LEN] = "";
    // The label is new, so no node carries it yet. The check treats a child as barren when its
    // label equals this one, so a test can mark a node barren by hand.
    const int64_t nolabel = NewUniqueLabel_bn();
    EXPECT_TRUE(CanAbsorbDecision_bn(d, nolabel, reason));  // isolated
    // The links are added one at a time and stay in place, so each refusal below appears only
    // after the previous obstacle has been removed.
    graph->Link(d, x);
    EXPECT_FALSE(CanAbsorbDecision_bn(d, nolabel, reason));
    EXPECT_STREQ(reason, "it has a nonbarren child ('X') which is not a utility node");
    x->label = nolabel;  // barren now
    EXPECT_FALSE(CanAbsorbDecision_bn(d, nolabel, reason));
    EXPECT_STREQ(reason, "it does not have a child utility node");
    // U now has the parents D and A, but A is not a parent of D. The decision would have to depend
    // on something it does not observe.
    graph->Link(d, u);
    graph->Link(a, u);
    EXPECT_FALSE(CanAbsorbDecision_bn(d, nolabel, reason));
    EXPECT_STREQ(reason, "its child utility node 'U' has parents that it doesn't have");
    const int64_t dlabel = d->label;
    // With A as a parent of D, each other parent of U is known when the decision is made, and the
    // refusal disappears.
    graph->Link(a, d);
    EXPECT_TRUE(CanAbsorbDecision_bn(d, nolabel, reason));
    // The check may use labels while it works, but D's own label must be the same afterwards, as
    // callers rely on labels to tell barren nodes apart.
    EXPECT_EQ(d->label, dlabel);
}

// A real-valued child reversed before a nature child whose finding says something about
// the parent: the utility must still be the expected utility given the findings.
TEST_F(AbsorbTest, UtilityChildFirstStillGivesTheExpectedUtilityGivenTheFindings) {
    auto [p, x] = graph->Chain("P", "X");
    bnode* u = graph->Node("U", UTILITY_NODE, 0);
    bnode* y = graph->Node("Y");
    graph->Link(x, u);
    graph->Link(x, y);
    for (bnode* node : {p, x, y}) GiveRandomCPT(node, random);
    // The table has one utility per state of X. If the findings made X = 0 a quarter likely, the
    // expected utility would be 0.25 * 100 - 0.75 * 40 = -5.
    GiveUtilities(u, {100.0f, -40.0f});
    SetStateFinding(y, 1);
    const double expected = ExpectedUtility(net);
    // X is absorbed by itself first, so both of its children, U and Y, are dealt with while Y's
    // finding is still in the net. Adding Y and P to this call would leave the order to the costs.
    EXPECT_EQ(Absorb({x}), nullptr);
    EXPECT_EQ(Absorb({y, p}), nullptr);
    ASSERT_EQ(NamesOf(net->nodes), std::vector<std::string>{"U"});
    // With no parents left, the utility table has a single entry, and that entry is the expected
    // utility.
    EXPECT_EQ(u->preds.count, 0);
    EXPECT_NEAR(u->rel.realfunctable[0], expected, 1e-3);
}

// ---- The programming interface ----

class AbsorbNodesApiTest : public GraphNetOn<ApiFixture> {};

TEST_F(AbsorbNodesApiTest, ConsumesTheCallersListAndRefusesALentOne) {
    auto [a, b] = graph->Chain("A", "B");
    // The cast lets the net's own node list be passed where a caller's list is expected. Absorbing
    // it would consume the list the net itself uses.
    nodelist_bn* lent = const_cast<nodelist_bn*>(LendNodeList_bn(&net->nodes));
    EXPECT_EQ(ReportsOf([&] { AbsorbNodes_bn(lent); }), std::vector<int32_t>{-5348});
    ArgumentChecking_pz(NoCheck, env);
    // Lower checking silences the report but not the refusal: the net still has both nodes
    // afterwards.
    EXPECT_EQ(ReportsOf([&] { AbsorbNodes_bn(lent); }), std::vector<int32_t>{});
    EXPECT_EQ(net->nodes.count, 2);

    nodelist_bn* twonets = NewNodeList_bn(0, env);
    GraphNet other(env, "Other");
    AddNodeToList_bn(a, twonets, END_OF_LIST_bn);
    AddNodeToList_bn(other.Node("Z"), twonets, END_OF_LIST_bn);
    EXPECT_EQ(ReportsOf([&] { AbsorbNodes_bn(twonets); }), std::vector<int32_t>{});  // silent at NoCheck
    // A null list has to be tolerated at this level. The call has no result to look at, so the
    // test passes by getting past it.
    AbsorbNodes_bn(nullptr);
    ArgumentChecking_pz(RegularCheck, env);
    // A refused list is not consumed, so the same one can be passed again at each checking level
    // and is freed by the test at the end.
    EXPECT_EQ(ReportsOf([&] { AbsorbNodes_bn(twonets); }), std::vector<int32_t>{-5121});
    EXPECT_EQ(net->nodes.count, 2);

    nodelist_bn* twice = NewNodeList_bn(0, env);
    AddNodeToList_bn(a, twice, END_OF_LIST_bn);
    AddNodeToList_bn(a, twice, END_OF_LIST_bn);
    // The duplicate is tried at this level so that its report comes from the check of the list's
    // entries.
    ArgumentChecking_pz(QuickCheck, env);
    // Below RegularCheck the entries are still checked, in the list check's own words.
    EXPECT_EQ(ReportsOf([&] { AbsorbNodes_bn(twonets); }), std::vector<int32_t>{-5121});
    EXPECT_STREQ(LastText(), "node list passed contains nodes from 2 different nets ('Net' and 'Other')");
    EXPECT_EQ(ReportsOf([&] { AbsorbNodes_bn(twice); }), std::vector<int32_t>{-5122});
    EXPECT_STREQ(LastText(), "node list passed contains duplicate 'A'");
    EXPECT_EQ(net->nodes.count, 2);
    // These two lists were refused, so they still belong to the test. The list accepted below is
    // taken over by the call and must not be freed here.
    FreeNodeList_bn(twice);
    FreeNodeList_bn(twonets);
    ArgumentChecking_pz(RegularCheck, env);

    nodelist_bn* mine = NewNodeList_bn(0, env);
    AddNodeToList_bn(b, mine, END_OF_LIST_bn);
    EXPECT_EQ(ReportsOf([&] { AbsorbNodes_bn(mine); }), std::vector<int32_t>{});
    // B is a leaf without a finding, so it goes as barren and A stays.
    EXPECT_EQ(NamesOf(net->nodes), std::vector<std::string>{"A"});
}

}  // namespace
