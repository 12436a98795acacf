// Node lists: growth by the array rule, and the position map of one list in another
// (repeats, both matching paths against a plain reference), plus the value record's
// ownership of its likelihood.
#include "NetModel/NodeList.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Basic/Memory.h"
#include "NetModel/Node.h"
#include "NetModel/Value.h"
#include "support/EnvFixture.h"
#include "support/TableNodes.h"

namespace {

class NodeListTest : public EnvFixture {
  protected:
    TableNodes nodes;
};

TEST_F(NodeListTest, AddGrowsToTwiceTheCapacityPlus32AndKeepsEntries) {
    bndlist& list = nodes.List({});
    bnode* node = nodes.Discrete(2);
    list.add(node);
    EXPECT_EQ(list.capacity, 32);
    for (int i = 1; i < 33; ++i)
        list.add(i % 2 ? nullptr : node);
    EXPECT_EQ(list.count, 33);
    EXPECT_EQ(list.capacity, 96);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(list[i], i % 2 ? nullptr : node) << i;

    list.reserve(200);
    EXPECT_GE(list.capacity, 200);
    EXPECT_EQ(list.num(), 33);
    EXPECT_EQ(list.nth(32), node);
}

TEST_F(NodeListTest, RemoveNthMovesTheRestDown) {
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(2);
    bnode* c = nodes.Discrete(2);
    bndlist& list = nodes.List({a, b, c});
    list.remove_nth(1);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], c);
    list.remove_nth(1);
    EXPECT_EQ(list.count, 1);
    ExpectInternalErrors(1);
    list.remove_nth(1);
    EXPECT_EQ(list.count, 1);
}

// positions[i] by the rule itself: the k-th occurrence of a node in `list` takes the k-th
// position of it in `other`, except that a node standing once in `other` always gives it.
std::vector<int> referencepositions(const std::vector<bnode*>& list, const std::vector<bnode*>& other) {
    std::vector<int> positions;
    for (size_t i = 0; i < list.size(); ++i) {
        int k = 0;
        for (size_t j = 0; j < i; ++j)
            k += list[j] == list[i];
        std::vector<int> found;
        for (size_t j = 0; j < other.size(); ++j)
            if (other[j] == list[i]) found.push_back(static_cast<int>(j));
        positions.push_back(found.empty() ? -1
                            : found.size() == 1 ? found[0]
                            : k < static_cast<int>(found.size()) ? found[k] : -1);
    }
    return positions;
}

TEST_F(NodeListTest, PositionsOfRepeatedNodes) {
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(2);
    bndlist& aaa = nodes.List({a, a, a});
    struct Case {
        bndlist& other;
        std::vector<int> positions;
        std::vector<int> reverse;
    } cases[] = {
        {nodes.List({b, a, a}), {1, 2, -1}, {-1, 0, 1}},
        {nodes.List({a}), {0, 0, 0}, {2}},
        {nodes.List({b}), {-1, -1, -1}, {-1}},
        {nodes.List({}), {-1, -1, -1}, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> positions(3, 99), reverse(static_cast<size_t>(c.other.count) + 1, 99);
        PositionsInList_bn(aaa, c.other, positions.data(), reverse.data());
        EXPECT_EQ(positions, c.positions);
        reverse.pop_back();
        EXPECT_EQ(reverse, c.reverse);
    }
}

// Small lists are scanned and large ones matched through a sorted table; both must follow
// the same rule for lists full of repeats.
TEST_F(NodeListTest, PositionsAgreeWithTheRuleOnSmallAndLargeLists) {
    std::vector<bnode*> pool;
    for (int i = 0; i < 40; ++i)
        pool.push_back(nodes.Discrete(2));
    std::mt19937 rng(7);
    for (int size : {0, 5, 30, 300, 700}) {
        std::vector<bnode*> list, other;
        for (int i = 0; i < size; ++i)
            list.push_back(pool[rng() % pool.size()]);
        for (int i = 0; i < size / 2 + 3; ++i)
            other.push_back(pool[rng() % pool.size()]);
        std::vector<int> positions(list.size() + 1), reverse(other.size());
        PositionsInList_bn(nodes.List(list), nodes.List(other), positions.data(), reverse.data());
        positions.pop_back();
        EXPECT_EQ(positions, referencepositions(list, other)) << size;
        for (size_t j = 0; j < other.size(); ++j) {
            if (reverse[j] >= 0) {
                EXPECT_EQ(positions[static_cast<size_t>(reverse[j])], static_cast<int>(j));
            }
        }
    }
}

// Serial numbers decide the sorted order, whatever the addresses; set, trim and the sorted
// copy keep exactly the room they are told to.
TEST_F(NodeListTest, SortedCopiesSetAndTrim) {
    const int serials[] = {7, 2, 9, 4};
    std::vector<bnode*> pool;
    for (int serial : serials) {
        pool.push_back(nodes.Discrete(2));
        pool.back()->serial = serial;
    }
    bndlist& source = nodes.List(pool);
    bndlist& sorted = nodes.List({pool[0]});
    sorted.copy_sorted(source, CompareNodeSerials_bn);
    EXPECT_EQ(sorted.capacity, 4);
    std::vector<int> order;
    for (int i = 0; i < sorted.count; ++i)
        order.push_back(sorted[i]->serial);
    EXPECT_EQ(order, (std::vector<int>{2, 4, 7, 9}));
    EXPECT_TRUE(sorted.has_sorted(pool[2]));
    EXPECT_EQ(source[0], pool[0]);  // the source keeps its order

    // A plain copy owns its own array; a source that claims entries without an array gives
    // an empty list, never a count over NULL.
    bndlist copied;
    copied.copy(source);
    EXPECT_EQ(copied.count, 4);
    EXPECT_NE(copied.items, source.items);
    bndlist broken;
    broken.count = 3;
    copied.copy(broken);
    EXPECT_EQ(copied.count, 0);
    EXPECT_EQ(copied.items, nullptr);
    broken.count = 0;

    bndlist taken;
    taken.set(static_cast<bnode**>(newmem_ut(5 * sizeof(bnode*))), 2, -1);
    EXPECT_EQ(taken.capacity, 2);
    taken.set(taken.items, 2, 5);
    taken.trim(3);  // 3 empty entries: within the slack
    EXPECT_EQ(taken.capacity, 5);
    taken.trim(2);
    EXPECT_EQ(taken.capacity, 2);
    taken.count = 0;
    taken.trim(0);
    EXPECT_EQ(taken.items, nullptr);
    EXPECT_TRUE(taken.empty());
}

TEST_F(NodeListTest, ValueFreesItsLikelihoodButNeverAMarker) {
    Value value;
    EXPECT_EQ(value.GetState(), UNDEF_STATE);
    EXPECT_EQ(value.value, UNDEF_DBL);
    value.likelihood = static_cast<float*>(NADDR);
    value.freelikelihood();
    EXPECT_EQ(value.likelihood, nullptr);
    value.likelihood = newarray_ut<float>(3);  // freed by the destructor (sanitizers watch)
}

}  // namespace
