#include <gtest/gtest.h>

#include "Basic/Memory.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/EnvFixture.h"
#include "support/GraphNets.h"

namespace {

class NetStatsUpdateTest : public EnvFixture {};

void GiveLikelihood(bnode* node) {
    node->finding.likelihood = newarray_ut<float>(2);
    node->finding.likelihood[0] = 1.0f;
    node->finding.likelihood[1] = 0.5f;
}

// Two parts. The first: A -> B <- K, A -> C <- B, placeholder S -> C, C -> D, D -> U,
// C -> U: two loops. The second: the cycle E -> F -> G -> E and the delayed link H -> E:
// one loop.
TEST_F(NetStatsUpdateTest, HandBuiltNetGivesHandCountedValues) {
    GraphNet g(env);
    bnode* a = g.Node("A");
    bnode* b = g.Node("B", NATURE_NODE, 3);
    bnode* c = g.Node("C");
    bnode* d = g.Node("D", DECISION_NODE);
    bnode* u = g.Node("U", UTILITY_NODE, 0);
    bnode* k = g.Node("K", CONSTANT_NODE);
    auto [e, f, gg, h] = g.Nodes("E", "F", "G", "H");
    bnode* s = g.Stub("S");
    g.Link(a, b);
    g.Link(k, b);
    g.Link(a, c);
    g.Link(b, c);
    g.Link(s, c);
    g.Link(c, d);
    g.Link(d, u);
    g.Link(c, u);
    g.Link(gg, e);
    g.Link(h, e, 1);
    g.Link(e, f);
    g.Link(f, gg);
    GraphNet::GiveCPT(a, 0.5f);
    GraphNet::GiveCPT(b, 1.0f / 3);
    GraphNet::GiveCPT(gg, 0.0f);
    a->finding.state = 0;
    GiveLikelihood(e);
    GiveLikelihood(f);
    f->finding.state = 1;

    const bnet* net = g.net;
    EXPECT_EQ(net->numnaturenodes, -1);
    EXPECT_EQ(net->numcptentries, -1.0);
    EXPECT_FALSE(net->statsvalid);

    UpdateNetStats_bn(g.net, false);
    EXPECT_TRUE(net->statsvalid);
    EXPECT_EQ(net->numsubnets, 2);
    EXPECT_EQ(net->numcycles, 1);
    EXPECT_EQ(net->dagstate, DAG_WITH_CYCLES);
    EXPECT_EQ(net->numnaturenodes, 7);
    EXPECT_EQ(net->numdecnnodes, 1);
    EXPECT_EQ(net->numutilnodes, 1);
    EXPECT_EQ(net->numconstnodes, 1);
    EXPECT_EQ(net->numlinks, 11);
    EXPECT_EQ(net->numstublinks, 1);
    EXPECT_EQ(net->numdelaylinks, 1);
    EXPECT_EQ(net->numloops, 3);
    EXPECT_EQ(net->nozeroprobs, 0);
    // A 2, B 4 x 3, C 12 x 2 (its placeholder parent included), E 4 x 2, F 4, G 4, H 2.
    EXPECT_EQ(net->numcptentries, 56.0);
    EXPECT_EQ(net->numdecnconds, 2.0);
    EXPECT_EQ(net->numevidnodes, 2);
    EXPECT_EQ(net->numlikelihoodnodes, 1);

    // The order within each part puts parents first.
    EXPECT_LT(a->number, b->number);
    EXPECT_LT(k->number, b->number);
    EXPECT_LT(c->number, d->number);
    EXPECT_LT(d->number, u->number);
    EXPECT_EQ(e->subnetnum, h->subnetnum);
    EXPECT_NE(e->subnetnum, a->subnetnum);
}

}  // namespace
