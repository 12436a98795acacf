/*
 * Tests the searches over a net's links and the path and cycle finders. A search takes a list of
 * start nodes, a fresh label with which it marks the nodes it visits, and a target label that ends
 * it when met. The depth-first searches consume their list as a stack, while the breadth-first
 * ones keep the visited nodes in it and record in each how it was reached. The last tests check
 * the link lists that give a path or a cycle.
 */
#include "NetModel/GraphSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/EnvFixture.h"
#include "support/GraphNets.h"

namespace {

// The child comes first here, whereas g.Link takes the parent first. The defaulted comparison lets
// whole vectors of ends be compared.
struct LinkEnds {
    bnode* child;
    bnode* parent;
    bool operator==(const LinkEnds&) const = default;
};

// Turns each child and parent slot into a pair of nodes, so that expected paths can be written
// without slot numbers.
std::vector<LinkEnds> Ends(const LinkList& links) {
    std::vector<LinkEnds> ends;
    for (int32_t i = 0; i < links.count; ++i)
        ends.push_back({links.items[i].node, links.ParentOf(i)});
    return ends;
}

class GraphSearchTest : public EnvFixture {};

// ---- Depth-first searches ----

TEST_F(GraphSearchTest, UpwardSearchEndsAtTheTargetOrRunsEmpty) {
    GraphNet g(env);
    auto [a, b, c, d] = g.Nodes("A", "B", "C", "D");
    g.Link(a, b);
    g.Link(b, c);
    g.Link(d, c);
    const int64_t target = a->label = NewUniqueLabel_bn();
    // Each search gets a new visit label, because marks left by an earlier one would otherwise
    // make nodes look visited already.
    EXPECT_EQ(RunSearchFrom_bn(SearchUpParents_bn, c, NewUniqueLabel_bn(), target), a);
    EXPECT_EQ(RunSearchFrom_bn(SearchUpParents_bn, d, NewUniqueLabel_bn(), target), nullptr);

    // A full traversal labels every ancestor and nothing else.
    const int64_t visit = NewUniqueLabel_bn();
    EXPECT_EQ(RunSearchFrom_bn(SearchUpParents_bn, b, visit, NO_TARGET_LABEL_bn), nullptr);
    EXPECT_EQ(a->label, visit);
    EXPECT_EQ(b->label, visit);
    EXPECT_NE(c->label, visit);
    EXPECT_NE(d->label, visit);

    // Among several start nodes the last one carrying the target wins.
    FrontierList_bn starts;
    starts.add(c);
    starts.add(d);
    starts.add(b);
    c->label = d->label = target;
    SearchUpParents_bn(&starts, NewUniqueLabel_bn(), target);
    // B is taken from the end of the list and leads only to A, which by now carries the earlier
    // visit label. D is then met with the target and stays on the list, with C untouched below it.
    EXPECT_EQ(Members(starts), (std::vector<bnode*>{c, d}));
}

TEST_F(GraphSearchTest, IsAncestorOfMatchesBruteForceReachability) {
    // The seed is fixed so that a failing round can be repeated, and the generator is shared so
    // that the rounds draw different graphs.
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        GraphNet g(env);
        RandomGraphShape shape;
        shape.numnodes = 14;
        // Runs from 0.12 in the first round to 0.27 in the last, so both sparse and denser graphs
        // are tried.
        shape.linkchance = 0.12 + 0.03 * round;
        shape.selflinkchance = 0.05;
        RandomGraph graph = MakeRandomGraph(g, random, shape);
        const size_t n = graph.nodes.size();
        std::vector<std::vector<bool>> reaches(n, std::vector<bool>(n, false));
        // A node counts as its own ancestor.
        for (size_t i = 0; i < n; ++i)
            reaches[i][i] = true;
        for (const GraphLink& link : graph.links)
            reaches[link.parent][link.child] = true;
        // Closes the relation over paths of any length. The middle node k must be the outermost
        // loop, so that paths through the earlier nodes are complete before k joins them.
        for (size_t k = 0; k < n; ++k)
            for (size_t i = 0; i < n; ++i)
                for (size_t j = 0; j < n; ++j)
                    if (reaches[i][k] && reaches[k][j]) reaches[i][j] = true;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                ASSERT_EQ(IsAncestorOf_bn(graph.nodes[i], graph.nodes[j]), reaches[i][j])
                    << "round " << round << ": " << i << " -> " << j;
    }
}

// The cycle test of a new link A -> B: search down from B through undelayed links; A
// carrying the visit label means the link would close an undelayed cycle.
TEST_F(GraphSearchTest, DownwardSearchPassesOnlyUndelayedLinks) {
    struct Case {
        const char* name;
        double delay;  // on C -> A
        bool cycle;
    };
    const Case cases[] = {{"undelayed", 0, true}, {"delayed", 2, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        GraphNet g(env);
        auto [a, b, c] = g.Nodes("A", "B", "C");
        g.Link(b, c);
        // C is reached in both cases because B -> C has no delay, so only this link decides
        // whether A gets the visit label.
        g.Link(c, a, test.delay);
        const int64_t visit = NewUniqueLabel_bn();
        EXPECT_EQ(RunSearchFrom_bn(SearchDownUndelayed_bn, b, visit, NO_TARGET_LABEL_bn), nullptr);
        EXPECT_EQ(c->label, visit);
        EXPECT_EQ(a->label == visit, test.cycle);
    }
}

TEST_F(GraphSearchTest, DownwardSearchEntersAChildThroughAnyUndelayedSlot) {
    GraphNet g(env);
    auto [p, c] = g.Nodes("P", "C");
    g.Link(p, c, 1);
    // The delayed link is in slot 0 of C and this one in slot 1, so a search that judged the child
    // by its first matching slot would miss it.
    g.Link(p, c);  // the same parent again, without a delay
    const int64_t target = c->label = NewUniqueLabel_bn();
    EXPECT_EQ(RunSearchFrom_bn(SearchDownUndelayed_bn, p, NewUniqueLabel_bn(), target), c);
}

TEST_F(GraphSearchTest, FindAncestorDecisionSkipsDecidedOnesAndTheNodeItself) {
    GraphNet g(env);
    bnode* d1 = g.Node("D1", DECISION_NODE);
    bnode* other = g.Node("Other", DECISION_NODE);
    bnode* d2 = g.Node("D2", DECISION_NODE);
    bnode* x = g.Node("X", DECISION_NODE);
    g.Link(d1, x);
    g.Link(d2, x);
    EXPECT_EQ(FindAncestorDecision_bn(x), d1);
    // State 0 is a real state and not an unset one, so D1 now counts as decided.
    d1->finding.state = 0;
    EXPECT_EQ(FindAncestorDecision_bn(x), d2);
    d2->finding.state = 1;
    // X is itself an undecided decision, yet it is not returned, and neither is Other, which is no
    // ancestor of X.
    EXPECT_EQ(FindAncestorDecision_bn(x), nullptr);
    EXPECT_EQ(FindAncestorDecision_bn(other), nullptr);

    // A node that belongs to no net must be accepted as well.
    bnode* loose = NewBNode_bn(nullptr, nullptr);
    EXPECT_EQ(FindAncestorDecision_bn(loose), nullptr);
    DeleteBNode_bn(loose);
}

// ---- Breadth-first searches and paths ----

TEST_F(GraphSearchTest, BreadthFirstSearchesRecordWhereEachNodeCameFrom) {
    GraphNet g(env);
    auto [a, b, c, d] = g.Nodes("A", "B", "C", "D");
    bnode* stub = g.Stub("S");
    g.Link(stub, d);
    g.Link(b, d);
    g.Link(c, d);
    g.Link(a, c);
    FrontierList_bn up;
    up.add(d);
    FindParentPath_bn(&up, NewUniqueLabel_bn(), NO_TARGET_LABEL_bn);
    // The stub in slot 0 of D is not entered. The parents of D come before A, which is one step
    // further away.
    EXPECT_EQ(Members(up), (std::vector<bnode*>{d, b, c, a}));
    EXPECT_EQ(d->reachedfrom, nullptr);
    EXPECT_EQ(c->reachedfrom, d);
    // Holds the parent slot of D through which C was reached; slots 0 and 1 are the stub and B.
    EXPECT_EQ(c->index67, 2);
    EXPECT_EQ(a->reachedfrom, c);
    EXPECT_EQ(a->index67, 0);

    FrontierList_bn down;
    down.add(a);
    down.add(b);
    const int64_t target = d->label = NewUniqueLabel_bn();
    FindChildPath_bn(&down, NewUniqueLabel_bn(), target);
    EXPECT_EQ(Members(down), (std::vector<bnode*>{a, b, c, d}));
    // A is expanded first and adds C, then B adds D, which ends the search before C is expanded.
    // So D records B although C is a parent of it too.
    EXPECT_EQ(d->reachedfrom, b);
}

TEST_F(GraphSearchTest, FindPathLinksGivesThePathAndRestoresTheStartList) {
    GraphNet g(env);
    auto [a, b, c, z] = g.Nodes("A", "B", "C", "Z");
    g.Link(z, c);
    g.Link(a, b);
    g.Link(b, c);
    bndlist targets;
    targets.set(&a, 1, 1);
    FrontierList_bn starts;
    starts.add(c);
    starts.add(z);
    LinkList links;
    EXPECT_TRUE(FindPathLinks_bn(targets, &starts, &links));
    // The links run from the target down to the start node, the reverse of the search's direction.
    EXPECT_EQ(Ends(links), (std::vector<LinkEnds>{{b, a}, {c, b}}));
    // The search works in the caller's list, so the ancestors it adds must be gone afterwards,
    // whether or not a path was found.
    EXPECT_EQ(Members(starts), (std::vector<bnode*>{c, z}));

    links.clear();
    targets.set(&z, 1, 1);
    starts.count = 1;  // Z is an ancestor of C but not of B
    starts.items[0] = b;
    EXPECT_FALSE(FindPathLinks_bn(targets, &starts, &links));
    EXPECT_EQ(links.count, 0);
    EXPECT_EQ(Members(starts), (std::vector<bnode*>{b}));

    bndlist none;
    EXPECT_FALSE(FindPathLinks_bn(none, &starts, &links));
    // A node has a path to itself, which succeeds with no links in it.
    EXPECT_TRUE(PathBetween_bn(b, b, &links));
    EXPECT_EQ(links.count, 0);
}

TEST_F(GraphSearchTest, FindCycleThroughLinkListsTheLinkThenThePathBack) {
    GraphNet g(env);
    auto [a, b, c] = g.Nodes("A", "B", "C");
    // The stubs take slot 0 of A and C, so the links of the cycle sit in slot 1 and a slot wrongly
    // taken as 0 shows up.
    bnode* stub = g.Stub("S");
    g.Link(stub, a);
    g.Link(c, a);
    g.Link(a, b);
    g.Link(stub, c);
    g.Link(b, c);
    LinkList cycle;
    EXPECT_EQ(FindCycleThroughLink_bn(&cycle, Link{c, 1}), &cycle);
    // Starts with the given link B -> C, then follows the way from C back to B through A, each
    // link starting at the child of the one before.
    EXPECT_EQ(Ends(cycle), (std::vector<LinkEnds>{{c, b}, {a, c}, {b, a}}));
    EXPECT_EQ(cycle.items[1].parent, 1);

    // A link on no cycle, and one from a placeholder.
    GraphNet h(env);
    auto [p, q] = h.Chain("P", "Q");
    // The list still holds three links from above, so a count of 0 shows that the call empties it
    // first.
    FindCycleThroughLink_bn(&cycle, Link{q, 0});
    EXPECT_EQ(cycle.count, 0);
    FindCycleThroughLink_bn(&cycle, Link{a, 0});
    EXPECT_EQ(cycle.count, 0);

    // A self-link is a cycle of its own.
    h.Link(q, q);
    // Slot 0 of Q is P, so the self-link is in slot 1.
    FindCycleThroughLink_bn(&cycle, Link{q, 1});
    EXPECT_EQ(Ends(cycle), (std::vector<LinkEnds>{{q, q}}));
}

}  // namespace
