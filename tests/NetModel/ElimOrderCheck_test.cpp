/*
 * Tests CheckElimOrder_bn, which judges a list of nodes as an elimination order for a net. A
 * single net with two ordinary nodes, a decision, a constant, a utility and a stub serves a table
 * of orders, each paired with the text of the report it should bring, or null where no report is
 * expected. A count of -1 means that no order is given and yields noaction_sy instead of a report.
 */
#include "NetModel/ElimOrderCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/Error.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/EnvFixture.h"
#include "support/GraphNets.h"

namespace {

class ElimOrderCheckTest : public EnvFixture {};

TEST_F(ElimOrderCheckTest, NoOrderNeedsNoAction) {
    GraphNet g(env);
    bndlist none;
    none.count = -1;
    EXPECT_EQ(CheckElimOrder_bn(none, g.net), noaction_sy);
}

TEST_F(ElimOrderCheckTest, EachFaultGivesItsText) {
    GraphNet g(env, "Mine");
    auto [a, b] = g.Nodes("A", "B");
    bnode* d = g.Node("D", DECISION_NODE);
    bnode* k = g.Node("K", CONSTANT_NODE);
    bnode* u = g.Node("U", UTILITY_NODE);
    bnode* s = g.Stub("S");
    g.Link(s, a);
    g.Link(k, a);
    g.Link(d, u);
    GraphNet other(env, "Theirs");
    bnode* x = other.Node("X");

    struct Case {
        std::vector<bnode*> order;
        const char* text; // NULL: a good order
    };
    // A, B and D must all be listed, in either order shown, while K and U are refused though they
    // belong to the net. The empty list has count 0, not -1, so it is judged as an order and A is
    // the first node found missing.
    const Case cases[] = {
        {{a, b, d}, nullptr},
        {{d, b, a}, nullptr},
        {{a, nullptr, b, d}, "contains a NULL"},
        {{a, s, b, d}, "contains a parent placeholder (named 'S')"},
        {{a, b, d, k}, "contains a node whose kind is CONSTANT_NODE (named 'K')"},
        {{u, a, b, d}, "contains a node whose kind is UTILITY_NODE (named 'U')"},
        {{a, b, a, d}, "contains a duplicate node (named 'A')"},
        {{a, b, x, d}, "contains a node not in the network (node 'X' of net 'Theirs')"},
        {{a, d}, "is missing a node (named 'B')"},
        {{}, "is missing a node (named 'A')"},
        // The first fault in the order wins, before any missing node.
        {{b, b, k}, "contains a duplicate node (named 'B')"},
    };
    for (const Case& test : cases) {
        bndlist order;
        order.set(const_cast<bnode**>(test.order.data()), static_cast<int32_t>(test.order.size()),
                  -1);
        rept* report = CheckElimOrder_bn(order, g.net);
        if (!test.text) {
            EXPECT_EQ(report, nullptr);
            continue;
        }
        SCOPED_TRACE(test.text);
        // The lines below read through the report, so a null one has to end the test here.
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->number, -1482);
        EXPECT_EQ(report->severity, ERROR_SEV);
        EXPECT_EQ(report->displayed, NOT_SHOWN);
        EXPECT_STREQ(report->text, test.text);
    }
}

} // namespace
