// Node queries and node-list operations: the usable-CPT test, parent slots, link names,
// delays, findings and decisions of a net, labels and positions, link and child lists,
// the set operations against plain reference results on random lists, and lookup by name.
#include "NetModel/NodeQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Symbol.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/Relation.h"
#include "support/EnvFixture.h"
#include "support/TestNets.h"

namespace {

using Nodes = std::vector<bnode*>;

// Gives each test a fresh net and a store of node lists that live until the test ends, so lists
// can be written directly inside a call.
class NodeQueriesTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        // The utilities are switched on before the net is made and off again after it is deleted,
        // so they are available for the net's whole life.
        InitBNUtils_bn(true);
        t = new TestNet(env);
    }
    void TearDown() override {
        // The lists' arrays are released by hand here, so a test need not free anything it got
        // from List.
        for (bndlist& list : lists_)
            list.freearray();
        delete t;
        InitBNUtils_bn(false);
        EnvFixture::TearDown();
    }

    // Returns a reference into a deque, where adding at the end leaves references to earlier
    // elements valid. A vector could move its elements, and a call with two or three lists would
    // then hold stale references.
    bndlist& List(const Nodes& nodes) {
        bndlist& list = lists_.emplace_back();
        for (bnode* node : nodes)
            list.add(node);
        return list;
    }
    // The braces select the vector's range constructor, because a pointer to the items cannot
    // itself be an entry. The result has count entries in list order, nulls included.
    static Nodes Entries(const bndlist& list) { return {list.items, list.items + list.count}; }
    // Counts the reports held in the root group; comparing the count before and after a call shows
    // whether the call left one behind.
    int32_t Reports() const { return env->rootgroup->nummembers; }

    TestNet* t = nullptr;

  private:
    std::deque<bndlist> lists_;
};

// ---- Node and relation queries ----

TEST_F(NodeQueriesTest, CheckProbsSettlesTheVerdict) {
    bnode* p = t->Node("P", 2);
    bnode* one = t->Node("One", 1);
    // P has two states and One has a single state, so the table has two cells, one for each state
    // of P.
    TestNet::Link(p, one);
    // One state: the only possible table is made, all 1.0.
    EXPECT_TRUE(CheckProbs(one->rel));
    ASSERT_TRUE(one->rel.probs.IsAllocated());
    EXPECT_EQ(std::vector<float>(one->rel.probs.table, one->rel.probs.table + 2), (std::vector<float>{1, 1}));
    EXPECT_EQ(one->rel.probsokay, 1);

    bnode* c = t->Node("C", 2);
    TestNet::Link(p, c);
    // 99 is a value the call does not return here, so -2 below must have been written by it.
    int32_t cell = 99;
    const int32_t before = Reports();
    EXPECT_FALSE(CheckProbs(c->rel, &cell));  // no table at all, and none can be made
    EXPECT_EQ(cell, -2);
    EXPECT_EQ(Reports(), before);  // the report of the failed making is dropped
    c->rel.probs.AllocPotTable();
    c->rel.probs.FillPot(0.5f);
    c->rel.probs.table[2] = UNDEF_FLT;
    // Resets the stored verdict, so that the next call has to examine the table.
    c->rel.probsokay = -1;
    EXPECT_FALSE(CheckProbs(c->rel));
    // The first call has settled the verdict, yet this one must still search the table to name the
    // undefined cell, index 2.
    EXPECT_FALSE(CheckProbs(c->rel, &cell));
    EXPECT_EQ(cell, 2);
    // The verdict is not reset this time, so an earlier failure must not be taken as final. The
    // second row now adds up to 0.75 and still passes: the test is about undefined cells, not
    // about sums.
    c->rel.probs.table[2] = 0.25f;
    EXPECT_TRUE(CheckProbs(c->rel, &cell));
    EXPECT_EQ(cell, -1);

    // From a function table.
    bnode* f = t->Node("F", 2);
    TestNet::Link(p, f);
    f->rel.functable = newarray_ut<intstate>(2);
    // State 0 of P gives state 1 of F and state 1 gives state 0, so the rows of the table become
    // (0, 1) and (1, 0).
    f->rel.functable[0] = 1;
    f->rel.functable[1] = 0;
    EXPECT_TRUE(CheckProbs(f->rel));
    EXPECT_EQ(std::vector<float>(f->rel.probs.table, f->rel.probs.table + 4), (std::vector<float>{0, 1, 1, 0}));

    bndlist& lacking = List({});
    // The other three nodes have usable tables by now. P was never given one, and its two states
    // rule out the table of all ones.
    NodesLackingTables_bn(List({one, c, f, p}), &lacking);
    EXPECT_EQ(Entries(lacking), (Nodes{p}));
}

TEST_F(NodeQueriesTest, ParentSlotsAndLinkNames) {
    bnode* p = t->Node("P");
    bnode* q = t->Node("Q");
    bnode* c = t->Node("C");
    TestNet::Links({p, q, p, p}, c);
    int32_t room[2] = {-1, -1};
    // The count goes in as the room available and comes back as the number of slots found.
    int32_t count = 2;
    int32_t* slots = ParentIndexesOf_bn(c, p, room, &count);
    ASSERT_NE(slots, room);  // three slots do not fit the caller's two
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int32_t>(slots, slots + 3), (std::vector<int32_t>{0, 2, 3}));
    // When the caller's room is too small the result is a new array that the caller must free.
    // When it is large enough, as with four below, the same array comes back and must not be
    // freed.
    freemem_ut(slots);
    int32_t four[4];
    count = 4;
    EXPECT_EQ(ParentIndexesOf_bn(c, q, four, &count), four);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(four[0], 1);
    // P fills several slots and the first one is given. The node is not its own parent, although
    // its family list ends with it.
    EXPECT_EQ(ParentIndex_bn(c, p), 0);
    EXPECT_EQ(ParentIndex_bn(c, c), -1);

    // A zeroed array gives each slot a null name, and a slot without a name of its own falls back
    // to the name of its parent. Only slot 1 is named here.
    c->rel.inputs = static_cast<char**>(newzeromem_ut(4, sizeof(char*)));
    c->rel.inputs[1] = newstr_ut("cause");
    EXPECT_STREQ(PredName_bn(1, c), "cause");
    EXPECT_STREQ(PredName_bn(2, c), "P");
    EXPECT_STREQ(PredName_bn(4, c), "C");  // the slot after the parents names the node
    // Slots 0 to 4 are valid for four parents. The two calls below go past either end, and each
    // raises an internal error that must be announced beforehand.
    ExpectInternalErrors(2);
    EXPECT_EQ(PredName_bn(5, c), nullptr);
    EXPECT_EQ(PredName_bn(-1, c), nullptr);
}

TEST_F(NodeQueriesTest, PlaceholdersAndIsolation) {
    bnode* stub = t->Stub("S");
    bnode* p = t->Node("P");
    bnode* c = t->Node("C");
    // A placeholder does not count as a real neighbour, so C remains isolated until P is linked as
    // well.
    TestNet::Link(stub, c);
    EXPECT_TRUE(HasStubParent_bn(c));
    EXPECT_TRUE(IsIsolated_bn(c));
    EXPECT_FALSE(HasStubParent_bn(p));
    TestNet::Link(p, c);
    EXPECT_FALSE(IsIsolated_bn(c));
    EXPECT_FALSE(IsIsolated_bn(p));  // has a child
    // Placeholders do count here: C has S and P as parents.
    EXPECT_EQ(MaxNumParents_bn(List({p, c})), 2);
    EXPECT_EQ(MaxNumParents_bn(List({})), 0);
}

TEST_F(NodeQueriesTest, DelaysPerSlotAndDimension) {
    bnode* p = t->Node("P");
    bnode* q = t->Node("Q");
    bnode* c = t->Node("C");
    TestNet::Links({p, p, q}, c);
    EXPECT_FALSE(HasLinkDelays_bn(c));
    t->net->numdimensions = 2;
    // Three parents times two dimensions make six cells, so slot s and dimension d are found at 2
    // * s + d. The net's dimension count must be set before the array is read.
    c->delays = newarray_ut<double>(6);  // row by parent: (dim 0, dim 1)
    const double delays[] = {3, 0, 1, 0, 0, 0};
    std::copy(delays, delays + 6, c->delays);
    EXPECT_TRUE(HasLinkDelays_bn(c));
    EXPECT_TRUE(LinkHasDelay_bn(c, 0));
    EXPECT_FALSE(LinkHasDelay_bn(c, 2));
    // The order ranks a slot's delay among those of the same parent in that dimension. P has 3 and
    // 1, so slot 0 ranks 2 and slot 1 ranks 1, and a delay of 0 ranks 0.
    EXPECT_EQ(DelayOrder_bn(c, 0, 0), 2);  // delays 3 and 1 from the same parent
    EXPECT_EQ(DelayOrder_bn(c, 1, 0), 1);
    EXPECT_EQ(DelayOrder_bn(c, 2, 0), 0);
    EXPECT_EQ(DelayOrder_bn(c, 0, 1), 0);
    // Slot 2, dimension 1, is cell 2 * 2 + 1. The delay is 2 but its order is 1, as it is the only
    // delay from Q: the result is a rank, not a length.
    c->delays[5] = 2;  // q in dimension 1
    EXPECT_TRUE(LinkHasDelay_bn(c, 2));
    EXPECT_EQ(DelayOrder_bn(c, 2, 1), 1);
}

TEST_F(NodeQueriesTest, FindingsDecisionsAndCurrentBeliefs) {
    bnode* k = t->Node("K", 2, CONSTANT_NODE);
    bnode* a = t->Node("A");
    EXPECT_FALSE(NetHasFindings_bn(t->net));
    k->finding.state = 0;  // a constant node's value is no finding
    EXPECT_FALSE(NetHasFindings_bn(t->net));
    // A real value alone makes a finding, without any state being set.
    a->finding.value = 2.5;
    EXPECT_TRUE(NetHasFindings_bn(t->net));
    t->net->statsvalid = true;  // valid statistics answer instead
    // Both counts are zero while A still has its finding, so the false answer can come only from
    // the statistics.
    t->net->numevidnodes = 0;
    t->net->numlikelihoodnodes = 0;
    EXPECT_FALSE(NetHasFindings_bn(t->net));
    t->net->statsvalid = false;

    EXPECT_FALSE(HasDecisionNodes_bn(t->net));
    bnode* d = t->Node("D", 2, DECISION_NODE);
    EXPECT_TRUE(HasDecisionNodes_bn(t->net));
    t->net->JuncStep = 1;
    // The cached value contradicts the net on purpose: D exists, but the cache says there is no
    // decision node. The update below searches the net and corrects it.
    t->net->hasdecnutil = 0;  // a compiled net answers from its cache
    EXPECT_FALSE(HasDecisionNodes_bn(t->net));
    UpdateHasDecisions_bn(t->net);
    EXPECT_EQ(t->net->hasdecnutil, 1);

    // With decision nodes the net is current once propagated; else node by node.
    t->net->JuncStep = 4;
    a->beliefvalid = true;
    EXPECT_TRUE(NodesUpToDate_bn(List({})));
    EXPECT_TRUE(NodesUpToDate_bn(List({a})));
    // The beliefs of D were never marked valid, so the list fails at step 4. At step 5 the same
    // list passes without any change to D.
    EXPECT_FALSE(NodesUpToDate_bn(List({a, d})));
    t->net->JuncStep = 5;
    EXPECT_TRUE(NodesUpToDate_bn(List({a, d})));
}

// ---- Labels and positions ----

TEST_F(NodeQueriesTest, SavedLabelsComeBackOnEveryExit) {
    bnode* a = t->Node("A");
    bnode* b = t->Node("B");
    // Recognisable values, so that a label which is not put back shows up.
    a->label = 500;
    b->label = 600;
    // A stands here twice and a null lies between, so the search has to leave early on the repeat
    // and skip the null.
    bndlist& list = List({a, nullptr, b, a});
    EXPECT_TRUE(list.has_repeats());
    EXPECT_EQ(a->label, 500);
    EXPECT_EQ(b->label, 600);
    EXPECT_TRUE(list.has_repeats_nosave());
    EXPECT_EQ(a->label, 6);  // the fixed labels are left behind
    EXPECT_EQ(b->label, 6);
    // Two nulls are not a repeat; only nodes count.
    EXPECT_FALSE(List({a, nullptr, b, nullptr}).has_repeats_nosave());
    {
        // The labels come back when saved goes out of scope, which is why the block is needed.
        // They return to 6, the value at the time of saving, and not to the earlier 500 and 600.
        savedlabels saved;
        SaveLabelsSome_bn(saved, list);
        label_some(list, 77);
        EXPECT_EQ(b->label, 77);
    }
    EXPECT_EQ(b->label, 6);
    // Returns the label it was given and writes label2, a field separate from label.
    EXPECT_EQ(label2_all(List({a, b}), 9), 9);
    EXPECT_EQ(a->label2, 9);
}

TEST_F(NodeQueriesTest, OrderByIndexAndNumbering) {
    bnode* a = t->Node("A");
    bnode* b = t->Node("B");
    bnode* c = t->Node("C");
    bndlist& list = List({a, b, c});
    a->index67 = 2;
    b->index67 = 0;
    // C comes after B in the list and overwrites it at position 0. No node claims position 1, so
    // it must be null and not whatever the array held before.
    c->index67 = 0;  // claims b's place: position 1 stays empty
    bndlist& out = List({});
    EXPECT_TRUE(OrderByIndex_bn(&out, list));
    EXPECT_EQ(Entries(out), (Nodes{c, nullptr, a}));
    // Three nodes allow the indexes 0 to 2. The call refuses 3, returns false and leaves the count
    // of out at 3.
    c->index67 = 3;  // would be written past the list
    ExpectInternalErrors(1);
    EXPECT_FALSE(OrderByIndex_bn(&out, list));
    EXPECT_EQ(out.count, 3);
    // Numbers follow the order of the given list, so C gets 0 and A gets 1. The numbering of the
    // net below uses another field and the net's own order, where C is third.
    NumberNodes_bn(List({c, a}));
    EXPECT_EQ(c->index67, 0);
    EXPECT_EQ(a->index67, 1);
    NumberNetNodes_bn(t->net);
    EXPECT_EQ(c->number, 2);
}

// ---- Link lists ----

TEST_F(NodeQueriesTest, LinkListsFromIntoAndWithin) {
    bnode* s = t->Stub("S");
    bnode* a = t->Node("A");
    bnode* b = t->Node("B");
    bnode* c = t->Node("C");
    bnode* d = t->Node("D");
    // The slots of C are 0 for A, 1 for S, 2 for B and 3 for A again. D has B in slot 0. The
    // expected pairs below all come from this layout.
    TestNet::Links({a, s, b, a}, c);
    TestNet::Links({b}, d);
    // Shows each link as the child's name and the parent slot, which tells two links from the same
    // parent apart.
    auto pairs = [](const LinkList& links) {
        std::vector<std::pair<std::string, int>> out;
        for (int32_t i = 0; i < links.count; ++i)
            out.emplace_back(links.items[i].node->var.name, links.items[i].parent);
        return out;
    };
    using Pairs = std::vector<std::pair<std::string, int>>;
    LinkList links;
    d->label = 1234;
    // D is excluded, so its link from B is missing. The links of C come out in slot order,
    // although B stands before A in the list of sources.
    LinksFromNodes_bn(&links, List({b, a}), List({d}));
    EXPECT_EQ(pairs(links), (Pairs{{"C", 0}, {"C", 2}, {"C", 3}}));
    EXPECT_EQ(d->label, 1234);  // the excluded list's labels are put back
    LinksFromNodes_bn(&links, List({b, a}), List({}));
    EXPECT_EQ(pairs(links), (Pairs{{"C", 0}, {"C", 2}, {"C", 3}, {"D", 0}}));
    // No sources give an empty result, and the links from the previous call are not kept.
    LinksFromNodes_bn(&links, List({}), List({}));
    EXPECT_EQ(links.count, 0);

    // Children are taken in the order given, D before C, and the placeholder's slot 1 is included.
    LinksIntoNodes_bn(&links, List({d, c}));
    EXPECT_EQ(pairs(links), (Pairs{{"D", 0}, {"C", 0}, {"C", 1}, {"C", 2}, {"C", 3}}));
    links.clear();
    StubLinksOfNodes_bn(&links, List({c, d}));
    EXPECT_EQ(pairs(links), (Pairs{{"C", 1}}));
    // This call adds to the list: slot 1 is still there from the placeholder links. Of the links
    // of C, slots 0 and 3 start at A and so lie within the two nodes; B and S are not in the list.
    LinksWithinNodes_bn(&links, List({c, a}));
    EXPECT_EQ(pairs(links), (Pairs{{"C", 1}, {"C", 0}, {"C", 3}}));
    SortLinks_bn(&links);
    EXPECT_EQ(pairs(links), (Pairs{{"C", 0}, {"C", 1}, {"C", 3}}));

    LinksIntoNodes_bn(&links, List({c, d}));
    bndlist& parents = List({});
    bndlist& children = List({});
    DistinctLinkEnds_bn(links, &parents, &children);
    // The two lists run in parallel, one entry for each distinct pair of parent and child. The
    // second link from A to C is dropped, while B appears twice because it has two different
    // children.
    EXPECT_EQ(Entries(parents), (Nodes{a, s, b, b}));
    EXPECT_EQ(Entries(children), (Nodes{c, c, c, d}));
}

// ---- Child lists ----

TEST_F(NodeQueriesTest, ChildListsFollowParentChanges) {
    bnode* s = t->Stub("S");
    bnode* a = t->Node("A");
    bnode* b = t->Node("B");
    bnode* c = t->Node("C");
    bnode* d = t->Node("D");
    TestNet::Links({a, b, a, s}, c);  // TestNet::Link fills child lists itself: start over
    a->succs.count = b->succs.count = 0;
    AddToParentsChildren_bn(List({c}));
    EXPECT_EQ(Entries(a->succs), (Nodes{c}));  // linked twice, listed once
    EXPECT_EQ(Entries(b->succs), (Nodes{c}));
    // The work is done with labels that are not put back, so a caller must not count on its own
    // labels surviving.
    EXPECT_TRUE(a->label == 1 || a->label == 6);

    // A child entered by hand that is not in the removal list. It must stay when C is taken out.
    b->succs.add(d);
    RemoveFromParentsChildren_bn(List({c}));
    EXPECT_EQ(Entries(a->succs), (Nodes{}));
    EXPECT_EQ(Entries(b->succs), (Nodes{d}));

    a->succs.add(c);
    b->succs.add(c);
    // The first list holds the old parents and the second the new ones. A loses C, B keeps it, and
    // D gains it once although it stands twice in the new list.
    UpdateChildLists_bn(c, List({a, b, s}), List({b, d, d, s}));
    EXPECT_EQ(Entries(a->succs), (Nodes{}));
    EXPECT_EQ(Entries(b->succs), (Nodes{d, c}));
    EXPECT_EQ(Entries(d->succs), (Nodes{c}));
}

// ---- Sorting and sets ----

TEST_F(NodeQueriesTest, SetOperationEdgeCases) {
    bnode* a = t->Node("A");
    bnode* b = t->Node("B");
    bnode* c = t->Node("C");
    bndlist& ab = List({a, b});
    bndlist& bc = List({b, c});
    bndlist& out = List({});
    UnionNodeLists_bn(ab, bc, &out);
    EXPECT_EQ(Entries(out), (Nodes{a, b, c}));
    // The output is the second input. Its own entries stay in front and only A is added, giving
    // [B, C, A] and not the order of the call above.
    UnionNodeLists_bn(ab, bc, &bc);
    EXPECT_EQ(Entries(bc), (Nodes{b, c, a}));
    // Both inputs and the output are one list. Nothing may be added or lost.
    UnionNodeLists_bn(ab, ab, &ab);
    EXPECT_EQ(Entries(ab), (Nodes{a, b}));
    bndlist fresh;  // no storage on entry: trimmed to its count
    // Entries of the second list that are missing from the first are appended without removing
    // repeats, so C comes in twice. The capacity ends at exactly 4.
    UnionNodeLists2_bn(ab, List({c, c}), &fresh);
    EXPECT_EQ(Entries(fresh), (Nodes{a, b, c, c}));
    EXPECT_EQ(fresh.capacity, 4);
    fresh.freearray();

    // The list is subtracted from itself into another list, then an empty list is subtracted, and
    // last the output is its own subtrahend. None of these may lose entries too early or leave
    // stale ones.
    SubtractNodeLists_bn(ab, ab, &out);
    EXPECT_EQ(out.count, 0);
    SubtractNodeLists_bn(ab, List({}), &out);
    EXPECT_EQ(Entries(out), (Nodes{a, b}));
    RemoveNodesFrom_bn(out, &out);
    EXPECT_EQ(out.count, 0);

    bndlist& named = List({c, t->Node("a"), b, a});
    SortNodesByName_bn(&named);
    // Case matters in the order: the capital A comes first and the small a comes last, after B and
    // C.
    EXPECT_EQ(named.items[0], a);
    EXPECT_STREQ(named.items[3]->var.name, "a");
}

// Reference results by plain searching, on random lists with repeats and NULLs.
TEST_F(NodeQueriesTest, SetOperationsAgreeWithPlainSearches) {
    Nodes pool;
    for (int i = 0; i < 12; ++i)
        pool.push_back(t->Node(("N" + std::to_string(i)).c_str()));
    // A fixed seed gives the same lists on each run, so the trial number shown by a failure is
    // enough to find it again.
    std::mt19937 rng(5);
    auto randomlist = [&](bool nulls) {
        Nodes list;
        // Up to eight entries drawn from twelve nodes make repeats, overlaps and empty lists
        // common.
        const unsigned size = rng() % 9;
        for (unsigned i = 0; i < size; ++i)
            list.push_back(nulls && rng() % 6 == 0 ? nullptr : pool[rng() % pool.size()]);
        return list;
    };
    auto has = [](const Nodes& list, const bnode* node) {
        return std::find(list.begin(), list.end(), node) != list.end();
    };
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const Nodes a = randomlist(false), b = randomlist(false);
        for (bnode* node : pool)
            node->label = 3;  // labels left by others never matter

        // Repeats within either input are kept. With a = [N1, N1] and b = [N2, N1, N2] the
        // reference is [N1, N1, N2, N2].
        Nodes unionref = a;
        for (bnode* node : b)
            if (!has(a, node)) unionref.push_back(node);
        bndlist& out = List({});
        UnionNodeLists_bn(List(a), List(b), &out);
        EXPECT_EQ(Entries(out), unionref);

        Nodes subref;
        for (bnode* node : a)
            if (!has(b, node)) subref.push_back(node);
        bndlist& inplace = List(a);
        // The output is the first input, so this also tests that entries are moved down without
        // being overwritten before they are read.
        SubtractNodeLists_bn(inplace, List(b), &inplace);
        EXPECT_EQ(Entries(inplace), subref);

        Nodes distinct;
        for (bnode* node : a)
            if (!has(distinct, node)) distinct.push_back(node);
        bndlist& self = List(a);
        CopyDistinctNodes_bn(self, &self);
        EXPECT_EQ(Entries(self), distinct);
        EXPECT_EQ(List(a).has_repeats(), distinct.size() != a.size());

        // Starts as true, so an empty list is a subset of any other.
        bool subset = true;
        for (bnode* node : a)
            subset = subset && has(b, node);
        EXPECT_EQ(List(a).is_subset(List(b)), subset);

        // Serial order: merging two distinct sorted lists.
        bndlist& x = List(distinct);
        // The merge needs both lists sorted and free of repeats, so b is made distinct before it
        // is sorted as well.
        SortNodesBySerial_bn(&x);
        bndlist& y = List({});
        CopyDistinctNodes_bn(List(b), &y);
        SortNodesBySerial_bn(&y);
        std::set<int32_t> serials;
        for (bnode* node : distinct)
            serials.insert(node->serial);
        for (int32_t i = 0; i < y.count; ++i)
            serials.insert(y.items[i]->serial);
        // The result replaces x. The set holds the serials of both lists in ascending order
        // without repeats, which is exactly what the merge must give.
        UnionSorted_bn(y, &x);
        std::vector<int32_t> merged;
        for (int32_t i = 0; i < x.count; ++i)
            merged.push_back(x.items[i]->serial);
        EXPECT_EQ(merged, std::vector<int32_t>(serials.begin(), serials.end()));
        // Asks about the whole pool, so nodes that are absent are looked up as well as those
        // present.
        for (bnode* node : pool)
            EXPECT_EQ(x.has_sorted(node), serials.count(node->serial) == 1);

        // A label that no node carries yet. After the loop below exactly the nodes of b have it.
        const int64_t label = NewUniqueLabel_bn();
        const Nodes withnulls = randomlist(true);
        for (bnode* node : b)
            node->label = label;
        // A null counts as unlabelled, so keeping the labelled entries drops the nulls and
        // removing the labelled entries leaves them in place.
        Nodes labelled, unlabelled;
        for (bnode* node : withnulls)
            (node && has(b, node) ? labelled : unlabelled).push_back(node);
        bndlist& kept = List(withnulls);
        KeepLabelled_bn(label, &kept);
        EXPECT_EQ(Entries(kept), labelled);
        bndlist& removed = List(withnulls);
        RemoveLabelled_bn(label, &removed);
        EXPECT_EQ(Entries(removed), unlabelled);
        bndlist& fresh = List({});
        LabelledNodes_bn(&fresh, label, List(withnulls));
        EXPECT_EQ(Entries(fresh), labelled);
        // At most two unused places may remain, so the new list is sized to its content.
        EXPECT_LE(fresh.capacity - fresh.count, 2);
        EXPECT_EQ(NumLabelled_bn(List(withnulls), label), static_cast<int32_t>(labelled.size()));
        // One cell more than there are entries, filled with 9. It must still be 9 afterwards,
        // which shows that nothing was written past the end.
        std::vector<char> flags(withnulls.size() + 1, 9);
        LabelledFlags_bn(List(withnulls), label, flags.data());
        for (size_t i = 0; i < withnulls.size(); ++i)
            EXPECT_EQ(flags[i], withnulls[i] && has(b, withnulls[i]) ? 1 : 0);
        EXPECT_EQ(flags[withnulls.size()], 9);
    }
    RemoveLabelled_bn(1, nullptr);  // a NULL list is left alone
}

// ---- Lookup by name ----

TEST_F(NodeQueriesTest, LookupByName) {
    bnode* a = t->Node("A");
    bnode* s = t->Stub("S");
    bnode* copied = NewBNode_bn(nullptr, newstr_ut("Copied"));
    // The node is entered only among the net's auxiliary nodes, so finding it shows that the
    // lookup covers that list too.
    t->net->auxnodes.add(copied);
    EXPECT_EQ(FindNodeNamed_bn("A", t->net), a);
    EXPECT_EQ(FindNodeNamed_bn("S", t->net), s);
    EXPECT_EQ(FindNodeNamed_bn("Copied", t->net), copied);
    EXPECT_EQ(FindNodeNamed_bn("a", t->net), nullptr);
    EXPECT_EQ(FindNodeNamed_bn("A", nullptr), nullptr);
    // The position counts the null entry, which the search has to step over.
    EXPECT_EQ(IndexOfNodeNamed_bn("S", List({a, nullptr, s})), 2);
    EXPECT_EQ(NodeNamedInList_bn("B", List({a})), nullptr);

    // With a name table, the table answers (and copied nodes are still found).
    symtab_sy* table = newsymtab_sy(16, true, 0.5, 2.0);
    // The entry is wrong on purpose: the name S leads to node A. Getting A back shows that the
    // table was asked and the nodes were not searched, and A itself is not found because the table
    // has no such name.
    insertsym_sy(table, s->var.name, a, false);
    symtab_sy* saved = t->net->nametable;
    t->net->nametable = table;
    EXPECT_EQ(FindNodeNamed_bn("S", t->net), a);
    EXPECT_EQ(FindNodeNamed_bn("A", t->net), nullptr);
    EXPECT_EQ(FindNodeNamed_bn("Copied", t->net), copied);
    // The net gets its own table back before this one is freed, so it never holds a freed pointer.
    t->net->nametable = saved;
    freesymtab_sy(table);
    // The list is emptied first, because the node is deleted here and the net must not come across
    // it when it is torn down.
    t->net->auxnodes.count = 0;
    DeleteBNode_bn(copied);
}

}  // namespace
