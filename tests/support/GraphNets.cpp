/*
 * Fills net and node records directly and draws random graphs on top of them. Node and Stub make a
 * record and register it in the net, Link joins two of them, and GiveCPT comes after a node's
 * links because it takes the family from preds_self as it then stands. MakeRandomGraph makes the
 * nodes, draws the full list of links, shuffles it and only then links, with all its randomness
 * taken from the caller's generator.
 */
#include "support/GraphNets.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/io/NetFileServices.h"
#include "support/TestNets.h"

GraphNet::GraphNet(environ_pz* env, const char* name)
    : net(NewBNet_bn(nullptr, newstr_ut(name), env)) {}

GraphNet::~GraphNet() {
    FreeNetWithViews_bn(net);
}

bnode* GraphNet::Node(const char* name, int32_t kind, int32_t numstates) {
    bnode* node = NewBNode_bn(nullptr, newstr_ut(name));
    node->kind = kind;
    node->var.discrete = DISCRETE;
    node->var.numstates = numstates;
    node->innet = net;
    net->nodes.add(node);
    return node;
}

bnode* GraphNet::Stub(const char* name, int32_t numstates) {
    bnode* stub = NewStubNode_bn(newstr_ut(name));
    stub->var.discrete = DISCRETE;
    stub->var.numstates = numstates;
    stub->innet = net;
    net->stubs.add(stub);
    return stub;
}

void GraphNet::Link(bnode* parent, bnode* child, double delay) {
    TestNet::Link(parent, child);

    const int32_t numparents = child->preds.count;
    // The delay array appears with the first nonzero delay, zeroed so that parents linked earlier
    // count as undelayed. Delays 0, 0, 1 allocate nothing twice and then give (0, 0, 1).
    if (delay != 0 && !child->delays) {
        net->numdimensions = 1;
        child->delays =
            static_cast<double*>(newzeromem_ut(static_cast<size_t>(numparents), sizeof(double)));
    } else if (child->delays) {
        // Once a child has delays, an undelayed link also grows the array, to keep one entry per
        // parent slot.
        child->delays = static_cast<double*>(
            renewmem_ut(child->delays, static_cast<size_t>(numparents) * sizeof(double)));
    }
    // Written for a zero delay too, since the slot gained by regrowing has not been set here.
    if (child->delays) child->delays[numparents - 1] = delay;
}

void GraphNet::GiveCPT(bnode* node, float fill) {
    node->rel.probs.SetPotNodes(node->preds_self);
    node->rel.probs.AllocPotTable();
    node->rel.probs.FillPot(fill);
}

RandomGraph MakeRandomGraph(GraphNet& graph, std::mt19937& random, const RandomGraphShape& shape) {
    RandomGraph result;
    const int32_t n = shape.numnodes;
    for (int32_t i = 0; i < n; ++i)
        result.nodes.push_back(graph.Node(("N" + std::to_string(i)).c_str()));

    // rank[i] is the place of node i in the hidden order, a random permutation of 0 to n - 1.
    std::vector<int32_t> rank(static_cast<size_t>(n));
    std::iota(rank.begin(), rank.end(), 0);
    std::shuffle(rank.begin(), rank.end(), random);

    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (int32_t a = 0; a < n; ++a) {
        // A self link is a cycle by itself, so under undelayedacyclic it is made delayed whatever
        // the delay chance.
        if (chance(random) < shape.selflinkchance)
            result.links.push_back(
                {a, a, shape.undelayedacyclic || chance(random) < shape.delaychance});
        for (int32_t b = a + 1; b < n; ++b) {
            if (chance(random) >= shape.linkchance) continue;
            const bool delayed = chance(random) < shape.delaychance;
            bool forward = chance(random) < 0.5;
            // Ranks are distinct, so these links run from lower to higher rank and cannot close a
            // cycle. With rank 7 for a and 2 for b, b becomes the parent.
            if (shape.undelayedacyclic && !delayed) forward = rank[a] < rank[b];
            result.links.push_back(forward ? GraphLink{a, b, delayed} : GraphLink{b, a, delayed});
        }
    }
    // Parents join their child in a random order, so slot order says nothing.
    std::shuffle(result.links.begin(), result.links.end(), random);
    for (const GraphLink& link : result.links)
        graph.Link(result.nodes[static_cast<size_t>(link.parent)],
                   result.nodes[static_cast<size_t>(link.child)], link.delayed ? 1.0 : 0.0);
    return result;
}

RandomGraph MakeRandomDag(GraphNet& graph, std::mt19937& random, int32_t numnodes, double linkchance) {
    RandomGraphShape shape;
    shape.numnodes = numnodes;
    shape.linkchance = linkchance;
    // The draws lie in [0, 1), so none is below 0 and no link is delayed; selflinkchance keeps its
    // default of 0, so there are no self links either.
    shape.delaychance = 0;
    shape.undelayedacyclic = true;
    return MakeRandomGraph(graph, random, shape);
}
