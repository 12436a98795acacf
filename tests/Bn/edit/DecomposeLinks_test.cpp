// Decomposition over chosen parents: the new nodes' names and parents and X's new
// parents, the joint distribution of the original nodes by brute force before and after
// (the new nodes summed out), all-zero rows made uniform, links without effect left out of
// the new nodes, an empty history afterwards, and every refused request leaving the net
// and its history as they were.
#include "Bn/edit/DecomposeLinks.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Node.h"
#include "Bn/api/NodeApi.h"
#include "NetModel/NodeQueries.h"
#include "Bn/api/Setters.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/TableOps.h"
#include "Bn/edit/Undo.h"
#include "support/ApiFixture.h"
#include "support/BruteForce.h"

namespace {

using Joint = std::map<std::vector<int>, double>;

// The tests decompose X over chosen parent slots and inspect the nodes this creates, X's new
// parent list and the undo history. SetUp builds the same small net each time, and a test may then
// alter X's cells before the call. Equivalence is checked by enumerating the whole net before and
// after, adding up the configurations that agree on the four original nodes. Since a decomposition
// changes the net for good, comparing several requests means freeing it and calling BuildNet
// again.
class DecomposeLinksTest : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        BuildNet();
    }
    void TearDown() override {
        FreeNetWithViews_bn(net);
        ApiFixture::TearDown();
    }

    // A (2 states) and B (b1, b2, b3) are X's parents, Y its child; random tables.
    void BuildNet() {
        net = NewBNet_bn(nullptr, newstr_ut("Net"), env);
        a = Node("A", 2);
        b = Node("B", 3);
        intstate state = 0;
        // These state names matter later: a new node is named after X and the state it stands for,
        // as in X_b1.
        for (const char* name : {"b1", "b2", "b3"})
            ChangeStateName_bn(b, state++, newstr_ut(name), 0);
        // The parent order fixes the slots the requests use: A is slot 0 and B is slot 1.
        x = Node("X", 2, {a, b});
        y = Node("Y", 2, {x});
        // Assigned rather than appended, so a rebuilt net leaves no pointers to the freed nodes.
        originals = {a, b, x, y};
        // A fixed seed gives the same tables on every build.
        seedrandgen_ut(29, globalrandgen_ut);
        bndlist all;
        for (bnode* node : originals)
            all.add(node);
        RandomizeTables_bn(all);
        all.freearray();
    }

    bnode* Node(const char* name, int32_t numstates, std::initializer_list<bnode*> parents = {}) {
        bnode* node = NewNode_bn(name, numstates, net);
        for (bnode* parent : parents)
            AddLink_bn(parent, node);
        return node;
    }
    // The joint distribution of the original nodes, every other node summed out.
    Joint JointOfOriginals() const {
        // Positions are looked up on each call because a decomposition adds nodes to the net.
        std::vector<int> positions;
        for (const bnode* node : originals)
            for (int32_t i = 0; i < net->nodes.num(); ++i)
                if (net->nodes[i] == node) positions.push_back(i);
        Joint joint;
        ForEachWeightedConfig(net, [&](const std::vector<int>& states, double weight) {
            std::vector<int> key;
            for (int position : positions)
                key.push_back(states[static_cast<size_t>(position)]);
            // Configurations that differ only in the added nodes share a key, so adding their
            // weights sums those nodes out.
            joint[key] += weight;
        });
        return joint;
    }
    static std::vector<std::string> Names(const bndlist& list) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.num(); ++i)
            names.push_back(list[i]->var.name);
        return names;
    }
    bnode* Named(const char* name) const {
        for (int32_t i = 0; i < net->nodes.num(); ++i)
            if (std::string(net->nodes[i]->var.name) == name) return net->nodes[i];
        return nullptr;
    }
    // X's CPT cell at (A, B, X) as a true value.
    float& XCell(int sa, int sb, int sx) { return x->rel.probs.table[(sa * 3 + sb) * 2 + sx]; }

    bnet* net = nullptr;
    bnode *a = nullptr, *b = nullptr, *x = nullptr, *y = nullptr;
    std::vector<bnode*> originals;
};

TEST_F(DecomposeLinksTest, OverOneParentNewNodesPerStateAndXTheMultiplexer) {
    // Copied as true values before the call, because X's own table is replaced by it.
    std::vector<float> old;
    for (int i = 0; i < x->rel.probs.size; ++i)
        old.push_back(static_cast<float>(x->rel.probs.table[i] * x->rel.probs.factor));
    const int32_t slots[] = {1};
    DecomposeNodeOverParents_bn(x, slots, 1);
    // There is one new node for each state of B, in state order, followed by B itself; A now
    // reaches X only through the new nodes.
    EXPECT_EQ(Names(x->preds), (std::vector<std::string>{"X_b1", "X_b2", "X_b3", "B"}));
    // X's table has become a function: B's state selects the new node whose value X takes.
    EXPECT_TRUE(x->rel.functable);
    for (int32_t i = 0; i < 3; ++i) {
        const bnode* part = x->preds[i];
        // Stops the test before an empty parent list is indexed.
        ASSERT_EQ(part->preds.num(), 1) << part->var.name;
        EXPECT_EQ(part->preds[0], a);
        EXPECT_EQ(part->var.numstates, 2);
        EXPECT_EQ(part->kind, NATURE_NODE);
        // X's row for this state of B, for each state of A.
        for (int sa = 0; sa < 2; ++sa)
            for (int sx = 0; sx < 2; ++sx)
                EXPECT_FLOAT_EQ(static_cast<float>(part->rel.probs.table[sa * 2 + sx] * part->rel.probs.factor),
                                old[static_cast<size_t>((sa * 3 + i) * 2 + sx)]);
    }
}

TEST_F(DecomposeLinksTest, TheJointOfTheOriginalNodesStaysTheSame) {
    const std::vector<std::vector<int32_t>> requests = {{1}, {0}, {0, 1}};
    for (const std::vector<int32_t>& slots : requests) {
        SCOPED_TRACE(slots.size() == 2 ? "both" : slots[0] == 0 ? "A" : "B");
        // The previous request has already changed this net, so a new one is built before the
        // joint is taken.
        FreeNetWithViews_bn(net);
        BuildNet();
        const Joint before = JointOfOriginals();
        DecomposeNodeOverParents_bn(x, slots.data(), static_cast<int32_t>(slots.size()));
        // One new parent per combination of the chosen parents' states, plus those parents: 3 + 1
        // for B, 2 + 1 for A, and 6 + 2 for both.
        EXPECT_EQ(x->preds.num(), (slots.size() == 2 ? 6 : slots[0] == 0 ? 2 : 3) + static_cast<int>(slots.size()));
        const Joint after = JointOfOriginals();
        ASSERT_EQ(after.size(), before.size());
        double total = 0;
        for (const auto& [key, p] : before) {
            EXPECT_NEAR(after.at(key), p, 1e-6);
            total += p;
        }
        // Guards against two joints that agree but are both wrong, such as all zeros.
        EXPECT_NEAR(total, 1, 1e-6);
    }
}

TEST_F(DecomposeLinksTest, AnAllZeroRowBecomesUniformInItsNewNode) {
    // A in its first state with B in b2 is the row at cells 2 and 3, since (0 * 3 + 1) * 2 = 2.
    XCell(0, 1, 0) = 0;
    XCell(0, 1, 1) = 0;
    const int32_t slots[] = {1};
    DecomposeNodeOverParents_bn(x, slots, 1);
    const bnode* part = Named("X_b2");
    ASSERT_TRUE(part);
    // A stays a parent because only its first row was zeroed; the other keeps its random values.
    ASSERT_EQ(part->preds.num(), 1);
    const Potential& probs = part->rel.probs;
    EXPECT_FLOAT_EQ(probs.table[0] * probs.factor, 0.5f);
    EXPECT_FLOAT_EQ(probs.table[1] * probs.factor, 0.5f);
}

TEST_F(DecomposeLinksTest, ANewNodeLosesTheLinksThatMakeNoDifferenceToIt) {
    // For b1 the rows do not depend on A.
    XCell(1, 0, 0) = XCell(0, 0, 0);
    // Cells 6 and 7, the b1 row for A's second state, now equal cells 0 and 1.
    XCell(1, 0, 1) = XCell(0, 0, 1);
    const int32_t slots[] = {1};
    DecomposeNodeOverParents_bn(x, slots, 1);
    EXPECT_EQ(Named("X_b1")->preds.num(), 0);
    EXPECT_EQ(Named("X_b2")->preds.num(), 1);
    // A still leads to X_b2 and X_b3, but no longer to X_b1 or directly to X.
    EXPECT_EQ(a->succs.num(), 2);
}

TEST_F(DecomposeLinksTest, NamesFromTitlesAreLegalAndDistinct) {
    // Titles with spaces, two of them equal.
    SetNodeStateTitle_bn(b, 0, "very low");
    SetNodeStateTitle_bn(b, 1, "very low");
    SetNodeStateTitle_bn(b, 2, "high");
    const int32_t slots[] = {1};
    DecomposeNodeOverParents_bn(x, slots, 1);
    const std::vector<std::string> names = Names(x->preds);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "X_very_low");
    // Equal titles must still give different names; the second has to begin with the same stem,
    // but its ending is left open.
    EXPECT_NE(names[1], names[0]);
    EXPECT_EQ(names[1].rfind("X_very_low", 0), 0u);
    EXPECT_EQ(names[2], "X_high");
    for (const std::string& name : names)
        EXPECT_EQ(name.find(' '), std::string::npos) << name;
}

TEST_F(DecomposeLinksTest, NothingIsLeftToUndo) {
    // The history must hold something first, or finding it empty afterwards would prove nothing.
    ASSERT_TRUE(net->undos);
    const int32_t slots[] = {0, 1};
    DecomposeNodeOverParents_bn(x, slots, 2);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(net->redos, nullptr);
    EXPECT_FALSE(UndoLast_bn(net, zerotik_ut, false));
    // The chosen parents' current states are as they were.
    EXPECT_EQ(a->state39, 0);
    EXPECT_EQ(b->state39, 0);
}

TEST_F(DecomposeLinksTest, LinkListsDecomposeEachNodeOverItsSlots) {
    bnode* z = Node("Z", 2, {a, b});
    bndlist one;
    one.add(z);
    RandomizeTables_bn(one);
    one.freearray();
    LinkList links;
    // X appears twice, so its slots must be gathered into one decomposition over both parents: 6
    // new nodes and 2 old parents make the 8 expected below. Z is decomposed over A alone.
    links.add(x, 0);
    links.add(x, 1);
    links.add(z, 0);
    DecomposeNodesOverLinks_bn(links);
    EXPECT_EQ(x->preds.num(), 8);
    EXPECT_EQ(Names(z->preds), (std::vector<std::string>{"Z_state0", "Z_state1", "A"}));
}

TEST_F(DecomposeLinksTest, ATableThatCannotBeMadeLeavesTheNetAsItWas) {
    // Only the new nodes' tables have this size: 777 floats.
    bnode* w = Node("W", 777, {a});
    bndlist one;
    one.add(w);
    RandomizeTables_bn(one);
    one.freearray();
    // A nonzero state shows whether the failed call puts it back; the default 0 could not.
    a->state39 = 1;
    const int32_t numnodes = net->nodes.num();
    const int32_t slots[] = {0};
    // The small margin above 777 floats allows for extra bytes in a request. W's own table holds 2
    // * 777 floats and so falls outside the range.
    memsystemfails_ut = [](size_t size) { return size >= 777 * sizeof(float) && size < 777 * sizeof(float) + 64; };
    const std::vector<int32_t> numbers = ReportsOf([&] { DecomposeNodeOverParents_bn(w, slots, 1); });
    // Cleared before the checks so that no later request is refused.
    memsystemfails_ut = nullptr;
    EXPECT_EQ(numbers, (std::vector<int32_t>{-2207}));
    EXPECT_EQ(net->nodes.num(), numnodes);
    ASSERT_EQ(w->preds.num(), 1);
    EXPECT_EQ(w->preds[0], a);
    // The two are X and W, so no half-made node is still linked to A.
    EXPECT_EQ(a->succs.num(), 2);
    EXPECT_EQ(a->state39, 1);
    EXPECT_TRUE(w->rel.probs.IsAllocated());
}

TEST_F(DecomposeLinksTest, RefusedRequestsChangeNothing) {
    bnode* d = Node("D", 2, {a});
    d->kind = DECISION_NODE;
    bnode* none = Node("N", 0, {a});
    // A is linked at slots 0 and 2, so a request for slot 0 alone would split the pair.
    bnode* doubled = Node("W", 2, {a, b, a});
    const int32_t one[] = {1}, reversed[] = {1, 0}, outside[] = {2}, twice[] = {0, 0};
    struct Case {
        bnode* node;
        const int32_t* slots;
        int32_t count;
    };
    // In the case of x with a count of 3, the array has a single element, so the count must be
    // refused before the slots are read. The last case passes reversed + 1, which points at slot
    // 0.
    const Case cases[] = {
        {d, one, 0}, {none, one, 1}, {x, one, 0}, {x, reversed, 2}, {x, outside, 1}, {x, twice, 2}, {x, one, 3},
        {doubled, reversed + 1, 1},  // one slot of a double link
    };
    ExpectInternalErrors(static_cast<int>(std::size(cases)));
    // An unchanged newest record shows that no refused request added to the history.
    const undorec* newest = net->undos;
    const int32_t numnodes = net->nodes.num();
    for (const Case& c : cases) {
        DecomposeNodeOverParents_bn(c.node, c.slots, c.count);
        // Cleared so that one refusal does not carry over into the next case.
        abortstate_ut = 0;
    }
    EXPECT_EQ(net->undos, newest);
    EXPECT_EQ(net->nodes.num(), numnodes);
    EXPECT_EQ(x->preds.num(), 2);
}

}  // namespace
