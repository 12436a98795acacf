// The verdict on reversing a link, one small net per rule, and lists of reversals: passes
// that free a link refused for a cycle, the reports of links left over or refused, the
// wait of a link into a real-valued child, and a halt.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/edit/ReverseLinks.h"
#include "Bn/edit/Undo.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "support/BruteForce.h"
#include "support/GraphNetFixture.h"
#include "support/JuncTreeNets.h"

namespace {

// A negative verdict goes with the rows whose reason lies with the child, and with links both
// ways; 2 is a refusal for the parent or the link itself, 1 a cycle, 0 a reversible link.
struct VerdictCase {
    const char* name;
    // Builds the net; the link asked about goes from the first node to the second.
    std::pair<bnode*, bnode*> (*build)(GraphNet& g);
    // Passed on to CheckLinkReversal_bn. Rows with false skip the comparison with
    // LinkReversalVerdict_bn, which is given no such flag.
    bool cycletest;
    int32_t verdict;
    // Compared only when the verdict is nonzero, so the empty strings of the reversible rows are
    // never checked.
    const char* reason;
};

// Starts most rows from a plain link P -> C that nothing forbids; the row then adds the one
// feature its rule is about.
std::pair<bnode*, bnode*> Linked(GraphNet& g) {
    bnode* p = g.Node("P");
    bnode* c = g.Node("C");
    g.Link(p, c);
    return {p, c};
}

const VerdictCase VERDICT_CASES[] = {
    {"NotALink", [](GraphNet& g) { return std::pair{g.Node("P"), g.Node("C")}; }, true, 2, "it doesn't exist"},
    {"Placeholder",
     [](GraphNet& g) {
         // The parent itself is the placeholder, so the link is what gets refused; further down
         // the placeholder is an extra parent of P or C.
         bnode* s = g.Stub("S");
         bnode* c = g.Node("C");
         g.Link(s, c);
         return std::pair{s, c};
     },
     true, 2, "it is disconnected"},
    {"DecisionParent",
     [](GraphNet& g) {
         auto link = Linked(g);
         link.first->kind = DECISION_NODE;
         return link;
     },
     true, 2, "'P' is not a nature node"},
    {"DecisionChild",
     [](GraphNet& g) {
         auto link = Linked(g);
         link.second->kind = DECISION_NODE;
         return link;
     },
     true, -2, "'C' is not a nature or utility node"},
    {"ParentWithPlaceholder",
     [](GraphNet& g) {
         auto link = Linked(g);
         g.Link(g.Stub("S"), link.first);
         return link;
     },
     true, 2, "'P' has a disconnected link"},
    {"ChildWithPlaceholder",
     [](GraphNet& g) {
         auto link = Linked(g);
         g.Link(g.Stub("S"), link.second);
         return link;
     },
     true, -2, "'C' has a disconnected link"},
    {"DelayLink",
     [](GraphNet& g) {
         bnode* p = g.Node("P");
         bnode* c = g.Node("C");
         // The third argument makes the link asked about the delay link. In the next two rows it
         // sits on an extra link from Q instead.
         g.Link(p, c, 1.0);
         return std::pair{p, c};
     },
     true, 2, "it is a delay link"},
    {"ParentDelayed",
     [](GraphNet& g) {
         auto link = Linked(g);
         g.Link(g.Node("Q"), link.first, 1.0);
         return link;
     },
     true, 2, "'P' has a delay link"},
    {"ChildDelayed",
     [](GraphNet& g) {
         auto link = Linked(g);
         g.Link(g.Node("Q"), link.second, 1.0);
         return link;
     },
     true, -2, "'C' has a delay link"},
    {"OtherPath",
     [](GraphNet& g) {
         auto link = Linked(g);
         // M gives a second path P -> M -> C. Turning P -> C into C -> P would close the circle P
         // -> M -> C -> P.
         bnode* m = g.Node("M");
         g.Link(link.first, m);
         g.Link(m, link.second);
         return link;
     },
     true, 1, "it would form a directed cycle"},
    {"OtherPathWithoutTheTest",
     [](GraphNet& g) {
         // The same net as the row before. Only the flag differs and the verdict drops from 1 to
         // 0, so a caller passing false must look out for cycles itself.
         auto link = Linked(g);
         bnode* m = g.Node("M");
         g.Link(link.first, m);
         g.Link(m, link.second);
         return link;
     },
     false, 0, ""},
    {"ParentDoubleLink",
     [](GraphNet& g) {
         auto link = Linked(g);
         bnode* q = g.Node("Q");
         g.Link(q, link.first);
         g.Link(q, link.first);
         return link;
     },
     true, 2, "'P' has multiple links from the same parent node"},
    {"ChildDoubleLink",
     [](GraphNet& g) {
         auto link = Linked(g);
         // Linked has already made one P -> C, so this second one puts P twice among C's parents.
         g.Link(link.first, link.second);
         return link;
     },
     true, -2, "'C' has multiple links from the same parent node"},
    {"BothWays",
     [](GraphNet& g) {
         // This refusal does not depend on the cycle test: the flag is false here and the verdict
         // is still -2.
         auto link = Linked(g);
         g.Link(link.second, link.first);
         return link;
     },
     false, -2, "there are links going both ways between nodes 'P' and 'C'"},
    {"Reversible",
     [](GraphNet& g) {
         auto link = Linked(g);
         // The link asked about is P -> U, not the P -> C that Linked made. It shows that a
         // utility child is accepted and that another child of P does no harm.
         bnode* u = g.Node("U", UTILITY_NODE, 0);
         g.Link(link.first, u);
         return std::pair{link.first, u};
     },
     true, 0, ""},
};

// GoogleTest builds a fresh fixture for each row, so the changes a row makes to its net never
// reach another row.
class VerdictTest : public GraphNetFixture, public testing::WithParamInterface<VerdictCase> {};

TEST_P(VerdictTest, GivesTheRulesAnswerAndLeavesTheChildsParents) {
    const VerdictCase& c = GetParam();
    auto [parent, child] = c.build(*graph);
    // Copies the parent pointers in their order. Comparing them afterwards catches a check that
    // loses a parent and also one that puts it back in another place.
    const std::vector<bnode*> before(child->preds.items, child->preds.items + child->preds.count);
    char reason[MAX_ERR_LEN] = "";
    EXPECT_EQ(CheckLinkReversal_bn(parent, child, c.cycletest, reason), c.verdict);
    if (c.verdict != 0) {
        EXPECT_STREQ(reason, c.reason);
    }
    EXPECT_EQ(std::vector<bnode*>(child->preds.items, child->preds.items + child->preds.count), before);
    // LinkReversalVerdict_bn gives the verdict without its sign: a row with -2 expects 2 here.
    if (c.cycletest) {
        EXPECT_EQ(LinkReversalVerdict_bn(parent, child, nullptr), std::abs(c.verdict));
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rules, VerdictTest, testing::ValuesIn(VERDICT_CASES),
                         [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// ---- Lists of reversals ----

class ReverseLinkListTest : public GraphNetFixture {
  protected:
    // Call this once the links are made, since a table has to fit its node's parents. Decision and
    // utility nodes are passed over; a test that needs utilities gives them itself.
    void Tables() {
        for (int32_t i = 0; i < net->nodes.count; ++i)
            if (net->nodes.items[i]->kind == NATURE_NODE) GiveRandomCPT(net->nodes.items[i], random);
    }
    // A fixed seed gives the same tables on every run, so a failure can be repeated.
    std::mt19937 random{9};
};

TEST_F(ReverseLinkListTest, ALinkRefusedForACycleIsDoneInALaterPass) {
    // A -> C is refused while A -> B -> C stands; B -> C comes later in the list, so the
    // first pass refuses A -> C and the second does it.
    auto [a, b, c] = graph->Chain("A", "B", "C");
    graph->Link(a, c);
    Tables();
    // Reversing a link must not change the joint distribution, so the weight of every
    // configuration is kept here and compared after the list is done.
    const std::vector<double> before = [&] {
        std::vector<double> w;
        ForEachWeightedConfig(net, [&](const std::vector<int>&, double x) { w.push_back(x); });
        return w;
    }();
    LinkList links;
    // A link is named by its child and the parent's index there. Both entries point into C, so
    // doing one shortens the parent list that the other's index was taken from.
    links.add(c, ParentIndex_bn(c, a));
    links.add(c, ParentIndex_bn(c, b));
    EXPECT_EQ(ReverseLinkList_bn(links, false, false), nullptr);
    // B -> C goes first and leaves A as C's only parent; with A -> B -> C gone, A -> C can follow,
    // and C has no parents left.
    EXPECT_EQ(c->preds.count, 0);
    EXPECT_EQ(net->undos->code, 1450);
    std::vector<double> after;
    ForEachWeightedConfig(net, [&](const std::vector<int>&, double x) { after.push_back(x); });
    ASSERT_EQ(after.size(), before.size());
    // The tables were recomputed along the way, so the weights agree only within a tolerance.
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-5);
}

TEST_F(ReverseLinkListTest, LinksLeftOverForCyclesAreReported) {
    // Each of A -> C and B -> D has another path, through links not in the list.
    auto [a, m, c] = graph->Chain("A", "M", "C");
    auto [b, n, d] = graph->Chain("B", "N", "D");
    graph->Link(a, c);
    graph->Link(b, d);
    Tables();
    LinkList one;
    one.add(c, ParentIndex_bn(c, a));
    // A single link left over gets a report naming that link.
    rept* report = ReverseLinkList_bn(one, false, false);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2061);
    EXPECT_STREQ(report->text, "can't reverse link from node 'A' to node 'C', because that would result in a cycle");

    // The refused link is still in place, so A -> C can be listed again beside B -> D. With two
    // left over, the report changes to a count with one example, here the last link of the list.
    LinkList two;
    two.add(c, ParentIndex_bn(c, a));
    two.add(d, ParentIndex_bn(d, b));
    report = ReverseLinkList_bn(two, false, false);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2062);
    EXPECT_STREQ(report->text, "couldn't reverse 2 links, because each would result in a cycle (example, from node 'B' to node 'D')");
    // C still has both parents, M and A: the refusals left its links alone.
    EXPECT_EQ(c->preds.count, 2);
}

TEST_F(ReverseLinkListTest, ALinkThatCanNeverBeReversedIsReportedAndTheRestAreDone) {
    auto [a, b] = graph->Chain("A", "B");
    // A decision child is refused whatever the other links are, so no later pass could free A ->
    // D, unlike a link refused for a cycle.
    bnode* d = graph->Node("D", DECISION_NODE);
    graph->Link(a, d);
    Tables();
    LinkList links;
    links.add(b, 0);
    links.add(d, 0);
    rept* report = ReverseLinkList_bn(links, false, false);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2060);
    EXPECT_STREQ(report->text, "can't reverse link (A -> D), because 'D' is not a nature or utility node");
    EXPECT_EQ(ParentIndex_bn(a, b), 0);  // A -> B was reversed
}

TEST_F(ReverseLinkListTest, AHaltStopsTheList) {
    bnode* a = graph->Node("A");
    bnode* d = graph->Node("D", DECISION_NODE);
    bnode* b = graph->Node("B");
    graph->Link(a, d);
    graph->Link(a, b);
    Tables();
    // The halt is already set when the list starts, and the first link is one that gets refused.
    // The report that comes back is that refusal's -2060.
    abortstate_ut = USER_ABORT;
    LinkList links;
    links.add(d, 0);
    links.add(b, 0);
    rept* report = ReverseLinkList_bn(links, false, false);
    // Cleared before the assertions, because a failing ASSERT leaves the test at once and the halt
    // would carry over into later tests.
    abortstate_ut = 0;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2060);
    EXPECT_EQ(ParentIndex_bn(b, a), 0);  // A -> B was never reached
}

// X has the parent P and the children U and Y, with U linked first, so the order of X's links
// alone would take U before Y.
TEST_F(ReverseLinkListTest, ALinkIntoAUtilityWaitsForTheParentsOtherLinks) {
    auto [p, x] = graph->Chain("P", "X");
    bnode* u = graph->Node("U", UTILITY_NODE, 0);
    bnode* y = graph->Node("Y");
    graph->Link(x, u);
    graph->Link(x, y);
    Tables();
    GiveUtilities(u, {3.0f, -1.0f});
    bnode* one[1] = {x};
    bndlist s;
    s.set(one, 1, 1);
    EXPECT_EQ(ReverseOutLinks_bn(s, true), nullptr);
    // Y was reversed first, so U averages over X given Y: U's parents are P and Y.
    EXPECT_EQ(x->succs.count, 0);
    // A negative index means not a parent. Y can be among U's parents only because X already had Y
    // as a parent when U's turn came.
    EXPECT_EQ(ParentIndex_bn(u, y) >= 0, true);
    EXPECT_FALSE(x->rel.probs.IsAllocated());  // dropped with the last link
}

TEST_F(ReverseLinkListTest, EmptyListsNeedNothing) {
    LinkList none;
    // An empty list answers noaction_sy, which callers must tell apart from the nullptr of a list
    // that was carried out.
    EXPECT_EQ(ReverseLinkList_bn(none, false, false), noaction_sy);
    EXPECT_EQ(ReverseOutLinks_bn(bndlist(), false), noaction_sy);
    EXPECT_EQ(net->undos, nullptr);
}

}  // namespace
