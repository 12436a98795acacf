/*
 * Pins the behaviour of the set operations: items stay in the order they were added, no item comes
 * twice, and a set stops at 50. The table cases build a set in place, change it and compare its
 * counted items as a list; the second test looks at the raw slots behind the count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NodeSets.h"
#include "viewer/model/NodeSet.h"

namespace {

TEST(NodeSetTest, OperationsKeepOrderAndNeverDuplicate) {
    struct Case {
        const char* what;
        NodeSet result;
        std::vector<int> items;
    } cases[] = {
        {"AddNode of a member changes nothing",
         [] {
             NodeSet S = Of({4, 7});
             AddNode(4, S);
             return S;
         }(),
         {4, 7}},
        {"RemoveNode of the first of {4, 7, 9}",
         [] {
             NodeSet S = Of({4, 7, 9});
             RemoveNode(4, S);
             return S;
         }(),
         {7, 9}},
        {"RemoveNode of a non-member",
         [] {
             NodeSet S = Of({4, 7});
             RemoveNode(9, S);
             return S;
         }(),
         {4, 7}},
        {"UnionSets keeps the target's items in front",
         [] {
             NodeSet T = Of({9});
             // The target's 9 stays in front; the first set adds 3 and 1, since its 9 is already
             // there, and the second adds only 2.
             UnionSets(T, Of({3, 9, 1}), Of({2, 3}));
             return T;
         }(),
         {9, 3, 1, 2}},
        {"DifferenceSets in A's order, target kept",
         [] {
             NodeSet T = Of({8});
             // The difference is 5, 7, 8, and the target already holds 8, so only 5 and 7 are
             // added behind it.
             DifferenceSets(T, Of({5, 6, 7, 8}), Of({6}));
             return T;
         }(),
         {8, 5, 7}},
        {"FillAllNodes",
         [] {
             NodeSet S = Of({9, 9});
             FillAllNodes(S, 4);
             return S;
         }(),
         {1, 2, 3, 4}},
        {"ClearSet",
         [] {
             NodeSet S = Of({1, 2});
             ClearSet(S);
             return S;
         }(),
         {}},
        {"a full set takes no 51st item",
         [] {
             NodeSet S;
             FillAllNodes(S, 50);
             AddNode(51, S);
             return S;
         }(),
         [] {
             std::vector<int> v;
             for (int i = 1; i <= 50; ++i)
                 v.push_back(i);
             return v;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Items(c.result), c.items) << c.what;
}

TEST(NodeSetTest, RemovedPositionIsClearedAndCopyKeepsLaterBytes) {
    NodeSet S = Of({4, 7, 9});
    // The gap is closed, giving 4, 9, and the slot left over at the end is set to 0.
    RemoveNode(7, S);
    EXPECT_EQ(S.Items[2], 0);
    NodeSet destination = Of({1, 2, 3, 5});
    // The copy brings one item and the count and leaves 2 in the next slot, so slots past Count
    // mean nothing.
    CopySet(Of({8}), destination);
    EXPECT_EQ(destination.Count, 1);
    EXPECT_EQ(destination.Items[1], 2);
    EXPECT_TRUE(SetsIntersect(Of({1, 2}), Of({3, 2})));
    EXPECT_FALSE(SetsIntersect(Of({1, 2}), Of({})));
    EXPECT_TRUE(IsMember(9, S));
    EXPECT_FALSE(IsMember(7, S));
}

} // namespace
