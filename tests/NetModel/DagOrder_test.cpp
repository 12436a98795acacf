/*
 * Checks how a net is split into connected parts and how nodes are put parents first, along with
 * the counting of loops and directed cycles. Small hand-built graphs pin exact orders, labels,
 * list capacities and internal errors; seeded random graphs are then compared with simple
 * reference algorithms. Most net-level tests go through OrderNet, which groups the nodes and then
 * orders each group, while others call the list functions directly. Delayed links matter
 * throughout: they join parts and count as loops, but they neither constrain a net's order nor add
 * to its cycle count.
 */
#include "NetModel/DagOrder.h"

#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "Basic/Memory.h"
#include "NetModel/GraphSearch.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "support/EnvFixture.h"
#include "support/GraphNets.h"

namespace {

// Joins the names with single spaces, so a whole order can be compared as one string; a null entry
// shows as NULL instead of crashing the test.
std::string Names(const bnode* const* items, int32_t count) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (!text.empty()) text += ' ';
        text += items[i] ? items[i]->var.name : "NULL";
    }
    return text;
}
std::string Names(const bndlist& list) { return Names(list.items, list.count); }

// A list of the given nodes owning an array of exactly `room` entries.
struct OwnedList : FrontierList_bn {
    // The nodes given must number at most room, since the fill does not check. The exact capacity
    // lets tests reach the end of the array on purpose.
    OwnedList(std::initializer_list<bnode*> nodes, int32_t room) {
        items = static_cast<bnode**>(newmem_ut(static_cast<size_t>(room) * sizeof(bnode*)));
        capacity = room;
        for (bnode* node : nodes)
            items[count++] = node;
    }
};

// Grouping comes first because the ordering works within the parts it leaves in the net.
void OrderNet(bnet* net) {
    FindSubnets_bn(net);
    OrderSubnets_bn(net);
}

class DagOrderTest : public EnvFixture {};

// ---- Parts and order of a net ----

TEST_F(DagOrderTest, EmptyNetAndListsGiveNothing) {
    GraphNet g(env);
    OrderNet(g.net);
    EXPECT_EQ(g.net->numsubnets, 0);
    EXPECT_EQ(g.net->subnets, nullptr);
    EXPECT_EQ(g.net->numcycles, 0);
    EXPECT_EQ(g.net->dagstate, DAG_ACYCLIC);

    bndlist empty, out;
    // Both outputs start with values that no result could have, so the checks below prove they are
    // written even when there are no nodes. The fake pointer is only compared, not followed.
    bndlist* parts = reinterpret_cast<bndlist*>(1);
    int32_t numparts = -1;
    FindConnectedParts_bn(empty, NewUniqueLabel_bn(), &out, &parts, &numparts);
    EXPECT_EQ(parts, nullptr);
    EXPECT_EQ(numparts, 0);
    EXPECT_EQ(out.count, 0);
    out.freearray();
    EXPECT_EQ(CountLoops_bn(empty), 0);
    EXPECT_EQ(CountDirectedCycles_bn(empty, true, false, nullptr, nullptr), 0);
    OwnedList dest({}, 1);
    // A stale count on an entry that was never filled: ordering an empty list must reset it to 0.
    dest.count = 1;
    EXPECT_EQ(OrderNodesDAG_bn(empty, &dest), 0);
    EXPECT_EQ(dest.count, 0);
}

TEST_F(DagOrderTest, SeparateChainsBecomeTwoPartsInFirstNodeOrder) {
    GraphNet g(env);
    // The nodes of the two chains are interleaved at creation, so grouping has to move them. A
    // comes first and its part becomes 0; C's part becomes 1.
    auto [a, c, b, d] = g.Nodes("A", "C", "B", "D");
    g.Link(a, b);
    g.Link(c, d);
    OrderNet(g.net);

    EXPECT_EQ(Names(g.net->nodes), "A B C D");
    ASSERT_EQ(g.net->numsubnets, 2);
    for (int32_t i = 0; i < 2; ++i) {
        const bndlist& part = g.net->subnets[i];
        // A part is a slice of the net's own node array, not a copy: part 0 starts at entry 0 and
        // part 1 at entry 2. It therefore goes stale when that array moves.
        EXPECT_EQ(part.items, g.net->nodes.items + 2 * i);
        EXPECT_EQ(part.count, 2);
        EXPECT_EQ(part.capacity, 2);
    }
    EXPECT_EQ(a->subnetnum, 0);
    EXPECT_EQ(b->subnetnum, 0);
    EXPECT_EQ(c->subnetnum, 1);
    EXPECT_EQ(d->subnetnum, 1);
    // The number is the position in the whole net and does not start again in each part.
    EXPECT_EQ(d->number, 3);
    EXPECT_EQ(c->number, 2);
}

TEST_F(DagOrderTest, DiamondIsOneLoopAndItsAcyclicOrderIsKept) {
    GraphNet g(env);
    // Created children first, so the expected order can only come from the links.
    auto [d, c, b, a] = g.Nodes("D", "C", "B", "A");
    g.Link(b, d);
    g.Link(c, d);
    g.Link(a, b);
    g.Link(a, c);
    OrderNet(g.net);

    EXPECT_EQ(Names(g.net->nodes), "A B C D");
    EXPECT_EQ(g.net->dagstate, DAG_ACYCLIC);
    EXPECT_EQ(g.net->numcycles, 0);
    // Loops ignore direction: 4 links - 4 nodes + 1 part = 1, although no directed cycle exists.
    EXPECT_EQ(CountLoops_bn(g.net->nodes), 1);

    // A second request finds nothing to redo: the same arrays and no fresh labels.
    bnode** nodes = g.net->nodes.items;
    bndlist* parts = g.net->subnets;
    const int64_t label = a->label;
    OrderNet(g.net);
    EXPECT_EQ(g.net->nodes.items, nodes);
    EXPECT_EQ(g.net->subnets, parts);
    EXPECT_EQ(a->label, label);
}

struct CycleCase {
    const char* name;
    double delay;  // on the link B -> A
    int32_t cycles;
    int32_t dagstate;
};

TEST_F(DagOrderTest, TwoNodeCycleCountsUnlessDelayed) {
    const CycleCase cases[] = {
        {"undelayed", 0, 1, DAG_WITH_CYCLES},
        {"delayed", 1, 0, DAG_ACYCLIC},
    };
    for (const CycleCase& test : cases) {
        SCOPED_TRACE(test.name);
        GraphNet g(env);
        auto [a, b] = g.Chain("A", "B");
        g.Link(b, a, test.delay);
        OrderNet(g.net);
        EXPECT_EQ(g.net->numcycles, test.cycles);
        EXPECT_EQ(g.net->dagstate, test.dagstate);
        EXPECT_EQ(g.net->numsubnets, 1);
        // The first flag makes delayed links count as well, so this finds the cycle in both cases,
        // unlike the net's own count.
        EXPECT_EQ(CountDirectedCycles_bn(g.net->nodes, true, false, nullptr, nullptr), 1);
        // Only the delayed case has a parents-first order to check: once B -> A is set aside, A
        // must precede B. In a full cycle no order satisfies both links.
        if (test.delay != 0) {
            EXPECT_EQ(Names(g.net->nodes), "A B");
        }
    }
}

TEST_F(DagOrderTest, SelfLinks) {
    GraphNet g(env);
    auto [delayed, plain] = g.Nodes("Delayed", "Plain");
    g.Link(delayed, delayed, 1);
    bndlist one;
    one.set(&delayed, 1, 1);
    // A self-link is a loop by itself: 1 link - 1 node + 1 part = 1. It is a directed cycle only
    // when delayed links are counted.
    EXPECT_EQ(CountLoops_bn(one), 1);
    EXPECT_EQ(CountDirectedCycles_bn(one, false, false, nullptr, nullptr), 0);
    EXPECT_EQ(CountDirectedCycles_bn(one, true, false, nullptr, nullptr), 1);

    g.Link(plain, plain);
    OrderNet(g.net);
    // Only Plain's undelayed self-link counts as a cycle here, while the loop count below includes
    // both self-links.
    EXPECT_EQ(g.net->numcycles, 1);
    EXPECT_EQ(g.net->numsubnets, 2);
    EXPECT_EQ(CountLoops_bn(g.net->nodes), 2);
}

TEST_F(DagOrderTest, PlaceholderLinksJoinNothing) {
    GraphNet g(env);
    auto [x, y] = g.Nodes("X", "Y");
    // An ordinary common parent would join X and Y into one part and be listed itself; a
    // placeholder must do neither.
    bnode* stub = g.Stub("S");
    g.Link(stub, x);
    g.Link(stub, y);
    OrderNet(g.net);
    EXPECT_EQ(g.net->numsubnets, 2);
    EXPECT_EQ(Names(g.net->nodes), "X Y");
    EXPECT_EQ(CountLoops_bn(g.net->nodes), 0);
    EXPECT_EQ(stub->label, 1);  // never visited
}

// A net whose order was found and then edited: the old parts point into a freed array.
TEST_F(DagOrderTest, OrderAfterAnAddedNodeRegroups) {
    GraphNet g(env);
    auto [a, b] = g.Nodes("A", "B");
    g.Link(b, a);
    OrderNet(g.net);
    // Enough new nodes to make the node array grow and move away from under the old parts.
    for (int i = 0; i < 40; ++i)
        g.Node(("Extra" + std::to_string(i)).c_str());
    // Only the state is reset and FindSubnets_bn is not called, so the ordering itself has to
    // notice that the parts are out of date.
    g.net->dagstate = DAG_TO_COMPUTE;
    OrderSubnets_bn(g.net);
    // The linked pair is one part and the 40 single nodes are one each, 41 in all.
    EXPECT_EQ(g.net->numsubnets, 41);
    EXPECT_EQ(g.net->nodes.count, 42);
    EXPECT_EQ(Names(g.net->nodes.items, 2), "B A");
}

// ---- Connected parts ----

TEST_F(DagOrderTest, CollectConnectedListsParentsThenChildrenBreadthFirst) {
    GraphNet g(env);
    auto [x, p1, p2, c, q] = g.Nodes("X", "P1", "P2", "C", "Q");
    g.Link(p1, x);
    g.Link(p2, x);
    g.Link(x, c);
    g.Link(q, p1);
    OwnedList list({x}, 5);
    const int64_t label = NewUniqueLabel_bn();
    CollectConnected_bn(&list, label, NO_TARGET_LABEL_bn);
    // X's parents come first in link order, then its child C. Q is reached only through P1, so it
    // follows all of X's direct neighbours.
    EXPECT_EQ(Names(list), "X P1 P2 C Q");
    // Each node found records the neighbour it was reached from; the starting node has none.
    EXPECT_EQ(q->reachedfrom, p1);
    EXPECT_EQ(x->reachedfrom, nullptr);
    EXPECT_EQ(c->label, label);

    // A node carrying the stop label ends the list.
    OwnedList stopped({x}, 5);
    p2->label = 77;
    CollectConnected_bn(&stopped, NewUniqueLabel_bn(), 77);
    // The node with the stop label is itself listed, and the search ends there, before C is
    // reached.
    EXPECT_EQ(Names(stopped), "X P1 P2");
}

TEST_F(DagOrderTest, CollectConnectedStopsAtTheEndOfItsRoom) {
    GraphNet g(env);
    auto [a, b, c] = g.Chain("A", "B", "C");
    // Room for two of the three nodes: C must be reported as an internal error and not written
    // past the array.
    OwnedList list({a}, 2);
    ExpectInternalErrors(1);
    CollectConnected_bn(&list, NewUniqueLabel_bn(), NO_TARGET_LABEL_bn);
    EXPECT_EQ(Names(list), "A B");
}

TEST_F(DagOrderTest, FindConnectedPartsTakesInNodesReachedFromOutsideTheList) {
    GraphNet g(env);
    auto [a, b, c] = g.Chain("A", "B", "C");
    bndlist only;
    only.set(&b, 1, 1);
    bndlist out;
    bndlist* parts = nullptr;
    int32_t numparts = 0;
    FindConnectedParts_bn(only, NewUniqueLabel_bn(), &out, &parts, &numparts);
    // The search starts at the one listed node and spreads both ways: B, then its parent A, then
    // its child C.
    EXPECT_EQ(Names(out), "B A C");
    ASSERT_EQ(numparts, 1);
    EXPECT_EQ(parts[0].items, out.items);
    EXPECT_EQ(parts[0].count, 3);
    // The part's items lie inside out's array, so only the array of parts is freed here and the
    // nodes go with out.
    freemem_ut(parts);
    out.freearray();
}

TEST_F(DagOrderTest, ManyPartsGrowThePartArray) {
    GraphNet g(env);
    for (int i = 0; i < 70; ++i)
        g.Node(("N" + std::to_string(i)).c_str());
    OrderNet(g.net);
    ASSERT_EQ(g.net->numsubnets, 70);
    // However the array grew, the final block must be cut to exactly one entry per part.
    EXPECT_EQ(blocksize_ut(g.net->subnets), 70 * sizeof(bndlist));
    EXPECT_EQ(g.net->subnets[69].items, g.net->nodes.items + 69);
    EXPECT_EQ(g.net->nodes.items[69]->subnetnum, 69);
}

// ---- Ordering lists ----

TEST_F(DagOrderTest, OrderNodesDAGFollowsSourceAndParentOrder) {
    GraphNet g(env);
    auto [c, p1, p2, r] = g.Nodes("C", "P1", "P2", "R");
    g.Link(p1, c);
    g.Link(p2, c);
    // R comes first in the source and has no parents. C then pulls in its parents in link order,
    // P1 before P2, so the later p2 and p1 entries add nothing.
    OwnedList source({r, c, p2, p1}, 4);
    OwnedList dest({}, 4);
    EXPECT_EQ(OrderNodesDAG_bn(source, &dest), 0);
    EXPECT_EQ(Names(dest), "R P1 P2 C");
}

TEST_F(DagOrderTest, OrderNodesDAGWalksAncestorsOutsideTheSourceWithoutWritingThem) {
    GraphNet g(env);
    auto [a, b, c] = g.Chain("A", "B", "C");
    OwnedList source({c, a}, 2);
    // Room for just the two source nodes: B must be passed through to learn that A precedes C, yet
    // writing it would overflow.
    OwnedList dest({}, 2);
    EXPECT_EQ(OrderNodesDAG_bn(source, &dest), 0);
    EXPECT_EQ(Names(dest), "A C");
}

TEST_F(DagOrderTest, OrderNodesDAGRefusesItsOwnSourceAndAShortDestination) {
    GraphNet g(env);
    auto [a, b] = g.Chain("A", "B");
    OwnedList source({b, a}, 2);
    ExpectInternalErrors(2);
    EXPECT_EQ(OrderNodesDAG_bn(source, &source), 0);
    // A destination that is also the source is refused before anything is written, so the list
    // keeps its order.
    EXPECT_EQ(Names(source), "B A");

    OwnedList shortdest({}, 1);
    EXPECT_EQ(OrderNodesDAG_bn(source, &shortdest), 0);
    // The short destination keeps the entry that fitted, but the call still returns 0 after its
    // internal error.
    EXPECT_EQ(Names(shortdest), "A");
}

TEST_F(DagOrderTest, OrderMarkedNodesKeepsToTheMarkedNodes) {
    GraphNet g(env);
    auto [a, b, c, d] = g.Nodes("A", "B", "C", "D");
    g.Link(a, b);
    g.Link(b, c);
    g.Link(c, d, 1);  // delayed links count here
    g.Link(d, a);
    const int64_t mark = NewUniqueLabel_bn();
    a->label = c->label = d->label = mark;
    // Starts with an old entry and room for one, so the call must both replace the content and
    // enlarge the array to hold three.
    OwnedList dest({b}, 1);
    OwnedList list({d, b, c, a}, 4);
    EXPECT_EQ(OrderMarkedNodes_bn(list, &dest, mark), 0);
    // B is unmarked, which opens the cycle A -> B -> C -> D -> A. That leaves C -> D -> A, where
    // the delayed link C -> D orders the nodes like any other.
    EXPECT_EQ(Names(dest), "C D A");

    // The whole cycle marked: one cycle, and every node listed once.
    const int64_t all = label_all(list, NewUniqueLabel_bn());
    EXPECT_EQ(OrderMarkedNodes_bn(list, &dest, all), 1);
    EXPECT_EQ(dest.count, 4);
}

TEST_F(DagOrderTest, CountDirectedCyclesStopsAtTheFirstWithItsClosingLink) {
    GraphNet g(env);
    auto [a, b, c, d] = g.Nodes("A", "B", "C", "D");
    g.Link(b, a);
    g.Link(a, b);
    g.Link(d, c);
    g.Link(c, d);
    EXPECT_EQ(CountDirectedCycles_bn(g.net->nodes, false, false, nullptr, nullptr), 2);
    bnode* child = nullptr;
    bnode* parent = nullptr;
    EXPECT_EQ(CountDirectedCycles_bn(g.net->nodes, false, true, &child, &parent), 1);
    // The link reported is A -> B: starting at A, the walk goes up to its parent B and finds A
    // again as B's parent.
    EXPECT_EQ(child, b);
    EXPECT_EQ(parent, a);
    EXPECT_EQ(CountDirectedCycles_bn(g.net->nodes, false, true, nullptr, nullptr), 1);
}

TEST_F(DagOrderTest, DeepChainIsOrderedWithoutRecursion) {
    constexpr int32_t N = 100000;
    GraphNet g(env);
    std::vector<bnode*> chain(N);
    // Created from the end of the chain backwards, so the first node listed is the deepest and its
    // ancestors span all 99,999 links. One call per level could exhaust the stack.
    for (int32_t i = N - 1; i >= 0; --i)
        chain[i] = g.Node(("N" + std::to_string(i)).c_str());
    for (int32_t i = 1; i < N; ++i)
        g.Link(chain[i - 1], chain[i]);
    OrderNet(g.net);
    ASSERT_EQ(g.net->nodes.count, N);
    EXPECT_EQ(g.net->numsubnets, 1);
    EXPECT_EQ(g.net->dagstate, DAG_ACYCLIC);
    for (int32_t i = 0; i < N; ++i)
        ASSERT_EQ(g.net->nodes.items[i], chain[i]) << i;
    EXPECT_EQ(CountLoops_bn(g.net->nodes), 0);
    EXPECT_EQ(CountDirectedCycles_bn(g.net->nodes, true, false, nullptr, nullptr), 0);
}

// ---- Random graphs against brute force ----

struct UnionFind {
    // Each entry names another member of the same set; a root names itself, and every node starts
    // as its own root.
    std::vector<int32_t> up;
    explicit UnionFind(size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
    // Each step also points the entry at its grandparent, which shortens later searches without
    // changing the root.
    int32_t find(int32_t x) {
        while (up[x] != x)
            x = up[x] = up[up[x]];
        return x;
    }
    // Joining two nodes that already share a root just points that root at itself, so repeated
    // links and self-links do no harm.
    void join(int32_t x, int32_t y) { up[find(x)] = find(y); }
};

// Returns -1 for a node that is not in the graph.
int32_t IndexOf(const RandomGraph& graph, const bnode* node) {
    for (size_t i = 0; i < graph.nodes.size(); ++i)
        if (graph.nodes[i] == node) return static_cast<int32_t>(i);
    return -1;
}

// Kahn's algorithm over the chosen links: whether some remain on a cycle.
bool HasCycle(const RandomGraph& graph, bool withdelays) {
    const size_t n = graph.nodes.size();
    std::vector<int32_t> indegree(n, 0);
    std::vector<std::vector<int32_t>> children(n);
    for (const GraphLink& link : graph.links) {
        if (link.delayed && !withdelays) continue;
        // Parallel links are counted once each here and taken off once each below, so they
        // balance. A self-link keeps its node's count above 0 for good.
        ++indegree[link.child];
        children[link.parent].push_back(link.child);
    }
    std::vector<int32_t> ready;
    for (size_t i = 0; i < n; ++i)
        if (indegree[i] == 0) ready.push_back(static_cast<int32_t>(i));
    size_t removed = 0;
    while (!ready.empty()) {
        // Which ready node is taken does not matter, because only the number removed decides the
        // result.
        int32_t node = ready.back();
        ready.pop_back();
        ++removed;
        for (int32_t child : children[node])
            if (--indegree[child] == 0) ready.push_back(child);
    }
    // Nodes on a cycle never reach a count of 0, nor do their descendants, so any shortfall means
    // a cycle.
    return removed < n;
}

class RandomGraphTest : public DagOrderTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RandomGraphTest, PartsOrderAndLoopsMatchBruteForce) {
    std::mt19937 random(GetParam());
    GraphNet g(env);
    RandomGraphShape shape;
    shape.numnodes = 30;
    shape.linkchance = 0.07;
    shape.delaychance = 0.3;
    shape.selflinkchance = 0.05;
    // Only the undelayed links are kept free of cycles. Delayed ones may still close a cycle, and
    // the net must report none regardless.
    shape.undelayedacyclic = true;
    RandomGraph graph = MakeRandomGraph(g, random, shape);

    UnionFind parts(graph.nodes.size());
    for (const GraphLink& link : graph.links)
        parts.join(link.parent, link.child);
    int32_t numparts = 0;
    // Each set has exactly one root, so counting roots counts the connected parts.
    for (size_t i = 0; i < graph.nodes.size(); ++i)
        if (parts.find(static_cast<int32_t>(i)) == static_cast<int32_t>(i)) ++numparts;

    // Links - nodes + parts is the number of independent undirected loops; delayed links and
    // self-links are included.
    EXPECT_EQ(CountLoops_bn(g.net->nodes),
              static_cast<int32_t>(graph.links.size()) - shape.numnodes + numparts);
    OrderNet(g.net);
    EXPECT_EQ(g.net->numsubnets, numparts);
    EXPECT_EQ(g.net->numcycles, 0);
    EXPECT_EQ(g.net->dagstate, DAG_ACYCLIC);
    ASSERT_EQ(g.net->nodes.count, shape.numnodes);

    // Every node once; same part exactly when union-find joins them; parts contiguous.
    std::vector<int32_t> position(graph.nodes.size(), -1);
    for (int32_t i = 0; i < g.net->nodes.count; ++i) {
        const bnode* node = g.net->nodes.items[i];
        const int32_t index = IndexOf(graph, node);
        ASSERT_GE(index, 0);
        // Still -1 means not seen before. Together with the count of 30 checked above, this shows
        // that every node is listed exactly once.
        EXPECT_EQ(position[index], -1);
        position[index] = i;
        EXPECT_EQ(node->number, i);
        if (i > 0) {
            // Part numbers that never fall along the array mean that the nodes of each part lie
            // together.
            EXPECT_LE(g.net->nodes.items[i - 1]->subnetnum, node->subnetnum);
        }
    }
    for (size_t i = 0; i < graph.nodes.size(); ++i) {
        for (size_t j = 0; j < graph.nodes.size(); ++j) {
            EXPECT_EQ(parts.find(static_cast<int32_t>(i)) == parts.find(static_cast<int32_t>(j)),
                      graph.nodes[i]->subnetnum == graph.nodes[j]->subnetnum);
        }
    }
    for (const GraphLink& link : graph.links) {
        // A delayed link may point backwards in the order, so only undelayed links are checked.
        if (!link.delayed) {
            EXPECT_LT(position[link.parent], position[link.child]);
        }
    }
}

TEST_P(RandomGraphTest, CyclesFoundExactlyWhenBruteForceFindsThem) {
    std::mt19937 random(GetParam());
    int32_t cyclic = 0, acyclic = 0;
    for (int round = 0; round < 16; ++round) {
        GraphNet g(env);
        RandomGraphShape shape;
        shape.numnodes = 10;
        // The chance rises from 0.1 in the first round to 0.1 + 0.03 * 15 = 0.55 in the last, to
        // give both sparse graphs without cycles and dense ones with them.
        shape.linkchance = 0.1 + 0.03 * round;
        shape.delaychance = 0.4;
        shape.selflinkchance = 0.03;
        RandomGraph graph = MakeRandomGraph(g, random, shape);
        const bool undelayedcycle = HasCycle(graph, false);
        const bool anycycle = HasCycle(graph, true);
        ++(undelayedcycle ? cyclic : acyclic);
        EXPECT_EQ(CountDirectedCycles_bn(g.net->nodes, true, true, nullptr, nullptr) > 0, anycycle);
        EXPECT_EQ(CountDirectedCycles_bn(g.net->nodes, false, false, nullptr, nullptr) > 0,
                  undelayedcycle);
        bnode* child = nullptr;
        bnode* parent = nullptr;
        if (CountDirectedCycles_bn(g.net->nodes, false, true, &child, &parent) > 0) {
            // The closing link is an undelayed link of the graph.
            bool found = false;
            for (const GraphLink& link : graph.links)
                found |= !link.delayed && graph.nodes[link.parent] == parent &&
                         graph.nodes[link.child] == child;
            EXPECT_TRUE(found);
        }
        OrderNet(g.net);
        EXPECT_EQ(g.net->numcycles > 0, undelayedcycle);
        EXPECT_EQ(g.net->dagstate, undelayedcycle ? DAG_WITH_CYCLES : DAG_ACYCLIC);
    }
    // Guards the comparison itself: if every round had gone the same way, a function with a fixed
    // answer could have passed.
    EXPECT_GT(cyclic, 0);
    EXPECT_GT(acyclic, 0);
}

TEST_P(RandomGraphTest, MarkedNodesComeParentsFirst) {
    std::mt19937 random(GetParam());
    GraphNet g(env);
    RandomGraphShape shape;
    shape.numnodes = 25;
    shape.linkchance = 0.12;
    shape.delaychance = 0;
    shape.undelayedacyclic = true;
    RandomGraph graph = MakeRandomGraph(g, random, shape);
    const int64_t mark = NewUniqueLabel_bn();
    std::vector<bool> marked(graph.nodes.size());
    int32_t nummarked = 0;
    for (size_t i = 0; i < graph.nodes.size(); ++i)
        if (random() % 2 == 0) {
            marked[i] = true;
            graph.nodes[i]->label = mark;
            ++nummarked;
        }
    // Starts without any array of its own, so the call has to provide the room.
    FrontierList_bn dest;
    EXPECT_EQ(OrderMarkedNodes_bn(g.net->nodes, &dest, mark), 0);
    ASSERT_EQ(dest.count, nummarked);
    std::vector<int32_t> position(graph.nodes.size(), -1);
    for (int32_t i = 0; i < dest.count; ++i) {
        const int32_t index = IndexOf(graph, dest.items[i]);
        ASSERT_TRUE(marked[index]);
        EXPECT_EQ(position[index], -1);
        position[index] = i;
    }
    for (const GraphLink& link : graph.links) {
        // Only links between two marked nodes bind the order; a path that runs through an unmarked
        // node demands nothing.
        if (marked[link.parent] && marked[link.child]) {
            EXPECT_LT(position[link.parent], position[link.child]);
        }
    }
}

// Each of the three tests above runs once per seed, 18 runs in all, and a failing run names its
// seed's position in the list.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomGraphTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
