// Copies of nodes: a placeholder copies only its variable, copied links among a list point
// at the copies while links from outside stay, delays and persistence follow the target's
// time dimensions, and the name modes.

#include "NetModel/CopyNodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Basic/Map.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/GraphNetFixture.h"

namespace {

// Copies are owned by the test: each one passed to keep is deleted in TearDown, and the second net
// serves as a target apart from the fixture's own.
class CopyNodesTest : public GraphNetFixture {
  protected:
    void SetUp() override {
        GraphNetFixture::SetUp();
        other = std::make_unique<GraphNet>(env, "Other");
    }
    void TearDown() override {
        // Copies go first because they still point at their net through innet; the second net
        // follows, and the base fixture comes last.
        for (bnode* copy : copies) DeleteBNode_bn(copy);
        other.reset();
        GraphNetFixture::TearDown();
    }
    // Returns its argument, so a copying call can be wrapped in place.
    bnode* keep(bnode* copy) {
        copies.push_back(copy);
        return copy;
    }

    std::unique_ptr<GraphNet> other;
    std::vector<bnode*> copies;
};

TEST_F(CopyNodesTest, PlaceholderCopiesOnlyItsVariable) {
    bnode* stub = graph->Stub("S", 3);
    bnode* child = graph->Node("C");
    graph->Link(stub, child);
    // The source has a child and six copy flags are on, yet the copy must come out with no links
    // and no beliefs.
    bnode* copy = keep(CopyNodeToNet_bn(stub, other->net, KEEP_NAME_COPY, true, true, true, true, true, true, 0));
    EXPECT_TRUE(copy->IsStub());
    EXPECT_STREQ(copy->var.name, "S");
    EXPECT_EQ(copy->var.numstates, 3);
    EXPECT_EQ(copy->preds.count, 0);
    // This list holds the parents followed by the node itself, so without parents it is just the
    // copy.
    EXPECT_EQ(Members(copy->preds_self), std::vector<bnode*>{copy});
    EXPECT_EQ(copy->succs.count, 0);
    EXPECT_EQ(copy->belief, nullptr);
    EXPECT_EQ(copy->innet, other->net);
}

TEST_F(CopyNodesTest, LinksAmongTheCopiesPointAtThem) {
    auto [a, b, c] = graph->Nodes("A", "B", "C");
    graph->Link(a, b);
    graph->Link(c, b);
    GraphNet::GiveCPT(b, 0.5f);
    // C is a parent of B but is left out of the list, which gives one link inside the list and one
    // from outside.
    bndlist sources = ListOf({a, b});
    bndlist result;
    CopyNodesIntoNet_bn(&result, sources, other->net, KEEP_NAME_COPY);
    ASSERT_EQ(result.count, 2);
    // Results stand in the order of the sources: the copy of A, then the copy of B.
    bnode* a2 = keep(result.items[0]);
    bnode* b2 = keep(result.items[1]);
    EXPECT_STREQ(b2->var.name, "B");
    // The parent A is replaced by its copy, while C remains the source net's own node. The node
    // list of the probability table must follow the same rule, with the copy of B at its end.
    EXPECT_EQ(Members(b2->preds), (std::vector<bnode*>{a2, c}));
    EXPECT_EQ(Members(b2->rel.probs.nodes), (std::vector<bnode*>{a2, c, b2}));
    ASSERT_NE(b2->rel.probs.table, nullptr);
    // The table must be a separate block with equal values, so that changing or deleting the copy
    // leaves B's table alone.
    EXPECT_NE(b2->rel.probs.table, b->rel.probs.table);
    EXPECT_EQ(b2->rel.probs.table[7], 0.5f);
    EXPECT_EQ(b2->succs.count, 0);  // children are not copied
    EXPECT_TRUE(other->net->auxnodes.empty());
    EXPECT_EQ(Members(b->preds), (std::vector<bnode*>{a, c}));  // the source as it was
    result.freearray();
    sources.freearray();
}

TEST_F(CopyNodesTest, CopiesWithAMapKeepTheirLinksForTheCaller) {
    auto [a, b] = graph->Nodes("A", "B");
    graph->Link(a, b);
    bndlist sources = ListOf({a, b});
    ptrmap* map = newptrmap_ut(4);
    bndlist result;
    CopyNodesWithMap_bn(&result, sources, other->net, KEEP_NAME_COPY, map, 2);
    ASSERT_EQ(result.count, 2);
    bnode* a2 = keep(result.items[0]);
    bnode* b2 = keep(result.items[1]);
    bnode* found = nullptr;
    // The map leads from a source node to its copy, which is what a caller needs to redirect the
    // links itself.
    ASSERT_TRUE(ptrmapfind_ut(b, &found, map));
    EXPECT_EQ(found, b2);
    EXPECT_EQ(Members(b2->preds), std::vector<bnode*>{a});  // still the source, for the caller
    EXPECT_EQ(Members(a2->succs), std::vector<bnode*>{b});  // children copied too
    EXPECT_EQ(other->net->auxnodes.items, nullptr);          // mode 2 frees the list
    freeptrmap_ut(map);
    result.freearray();
    sources.freearray();
}

TEST_F(CopyNodesTest, DelaysAndPersistenceFollowTheTargetDimensions) {
    auto [a, b, c] = graph->Nodes("A", "B", "C");
    graph->Link(a, c);
    graph->Link(b, c);
    net->numdimensions = 2;
    // The array is replaced because the net now has 2 dimensions: 2 parents times 2 dimensions
    // need 4 entries.
    freemem_ut(c->delays);
    c->delays = newarray_ut<double>(4);  // parent-major: parent i, dimension j at i*2 + j
    const double delays[4] = {1, 2, 3, 4};
    std::copy(delays, delays + 4, c->delays);
    c->persist = newarray_ut<double>(2);
    c->persist[0] = 7;
    c->persist[1] = 8;
    other->net->numdimensions = 1;

    bnode* copy = keep(CopyNodeToNet_bn(c, other->net, KEEP_NAME_COPY, false, false, true, false, false, false, 0));
    ASSERT_NE(copy->delays, nullptr);
    // With one target dimension only j = 0 of each parent survives: entries 0*2 + 0 and 1*2 + 0,
    // which hold 1 and 3.
    EXPECT_EQ(std::vector<double>(copy->delays, copy->delays + 2), (std::vector<double>{1, 3}));
    ASSERT_NE(copy->persist, nullptr);
    EXPECT_EQ(copy->persist[0], 7);

    // Into a net of more dimensions: the extra ones are 0 and infinite.
    other->net->numdimensions = 3;
    bnode* wide = keep(CopyNodeToNet_bn(c, other->net, KEEP_NAME_COPY, false, false, true, false, false, false, 0));
    // Padding goes at the end of each parent's row, not at the end of the array: {1, 2} and {3, 4}
    // become {1, 2, 0} and {3, 4, 0}.
    EXPECT_EQ(std::vector<double>(wide->delays, wide->delays + 6), (std::vector<double>{1, 2, 0, 3, 4, 0}));
    EXPECT_EQ(std::vector<double>(wide->persist, wide->persist + 3), (std::vector<double>{7, 8, INFINITY_DBL}));
}

TEST_F(CopyNodesTest, NameModes) {
    bnode* temp = graph->Node("Temp3");
    temp->comment = newstr_ut("why");
    // Occupies the next number, so a renamed copy of Temp3 has to skip to Temp5.
    graph->Node("Temp4");
    struct Case {
        int32_t mode;
        const char* name;
        const char* comment;
    };
    const Case cases[] = {
        {KEEP_NAME_COPY, "Temp3", "why"},
        {RENUMBER_NAME_COPY, "Temp5", "why"},
        {FREE_NAME_COPY, "Temp5", "why"},
        {FREE_NAME_NO_COMMENT_COPY, "Temp5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Three cases expect Temp5 in the same net although earlier copies already bear it, so a
        // copy must not take up its name in the net.
        bnode* copy = keep(CopyNodeToNet_bn(temp, net, c.mode, false, false, false, false, false, false, 0));
        EXPECT_STREQ(copy->var.name, c.name);
        // EXPECT_STREQ accepts two null pointers as equal and tells null from an empty string, so
        // the case without a comment needs no branch.
        EXPECT_STREQ(copy->comment, c.comment);
    }
    // Free in the other net: mode 3 keeps the name.
    bnode* elsewhere = keep(CopyNodeToNet_bn(temp, other->net, FREE_NAME_COPY, false, false, false, false, false, false, 0));
    EXPECT_STREQ(elsewhere->var.name, "Temp3");
}

}  // namespace
