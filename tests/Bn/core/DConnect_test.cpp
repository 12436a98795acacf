// Neighbour sets against a hand-built moral graph of a small influence diagram, and the
// d-connection search against an independent test (separation in the moralised ancestral
// graph) on random small nets with random findings, plus the ordered chain, collider and
// likelihood cases.
#include "Bn/core/DConnect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Basic/Memory.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/BNUtilsFixture.h"
#include "support/TestNets.h"

namespace {

class DConnectTest : public BNUtilsFixture {
  protected:
    static std::vector<std::string> Names(const bndlist& list) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.count; ++i)
            names.push_back(list.items[i]->var.name);
        return names;
    }
    static std::set<std::string> NameSet(const bndlist& list) {
        std::vector<std::string> names = Names(list);
        return {names.begin(), names.end()};
    }
    static void Likelihood(bnode* node) {
        node->finding.likelihood = newarray_ut<float>(static_cast<size_t>(node->var.numstates));
        for (int i = 0; i < node->var.numstates; ++i)
            node->finding.likelihood[i] = 0.5f;
    }
    std::vector<std::string> Connected(std::initializer_list<bnode*> start, bool listobserved,
                                       bool fromparent = false) {
        bndlist from, out;
        for (bnode* node : start)
            from.add(node);
        FindDConnected_bn(from, &out, fromparent, listobserved);
        std::vector<std::string> names = Names(out);
        from.freearray();
        out.freearray();
        return names;
    }
};

using Strings = std::vector<std::string>;

// ---- Neighbour sets ----

// K (constant) -> A; A, B -> C; C -> D (decision); D, A -> E; E, D -> U (utility).
TEST_F(DConnectTest, NeighbourSetsFollowTheMoralGraphOfAnInfluenceDiagram) {
    TestNet t(env);
    bnode* k = t.Node("K", 2, CONSTANT_NODE);
    bnode* a = t.Node("A");
    bnode* b = t.Node("B");
    bnode* c = t.Node("C");
    bnode* d = t.Node("D", 2, DECISION_NODE);
    bnode* e = t.Node("E");
    bnode* u = t.Node("U", 0, UTILITY_NODE);
    TestNet::Link(k, a);
    TestNet::Links({a, b}, c);
    TestNet::Link(c, d);
    TestNet::Links({d, a}, e);
    TestNet::Links({e, d}, u);

    // By hand: moral-graph neighbours, leaving out constant nodes, the parents of the
    // decision and utility nodes, decision children, and utility nodes themselves.
    const std::vector<std::set<std::string>> expected = {
        {}, {"C", "B", "E", "D"}, {"C", "A"}, {"A", "B"}, {"E", "A"}, {"D", "A"}, {},
    };
    BuildNeighbourSets_bn(t.net->nodes, false);
    for (int32_t i = 0; i < t.net->nodes.count; ++i) {
        const bndlist& set = t.net->nodes.items[i]->neighbors;
        EXPECT_EQ(NameSet(set), expected[static_cast<size_t>(i)]) << t.net->nodes.items[i]->var.name;
        EXPECT_EQ(set.count, static_cast<int32_t>(expected[static_cast<size_t>(i)].size()));
        EXPECT_LE(set.capacity - set.count, 2);
    }
    EXPECT_EQ(Names(a->neighbors), (Strings{"C", "B", "E", "D"}));

    // Only unobserved nodes: the observed node has no set and is in no other set.
    b->finding.state = 1;
    BuildNeighbourSets_bn(t.net->nodes, true);
    EXPECT_EQ(NameSet(b->neighbors), (std::set<std::string>{}));
    EXPECT_EQ(NameSet(a->neighbors), (std::set<std::string>{"C", "E", "D"}));
    EXPECT_EQ(NameSet(c->neighbors), (std::set<std::string>{"A"}));
    EXPECT_EQ(u->neighbors.count, 0);
    EXPECT_EQ(u->neighbors.items, nullptr);
}

// ---- Ordered cases ----

TEST_F(DConnectTest, ChainColliderAndLikelihoodCases) {
    TestNet t(env);
    bnode* a = t.Node("A");
    bnode* b = t.Node("B");
    bnode* c = t.Node("C");
    TestNet::Link(a, b);
    TestNet::Link(b, c);
    EXPECT_EQ(Connected({a}, true), (Strings{"A", "B", "C"}));
    b->finding.state = 0;
    EXPECT_EQ(Connected({a}, true), (Strings{"A", "B"}));
    EXPECT_EQ(Connected({a}, false), (Strings{"A"}));
    // From a parent, an observed start node still sends the ball back to its parents.
    EXPECT_EQ(Connected({b}, true, true), (Strings{"B", "A"}));
    EXPECT_EQ(Connected({b}, true, false), (Strings{"B"}));

    TestNet v(env, "Collider");
    bnode* x = v.Node("A");
    bnode* y = v.Node("B");
    bnode* z = v.Node("C");
    TestNet::Links({x, y}, z);
    EXPECT_EQ(Connected({x}, true), (Strings{"A", "C"}));
    z->finding.state = 1;
    EXPECT_EQ(Connected({x}, true), (Strings{"A", "C", "B"}));
    EXPECT_EQ(Connected({x}, false), (Strings{"A", "B"}));
    // A likelihood alone: the node passes the ball on and bounces it back to its parents.
    z->finding.state = UNDEF_STATE;
    Likelihood(z);
    EXPECT_EQ(Connected({x}, false), (Strings{"A", "C", "B"}));
}

TEST_F(DConnectTest, BothWaysListsStartNodesFirstWhateverTheirFindings) {
    TestNet t(env);
    bnode* a = t.Node("A");
    bnode* b = t.Node("B");
    bnode* c = t.Node("C");
    bnode* d = t.Node("D");
    TestNet::Link(a, b);
    TestNet::Link(b, c);
    TestNet::Link(d, c);
    b->finding.state = 0;
    bndlist start, out;
    start.add(c);
    start.add(b);
    FindDConnectedBoth_bn(start, &out, false, false);
    EXPECT_EQ(Names(out), (Strings{"C", "B", "A", "D"}));
    FindDConnected_bn(start, &out, false, false);  // the observed B passes nothing
    EXPECT_EQ(NameSet(out), (std::set<std::string>{"C", "D"}));
    start.freearray();
    out.freearray();
}

// ---- Against separation in the moralised ancestral graph ----

// A net as parent lists, with findings and the independent test.
struct Dag {
    int n = 0;
    std::vector<std::vector<int>> parents;
    std::vector<bool> observed;   // state finding
    std::vector<bool> likelihood;

    // Whether some node of `from` and `to` are connected in the moral graph of the
    // ancestral set of from, to, `given` and the likelihood nodes, with `given` removed.
    // Likelihood nodes count as having an observed child of their own; `virtualparents`
    // gives each node of `from` a parent of its own from which the search starts.
    bool Connected(const std::vector<int>& from, int to, const std::vector<bool>& given,
                   bool virtualparents) const {
        // Nodes 0..n-1 are the net's; n+i is the virtual parent of from[i].
        const int m = n + static_cast<int>(from.size());
        std::vector<std::vector<int>> par(static_cast<size_t>(m));
        for (int v = 0; v < n; ++v)
            par[v] = parents[v];
        std::vector<int> sources;
        for (size_t i = 0; i < from.size(); ++i) {
            if (virtualparents) {
                par[from[i]].push_back(n + static_cast<int>(i));
                sources.push_back(n + static_cast<int>(i));
            } else if (!given[from[i]]) {
                sources.push_back(from[i]);
            }
        }
        std::vector<bool> anc(static_cast<size_t>(m), false);
        std::vector<int> todo = sources;
        todo.push_back(to);
        for (int v = 0; v < n; ++v)
            if (given[v] || likelihood[v]) todo.push_back(v);
        while (!todo.empty()) {
            int v = todo.back();
            todo.pop_back();
            if (anc[v]) continue;
            anc[v] = true;
            for (int p : par[v])
                todo.push_back(p);
        }
        std::vector<std::vector<bool>> adj(static_cast<size_t>(m), std::vector<bool>(static_cast<size_t>(m)));
        for (int v = 0; v < m; ++v) {
            if (!anc[v]) continue;
            for (int p : par[v]) {
                adj[v][p] = adj[p][v] = true;
                for (int q : par[v])
                    if (q != p) adj[p][q] = true;
            }
        }
        std::vector<bool> seen(static_cast<size_t>(m), false);
        todo = sources;
        while (!todo.empty()) {
            int v = todo.back();
            todo.pop_back();
            if (seen[v] || (v < n && given[v])) continue;
            seen[v] = true;
            if (v == to) return true;
            for (int w = 0; w < m; ++w)
                if (adj[v][w] && anc[w]) todo.push_back(w);
        }
        return false;
    }

    // The nodes the search must list: start nodes (always in the two-way search; in the
    // plain one unless observed and not listed), the unobserved nodes d-connected to them,
    // and, when listed, the observed nodes d-connected to them given the other findings.
    std::set<int> Expected(const std::vector<int>& start, bool fromparent, bool listobserved,
                           bool bothways) const {
        std::vector<bool> given = observed;
        if (bothways)
            for (int s : start)
                given[s] = false;
        std::set<int> out;
        for (int y = 0; y < n; ++y) {
            const bool isstart = std::find(start.begin(), start.end(), y) != start.end();
            if (isstart && (bothways || listobserved || !observed[y])) {
                out.insert(y);
                continue;
            }
            if (observed[y] && !listobserved) continue;
            std::vector<bool> others = given;
            others[y] = false;
            if (Connected(start, y, others, fromparent && !bothways)) out.insert(y);
        }
        return out;
    }
};

TEST_F(DConnectTest, AgreesWithSeparationInTheMoralisedAncestralGraph) {
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        Dag dag;
        dag.n = 3 + static_cast<int>(rng() % 6);
        dag.parents.resize(static_cast<size_t>(dag.n));
        dag.observed.assign(static_cast<size_t>(dag.n), false);
        dag.likelihood.assign(static_cast<size_t>(dag.n), false);
        TestNet t(env);
        std::vector<bnode*> nodes;
        for (int v = 0; v < dag.n; ++v)
            nodes.push_back(t.Node(("N" + std::to_string(v)).c_str()));
        for (int v = 0; v < dag.n; ++v)
            for (int p = 0; p < v; ++p)
                if (rng() % 100 < 35) {
                    dag.parents[v].push_back(p);
                    TestNet::Link(nodes[p], nodes[v]);
                }
        for (int v = 0; v < dag.n; ++v) {
            const unsigned r = rng() % 100;
            if (r < 25) {
                dag.observed[v] = true;
                nodes[v]->finding.state = 1;
            } else if (r < 35) {
                dag.likelihood[v] = true;
                Likelihood(nodes[v]);
            }
        }
        std::vector<int> start{static_cast<int>(rng() % static_cast<unsigned>(dag.n))};
        const int second = static_cast<int>(rng() % static_cast<unsigned>(dag.n));
        if (rng() % 2 && second != start[0]) start.push_back(second);
        bndlist from, out;
        for (int s : start)
            from.add(nodes[s]);
        for (bool bothways : {false, true})
            for (bool fromparent : {false, true})
                for (bool listobserved : {false, true}) {
                    if (bothways)
                        FindDConnectedBoth_bn(from, &out, fromparent, listobserved);
                    else
                        FindDConnected_bn(from, &out, fromparent, listobserved);
                    std::multiset<int> found;
                    for (int32_t i = 0; i < out.count; ++i)
                        found.insert(std::stoi(out.items[i]->var.name + 1));
                    const std::set<int> expected = dag.Expected(start, fromparent, listobserved, bothways);
                    EXPECT_EQ(found, std::multiset<int>(expected.begin(), expected.end()))
                        << "both " << bothways << " fromparent " << fromparent << " listobserved "
                        << listobserved;
                    for (size_t i = 0; bothways && i < start.size(); ++i)
                        EXPECT_EQ(out.items[i], nodes[start[i]]);
                }
        from.freearray();
        out.freearray();
    }
}

}  // namespace
