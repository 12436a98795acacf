// Nets built straight from the records for tests of graph walks: nodes of a kind, links
// that keep preds a view of preds_self, the CPT's list and the parent's child list in
// step, link delays in one time dimension, parent placeholders, and random graphs with
// their links listed for brute-force checks. The net and all its nodes go with the object.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/NodeLists.h"

struct environ_pz;

class GraphNet {
  public:
    explicit GraphNet(environ_pz* env = nullptr, const char* name = "Net");
    ~GraphNet();
    GraphNet(const GraphNet&) = delete;
    GraphNet& operator=(const GraphNet&) = delete;

    // A node of the net with `numstates` discrete states.
    bnode* Node(const char* name, int32_t kind = NATURE_NODE, int32_t numstates = 2);
    // Two-state nature nodes, one for each name, made in the order named.
    template <typename... Names> std::array<bnode*, sizeof...(Names)> Nodes(Names... names) {
        return {Node(names)...};
    }
    // Nodes as with Nodes, each the parent of the next, linked first to last.
    template <typename... Names> std::array<bnode*, sizeof...(Names)> Chain(Names... names) {
        const std::array<bnode*, sizeof...(Names)> nodes = Nodes(names...);
        for (size_t i = 1; i < nodes.size(); ++i) Link(nodes[i - 1], nodes[i]);
        return nodes;
    }
    // A registered placeholder of the net.
    bnode* Stub(const char* name, int32_t numstates = 2);
    // Appends `parent` to the child's parents; a nonzero delay gives the net one time
    // dimension and the child a delay for every parent slot.
    void Link(bnode* parent, bnode* child, double delay = 0);
    // Gives the node's CPT a table over its family, every cell `fill`.
    static void GiveCPT(bnode* node, float fill);

    bnet* net;
};

// A link of a random graph by node index.
struct GraphLink {
    int32_t parent;
    int32_t child;
    bool delayed;
};

struct RandomGraph {
    std::vector<bnode*> nodes; // in the net's order
    std::vector<GraphLink> links;
};

// How random graphs are drawn. Each unordered pair of nodes is linked at most once, in
// one direction; with `undelayedacyclic` the undelayed links all go forward along a hidden
// random order, so only delayed links can close cycles.
struct RandomGraphShape {
    int32_t numnodes = 12;
    double linkchance = 0.2;
    double delaychance = 0.2;
    double selflinkchance = 0.0;
    bool undelayedacyclic = false;
};

RandomGraph MakeRandomGraph(GraphNet& graph, std::mt19937& random, const RandomGraphShape& shape);
// A random graph of undelayed links only, and so acyclic.
RandomGraph MakeRandomDag(GraphNet& graph, std::mt19937& random, int32_t numnodes, double linkchance);

